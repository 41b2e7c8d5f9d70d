// The overview's figures, the due chart and the checks at start-up, on a test register.
#include "overview/dashboard.h"
#include "specs/povrati.h"
#include "support/fixture.h"
#include "support/seed.h"

#include <cmath>
#include <gtest/gtest.h>

using namespace testing_support;

namespace {

const QDate kToday(2026, 12, 16);
const QLocale kSr(QLocale::Serbian, QLocale::LatinScript, QLocale::Serbia);

struct Register {
    TempApp app;
    store::Database db{app.dir().database()};
    int firm = seedFirm(db, "Prva");
    int other = seedFirm(db, "Druga");
    int bank = seedBank(db, "Banka");
    int cheque(int idFirme, double iznos, const QDate& dospece, bool realizovano = false) {
        return seedCheque(db, {.idFirme = idFirme, .idBanke = bank, .iznos = iznos, .dospece = dospece,
                               .realizovano = realizovano});
    }
};

} // namespace

TEST(Dashboard, OneStatementOnePassOverTheFirmsCheques) {
    const std::string one = overview::dashboardSql(5);
    EXPECT_TRUE(one.ends_with("\nfrom cekovi where id_firme=5")) << one;
    EXPECT_NE(one.find("coalesce(sum(case when coalesce(realizovano,0)=0 and coalesce(vracen,0)<3 and "
                       "d_dospeca<=:do7 then 1 else 0 end),0) as nerealizovani7, "),
              std::string::npos);
    EXPECT_NE(one.find("coalesce(sum(case when d_dospeca>=:periodod and d_dospeca<=:perioddo and "
                       "coalesce(realizovano,0)<>0 then iznos else 0 end),0) as period_suma_realizovani"),
              std::string::npos);
    EXPECT_NE(one.find("from povrati P join cekovi C on C.id=P.id_ceka and C.id_firme=5) as troskovi"),
              std::string::npos);
    const std::string all = overview::dashboardSql(-1);
    EXPECT_TRUE(all.ends_with("\nfrom cekovi")) << all;
    EXPECT_EQ(all.find("id_firme"), std::string::npos);
    EXPECT_EQ(overview::dashboardSql(0), all);
}

TEST(Dashboard, FiguresRowsAndTheFirmFilter) {
    Register r;
    const QDate od(2026, 12, 1), do_(2026, 12, 20);
    r.cheque(r.firm, 1000, od);                    // first day of the period
    r.cheque(r.firm, 234.5, do_, true);            // last day, realized
    r.cheque(r.firm, 50, do_.addDays(1));          // after the period, within 7 days
    r.cheque(r.firm, 70, kToday.addDays(-400));    // long overdue: only the 7-day rows
    r.cheque(r.firm, 90, kToday.addDays(8));       // beyond the 7 days
    const int nullRealized = r.cheque(r.firm, 5, kToday.addDays(7));
    r.db.conn().exec("update cekovi set realizovano=NULL where id=" + std::to_string(nullRealized));
    r.cheque(r.other, 100000, od);
    // Returned by the bank (whatever their dates), each with charges 0,10: two held, one in
    // collection, one sent again, one paid directly, one written off; one of another firm.
    for (auto [amount, state] : {std::pair{11.0, 1}, {22.0, 1}, {33.0, 2}, {44.0, 0}, {55.0, 3}, {66.0, 4}}) {
        const int id = r.cheque(r.firm, amount, kToday.addDays(-900));
        r.db.conn().exec("update cekovi set vracen=" + std::to_string(state) + " where id=" + std::to_string(id));
        r.db.conn().exec("insert into povrati (id_ceka,datum,troskovi) values (" + std::to_string(id) + ",45400,0.1)");
    }
    r.db.conn().exec("update cekovi set vracen=2 where id_firme=" + std::to_string(r.other));

    const overview::DashboardFigures f = overview::loadDashboard(r.db, r.firm, kToday, od, do_);
    EXPECT_EQ(f.periodCekovi, 2);
    EXPECT_DOUBLE_EQ(f.periodVrednost, 1234.5);
    EXPECT_EQ(f.periodNerealizovani, 1);
    EXPECT_EQ(f.periodRealizovani, 1);
    // 1000, 50, 70, the one without a realized flag, the returned ones whose case is open
    EXPECT_EQ(f.nerealizovani7, 8);
    EXPECT_DOUBLE_EQ(f.sumaNerealizovanih7, 1235);

    const auto rows = overview::dashboardRows(f, od, do_, kSr);
    ASSERT_EQ(rows.size(), 15u);
    EXPECT_EQ(rows[9], std::make_pair(QStringLiteral("Vraćeni čekovi — čekaju odluku"),
                                      QStringLiteral("2 / 33,00 RSD")));
    EXPECT_EQ(rows[10], std::make_pair(QStringLiteral("Vraćeni čekovi — ponovo u naplati"),
                                       QStringLiteral("1 / 44,00 RSD")));
    EXPECT_EQ(rows[11], std::make_pair(QStringLiteral("Čekovi na utuženju"), QStringLiteral("1 / 33,00 RSD")));
    // The four open cases (held, in collection, sent again and not yet realized) owe 110,00 and
    // their four returns' charges.
    EXPECT_EQ(rows[12], std::make_pair(QStringLiteral("Za naplatu od izdavalaca (iznos + troškovi)"),
                                       QStringLiteral("110,40 RSD")));
    EXPECT_EQ(rows[13], std::make_pair(QStringLiteral("Zatvoreni povrati — naplaćeni direktno / otpisani"),
                                       QStringLiteral("1 / 1")));
    EXPECT_EQ(rows[14], std::make_pair(QStringLiteral("Troškovi banke za sve povrate"), QStringLiteral("0,60 RSD")));
    EXPECT_EQ(rows[0].first, QStringLiteral("Statistika za period 01.12.2026. \u2014 20.12.2026."));
    EXPECT_EQ(rows[0].second, QString());
    EXPECT_EQ(rows[2], std::make_pair(QStringLiteral("Vrednost čekova u periodu"), QStringLiteral("1.234,50 RSD")));
    EXPECT_EQ(rows[7].first, QStringLiteral("Nerealizovani čekovi \u2014 do narednih 7 dana"));
    EXPECT_EQ(rows[7].second, "8");
    EXPECT_EQ(rows[8].first, QStringLiteral("Suma nerealizovanih čekova \u2014 do narednih 7 dana"));

    // All firms; a firm without cheques; a period of one day.
    EXPECT_EQ(overview::loadDashboard(r.db, -1, kToday, od, do_).periodCekovi, 3);
    const int empty = seedFirm(r.db, "Prazna");
    const auto zero = overview::dashboardRows(overview::loadDashboard(r.db, empty, kToday, od, do_), od, do_, kSr);
    for (int i : {1, 3, 4, 7})
        EXPECT_EQ(zero[static_cast<size_t>(i)].second, "0");
    for (int i : {2, 5, 6, 8})
        EXPECT_EQ(zero[static_cast<size_t>(i)].second, "0,00 RSD");
    for (int i : {9, 10, 11})
        EXPECT_EQ(zero[static_cast<size_t>(i)].second, "0 / 0,00 RSD");
    EXPECT_EQ(zero[13].second, "0 / 0");
    EXPECT_EQ(overview::loadDashboard(r.db, r.firm, kToday, od, od).periodCekovi, 1);
}

// "Za naplatu od izdavalaca" is what the cheques' own claims add up to (the claim of the status
// line and the documents): only open cases, each with its amount and all its charges, to the
// para; a case realized again, paid directly or written off owes nothing, a cheque in
// collection from an older register without its returns owes its amount.
TEST(Dashboard, WhatTheDrawersOweIsTheSumOfTheChequesClaims) {
    Register r;
    struct Returned {
        double amount;
        int state;
        bool realized;
        std::vector<double> charges;
    };
    const Returned cheques[] = {
        {1000, 1, false, {75, 0.05}}, // held, returned twice
        {200, 0, false, {10}},        // sent again, not yet realized
        {300, 2, false, {}},          // in collection, from an older register
        {500, 0, true, {20}},         // sent again and realized
        {700, 3, false, {5}},         // paid directly
        {800, 4, false, {5}},         // written off
    };
    std::vector<int> ids;
    for (const Returned& c : cheques) {
        const int id = r.cheque(r.firm, c.amount, kToday.addDays(-30), c.realized);
        r.db.conn().exec("update cekovi set vracen=" + std::to_string(c.state) + " where id=" + std::to_string(id));
        for (double t : c.charges)
            r.db.conn().exec("insert into povrati (id_ceka,datum,troskovi) values (" + std::to_string(id) +
                             ",45400," + std::to_string(t) + ")");
        ids.push_back(id);
    }
    const int elsewhere = r.cheque(r.other, 50, kToday, false);
    r.db.conn().exec("update cekovi set vracen=1 where id=" + std::to_string(elsewhere));

    const overview::DashboardFigures f = overview::loadDashboard(r.db, r.firm, kToday, kToday, kToday);
    long long claims = 0;
    for (int id : ids)
        claims += std::llround(specs::chequeClaim(r.db, id).zaNaplatu * 100);
    EXPECT_EQ(claims, 158505);
    EXPECT_DOUBLE_EQ(f.zaNaplatu, 1585.05);
    EXPECT_DOUBLE_EQ(f.troskoviOtvorenih, 85.05);
    EXPECT_EQ(overview::dashboardRows(f, kToday, kToday, kSr)[12].second, QStringLiteral("1.585,05 RSD"));
    EXPECT_DOUBLE_EQ(overview::loadDashboard(r.db, -1, kToday, kToday, kToday).zaNaplatu, 1635.05);
}

TEST(Dashboard, ANewRegisterSaysWhatToDoFirst) {
    TempApp app;
    store::Database db(app.dir().database());
    const auto statuses = [&db] {
        QStringList out;
        for (const auto& row : overview::firstStepsRows(overview::loadFirstSteps(db)))
            out << row.second;
        return out;
    };
    // Each step done in turn moves "sledeći korak" on; a bank entered early counts as done.
    EXPECT_EQ(statuses(), QStringList({"", "sledeći korak", "", "", ""}));
    const int firm = seedFirm(db, "Prva");
    EXPECT_EQ(statuses(), QStringList({"", "urađeno", "sledeći korak", "", ""}));
    const int bank = seedBank(db, "Banka");
    EXPECT_EQ(statuses(), QStringList({"", "urađeno", "sledeći korak", "urađeno", ""}));
    seedUnit(db, firm, "Radnja", "R1");
    EXPECT_EQ(statuses(), QStringList({"", "urađeno", "urađeno", "urađeno", "sledeći korak"}));
    const auto rows = overview::firstStepsRows(overview::loadFirstSteps(db));
    EXPECT_TRUE(rows.front().first.startsWith(QStringLiteral("Prvi koraci")));
    EXPECT_TRUE(rows.back().first.contains(QStringLiteral("„Čekovi građana“")));
    // The first cheque ends the guide.
    seedCheque(db, {.idFirme = firm, .idBanke = bank});
    EXPECT_TRUE(overview::firstStepsRows(overview::loadFirstSteps(db)).empty());
}

TEST(Dashboard, FirmListByNameAndTheRememberedFirm) {
    TempApp app;
    store::Database db(app.dir().database());
    auto firms = overview::dashboardFirms(db);
    ASSERT_EQ(firms.size(), 1u);
    EXPECT_EQ(firms[0], (reg::ComboEntry{"<nema unetih firmi>", -1}));
    const int b = seedFirm(db, "beta");
    const int a = seedFirm(db, "Alfa");
    firms = overview::dashboardFirms(db);
    EXPECT_EQ(firms, (std::vector<reg::ComboEntry>{{"Alfa", a}, {"beta", b}}));
    EXPECT_EQ(overview::dashboardFirmIndex(firms, b), 1);
    EXPECT_EQ(overview::dashboardFirmIndex(firms, 999), 0); // a firm that is gone: the first

    // The Serbian alphabet's order, not the bytes': č after c, lj after l, Ž last.
    const int z = seedFirm(db, "Žitopromet");
    const int c2 = seedFirm(db, "Čačak");
    const int c1 = seedFirm(db, "Cvet");
    const int lj = seedFirm(db, "Ljubičica");
    const int l = seedFirm(db, "Lux");
    firms = overview::dashboardFirms(db);
    EXPECT_EQ(firms, (std::vector<reg::ComboEntry>{
                         {"Alfa", a}, {"beta", b}, {"Cvet", c1}, {"Čačak", c2}, {"Lux", l}, {"Ljubičica", lj},
                         {"Žitopromet", z}}));
}

TEST(Dashboard, DueChartBuckets) {
    Register r;
    r.cheque(r.firm, 1, kToday.addDays(-1));
    r.cheque(r.firm, 2, kToday);
    r.cheque(r.firm, 4, kToday.addDays(6));
    r.cheque(r.firm, 8, kToday.addDays(7));
    r.cheque(r.firm, 16, kToday.addDays(55));
    r.cheque(r.firm, 32, kToday.addDays(56)); // beyond eight weeks
    r.cheque(r.firm, 64, kToday, true);       // realized
    r.cheque(r.other, 128, kToday);
    const overview::DueBars bars = overview::loadDueBars(r.db, r.firm, kToday);
    EXPECT_DOUBLE_EQ(bars.overdue, 1);
    EXPECT_EQ(bars.weeks, (std::array<double, 8>{6, 8, 0, 0, 0, 0, 0, 16}));
    EXPECT_DOUBLE_EQ(overview::loadDueBars(r.db, -1, kToday).weeks[0], 134);
}

TEST(StartupChecks, DueWarningSentences) {
    struct Case {
        const char* what;
        std::vector<std::pair<int, double>> due; // days from today, amount
        int days;
        QString text;
    };
    const std::vector<Case> cases = {
        {"nothing", {{-5, 100}}, 7, QString()}, // realized below
        {"only soon", {{0, 1000}, {7, 234.5}}, 7,
         "U narednih 7 dana dospevaju 2 nerealizovana čeka u ukupnom iznosu 1.234,50 RSD."},
        {"only overdue", {{-1, 50}}, 7, "Istekao je 1 nerealizovan ček u ukupnom iznosu 50,00 RSD."},
        {"both, 30 days", {{-10, 1}, {30, 2}, {31, 4}}, 30,
         "Istekao je 1 nerealizovan ček u ukupnom iznosu 1,00 RSD.\r\n\r\nU narednih 30 dana dospeva 1 "
         "nerealizovan ček u ukupnom iznosu 2,00 RSD."},
        // Every count agrees in number: the days too.
        {"five overdue, one day", {{-1, 1}, {-2, 1}, {-3, 1}, {-4, 1}, {-5, 1}, {1, 2}, {2, 4}}, 1,
         "Isteklo je 5 nerealizovanih čekova u ukupnom iznosu 5,00 RSD.\r\n\r\nU narednom 1 danu dospeva 1 "
         "nerealizovan ček u ukupnom iznosu 2,00 RSD."},
        {"three overdue, two days", {{-1, 1}, {-2, 1}, {-3, 1}, {1, 2}, {2, 4}}, 2,
         "Istekla su 3 nerealizovana čeka u ukupnom iznosu 3,00 RSD.\r\n\r\nU naredna 2 dana dospevaju 2 "
         "nerealizovana čeka u ukupnom iznosu 6,00 RSD."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Register r;
        for (const auto& [days, amount] : c.due)
            r.cheque(r.firm, amount, kToday.addDays(days), QString(c.what) == "nothing");
        EXPECT_EQ(overview::dueWarningText(overview::loadDueWarning(r.db, kToday, c.days), c.days, kSr), c.text);
    }
}

TEST(StartupChecks, IntegrityAndOrphans) {
    Register r;
    EXPECT_EQ(overview::integrityFirstLine(r.db), "ok");
    EXPECT_EQ(overview::orphanCount(r.db), 0);
    seedCheque(r.db, {.idFirme = 999, .idBanke = 999}); // neither firm nor bank: counted twice
    seedCheque(r.db, {.idFirme = r.firm, .idBanke = 998});
    EXPECT_EQ(overview::orphanCount(r.db), 3);

    // Rows of returns and decisions: counted apart, only those whose cheque is gone.
    const int kept = r.cheque(r.firm, 10, kToday);
    r.db.conn().exec("insert into povrati (id_ceka,datum) values (" + std::to_string(kept) + ",45400),(9999,45400)");
    r.db.conn().exec("insert into povrati_odluke (id_ceka,datum,stanje) values (" + std::to_string(kept) +
                     ",45401,2),(9999,45401,2)");
    EXPECT_EQ(overview::orphanReturnCount(r.db), 2);
    EXPECT_EQ(overview::orphanCount(r.db), 3);
}

TEST(DueChart, AmountAxisOnRoundSteps) {
    struct Case {
        double highest, top, step;
        int ticks;
    };
    const Case cases[] = {
        {0, 1000, 250, 5},          {-5, 1000, 250, 5},        {0.5, 1, 1, 2},
        {4, 4, 1, 5},               {40783.6, 50000, 10000, 6}, {44862, 50000, 10000, 6},
        {50000, 50000, 10000, 6},   {50001, 60000, 20000, 4},  {1234567.5, 1250000, 250000, 6},
        {999, 1000, 200, 6},        {120, 125, 25, 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.highest);
        const overview::AmountAxis a = overview::amountAxis(c.highest);
        EXPECT_DOUBLE_EQ(a.top, c.top);
        EXPECT_DOUBLE_EQ(a.step, c.step);
        EXPECT_EQ(a.ticks, c.ticks);
        EXPECT_GE(a.top, c.highest);
        EXPECT_DOUBLE_EQ(a.step * (a.ticks - 1), a.top);
    }
}
