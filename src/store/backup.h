#pragma once
#include <QDateTime>
#include <QString>
#include <QStringList>

#include "store/appdir.h"

namespace SQLite {
class Database;
}

namespace store {

class Database;

// "baza-yyyymmdd-hhnnss.db"
QString backupFileName(const QDateTime& when);

// What SQLite's quick or integrity check said: "ok", or the problems it found, one per line.
struct CheckResult {
    QStringList problems; // empty when the check said "ok"
    bool ok() const { return problems.isEmpty(); }
    // The first few problems and how many there are in all, lines joined by CR LF: short enough
    // for a message box whatever the damage.
    QString summary(int shown = 5) const;
};
// Runs "PRAGMA quick_check" (or integrity_check) on the connection. Throws when the check
// cannot run at all (a file that is not a database, a truncated one).
CheckResult quickCheck(SQLite::Database& conn);
CheckResult integrityCheck(SQLite::Database& conn);
// Splits the text of a check's first row into its problems ("ok" gives none).
CheckResult parseCheck(const QString& text);

// The outcome of a backup: the path of the new, checked copy, or why there is none.
struct BackupResult {
    QString path;
    QString error; // Serbian, for the person; empty on success
    bool ok() const { return !path.isEmpty(); }
};

// Copies the register through SQLite's online backup from the program's connection (which has
// rolled back whatever a crash left half-written) into a hidden temporary file in backups/,
// runs the quick check on the copy and only then gives it its name. A copy that fails is
// removed. Only after a good copy is the folder pruned to maxCopies (below 1 counts as 1),
// oldest names first, never the copy just made. Never throws and never shows anything.
BackupResult BackupDatabase(Database& db, const AppDir& dir, int maxCopies,
                            const QDateTime& now = QDateTime::currentDateTime());

// Byte copy of a file; the target is replaced only when the copy is complete and has the
// source's size. Returns an empty string on success, otherwise the reason.
QString copyFile(const QString& from, const QString& to);

// Why a chosen file must not replace the register: empty when it may, otherwise the message for
// the person. The file must be a register of this program and pass the quick check.
QString restoreRefusal(const AppDir& dir, const QString& chosen);

// Puts the chosen copy in place of baza.db:
// 1. the copy is read whole into a temporary file beside baza.db and that file checked (the
//    backup made next may prune the chosen copy from the backups folder);
// 2. the current register is kept: a checked backup when it passes its quick check, otherwise
//    (a damaged register, the usual reason for a restore) a byte copy of it in backups/ as
//    "ostecena-baza-yyyymmdd-hhnnss.db", which pruning never touches; when neither can be made
//    nothing is replaced;
// 3. the connection is closed and the temporary file renamed over baza.db.
// A failure at any step leaves baza.db as it was. Returns an empty string on success, otherwise
// the reason.
QString restoreDatabase(const AppDir& dir, Database& db, const QString& chosen, int maxCopies,
                        const QDateTime& now = QDateTime::currentDateTime());

// What the start finds in the register, on the program's connection (opening it rolls back what a
// crash left half-written).
struct RegisterState {
    enum Kind {
        Sound,    // opens, writable, passes the quick check
        Damaged,  // opens, but the quick check found problems (check says which)
        ReadOnly, // the file or its folder cannot be written
        Unusable  // cannot be opened or read as a register of this program (error says why)
    };
    Kind kind = Sound;
    CheckResult check;
    QString error;
};
RegisterState inspectRegister(Database& db);

// The text of the integrity report. Throws when the database cannot be read.
QString integrityReport(Database& db);

} // namespace store
