/*
 * Makes, checks and restores copies of the register file and reports on its health. BackupDatabase
 * copies through SQLite's online backup into a hidden temporary file in backups/, quick-checks
 * that file on a connection of its own, renames it to its dated name and only then prunes older
 * copies. restoreDatabase copies the chosen file beside baza.db, refuses it unless registerRefusal
 * passes it, keeps the current register (a checked backup, or a byte copy when it fails its check)
 * and renames the temporary file over baza.db once the connection is closed. parseCheck and
 * CheckResult::summary turn a check's rows into a list of problems short enough for a message box;
 * inspectRegister and integrityReport read the program's own connection.
 */
#include "store/backup.h"

#include "store/database.h"
#include "store/errors.h"
#include "store/format.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <algorithm>
#include <filesystem>
#include <sqlite3.h>

namespace store {

// The timestamp has fixed width and zero padding, so sorting names sorts copies by time, which
// prune relies on. Two backups in the same second get the same name, and the later rename replaces
// the earlier copy.
QString backupFileName(const QDateTime& when) {
    return QStringLiteral("baza-") + when.toString(QStringLiteral("yyyyMMdd-HHmmss")) + QStringLiteral(".db");
}

// SQLite stops a check at 100 problems unless asked for more.
static constexpr int kCheckLimit = 100;

// "ok" in any letter case gives no problems; otherwise each non-empty line except the "***" header
// becomes one problem.
CheckResult parseCheck(const QString& text) {
    CheckResult r;
    const QString trimmed = text.trimmed();
    if (trimmed.compare(QLatin1String("ok"), Qt::CaseInsensitive) == 0)
        return r;
    for (const QString& line : trimmed.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        const QString l = line.trimmed();
        // "*** in database main ***" heads the list; it is not a problem of its own.
        if (!l.isEmpty() && !l.startsWith(QLatin1String("***")))
            r.problems << l;
    }
    // Text that gave no problem line (only a header, or nothing at all) is kept whole as the
    // single problem, so a check that did not say "ok" never counts as passed, even an empty one.
    if (r.problems.isEmpty())
        r.problems << trimmed;
    return r;
}

namespace {

CheckResult runCheck(SQLite::Database& conn, const char* pragma) {
    SQLite::Statement st(conn, pragma);
    QString text;
    while (st.executeStep()) {
        if (!text.isEmpty())
            text += QLatin1Char('\n');
        text += QString::fromUtf8(st.getColumn(0).getText());
    }
    return parseCheck(text);
}

} // namespace

CheckResult quickCheck(SQLite::Database& conn) { return runCheck(conn, "PRAGMA quick_check"); }
CheckResult integrityCheck(SQLite::Database& conn) { return runCheck(conn, "PRAGMA integrity_check"); }

// Example with shown 5 and 7 problems: five lines, then a line giving the 2 remaining (poBroju
// picks the word form) and the total 7. At kCheckLimit or more the total is marked as a lower
// bound, since SQLite stopped counting there.
QString CheckResult::summary(int shown) const {
    if (problems.isEmpty())
        return QStringLiteral("ok");
    const QString crlf = QStringLiteral("\r\n");
    const qsizetype n = problems.size();
    QString out = problems.mid(0, shown).join(crlf);
    if (n > shown) {
        const qsizetype rest = n - shown;
        out += crlf + QStringLiteral("… i još %1 %2 (ukupno %3%4).")
                          .arg(rest)
                          .arg(poBroju(rest, QStringLiteral("problem"), QStringLiteral("problema"),
                                       QStringLiteral("problema")))
                          .arg(n >= kCheckLimit ? QStringLiteral("najmanje ") : QString())
                          .arg(n);
    }
    return out;
}

namespace {

// Built from UTF-16 so paths with non-ASCII characters reach std::filesystem without passing
// through an 8-bit encoding.
std::filesystem::path fsPath(const QString& p) { return std::filesystem::path(p.toStdU16String()); }

// Renames from over to (an existing target is replaced). Empty on success, otherwise the reason.
QString renameOver(const QString& from, const QString& to) {
    std::error_code ec;
    // The error_code overload never throws; a failure comes back only as its message.
    std::filesystem::rename(fsPath(from), fsPath(to), ec);
    return ec ? QString::fromStdString(ec.message()) : QString();
}

QString nativePath(const QString& p) { return QDir::toNativeSeparators(p); }

// The hidden temporary name a backup is written under until it has passed its check; it never
// matches "baza-*.db", so pruning and the restore dialog's filter do not see it.
QString temporaryBackupName(const QString& name) { return QStringLiteral(".") + name + QStringLiteral(".part"); }

// What a copy killed half-way left behind (the program holds its register alone, so no other
// copy is being written into this folder now).
void removeStaleTemporaries(const QString& folder) {
    // Hidden is needed because these names start with a dot; the journal pattern takes what SQLite
    // left beside a temporary file.
    QDir d(folder);
    for (const QString& name : d.entryList({QStringLiteral(".baza-*.db.part"), QStringLiteral(".baza-*.db.part-journal")},
                                           QDir::Files | QDir::Hidden))
        QFile::remove(d.filePath(name));
}

// Page by page through SQLite's online backup: what the connection sees, whole and committed.
QString copyThroughSqlite(sqlite3* src, const QString& target) {
    sqlite3* dest = nullptr;
    // The target was removed just before, so this creates an empty file for the backup to fill.
    int rc = sqlite3_open_v2(target.toUtf8().constData(), &dest, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    QString error;
    if (rc == SQLITE_OK) {
        // The copy is thrown away whole when anything fails, so it needs no journal of its own.
        sqlite3_exec(dest, "PRAGMA journal_mode=OFF", nullptr, nullptr, nullptr);
        if (sqlite3_backup* b = sqlite3_backup_init(dest, "main", src, "main")) {
            // A step of -1 copies every page in one call; SQLITE_DONE means the copy is complete,
            // and the destination's error code then catches what backup_finish reported there.
            rc = sqlite3_backup_step(b, -1);
            sqlite3_backup_finish(b);
            if (rc == SQLITE_DONE)
                rc = sqlite3_errcode(dest);
        } else {
            rc = sqlite3_errcode(dest);
        }
    }
    if (rc != SQLITE_OK && rc != SQLITE_DONE) {
        error = sqliteErrorText(rc);
        // Falls back to SQLite's own message when sqliteErrorText gives nothing for the code.
        if (error.isEmpty())
            error = QString::fromUtf8(dest ? sqlite3_errmsg(dest) : sqlite3_errstr(rc));
    }
    // A copy that cannot be closed counts as failed, so it is neither checked nor named.
    if (sqlite3_close(dest) != SQLITE_OK && error.isEmpty())
        error = QString::fromUtf8(sqlite3_errstr(rc));
    return error;
}

// The quick check of a file on a connection of its own: empty when it passed, otherwise the reason.
QString checkFile(const QString& path) {
    try {
        // A separate read-only connection reads the file as it reached the disk; any failure to
        // open or read becomes the returned reason.
        SQLite::Database conn(path.toStdString(), SQLite::OPEN_READONLY);
        const CheckResult r = quickCheck(conn);
        return r.ok() ? QString() : r.summary(3);
    } catch (const std::exception& e) {
        return errorText(e);
    }
}

void prune(const AppDir& dir, int maxCopies, const QString& keepName) {
    // Example: maxCopies 3 with five "baza-*.db" copies removes the two that sort first; 0 or less
    // keeps only the newest.
    const int keep = std::max(1, maxCopies);
    QDir folder(dir.backups());
    // "ostecena-baza-…" names do not match this pattern, so copies of a damaged register are never
    // pruned.
    QStringList names = folder.entryList({QStringLiteral("baza-*.db")}, QDir::Files | QDir::Hidden, QDir::NoSort);
    std::sort(names.begin(), names.end(),
              [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    while (names.size() > keep) {
        // Oldest first, but never the copy just made, whatever sorts after it.
        const auto it = std::find_if(names.begin(), names.end(), [&](const QString& n) {
            return n.compare(keepName, Qt::CaseInsensitive) != 0;
        });
        // Stops when a file cannot be removed, so the loop cannot spin on a name that stays; the
        // list is then left longer than keep.
        if (it == names.end() || !QFile::remove(folder.filePath(*it)))
            break;
        names.erase(it);
    }
}

} // namespace

BackupResult BackupDatabase(Database& db, const AppDir& dir, int maxCopies, const QDateTime& now) {
    BackupResult result;
    auto fail = [&](const QString& why) {
        result.error = why;
        return result;
    };
    // Refuses before touching the backups folder when there is no register file to copy.
    if (!QFileInfo(dir.database()).isFile())
        return fail(QStringLiteral("Baza %1 ne postoji.").arg(nativePath(dir.database())));
    if (!QDir().mkpath(dir.backups()))
        return fail(QStringLiteral("Folder za rezervne kopije %1 nije moguće napraviti.").arg(nativePath(dir.backups())));
    removeStaleTemporaries(dir.backups());

    const QString name = backupFileName(now);
    const QString target = dir.backups() + QLatin1Char('/') + name;
    const QString temp = dir.backups() + QLatin1Char('/') + temporaryBackupName(name);
    // Clears a leftover of this exact name so the backup starts on an empty file.
    QFile::remove(temp);

    QString error;
    try {
        error = copyThroughSqlite(db.conn().getHandle(), temp);
    } catch (const std::exception& e) {
        error = errorText(e);
    }
    // The copy is checked only when it was written without error.
    if (error.isEmpty()) {
        if (const QString bad = checkFile(temp); !bad.isEmpty())
            error = QStringLiteral("Napravljena kopija nije ispravna i obrisana je (%1).").arg(bad);
    }
    if (error.isEmpty()) {
        if (const QString why = renameOver(temp, target); !why.isEmpty())
            error = QStringLiteral("Kopiju nije moguće nazvati %1: %2").arg(nativePath(target), why);
    }
    // On any failure both the temporary file and its journal go, so only checked copies ever carry
    // a "baza-" name.
    if (!error.isEmpty()) {
        QFile::remove(temp);
        QFile::remove(temp + QStringLiteral("-journal"));
        return fail(error);
    }
    result.path = target;
    // Pruning runs only after a good copy, and is given its name so the new copy is never removed.
    prune(dir, maxCopies, name);
    return result;
}

QString copyFile(const QString& from, const QString& to) {
    QFile in(from);
    if (!in.open(QIODevice::ReadOnly))
        return in.errorString();
    // Written beside the target and renamed over it when complete: never a half copy. Unbuffered,
    // and the size of what reached the file is the proof, since a full disk can cut a buffered
    // write short without an error.
    QSaveFile out(to);
    // QSaveFile writes to a temporary beside the target and replaces it only on commit;
    // cancelWriting on every error path discards that temporary.
    if (!out.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return out.errorString();
    char buf[1 << 16];
    qint64 written = 0;
    for (;;) {
        const qint64 n = in.read(buf, sizeof buf);
        if (n < 0) {
            out.cancelWriting();
            return in.errorString();
        }
        if (n == 0)
            break;
        if (out.write(buf, n) != n) {
            out.cancelWriting();
            // ResourceError is reported with diskFullText rather than the device's generic
            // message.
            return out.error() == QFileDevice::ResourceError ? diskFullText() : out.errorString();
        }
        written += n;
    }
    // Example: a source of 100 bytes of which only 90 were read and written fails here even though
    // no call reported an error.
    if (written != in.size() || !out.flush() || out.size() != written) {
        out.cancelWriting();
        return QStringLiteral("Kopija nije cela (upisano %1 od %2 %3); ").arg(out.size()).arg(in.size())
                   .arg(poBroju(in.size(), QStringLiteral("bajta"), QStringLiteral("bajta"), QStringLiteral("bajtova"))) +
               diskFullText();
    }
    if (!out.commit())
        return out.errorString();
    return {};
}

namespace {

const QString kNotARegister = QStringLiteral("Izabrani fajl nije baza ovog programa (SQLite baza sa tabelama firme, radnje, "
                                             "banke, cekovi i specifikacije). Baza nije vraćena.");

bool hasRegisterTables(SQLite::Database& db) {
    // Each of the five names is looked up in sqlite_master; one missing table is enough to refuse
    // the file.
    static const char* const tables[] = {"firme", "radnje", "banke", "cekovi", "specifikacije"};
    for (const char* t : tables) {
        SQLite::Statement st(db, "select count(*) as n from sqlite_master where type='table' and name=:name");
        st.bind(":name", t);
        st.executeStep();
        if (st.getColumn("n").getInt() == 0)
            return false;
    }
    return true;
}

// Empty when the file at path is a sound register of this program, otherwise the message.
QString registerRefusal(const QString& path) {
    try {
        SQLite::Database db(path.toStdString(), SQLite::OPEN_READONLY);
        if (!hasRegisterTables(db))
            return kNotARegister;
        if (const CheckResult r = quickCheck(db); !r.ok())
            return QStringLiteral("Izabrani fajl je oštećen i ne može zameniti bazu:\r\n%1\r\nIzaberite drugu rezervnu "
                                  "kopiju. Baza nije vraćena.")
                .arg(r.summary(3));
    } catch (const SQLite::Exception& e) {
        // The mask keeps the primary result code, so extended codes such as the corruption
        // variants match these cases.
        const int code = e.getErrorCode() & 0xff;
        if (code == SQLITE_NOTADB)
            return kNotARegister;
        if (code == SQLITE_CORRUPT)
            return QStringLiteral("Izabrani fajl je oštećen i ne može zameniti bazu. Izaberite drugu rezervnu kopiju. "
                                  "Baza nije vraćena.");
        if (code == SQLITE_READONLY || code == SQLITE_BUSY)
            // A journal beside the file holds a change left half-done: the file alone is not a copy.
            return QStringLiteral("Uz izabrani fajl stoji nedovršena izmena (fajl „-journal“), pa sam fajl nije "
                                  "ispravna kopija. Izaberite drugu rezervnu kopiju. Baza nije vraćena.");
        return QStringLiteral("Izabrani fajl nije moguće pročitati: %1\r\nBaza nije vraćena.").arg(errorText(e));
    } catch (const std::exception& e) {
        return QStringLiteral("Izabrani fajl nije moguće pročitati: %1\r\nBaza nije vraćena.").arg(errorText(e));
    }
    return {};
}

} // namespace

QString restoreRefusal(const AppDir& dir, const QString& chosen) {
    const QFileInfo fi(chosen);
    if (!fi.exists() || !fi.isFile())
        return QStringLiteral("Izabrani fajl ne postoji.");
    const QFileInfo current(dir.database());
    // canonicalFilePath resolves links and relative parts, so baza.db chosen through another path
    // is caught; current.exists() guards the case where the register is absent and its canonical
    // path empty.
    if (current.exists() && fi.canonicalFilePath() == current.canonicalFilePath())
        return QStringLiteral("Izabrani fajl je trenutna baza programa i ne može se vratiti preko same sebe.");
    return registerRefusal(chosen);
}

QString restoreDatabase(const AppDir& dir, Database& db, const QString& chosen, int maxCopies, const QDateTime& now) {
    // 1. The chosen copy, whole, beside baza.db, and checked as it will be used.
    const QString temp = dir.database() + QStringLiteral(".vracanje");
    // Clears a temporary left by an earlier restore that stopped part-way.
    QFile::remove(temp);
    if (const QString err = copyFile(chosen, temp); !err.isEmpty())
        return err;
    // The destructor removes the temporary on every return; after the final rename it no longer
    // exists and the removal does nothing.
    struct RemoveTemp {
        QString path;
        ~RemoveTemp() { QFile::remove(path); }
    } removeTemp{temp};
    if (const QString refusal = registerRefusal(temp); !refusal.isEmpty())
        return refusal;

    // 2. The current register is kept before anything replaces it.
    bool sound = false;
    try {
        sound = quickCheck(db.conn()).ok();
    } catch (const std::exception&) {
    }
    if (sound) {
        const BackupResult b = BackupDatabase(db, dir, maxCopies, now);
        if (!b.ok())
            return QStringLiteral("Rezervna kopija trenutne baze nije napravljena, pa baza nije vraćena:\r\n") + b.error;
    } else {
        // The connection is closed before the byte copy, so the copy reads the file with no
        // connection of this program open on it.
        db.close();
        const QString aside = dir.backups() + QStringLiteral("/ostecena-") + backupFileName(now);
        if (!QDir().mkpath(dir.backups()))
            return QStringLiteral("Folder za rezervne kopije %1 nije moguće napraviti, pa baza nije vraćena.")
                .arg(nativePath(dir.backups()));
        if (const QString err = copyFile(dir.database(), aside); !err.isEmpty())
            return QStringLiteral("Kopija trenutne (oštećene) baze nije napravljena, pa baza nije vraćena:\r\n") + err;
    }

    // 3. The swap. The connection is closed first; no journal of the old file may meet the new one.
    db.close();
    QFile::remove(dir.database() + QStringLiteral("-journal"));
    if (const QString why = renameOver(temp, dir.database()); !why.isEmpty())
        return why;
    return {};
}

RegisterState inspectRegister(Database& db) {
    RegisterState st;
    const QFileInfo fi(db.path());
    // A folder in the register's place is reported before SQLite is asked to open it.
    if (fi.isDir()) {
        st.kind = RegisterState::Unusable;
        st.error = QStringLiteral("Na mestu fajla baze %1 je folder.").arg(nativePath(db.path()));
        return st;
    }
    try {
        SQLite::Database& conn = db.conn();
        // The first read rolls back a journal a crash left behind; a file SQLite may not write is
        // opened read-only, and says so here.
        conn.exec("select count(*) from sqlite_master");
        // Read-only is decided before the table and quick checks, so a register that cannot be
        // written is reported as ReadOnly even if it is also damaged.
        if (sqlite3_db_readonly(conn.getHandle(), "main") == 1) {
            st.kind = RegisterState::ReadOnly;
            return st;
        }
        if (!hasRegisterTables(conn)) {
            st.kind = RegisterState::Unusable;
            st.error = QStringLiteral("Fajl baze %1 nije baza ovog programa.").arg(nativePath(db.path()));
            return st;
        }
        st.check = quickCheck(conn);
        if (!st.check.ok())
            st.kind = RegisterState::Damaged;
    } catch (const SQLite::Exception& e) {
        const int code = e.getErrorCode() & 0xff;
        // A read-only error at open still gives ReadOnly; every other failure gives Unusable, and
        // the connection is closed so it is not left in a failed state.
        st.kind = code == SQLITE_READONLY ? RegisterState::ReadOnly : RegisterState::Unusable;
        st.error = errorText(e);
        db.close();
    } catch (const std::exception& e) {
        st.kind = RegisterState::Unusable;
        st.error = errorText(e);
        db.close();
    }
    return st;
}

QString integrityReport(Database& db) {
    // The full integrity check, not the quick one, since this report is asked for explicitly.
    const CheckResult check = integrityCheck(db.conn());
    // Each orphan count is a left join whose parent id comes back null; povrati_bez_ceka adds the
    // orphans of two tables. A missing table makes this select throw.
    SQLite::Statement st(
        db.conn(),
        "select (select count(*) from firme) as firme, (select count(*) from radnje) as radnje, (select "
        "count(*) from cekovi) as cekovi, (select count(*) from specifikacije) as specifikacije, (select "
        "count(*) from cekovi c left join firme f on f.id=c.id_firme where f.id is null) as cekovi_bez_firme, "
        "(select count(*) from cekovi c left join banke b on b.id=c.id_banke where b.id is null) as "
        "cekovi_bez_banke, (select count(*) from povrati p left join cekovi c on c.id=p.id_ceka where c.id is "
        "null) + (select count(*) from povrati_odluke o left join cekovi c on c.id=o.id_ceka where c.id is null) "
        "as povrati_bez_ceka");
    st.executeStep();
    auto col = [&](const char* name) { return QString::fromUtf8(st.getColumn(name).getText()); };
    const QString crlf = QStringLiteral("\r\n");
    return QStringLiteral("Integritet baze: ") + check.summary() + crlf + crlf + QStringLiteral("Firme: ") +
           col("firme") + crlf + QStringLiteral("Poslovne jedinice: ") + col("radnje") + crlf +
           QStringLiteral("Čekovi: ") + col("cekovi") + crlf + QStringLiteral("Specifikacije: ") +
           col("specifikacije") + crlf + crlf + QStringLiteral("Čekovi bez postojeće firme: ") +
           col("cekovi_bez_firme") + crlf + QStringLiteral("Čekovi bez postojeće banke: ") + col("cekovi_bez_banke") +
           crlf + QStringLiteral("Zapisi povrata bez postojećeg čeka: ") + col("povrati_bez_ceka");
}

} // namespace store
