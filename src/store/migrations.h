// The register's schema version and the numbered steps that bring an older register up to date.
//
// The version is SQLite's user_version. Each step runs in one transaction together with the
// new version number, so a register is either fully at a version or untouched by its step.
#pragma once
#include <QString>
#include <stdexcept>

namespace store {

class Database;

// The version this program works with.
int latestSchemaVersion();
int schemaVersion(Database& db);

// A step that failed; message() says which and why. The register stays at the version before it.
class MigrationError : public std::runtime_error {
public:
    MigrationError(int version, const QString& reason);
    int version() const { return version_; }
    QString message() const { return message_; }

private:
    int version_;
    QString message_;
};

// Runs every step the register lacks, in order; returns how many ran (0 for an up-to-date
// register or one written by a newer program, which is left alone). upTo stops at an earlier
// version (0: the latest).
int migrate(Database& db, int upTo = 0);

} // namespace store
