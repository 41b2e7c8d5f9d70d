/*
 * Writes the compiled-in schema into a new file in one transaction, then reopens it as a
 * store::Database and migrates it.
 */
#include "store/newdb.h"

#include "store/database.h"
#include "store/migrations.h"

#include "schema_sql.h"

#include <QFileInfo>
#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Transaction.h>
#include <stdexcept>

namespace store {

void createDatabase(const QString& path) {
    if (QFileInfo::exists(path))
        throw std::runtime_error("Fajl već postoji: " + path.toStdString());
    SQLite::Database db(path.toStdString(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
    {
        // An uncommitted Transaction rolls back when it is destroyed, so a failing schema
        // statement leaves no tables half made.
        SQLite::Transaction t(db);
        db.exec(kSchemaSql);
        t.commit();
    }
    // A new register starts at the program's schema version.
    Database upgraded(path);
    migrate(upgraded);
}

} // namespace store
