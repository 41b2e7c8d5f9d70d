// What each printed document reads: rows, groups, totals and texts, on a small register.
#include "overview/dashboard.h"
#include "reports/commands.h"
#include "reports/engine.h"
#include "reports/povratiperiod.h"
#include "specs/povrati.h"
#include "specs/specs.h"
#include "store/dates.h"
#include "store/format.h"
#include "support/fixture.h"
#include "support/seed.h"

#include <QTemporaryDir>
#include <SQLiteCpp/Database.h>
#include "support/hosttools.h"
#include <algorithm>
#include <gtest/gtest.h>
#include <numeric>
#include <tuple>

using namespace testing_support;

namespace {

const QDate kOd(2024, 3, 1), kDo(2024, 3, 31), kToday(2024, 4, 5);

std::string str(const reports::Data& d, const char* key) {
    const reports::Data* v = d.get(key);
    return v && v->is_string() ? v->string_value() : std::string("<none>");
}
const kainjow::mustache::list& list(const reports::Data& d, const char* key) {
    static const kainjow::mustache::list empty;
    const reports::Data* v = d.get(key);
    return v && v->is_list() ? v->list_value() : empty;
}

struct Register {
    TempApp app;
    store::Database db{app.dir().database()};
    int firm = seedFirm(db, "Prva", "160-1-11");
    int unitA = seedUnit(db, firm, "Radnja A", "A");
    int unitB = seedUnit(db, firm, "Radnja B", "B");
    int bank = seedBank(db, "Banka 1", "205-2-22", "Čačak");
    int pm = seedBank(db, "Prijemna", "170-3-33", "Beograd");
    int pm2 = seedBank(db, "Druga prijemna", "170-4-44", "Niš");

    int cheque(double iznos, int unit, const QDate& prijem = QDate(2024, 3, 10), int spec = 0) {
        static int serial = 1;
        return seedCheque(db, {.idFirme = firm, .idRadnje = unit, .idBanke = bank, .iznos = iznos, .prijem = prijem,
                               .serBr = QString::number(serial++), .idSpec = spec});
    }
    specs::SpecFilter filter(std::optional<int> prijemno = std::nullopt) const {
        specs::SpecFilter f;
        f.idFirme = firm;
        f.idPrijemno = prijemno;
        f.od = kOd;
        f.do_ = kDo;
        return f;
    }
};

} // namespace

TEST(ReportSql, StatementsAsBuiltLineByLine) {
    specs::SpecFilter f;
    f.idFirme = 3;
    f.idTrasata = 5;
    f.idPrijemno = 7;
    EXPECT_EQ(reports::idList({12, 13, 20}), "12,13,20");
    EXPECT_EQ(reports::idList({}), "");
    EXPECT_EQ(reports::specFilterLine(f), " and ID_FIRME=3 and ID_TRASATA=5 and ID_PRIJEMNO=7");
    const std::string summary = reports::specReportSql({4, 2}, f, true);
    EXPECT_NE(summary.find("(select COUNT(*) from cekovi where id_spec=S.ID) as BrojC,\n"
                           "(select naziv from banke where ID=S.ID_PRIJEMNO) as pm_banka\n"
                           "from specifikacije S where id in (4,2)\n"
                           " and ID_FIRME=3 and ID_TRASATA=5 and ID_PRIJEMNO=7\n"
                           "and (datum >=:dod and datum<=:ddo)\norder by ID"),
              std::string::npos)
        << summary;
    EXPECT_EQ(reports::specReportSql({1}, f, false).find("BrojC"), std::string::npos);
    EXPECT_NE(reports::ordersSql({1}, f).find("(select oznaka from radnje where ID_firme=S.ID_FIRME) as oznaka,\n"
                                              "(select adresa from firme where ID=S.ID_FIRME) as fadresa,"),
              std::string::npos);
}

TEST(ReportData, SpecificationsWithTheirChequesAndAnEmptyOne) {
    Register r;
    const int s1 = seedSpec(r.db, 1, r.firm, r.bank, r.pm, 300);
    const int s2 = seedSpec(r.db, 2, r.firm, r.bank, r.pm, 0);
    const int other = seedSpec(r.db, 3, r.firm, r.bank, r.pm2, 50); // another collecting bank
    r.cheque(100, r.unitB, QDate(2024, 3, 1), s1);
    r.cheque(200, r.unitA, QDate(2024, 3, 1), s1);
    r.cheque(50, r.unitA, QDate(2024, 3, 1), other);

    const reports::Data d = reports::specReportData(r.db, {s2, s1, other}, r.filter(r.pm), kToday);
    EXPECT_EQ(str(d, "naslov"), "Specifikacija cekova");
    EXPECT_EQ(str(d, "danas"), "05.04.2024.");
    const auto& specsList = list(d, "frDBDataSet1");
    ASSERT_EQ(specsList.size(), 2u); // in ascending id; the other collecting bank is left out
    EXPECT_EQ(str(specsList[0], "br"), "1");
    EXPECT_EQ(str(specsList[0], "firma"), "Prva");
    EXPECT_EQ(str(specsList[0], "bmesto"), "Čačak");
    EXPECT_EQ(str(specsList[0], "pm_banka"), "Prijemna");
    EXPECT_EQ(str(specsList[0], "datum"), "20.03.2024.");
    EXPECT_EQ(str(specsList[0], "ukupno"), store::formatAmount(300).toStdString());
    const auto& cheques = list(specsList[0], "frDBDataSet2");
    ASSERT_EQ(cheques.size(), 2u);
    EXPECT_EQ(str(cheques[0], "OZNAKA"), "B");
    EXPECT_EQ(str(cheques[1], "rb"), "2");
    EXPECT_EQ(str(cheques[1], "realizovano"), "NE");
    EXPECT_EQ(str(specsList[1], "vrednost"), store::formatAmount(0).toStdString());
    EXPECT_TRUE(list(specsList[1], "frDBDataSet2").empty());

    const reports::Data sum = reports::summaryReportData(r.db, {s1, s2}, r.filter(r.pm), kToday);
    const auto& rows = list(sum, "frDBDataSet1");
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(str(rows[0], "BrojC"), "2");
    EXPECT_EQ(str(rows[1], "BrojC"), "0");
    EXPECT_EQ(str(sum, "ukupno_cekova"), "2");
    EXPECT_EQ(str(sum, "pm_banka"), "Prijemna");

    // Nothing selected: the id list matches nothing and the report has no rows.
    EXPECT_TRUE(list(reports::specReportData(r.db, {}, r.filter(), kToday), "frDBDataSet1").empty());
}

TEST(ReportData, RecapitulationsGroupByUnitWithinThePeriod) {
    Register r;
    std::vector<int> chosen;
    for (double v : {100.0, 200.0, 300.0, 400.0})
        chosen.push_back(r.cheque(v, r.unitA));
    chosen.push_back(r.cheque(999, r.unitA, QDate(2024, 4, 1))); // received after the period
    r.cheque(5000, r.unitA);                                       // not chosen
    chosen.push_back(r.cheque(70, r.unitB));

    const reports::Data d = reports::receivedRecapData(r.db, r.firm, chosen, kOd, kDo, kToday);
    const auto& rows = list(d, "frDBDataSet2");
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(str(rows[0], "oznaka"), "A");
    EXPECT_EQ(str(rows[0], "jedinica"), "Radnja A");
    EXPECT_EQ(str(rows[0], "naziv"), "Prva");
    EXPECT_EQ(str(rows[0], "kol"), "4");
    EXPECT_EQ(str(rows[0], "vrednost"), store::formatAmount(1000).toStdString());
    EXPECT_EQ(str(rows[1], "oznaka"), "B");
    EXPECT_EQ(str(d, "ukupno_kol"), "5");
    EXPECT_EQ(str(d, "Memo7"), "za primljene čekove (datum prijema) od 01.03.2024 do 31.03.2024");
    EXPECT_EQ(str(d, "Memo16"), "REKAPITULACIJA PRIMLJENIH ČEKOVA PO POSLOVNIM JEDINICAMA");
    EXPECT_EQ(str(list(d, "frDBDataSet1").at(0), "naziv"), "Prva");

    const reports::Data l = reports::chequeListData(r.db, r.firm, chosen, kOd, kDo, kToday);
    const auto& cheques = list(l, "frDBDataSet2");
    ASSERT_EQ(cheques.size(), 5u); // the one received in April is left out
    EXPECT_EQ(str(cheques.back(), "oznaka"), "B"); // ordered by unit
    EXPECT_EQ(str(l, "ukupno_iznos"), store::formatAmount(1070).toStdString());
    EXPECT_EQ(l.get("Memo16"), nullptr);

    const int s1 = seedSpec(r.db, 1, r.firm, r.bank, r.pm, 0);
    r.cheque(10, r.unitB, kOd, s1);
    r.cheque(20, r.unitA, kOd, s1);
    const reports::Data z = reports::realizedRecapData(r.db, r.firm, {s1}, kOd, kDo, kToday);
    const auto& units = list(z, "frDBDataSet2");
    ASSERT_EQ(units.size(), 2u);
    EXPECT_EQ(str(units[0], "oznaka"), "A");
    EXPECT_EQ(str(units[0], "naziv"), "<none>"); // the firm's name comes from the firm's row
    EXPECT_EQ(str(z, "Memo7"), "za realizovane čekove - sa datumom prometa od 01.03.2024 do 31.03.2024");
}

TEST(ReportData, OrdersCarryTheFirmsFirstUnitAndTheReferenceSwitch) {
    Register r;
    const int s1 = seedSpec(r.db, 12, r.firm, r.bank, r.pm, 1234567.5);
    const auto rows = reports::loadOrders(r.db, {s1}, r.filter());
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].oznaka, "A");
    EXPECT_EQ(rows[0].br, 12);
    EXPECT_EQ(rows[0].bbrRn, "205-2-22");
    EXPECT_DOUBLE_EQ(rows[0].vrednost, 1234567.5);
    const reports::Data d = reports::ordersData(rows, "Naplata čekova", false, kToday);
    EXPECT_TRUE(d.get("poziv_o")->is_false());
    EXPECT_EQ(str(d, "svrha"), "Naplata čekova");
    EXPECT_EQ(str(list(d, "frDBDataSetNalog").at(0), "sifra"), "283");
}

namespace {

// The cheque list of `count` cheques of the firm, laid out both ways: the same pages, the same
// text on each. longUnitAt: the cheque whose unit has a name too long for its cell (0: none).
// Returns how many of its pages were laid out before the first was painted.
int expectTheSamePagesEitherWay(int count, int longUnitAt) {
    Register r;
    r.db.change([&](SQLite::Database& c) {
        c.exec("with recursive n(i) as (select 1 union all select i+1 from n where i<" + std::to_string(count) +
               ") insert into cekovi (id_firme,id_radnje,id_banke,iznos,d_prijema,d_dospeca,ser_br,br_rn,"
               "realizovano) select " +
               std::to_string(r.firm) + ",case when i=" + std::to_string(longUnitAt) + " then " +
               std::to_string(r.unitB) + " else " + std::to_string(r.unitA) + " end," + std::to_string(r.bank) +
               ",i*7.5,2460380.5+i%20,2460390.5+i%40,'9622932'||(10000+i),'160-0000000123456-54',i%2 from n");
        c.exec("update radnje set oznaka='" + std::string(60, 'B') + "' where id=" + std::to_string(r.unitB));
    });
    std::vector<int> ids;
    auto st = r.db.query("select id from cekovi order by id");
    while (st.executeStep())
        ids.push_back(st.getColumn(0).getInt());
    const QString html = reports::renderTemplate(
        QStringLiteral(KVARTON_TEMPLATES_DIR "/") + QString::fromLatin1(reports::kChequeListTemplate),
        reports::chequeListData(r.db, r.firm, ids, kOd, kDo, kToday));
    const reports::PreparedReport lazy = reports::PreparedReport::prepare(html);
    const reports::PreparedReport now = reports::PreparedReport::prepare(
        html, reports::defaultPageLayout(), QString(), reports::PreparedReport::Pages::AllNow);
    EXPECT_EQ(lazy.pageCount(), now.pageCount());
    const int laidOut = lazy.pagesLaidOut();
    EXPECT_LE(laidOut, lazy.pageCount() - 4); // a piece of alike pages left for later

    QTemporaryDir dir;
    std::vector<int> all(static_cast<size_t>(std::max(lazy.pageCount(), now.pageCount())));
    std::iota(all.begin(), all.end(), 1);
    reports::PdfReportPrinter::writePdf(lazy, dir.filePath("lazy.pdf"), all, 1);
    reports::PdfReportPrinter::writePdf(now, dir.filePath("now.pdf"), all, 1);
    auto text = [](const QString& pdf) {
        return testing_support::pdfToText(pdf).split(QLatin1Char('\f'));
    };
    const QStringList a = text(dir.filePath("lazy.pdf")), b = text(dir.filePath("now.pdf"));
    EXPECT_EQ(a.size(), b.size());
    for (qsizetype p = 0; p < std::min(a.size(), b.size()); ++p)
        if (a[p] != b[p]) {
            ADD_FAILURE() << "page " << p + 1 << " differs:\n" << a[p].toStdString() << "\n---\n" << b[p].toStdString();
            break;
        }
    return laidOut;
}

} // namespace

TEST(ReportData, ALongChequeListPrintsTheSameWhetherItsPagesAreLaidOutAtOnceOrWhenPainted) {
    // 1,200 cheques of the firm, one with a name of its unit that is too long for its cell.
    expectTheSamePagesEitherWay(1200, 700);
}

TEST(ReportData, AListOfAlikeRowsToItsEndLeavesAllButItsLastPagesForLater) {
    // Every row alike to the end: the pages after the first slice are left for later in pieces
    // of four, whatever their count, and only the last few pages are laid out at first: for two
    // lists two pages apart, at most a piece's pages more or less.
    const int shorter = expectTheSamePagesEitherWay(1200, 0);
    const int longer = expectTheSamePagesEitherWay(1318, 0);
    EXPECT_LE(std::abs(longer - shorter), 4);
}

TEST(ReportData, TheChequeListKeepsTheStatementsRowsAndOrder) {
    Register r;
    const int other = seedFirm(r.db, "Druga", "160-9-99");
    const int unitC = seedUnit(r.db, other, "Radnja C", "C");
    // Units entered out of order, cheques without a unit, a firm of its own: by the unit, then
    // by id, as the statement's order by the unit leaves them.
    std::vector<int> ids;
    const int units[] = {r.unitB, -1, unitC, r.unitA, r.unitB, r.unitA, -1, unitC, r.unitA, r.unitB};
    for (int i = 0; i < 40; ++i)
        ids.push_back(seedCheque(r.db, {.idFirme = units[i % 10] == unitC ? other : r.firm, .idRadnje = units[i % 10],
                                        .idBanke = r.bank, .iznos = 100.0 + i, .prijem = QDate(2024, 3, 1 + i % 28),
                                        .serBr = QString::number(5000 + i)}));
    ids.push_back(seedCheque(r.db, {.idFirme = r.firm, .idRadnje = r.unitA, .idBanke = r.bank,
                                    .prijem = QDate(2024, 4, 2)})); // received after the period
    std::vector<int> chosen(ids.rbegin(), ids.rend()); // (the list's order does not matter)
    chosen.erase(chosen.begin() + 5);
    r.db.change([&](SQLite::Database& c) {
        c.exec("update cekovi set id_radnje=NULL where id=" + std::to_string(ids[11])); // no unit at all
    });

    auto statementIds = [&](const std::vector<int>& choice) {
        std::vector<std::string> out;
        auto st = r.db.query(reports::printedChequesSql(choice));
        store::bindDate(st, ":dod", kOd);
        store::bindDate(st, ":ddo", kDo);
        while (st.executeStep())
            out.push_back(st.getColumn("id").getString() + "|" + st.getColumn("oznaka").getString());
        return out;
    };
    auto listedIds = [&](const std::vector<int>& choice) {
        const reports::ReportValues v = reports::chequeListValues(r.db, std::nullopt, choice, kOd, kDo, kToday);
        const auto& columns = v.list->columns();
        const auto column = [&](const char* name) {
            return static_cast<int>(std::find(columns.begin(), columns.end(), name) - columns.begin());
        };
        std::vector<std::string> out;
        for (int i = 0; i < v.list->rowCount(); ++i)
            out.push_back(std::string(v.list->value(i, column("id"))) + "|" +
                          std::string(v.list->value(i, column("oznaka"))));
        return out;
    };
    // The list's rows are read one way for a choice of most ids of a span (a whole list) and
    // another way for a few scattered ones; both as the statement has them, with each unit's
    // mark. (A choice twice, in the list's order, and an id of no cheque change nothing.)
    std::vector<int> scattered;
    for (size_t i = 0; i < ids.size(); i += 7)
        scattered.push_back(ids[i]);
    std::vector<int> twice = chosen;
    twice.insert(twice.end(), chosen.begin(), chosen.begin() + 10);
    twice.push_back(ids.back() + 1);
    for (const auto& choice : {chosen, scattered, twice, std::vector<int>{ids[3]}, std::vector<int>{}}) {
        SCOPED_TRACE(choice.size());
        EXPECT_EQ(listedIds(choice), statementIds(choice));
    }
    const std::vector<std::string> expected = statementIds(chosen);
    ASSERT_EQ(expected.size(), 39u);
    const reports::ReportValues v =
        reports::chequeListValues(r.db, std::nullopt, chosen, kOd, kDo, kToday, std::set<std::string>{"ser_br", "rb"});
    ASSERT_TRUE(v.list);
    const reports::RowSet& rows = *v.list;
    ASSERT_EQ(rows.rowCount(), 39);
    const auto& columns = rows.columns();
    auto column = [&](const char* name) {
        return static_cast<int>(std::find(columns.begin(), columns.end(), name) - columns.begin());
    };
    // Only the columns the template prints.
    EXPECT_EQ(columns, (std::vector<std::string>{"ser_br", "rb"}));
    const int rb = column("rb"), serBr = column("ser_br");
    for (int i = 0; i < rows.rowCount(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(rows.value(i, rb), std::to_string(i + 1));
        EXPECT_FALSE(rows.value(i, serBr).empty());
    }
    // Every column when the template's names are not given, in the statement's order.
    const reports::ReportValues all = reports::chequeListValues(r.db, std::nullopt, chosen, kOd, kDo, kToday);
    std::vector<std::string> names;
    {
        auto st = r.db.query(reports::printedChequesSql(chosen));
        for (int i = 0; i < st.getColumnCount(); ++i)
            names.push_back(st.getColumnName(i));
    }
    names.push_back("rb");
    EXPECT_EQ(all.list->columns(), names);
    EXPECT_EQ(str(all.data, "ukupno_kol"), "39");
    EXPECT_TRUE(list(all.data, "frDBDataSet1").empty()); // every firm: no firm in the heading
    const reports::Data d = reports::chequeListData(r.db, r.firm, chosen, kOd, kDo, kToday);
    EXPECT_EQ(list(d, "frDBDataSet2").size(), 39u);
    EXPECT_EQ(str(list(d, "frDBDataSet1").at(0), "naziv"), "Prva");

    // A unit stored as other than a whole number: ordered and marked as the statement does it.
    r.db.change([&](SQLite::Database& c) {
        c.exec("update cekovi set id_radnje='x' where id=" + std::to_string(ids[4]));
        c.exec("update cekovi set id_radnje=" + std::to_string(r.unitA) + ".0 where id=" + std::to_string(ids[6]));
    });
    EXPECT_EQ(listedIds(chosen), statementIds(chosen));
}

// Two cheques of 10.000,00 and 20.000,00 returned together with 150,00 of charges, the first
// then paid to the firm directly: the drawers owe 20.075,00, and every place says so — the list
// (its row, its total and the printed text), the returns of the period, the overview and the
// status line. The list still shows the closed one, with its state and nothing to claim.
TEST(ReportData, TheReturnedListClaimsOnlyOpenCases) {
    struct Serbian {
        Serbian() { QLocale::setDefault(QLocale(QLocale::Serbian, QLocale::LatinScript, QLocale::Serbia)); }
        ~Serbian() { QLocale::setDefault(QLocale::c()); }
    } sr;
    Register r;
    const int paid = r.cheque(10000, r.unitA, QDate(2024, 3, 10));
    const int open = r.cheque(20000, r.unitA, QDate(2024, 3, 11));
    const std::vector<int> spec =
        specs::createSpecifications(r.db, {r.firm, kOd, kDo, r.pm, QDate(2024, 4, 1), QDate(2024, 4, 2)});
    ASSERT_EQ(spec.size(), 1u);
    ASSERT_DOUBLE_EQ(specs::recordReturn(r.db, spec[0], {paid, open}, {QDate(2024, 4, 3), "Nema pokrića", 150, {}}),
                     30000);
    ASSERT_EQ(specs::decide(r.db, {paid}, {specs::Vracen::NaplacenDirektno, QDate(2024, 4, 4), {}}), 1);

    const reports::Data d = reports::returnedListData(r.db, {paid, open}, kToday);
    EXPECT_EQ(str(d, "ukupno_za_naplatu"), "20.075,00");
    EXPECT_EQ(str(d, "ukupno_iznos"), "30.000,00");
    EXPECT_EQ(str(d, "ukupno_troskovi"), "150,00");
    const auto& rows = list(d, "frDBDataSet1");
    ASSERT_EQ(rows.size(), 2u);
    for (const auto& [row, id, claim, stanje] :
         {std::tuple{0, paid, "0,00", "naplaćen 1×"}, std::tuple{1, open, "20.075,00", "vraćen 1×"}}) {
        SCOPED_TRACE(row);
        EXPECT_EQ(str(rows[static_cast<size_t>(row)], "id"), std::to_string(id));
        EXPECT_EQ(str(rows[static_cast<size_t>(row)], "troskovi"), "75,00");
        EXPECT_EQ(str(rows[static_cast<size_t>(row)], "za_naplatu"), claim);
        EXPECT_EQ(str(rows[static_cast<size_t>(row)], "stanje"), stanje);
    }
    const QString html =
        reports::renderTemplate(QStringLiteral(KVARTON_TEMPLATES_DIR "/") + reports::kReturnedTemplate, d);
    EXPECT_TRUE(html.contains(QStringLiteral("Za naplatu od izdavalaca: 20.075,00 RSD"))) << html.toStdString();
    EXPECT_FALSE(html.contains(QStringLiteral("30.150,00"))) << html.toStdString();
    EXPECT_TRUE(html.contains(QStringLiteral("<td>naplaćen 1×</td>"))) << html.toStdString();

    const reports::ReturnsPeriod period = reports::loadReturnsPeriod(r.db, r.firm, QDate(2024, 4, 1), kToday);
    const reports::Data periodData =
        reports::returnsPeriodData(period, QStringLiteral("Prva"), QDate(2024, 4, 1), kToday, kToday);
    EXPECT_EQ(str(periodData, "ukupno_iznos"), "30.000,00");
    EXPECT_EQ(str(periodData, "ukupno_za_naplatu"), "20.075,00");
    EXPECT_TRUE(reports::returnsPeriodCsv(period).contains("\"Ukupno\";\"\";\"2\";\"30.000,00\";\"150,00\";\"20.075,00\""));

    const auto overview =
        overview::dashboardRows(overview::loadDashboard(r.db, r.firm, kToday, kOd, kDo), kOd, kDo);
    EXPECT_EQ(overview[12].second, QStringLiteral("20.075,00 RSD"));

    EXPECT_EQ(specs::claimText(specs::chequeClaim(r.db, open)),
              QStringLiteral("troškovi banke 75,00, za naplatu od izdavaoca 20.075,00 RSD"));
    EXPECT_EQ(specs::claimText(specs::chequeClaim(r.db, paid)),
              QStringLiteral("troškovi banke 75,00, za naplatu od izdavaoca 0,00 RSD (slučaj je zatvoren)"));
}
