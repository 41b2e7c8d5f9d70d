// Returned cheques: the upgrade of an older register, recording a return, the decisions, what is
// still claimed, and the automatic run that leaves held and collected cheques alone.
#include "overview/dashboard.h"
#include "reports/commands.h"
#include "reports/povratiperiod.h"
#include "specs/povrati.h"
#include "specs/specs.h"
#include "store/format.h"
#include "store/migrations.h"
#include "support/fixture.h"
#include "support/seed.h"

#include <QFile>
#include <functional>
#include <array>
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
    // (Which state takes which decision: Decisions.EachStateTakesWhatTheRegisterAllowsAndNothingElse.)
    EXPECT_TRUE(specs::decidable(r.db, {a}, specs::Vracen::Otpisan).empty());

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

namespace {

std::string dataText(const reports::Data& d, const char* key) {
    const reports::Data* v = d.get(key);
    return v && v->is_string() ? v->string_value() : std::string("<none>");
}
const kainjow::mustache::list& dataList(const reports::Data& d, const char* key) {
    static const kainjow::mustache::list empty;
    const reports::Data* v = d.get(key);
    return v && v->is_list() ? v->list_value() : empty;
}
std::string amountText(double v) {
    return store::formatAmount(v).toStdString();
}

// Returned cheques of 1.000,00, each of a firm of its own, so that the overview and the returns
// of a period of its firm show its claim alone. The first run puts a cheque on a
// specification, the bank returns it on 10.04.2024. with charges of 75,00.
struct ClaimRegister {
    TempApp app;
    store::Database db{app.dir().database()};
    int bank = seedBank(db, "Banka");
    int pm = seedBank(db, "Prijemna");
    int firms = 0;

    struct Cheque {
        int firm = 0, id = 0;
    };
    Cheque returned() {
        Cheque c;
        c.firm = seedFirm(db, QStringLiteral("Firma %1").arg(++firms));
        c.id = seedCheque(db, {.idFirme = c.firm, .idBanke = bank, .iznos = 1000, .serBr = QString::number(firms)});
        giveBack(c, runOf(c, QDate(2024, 3, 1), QDate(2024, 3, 31)), QDate(2024, 4, 10));
        return c;
    }
    // The firm's run for a due-date period: the specification it makes.
    int runOf(const Cheque& c, const QDate& od, const QDate& do_) {
        const std::vector<int> made = specs::createSpecifications(db, {c.firm, od, do_, pm, do_, do_.addDays(1)});
        EXPECT_EQ(made.size(), 1u);
        return made.empty() ? 0 : made.front();
    }
    void giveBack(const Cheque& c, int spec, const QDate& day) {
        EXPECT_DOUBLE_EQ(specs::recordReturn(db, spec, {c.id}, {day, QStringLiteral("Nema pokrića"), 75, {}}), 1000);
    }
    void decide(const Cheque& c, specs::Vracen stanje, const QDate& day) {
        EXPECT_EQ(specs::decide(db, {c.id}, {stanje, day, QStringLiteral("odluka")}), 1);
    }
    // Sent to collection again on 02.05.2024. and taken by the run of May.
    void redepositAndRealize(const Cheque& c) {
        decide(c, specs::Vracen::Ne, QDate(2024, 5, 2));
        runOf(c, QDate(2024, 5, 1), QDate(2024, 5, 31));
    }
};

const QDate kClaimsToday(2024, 7, 1), kClaimsFrom(2024, 4, 1), kClaimsTo(2024, 6, 30);

} // namespace

// What a returned cheque's drawer still owes, as every place that shows it reads it: only an
// open case (held, in collection, sent again and not yet realized) is claimed, amount and all
// charges; a closed one (paid directly, written off, realized again) is listed with its state
// and 0. A reopened case is claimed again; a cheque returned twice is claimed once.
TEST(Claims, OnlyOpenCasesAreClaimedByTheOverviewTheStatusLineAndBothDocuments) {
    using V = specs::Vracen;
    struct Case {
        const char* name;
        std::function<void(ClaimRegister&, const ClaimRegister::Cheque&)> then;
        bool open;
        double charges, claim;
        const char* stanje; // the printed list's state
        double periodAmount; // the returns' amounts in the period
    };
    const auto nothing = [](ClaimRegister&, const ClaimRegister::Cheque&) {};
    const Case cases[] = {
        {"held", nothing, true, 75, 1075, "vraćen 1×", 1000},
        {"in collection",
         [](ClaimRegister& r, const ClaimRegister::Cheque& c) { r.decide(c, V::Utuzen, QDate(2024, 4, 20)); }, true,
         75, 1075, "utužen 1×", 1000},
        {"sent to collection again, not yet realized",
         [](ClaimRegister& r, const ClaimRegister::Cheque& c) { r.decide(c, V::Ne, QDate(2024, 5, 2)); }, true, 75,
         1075, "u naplati 1×", 1000},
        {"sent again and realized on a new specification",
         [](ClaimRegister& r, const ClaimRegister::Cheque& c) { r.redepositAndRealize(c); }, false, 75, 0,
         "realizovan 1×", 1000},
        {"paid directly",
         [](ClaimRegister& r, const ClaimRegister::Cheque& c) {
             r.decide(c, V::NaplacenDirektno, QDate(2024, 4, 20));
         },
         false, 75, 0, "naplaćen 1×", 1000},
        {"written off",
         [](ClaimRegister& r, const ClaimRegister::Cheque& c) { r.decide(c, V::Otpisan, QDate(2024, 4, 20)); },
         false, 75, 0, "otpisan 1×", 1000},
        {"written off, then reopened",
         [](ClaimRegister& r, const ClaimRegister::Cheque& c) {
             r.decide(c, V::Otpisan, QDate(2024, 4, 20));
             r.decide(c, V::Vracen, QDate(2024, 4, 21));
         },
         true, 75, 1075, "vraćen 1×", 1000},
        {"paid directly, reopened and handed to collection",
         [](ClaimRegister& r, const ClaimRegister::Cheque& c) {
             r.decide(c, V::NaplacenDirektno, QDate(2024, 4, 20));
             r.decide(c, V::Vracen, QDate(2024, 4, 21));
             r.decide(c, V::Utuzen, QDate(2024, 4, 22));
         },
         true, 75, 1075, "utužen 1×", 1000},
        // Both returns in the period: their amounts count twice, the claim holds it once.
        {"returned again after it was realized",
         [](ClaimRegister& r, const ClaimRegister::Cheque& c) {
             r.decide(c, V::Ne, QDate(2024, 5, 2));
             r.giveBack(c, r.runOf(c, QDate(2024, 5, 1), QDate(2024, 5, 31)), QDate(2024, 6, 10));
         },
         true, 150, 1150, "vraćen 2×", 2000},
    };

    ClaimRegister r;
    std::vector<int> all;
    long long openParas = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ClaimRegister::Cheque cheque = r.returned();
        c.then(r, cheque);
        all.push_back(cheque.id);
        openParas += std::llround(c.claim * 100);

        // The status line and the history window.
        const specs::Claim claim = specs::chequeClaim(r.db, cheque.id);
        EXPECT_EQ(claim.otvoren, c.open);
        EXPECT_DOUBLE_EQ(claim.troskovi, c.charges);
        EXPECT_DOUBLE_EQ(claim.zaNaplatu, c.claim);
        EXPECT_EQ(specs::claimText(claim), "troškovi banke " + store::formatAmount(c.charges) +
                                               ", za naplatu od izdavaoca " + store::formatAmount(c.claim) +
                                               " RSD" + (c.open ? "" : " (slučaj je zatvoren)"));

        // The overview of the cheque's firm.
        const overview::DashboardFigures f =
            overview::loadDashboard(r.db, cheque.firm, kClaimsToday, kClaimsFrom, kClaimsTo);
        EXPECT_DOUBLE_EQ(f.zaNaplatu, c.claim);
        EXPECT_EQ(overview::dashboardRows(f, kClaimsFrom, kClaimsTo)[12].second, overview::money(c.claim));

        // "Lista vraćenih čekova": the row and the total.
        const reports::Data list = reports::returnedListData(r.db, {cheque.id}, kClaimsToday);
        ASSERT_EQ(dataList(list, "frDBDataSet1").size(), 1u);
        const reports::Data& row = dataList(list, "frDBDataSet1")[0];
        EXPECT_EQ(dataText(row, "za_naplatu"), amountText(c.claim));
        EXPECT_EQ(dataText(row, "stanje"), c.stanje);
        EXPECT_EQ(dataText(row, "troskovi"), amountText(c.charges));
        EXPECT_EQ(dataText(list, "ukupno_za_naplatu"), amountText(c.claim));
        EXPECT_EQ(dataText(list, "ukupno_iznos"), amountText(1000));

        // "Povrati u periodu" of the firm, with the CSV's total line.
        const reports::ReturnsPeriod period = reports::loadReturnsPeriod(r.db, cheque.firm, kClaimsFrom, kClaimsTo);
        EXPECT_DOUBLE_EQ(period.total.iznos, c.periodAmount);
        EXPECT_DOUBLE_EQ(period.total.troskovi, c.charges);
        EXPECT_DOUBLE_EQ(period.total.zaNaplatu, c.claim);
        EXPECT_EQ(dataText(reports::returnsPeriodData(period, std::nullopt, kClaimsFrom, kClaimsTo, kClaimsToday),
                           "ukupno_za_naplatu"),
                  amountText(c.claim));
    }

    // All of them at once: the same sum everywhere.
    const double total = static_cast<double>(openParas) / 100.0;
    EXPECT_DOUBLE_EQ(overview::loadDashboard(r.db, -1, kClaimsToday, kClaimsFrom, kClaimsTo).zaNaplatu, total);
    EXPECT_EQ(dataText(reports::returnedListData(r.db, all, kClaimsToday), "ukupno_za_naplatu"), amountText(total));
    EXPECT_DOUBLE_EQ(reports::loadReturnsPeriod(r.db, std::nullopt, kClaimsFrom, kClaimsTo).total.zaNaplatu, total);
}

// One SQL condition says which cheques take which decision, both when the page offers it and
// when it is written: an open case may be sent again, handed to collection, paid directly or
// written off but not reopened; a case closed by a decision may only be reopened; a cheque
// realized again, or never returned, takes none.
TEST(Decisions, EachStateTakesWhatTheRegisterAllowsAndNothingElse) {
    using V = specs::Vracen;
    const V decisions[] = {V::Ne, V::Utuzen, V::NaplacenDirektno, V::Otpisan, V::Vracen};
    struct Case {
        const char* name;
        std::function<void(ClaimRegister&, const ClaimRegister::Cheque&)> make;
        std::array<bool, 5> allowed; // in the order of decisions
    };
    const std::array<bool, 5> open = {true, true, true, true, false}, closed = {false, false, false, false, true},
                              none = {false, false, false, false, false};
    const Case cases[] = {
        {"held", [](ClaimRegister&, const ClaimRegister::Cheque&) {}, open},
        {"in collection", [](ClaimRegister& r, const ClaimRegister::Cheque& c) { r.decide(c, V::Utuzen, {2024, 4, 20}); },
         open},
        {"sent again", [](ClaimRegister& r, const ClaimRegister::Cheque& c) { r.decide(c, V::Ne, {2024, 5, 2}); }, open},
        {"reopened", [](ClaimRegister& r, const ClaimRegister::Cheque& c) {
             r.decide(c, V::Otpisan, {2024, 4, 20});
             r.decide(c, V::Vracen, {2024, 4, 21});
         },
         open},
        {"realized again", [](ClaimRegister& r, const ClaimRegister::Cheque& c) { r.redepositAndRealize(c); }, none},
        {"paid directly",
         [](ClaimRegister& r, const ClaimRegister::Cheque& c) { r.decide(c, V::NaplacenDirektno, {2024, 4, 20}); },
         closed},
        {"written off", [](ClaimRegister& r, const ClaimRegister::Cheque& c) { r.decide(c, V::Otpisan, {2024, 4, 20}); },
         closed},
    };
    ClaimRegister r;
    for (const Case& c : cases) {
        for (size_t k = 0; k < std::size(decisions); ++k) {
            SCOPED_TRACE(std::string(c.name) + ", decision " + std::to_string(static_cast<int>(decisions[k])));
            const ClaimRegister::Cheque cheque = r.returned();
            c.make(r, cheque);
            const std::string state = "select vracen from cekovi where id=" + std::to_string(cheque.id);
            const std::string records = "select count(*) from povrati_odluke where id_ceka=" + std::to_string(cheque.id);
            const double before = scalar(r.db, state), recorded = scalar(r.db, records);
            EXPECT_EQ(specs::decidable(r.db, {cheque.id}, decisions[k]).size(), c.allowed[k] ? 1u : 0u);
            EXPECT_EQ(specs::decide(r.db, {cheque.id}, {decisions[k], QDate(2024, 6, 20), {}}), c.allowed[k] ? 1 : 0);
            EXPECT_EQ(scalar(r.db, state), c.allowed[k] ? static_cast<int>(decisions[k]) : before);
            EXPECT_EQ(scalar(r.db, records), recorded + (c.allowed[k] ? 1 : 0));
        }
    }
    // A cheque the bank never returned takes nothing, and ids of several states are sorted out
    // in one statement.
    const ClaimRegister::Cheque held = r.returned(), paid = r.returned();
    r.decide(paid, V::NaplacenDirektno, {2024, 4, 20});
    const int fresh = seedCheque(r.db, {.idFirme = held.firm, .idBanke = r.bank, .serBr = QStringLiteral("N")});
    for (V d : decisions)
        EXPECT_TRUE(specs::decidable(r.db, {fresh}, d).empty()) << static_cast<int>(d);
    EXPECT_EQ(specs::decidable(r.db, {paid.id, fresh, held.id}, V::Otpisan), std::vector<int>{held.id});
    EXPECT_EQ(specs::decidable(r.db, {paid.id, fresh, held.id}, V::Vracen), std::vector<int>{paid.id});
}

// "Ponovo otvoren" undoes a closing decision without taking anything away: the closing record
// stays, the reopening is a dated record of its own with its note, the cheque is held and
// claimed again and takes decisions again.
TEST(Decisions, AReopenedCaseKeepsItsRecordsAndIsClaimedAgain) {
    ClaimRegister r;
    const ClaimRegister::Cheque c = r.returned();
    r.decide(c, specs::Vracen::Otpisan, QDate(2024, 5, 2));
    EXPECT_FALSE(specs::chequeClaim(r.db, c.id).otvoren);

    EXPECT_EQ(specs::decide(r.db, {c.id}, {specs::Vracen::Vracen, QDate(2024, 5, 3), QStringLiteral("pogrešno")}), 1);
    EXPECT_EQ(scalar(r.db, "select vracen from cekovi where id=" + std::to_string(c.id)), 1);
    EXPECT_EQ(scalar(r.db, "select count(*) from povrati_odluke where stanje=4"), 1); // the write-off is kept
    EXPECT_EQ(scalar(r.db, "select count(*) from povrati_odluke where stanje=1 and d_dospeca is null"), 1);
    const specs::Claim claim = specs::chequeClaim(r.db, c.id);
    EXPECT_TRUE(claim.otvoren);
    EXPECT_DOUBLE_EQ(claim.zaNaplatu, 1075);

    const auto history = specs::chequeHistory(r.db, c.id);
    ASSERT_EQ(history.size(), 3u);
    EXPECT_EQ(history[0].dogadjaj, "Vraćen od banke");
    EXPECT_EQ(history[1].dogadjaj, "Otpisan");
    EXPECT_EQ(history[2].dogadjaj, "Ponovo otvoren");
    EXPECT_EQ(history[2].datum, store::fromQDate(QDate(2024, 5, 3)));
    EXPECT_EQ(history[2].napomena, "pogrešno");
    EXPECT_EQ(history[2].detalji, "");

    // An open case is not reopened; the reopened one takes the decisions of an open case.
    EXPECT_EQ(specs::decide(r.db, {c.id}, {specs::Vracen::Vracen, QDate(2024, 5, 4), {}}), 0);
    EXPECT_EQ(scalar(r.db, "select count(*) from povrati_odluke"), 2);
    EXPECT_EQ(specs::decide(r.db, {c.id}, {specs::Vracen::NaplacenDirektno, QDate(2024, 5, 5), {}}), 1);
    EXPECT_EQ(specs::chequeHistory(r.db, c.id).back().dogadjaj, "Naplaćen direktno");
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
