#include "store/migrations.h"

#include "store/database.h"
#include "store/format.h"

#include <SQLiteCpp/Statement.h>
#include <cmath>
#include <string>
#include <utility>

namespace store {

namespace {

// A step brings a register from the version before it to its own, inside the step's
// transaction; what it changed that the person must hear of goes into the result.
using Step = void (*)(SQLite::Database& conn, MigrationResult& result);

// 1: cheques the collecting bank sent back. One row per return, kept when the specification is
// deleted; vracen on the cheque: 0 not returned, 1 returned and held, 2 handed to collection.
void step1(SQLite::Database& conn, MigrationResult&) {
    conn.exec("CREATE TABLE povrati (\n"
              "  id INTEGER PRIMARY KEY,\n"
              "  id_ceka INTEGER,\n"
              "  id_spec INTEGER,\n"
              "  br_spec INTEGER,\n"
              "  datum DATE,\n"
              "  razlog TEXT,\n"
              "  troskovi REAL DEFAULT 0,\n"
              "  napomena TEXT\n"
              ");\n"
              "CREATE INDEX idx_povrati_cek ON povrati(id_ceka);\n"
              "ALTER TABLE cekovi ADD COLUMN vracen INTEGER DEFAULT 0;\n");
}

// Every povrati row with its return's charges in paras (t), the number of rows of its return
// (n), its place among them (k, by id), the return's first row (grupa) and its share (deo): equal
// shares, the first rows taking the odd paras, so that the shares add up to t exactly.
const char* const kShares =
    "select id, id_ceka, br_spec, datum, napomena, t, n, grupa,\n"
    "  (t / n + (case when k < t % n then 1 else 0 end)) / 100.0 as deo from (\n"
    "    select id, id_ceka, br_spec, datum, napomena,\n"
    "      cast(round(coalesce(troskovi,0)*100) as integer) as t,\n"
    "      count(*) over r as n, row_number() over (r order by id) - 1 as k, min(id) over r as grupa\n"
    "    from povrati window r as (partition by id_spec, datum, razlog, troskovi, napomena))";

// 2: decisions on returned cheques as dated records, the due date a return found, and the
// bank's charges held once per return. vracen gains 3 (paid to the firm directly) and 4
// (written off).
//
// Version 1 wrote the charges typed for a return on every cheque of it; they are split across
// those cheques. The rows of one return are the ones with the same specification, date,
// reason, charges and note, which two separate returns of one cheque each also are when they
// agree in all of these: the register cannot tell them apart. So every return whose charges
// change gets a note saying so in each of its rows (after the note typed for it) and is in the
// result, for the message after the start-up.
//
// A return's due date is the cheque's own only where nothing since could have moved it: the
// return is the cheque's last one and the cheque is still held or in collection. A cheque sent
// to collection again was given a new due date by hand or by a run that corrects due dates,
// and a cheque returned more than once went through such a run between its returns; there the
// due date the return found is unknown and stays empty.
void step2(SQLite::Database& conn, MigrationResult& result) {
    conn.exec("ALTER TABLE povrati ADD COLUMN d_dospeca DATE;\n"
              "UPDATE povrati SET d_dospeca=(select d_dospeca from cekovi C where C.id=povrati.id_ceka\n"
              "    and coalesce(C.vracen,0) in (1,2) and coalesce(C.realizovano,0)=0)\n"
              "WHERE id=(select max(id) from povrati P where P.id_ceka=povrati.id_ceka);\n");

    // The returns whose charges change: more than one row and charges that are not zero.
    struct Noted {
        long long id;
        QString napomena;
    };
    std::vector<Noted> noted;
    {
        SQLite::Statement st(
            conn, std::string("select s.id, s.grupa, s.n, s.t, s.deo, s.br_spec, s.datum, s.napomena,"
                              " C.ser_br\nfrom (") +
                      kShares +
                      ") s left join cekovi C on C.id=s.id_ceka\n"
                      "where s.n>1 and s.t<>0 order by s.grupa, s.id");
        long long grupa = 0;
        while (st.executeStep()) {
            const long long g = st.getColumn("grupa").getInt64();
            const long long t = st.getColumn("t").getInt64();
            const int n = st.getColumn("n").getInt();
            if (result.changedCharges.empty() || g != grupa) {
                grupa = g;
                ChangedCharges c;
                c.brSpec = st.getColumn("br_spec").getInt();
                c.datum = readDate(st.getColumn("datum"));
                c.perCheque = static_cast<double>(t) / 100.0;
                result.changedCharges.push_back(std::move(c));
            }
            ChangedCharges& c = result.changedCharges.back();
            c.serials << QString::fromStdString(st.getColumn("ser_br").getString());
            c.shares.push_back(st.getColumn("deo").getDouble());

            // The note typed for the return stays as it was, the upgrade's follows it.
            const QString typed = QString::fromStdString(st.getColumn("napomena").getString());
            const QString note = splitChargesNote(c.perCheque, n);
            noted.push_back({st.getColumn("id").getInt64(),
                             typed.trimmed().isEmpty() ? note : typed + QStringLiteral("; ") + note});
        }
    }

    conn.exec(std::string("UPDATE povrati SET troskovi=s.deo FROM (") + kShares +
              ") s\nWHERE s.id=povrati.id;\n");
    SQLite::Statement note(conn, "UPDATE povrati SET napomena=:napomena WHERE id=:id");
    for (const Noted& r : noted) {
        note.bind(":napomena", r.napomena.toStdString());
        note.bind(":id", static_cast<int64_t>(r.id));
        note.exec();
        note.reset();
    }

    conn.exec("CREATE TABLE povrati_odluke (\n"
              "  id INTEGER PRIMARY KEY,\n"
              "  id_ceka INTEGER,\n"
              "  datum DATE,\n"
              "  stanje INTEGER,\n"
              "  napomena TEXT,\n"
              "  d_dospeca_ranije DATE,\n"
              "  d_dospeca DATE\n"
              ");\n"
              "CREATE INDEX idx_povrati_odluke_cek ON povrati_odluke(id_ceka);\n");
}

// Step N brings a register from version N-1 to N. A released step changes only where it did
// wrong to the data it carried over, never in the schema it leaves: anything new is a step.
const Step kSteps[] = {step1, step2};

// The stored texts' form of amounts, whatever the machine's settings.
QLocale serbian() {
    return QLocale(QLocale::Serbian, QLocale::LatinScript, QLocale::Serbia);
}

} // namespace

MigrationError::MigrationError(int version, const QString& reason)
    : std::runtime_error(reason.toStdString()), version_(version),
      message_(QStringLiteral("Nadogradnja baze na verziju %1 nije uspela, baza je ostala nepromenjena: %2")
                   .arg(version)
                   .arg(reason)) {}

int latestSchemaVersion() {
    return static_cast<int>(std::size(kSteps));
}

int schemaVersion(Database& db) {
    SQLite::Statement st(db.conn(), "PRAGMA user_version");
    st.executeStep();
    return st.getColumn(0).getInt();
}

MigrationResult migrate(Database& db, int upTo) {
    if (upTo <= 0 || upTo > latestSchemaVersion())
        upTo = latestSchemaVersion();
    MigrationResult result;
    for (int version = schemaVersion(db) + 1; version <= upTo; ++version) {
        MigrationResult step; // kept only when the step's transaction commits
        try {
            db.change([&](SQLite::Database& conn) {
                kSteps[version - 1](conn, step);
                conn.exec("PRAGMA user_version=" + std::to_string(version));
            });
        } catch (const std::exception& e) {
            throw MigrationError(version, QString::fromUtf8(e.what()));
        }
        ++result.ran;
        for (ChangedCharges& c : step.changedCharges)
            result.changedCharges.push_back(std::move(c));
    }
    return result;
}

QString splitChargesNote(double charges, int cheques) {
    const QString amount = formatAmount(charges, serbian());
    return QStringLiteral(
               "Troškovi %1 podeljeni na %2 %3 pri prelasku na novu verziju; ranije upisano po čeku: %1")
        .arg(amount)
        .arg(cheques)
        .arg(poBroju(cheques, QStringLiteral("ček"), QStringLiteral("čeka"), QStringLiteral("čekova")));
}

QString changedChargesMessage(const std::vector<ChangedCharges>& changed, const QString& backupFile,
                              int shown, const QLocale& locale) {
    if (changed.empty())
        return QString();
    if (shown < 1)
        shown = 1;
    const QString crlf = QStringLiteral("\r\n");
    auto money = [&](long long paras) { return formatAmount(static_cast<double>(paras) / 100.0, locale); };
    auto paras = [](double v) { return std::llround(v * 100); };

    QString text =
        QStringLiteral("Nova verzija programa vodi troškove banke jednom za ceo povrat, podeljene na "
                       "njegove čekove; ranije su upisivani na svaki vraćeni ček. Pri nadogradnji baze "
                       "vraćeni čekovi iste specifikacije sa istim datumom, razlogom, troškovima i "
                       "napomenom uzeti su kao jedan povrat i troškovi su podeljeni na njih. Ako je neki "
                       "od tih povrata u stvari bio više odvojenih povrata, sa troškovima banke za svaki "
                       "ček, njegovi troškovi su sada manji od stvarnih.") +
        crlf + crlf + QStringLiteral("Troškovi su promenjeni kod %1 povrata:").arg(changed.size()) + crlf;
    const int lines = static_cast<int>(changed.size()) <= shown ? static_cast<int>(changed.size()) : shown;
    for (int i = 0; i < lines; ++i) {
        const ChangedCharges& c = changed[static_cast<size_t>(i)];
        const int n = c.cheques();
        // The serials: the first few, then how many more.
        QStringList serials;
        for (const QString& s : c.serials)
            if (!s.trimmed().isEmpty())
                serials << s.trimmed();
        constexpr int kSerials = 4;
        QString ofCheques;
        if (!serials.isEmpty()) {
            const qsizetype more = serials.size() - kSerials;
            ofCheques = QStringLiteral(" (") + serials.mid(0, kSerials).join(QStringLiteral(", ")) +
                        (more > 0 ? QStringLiteral(" i još %1").arg(more) : QString()) + QLatin1Char(')');
        }
        // After: the shares as "2 × 75,00", or "1 × 33,34 + 2 × 33,33" where the odd paras fell.
        QString after;
        long long total = 0;
        for (size_t k = 0; k < c.shares.size();) {
            const long long share = paras(c.shares[k]);
            size_t same = k;
            while (same < c.shares.size() && paras(c.shares[same]) == share)
                ++same;
            if (!after.isEmpty())
                after += QStringLiteral(" + ");
            after += QStringLiteral("%1 × %2").arg(same - k).arg(money(share));
            total += share * static_cast<long long>(same - k);
            k = same;
        }
        const long long before = paras(c.perCheque);
        // One arg() for all, so that a serial holding "%1" stays as it is.
        text += QStringLiteral("• %1, specifikacija br. %2, %3 %4%5: bilo %3 × %6 = %7, sada %8 = %9")
                    .arg(formatDate(c.datum), QString::number(c.brSpec), QString::number(n),
                         poBroju(n, QStringLiteral("ček"), QStringLiteral("čeka"), QStringLiteral("čekova")),
                         ofCheques, money(before), money(before * n), after, money(total)) +
                crlf;
    }
    if (const int more = static_cast<int>(changed.size()) - lines; more > 0)
        text += QStringLiteral("… i još %1 %2")
                    .arg(more)
                    .arg(poBroju(more, QStringLiteral("povrat"), QStringLiteral("povrata"),
                                 QStringLiteral("povrata"))) +
                crlf;
    text += crlf + QStringLiteral("Svaki od tih povrata u istoriji čeka ima napomenu o podeli.");
    if (!backupFile.isEmpty())
        text +=
            crlf + QStringLiteral("Put nazad: rezervna kopija baze napravljena pri ovom pokretanju, pre "
                                  "nadogradnje, sa troškovima kako su ranije upisani: %1 (folder backups).")
                       .arg(backupFile);
    return text;
}

} // namespace store
