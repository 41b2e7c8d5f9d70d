#pragma once
#include <QDateTime>
#include <QString>

#include "store/appdir.h"

namespace store {

class Database;

// "baza-yyyymmdd-hhnnss.db"
QString backupFileName(const QDateTime& when);

// Copies baza.db into backups/ and prunes the folder to maxCopies (below 1 counts as 1),
// oldest names first. Returns the path of the new copy, or an empty string when none was
// made. Never throws and never shows anything.
QString BackupDatabase(const AppDir& dir, int maxCopies, const QDateTime& now = QDateTime::currentDateTime());

// Byte copy of a file; the target is replaced only when the copy is complete. Returns an empty string on success,
// otherwise the reason.
QString copyFile(const QString& from, const QString& to);

// Why a chosen file must not replace the register: empty when it may, otherwise the
// message for the person.
QString restoreRefusal(const AppDir& dir, const QString& chosen);

// Puts the chosen copy in place of baza.db: the copy is read whole into a temporary file beside
// baza.db first (the backup of the current register made next may prune the chosen copy from
// the backups folder), then the backup, then the connection is closed and the temporary file
// renamed over baza.db. A failure at any step leaves baza.db as it was. Returns an empty string
// on success, otherwise the reason.
QString restoreDatabase(const AppDir& dir, Database& db, const QString& chosen, int maxCopies);

// The text of the integrity report. Throws when the database cannot be read.
QString integrityReport(Database& db);

} // namespace store
