// Returned cheques: the upgrade of an older register, recording a return, the decisions, and
// the automatic run that leaves held and collected cheques alone.
#include "specs/povrati.h"
#include "specs/specs.h"
#include "store/migrations.h"
#include "support/fixture.h"
#include "support/seed.h"

#include <QFile>
#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <gtest/gtest.h>

using namespace testing_support;

namespace {

QByteArray fileBytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A register written by the program before returns were recorded, from its SQL fixture.
void makeOldRegister(const QString& path) {
    QFile sql(QStringLiteral(QT_TESTCASE_SOURCEDIR "/data/registar-pre-povrati.sql"));
    ASSERT_TRUE(sql.open(QIODevice::ReadOnly));
    SQLite::Database db(path.toStdString(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
    db.exec(sql.readAll().toStdString());
}

bool hasColumn(store::Database& db, const char* table, const char* column) {
    auto st = db.query(std::string("select count(*) from pragma_table_info('") + table + "') where name='" + column +
                       "'");
    st.executeStep();
    return st.getColumn(0).getInt() == 1;
}

double scalar(store::Database& db, const std::string& sql) {
    auto st = db.query(sql);
    st.executeStep();
    return st.getColumn(0).getDouble();
}

// The period reaches past the orders' due date, which the first run gives its cheques.
const QDate kOd(2024, 3, 1), kDo(2024, 4, 30);

struct Register {
    TempApp app;
    store::Database db{app.dir().database()};
    int firm = seedFirm(db, "Prva");
    int bank = seedBank(db, "Banka");
    int pm = seedBank(db, "Prijemna");
    int serial = 0;

    int cheque(double iznos) {
        return seedCheque(db, {.idFirme = firm, .idBanke = bank, .iznos = iznos,
                               .serBr = QString::number(++serial)});
    }
    std::vector<int> run() {
        return specs::createSpecifications(db, {firm, kOd, kDo, pm, QDate(2024, 4, 2), QDate(2024, 4, 3)});
    }
    specs::Povrat povrat() const { return {QDate(2024, 4, 10), QStringLiteral("Nema pokrića"), 150.5, "poziv"}; }
};

} // namespace

TEST(Migrations, AnOlderRegisterIsUpgradedOnceAndKeepsItsRows) {
    TempApp app(false);
    makeOldRegister(app.dir().database());
    store::Database db(app.dir().database());
    ASSERT_EQ(store::schemaVersion(db), 0);

    EXPECT_EQ(store::migrate(db), store::latestSchemaVersion());
    EXPECT_EQ(store::schemaVersion(db), 1);
    EXPECT_TRUE(hasColumn(db, "cekovi", "vracen"));
    EXPECT_TRUE(hasColumn(db, "povrati", "troskovi"));
    EXPECT_EQ(scalar(db, "select count(*) from cekovi where vracen=0"), 3); // old rows read "not returned"
    EXPECT_EQ(scalar(db, "select sum(iznos) from cekovi"), 350);

    // A second start changes nothing, not even a byte of the file.
    db.close();
    const QByteArray before = fileBytes(app.dir().database());
    EXPECT_EQ(store::migrate(db), 0);
    db.close();
    EXPECT_EQ(fileBytes(app.dir().database()), before);

    // A new register starts at the latest version.
    TempApp fresh;
    store::Database nd(fresh.dir().database());
    EXPECT_EQ(store::schemaVersion(nd), store::latestSchemaVersion());
    EXPECT_EQ(store::migrate(nd), 0);
}

TEST(Migrations, AFailedStepLeavesTheFileAsItWasAndSaysSo) {
    TempApp app(false);
    makeOldRegister(app.dir().database());
    {
        // Something in the way of the step's second statement.
        SQLite::Database raw(app.dir().database().toStdString(), SQLite::OPEN_READWRITE);
        raw.exec("CREATE INDEX idx_povrati_cek ON firme(naziv)");
    }
    const QByteArray before = fileBytes(app.dir().database());
    store::Database db(app.dir().database());
    try {
        store::migrate(db);
        FAIL() << "the step should have failed";
    } catch (const store::MigrationError& e) {
        EXPECT_EQ(e.version(), 1);
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("Nadogradnja baze na verziju 1 nije uspela")))
            << e.message().toStdString();
    }
    EXPECT_EQ(store::schemaVersion(db), 0);
    EXPECT_FALSE(hasColumn(db, "povrati", "id"));
    db.close();
    EXPECT_EQ(fileBytes(app.dir().database()), before);
}

TEST(Returns, RecordingTakesTheChequesOffAndKeepsTheirHistory) {
    Register r;
    const int a = r.cheque(100), b = r.cheque(200), c = r.cheque(300);
    const std::vector<int> spec = r.run();
    ASSERT_EQ(spec.size(), 1u);
    const int other = r.cheque(999); // not on the specification: left alone

    EXPECT_DOUBLE_EQ(specs::recordReturn(r.db, spec[0], {a, c, other}, r.povrat()), 400);
    EXPECT_DOUBLE_EQ(scalar(r.db, "select vrednost from specifikacije"), 200);
    EXPECT_EQ(scalar(r.db, "select count(*) from cekovi where vracen=1 and id_spec=0 and realizovano=0"), 2);
    EXPECT_EQ(scalar(r.db, "select vracen from cekovi where id=" + std::to_string(other)), 0);
    EXPECT_EQ(scalar(r.db, "select id_spec from cekovi where id=" + std::to_string(b)), spec[0]);

    // The history outlives the specification.
    specs::deleteSpecifications(r.db, spec);
    const auto history = specs::returnHistory(r.db, a);
    ASSERT_EQ(history.size(), 1u);
    EXPECT_EQ(history[0].idSpec, spec[0]);
    EXPECT_EQ(history[0].brSpec, 1);
    EXPECT_EQ(history[0].razlog, "Nema pokrića");
    EXPECT_DOUBLE_EQ(history[0].troskovi, 150.5);
    EXPECT_EQ(specs::lastReturnText(history[0]), "Vraćen 10.04.2024.: Nema pokrića (specifikacija br. 1)");
    EXPECT_TRUE(specs::returnHistory(r.db, other).empty());
}

TEST(Returns, AFailureHalfWayWritesNothing) {
    Register r;
    const int a = r.cheque(100);
    const std::vector<int> spec = r.run();
    // The insert into povrati succeeds, the update of the cheque that follows fails.
    r.db.conn().exec("CREATE TRIGGER stop BEFORE UPDATE OF vracen ON cekovi BEGIN SELECT RAISE(ABORT, 'stop'); END");
    EXPECT_THROW(specs::recordReturn(r.db, spec[0], {a}, r.povrat()), std::exception);
    EXPECT_EQ(scalar(r.db, "select count(*) from povrati"), 0);
    EXPECT_EQ(scalar(r.db, "select id_spec from cekovi"), spec[0]);
    EXPECT_DOUBLE_EQ(scalar(r.db, "select vrednost from specifikacije"), 100);
    EXPECT_FALSE(r.db.inTransaction());
}

TEST(Returns, TheRunTakesOnlyChequesThatAreNotHeldOrInCollection) {
    Register r;
    const int held = r.cheque(100), redeposited = r.cheque(200), collected = r.cheque(300);
    const std::vector<int> first = r.run();
    specs::recordReturn(r.db, first[0], {held, redeposited, collected}, r.povrat());
    EXPECT_EQ(specs::setReturnState(r.db, {redeposited}, specs::Vracen::Ne), 1);
    EXPECT_EQ(specs::setReturnState(r.db, {collected}, specs::Vracen::Utuzen), 1);
    const int fresh = r.cheque(50);
    EXPECT_EQ(specs::setReturnState(r.db, {fresh}, specs::Vracen::Utuzen), 0); // never returned: unchanged

    const std::vector<int> second = r.run();
    ASSERT_EQ(second.size(), 1u);
    const std::string on = "select group_concat(id) from (select id from cekovi where id_spec=" +
                            std::to_string(second[0]) + " order by id)";
    auto st = r.db.query(on);
    st.executeStep();
    EXPECT_EQ(st.getColumn(0).getString(), std::to_string(redeposited) + "," + std::to_string(fresh));
    EXPECT_DOUBLE_EQ(scalar(r.db, "select vrednost from specifikacije where id=" + std::to_string(second[0])), 250);
    EXPECT_EQ(scalar(r.db, "select vracen from cekovi where id=" + std::to_string(held)), 1);
    EXPECT_EQ(scalar(r.db, "select vracen from cekovi where id=" + std::to_string(collected)), 2);
}
