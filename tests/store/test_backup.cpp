#include "store/backup.h"
#include "store/database.h"
#include "support/fixture.h"
#include "support/seed.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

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
              "\r\nČekovi bez postojeće firme: 0\r\nČekovi bez postojeće banke: 0");

    db.conn().exec("delete from banke");
    EXPECT_TRUE(store::integrityReport(db).endsWith("Čekovi bez postojeće banke: 1"));
}
