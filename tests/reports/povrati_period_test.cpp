// "Povrati u periodu": the returns of a period per drawee bank and reason, their totals to the
// para, the CSV bytes and the printed report.
#include "reports/engine.h"
#include "reports/povratiperiod.h"
#include "store/dates.h"
#include "support/fixture.h"
#include "support/seed.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include "support/hosttools.h"
#include <gtest/gtest.h>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

using namespace testing_support;

namespace {

// The period under test is all of March 2024. kToday is the date the printed report shows after
// "Datum:", checked as "05.04.2024." in the template test.
const QDate kOd(2024, 3, 1), kDo(2024, 3, 31), kToday(2024, 4, 5);

// Serbian number settings for the test's duration.
struct SerbianNumbers {
    // Reports that format numbers with the default locale then write "5.000,20" rather than
    // "5000.2". The test that prints expects these Serbian separators.
    SerbianNumbers() {
        QLocale::setDefault(QLocale(QLocale::Serbian, QLocale::LatinScript, QLocale::Serbia));
    }
    // Restores the C locale, not whatever was set before, so tests that run afterwards see the
    // default numbers.
    ~SerbianNumbers() { QLocale::setDefault(QLocale::c()); }
};

// A return as the return dialog records it; dayPart is the time of day as a fraction.
void seedReturn(store::Database& db, int idCeka, const QDate& datum, std::optional<const char*> razlog,
                double troskovi, double dayPart = 0) {
    // id_spec and br_spec are always 0 here. The report under test groups by cheque, bank and
    // reason, not by specification.
    auto st = db.query("insert into povrati (id_ceka,id_spec,br_spec,datum,razlog,troskovi) "
                       "values (:id,0,0,:datum,:razlog,:troskovi)");
    st.bind(":id", idCeka);
    // The stored day number plus a fraction of a day. The return seeded with 0.75 on kDo must
    // still fall inside a period that ends on kDo, and the one at 0.99 on 29 February must stay
    // outside March.
    st.bind(":datum", store::toStored(datum) + dayPart);
    // A missing reason is bound with no value, and an empty string is bound as given. The first
    // test expects both kinds under "bez razloga".
    if (razlog)
        st.bind(":razlog", *razlog);
    else
        st.bind(":razlog");
    // Charges are seeded as doubles with two decimals. The expected sums are compared exactly, so
    // they only hold if the loader adds in paras.
    st.bind(":troskovi", troskovi);
    st.exec();
}

// Two firms, two banks and a bank that is gone; returns on both edges of March and beyond them,
// a cheque returned twice, charges of one return split 33,34 + 33,33 + 33,33, and the return of
// a deleted cheque.
struct Register {
    TempApp app;
    store::Database db{app.dir().database()};
    // seedFirm and seedBank return the new row ids that cheques refer to.
    int prva = seedFirm(db, "Prva");
    int druga = seedFirm(db, "Druga");
    int bankA = seedBank(db, "Banka A");
    int bankB = seedBank(db, "Banka B");

    // serial is static, so it is shared by every Register and keeps rising across tests in the
    // process. Each cheque therefore gets a serial number unlike any other.
    int cheque(int firm, int bank, double iznos) {
        static int serial = 1;
        return seedCheque(
            db, {.idFirme = firm, .idBanke = bank, .iznos = iznos, .serBr = QString::number(serial++)});
    }

    // In March, Banka A's "Nema pokrića" holds c1 once and c2 twice: 1000 + 2000,10 + 2000,10 =
    // 5000,20, with charges 33,34 + 33,33 + 33,33 = 100. The returns on 29 February and 1 April
    // fall outside the period.
    Register() {
        const int c1 = cheque(prva, bankA, 1000);
        const int c2 = cheque(prva, bankA, 2000.10);
        const int c3 = cheque(prva, bankA, 150);
        const int c4 = cheque(prva, bankB, 250);
        const int c5 = cheque(druga, bankB, 400);
        // Bank 999 is never seeded. Its return is expected under "nepoznata banka".
        const int c6 = cheque(prva, 999, 70);
        // This cheque is deleted below but its return row stays. The expected figures never
        // include its 5000 or its charge of 5, so the loader must drop returns whose cheque is
        // gone.
        const int gone = cheque(prva, bankA, 5000);
        seedReturn(db, c1, kOd, "Nema pokrića", 33.34);
        seedReturn(db, c2, QDate(2024, 3, 10), "Nema pokrića", 33.33);
        seedReturn(db, c2, kDo, "Nema pokrića", 33.33, 0.75); // late on the last day
        seedReturn(db, c3, QDate(2024, 3, 15), "", 0.1);
        seedReturn(db, c4, QDate(2024, 3, 20), std::nullopt, 0.2);
        seedReturn(db, c4, QDate(2024, 2, 29), "Potpis", 9, 0.99); // the day before
        seedReturn(db, c1, QDate(2024, 4, 1), "Potpis", 9);        // the day after
        seedReturn(db, c5, QDate(2024, 3, 12), "Nema pokrića", 0);
        seedReturn(db, c6, QDate(2024, 3, 5), "Potpis", 0);
        seedReturn(db, gone, QDate(2024, 3, 5), "Nema pokrića", 5);
        // The cheque is deleted only after its return is seeded, so the povrati row points at a
        // cheque that no longer exists.
        auto del = db.query("delete from cekovi where id=:id");
        del.bind(":id", gone);
        del.exec();
    }
};

// One row of any of the three groupings, flattened so that gtest can compare whole vectors and
// print the differences.
struct Figures {
    std::string banka, razlog; // banka only for lines and banks, razlog only for lines and reasons
    long long broj;
    double iznos, troskovi;
};
bool operator==(const Figures& a, const Figures& b) {
    // Exact: sums carried in paras land on the same double as the literal.
    return a.banka == b.banka && a.razlog == b.razlog && a.broj == b.broj && a.iznos == b.iznos &&
           a.troskovi == b.troskovi;
}
// Used by gtest to show each row in a failure message.
std::ostream& operator<<(std::ostream& os, const Figures& f) {
    return os << "{" << f.banka << "|" << f.razlog << "|" << f.broj << "|" << f.iznos << "|" << f.troskovi
              << "}";
}

// Any value of which other than "lines" or "banks" yields the reasons.
std::vector<Figures> figures(const reports::ReturnsPeriod& r, const char* which) {
    std::vector<Figures> out;
    if (std::string(which) == "lines")
        for (const auto& l : r.lines)
            out.push_back({l.banka.toStdString(), l.razlog.toStdString(), l.broj, l.iznos, l.troskovi});
    else if (std::string(which) == "banks")
        for (const auto& b : r.banks)
            out.push_back({b.banka.toStdString(), "", b.broj, b.iznos, b.troskovi});
    else
        for (const auto& x : r.reasons)
            out.push_back({"", x.razlog.toStdString(), x.broj, x.iznos, x.troskovi});
    return out;
}

// NFKC also splits other compatibility characters, which plain searches for the expected text
// would otherwise miss.
QString pdfText(const QString& path) {
    // Compatibility forms undone: the PDF holds "fi" as one ligature.
    return testing_support::pdfToText(path).normalized(QString::NormalizationForm_KC);
}

// The report's template filled with the data and printed into a PDF, as text.
QString printed(const reports::Data& data) {
    // KVARTON_TEMPLATES_DIR is a string literal joined to "/" at compile time.
    // reports::kReturnsPeriodTemplate names the file within that folder.
    const QString html = reports::renderTemplate(
        QStringLiteral(KVARTON_TEMPLATES_DIR "/") + reports::kReturnsPeriodTemplate, data);
    const reports::PreparedReport report = reports::PreparedReport::prepare(html);
    QTemporaryDir dir;
    reports::PdfReportPrinter pdf(dir.filePath(QStringLiteral("t.pdf")));
    // Page numbers start at 1, and every page from 1 to pageCount is printed.
    std::vector<int> all;
    for (int i = 1; i <= report.pageCount(); ++i)
        all.push_back(i);
    // An empty printer name, the full page list and one copy. The text is read back from the file
    // the printer reports as last written.
    pdf.print(report, QString(), all, 1);
    return pdfText(pdf.lastFile());
}

// An unreadable file yields empty bytes, so a comparison against the expected CSV fails rather
// than throws.
QByteArray fileBytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

TEST(ReturnsPeriod, GroupsByBankAndReasonWithTotalsToThePara) {
    Register r;
    struct Case {
        const char* name;
        std::optional<int> firm;
        QDate od, do_;
        std::vector<Figures> lines, banks, reasons;
        Figures total;
    };
    // Seven returns in March: Banka A 4 (150 + 5000,20 = 5150,20; 0,1 + 100 = 100,1), Banka B 2
    // (250 + 400), unknown bank 1 (70). The grand total is therefore 7, 5870,20 and 100,30.
    const Case all = {
        "all firms, March",
        std::nullopt,
        kOd,
        kDo,
        {{"Banka A", "bez razloga", 1, 150, 0.1},
         {"Banka A", "Nema pokrića", 3, 5000.2, 100},
         {"Banka B", "bez razloga", 1, 250, 0.2},
         {"Banka B", "Nema pokrića", 1, 400, 0},
         {"nepoznata banka", "Potpis", 1, 70, 0}},
        {{"Banka A", "", 4, 5150.2, 100.1}, {"Banka B", "", 2, 650, 0.2}, {"nepoznata banka", "", 1, 70, 0}},
        {{"", "bez razloga", 2, 400, 0.3}, {"", "Nema pokrića", 4, 5400.2, 100}, {"", "Potpis", 1, 70, 0}},
        {"", "", 7, 5870.2, 100.3}};
    // A firm id of -1 must give exactly the figures of no firm at all.
    Case noFirm = all;
    noFirm.name = "no firm chosen (-1): every firm";
    noFirm.firm = -1;
    // The first firm loses only c5 (Druga, Banka B, 400): 6 returns and 5470,20. Its charges stay
    // at 100,30 because c5's charge is 0.
    const std::vector<Case> cases = {
        all,
        noFirm,
        {"the first firm",
         r.prva,
         kOd,
         kDo,
         {{"Banka A", "bez razloga", 1, 150, 0.1},
          {"Banka A", "Nema pokrića", 3, 5000.2, 100},
          {"Banka B", "bez razloga", 1, 250, 0.2},
          {"nepoznata banka", "Potpis", 1, 70, 0}},
         {{"Banka A", "", 4, 5150.2, 100.1}, {"Banka B", "", 1, 250, 0.2}, {"nepoznata banka", "", 1, 70, 0}},
         {{"", "bez razloga", 2, 400, 0.3}, {"", "Nema pokrića", 3, 5000.2, 100}, {"", "Potpis", 1, 70, 0}},
         {"", "", 6, 5470.2, 100.3}},
        {"the second firm",
         r.druga,
         kOd,
         kDo,
         {{"Banka B", "Nema pokrića", 1, 400, 0}},
         {{"Banka B", "", 1, 400, 0}},
         {{"", "Nema pokrića", 1, 400, 0}},
         {"", "", 1, 400, 0}},
        {"the last day alone, late in the day",
         std::nullopt,
         kDo,
         kDo,
         {{"Banka A", "Nema pokrića", 1, 2000.1, 33.33}},
         {{"Banka A", "", 1, 2000.1, 33.33}},
         {{"", "Nema pokrića", 1, 2000.1, 33.33}},
         {"", "", 1, 2000.1, 33.33}},
        {"a period without returns",
         std::nullopt,
         QDate(2024, 5, 1),
         QDate(2024, 5, 31),
         {},
         {},
         {},
         {"", "", 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The firm is passed as std::optional<int>, so nullopt and -1 are both exercised as "every
        // firm".
        const reports::ReturnsPeriod p = reports::loadReturnsPeriod(r.db, c.firm, c.od, c.do_);
        EXPECT_EQ(figures(p, "lines"), c.lines);
        EXPECT_EQ(figures(p, "banks"), c.banks);
        EXPECT_EQ(figures(p, "reasons"), c.reasons);
        // The total carries no bank or reason, so it is compared with empty strings in those
        // places.
        EXPECT_EQ((Figures{"", "", p.total.broj, p.total.iznos, p.total.troskovi}), c.total);
        // empty() must agree with the lines. The last case, May, has no returns and all-zero
        // totals.
        EXPECT_EQ(p.empty(), c.lines.empty());
    }
}

// Banks and reasons in the Serbian alphabet's order: Č after C and before D, Š after S, Ž last.
TEST(ReturnsPeriod, BanksAndReasonsInTheAlphabetsOrder) {
    TempApp app;
    store::Database db(app.dir().database());
    const int firm = seedFirm(db, "Prva");
    // The banks are seeded out of order, so the expected order can only come from sorting, not
    // from insertion order or ids.
    const char* banks[] = {"Zaječarska banka", "Čačanska banka", "Cvetna banka", "Šabačka banka", "Dunav banka"};
    const char* reasons[] = {"Račun ugašen", "Ček opozvan", "Nema pokrića", "Žiro račun blokiran"};
    int serial = 1;
    for (const char* bank : banks) {
        const int b = seedBank(db, QString::fromUtf8(bank));
        for (const char* reason : reasons) {
            // One cheque per bank and reason: 5 × 4 = 20 returns, each a line of its own.
            const int c = seedCheque(db, {.idFirme = firm, .idBanke = b, .serBr = QString::number(serial++)});
            seedReturn(db, c, QDate(2024, 3, 10), reason, 0);
        }
    }
    const reports::ReturnsPeriod p = reports::loadReturnsPeriod(db, std::nullopt, kOd, kDo);
    // A plain code-point sort would put Č, Š and Ž after Z. These lists expect the Serbian
    // collation instead.
    const QStringList bankOrder = {"Cvetna banka", "Čačanska banka", "Dunav banka", "Šabačka banka", "Zaječarska banka"};
    const QStringList reasonOrder = {"Ček opozvan", "Nema pokrića", "Račun ugašen", "Žiro račun blokiran"};
    QStringList gotBanks, gotReasons, gotLines, expectedLines;
    for (const auto& b : p.banks)
        gotBanks << b.banka;
    for (const auto& x : p.reasons)
        gotReasons << x.razlog;
    for (const auto& l : p.lines)
        gotLines << l.banka + QStringLiteral(" / ") + l.razlog;
    for (const QString& b : bankOrder)
        for (const QString& x : reasonOrder)
            expectedLines << b + QStringLiteral(" / ") + x;
    EXPECT_EQ(gotBanks, bankOrder);
    EXPECT_EQ(gotReasons, reasonOrder);
    EXPECT_EQ(gotLines, expectedLines); // each bank's reasons in the same order
}

TEST(ReturnsPeriodCsv, BytesForExcelAndTheSavedFile) {
    TempApp app;
    store::Database db(app.dir().database());
    const int firm = seedFirm(db, "Prva");
    // The bank name holds double quotes, which the CSV must double inside a quoted field.
    const int jug = seedBank(db, "Banka \"Jug\"");
    const int intesa = seedBank(db, "Intesa");
    // c1 is seeded without serBr, unlike c2 and c3.
    const int c1 = seedCheque(db, {.idFirme = firm, .idBanke = jug, .iznos = 1234.5});
    const int c2 =
        seedCheque(db, {.idFirme = firm, .idBanke = jug, .iznos = 100, .serBr = QStringLiteral("1002")});
    const int c3 =
        seedCheque(db, {.idFirme = firm, .idBanke = intesa, .iznos = 2000, .serBr = QStringLiteral("1003")});
    seedReturn(db, c1, QDate(2024, 3, 4), "Nema pokrića", 10);
    seedReturn(db, c2, QDate(2024, 3, 4), "Potpis", 0.1);
    seedReturn(db, c3, QDate(2024, 3, 8), "Nema pokrića", 0.2);

    // The locale is passed explicitly here, so this test needs no SerbianNumbers.
    const QByteArray csv =
        reports::returnsPeriodCsv(reports::loadReturnsPeriod(db, std::nullopt, kOd, kDo),
                                  QLocale(QLocale::Serbian, QLocale::LatinScript, QLocale::Serbia));
    // The UTF-8 BOM and the "sep=;" line come first, then CRLF line ends and every field quoted,
    // counts included. Za naplatu is the amount plus charges, e.g. 1.234,50 + 10,00 = 1.244,50.
    // Each bank is followed by its subtotal, then come the reasons across all banks, then the
    // grand total 3.334,50 + 10,30 = 3.344,80.
    const QByteArray expected =
        "\xEF\xBB\xBF"
        "sep=;\r\n"
        "Banka;Razlog;Broj čekova;Iznos;Troškovi;Za naplatu\r\n"
        "\"Banka \"\"Jug\"\"\";\"Nema pokrića\";\"1\";\"1.234,50\";\"10,00\";\"1.244,50\"\r\n"
        "\"Banka \"\"Jug\"\"\";\"Potpis\";\"1\";\"100,00\";\"0,10\";\"100,10\"\r\n"
        "\"Banka \"\"Jug\"\"\";\"Ukupno za banku\";\"2\";\"1.334,50\";\"10,10\";\"1.344,60\"\r\n"
        "\"Intesa\";\"Nema pokrića\";\"1\";\"2.000,00\";\"0,20\";\"2.000,20\"\r\n"
        "\"Intesa\";\"Ukupno za banku\";\"1\";\"2.000,00\";\"0,20\";\"2.000,20\"\r\n"
        "\"Sve banke\";\"Nema pokrića\";\"2\";\"3.234,50\";\"10,20\";\"3.244,70\"\r\n"
        "\"Sve banke\";\"Potpis\";\"1\";\"100,00\";\"0,10\";\"100,10\"\r\n"
        "\"Ukupno\";\"\";\"3\";\"3.334,50\";\"10,30\";\"3.344,80\"\r\n";
    EXPECT_EQ(csv, expected);

    const QString path = app.path(QStringLiteral("povrati.csv"));
    // The saved file must hold the same bytes, BOM and CRLF unchanged.
    reports::saveReturnsPeriodCsv(csv, path);
    EXPECT_EQ(fileBytes(path), expected);

    // A folder that does not exist: a message naming the file, and nothing written.
    const QString missing = app.path(QStringLiteral("nema/povrati.csv"));
    // The error is a std::runtime_error whose what() is UTF-8. It starts with a fixed line ending
    // in CRLF and contains the path in native separators.
    try {
        reports::saveReturnsPeriodCsv(csv, missing);
        ADD_FAILURE() << "no error";
    } catch (const std::runtime_error& e) {
        const QString message = QString::fromUtf8(e.what());
        EXPECT_TRUE(message.startsWith(QStringLiteral("CSV fajl nije moguće sačuvati:\r\n"))) << e.what();
        EXPECT_TRUE(message.contains(QDir::toNativeSeparators(missing))) << e.what();
    }
    // Neither the file nor its folder may be created by the failed save.
    EXPECT_FALSE(QFile::exists(missing));
}

TEST(ReturnsPeriodTemplate, PrintsTheFiguresOrSaysThereAreNone) {
    SerbianNumbers sr;
    Register r;

    // No firm name is passed here, which must print "Sve firme". A name, as in the cases below,
    // prints "Firma: <name>".
    const QString text = printed(reports::returnsPeriodData(
        reports::loadReturnsPeriod(r.db, std::nullopt, kOd, kDo), std::nullopt, kOd, kDo, kToday));
    // From the figures below: Banka A's total claimed is 2.100,10 + 150,10 = 2.250,20. "Nema
    // pokrića" across banks is 2.100,10 + 400,00 = 2.500,10. The grand total is 2.250,20 + 650,20
    // + 70,00 = 2.970,40.
    for (const char* s :
         {"POVRATI ČEKOVA U PERIODU", "Datum: 05.04.2024.", "od 01.03.2024. do 31.03.2024.", "Sve firme",
          "Banka: Banka A", "Banka: nepoznata banka", "Po razlozima",
          // Banka A, Nema pokrića: the cheque returned twice counts twice, but is claimed once,
          // and the first cheque's amount is claimed with its later return, in April.
          "5.000,20", "2.100,10",
          // Banka A's subtotal, the reason across the banks, the grand total.
          "5.150,20", "100,10", "2.250,20", "5.400,20", "2.500,10", "5.870,20", "100,30", "2.970,40"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(s))) << s << "\n" << text.toStdString();
    // With returns present, the "none" message must not be printed.
    EXPECT_FALSE(text.contains(QStringLiteral("Nema povrata u periodu.")));

    // The widest figures stay whole beside a long bank name.
    reports::ReturnsPeriod wide;
    // Six ten-letter words of 11 characters each, trimmed to 65 characters.
    const QString name = QStringLiteral("Wwwwwwwwww ").repeated(6).trimmed();
    // Built by hand, bypassing the loader. The last figure of each row is the amount plus charges
    // (99999999,99 × 2 = 199999999,98), as a claimed sum would be.
    wide.lines = {{name, name, 9999, 99999999.99, 99999999.99, 199999999.98}};
    wide.banks = {{name, 9999, 99999999.99, 99999999.99, 199999999.98}};
    wide.reasons = {{name, 9999, 99999999.99, 99999999.99, 199999999.98}};
    wide.total = {9999, 99999999.99, 99999999.99, 199999999.98};
    const QString wideText =
        printed(reports::returnsPeriodData(wide, QStringLiteral("Prva"), kOd, kDo, kToday));
    for (const char* s : {"Firma: Prva", "9999", "99.999.999,99", "199.999.999,98"})
        EXPECT_TRUE(wideText.contains(QString::fromUtf8(s))) << s << "\n" << wideText.toStdString();

    // The second firm has no returns in May. The template then prints its message and leaves out
    // the section by reasons.
    const QString none = printed(reports::returnsPeriodData(
        reports::loadReturnsPeriod(r.db, r.druga, QDate(2024, 5, 1), QDate(2024, 5, 31)),
        QStringLiteral("Druga"), QDate(2024, 5, 1), QDate(2024, 5, 31), kToday));
    for (const char* s : {"Nema povrata u periodu.", "od 01.05.2024. do 31.05.2024.", "Firma: Druga"})
        EXPECT_TRUE(none.contains(QString::fromUtf8(s))) << s << "\n" << none.toStdString();
    EXPECT_FALSE(none.contains(QStringLiteral("Po razlozima")));
}
