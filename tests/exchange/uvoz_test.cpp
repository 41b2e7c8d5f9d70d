// The cheque import: header, amount and date rules, the lookups, every row of an openpyxl workbook
// of cases, the insert in one transaction, the program's own template, and the window through the
// scripted Ui.
#include "app/pocetna.h"
#include "exchange/uvoz.h"
#include "exchange/uvoz_ui.h"
#include "exchange/xlsxreader.h"
#include "store/dates.h"
#include "support/fixture.h"
#include "support/seed.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <SQLiteCpp/Statement.h>
#include <gtest/gtest.h>
#include <map>
#include <xlsxwriter.h>

using namespace testing_support;
using namespace exchange;

namespace {

// Resolves a workbook in the tests' data/xlsx folder. For example, dataPath("uvoz-slucajevi.xlsx")
// gives <source dir>/data/xlsx/uvoz-slucajevi.xlsx. QT_TESTCASE_SOURCEDIR is pasted as a string
// literal, so it must be defined when this file is compiled.
QString dataPath(const char* name) { return QStringLiteral(QT_TESTCASE_SOURCEDIR "/data/xlsx/") + QLatin1String(name); }

// This is the exact error text for a sheet whose required columns are not all found. Both the
// logic test and the window test compare against this one constant, so the two cannot drift apart.
const QString kNedostajuKolone = QStringLiteral(
    "Nedostaju obavezne kolone. Koristite dugme \u201ESačuvaj šablon\u201C za ispravan raspored.");

// The register the workbooks of tests/data/xlsx/uvoz-*.xlsx are made for.
struct Register {
    // Members are initialised in declaration order. The temporary app folder must exist before the
    // database opens inside it, and every seed below needs the open database.
    TempApp app;
    store::Database db{app.dir().database()};
    // Each seed returns the new row's id. The tests compare looked-up ids against these fields
    // rather than against fixed numbers.
    int acme = seedFirm(db, "ACME D.O.O.");
    int beta = seedFirm(db, "Beta");
    int sabac = seedFirm(db, "Šabac promet");
    int intesa = seedBank(db, "Banka Intesa");
    int p01 = seedUnit(db, beta, "Prodavnica 1", "P01");
    // This one cheque already in the register gives the workbook's " ab-100 " row a serial number
    // that is taken. It also makes the register start with one cheque, so every cheques() == 1
    // check means nothing was written.
    int postojeci = seedCheque(db, {.idFirme = acme, .idBanke = intesa, .serBr = "AB-100"});

    // Counts every row in cekovi, including the seeded cheque.
    int cheques() { return count(db, "cekovi"); }
};

// A workbook written with libxlsxwriter: every non-empty text a text cell.
void writeWorkbook(const QString& path, const std::vector<std::vector<std::string>>& rows) {
    // ASSERT_ macros in a void function return from it early, so a failed create or close stops
    // the write without crashing later steps.
    lxw_workbook* wb = workbook_new(QFile::encodeName(path).constData());
    ASSERT_NE(wb, nullptr);
    lxw_worksheet* ws = workbook_add_worksheet(wb, "Cekovi");
    // Empty strings are skipped, so those cells stay absent rather than becoming empty text cells.
    // This matches the blank hint cells of the program's template.
    for (size_t r = 0; r < rows.size(); ++r)
        for (size_t c = 0; c < rows[r].size(); ++c)
            if (!rows[r][c].empty())
                worksheet_write_string(ws, static_cast<lxw_row_t>(r), static_cast<lxw_col_t>(c), rows[r][c].c_str(),
                                       nullptr);
    // libxlsxwriter builds the file only on close. Until this call succeeds, nothing readable
    // exists at the path.
    ASSERT_EQ(workbook_close(wb), LXW_NO_ERROR);
}

// The program's template, saved and read back, with rows appended from row 3 on.
void writeFilledTemplate(const QString& path, const std::vector<std::vector<std::string>>& rows) {
    // The template is written first and read back, so the header and hint rows come from the
    // program itself and not from a copy here. With two template rows (0 and 1), the appended rows
    // start at index 2, which is spreadsheet row 3.
    SacuvajSablon(path);
    const XlsxSheet sablon = readFirstSheet(path);
    std::vector<std::vector<std::string>> all;
    for (int r = 0; r <= sablon.lastRow(); ++r) {
        all.emplace_back();
        for (int c = 0; c <= sablon.lastColumn(); ++c)
            all.back().push_back(sablon.text(r, c).toStdString());
    }
    // The saved template is then overwritten as a whole by writeWorkbook, with the original cells
    // followed by the new rows.
    all.insert(all.end(), rows.begin(), rows.end());
    writeWorkbook(path, all);
}

// A template row: firm, unit, bank, serial, account, received, due, amount, realized.
std::vector<std::string> red(const std::string& firma, const std::string& serial, const std::string& iznos = "100,00") {
    // The unit and account are left blank and the dates and bank are fixed, so only the firm,
    // serial and amount vary. The default "100,00" is what the preview later shows as "100.00".
    return {firma, "", "Banka Intesa", serial, "", "01.03.2024.", "15.03.2024.", iznos, "NE"};
}

// Builds an XlsxSheet in memory, so ProveriRedove can be tested without a file. As in
// writeWorkbook, an empty string produces no cell at all, and each row keeps its own index r.
XlsxSheet sheetOf(const std::vector<std::vector<QString>>& rows) {
    XlsxSheet s;
    for (int r = 0; r < static_cast<int>(rows.size()); ++r) {
        XlsxRow row{r, {}};
        for (int c = 0; c < static_cast<int>(rows[static_cast<size_t>(r)].size()); ++c) {
            const QString& t = rows[static_cast<size_t>(r)][static_cast<size_t>(c)];
            if (!t.isEmpty())
                row.cells.push_back({r, c, XlsxCellKind::Text, t, 0, QDate(), t});
        }
        s.rows.push_back(row);
    }
    return s;
}

// Collects the display text of every column in one model row, in column order.
QStringList rowTexts(const QAbstractItemModel* m, int row) {
    QStringList out;
    for (int c = 0; c < m->columnCount(); ++c)
        out << m->index(row, c).data().toString();
    return out;
}

} // namespace

TEST(UvozLogic, NormalizujTekst) {
    // Spaces, tabs, dots, underscores and control characters are dropped. Only A-Z are lowercased,
    // and the lowercase č, ć, š, ž become c, s, z. Capitals outside A-Z stay as they are, so
    // "DOSPEĆA" keeps its Ć and "Đak" keeps its Đ.
    const std::pair<const char*, const char*> cases[] = {
        {"  Ser. broj\t", "serbroj"},
        {"serijski_broj", "serijskibroj"},
        {"Broj računa", "brojracuna"},
        {"Datum dospeća", "datumdospeca"},
        {"DATUM DOSPEĆA", "datumdospeĆa"}, // capitals beyond A-Z keep their case
        {"Đak žuti šal", "Đakzutisal"},
        {"\x01 X \x1f", "x"},
        {"", ""},
    };
    // The streamed input names the failing case in gtest's message.
    for (const auto& [in, out] : cases)
        EXPECT_EQ(NormalizujTekst(QString::fromUtf8(in)), QString::fromUtf8(out)) << in;
}

TEST(UvozLogic, RecognisedHeaders) {
    // Headers are matched after NormalizujTekst. "DATUM DOSPEĆA" normalises to "datumdospeĆa",
    // which is not the lowercase form the due-date column expects, so it is not recognised. An
    // unrelated header such as "Napomena" maps to no column.
    const std::pair<const char*, std::optional<UvozKolona>> cases[] = {
        {"Naziv firme", UvozKolona::Firma},        {"POSLOVNA JEDINICA", UvozKolona::Jedinica},
        {"Naziv_Banke", UvozKolona::Banka},        {"Ser. broj", UvozKolona::SerijskiBroj},
        {"serijski_broj", UvozKolona::SerijskiBroj}, {"Br. računa", UvozKolona::BrojRacuna},
        {"Datum prijema", UvozKolona::DatumPrijema}, {"datum dospeća", UvozKolona::DatumDospeca},
        {"DATUM DOSPEĆA", std::nullopt},           {" IZNOS ", UvozKolona::Iznos},
        {"Realizovan", UvozKolona::Realizovano},   {"Napomena", std::nullopt},
    };
    for (const auto& [header, kolona] : cases)
        EXPECT_EQ(kolonaZaZaglavlje(NormalizujTekst(QString::fromUtf8(header))), kolona) << header;
}

TEST(UvozLogic, Amounts) {
    // With both separators present, the later one is the decimal mark, so "1.234.567,89" gives
    // 1234567.89. A single separator is always decimal, so "1.234" is 1.234, not 1234. A repeated
    // separator with no other one ("1.234.567"), an inner space, infinities, NaN and overflowing
    // exponents such as "1e999" are rejected.
    const std::pair<const char*, std::optional<double>> cases[] = {
        {"1.234,56", 1234.56}, {"1,234.56", 1234.56}, {"1234,56", 1234.56}, {" 1234.56 ", 1234.56},
        {"1.234", 1.234},      {"1,234", 1.234},      {"0", 0.0},           {"-5", -5.0},
        {"1.234.567,89", 1234567.89}, {"1,234,567.89", 1234567.89},         {"1e+20", 1e20},
        {"abc", std::nullopt}, {"", std::nullopt},    {"1.234.567", std::nullopt}, {"12 345", std::nullopt},
        {"inf", std::nullopt}, {"nan", std::nullopt}, {"1e999", std::nullopt}, {"-", std::nullopt},
    };
    for (const auto& [text, value] : cases)
        EXPECT_EQ(procitajIznos(QString::fromUtf8(text)), value) << text;
}

TEST(UvozLogic, TextDates) {
    // The C locale leaves only the fixed day.month.year form. US English adds its short format, so
    // "3/5/24" can be read as month/day/two-digit year.
    const QLocale c = QLocale::c(), us(QLocale::English, QLocale::UnitedStates);
    const struct {
        const char* text;
        QLocale system;
        QDate date;
    } cases[] = {
        {"05.03.2024", c, QDate(2024, 3, 5)},   {"05.03.2024.", c, QDate(2024, 3, 5)},
        {" 5.3.2024 ", c, QDate(2024, 3, 5)},   {"31.02.2024", c, QDate()},
        {"2024-03-05", c, QDate()},             {"rubbish", c, QDate()},
        {"", c, QDate()},                       {"05.03.24", c, QDate()},
        {"3/5/24", us, QDate(2024, 3, 5)},      {"3/5/99", us, QDate(1999, 3, 5)}, // the system's short format
    };
    // value_or(QDate()) turns "no date" into an invalid QDate, so a single comparison covers both
    // accepted and rejected texts.
    for (const auto& k : cases)
        EXPECT_EQ(datumIzTeksta(QString::fromUtf8(k.text), k.system).value_or(QDate()), k.date) << k.text;
}

// The looked-up text and the stored value are both compared trimmed, and only A-Z are compared
// without case. This is the same rule as SQLite's NOCASE.
TEST(UvozLogic, NadjiIdComparesAsTheDatabaseDoes) {
    Register r;
    // The stored code carries its own padding, so "p02" can only match it if the stored side is
    // trimmed as well.
    const int razmak = seedUnit(r.db, r.beta, "Prodavnica 2", "  P02 ");
    const struct {
        const char* table;
        const char* column;
        const char* text;
        int id;
    } cases[] = {
        {"firme", "naziv", "  acme d.o.o. ", r.acme},
        {"firme", "naziv", "šabac promet", 0}, // only A-Z are compared without case
        {"firme", "naziv", "ŠABAC PROMET", r.sabac},
        {"firme", "naziv", "   ", 0},
        {"firme", "naziv", "", 0},
        {"banke", "naziv", "BANKA INTESA", r.intesa},
        {"radnje", "oznaka", "p02", razmak},
        {"cekovi", "ser_br", "ab-100", r.postojeci},
        {"firme", "naziv", "x' or '1'='1", 0},
    };
    for (const auto& k : cases)
        EXPECT_EQ(NadjiId(r.db, k.table, k.column, QString::fromUtf8(k.text)), k.id) << k.table << " " << k.text;
    // A table name that is not a plain identifier is refused with an exception, before any query
    // runs.
    EXPECT_THROW(NadjiId(r.db, "firme; drop table firme", "naziv", QStringLiteral("x")), std::invalid_argument);
}

TEST(UvozCases, EveryRowOfTheOpenpyxlWorkbook) {
    Register r;
    // Every data row of the workbook is read and checked against the seeded register in one call.
    // The result is in workbook order, which is the order of expected below.
    const TUvozRedovi rows = UcitajExcel(r.db, dataPath("uvoz-slucajevi.xlsx"));

    const QDate prijem(2024, 3, 1), dospece(2024, 3, 15);
    // The defaults describe a row with nothing wrong: amount 1000, not realized, received 1 March
    // and due 15 March 2024. Each case overrides only the fields it changes.
    struct Expect {
        QString greska;
        double iznos = 1000;
        bool realizovano = false;
        QDate dospece = QDate(2024, 3, 15);
        QDate prijem = QDate(2024, 3, 1);
    };
    const QString mora = QStringLiteral("Iznos mora biti veći od nule");
    // There are 36 expected rows, and 15 of them carry an error text. A row with an error still
    // keeps whatever amount and dates could be read; for example "datum-t3" keeps its amount 1000
    // and gets an invalid due date.
    const std::vector<std::pair<QString, Expect>> expected = {
        {"iznos-t1", {"", 1234.56}},
        {"iznos-t2", {"", 1234.56}},
        {"iznos-t3", {"", 1234.56}},
        {"iznos-t4", {"", 1.234}},
        {"iznos-t5", {"", 1.234}},
        {"iznos-t6", {mora, 0}},
        {"iznos-t7", {mora, -5}},
        {"iznos-t8", {"Neispravan iznos", 0}},
        {"iznos-n1", {"", 1234.56}},
        {"iznos-n2", {mora, 0}},
        {"iznos-n3", {mora, -5}},
        {"iznos-prazan", {"Neispravan iznos", 0}},
        {"datum-t1", {"", 1000, false, QDate(2024, 3, 5)}},
        {"datum-t2", {"", 1000, false, QDate(2024, 3, 5)}},
        {"datum-t3", {"Neispravan datum dospeća", 1000, false, QDate()}},
        {"prijem-prazan", {"Neispravan datum prijema", 1000, false, dospece, QDate()}},
        {"prijem-tekst", {"", 1000, false, dospece, prijem}},
        {"real-DA", {"", 1000, true}},
        {"real-Da", {"", 1000, true}},
        {"real-X", {"", 1000, true}},
        {"real-1", {"", 1000, true}},
        {"real-TRUE", {"", 1000, true}},
        {"real-NE", {"", 1000, false}},
        {"real-0", {"", 1000, false}},
        {"firma-razmaci", {""}},
        {"firma-sabac", {"Firma ne postoji"}},
        {"firma-nema", {"Firma ne postoji"}},
        {"firma-nema-datum", {"Neispravan datum dospeća", 1000, false, QDate()}}, // the later check's text
        {"banka-nema", {"Banka ne postoji"}},
        {"jedinica", {""}},
        {"jedinica-nema", {"Jedinica ne postoji"}},
        {" ab-100 ", {"Serijski broj već postoji"}},
        {"AB-100", {"Firma ne postoji"}}, // without a firm the serial number is not looked up
        {"DVA-1", {""}},
        {"DVA-1", {""}}, // the same serial twice in the workbook is no problem
        {"123456", {""}},
    };
    // The hint row and the row whose serial number is blanks are left out.
    ASSERT_EQ(rows.size(), expected.size());
    // The rows are compared by position, so a missing or extra row in the workbook shifts every
    // later case. The ASSERT_EQ on the sizes above guards this.
    for (size_t i = 0; i < rows.size(); ++i) {
        const TUvozRed& row = rows[i];
        const auto& [serial, e] = expected[i];
        SCOPED_TRACE(serial.toStdString());
        EXPECT_EQ(row.SerijskiBroj, serial); // as read, not trimmed
        EXPECT_EQ(row.Greska, e.greska);
        EXPECT_DOUBLE_EQ(row.Iznos, e.iznos);
        EXPECT_EQ(row.Realizovano, e.realizovano);
        EXPECT_EQ(row.DatumDospeca, e.dospece);
        EXPECT_EQ(row.DatumPrijema, e.prijem);
        // Every row of this workbook carries the same account number. The check also shows the
        // account is read even when other fields fail.
        EXPECT_EQ(row.BrojRacuna, QStringLiteral("160-0000000123456-54"));
        // Every "firma-" case except "firma-razmaci" has an unknown firm, as does "AB-100". Those
        // rows get firm id 0. All the other rows resolve to ACME.
        const bool bezFirme = serial.startsWith(QLatin1String("firma-")) ? serial != "firma-razmaci" : serial == "AB-100";
        EXPECT_EQ(row.IdFirme, bezFirme ? 0 : r.acme);
        // The bank id is 0 only on the row whose error is the unknown bank. A row failing for
        // another reason still has its bank looked up.
        EXPECT_EQ(row.IdBanke, row.Greska == "Banka ne postoji" ? 0 : r.intesa);
        // Only the "jedinica" row names a known unit. Rows without a unit and the unknown-unit row
        // both keep id 0.
        EXPECT_EQ(row.IdRadnje, serial == "jedinica" ? r.p01 : 0);
    }
    // Index 24 is "firma-razmaci", and index 29 is "jedinica" with its unit text " p01 ". The firm
    // and unit texts are kept exactly as read, padding and case included, even though the lookups
    // matched them.
    EXPECT_EQ(rows[24].Firma, QStringLiteral("  acme d.o.o.  "));
    EXPECT_EQ(rows[29].Jedinica, QStringLiteral(" p01 "));

    // If any row has an error, the summary counts rows and errors and forbids the import. Here
    // that is 36 rows and 15 errors.
    const UvozSazetak s = sazetakRedova(rows);
    EXPECT_EQ(s.tekst, QStringLiteral("Učitano redova: 36 | Grešaka: 15 \u2014 uvoz nije dozvoljen dok se greške ne isprave."));
    EXPECT_FALSE(s.uvoziDozvoljen);
}

TEST(UvozCases, HeadersMissingOrTwice) {
    Register r;
    // try/catch is used instead of EXPECT_THROW so that the message of the thrown UvozError can be
    // compared too.
    try {
        UcitajExcel(r.db, dataPath("uvoz-velika-slova.xlsx"));
        ADD_FAILURE() << "read without an error";
    } catch (const UvozError& e) {
        EXPECT_EQ(e.message(), kNedostajuKolone);
    }
    // An empty sheet has no header row at all, and it fails the same way as a sheet missing
    // required columns.
    EXPECT_THROW(ProveriRedove(r.db, XlsxSheet{}), UvozError);
    // Of two amount columns the one further right counts; a sheet of headers alone has no rows.
    const XlsxSheet twice = sheetOf({{"Iznos", "Firma", "Banka", "Serijski broj", "Datum dospeća", "iznos"},
                                     {"1", "Beta", "Banka Intesa", "S-1", "15.03.2024.", "2,5"}});
    // The first row is the header row, so one data row remains. Its amount "2,5" from the
    // right-hand "iznos" column gives 2.5; the left "Iznos" value "1" is ignored.
    const TUvozRedovi rows = ProveriRedove(r.db, twice);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_DOUBLE_EQ(rows[0].Iznos, 2.5);
    EXPECT_EQ(rows[0].DatumPrijema, QDate(2024, 3, 15)); // no receipt column: the due date
    // A workbook with headers and no data gives an empty list rather than an error.
    EXPECT_TRUE(UcitajExcel(r.db, dataPath("uvoz-bez-podataka.xlsx")).empty());
}

TEST(UvozWrite, InsertsEveryRowAsStoredInOneGo) {
    Register r;
    // This workbook holds two correct rows, BP-1 and BP-2, and has no receipt column. Two rows
    // from the case workbook are added to cover the realized flag and a unit.
    TUvozRedovi rows = UcitajExcel(r.db, dataPath("uvoz-bez-prijema.xlsx"));
    for (const TUvozRed& row : UcitajExcel(r.db, dataPath("uvoz-slucajevi.xlsx")))
        if (row.Greska.isEmpty() && (row.SerijskiBroj == "real-DA" || row.SerijskiBroj == "jedinica"))
            rows.push_back(row);
    ASSERT_EQ(rows.size(), 4u);
    // When there are no errors, the summary gives the count of correct rows and does not carry the
    // warning suffix.
    ASSERT_EQ(sazetakRedova(rows).tekst, QStringLiteral("Učitano redova: 4 | Ispravnih: 4 | Grešaka: 0"));
    UpisiCekove(r.db, rows);

    // Selecting ids above the seeded cheque's id and ordering by id returns exactly the new
    // cheques, in the order they were inserted.
    auto st = r.db.query("select id_firme, id_radnje, id_banke, iznos, d_prijema, d_dospeca, ser_br, br_rn, "
                         "realizovano, id_spec, d_realizacije is null from cekovi where id > ? order by id");
    st.bind(1, r.postojeci);
    // Dates are compared in their stored numeric form, the same conversion the insert uses.
    const double mar1 = store::toStored(QDate(2024, 3, 1)), mar15 = store::toStored(QDate(2024, 3, 15));
    const struct {
        int firma, radnja;
        double iznos, prijem, dospece;
        const char* serial;
        const char* racun;
        int real;
    } expected[] = {
        {r.acme, 0, 1500, store::toStored(QDate(2024, 4, 10)), store::toStored(QDate(2024, 4, 10)), "BP-1", "", 0},
        {r.beta, 0, 2500.5, store::toStored(QDate(2024, 4, 20)), store::toStored(QDate(2024, 4, 20)), "BP-2", "", 0},
        {r.acme, 0, 1000, mar1, mar15, "real-DA", "160-0000000123456-54", 1},
        {r.acme, r.p01, 1000, mar1, mar15, "jedinica", "160-0000000123456-54", 0},
    };
    for (const auto& e : expected) {
        SCOPED_TRACE(e.serial);
        ASSERT_TRUE(st.executeStep());
        EXPECT_EQ(st.getColumn(0).getInt(), e.firma);
        EXPECT_EQ(st.getColumn(1).getInt(), e.radnja);
        EXPECT_EQ(st.getColumn(2).getInt(), r.intesa);
        EXPECT_DOUBLE_EQ(st.getColumn(3).getDouble(), e.iznos);
        EXPECT_DOUBLE_EQ(st.getColumn(4).getDouble(), e.prijem);
        EXPECT_DOUBLE_EQ(st.getColumn(5).getDouble(), e.dospece);
        EXPECT_STREQ(st.getColumn(6).getText(), e.serial);
        EXPECT_STREQ(st.getColumn(7).getText(), e.racun);
        EXPECT_EQ(st.getColumn(8).getInt(), e.real);
        // Each imported cheque gets id_spec 0 and a null realization date, whatever its realized
        // flag.
        EXPECT_EQ(st.getColumn(9).getInt(), 0);
        EXPECT_EQ(st.getColumn(10).getInt(), 1);
    }
    // No row beyond the four expected ones was written.
    EXPECT_FALSE(st.executeStep());
}

TEST(UvozWrite, AFailureWritesNothing) {
    Register r;
    const TUvozRedovi rows = UcitajExcel(r.db, dataPath("uvoz-bez-prijema.xlsx"));
    // The trigger aborts only the second row. BP-1 has already been inserted by then in the same
    // call.
    r.db.conn().exec("create trigger odbij before insert on cekovi when new.ser_br='BP-2' "
                     "begin select raise(abort, 'odbijeno'); end");
    EXPECT_THROW(UpisiCekove(r.db, rows), std::exception);
    // One cheque (the seeded one) means BP-1's insert was rolled back too. The closed transaction
    // shows no transaction is left open after the failure.
    EXPECT_EQ(r.cheques(), 1);
    EXPECT_FALSE(r.db.inTransaction());

    // Rows with a problem are refused before anything is written.
    TUvozRedovi withProblem = rows;
    // The serial is renamed away from BP-2, so the trigger cannot be what stops this call. The
    // refusal must come from the row's error text, before any insert, which is why BP-1 is absent
    // too.
    withProblem[1].SerijskiBroj = QStringLiteral("BP-3");
    withProblem[1].Greska = QStringLiteral("Firma ne postoji");
    EXPECT_THROW(UpisiCekove(r.db, withProblem), UvozError);
    EXPECT_EQ(r.cheques(), 1);
}

TEST(UvozSablon, TheTemplateAsWrittenAndFilledImportsItsOneRow) {
    Register r;
    const QString path = r.app.path(QStringLiteral("sablon.xlsx"));
    {
        // Junk bytes are written first, so the checks below prove that saving replaces an existing
        // file instead of failing or appending.
        QFile old(path); // an existing file is replaced
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("staro");
    }
    SacuvajSablon(path);
    const XlsxSheet s = readFirstSheet(path);
    EXPECT_EQ(s.name, QStringLiteral("Cekovi"));
    // The template has a header row and a hint row, indices 0 and 1, with nine columns, indices 0
    // to 8.
    EXPECT_EQ(s.lastRow(), 1);
    EXPECT_EQ(s.lastColumn(), 8);
    const char* const expected[2][9] = {
        {"Firma", "Jedinica", "Banka", "Serijski broj", "Broj računa", "Datum prijema", "Datum dospeća", "Iznos",
         "Realizovano"},
        {"Naziv firme", "Oznaka jedinice", "Naziv banke", "", "", "dd.mm.yyyy.", "dd.mm.yyyy.", "0,00", "NE"},
    };
    for (int row = 0; row < 2; ++row)
        for (int col = 0; col < 9; ++col) {
            // find gives no cell for the blank serial and account hints. Those are compared as
            // empty text. Every cell that is present, including "0,00", must be stored as text.
            const XlsxCell* c = s.find(row, col);
            const QString text = QString::fromUtf8(expected[row][col]);
            EXPECT_EQ(c ? c->text : QString(), text) << row << "," << col;
            if (c) {
                EXPECT_EQ(c->kind, XlsxCellKind::Text) << row << "," << col;
            }
        }
    // Hidden files are listed as well. Exactly one "sablon" file means the save leaves no other
    // file beside the template.
    EXPECT_EQ(QDir(r.app.dir().dir()).entryList(QDir::Files | QDir::Hidden).filter(QStringLiteral("sablon")),
              QStringList{QStringLiteral("sablon.xlsx")});

    writeFilledTemplate(path, {red("Beta", "T-1", "1.250,00")});
    // Only the appended row is imported, so the header and hint rows are not read as data.
    // "1.250,00" becomes 1250.
    const TUvozRedovi rows = UcitajExcel(r.db, path);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].Greska, QString());
    EXPECT_EQ(rows[0].IdFirme, r.beta);
    EXPECT_DOUBLE_EQ(rows[0].Iznos, 1250);

    // A folder that does not exist: a message, and no file anywhere.
    const QString bad = r.app.path(QStringLiteral("nema/sablon.xlsx"));
    // The save is expected to throw with a readable prefix. The file must not be created anywhere,
    // not even partly.
    try {
        SacuvajSablon(bad);
        ADD_FAILURE() << "saved";
    } catch (const std::runtime_error& e) {
        EXPECT_TRUE(QString::fromUtf8(e.what()).startsWith(QStringLiteral("Šablon nije moguće sačuvati"))) << e.what();
    }
    EXPECT_FALSE(QFile::exists(bad));
}

TEST(UvozForm, FilesThatCannotBeImported) {
    Register r;
    const QString notXlsx = r.app.path(QStringLiteral("tekst.xlsx"));
    {
        QFile f(notXlsx);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("ovo nije radna sveska");
    }
    const struct {
        QString path;
        const char* kind;
        QString text;
    } cases[] = {
        {notXlsx, "error", QStringLiteral("Fajl nije ispravna Excel (XLSX) radna sveska.")},
        {dataPath("uvoz-velika-slova.xlsx"), "error", kNedostajuKolone},
        {dataPath("uvoz-bez-podataka.xlsx"), "message", QStringLiteral("Excel fajl nema podatke za uvoz.")},
    };
    // Each case uses a fresh ScriptedUi, so every case records exactly two items: the open dialog,
    // then a single error or message.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        ScriptedUi ui;
        ui.files.push_back(c.path);
        // The import returns false whenever nothing was imported. A null parent is enough because
        // the dialogs are scripted.
        EXPECT_FALSE(UvozCekova(nullptr, r.db, ui));
        ASSERT_EQ(ui.shown.size(), 2u);
        EXPECT_EQ(ui.shown[0].caption, QStringLiteral("Izaberite Excel fajl za uvoz"));
        EXPECT_EQ(ui.shown[1].kind, QLatin1String(c.kind));
        EXPECT_EQ(ui.shown[1].text, c.text);
        if (ui.shown[1].kind == "error") {
            EXPECT_EQ(ui.shown[1].caption, QStringLiteral("Uvoz nije moguć"));
        }
    }
    // Cancelled at the open dialog: nothing more.
    ScriptedUi ui;
    EXPECT_FALSE(UvozCekova(nullptr, r.db, ui));
    EXPECT_EQ(ui.texts(), QStringList{QString()});
    EXPECT_EQ(r.cheques(), 1);
}

TEST(UvozForm, AWorkbookWithProblemsIsShownAndCannotBeImported) {
    Register r;
    const QString path = r.app.path(QStringLiteral("tri.xlsx"));
    // The three rows are a correct one, one with an unknown firm ("Nema"), and one whose amount
    // "abc" cannot be read. That gives 2 errors out of 3.
    writeFilledTemplate(path, {red("Beta", "T-1"), red("Nema", "T-2"), red("Beta", "T-3", "abc")});
    ScriptedUi ui;
    ui.files.push_back(path);
    bool checked = false;
    // The scripted Ui calls this in place of showing the window modally. The returned code becomes
    // the dialog's result.
    ui.dialogs.push_back([&](QDialog& d) -> int {
        auto& f = dynamic_cast<TUvozForm&>(d);
        EXPECT_EQ(f.windowTitle(), QStringLiteral("Uvoz čekova iz Excel-a"));
        EXPECT_EQ(f.size(), QSize(1000, 540));
        EXPECT_EQ(f.Sazetak->text(),
                  QStringLiteral("Učitano redova: 3 | Grešaka: 2 \u2014 uvoz nije dozvoljen dok se greške ne isprave."));
        EXPECT_TRUE(f.Sazetak->font().bold());
        // In the 1000×540 window, the grid starts at (16, 56) and is 960×370. The buttons sit on a
        // row at y 450.
        EXPECT_EQ(f.Pregled->geometry(), QRect(16, 56, 960, 370));
        EXPECT_FALSE(f.Uvezi->isEnabled());
        EXPECT_EQ(f.SacuvajSablonBtn->geometry().topLeft(), QPoint(16, 450));
        EXPECT_EQ(f.Uvezi->geometry().topLeft(), QPoint(760, 450));
        EXPECT_EQ(f.Otkazi->geometry().topLeft(), QPoint(870, 450));
        EXPECT_EQ(f.Otkazi->width(), 100);

        const QAbstractItemModel* m = f.Pregled->model();
        QStringList headers;
        for (int c = 0; c < m->columnCount(); ++c)
            headers << m->headerData(c, Qt::Horizontal).toString() + QLatin1Char(' ') +
                           QString::number(f.Pregled->horizontalHeader()->sectionSize(c));
        EXPECT_EQ(headers, QStringList({"Firma 185", "Jedinica 110", "Banka 170", "Serijski broj 115",
                                        "Datum dospeća 100", "Iznos 90", "Status 170"}));
        // Stops before indexing rows that are not there, so a wrong row count gives one failure
        // rather than a crash.
        if (m->rowCount() != 3) {
            ADD_FAILURE() << m->rowCount() << " rows";
            return QDialog::Rejected;
        }
        // The preview shows the due date as dd.MM.yyyy. with a trailing dot and the amount with a
        // point and two decimals. Its last column is the status, which is empty for a correct row.
        EXPECT_EQ(rowTexts(m, 0), QStringList({"Beta", "", "Banka Intesa", "T-1", "15.03.2024.", "100.00", ""}));
        EXPECT_EQ(rowTexts(m, 1).last(), QStringLiteral("Firma ne postoji"));
        EXPECT_EQ(rowTexts(m, 2).last(), QStringLiteral("Neispravan iznos"));
        // Rows with a problem are marked over their whole width.
        for (int row = 0; row < 3; ++row)
            for (int c = 0; c < m->columnCount(); ++c)
                EXPECT_EQ(m->index(row, c).data(Qt::BackgroundRole).value<QColor>(),
                          row == 0 ? QColor() : QColor::fromRgb(kUvozGreskaPozadina))
                    << row << "," << c;

        // The window grows: the grid with it, the buttons below it at the right.
        f.show();
        // The window grows 100 pixels in height. The grid grows by the same 100 (370 to 470), and
        // the buttons move down by 100 (450 to 550), so they stay anchored to the bottom.
        f.resize(1000, 640);
        EXPECT_EQ(f.Pregled->geometry(), QRect(16, 56, 960, 470));
        EXPECT_EQ(f.Otkazi->geometry().topLeft(), QPoint(870, 550));

        f.Uvezi->click(); // disabled: nothing happens
        // Escape rejects and closes the window, so the import reports nothing imported.
        QTest::keyClick(&f, Qt::Key_Escape);
        EXPECT_FALSE(f.isVisible());
        checked = true;
        return f.result();
    });
    EXPECT_FALSE(UvozCekova(nullptr, r.db, ui));
    EXPECT_TRUE(checked);
    // With errors present, the confirmation question is never asked.
    EXPECT_TRUE(ui.ofKind("ask").empty());
    EXPECT_EQ(r.cheques(), 1);
}

TEST(UvozForm, ImportAfterConfirmation) {
    Register r;
    ScriptedUi ui;
    ui.files.push_back(dataPath("uvoz-bez-prijema.xlsx"));
    // The answers are consumed in order: No for the first click of Uvezi, then Yes for the second.
    ui.answers = {QMessageBox::No, QMessageBox::Yes};
    ui.dialogs.push_back([&](QDialog& d) -> int {
        auto& f = dynamic_cast<TUvozForm&>(d);
        EXPECT_EQ(f.Sazetak->text(), QStringLiteral("Učitano redova: 2 | Ispravnih: 2 | Grešaka: 0"));
        EXPECT_TRUE(f.Uvezi->isEnabled());
        // Answering No keeps the window open. Its result is still Rejected and no cheque is
        // written.
        f.Uvezi->click(); // No: the window stays, nothing is written
        EXPECT_EQ(f.result(), QDialog::Rejected);
        EXPECT_EQ(r.cheques(), 1);
        f.Uvezi->click();
        return f.result();
    });
    EXPECT_TRUE(UvozCekova(nullptr, r.db, ui));
    const auto asked = ui.ofKind("ask");
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked[1].caption, QStringLiteral("Uvoz čekova"));
    // The question states how many rows will be written, here the 2 rows of the workbook.
    EXPECT_EQ(asked[1].text, QStringLiteral("Biće upisana 2 čeka. Nastaviti?"));
    EXPECT_EQ(asked[1].buttons, QMessageBox::Yes | QMessageBox::No);
    // The seeded cheque plus the two imported ones makes 3.
    EXPECT_EQ(r.cheques(), 3);
    EXPECT_TRUE(ui.ofKind("error").empty());
}

TEST(UvozForm, AFailedInsertIsReportedAndTheWindowStaysOpen) {
    Register r;
    ScriptedUi ui;
    ui.files.push_back(dataPath("uvoz-bez-prijema.xlsx"));
    ui.answers = {QMessageBox::Yes};
    ui.dialogs.push_back([&](QDialog& d) -> int {
        auto& f = dynamic_cast<TUvozForm&>(d);
        // The trigger is created after the rows have been checked, so the window enables the
        // import and the failure only happens during the insert.
        r.db.conn().exec("create trigger odbij before insert on cekovi when new.ser_br='BP-2' "
                         "begin select raise(abort, 'odbijeno'); end");
        f.Uvezi->click();
        EXPECT_EQ(f.result(), QDialog::Rejected);
        // The error text joins a fixed prefix to the database's own message, here the trigger's
        // 'odbijeno'.
        EXPECT_EQ(ui.texts(QStringLiteral("error")),
                  QStringList{QStringLiteral("Uvoz nije uspeo, ništa nije upisano: odbijeno")});
        // After the failure the window stays open (Rejected). Cancel has to close it.
        f.Otkazi->click();
        return f.result();
    });
    EXPECT_FALSE(UvozCekova(nullptr, r.db, ui));
    // BP-1 was rolled back along with the failing BP-2.
    EXPECT_EQ(r.cheques(), 1);
}

TEST(UvozForm, SavesTheTemplateAndStaysOpen) {
    Register r;
    const QString path = r.app.path(QStringLiteral("moj-sablon.xlsx"));
    ScriptedUi ui;
    // The first file answers the open dialog and the second answers the template's save dialog.
    ui.files = {dataPath("uvoz-bez-prijema.xlsx"), path};
    ui.dialogs.push_back([&](QDialog& d) -> int {
        auto& f = dynamic_cast<TUvozForm&>(d);
        f.SacuvajSablonBtn->click();
        // Saving the template neither closes nor disables the import window.
        EXPECT_TRUE(f.isEnabled());
        return f.result();
    });
    EXPECT_FALSE(UvozCekova(nullptr, r.db, ui));
    // The scripted save dialog records the proposed file name, the filter and the default suffix
    // it was given.
    EXPECT_EQ(ui.saveProposed, QStringLiteral("sablon-za-uvoz-cekova.xlsx"));
    EXPECT_EQ(ui.saveFilter, QStringLiteral("Excel fajl (*.xlsx)"));
    EXPECT_EQ(ui.saveSuffix, QStringLiteral("xlsx"));
    EXPECT_EQ(ui.texts(QStringLiteral("message")), QStringList{QStringLiteral("Šablon je sačuvan.")});
    // The chosen file holds the template, whose fourth header cell is the serial number column.
    EXPECT_EQ(readFirstSheet(path).text(0, 3), QStringLiteral("Serijski broj"));
}

TEST(UvozForm, TheMainWindowsButtonImportsAndReloadsItsLists) {
    MainWindowFixture f;
    app::TPocetna& w = f.w();
    seedFirm(f.db(), "ACME D.O.O.");
    seedFirm(f.db(), "Beta");
    seedBank(f.db(), "Banka Intesa");
    // The firm filter is on this tab.
    w.Stranice->setCurrentWidget(w.TabSheet3);
    // There are three entries: the "<sve>" entry plus the two seeded firms, read before any
    // import.
    ASSERT_EQ(w.cbFirma->count(), 3); // "<sve>" and the firms, loaded before the import

    // Cancelled at the file dialog: nothing else happens.
    f.ui.clear();
    // nullopt answers the file dialog as cancelled. No message follows.
    f.ui.files.push_back(std::nullopt);
    w.UveziExcel->click();
    EXPECT_EQ(f.ui.ofKind("message").size(), 0u);

    // This firm is seeded after the filter was filled. It can only appear in the filter if a
    // successful import reloads the lists.
    seedFirm(f.db(), "Nova firma"); // the filter lists are reloaded after an import
    f.ui.files.push_back(dataPath("uvoz-bez-prijema.xlsx"));
    f.ui.answers = {QMessageBox::Yes};
    f.ui.dialogs.push_back([](QDialog& d) {
        auto& form = dynamic_cast<TUvozForm&>(d);
        form.Uvezi->click();
        return form.result();
    });
    w.UveziExcel->click();
    // On failure, every recorded text is printed, joined, to show what was displayed instead.
    ASSERT_EQ(f.ui.ofKind("message").size(), 1u) << f.ui.texts().join(" | ").toStdString();
    EXPECT_EQ(f.ui.last().text, QStringLiteral("Čekovi su uspešno uvezeni."));
    // There are now four entries: "<sve>", the three firms, and "Nova firma", which proves the
    // reload.
    EXPECT_EQ(w.cbFirma->count(), 4);
    EXPECT_EQ(f.ui.ofKind("error").size(), 0u);
}

// A click on a header sorts what the preview shows; the rows are imported in the workbook's
// order all the same.
TEST(UvozForm, ThePreviewSortsAndTheImportKeepsTheWorkbooksOrder) {
    Register r;
    ScriptedUi ui;
    // The form is built directly and filled with setRedovi, with no workbook or import run, so
    // only the preview's sorting is tested.
    TUvozForm f(r.db, ui);
    TUvozRedovi rows;
    for (const auto& [serial, iznos] : {std::pair{"T-1", 100.0}, {"T-2", 5.0}, {"T-3", 20.0}}) {
        TUvozRed red;
        red.Firma = QStringLiteral("Beta");
        red.SerijskiBroj = QString::fromLatin1(serial);
        red.Iznos = iznos;
        rows.push_back(red);
    }
    f.setRedovi(rows);
    f.show();
    // The header's section geometry is only valid once the window is on screen. The click position
    // below depends on it.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&f));
    QHeaderView* h = f.Pregled->horizontalHeader();
    // The point is the centre of the header of column 5, the amount column.
    const QPoint iznos(h->sectionViewportPosition(5) + h->sectionSize(5) / 2, h->height() / 2);
    const QAbstractItemModel* m = f.Pregled->model();
    auto shown = [m](int c) {
        QStringList out;
        for (int row = 0; row < m->rowCount(); ++row)
            out << m->index(row, c).data().toString();
        return out;
    };
    // The first click sorts ascending by amount: 5, 20, 100. This moves the serial numbers with
    // their rows.
    QTest::mouseClick(h->viewport(), Qt::LeftButton, Qt::NoModifier, iznos);
    EXPECT_EQ(shown(5), QStringList({"5.00", "20.00", "100.00"}));
    EXPECT_EQ(shown(3), QStringList({"T-2", "T-3", "T-1"}));
    // The second click on the same header reverses the order.
    QTest::mouseClick(h->viewport(), Qt::LeftButton, Qt::NoModifier, iznos);
    EXPECT_EQ(shown(3), QStringList({"T-1", "T-3", "T-2"}));
    QStringList imported;
    // Redovi() still gives the rows in the order they were set, whatever the preview's sort order.
    for (const TUvozRed& red : f.Redovi())
        imported << red.SerijskiBroj;
    EXPECT_EQ(imported, QStringList({"T-1", "T-2", "T-3"}));
}
