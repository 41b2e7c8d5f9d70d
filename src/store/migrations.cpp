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

int migrate(Database& db) {
    int ran = 0;
    for (int version = schemaVersion(db) + 1; version <= latestSchemaVersion(); ++version) {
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
