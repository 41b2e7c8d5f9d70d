/*
 * Tests for making, pruning, checking and restoring copies of the register file. BackupDatabase
 * writes a copy named from the given time into the backups folder and then prunes older dated
 * copies down to a limit. restoreRefusal screens a chosen file, and restoreDatabase first backs up
 * the current register and then puts the chosen copy in its place. integrityReport, quickCheck and
 * parseCheck turn checks of a file into text. Outside Windows, a lowered RLIMIT_FSIZE makes writes
 * past a size fail, which these tests use to stand in for a full disk.
 */
#include "store/backup.h"
#include "store/database.h"
#include "store/errors.h"
#include "store/newdb.h"
#include "support/diskfaults.h"
#include "support/fixture.h"
#include "support/seed.h"

#include <QDir>
#include <QFile>
#include <csignal>
#include <gtest/gtest.h>
#ifndef _WIN32
#include <sys/resource.h>
#endif

using testing_support::TempApp;

namespace {

// Lists the file names in the backups folder sorted by name. QDir::Files without QDir::Hidden
// leaves hidden files out, so tests that look for temporary files add QDir::Hidden.
QStringList backups(const TempApp& app) {
    return QDir(app.dir().backups()).entryList(QDir::Files, QDir::Name);
}

// Only the name matters for pruning, so a one-byte file that is not a database is enough.
void touch(const QString& path) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("x");
}

QByteArray bytes(const QString& path) {
    QFile f(path);
    // A file that cannot be opened gives an empty array, so the comparison fails instead of
    // throwing.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The fixed time from which copy names are made: baza-20240315-142530.db.
const QDateTime kNow(QDate(2024, 3, 15), QTime(14, 25, 30));

} // namespace

namespace {

// A register of its own at path holding one firm; padded to at least minBytes.
void makeRegister(const QString& path, const QString& firm, int minBytes = 0) {
    // Padding with a zeroblob makes the file larger than the size limits that stand in for a full
    // disk.
    store::createDatabase(path);
    store::Database db(path);
    testing_support::seedFirm(db, firm);
    if (minBytes > 0)
        db.conn().exec("create table padding (b blob); insert into padding values (zeroblob(" +
                       std::to_string(minBytes) + "))");
}

// A register is told apart from the others by the names of its firms.
QStringList firmNames(const QString& path) {
    store::Database db(path);
    auto st = db.query("select naziv from firme");
    QStringList out;
    while (st.executeStep())
        out << QString::fromUtf8(st.getColumn("naziv").getText());
    return out;
}

} // namespace

TEST(Backup, CopyNameAndContent) {
    TempApp app;
    store::Database db(app.dir().database());
    testing_support::seedFirm(db, "Kopirana");
    const store::BackupResult made = store::BackupDatabase(db, app.dir(), 20, kNow);
    EXPECT_EQ(made.path, app.dir().backups() + "/baza-20240315-142530.db");
    EXPECT_EQ(made.error, QString());
    EXPECT_EQ(firmNames(made.path), QStringList({"Kopirana"}));
    EXPECT_EQ(backups(app), QStringList({"baza-20240315-142530.db"})); // no temporary file left
}

// With no register to copy, the backup must fail with a message and must not create the backups
// folder.
TEST(Backup, NoDatabaseNoCopyNoFolder) {
    TempApp app(false);
    store::Database db(app.dir().database());
    const store::BackupResult made = store::BackupDatabase(db, app.dir(), 20, kNow);
    EXPECT_FALSE(made.ok());
    EXPECT_FALSE(made.error.isEmpty());
    EXPECT_FALSE(QDir(app.dir().backups()).exists());
}

// With 25 old copies plus the new one making 26, a limit of 20 removes the six oldest names,
// 000000 through 000005. Limits of 0 or below keep only the new copy. With 3 old copies under a
// limit of 20, all 3 plus the new one remain, giving 4.
TEST(Backup, PruningKeepsTheNewestNames) {
    struct Case {
        const char* what;
        int existing;
        int limit;
        int left;
    };
    for (const Case& c : {Case{"25 copies, limit 20", 25, 20, 20}, Case{"limit 0 counts as 1", 5, 0, 1},
                          Case{"negative limit counts as 1", 3, -4, 1}, Case{"under the limit", 3, 20, 4}}) {
        TempApp app;
        QDir().mkpath(app.dir().backups());
        for (int i = 0; i < c.existing; ++i)
            touch(app.dir().backups() + QStringLiteral("/baza-20240101-0000%1.db").arg(i, 2, 10, QChar('0')));
        store::Database db(app.dir().database());
        const QString made = store::BackupDatabase(db, app.dir(), c.limit, kNow).path;
        const QStringList left = backups(app);
        EXPECT_EQ(left.size(), c.left) << c.what;
        EXPECT_TRUE(left.contains("baza-20240315-142530.db")) << c.what; // the newest stays
        if (c.existing == 25) { // the six oldest went
            EXPECT_EQ(left.front(), "baza-20240101-000006.db");
        }
        EXPECT_FALSE(made.isEmpty());
    }
}

// With a limit of 2, the names baza-2024… sort before baza-zzz.db, so the dated 20240101 copy is
// pruned. drugo.db does not count as a copy at all.
TEST(Backup, OddNamesSortAfterDatedCopiesAndOtherFilesStay) {
    TempApp app;
    QDir().mkpath(app.dir().backups());
    touch(app.dir().backups() + "/baza-zzz.db");
    touch(app.dir().backups() + "/baza-20240101-000000.db");
    touch(app.dir().backups() + "/drugo.db");
    store::Database db(app.dir().database());
    store::BackupDatabase(db, app.dir(), 2, kNow);
    EXPECT_EQ(backups(app), QStringList({"baza-20240315-142530.db", "baza-zzz.db", "drugo.db"}));
    // The copy just made is never pruned, even when an odd name sorts after it.
    store::BackupDatabase(db, app.dir(), 1, kNow.addSecs(1));
    EXPECT_EQ(backups(app), QStringList({"baza-20240315-142531.db", "drugo.db"}));
}

// Two copies made in the same second get the same name, so the second one overwrites the first.
TEST(Backup, TwoCopiesInOneSecondMakeOneFile) {
    TempApp app;
    store::Database db(app.dir().database());
    store::BackupDatabase(db, app.dir(), 20, kNow);
    store::BackupDatabase(db, app.dir(), 20, kNow);
    EXPECT_EQ(backups(app).size(), 1);
}

// A text file, a database with only a partial schema, the register itself and a missing file are
// all refused. The other app's complete register is accepted.
TEST(Restore, RefusesWhatMustNotReplaceTheRegister) {
    TempApp app;
    TempApp other;
    const QString text = other.path("tekst.db");
    touch(text);
    const QString partial = other.path("delimicna.db");
    {
        SQLite::Database db(partial.toStdString(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
        db.exec("create table firme (id integer primary key)");
    }
    EXPECT_FALSE(store::restoreRefusal(app.dir(), text).isEmpty());
    EXPECT_FALSE(store::restoreRefusal(app.dir(), partial).isEmpty());
    EXPECT_FALSE(store::restoreRefusal(app.dir(), app.dir().database()).isEmpty());
    EXPECT_FALSE(store::restoreRefusal(app.dir(), other.path("nema.db")).isEmpty());
    EXPECT_TRUE(store::restoreRefusal(app.dir(), other.dir().database()).isEmpty());
}


TEST(Restore, TheChosenCopyIsRestoredWhenTheFolderIsAtItsLimit) {
    // The backup made before the restore prunes the folder oldest first; the chosen copy is the
    // oldest (with a limit of 1, the only) copy there, and must still reach baza.db.
    for (int limit : {1, 3}) {
        TempApp app;
        // The current register is built beside baza.db and renamed into place, so that it holds
        // only the firm "Trenutna".
        makeRegister(app.dir().database() + ".tmp", "Trenutna");
        QFile::remove(app.dir().database());
        QFile::rename(app.dir().database() + ".tmp", app.dir().database());
        QDir().mkpath(app.dir().backups());
        const QString chosen = app.dir().backups() + "/baza-20200101-000000.db";
        makeRegister(chosen, "Vraćena");
        // Fills the folder up to the limit with 20210101, 20210102 and so on, all of which sort
        // after the chosen 2020 copy.
        for (int i = 1; i < limit; ++i)
            makeRegister(app.dir().backups() + QStringLiteral("/baza-2021010%1-000000.db").arg(i), "Druga");
        // The chosen copy's bytes are read before the restore, because pruning may delete the file
        // itself.
        const QByteArray wanted = bytes(chosen);

        store::Database db(app.dir().database());
        db.conn(); // open while the file is replaced
        EXPECT_EQ(store::restoreDatabase(app.dir(), db, chosen, limit), QString()) << limit;
        EXPECT_EQ(bytes(app.dir().database()), wanted) << limit;
        EXPECT_EQ(firmNames(app.dir().database()), QStringList({"Vraćena"})) << limit;
        const QStringList left = backups(app);
        ASSERT_EQ(left.size(), limit) << limit;
        // The copy of the register as it was before the restore has the newest name, so it sorts
        // last.
        EXPECT_EQ(firmNames(app.dir().backups() + '/' + left.back()), QStringList({"Trenutna"})) << limit; // the register before
        // No temporary files named baza.db.* may be left beside the register.
        EXPECT_EQ(QDir(app.dir().dir()).entryList({"baza.db.*"}, QDir::Files), QStringList()) << limit;
    }
}

#ifndef _WIN32 // a file size limit stands in for a full disk: Linux only
// The chosen copy is at least 512 KiB, while writes are limited to 128 KiB, so the restore has to
// fail partway through writing.
TEST(Restore, AFailedCopyLeavesTheRegisterAsItWas) {
    TempApp app;
    TempApp other;
    makeRegister(other.path("velika.db"), "Vraćena", 512 * 1024);
    store::Database db(app.dir().database());
    testing_support::seedFirm(db, "Trenutna");
    const QByteArray before = bytes(app.dir().database());
    ASSERT_LT(before.size(), 128 * 1024);

    // Writing past 128 KiB fails in this process, as on a full disk.
    rlimit old{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    // SIGXFSZ is ignored, so that exceeding the limit returns a write error instead of killing the
    // test process.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = old;
    small.rlim_cur = 128 * 1024;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const QString err = store::restoreDatabase(app.dir(), db, other.path("velika.db"), 20);
    // The old limit and the old handler are put back right after the call, before the assertions.
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);

    EXPECT_FALSE(err.isEmpty());
    EXPECT_EQ(bytes(app.dir().database()), before);
    EXPECT_EQ(firmNames(app.dir().database()), QStringList({"Trenutna"}));
    EXPECT_EQ(QDir(app.dir().dir()).entryList({"baza.db.*"}, QDir::Files), QStringList()); // no leftovers
}
#endif

// The report is made of CRLF-separated lines. After the banks are deleted, the one cheque has no
// bank. The two rows that point to the missing cheque 999 are counted together on the last line.
TEST(Integrity, ReportOfAHealthyRegisterAndOfOneWithAMissingBank) {
    TempApp app;
    store::Database db(app.dir().database());
    using namespace testing_support;
    const int firm = seedFirm(db, "Firma");
    seedUnit(db, firm, "Radnja 1");
    const int bank = seedBank(db, "Banka");
    seedCheque(db, {.idFirme = firm, .idBanke = bank});
    EXPECT_EQ(store::integrityReport(db),
              "Integritet baze: ok\r\n\r\nFirme: 1\r\nPoslovne jedinice: 1\r\nČekovi: 1\r\nSpecifikacije: 0\r\n"
              "\r\nČekovi bez postojeće firme: 0\r\nČekovi bez postojeće banke: 0\r\n"
              "Zapisi povrata bez postojećeg čeka: 0");

    db.conn().exec("delete from banke");
    EXPECT_TRUE(store::integrityReport(db).contains("Čekovi bez postojeće banke: 1\r\n"));
    // Rows of a return and of a decision whose cheque is gone.
    db.conn().exec("insert into povrati (id_ceka,datum) values (999,45400)");
    db.conn().exec("insert into povrati_odluke (id_ceka,datum,stanje) values (999,45401,2)");
    EXPECT_TRUE(store::integrityReport(db).endsWith("Zapisi povrata bez postojećeg čeka: 2"));
}

namespace {

// Opens its own read-only connection to the file, separate from any store::Database. The table
// name is concatenated straight into the SQL.
long long count(const QString& path, const char* table) {
    SQLite::Database db(path.toStdString(), SQLite::OPEN_READONLY);
    SQLite::Statement st(db, std::string("select count(*) from ") + table);
    st.executeStep();
    return st.getColumn(0).getInt64();
}

// Any exception while opening the file or checking it counts as a failed check.
bool passesQuickCheck(const QString& path) {
    try {
        SQLite::Database db(path.toStdString(), SQLite::OPEN_READONLY);
        return store::quickCheck(db).ok();
    } catch (const std::exception&) {
        return false;
    }
}

// What a program killed in the middle of a big change leaves: baza.db with some of the change's
// pages already written, and baza.db-journal beside it with what undoes them.
void leaveHalfWrittenChange(const TempApp& target) {
    // The change is made on a separate work register, so the target receives only the copied
    // files.
    TempApp work;
    testing_support::addBallast(work.dir().database());
    SQLite::Database conn(work.dir().database().toStdString(), SQLite::OPEN_READWRITE);
    conn.exec("PRAGMA cache_size=8"); // a small cache spills the change into the file before commit
    conn.exec("BEGIN");
    conn.exec("delete from teret where id % 2 = 0");
    conn.exec("update teret set t = 'izmenjeno' where id % 3 = 0");
    // The journal file must exist while the transaction is open, or there would be no half-written
    // state to copy.
    ASSERT_TRUE(QFileInfo::exists(work.dir().database() + "-journal"));
    // The kill: both files as they stand while the transaction is open.
    QFile::remove(target.dir().database());
    ASSERT_TRUE(QFile::copy(work.dir().database(), target.dir().database()));
    ASSERT_TRUE(QFile::copy(work.dir().database() + "-journal", target.dir().database() + "-journal"));
    // Rolls back only the work register; the target keeps the copied half-written pair.
    conn.exec("ROLLBACK");
}

} // namespace

TEST(Backup, AfterACrashTheCopyHoldsTheRegisterAsRolledBack) {
    TempApp app;
    leaveHalfWrittenChange(app);
    // The file alone is the half-written state a byte-for-byte copy used to keep.
    TempApp other(false);
    ASSERT_TRUE(QFile::copy(app.dir().database(), other.path("bajtovi.db")));
    // The raw file either fails the quick check or does not hold the full 20000 rows.
    EXPECT_FALSE(passesQuickCheck(other.path("bajtovi.db")) && count(other.path("bajtovi.db"), "teret") == 20000);

    store::Database db(app.dir().database());
    // The backup opens the register through SQLite, which rolls back the change using the journal,
    // so the copy is whole. It holds all 20000 rows and no firms.
    const store::BackupResult made = store::BackupDatabase(db, app.dir(), 20, kNow);
    ASSERT_TRUE(made.ok()) << made.error.toStdString();
    EXPECT_TRUE(passesQuickCheck(made.path));
    EXPECT_EQ(count(made.path, "teret"), 20000);
    EXPECT_EQ(count(made.path, "firme"), 0);
    EXPECT_FALSE(QFileInfo::exists(app.dir().database() + "-journal")); // rolled back on opening
}

// A damaged register must produce no copy and an error message. Because of that, the limit of 1
// prunes neither existing copy.
TEST(Backup, ADamagedRegisterGivesNoCopyAndPrunesNothing) {
    TempApp app;
    testing_support::addBallast(app.dir().database());
    testing_support::damagePages(app.dir().database());
    QDir().mkpath(app.dir().backups());
    touch(app.dir().backups() + "/baza-20240101-000000.db");
    touch(app.dir().backups() + "/baza-20240102-000000.db");
    store::Database db(app.dir().database());
    const store::BackupResult made = store::BackupDatabase(db, app.dir(), 1, kNow);
    EXPECT_FALSE(made.ok());
    EXPECT_TRUE(made.error.startsWith("Napravljena kopija nije ispravna i obrisana je")) << made.error.toStdString();
    EXPECT_EQ(backups(app), QStringList({"baza-20240101-000000.db", "baza-20240102-000000.db"}));
    // Listing with QDir::Hidden shows that no hidden temporary copy was left behind.
    EXPECT_EQ(QDir(app.dir().backups()).entryList(QDir::Hidden | QDir::Files).size(), 2); // no temporary file
}

// Of 100 problems, the summary shows the first five and then a final line for the remaining 100 −
// 5 = 95, making six lines. "ok" is summarized as "ok", and two problems are just joined by CRLF.
TEST(Check, ASummaryOfHundredsOfProblemsFitsABox) {
    QString text = "*** in database main ***\n";
    for (int i = 0; i < 100; ++i)
        text += QStringLiteral("On tree page %1 cell 6: invalid page number 37073\n").arg(i + 2);
    const store::CheckResult r = store::parseCheck(text);
    EXPECT_EQ(r.problems.size(), 100);
    const QStringList lines = r.summary().split("\r\n");
    ASSERT_EQ(lines.size(), 6);
    EXPECT_EQ(lines[0], "On tree page 2 cell 6: invalid page number 37073");
    EXPECT_EQ(lines[5], "… i još 95 problema (ukupno najmanje 100).");
    EXPECT_TRUE(store::parseCheck("ok").ok());
    EXPECT_EQ(store::parseCheck("ok").summary(), "ok");
    EXPECT_EQ(store::parseCheck("row 5 missing from index x\nrow 6 missing from index x").summary(),
              "row 5 missing from index x\r\nrow 6 missing from index x");
}

TEST(Restore, ADamagedCopyIsRefusedAndTheRegisterKept) {
    TempApp app;
    TempApp other;
    store::Database db(app.dir().database());
    testing_support::seedFirm(db, "Trenutna");
    testing_support::addBallast(other.dir().database());
    testing_support::damagePages(other.dir().database());

    // The damaged copy is refused by restoreRefusal, and restoreDatabase itself also declines it.
    // The register stays as it was, with no temporary files left beside it.
    EXPECT_TRUE(store::restoreRefusal(app.dir(), other.dir().database()).startsWith("Izabrani fajl je oštećen"));
    EXPECT_FALSE(store::restoreDatabase(app.dir(), db, other.dir().database(), 20).isEmpty());
    EXPECT_EQ(firmNames(app.dir().database()), QStringList({"Trenutna"}));
    EXPECT_EQ(QDir(app.dir().dir()).entryList({"baza.db.*"}, QDir::Files), QStringList());
}

// A damaged current register does not block the restore. It is kept byte for byte in the backups
// folder under an ostecena-baza name made from kNow, and it is the only file there.
TEST(Restore, ADamagedRegisterIsKeptAsItIsBesideTheBackups) {
    TempApp app;
    TempApp source;
    testing_support::addBallast(app.dir().database());
    testing_support::damagePages(app.dir().database());
    const QByteArray damaged = bytes(app.dir().database());
    makeRegister(source.path("dobra.db"), "Vraćena");

    store::Database db(app.dir().database());
    EXPECT_EQ(store::restoreDatabase(app.dir(), db, source.path("dobra.db"), 20, kNow), QString());
    EXPECT_EQ(firmNames(app.dir().database()), QStringList({"Vraćena"}));
    EXPECT_EQ(QDir(app.dir().backups()).entryList(QDir::Files), QStringList({"ostecena-baza-20240315-142530.db"}));
    EXPECT_EQ(bytes(app.dir().backups() + "/ostecena-baza-20240315-142530.db"), damaged);
}

#ifndef _WIN32 // a file size limit stands in for a full disk: Linux only

TEST(Backup, ACopyCutShortByAFullDiskIsRemovedAndPrunesNothing) {
    TempApp app;
    testing_support::addBallast(app.dir().database());
    QDir().mkpath(app.dir().backups());
    touch(app.dir().backups() + "/baza-20240101-000000.db");
    const qint64 size = QFileInfo(app.dir().database()).size();
    store::Database db(app.dir().database());
    db.conn();
    store::BackupResult made;
    // The disk fills in the copy's last page.
    testing_support::withFileSizeLimit(size - 4096 + 100, [&] { made = store::BackupDatabase(db, app.dir(), 1, kNow); });
    EXPECT_FALSE(made.ok());
    // SQLite says "disk full" on ENOSPC; the size limit that stands in for it gives an I/O error.
    EXPECT_TRUE(made.error == store::diskFullText() || made.error.startsWith("Greška pri čitanju ili upisu na disk"))
        << made.error.toStdString();
    // Only the old copy remains: the cut-short copy was removed and the limit of 1 pruned nothing.
    EXPECT_EQ(QDir(app.dir().backups()).entryList(QDir::Hidden | QDir::Files), QStringList({"baza-20240101-000000.db"}));
}

// The 512 KiB limit leaves room for the small chosen copy but not for a copy of the ballast-filled
// current register. The restore must stop before replacing anything and leave no files in the
// backups folder or beside baza.db.
TEST(Restore, WithoutTheBackupOfTheCurrentRegisterNothingIsReplaced) {
    TempApp app;
    TempApp other;
    makeRegister(other.path("mala.db"), "Vraćena");
    store::Database db(app.dir().database());
    testing_support::seedFirm(db, "Trenutna");
    testing_support::addBallast(app.dir().database());
    QString err;
    // Room for the chosen copy beside baza.db, not for the copy of the current register.
    testing_support::withFileSizeLimit(512 * 1024, [&] { err = store::restoreDatabase(app.dir(), db, other.path("mala.db"), 20); });
    EXPECT_TRUE(err.startsWith("Rezervna kopija trenutne baze nije napravljena, pa baza nije vraćena:")) << err.toStdString();
    EXPECT_EQ(firmNames(app.dir().database()), QStringList({"Trenutna"}));
    EXPECT_EQ(QDir(app.dir().backups()).entryList(QDir::Hidden | QDir::Files), QStringList());
    EXPECT_EQ(QDir(app.dir().dir()).entryList({"baza.db.*"}, QDir::Files), QStringList());
}
#endif
