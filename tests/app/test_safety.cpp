// One register in one program, and the start-up of a register that is damaged or cannot be used.
#include "app/pocetna.h"
#include "platform/registerlock.h"
#include "store/backup.h"
#include "store/newdb.h"
#include "support/diskfaults.h"
#include "support/fixture.h"
#include "support/seed.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSysInfo>
#include <QTreeWidget>
#include <SQLiteCpp/Database.h>
#include <gtest/gtest.h>

using testing_support::FakePrinters;
using testing_support::MainWindowFixture;
using testing_support::ScriptedUi;
using testing_support::TempApp;

namespace {

// Names come back sorted, and by default hidden files are included, so two listings taken before
// and after a step are equal only if no file, not even a dotfile, was added or removed.
QStringList entries(const QString& dir, QDir::Filters filters = QDir::Files | QDir::Hidden) {
    return QDir(dir).entryList(filters, QDir::Name);
}

// WriteOnly truncates an existing file. A failed open returns from this helper only, because a
// gtest ASSERT leaves the current function; the calling test goes on.
void writeFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// The register with ballast, damaged so that the quick check finds it.
void damageRegister(const QString& path) {
    testing_support::addBallast(path);
    testing_support::damagePages(path);
}

using testing_support::Program;

} // namespace

TEST(RegisterLock, HeldByOneTakenOverWhenFree) {
    TempApp app(false);
    const QString path = app.path("baza.db.lock");
    // A fixed owner and time let the message be checked exactly: 17 December 2026 at 8:30 is
    // rendered as "17.12.2026. 08:30".
    const platform::LockOwner me{"RACUNAR-1", "Jelena", QDateTime(QDate(2026, 12, 17), QTime(8, 30))};
    platform::RegisterLock first;
    ASSERT_EQ(first.acquire(path, me), platform::RegisterLock::Result::Taken);

    platform::RegisterLock second;
    // acquire with no owner argument still has to report HeldByOther while the first lock is held,
    // and it must leave the second lock not held.
    EXPECT_EQ(second.acquire(path), platform::RegisterLock::Result::HeldByOther);
    EXPECT_FALSE(second.held());
    EXPECT_EQ(platform::lockedMessage(second.owner()),
              "Baza podataka je već otvorena: RACUNAR-1, Jelena, od 17.12.2026. 08:30.");

    // release removes the lock file, so the same path can be taken again by the next acquire.
    first.release();
    EXPECT_FALSE(QFileInfo::exists(path));
    EXPECT_EQ(second.acquire(path), platform::RegisterLock::Result::Taken);
    second.release();

    // A lock file that nobody holds (its program died) is taken over.
    writeFile(path, platform::lockFileContent(me));
    // The file names RACUNAR-1, but no live lock backs it, so acquire takes it over and records
    // this machine's host name as the owner.
    platform::RegisterLock third;
    EXPECT_EQ(third.acquire(path), platform::RegisterLock::Result::Taken);
    EXPECT_EQ(third.owner().computer, QSysInfo::machineHostName());

    // A lock file of nonsense still names nobody, without harm.
    EXPECT_EQ(platform::lockedMessage(platform::parseLockFile(QByteArray(5000, '\n'))),
              "Baza podataka je već otvorena: nepoznato, nepoznato, od nepoznato.");
}

TEST(RegisterLock, ASecondProgramOnTheRegisterEndsWithoutWritingAnything) {
    MainWindowFixture first;
    ASSERT_TRUE(first.started);
    const store::AppDir& dir = first.app.dir();
    // The options file is removed first, so any options file found afterwards could only have been
    // written by the second program.
    QFile::remove(dir.options());
    const QStringList backupsBefore = entries(dir.backups());
    // A byte-for-byte snapshot of the register. An unreadable file gives an empty array, and the
    // comparison below would then fail.
    const QByteArray registerBefore = [&] {
        QFile f(dir.database());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    {
        // The inner scope destroys the second program before the checks below, so anything it
        // writes while shutting down is caught as well.
        Program second(dir);
        EXPECT_FALSE(second.started);
        ASSERT_EQ(second.ui.shown.size(), 1u);
        EXPECT_EQ(second.ui.last().kind, "error");
        EXPECT_TRUE(second.ui.last().text.startsWith("Baza podataka je već otvorena: " + QSysInfo::machineHostName() +
                                                     ", "))
            << second.ui.last().text.toStdString();
    }
    EXPECT_EQ(entries(dir.backups()), backupsBefore);
    EXPECT_FALSE(QFileInfo::exists(dir.options()));
    QFile f(dir.database());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), registerBefore);
    f.close();

    // Once the first program has ended, the register opens again.
    first.window.reset();
    EXPECT_FALSE(QFileInfo::exists(dir.databaseLock()));
    Program third(dir);
    EXPECT_TRUE(third.started);
}

TEST(StartupSafety, ARegisterThatCannotBeUsedIsOneMessageAndNothingIsWritten) {
    struct Case {
        const char* what;
        std::function<void(const store::AppDir&)> make;
    };
    // Each case leaves a different unusable thing at the register path. The last is a valid SQLite
    // file whose tables belong to something else.
    const Case cases[] = {
        {"not a database", [](const store::AppDir& d) { writeFile(d.database(), QByteArray(8192, 'x')); }},
        {"truncated",
         [](const store::AppDir& d) {
             store::createDatabase(d.database());
             damageRegister(d.database());
             QFile f(d.database());
             // Halving the size of an already damaged register gives a file cut off partway
             // through its pages.
             ASSERT_TRUE(f.resize(f.size() / 2));
         }},
        {"a folder named baza.db", [](const store::AppDir& d) { QDir().mkpath(d.database()); }},
        {"a register of another program",
         [](const store::AppDir& d) {
             SQLite::Database db(d.database().toStdString(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
             db.exec("create table nesto (id integer)");
         }},
    };
    for (const Case& c : cases) {
        // A fresh TempApp for each case, so nothing one case leaves behind can affect the next.
        TempApp app(false);
        c.make(app.dir());
        {
            Program p(app.dir());
            EXPECT_FALSE(p.started) << c.what;
            ASSERT_EQ(p.ui.shown.size(), 1u) << c.what;
            EXPECT_EQ(p.ui.last().kind, "ask") << c.what;
            EXPECT_EQ(p.ui.last().icon, QMessageBox::Critical) << c.what;
            EXPECT_TRUE(p.ui.last().text.startsWith("Bazu podataka nije moguće koristiti:\r\n")) << c.what;
            EXPECT_TRUE(p.ui.last().text.endsWith("Vratite rezervnu kopiju baze. Izabrati rezervnu kopiju sada?"))
                << c.what;
        }
        // None of these three paths may exist afterwards. The missing lock file shows that even
        // the lock taken during the failed start-up was released.
        EXPECT_FALSE(QFileInfo::exists(app.dir().options())) << c.what;
        EXPECT_FALSE(QFileInfo::exists(app.dir().backups())) << c.what;
        EXPECT_FALSE(QFileInfo::exists(app.dir().databaseLock())) << c.what;
    }
}

TEST(StartupSafety, ADamagedRegisterDoesNotPushTheGoodBackupsOut) {
    TempApp app;
    {
        store::Database db(app.dir().database());
        testing_support::seedFirm(db, "Dobra");
        const QDateTime t(QDate(2026, 12, 1), QTime(9, 0));
        for (int i = 0; i < 3; ++i)
            ASSERT_TRUE(store::BackupDatabase(db, app.dir(), 5, t.addDays(i)).ok());
    }
    const QStringList good = entries(app.dir().backups());
    // The limit of 2 is below the three backups present. A start-up that backed up the damaged
    // register and pruned to this limit would therefore change the listing compared at the end.
    writeFile(app.dir().options(), "[Opcije]\r\nMaxBkpBaza=2\r\n");
    damageRegister(app.dir().database());

    // Five starts in a row, so repeated start-ups on the damaged register cannot wear the good
    // backups away one by one either.
    for (int start = 0; start < 5; ++start) {
        Program p(app.dir());
        EXPECT_TRUE(p.started); // the person can still restore from the window
        const auto errors = p.ui.ofKind("error");
        ASSERT_EQ(errors.size(), 1u) << start;
        EXPECT_EQ(errors[0].caption, "Provera baze");
        const QStringList lines = errors[0].text.split("\r\n");
        EXPECT_EQ(lines[0], "Automatska provera je pronašla problem:");
        // The error text is held to at most ten lines, however much the check reports.
        EXPECT_LE(lines.size(), 10) << errors[0].text.toStdString();
        EXPECT_TRUE(errors[0].text.contains("Rezervna kopija pri pokretanju nije napravljena"));
    }
    EXPECT_EQ(entries(app.dir().backups()), good);
}

TEST(StartupSafety, AFailedStartupBackupIsShownAndNothingIsDeletedWithoutOne) {
    TempApp app;
    {
        store::Database db(app.dir().database());
        testing_support::seedFirm(db, "Slobodna");
    }
    // A plain file at the backups path means no backup can be made there, neither at start-up nor
    // later.
    writeFile(app.dir().backups(), "a file where the backups folder belongs");
    Program p(app.dir());
    ASSERT_TRUE(p.started);
    const auto warnings = p.ui.ofKind("warning");
    ASSERT_FALSE(warnings.empty());
    EXPECT_EQ(warnings[0].caption, "Rezervna kopija");
    EXPECT_TRUE(warnings[0].text.startsWith("Rezervna kopija baze pri pokretanju nije napravljena:\r\n"));

    p.w->LoadFirmList();
    p.w->ListaFirme->setCurrentItem(p.w->ListaFirme->topLevelItem(0));
    p.ui.clear();
    // The scripted answer Yes confirms the deletion. The deletion must still stop, because its
    // backup cannot be made.
    p.ui.answers = {QMessageBox::Yes};
    p.w->BitBtn2Click();
    EXPECT_EQ(p.ui.last().kind, "error");
    EXPECT_TRUE(p.ui.last().text.startsWith("Rezervna kopija baze pre brisanja nije napravljena, pa ništa nije obrisano"));
    // The seeded firm is still the only row, so nothing was deleted.
    auto st = p.w->db().query("select count(*) from firme");
    st.executeStep();
    EXPECT_EQ(st.getColumn(0).getInt(), 1);

    // The button says why as well.
    p.w->BackupNowClick();
    EXPECT_TRUE(p.ui.last().text.startsWith("Rezervna kopija nije napravljena.\r\nFolder za rezervne kopije"));
}
