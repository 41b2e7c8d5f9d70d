#include "store/migrations.h"

#include "store/database.h"

#include <SQLiteCpp/Statement.h>
#include <string>

namespace store {

namespace {

// Step N brings a register from version N-1 to N. Never change a step once released: add one.
const char* const kSteps[] = {
    // 1: cheques the collecting bank sent back. One row per return, kept when the specification
    // is deleted; vracen on the cheque: 0 not returned, 1 returned and held, 2 handed to collection.
    "CREATE TABLE povrati (\n"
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
    "ALTER TABLE cekovi ADD COLUMN vracen INTEGER DEFAULT 0;\n",

    // 2: decisions on returned cheques as dated records, the due date a return found, and the
    // bank's charges held once per return. Until now the charges typed for a return were
    // written on every cheque of it; they are split across those cheques to the para (the
    // first cheques take the odd paras), so that the rows add up to what was typed. The
    // rows of one return are the ones with the same specification, date, reason, charges and
    // note. vracen gains 3 (paid to the firm directly) and 4 (written off).
    "ALTER TABLE povrati ADD COLUMN d_dospeca DATE;\n"
    "UPDATE povrati SET d_dospeca=(select d_dospeca from cekovi where id=povrati.id_ceka);\n"
    "UPDATE povrati SET troskovi=s.deo FROM (\n"
    "  select id, (t / n + (case when k < t % n then 1 else 0 end)) / 100.0 as deo from (\n"
    "    select id, cast(round(coalesce(troskovi,0)*100) as integer) as t,\n"
    "      count(*) over (partition by id_spec, datum, razlog, troskovi, napomena) as n,\n"
    "      row_number() over (partition by id_spec, datum, razlog, troskovi, napomena order by id) - 1 as k\n"
    "    from povrati)) s\n"
    "WHERE s.id=povrati.id;\n"
    "CREATE TABLE povrati_odluke (\n"
    "  id INTEGER PRIMARY KEY,\n"
    "  id_ceka INTEGER,\n"
    "  datum DATE,\n"
    "  stanje INTEGER,\n"
    "  napomena TEXT,\n"
    "  d_dospeca_ranije DATE,\n"
    "  d_dospeca DATE\n"
    ");\n"
    "CREATE INDEX idx_povrati_odluke_cek ON povrati_odluke(id_ceka);\n",
};

} // namespace

MigrationError::MigrationError(int version, const QString& reason)
    : std::runtime_error(reason.toStdString()), version_(version),
      message_(QStringLiteral("Nadogradnja baze na verziju %1 nije uspela, baza je ostala nepromenjena: %2")
                   .arg(version)
                   .arg(reason)) {}

int latestSchemaVersion() { return static_cast<int>(std::size(kSteps)); }

int schemaVersion(Database& db) {
    SQLite::Statement st(db.conn(), "PRAGMA user_version");
    st.executeStep();
    return st.getColumn(0).getInt();
}

int migrate(Database& db, int upTo) {
    if (upTo <= 0 || upTo > latestSchemaVersion())
        upTo = latestSchemaVersion();
    int ran = 0;
    for (int version = schemaVersion(db) + 1; version <= upTo; ++version) {
        try {
            db.change([&](SQLite::Database& conn) {
                conn.exec(kSteps[version - 1]);
                conn.exec("PRAGMA user_version=" + std::to_string(version));
            });
        } catch (const std::exception& e) {
            throw MigrationError(version, QString::fromUtf8(e.what()));
        }
        ++ran;
    }
    return ran;
}

} // namespace store
