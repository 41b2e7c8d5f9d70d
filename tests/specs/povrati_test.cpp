// Returned cheques: the upgrade of an older register, recording a return, the decisions, and
// the automatic run that leaves held and collected cheques alone.
#include "specs/povrati.h"
#include "specs/specs.h"
#include "store/format.h"
#include "store/migrations.h"
#include "support/fixture.h"
#include "support/seed.h"

#include <QFile>
#include <cmath>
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

    EXPECT_EQ(store::migrate(db).ran, store::latestSchemaVersion());
    EXPECT_EQ(store::schemaVersion(db), store::latestSchemaVersion());
    EXPECT_TRUE(hasColumn(db, "cekovi", "vracen"));
    EXPECT_TRUE(hasColumn(db, "povrati", "troskovi"));
    EXPECT_EQ(scalar(db, "select count(*) from cekovi where vracen=0"), 3); // old rows read "not returned"
    EXPECT_EQ(scalar(db, "select sum(iznos) from cekovi"), 350);

    // A second start changes nothing, not even a byte of the file.
    db.close();
    const QByteArray before = fileBytes(app.dir().database());
    EXPECT_EQ(store::migrate(db).ran, 0);
    db.close();
    EXPECT_EQ(fileBytes(app.dir().database()), before);

    // A new register starts at the latest version.
    TempApp fresh;
    store::Database nd(fresh.dir().database());
    EXPECT_EQ(store::schemaVersion(nd), store::latestSchemaVersion());
    EXPECT_EQ(store::migrate(nd).ran, 0);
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
    EXPECT_DOUBLE_EQ(scalar(r.db, "select sum(troskovi) from povrati"), 150.5);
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
    EXPECT_DOUBLE_EQ(history[0].troskovi, 75.25); // 150,50 for the return of two cheques
    EXPECT_EQ(history[0].dDospeca, store::fromQDate(QDate(2024, 4, 3))); // the run's order due date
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
    const QDate day(2024, 4, 20);
    EXPECT_EQ(specs::decide(r.db, {redeposited}, {specs::Vracen::Ne, day, {}}), 1);
    EXPECT_EQ(specs::decide(r.db, {collected}, {specs::Vracen::Utuzen, day, {}}), 1);
    const int fresh = r.cheque(50);
    EXPECT_EQ(specs::decide(r.db, {fresh}, {specs::Vracen::Utuzen, day, {}}), 0); // never returned: unchanged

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

TEST(Returns, ChargesAreSplitToTheParaAndAddUpToWhatWasTyped) {
    const struct {
        double total;
        int n;
        std::vector<double> shares;
    } cases[] = {
        {150, 2, {75, 75}},
        {100, 3, {33.34, 33.33, 33.33}},
        {0.05, 3, {0.02, 0.02, 0.01}},
        {0.1 + 0.2, 2, {0.15, 0.15}}, // 0.30000000000000004 is 30 paras
        {1234567.89, 4, {308641.98, 308641.97, 308641.97, 308641.97}},
        {0, 2, {0, 0}},
        {10, 0, {}},
    };
    for (const auto& c : cases) {
        const std::vector<double> got = specs::splitCharges(c.total, c.n);
        ASSERT_EQ(got.size(), c.shares.size()) << c.total << " / " << c.n;
        long long sum = 0;
        for (size_t i = 0; i < got.size(); ++i) {
            EXPECT_DOUBLE_EQ(got[i], c.shares[i]) << c.total << " / " << c.n << " #" << i;
            sum += std::llround(got[i] * 100);
        }
        if (c.n > 0)
            EXPECT_EQ(sum, std::llround(c.total * 100)) << c.total << " / " << c.n;
    }
}

TEST(Returns, ADecisionIsADatedRecordWrittenWithTheStateOrNotAtAll) {
    Register r;
    const int a = r.cheque(100), b = r.cheque(200);
    const std::vector<int> spec = r.run();
    specs::recordReturn(r.db, spec[0], {a, b}, r.povrat());

    // The state change fails after the record is written: neither stays.
    r.db.conn().exec("CREATE TRIGGER stop BEFORE UPDATE OF vracen ON cekovi BEGIN SELECT RAISE(ABORT, 'stop'); END");
    EXPECT_THROW(specs::decide(r.db, {a}, {specs::Vracen::Utuzen, QDate(2024, 5, 2), "advokat"}), std::exception);
    EXPECT_EQ(scalar(r.db, "select count(*) from povrati_odluke"), 0);
    EXPECT_EQ(scalar(r.db, "select vracen from cekovi where id=" + std::to_string(a)), 1);
    EXPECT_FALSE(r.db.inTransaction());
    r.db.conn().exec("DROP TRIGGER stop");

    // Collection, then paid directly: two records; the closed case takes no further decision.
    EXPECT_EQ(specs::decide(r.db, {a}, {specs::Vracen::Utuzen, QDate(2024, 5, 2), "advokat"}), 1);
    EXPECT_EQ(specs::decide(r.db, {a}, {specs::Vracen::NaplacenDirektno, QDate(2024, 6, 1), "uplatio"}), 1);
    EXPECT_EQ(specs::decide(r.db, {a}, {specs::Vracen::Otpisan, QDate(2024, 6, 2), {}}), 0);
    EXPECT_EQ(scalar(r.db, "select vracen from cekovi where id=" + std::to_string(a)), 3);
    EXPECT_EQ(scalar(r.db, "select count(*) from povrati_odluke where id_ceka=" + std::to_string(a)), 2);
    EXPECT_FALSE(specs::canDecide(3, 1, false));
    EXPECT_FALSE(specs::canDecide(4, 1, false));
    EXPECT_FALSE(specs::canDecide(0, 0, false)); // never returned
    EXPECT_FALSE(specs::canDecide(0, 1, true));  // back through a later specification
    EXPECT_TRUE(specs::canDecide(0, 1, false));  // sent again, not yet on a specification

    // Re-deposit: the new date becomes the due date, the old one stays in the history.
    EXPECT_EQ(specs::decide(r.db, {b}, {specs::Vracen::Ne, QDate(2024, 6, 10), "ima pokrića"}), 1);
    EXPECT_EQ(scalar(r.db, "select d_dospeca from cekovi where id=" + std::to_string(b)),
              scalar(r.db, "select julianday('2024-06-10')"));
    const auto history = specs::chequeHistory(r.db, b);
    ASSERT_EQ(history.size(), 2u);
    EXPECT_EQ(history[0].dogadjaj, "Vraćen od banke");
    EXPECT_EQ(history[0].detalji, "Nema pokrića, specifikacija br. 1, dospeće 03.04.2024.");
    EXPECT_EQ(history[0].troskovi, store::formatAmount(75.25));
    EXPECT_EQ(history[1].dogadjaj, "Ponovo u naplatu");
    EXPECT_EQ(history[1].detalji, "novo dospeće 10.06.2024.");
    EXPECT_EQ(history[1].napomena, "ima pokrića");
    const auto closed = specs::chequeHistory(r.db, a);
    ASSERT_EQ(closed.size(), 3u);
    EXPECT_EQ(closed[2].dogadjaj, "Naplaćen direktno");
}

TEST(Returns, ARedepositedChequeIsTakenByTheNextRunWithItsDefaultPeriod) {
    Register r;
    const int a = r.cheque(100);
    const std::vector<int> first = r.run();
    specs::recordReturn(r.db, first[0], {a}, r.povrat());
    const QDate today(2024, 7, 1);
    specs::decide(r.db, {a}, {specs::Vracen::Ne, today, {}});

    const auto [od, do_] = specs::defaultRunPeriod(today);
    const std::vector<int> next =
        specs::createSpecifications(r.db, {r.firm, od, do_, r.pm, today, today.addDays(1), true, false});
    ASSERT_EQ(next.size(), 1u);
    EXPECT_EQ(scalar(r.db, "select id_spec from cekovi where id=" + std::to_string(a)), next[0]);
    // Realized again, its history shows in the list: returned once.
    EXPECT_EQ(specs::vracenText(0, 1, true), "vraćen 1×");
}

TEST(Returns, TheListTextShowsStateAndHowManyReturns) {
    const struct {
        int vracen, povrata;
        bool realizovano;
        const char* text;
    } cases[] = {
        {0, 0, false, ""},
        {0, 0, true, ""},
        {1, 1, false, "vraćen 1×"},
        {1, 2, false, "vraćen 2×"},
        {0, 1, false, "u naplati 1×"},
        {0, 2, true, "vraćen 2×"},
        {2, 1, false, "utužen 1×"},
        {3, 2, false, "naplaćen 2×"},
        {4, 3, false, "otpisan 3×"},
        {2, 0, false, "utužen 1×"}, // a state without its rows (an older register) still shows
    };
    for (const auto& c : cases)
        EXPECT_EQ(specs::vracenText(c.vracen, c.povrata, c.realizovano), QString::fromUtf8(c.text))
            << c.vracen << "/" << c.povrata << "/" << c.realizovano;
}

TEST(Migrations, AVersion1RegisterGetsItsChargesSplitAndDecisionsTableOnce) {
    TempApp app(false);
    makeOldRegister(app.dir().database());
    store::Database db(app.dir().database());
    ASSERT_EQ(store::migrate(db, 1).ran, 1);
    // Two returns as the earlier program wrote them: the typed charges on every cheque.
    db.conn().exec("insert into povrati (id_ceka,id_spec,br_spec,datum,razlog,troskovi,napomena) values "
                   "(1,7,3,45400,'Nema pokrića',150,''),(2,7,3,45400,'Nema pokrića',150,''),"
                   "(1,8,4,45410,'Ostalo',100,'x'),(2,8,4,45410,'Ostalo',100,'x'),(3,8,4,45410,'Ostalo',100,'x'),"
                   "(3,9,5,45420,'Ostalo',12.5,null)");
    db.conn().exec("update cekovi set vracen=1");

    EXPECT_EQ(store::migrate(db).ran, 1);
    EXPECT_EQ(store::schemaVersion(db), 2);
    EXPECT_DOUBLE_EQ(scalar(db, "select sum(troskovi) from povrati where id_spec=7"), 150);
    EXPECT_DOUBLE_EQ(scalar(db, "select troskovi from povrati where id_spec=7 and id_ceka=2"), 75);
    EXPECT_EQ(std::llround(scalar(db, "select sum(troskovi) from povrati where id_spec=8") * 100), 10000);
    EXPECT_DOUBLE_EQ(scalar(db, "select troskovi from povrati where id_spec=8 and id_ceka=1"), 33.34);
    EXPECT_DOUBLE_EQ(scalar(db, "select troskovi from povrati where id_spec=9"), 12.5);
    // A return has the cheque's due date only where the cheque is held since it and it is the
    // cheque's last: cheques 1 and 2 are on a specification again, cheque 3 was returned twice.
    EXPECT_EQ(scalar(db, "select count(*) from povrati where d_dospeca is not null"), 1);
    EXPECT_DOUBLE_EQ(scalar(db, "select d_dospeca from povrati where id_spec=9"), 2460387.5);
    EXPECT_TRUE(hasColumn(db, "povrati_odluke", "stanje"));

    // The second start finds the register at version 2 and changes nothing.
    db.close();
    const QByteArray before = fileBytes(app.dir().database());
    EXPECT_EQ(store::migrate(db).ran, 0);
    db.close();
    EXPECT_EQ(fileBytes(app.dir().database()), before);
}
