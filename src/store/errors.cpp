/*
 * Turns SQLite failures into Serbian sentences for the person using the program. errorText for an
 * exception first tries the SQLite result code through sqliteErrorText; when that gives nothing it
 * looks for one of SQLite's known English phrases in the message and maps it to the same
 * sentences. Text that matches none of them is returned unchanged, so the program's own messages
 * pass through.
 */
#include "store/errors.h"

#include <SQLiteCpp/Exception.h>
#include <sqlite3.h>

namespace store {

namespace {

// Appended only to the corrupt and not-a-database sentences, the two cases where restoring a
// backup is the way out.
const QString kRestoreHint = QStringLiteral("vratite rezervnu kopiju (Opcije → Vrati rezervnu kopiju).");

} // namespace

QString diskFullText() {
    return QStringLiteral("Disk je pun: oslobodite prostor i pokušajte ponovo; ništa nije upisano.");
}

QString sqliteErrorText(int code) {
    // Extended codes keep the primary code in the low byte: SQLITE_IOERR_READ, 266, reduces to 10,
    // which is SQLITE_IOERR.
    switch (code & 0xff) {
    case SQLITE_FULL:
        return diskFullText();
    case SQLITE_READONLY:
    case SQLITE_PERM:
        return QStringLiteral("Baza je samo za čitanje: program nema pravo upisa u fajl baze (baza.db) ili u njegov "
                              "folder. Proverite prava pristupa i pokrenite program ponovo; ništa nije upisano.");
    case SQLITE_CORRUPT:
        return QStringLiteral("Baza je oštećena: ") + kRestoreHint;
    case SQLITE_NOTADB:
        return QStringLiteral("Fajl baze (baza.db) nije baza podataka ovog programa ili je oštećen: ") + kRestoreHint;
    case SQLITE_CANTOPEN:
        return QStringLiteral("Fajl baze (baza.db) nije moguće otvoriti: proverite da postoji, da je fajl (a ne "
                              "folder) i da je disk dostupan.");
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return QStringLiteral("Baza je zauzeta: pokušajte ponovo za trenutak; ništa nije upisano.");
    case SQLITE_IOERR:
        return QStringLiteral("Greška pri čitanju ili upisu na disk: proverite disk (i mrežnu vezu, ako je baza na "
                              "mreži) i pokušajte ponovo; ništa nije upisano.");
    case SQLITE_NOMEM:
        return QStringLiteral("Nema dovoljno memorije: zatvorite druge programe i pokušajte ponovo; ništa nije "
                              "upisano.");
    default:
        // Empty tells the callers to fall back on the message text.
        return {};
    }
}

QString errorText(const QString& what) {
    // SQLite's own texts, as sqlite3_errstr() gives them, and the usual wording of its I/O errors.
    static const struct {
        const char* text;
        int code;
    } known[] = {
        {"database or disk is full", SQLITE_FULL},
        {"attempt to write a readonly database", SQLITE_READONLY},
        {"database disk image is malformed", SQLITE_CORRUPT},
        {"file is not a database", SQLITE_NOTADB},
        {"unable to open database file", SQLITE_CANTOPEN},
        {"database is locked", SQLITE_BUSY},
        {"database table is locked", SQLITE_LOCKED},
        {"disk I/O error", SQLITE_IOERR},
        {"out of memory", SQLITE_NOMEM},
        {"No space left on device", SQLITE_FULL},
    };
    // The first phrase found anywhere in the text, ignoring case, decides; the last entry catches
    // the operating system's own wording for a full disk.
    for (const auto& k : known)
        if (what.contains(QLatin1String(k.text), Qt::CaseInsensitive))
            return sqliteErrorText(k.code);
    return what;
}

QString errorText(const std::exception& e) {
    // The result code is tried before the wording; a code with no sentence of its own still goes
    // on to the text match.
    if (const auto* s = dynamic_cast<const SQLite::Exception*>(&e)) {
        if (QString text = sqliteErrorText(s->getErrorCode()); !text.isEmpty())
            return text;
    }
    return errorText(QString::fromUtf8(e.what()));
}

} // namespace store
