#include "store/backup.h"
#include "store/database.h"
#include "store/newdb.h"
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

QStringList backups(const TempApp& app) {
    return QDir(app.dir().backups()).entryList(QDir::Files, QDir::Name);
}

void touch(const QString& path) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("x");
}

QByteArray bytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

const QDateTime kNow(QDate(2024, 3, 15), QTime(14, 25, 30));

} // namespace

TEST(Backup, CopyNameAndBytes) {
    TempApp app;
    const QString path = store::BackupDatabase(app.dir(), 20, kNow);
    EXPECT_EQ(path, app.dir().backups() + "/baza-20240315-142530.db");
    EXPECT_EQ(bytes(path), bytes(app.dir().database()));
}

TEST(Backup, NoDatabaseNoCopyNoFolder) {
    TempApp app(false);
    EXPECT_TRUE(store::BackupDatabase(app.dir(), 20, kNow).isEmpty());
    EXPECT_FALSE(QDir(app.dir().backups()).exists());
}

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
        const QString made = store::BackupDatabase(app.dir(), c.limit, kNow);
        const QStringList left = backups(app);
        EXPECT_EQ(left.size(), c.left) << c.what;
        EXPECT_TRUE(left.contains("baza-20240315-142530.db")) << c.what; // the newest stays
        if (c.existing == 25) { // the six oldest went
            EXPECT_EQ(left.front(), "baza-20240101-000006.db");
        }
        EXPECT_FALSE(made.isEmpty());
    }
}

TEST(Backup, OddNamesSortAfterDatedCopiesAndOtherFilesStay) {
    TempApp app;
    QDir().mkpath(app.dir().backups());
    touch(app.dir().backups() + "/baza-zzz.db");
    touch(app.dir().backups() + "/baza-20240101-000000.db");
    touch(app.dir().backups() + "/drugo.db");
    store::BackupDatabase(app.dir(), 2, kNow);
    EXPECT_EQ(backups(app), QStringList({"baza-20240315-142530.db", "baza-zzz.db", "drugo.db"}));
    store::BackupDatabase(app.dir(), 1, kNow.addSecs(1));
    EXPECT_EQ(backups(app), QStringList({"baza-zzz.db", "drugo.db"}));
}

TEST(Backup, TwoCopiesInOneSecondMakeOneFile) {
    TempApp app;
    store::BackupDatabase(app.dir(), 20, kNow);
    store::BackupDatabase(app.dir(), 20, kNow);
    EXPECT_EQ(backups(app).size(), 1);
}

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

namespace {

// A register of its own at path holding one firm; padded to at least minBytes.
void makeRegister(const QString& path, const QString& firm, int minBytes = 0) {
    store::createDatabase(path);
    store::Database db(path);
    testing_support::seedFirm(db, firm);
    if (minBytes > 0)
        db.conn().exec("create table padding (b blob); insert into padding values (zeroblob(" +
                       std::to_string(minBytes) + "))");
}

QStringList firmNames(const QString& path) {
    store::Database db(path);
    auto st = db.query("select naziv from firme");
    QStringList out;
    while (st.executeStep())
        out << QString::fromUtf8(st.getColumn("naziv").getText());
    return out;
}

} // namespace

TEST(Restore, TheChosenCopyIsRestoredWhenTheFolderIsAtItsLimit) {
    // The backup made before the restore prunes the folder oldest first; the chosen copy is the
    // oldest (with a limit of 1, the only) copy there, and must still reach baza.db.
    for (int limit : {1, 3}) {
        TempApp app;
        makeRegister(app.dir().database() + ".tmp", "Trenutna");
        QFile::remove(app.dir().database());
        QFile::rename(app.dir().database() + ".tmp", app.dir().database());
        QDir().mkpath(app.dir().backups());
        const QString chosen = app.dir().backups() + "/baza-20200101-000000.db";
        makeRegister(chosen, "Vraćena");
        for (int i = 1; i < limit; ++i)
            makeRegister(app.dir().backups() + QStringLiteral("/baza-2021010%1-000000.db").arg(i), "Druga");
        const QByteArray wanted = bytes(chosen);
        const QByteArray current = bytes(app.dir().database());

        store::Database db(app.dir().database());
        db.conn(); // open while the file is replaced
        EXPECT_EQ(store::restoreDatabase(app.dir(), db, chosen, limit), QString()) << limit;
        EXPECT_EQ(bytes(app.dir().database()), wanted) << limit;
        EXPECT_EQ(firmNames(app.dir().database()), QStringList({"Vraćena"})) << limit;
        const QStringList left = backups(app);
        ASSERT_EQ(left.size(), limit) << limit;
        EXPECT_EQ(bytes(app.dir().backups() + '/' + left.back()), current) << limit; // the register before
        EXPECT_EQ(QDir(app.dir().dir()).entryList({"baza.db.*"}, QDir::Files), QStringList()) << limit;
    }
}

#ifndef _WIN32 // a file size limit stands in for a full disk: Linux only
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
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = old;
    small.rlim_cur = 128 * 1024;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const QString err = store::restoreDatabase(app.dir(), db, other.path("velika.db"), 20);
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);

    EXPECT_FALSE(err.isEmpty());
    EXPECT_EQ(bytes(app.dir().database()), before);
    EXPECT_EQ(firmNames(app.dir().database()), QStringList({"Trenutna"}));
    EXPECT_EQ(QDir(app.dir().dir()).entryList({"baza.db.*"}, QDir::Files), QStringList()); // no leftovers
}
#endif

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
