#include "register/cekovi.h"

#include "store/database.h"
#include "store/format.h"

#include <QHash>

namespace reg {

namespace {

std::string utf8(const QString& s) {
    return s.toStdString();
}
QString text(const SQLite::Column& c) {
    return QString::fromUtf8(c.getText());
}
QString blankIfEmpty(QString s) {
    return s.isEmpty() ? QStringLiteral(" ") : s;
}

// Lines of the read-back after an insert or an update; the last line picks the row.
const char* const kReadBackHead = "select id,(select naziv from firme where id=C.id_firme) as firma,\n"
                                  "(select oznaka from radnje where id=C.id_radnje) as oznaka\n";

void readBack(store::Database& db, TCekovi& c, const std::string& sql, bool byId) {
    SQLite::Statement st(db.conn(), sql);
    if (byId)
        st.bind(":id", c.id);
    if (!st.executeStep())
        throw std::runtime_error("Upisani ček nije pronađen u bazi.");
    c.id = st.getColumn("id").getInt();
    c.firma = text(st.getColumn("firma"));
    c.oznaka = blankIfEmpty(text(st.getColumn("oznaka")));
}

void bindChequeColumns(SQLite::Statement& st, const TCekovi& c) {
    st.bind(":id_firme", c.id_firme);
    st.bind(":id_radnje", c.id_radnje);
    st.bind(":id_banke", c.id_banke);
    st.bind(":iznos", c.iznos);
    store::bindDate(st, ":d_prijema", store::toQDate(c.d_prijema));
    store::bindDate(st, ":d_dospeca", store::toQDate(c.d_dospeca));
    st.bind(":ser_br", utf8(c.ser_br));
    st.bind(":br_rn", utf8(c.br_rn));
}

} // namespace

std::string chequeListSql(const ChequeFilter& f) {
    std::string extra;
    if (!f.serBr.isEmpty())
        extra += " and C.ser_br like :ser_br";
    if (f.idFirme)
        extra += " and C.id_firme=" + std::to_string(*f.idFirme);
    if (f.idRadnje)
        extra += " and C.id_radnje=" + std::to_string(*f.idRadnje);
    if (f.idBanke)
        extra += " and C.id_banke=" + std::to_string(*f.idBanke);
    if (f.samoNerealizovani)
        extra += " and C.realizovano=false";
    if (f.samoVraceni)
        extra += " and (C.vracen<>0 or C.id in (select id_ceka from povrati))";

    std::string sql = "select *,\n"
                      "(select naziv from firme where id=C.id_firme) as firma,\n"
                      "(select oznaka from radnje where id=C.id_radnje) as oznaka,\n"
                      "(select count(*) from povrati where id_ceka=C.id) as povrata\n"
                      "from cekovi C where 1=1\n";
    if (!extra.empty())
        sql += extra + "\n";
    sql += "and (c.d_prijema >=:dpOD and c.d_prijema<=:dpDO)\n";
    // A returned cheque waits for a decision whatever its due date: the due-date range (which
    // starts on 1 January) would hide last year's open returns.
    if (!f.samoVraceni)
        sql += "and (c.d_dospeca >=:ddOD and c.d_dospeca<=:ddDO)\n";
    sql += "order by c.d_dospeca DESC";
    return sql;
}

void loadCheques(store::Database& db, const ChequeFilter& f,
                 const std::function<void(const TCekovi&)>& onRow) {
    SQLite::Statement st(db.conn(), chequeListSql(f));
    if (!f.serBr.isEmpty())
        st.bind(":ser_br", utf8(QLatin1Char('%') + f.serBr + QLatin1Char('%')));
    store::bindDate(st, ":dpOD", f.prijemOd);
    store::bindDate(st, ":dpDO", f.prijemDo);
    if (!f.samoVraceni) {
        store::bindDate(st, ":ddOD", f.dospeceOd);
        store::bindDate(st, ":ddDO", f.dospeceDo);
    }

    if (!st.executeStep())
        return;
    // The positions of the named columns, looked up once for the whole list.
    const int cId = st.getColumnIndex("id"), cFirme = st.getColumnIndex("id_firme"),
              cRadnje = st.getColumnIndex("id_radnje"), cBanke = st.getColumnIndex("id_banke"),
              cReal = st.getColumnIndex("realizovano"), cDReal = st.getColumnIndex("d_realizacije"),
              cPrijem = st.getColumnIndex("d_prijema"), cDosp = st.getColumnIndex("d_dospeca"),
              cSer = st.getColumnIndex("ser_br"), cFirma = st.getColumnIndex("firma"),
              cOzn = st.getColumnIndex("oznaka"), cRn = st.getColumnIndex("br_rn"),
              cIznos = st.getColumnIndex("iznos"), cVracen = st.getColumnIndex("vracen"),
              cPovrata = st.getColumnIndex("povrata");
    // The firm name and the unit mark follow from the ids: one shared text per firm and unit.
    QHash<int, QString> firme, oznake;
    auto shared = [](QHash<int, QString>& cache, int id, const SQLite::Column& col, bool blank) {
        auto it = cache.constFind(id);
        if (it == cache.cend())
            it = cache.insert(id, blank ? blankIfEmpty(text(col)) : text(col));
        return *it;
    };
    TCekovi c;
    do {
        c.id = st.getColumn(cId).getInt();
        c.id_firme = st.getColumn(cFirme).getInt();
        c.id_radnje = st.getColumn(cRadnje).getInt();
        c.id_banke = st.getColumn(cBanke).getInt();
        c.realizovano = st.getColumn(cReal).getInt64() != 0;
        c.vracen = st.getColumn(cVracen).getInt();
        c.povrata = st.getColumn(cPovrata).getInt();
        c.d_realizacije = store::readDate(st.getColumn(cDReal));
        c.d_prijema = store::readDate(st.getColumn(cPrijem));
        c.d_dospeca = store::readDate(st.getColumn(cDosp));
        c.ser_br = text(st.getColumn(cSer));
        c.firma = shared(firme, c.id_firme, st.getColumn(cFirma), false);
        c.oznaka = shared(oznake, c.id_radnje, st.getColumn(cOzn), true);
        c.br_rn = blankIfEmpty(text(st.getColumn(cRn)));
        c.iznos = st.getColumn(cIznos).getDouble();
        onRow(c);
    } while (st.executeStep());
}

std::vector<TCekovi> loadCheques(store::Database& db, const ChequeFilter& f) {
    std::vector<TCekovi> rows;
    loadCheques(db, f, [&rows](const TCekovi& c) { rows.push_back(c); });
    return rows;
}

QString zeroSelectionSummary() {
    return QStringLiteral("Broj selektovanih čekova = [0/0]       vrednost = [ 0.00 / 0.00 rsd ]");
}

QString chequeSelectionSummary(int selected, int rows, double realized, double unrealized, double total,
                               const QLocale& locale) {
    return QStringLiteral("Broj selektovanih čekova = [") + QString::number(selected) + QLatin1Char('/') +
           QString::number(rows) + QLatin1Char(']') + QStringLiteral("       vrednost = [ ") +
           store::formatAmount(realized + unrealized, locale) + QStringLiteral(" / ") +
           store::formatAmount(total, locale) + QStringLiteral(" rsd ]") +
           QStringLiteral("       realizovano/nerealizovano = [ ") + store::formatAmount(realized, locale) +
           QStringLiteral(" / ") + store::formatAmount(unrealized, locale) + QStringLiteral(" ]");
}

QString realizedInfo(const TCekovi& c) {
    if (c.realizovano)
        return QStringLiteral(" Realizovano (DA) na dan ") + store::formatDate(c.d_realizacije);
    return QStringLiteral(" Realizovano (NE)");
}

void insertCheque(store::Database& db, TCekovi& c) {
    db.change([&](SQLite::Database& conn) {
        SQLite::Statement st(
            conn, "INSERT INTO cekovi (id_firme,id_radnje,id_banke,iznos,d_prijema,d_dospeca,ser_br,br_rn)\n"
                  "VALUES (:id_firme,:id_radnje,:id_banke,:iznos,:d_prijema,:d_dospeca,:ser_br,:br_rn)");
        bindChequeColumns(st, c);
        st.exec();
        readBack(db, c, std::string(kReadBackHead) + "from cekovi C order by ID DESC limit 1", false);
    });
    c.realizovano = false;
}

void updateCheque(store::Database& db, TCekovi& c) {
    db.change([&](SQLite::Database& conn) {
        SQLite::Statement st(
            conn, "UPDATE cekovi SET id_firme=:id_firme,id_radnje=:id_radnje,id_banke=:id_banke,\n"
                  "iznos=:iznos,d_prijema=:d_prijema,d_dospeca=:d_dospeca,ser_br=:ser_br,br_rn=:br_rn\n"
                  "where id=:id");
        bindChequeColumns(st, c);
        st.bind(":id", c.id);
        st.exec();
        readBack(db, c, std::string(kReadBackHead) + "from cekovi C where id=:id limit 1", true);
    });
}

QString idList(const std::vector<int>& ids) {
    QString out;
    for (int id : ids) {
        if (!out.isEmpty())
            out += QLatin1Char(',');
        out += QString::number(id);
    }
    return out;
}

void deleteCheques(store::Database& db, const std::vector<int>& ids) {
    if (ids.empty())
        return;
    const std::string list = idList(ids).toStdString();
    db.change([&](SQLite::Database& conn) {
        conn.exec("DELETE from cekovi where id in (" + list + ")");
        // Rows of returns and decisions without their cheque would point at nothing.
        conn.exec("DELETE from povrati where id_ceka in (" + list + ")");
        conn.exec("DELETE from povrati_odluke where id_ceka in (" + list + ")");
    });
}

int chequesWithReturns(store::Database& db, const std::vector<int>& ids) {
    if (ids.empty())
        return 0;
    SQLite::Statement st(db.conn(), "select count(distinct id_ceka) from povrati where id_ceka in (" +
                                         idList(ids).toStdString() + ")");
    return st.executeStep() ? st.getColumn(0).getInt() : 0;
}

ChequeDeletion planChequeDeletion(const std::vector<const TCekovi*>& selected) {
    ChequeDeletion out;
    for (const TCekovi* c : selected) {
        if (c->realizovano)
            out.refusals << QStringLiteral("Ček sa ser.brojem: \"") + c->ser_br +
                                QStringLiteral("\" je realizovan, brisanje nije dozvoljeno!!!");
        else
            out.ids.push_back(c->id);
    }
    return out;
}


std::optional<ChequeCheckFailure> checkChequeEntry(const ChequeEntryInput& in, double limitMin,
                                                   double limitMax, const QLocale& locale) {
    if (in.firmIndex <= 0)
        return ChequeCheckFailure{ChequeField::Firma, QStringLiteral("Niste izabrali firmu!")};
    if (in.bankIndex <= 0)
        return ChequeCheckFailure{ChequeField::Banka, QStringLiteral("Niste izabrali banku!")};
    if (!(in.iznos > 0))
        return ChequeCheckFailure{ChequeField::Iznos, QStringLiteral("Iznos čeka mora biti veći od nule!")};
    if (in.iznos > limitMax || in.iznos < limitMin)
        return ChequeCheckFailure{ChequeField::Iznos,
                                  QStringLiteral("Iznos čeka mora biti u opsegu od ") +
                                      store::formatAmount(limitMin, locale) + QStringLiteral(" do ") +
                                      store::formatAmount(limitMax, locale) + QLatin1Char('!')};
    if (in.serBr.isEmpty())
        return ChequeCheckFailure{ChequeField::SerBr, QStringLiteral("Niste uneli serijski broj čeka!!")};
    if (in.brRn.isEmpty())
        return ChequeCheckFailure{ChequeField::BrRn, QStringLiteral("Niste uneli broj računa čeka!!")};
    return std::nullopt;
}

} // namespace reg
