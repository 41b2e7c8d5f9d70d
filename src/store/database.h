#pragma once
#include <QString>
#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <functional>
#include <memory>
#include <stdexcept>
#include <utility>

namespace store {

// The one connection to baza.db. It opens on first use (and again after close(), so the
// program reconnects to whatever the file holds after a failed restore). It never creates
// the file. Every change runs in change(): one BEGIN IMMEDIATE … COMMIT, rolled back as a
// whole when anything in it throws, so no transaction stays open between operations.
class Database {
public:
    Database() = default;
    explicit Database(QString path) : path_(std::move(path)) {}
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    void setPath(const QString& path);
    const QString& path() const { return path_; }

    bool isOpen() const { return db_ != nullptr; }
    SQLite::Database& conn();
    void close();

    SQLite::Statement query(const char* sql) { return SQLite::Statement(conn(), sql); }
    SQLite::Statement query(const std::string& sql) { return SQLite::Statement(conn(), sql); }

    // Runs fn(conn()) inside one transaction. Nested calls join the outer transaction.
    template <class F> decltype(auto) change(F&& fn) {
        Guard g(*this);
        if constexpr (std::is_void_v<decltype(fn(conn()))>) {
            fn(conn());
            g.commit();
        } else {
            decltype(auto) r = fn(conn());
            g.commit();
            return r;
        }
    }

    bool inTransaction() const { return depth_ > 0; }

    // The eight indexes of the frequent filters; an error ends it silently.
    void CreateIndexes();

    // "select last_insert_rowid()" on this connection.
    int lastInsertId();

    // Called on this connection's thread while it waits for a lock that another connection
    // holds (a reader in the background, say), before each retry; it may ask that reader to
    // stop. The waiting ends after five seconds with "database is locked", as before.
    void setOnBusy(std::function<void()> onBusy) { onBusy_ = std::move(onBusy); }

private:
    static int busyHandler(void* self, int count);
    class Guard {
    public:
        explicit Guard(Database& db);
        ~Guard();
        void commit();

    private:
        Database& db_;
        bool outer_ = false;
        bool done_ = false;
    };

    QString path_;
    std::unique_ptr<SQLite::Database> db_;
    int depth_ = 0;
    std::function<void()> onBusy_;
};

} // namespace store
