#include "store/database.h"

#include <QFileInfo>
#include <sqlite3.h>

namespace store {

void Database::setPath(const QString& path) {
    close();
    path_ = path;
}

SQLite::Database& Database::conn() {
    if (!db_) {
        if (path_.isEmpty())
            throw std::runtime_error("Putanja baze nije zadata.");
        // OPEN_READWRITE without OPEN_CREATE: a missing file is an error, never a new database.
        // The connection belongs to the thread of the windows (a worker opens its own), so
        // SQLite need not lock it on every call: OPEN_NOMUTEX.
        db_ = std::make_unique<SQLite::Database>(path_.toStdString(),
                                                 SQLite::OPEN_READWRITE | SQLite::OPEN_NOMUTEX);
        sqlite3_busy_handler(db_->getHandle(), &Database::busyHandler, this);
    }
    return *db_;
}

int Database::busyHandler(void* self, int count) {
    auto* db = static_cast<Database*>(self);
    if (db->onBusy_) {
        try {
            db->onBusy_();
        } catch (...) {
        }
    }
    // Ten short waits of 1 ms, then waits of 10 ms: five seconds in all.
    if (count >= 10 + 499)
        return 0;
    sqlite3_sleep(count < 10 ? 1 : 10);
    return 1;
}

void Database::close() {
    if (db_) {
        if (sqlite3_get_autocommit(db_->getHandle()) == 0) {
            try {
                db_->exec("ROLLBACK");
            } catch (...) {
            }
        }
    }
    db_.reset();
    depth_ = 0;
}

Database::Guard::Guard(Database& db) : db_(db) {
    if (db_.depth_ == 0) {
        db_.conn().exec("BEGIN IMMEDIATE");
        outer_ = true;
    }
    ++db_.depth_;
}

void Database::Guard::commit() {
    if (done_)
        return;
    if (outer_)
        db_.conn().exec("COMMIT");
    done_ = true;
    --db_.depth_;
}

Database::Guard::~Guard() {
    if (done_)
        return;
    --db_.depth_;
    if (outer_ && db_.db_) {
        try {
            db_.db_->exec("ROLLBACK");
        } catch (...) {
        }
    }
}

void Database::CreateIndexes() {
    static const char* const statements[] = {
        "CREATE INDEX IF NOT EXISTS idx_cekovi_firma ON cekovi(id_firme)",
        "CREATE INDEX IF NOT EXISTS idx_cekovi_banka ON cekovi(id_banke)",
        "CREATE INDEX IF NOT EXISTS idx_cekovi_radnja ON cekovi(id_radnje)",
        "CREATE INDEX IF NOT EXISTS idx_cekovi_spec ON cekovi(id_spec)",
        "CREATE INDEX IF NOT EXISTS idx_cekovi_filter ON cekovi(realizovano,d_dospeca)",
        "CREATE INDEX IF NOT EXISTS idx_spec_firma ON specifikacije(id_firme)",
        "CREATE INDEX IF NOT EXISTS idx_spec_trasat ON specifikacije(id_trasata)",
        "CREATE INDEX IF NOT EXISTS idx_spec_prijemno ON specifikacije(id_prijemno)",
    };
    try {
        for (const char* sql : statements)
            conn().exec(sql);
    } catch (const std::exception&) {
        // The program runs on without the missing indexes.
    }
}

int Database::lastInsertId() {
    SQLite::Statement st(conn(), "select last_insert_rowid() as br");
    st.executeStep();
    return st.getColumn("br").getInt();
}

} // namespace store
