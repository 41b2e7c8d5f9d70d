/*
 * Builds the Wings transfer text. wingsTransfer reads each cheque of the given specifications
 * together with its unit's Wings code, then appends one wingsBlock per cheque. Each block is made
 * of the fixed lines of three tables, with the partner line after the head and the amount line
 * after the middle.
 */
#include "exchange/wings.h"

#include "register/cekovi.h"
#include "store/database.h"

#include <QStringList>

namespace exchange {

namespace {

// The lines of a block; the partner goes after line 4's "par=", the amount after line 46's "pot=".
const char* const kHead[] = {"doc=PAR", "doc=PAR", "exc="};
const char* const kMiddle[] = {
    "sif=",          "par2=",  "adr1=",     "adr2=",    "adr3=",  "tel=",   "tel2=",      "mob=",
    "rac=",          "kon=",   "kd=X",      "rab=0.000", "rabu=0.000", "idu=", "mail=",     "rv=",
    "kom=",          "reg=",   "pib=",      "ugo=",     "dugo=",  "ugon=0", "ugov=0.000", "izj=",
    "idat=  .  .  ", "tol=",   "lim=0.00",  "kat=",     "km=0",   "mb=",    "kla=",       "kk=",
    "rp=0",          "begin rac", "end rac", "end",     "begins", "ak=",    "kd=X",       "dok=-",
    "dug=0.000"};
const char* const kTail[] = {"mar=", "sek=", "pro=", "dim3=", "dim4=", "txt=", "kepu=", "kon=", "vdat=  .  .  ",
                             "ends"};

} // namespace

QString wingsBlock(const QString& partner, double iznos) {
    const QString crlf = QStringLiteral("\r\n");
    QString out;
    for (const char* line : kHead)
        out += QLatin1String(line) + crlf;
    // The partner text is inserted as given, with no escaping.
    out += QStringLiteral("par=") + partner + crlf;
    for (const char* line : kMiddle)
        out += QLatin1String(line) + crlf;
    // "0.00": no grouping, two decimals, always a point.
    out += QStringLiteral("pot=") + QString::number(iznos, 'f', 2).replace(QLatin1Char(','), QLatin1Char('.')) + crlf;
    for (const char* line : kTail)
        out += QLatin1String(line) + crlf;
    return out;
}

QString wingsTransfer(store::Database& db, const std::vector<int>& specIds) {
    // With no ids, no query is run.
    if (specIds.empty())
        return {};
    // The subquery adds each cheque's unit code as the Partner column; the ids are written into
    // the SQL text by reg::idList.
    SQLite::Statement st(db.conn(), "select *,(select ozn_wings from radnje where id=CE.id_radnje) as Partner\n"
                                    "from cekovi CE where id_spec in (" +
                                        reg::idList(specIds).toStdString() + ")");
    QString out;
    while (st.executeStep())
        out += wingsBlock(QString::fromUtf8(st.getColumn("Partner").getText()), st.getColumn("iznos").getDouble());
    return out;
}

} // namespace exchange
