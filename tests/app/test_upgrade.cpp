// The start-up of a register of an older program: what the upgrade changed in money is told once.
#include "app/pocetna.h"
#include "store/migrations.h"
#include "support/fixture.h"

#include <QDir>
#include <QFile>
#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <gtest/gtest.h>

using testing_support::ScriptedUi;
using testing_support::TempApp;

namespace {

using testing_support::Program;

// The boxes that tell what the upgrade changed.
std::vector<ScriptedUi::Shown> upgradeMessages(const Program& p) {
    std::vector<ScriptedUi::Shown> out;
    for (const auto& s : p.ui.shown)
        if (s.caption == "Nadogradnja baze")
            out.push_back(s);
    return out;
}

// A version-1 register: two one-cheque returns of specification 12, the same day, the default
// reason, no note and the bank's 150,00 on each.
void makeVersion1Register(const store::AppDir& dir) {
    QFile sql(QStringLiteral(QT_TESTCASE_SOURCEDIR "/data/registar-pre-povrati.sql"));
    ASSERT_TRUE(sql.open(QIODevice::ReadOnly));
    {
        SQLite::Database raw(dir.database().toStdString(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
        raw.exec(sql.readAll().toStdString());
    }
    store::Database db(dir.database());
    ASSERT_EQ(store::migrate(db, 1).ran, 1);
    db.conn().exec("update specifikacije set br=12, vrednost=0;"
                   "insert into povrati (id_ceka,id_spec,br_spec,datum,razlog,troskovi,napomena) values "
                   "(1,1,12,2460410.5,'Nema pokrića',150,'');"
                   "insert into povrati (id_ceka,id_spec,br_spec,datum,razlog,troskovi,napomena) values "
                   "(2,1,12,2460410.5,'Nema pokrića',150,'');"
                   "update cekovi set id_spec=0,realizovano=0,vracen=1 where id in (1,2);");
}

} // namespace

TEST(UpgradeAtStartUp, ChargesTheUpgradeChangedAreToldOnceWithTheStartupBackup) {
    TempApp app(false);
    makeVersion1Register(app.dir());
    {
        Program p(app.dir());
        ASSERT_TRUE(p.started);
        const auto told = upgradeMessages(p);
        ASSERT_EQ(told.size(), 1u);
        EXPECT_EQ(told[0].kind, "info");
        EXPECT_TRUE(told[0].text.contains("specifikacija br. 12, 2 čeka (S1, S2)"))
            << told[0].text.toStdString();
        // The start-up backup, made before the upgrade, is the one named.
        const QStringList backups = QDir(app.dir().backups()).entryList(QDir::Files);
        ASSERT_EQ(backups.size(), 1);
        EXPECT_TRUE(told[0].text.contains(backups[0])) << told[0].text.toStdString();
        SQLite::Database copy(app.dir().backups().toStdString() + "/" + backups[0].toStdString());
        EXPECT_EQ(copy.execAndGet("pragma user_version").getInt(), 1);
        EXPECT_EQ(copy.execAndGet("select sum(troskovi) from povrati").getDouble(), 300);
    }
    {
        Program again(app.dir());
        ASSERT_TRUE(again.started);
        EXPECT_TRUE(upgradeMessages(again).empty());
        EXPECT_EQ(again.w->db().conn().execAndGet("select sum(troskovi) from povrati").getDouble(), 150);
    }
}
