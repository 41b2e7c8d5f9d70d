// The cheque list exported as CSV, XLSX and PDF: the bytes against reference files, the PDFs
// through qpdf and pdftotext, the workbook read back by openpyxl, and what a failed or
// cancelled export leaves behind.
#include "exchange/exportcommon.h"
#include "exchange/exports.h"
#include "store/dates.h"
#include "store/errors.h"
#include "store/format.h"
#include "support/fixture.h"
#include "support/seed.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <csignal>
#include "support/hosttools.h"
#include <gtest/gtest.h>
#include <random>
#ifndef _WIN32
#include <sys/resource.h>
#endif

using namespace testing_support;

namespace {

QByteArray bytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QByteArray reference(const char* name) {
    const QByteArray b = bytes(QStringLiteral(QT_TESTCASE_SOURCEDIR "/data/") + QLatin1String(name));
    EXPECT_FALSE(b.isEmpty()) << name;
    return b;
}

// Serbian number settings for the test's duration.
struct SerbianNumbers {
    SerbianNumbers() {
        QLocale::setDefault(QLocale(QLocale::Serbian, QLocale::LatinScript, QLocale::Serbia));
    }
    ~SerbianNumbers() { QLocale::setDefault(QLocale::c()); }
};

struct ProcessRun {
    int exitCode = -1;
    QString out;
};
ProcessRun run(const QString& program, const QStringList& args) {
    const testing_support::ToolRun t = testing_support::runHostTool(program, args);
    return {t.exitCode, QString::fromUtf8(t.out + t.err)};
}

void setNull(store::Database& db, int id, const char* column) {
    db.conn().exec(std::string("update cekovi set ") + column + "=NULL where id=" + std::to_string(id));
}

// The register behind izvoz-cekovi.csv: a firm name with a comma, one with quotes, a cheque
// of a deleted firm without a due date and realized flag, two cheques due on the same day.
struct CsvRegister {
    int alfa = 0, beta = 0;
};
CsvRegister seedCsvRegister(store::Database& db) {
    CsvRegister r;
    r.alfa = seedFirm(db, "Alfa, d.o.o.");
    r.beta = seedFirm(db, "Beta \"Plus\"");
    const int bank = seedBank(db, "Banka");
    const int c3 = [&] {
        seedCheque(db, {.idFirme = r.alfa,
                        .idBanke = bank,
                        .iznos = 1234.5,
                        .dospece = QDate(2024, 3, 15),
                        .serBr = "1001",
                        .brRn = "160-0000000123456-54"});
        seedCheque(db, {.idFirme = r.beta,
                        .idBanke = bank,
                        .iznos = 1000000,
                        .dospece = QDate(2024, 3, 10),
                        .serBr = "AB\"12",
                        .brRn = "205-0000000000001-11",
                        .realizovano = true});
        return seedCheque(db,
                          {.idFirme = 99, .idBanke = bank, .iznos = 0.5, .serBr = "X;Y", .brRn = "1;2\n3"});
    }();
    setNull(db, c3, "d_dospeca");
    setNull(db, c3, "realizovano");
    seedCheque(db, {.idFirme = r.alfa,
                    .idBanke = bank,
                    .iznos = 0,
                    .dospece = QDate(2024, 3, 10),
                    .serBr = "Čačak-ž",
                    .brRn = "",
                    .realizovano = true});
    seedCheque(db, {.idFirme = r.alfa,
                    .idBanke = bank,
                    .iznos = 987654321.987,
                    .dospece = QDate(2024, 3, 15),
                    .serBr = "7",
                    .brRn = "160-1"});
    return r;
}

// The cheques behind the PDF references: due dates out of id order with ties, a serial with a
// backslash and a parenthesis and no due date (5), an amount in millions (13), Serbian letters (27).
void seedPdfCheques(store::Database& db, int firm, int bank, int n) {
    db.change([&](SQLite::Database&) {
        for (int i = 1; i <= n; ++i) {
            ChequeSeed c{.idFirme = firm,
                         .idBanke = bank,
                         .iznos = i * 1234.5,
                         .dospece = QDate(2024, 1, 1).addDays(i * 7 % 40),
                         .serBr = QString::asprintf("S%03d", i),
                         .brRn = QString::asprintf("160-%013d-54", i),
                         .realizovano = i % 3 == 0};
            if (i == 5)
                c.serBr = "\\(7";
            if (i == 13)
                c.iznos = 1234567.891;
            if (i == 27)
                c.serBr = "Šifra)ž";
            const int id = seedCheque(db, c);
            if (i == 5)
                setNull(db, id, "d_dospeca");
        }
    });
}

QStringList leftovers(const QString& dir) {
    return QDir(dir).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
}

} // namespace

// ---------------------------------------------------------------------------------------------
// CSV

TEST(ExportCsv, AllFirmsMatchTheReference) {
    SerbianNumbers sr;
    TempApp app;
    store::Database db(app.dir().database());
    seedCsvRegister(db);
    const QByteArray expected = reference("izvoz-cekovi.csv");
    for (std::optional<int> all : {std::optional<int>(), std::optional<int>(-1), std::optional<int>(0)}) {
        const QString path = app.path("cekovi.csv");
        EXPECT_EQ(exchange::SnimiCSV(db, all, path), exchange::ExportResult::Saved);
        EXPECT_EQ(bytes(path), expected);
    }
    EXPECT_EQ(exchange::csvBytes(exchange::exportRows(db, std::nullopt)), expected);
}

TEST(ExportCsv, OneFirmOnlyAndAFirmWithoutCheques) {
    TempApp app;
    store::Database db(app.dir().database());
    const CsvRegister r = seedCsvRegister(db);
    const int empty = seedFirm(db, "Prazna");

    std::vector<std::string> serials;
    for (const exchange::ExportRow& row : exchange::exportRows(db, r.alfa))
        serials.push_back(row.serBr);
    EXPECT_EQ(serials, (std::vector<std::string>{"Čačak-ž", "1001", "7"})); // by due date, then id

    const QString path = app.path("prazna.csv");
    exchange::SnimiCSV(db, empty, path);
    EXPECT_EQ(bytes(path), QByteArray("\xEF\xBB\xBFsep=;\r\nFirma;Serijski broj;Broj računa;Datum dospeća;"
                                      "Iznos;Status\r\n"));
}

TEST(ExportCsv, Fields) {
    for (const auto& [text, field] : std::vector<std::pair<std::string, std::string>>{
             {"AB\"12", "\"AB\"\"12\""}, {"", "\"\""}, {"\"", "\"\"\"\""}, {"a;b\r\nc", "\"a;b\r\nc\""}})
        EXPECT_EQ(exchange::csvPolje(text), field) << text;
}

// The quick amount and date texts must be exactly the program's own ("#,##0.00", "dd.mm.yyyy.").
TEST(ExportCells, AmountsAndDatesAsTheProgramWritesThem) {
    std::mt19937 rng(5);
    std::vector<double> values = {0,       0.005,  0.004999, -0.004, 0.125, 0.375, 2.675, 1.005,
                                  999.995, 1234.5, -1234.5,  1e6,    1e15,  -1e15, 1e20,  123456789012.345};
    std::uniform_real_distribution<double> wide(-1e9, 1e9);
    for (int i = 0; i < 2000; ++i) {
        values.push_back(wide(rng));
        values.push_back(std::round(wide(rng)) / 1000); // many exact ties after rounding to cents
    }
    for (const QLocale& locale :
         {QLocale::c(), QLocale(QLocale::Serbian, QLocale::LatinScript, QLocale::Serbia),
          QLocale(QLocale::French), QLocale(QLocale::German, QLocale::Switzerland),
          QLocale(QLocale::Hindi, QLocale::India), QLocale(QLocale::Arabic, QLocale::Egypt)}) {
        const exchange::detail::AmountFormatter f(locale);
        for (double v : values) {
            std::string s;
            f.append(s, v);
            ASSERT_EQ(QString::fromStdString(s), store::formatAmount(v, locale))
                << locale.name().toStdString() << " " << v;
        }
    }
    for (double t : {0.0, 1.0, 45366.0, 45366.75, 45366.999, -1.5, -693593.0, -693594.0, 2958465.0, 3000000.0,
                     60.0, 61.0}) {
        std::string s;
        exchange::detail::appendDate(s, t);
        EXPECT_EQ(QString::fromStdString(s), store::formatDate(t)) << t;
    }
}

// ---------------------------------------------------------------------------------------------
// PDF

TEST(ExportPdf, TextOfCells) {
    for (const auto& [in, out] : std::vector<std::pair<std::string, std::string>>{
             {"Đorđević (Čačak)", "Dordevic \\(Cacak\\)"},
             {"\\(7", "\\\\\\(7"},
             {"čČćĆžŽšŠđĐ", "cCcCzZsSdD"},
             {"a)b\\", "a\\)b\\\\"},
             {"Über ü 1.234,50 RSD", "Über ü 1.234,50 RSD"}}) // other letters stay UTF-8
        EXPECT_EQ(exchange::pdfTekst(in), out) << in;
}

TEST(ExportPdf, NoneTwentySixAndTwentySevenChequesMatchTheReferences) {
    SerbianNumbers sr;
    struct Case {
        const char* reference;
        int cheques;
        bool oneFirm;     // the firm of the cheques chosen, or all firms
        QStringList seen; // what pdftotext reads
    };
    const Case cases[] = {
        {"izvoz-pregled-0.pdf",
         0,
         true,
         {"Firma: Dordevic (Cacak)", "Nema unetih cekova za izabranu firmu.", "Strana 1 od 1"}},
        {"izvoz-pregled-26.pdf", 26, false, {"Firma:", "S026", "Strana 1 od 1", "32.097,00 RSD"}},
        {"izvoz-pregled-27.pdf",
         27,
         true,
         {"Strana 1 od 2", "Strana 2 od 2", "bez datuma", "\\(7", "1.234.567,89 RSD", "Sifra)z",
          "Realizovan"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reference);
        TempApp app;
        store::Database db(app.dir().database());
        const int other = seedFirm(db, "Druga");
        const int firm = seedFirm(db, "Đorđević (Čačak)");
        seedCheque(db, {.idFirme = other, .idBanke = 1, .serBr = "DRUGA"}); // never in the one-firm files
        if (!c.oneFirm)
            db.conn().exec("delete from cekovi");
        seedPdfCheques(db, firm, seedBank(db, "Banka"), c.cheques);

        const QString path = app.path("pregled.pdf");
        const std::optional<int> id = c.oneFirm ? std::optional<int>(firm) : std::optional<int>(-1);
        EXPECT_EQ(exchange::SnimiPDF(db, id, "Đorđević (Čačak)", path), exchange::ExportResult::Saved);
        const QByteArray expected = reference(c.reference);
        EXPECT_EQ(bytes(path), expected);
        EXPECT_EQ(exchange::pdfBytes(exchange::exportRows(db, id, exchange::ExportColumns::WithoutFirm),
                                     c.oneFirm ? "Đorđević (Čačak)" : ""),
                  expected);

        const ProcessRun check = run("qpdf", {"--check", testing_support::hostPath(path)});
        EXPECT_EQ(check.exitCode, 0) << check.out.toStdString();
        EXPECT_TRUE(check.out.contains("No syntax or stream encoding errors found"))
            << check.out.toStdString();
        const ProcessRun text = run("pdftotext", {"-layout", testing_support::hostPath(path), "-"});
        EXPECT_EQ(text.exitCode, 0) << text.out.toStdString();
        EXPECT_FALSE(text.out.contains("DRUGA"));
        for (const QString& s : c.seen)
            EXPECT_TRUE(text.out.contains(s)) << s.toStdString() << "\n" << text.out.toStdString();
    }
}

// ---------------------------------------------------------------------------------------------
// XLSX

namespace {

// Every cell of the workbook as openpyxl reads it: "A1|type|value|number format", and the sheets.
const char* const kReadWorkbook = R"(
import sys, openpyxl
wb = openpyxl.load_workbook(sys.argv[1])
print('sheets|' + '|'.join(wb.sheetnames))
ws = wb.worksheets[0]
for row in ws.iter_rows():
    for c in row:
        if c.value is None:
            continue
        v = c.value.isoformat() if hasattr(c.value, 'isoformat') else repr(c.value)
        print('%s|%s|%s|%s' % (c.coordinate, type(c.value).__name__, v, c.number_format))
)";

QStringList readWorkbook(const QString& path) {
    const ProcessRun r = run("/usr/bin/python3", {"-c", QString::fromUtf8(kReadWorkbook), testing_support::hostPath(path)});
    EXPECT_EQ(r.exitCode, 0) << r.out.toStdString();
    return r.out.split('\n', Qt::SkipEmptyParts);
}

} // namespace

TEST(ExportXlsx, TypedCellsReadBackByOpenpyxl) {
    TempApp app;
    store::Database db(app.dir().database());
    const int firm = seedFirm(db, "Čačak d.o.o.");
    const int bank = seedBank(db, "Banka");
    seedCheque(db, {.idFirme = firm,
                    .idBanke = bank,
                    .iznos = 1234.5,
                    .dospece = QDate(2024, 3, 15),
                    .serBr = "1001",
                    .brRn = "160-1",
                    .realizovano = true});
    const int undated =
        seedCheque(db, {.idFirme = firm, .idBanke = bank, .iznos = 2000, .serBr = "0042", .brRn = "160-2"});
    setNull(db, undated, "d_dospeca");
    const int orphan = seedCheque(db, {.idFirme = 77,
                                       .idBanke = bank,
                                       .iznos = 0.1,
                                       .dospece = QDate(2025, 1, 2),
                                       .serBr = "X",
                                       .brRn = "160-3"});
    setNull(db, orphan, "realizovano");

    const QString path = app.path("cekovi.xlsx");
    EXPECT_EQ(exchange::SnimiXLSX(db, std::nullopt, path, QDateTime(QDate(2024, 5, 6), QTime(7, 8, 59))),
              exchange::ExportResult::Saved);
    EXPECT_EQ(readWorkbook(path).join('\n').toStdString(),
              (QStringList{"sheets|Čekovi", "A1|str|'Firma'|General", "B1|str|'Serijski broj'|General",
                           "C1|str|'Broj računa'|General", "D1|str|'Datum dospeća'|General",
                           "E1|str|'Iznos (RSD)'|General", "F1|str|'Status'|General",
                           // no due date: first, and no D cell at all
                           "A2|str|'Čačak d.o.o.'|General", "B2|str|'0042'|General", "C2|str|'160-2'|General",
                           "E2|int|2000|0.00" /* a whole number reads back as int */,
                           "F2|str|'Nerealizovan'|General", "A3|str|'Čačak d.o.o.'|General",
                           "B3|str|'1001'|General", "C3|str|'160-1'|General",
                           "D3|datetime|2024-03-15T00:00:00|dd.mm.yyyy.", "E3|float|1234.5|0.00",
                           "F3|str|'Realizovan'|General",
                           // a deleted firm: no firm text
                           "B4|str|'X'|General", "C4|str|'160-3'|General",
                           "D4|datetime|2025-01-02T00:00:00|dd.mm.yyyy.", "E4|float|0.1|0.00",
                           "F4|str|'Nerealizovan'|General", "A6|str|'Izvezeno: 06.05.2024. 07:08'|General"})
                  .join('\n')
                  .toStdString());

    // No cheques of a firm: the header, an empty row, the moment of the export.
    const int empty = seedFirm(db, "Prazna");
    exchange::SnimiXLSX(db, empty, path, QDateTime(QDate(2024, 12, 31), QTime(23, 59)));
    const QStringList cells = readWorkbook(path);
    ASSERT_EQ(cells.size(), 8);
    EXPECT_EQ(cells.last(), "A3|str|'Izvezeno: 31.12.2024. 23:59'|General");
}

TEST(ExportXlsx, ColumnsAreWideEnoughForTheirValues) {
    // A spreadsheet shows "###" for a date or an amount wider than its column, and cuts names:
    // every column is as wide as its widest value or caption, with a margin; a very long name
    // does not make a column wider than 60 characters.
    TempApp app;
    store::Database db(app.dir().database());
    const int firm = seedFirm(db, "Mega Market Šumadija DOO Čačak");
    const int other = seedFirm(db, QString(200, QLatin1Char('W')));
    const int bank = seedBank(db, "Banka");
    seedCheque(db, {.idFirme = firm, .idBanke = bank, .iznos = 99999999.99, .dospece = QDate(2024, 12, 31),
                    .serBr = "962293210001", .brRn = "160-0000987436341-54"});
    seedCheque(db, {.idFirme = other, .idBanke = bank, .iznos = 1, .dospece = QDate(2024, 1, 1)});
    const QString path = app.path("cekovi.xlsx");
    ASSERT_EQ(exchange::SnimiXLSX(db, std::nullopt, path, QDateTime(QDate(2024, 5, 6), QTime(7, 8))),
              exchange::ExportResult::Saved);
    const ProcessRun r = run("/usr/bin/python3",
                             {"-c", QStringLiteral("import sys, openpyxl\n"
                                                   "ws = openpyxl.load_workbook(sys.argv[1]).worksheets[0]\n"
                                                   "print(' '.join('%s=%d' % (c, int(ws.column_dimensions[c].width))"
                                                   " for c in 'ABCDEF'))\n"),
                              testing_support::hostPath(path)});
    ASSERT_EQ(r.exitCode, 0) << r.out.toStdString();
    // Firma: 60 at most; the serial 12 digits, the account 20 characters; the date's caption
    // (13) is wider than dd.mm.yyyy.; -99999999.99 (12); "Nerealizovan" (12).
    EXPECT_EQ(r.out.trimmed().toStdString(), "A=60 B=15 C=22 D=15 E=14 F=14");
}

TEST(ExportXlsx, BrokenAndOverlongTextsStillMakeAWorkbookExcelOpens) {
    const auto repeat = [](const std::string& s, int n) {
        std::string out;
        for (int i = 0; i < n; ++i)
            out += s;
        return out;
    };
    TempApp app;
    store::Database db(app.dir().database());
    const int firm = seedFirm(db, "Firma");
    const int bank = seedBank(db, "Banka");
    const int c = seedCheque(db, {.idFirme = firm, .idBanke = bank, .dospece = QDate(2024, 3, 15)});
    // Left by another program: invalid bytes of every kind, a control byte, texts over a cell's 32,767 characters
    // (one of two-byte letters, one that would end inside a surrogate pair).
    db.conn().exec("update firme set naziv=CAST(X'4DC328FF6B2001C080EDA080F4908080E282' AS TEXT)");
    db.conn().exec("update cekovi set ser_br=substr(replace(hex(zeroblob(20000)),'0','š'),1,40000), "
                   "br_rn=CAST(X'" + std::string(32766 * 2, '6') /* 'f' */ + "F09F9880' AS TEXT) where id=" +
                   std::to_string(c));

    const QString path = app.path("cekovi.xlsx");
    EXPECT_EQ(exchange::SnimiXLSX(db, std::nullopt, path, QDateTime(QDate(2024, 5, 6), QTime(7, 8))),
              exchange::ExportResult::SavedTextsCut);
    const ProcessRun r = run("/usr/bin/python3",
                             {"-c", QStringLiteral("import sys, openpyxl\n"
                                                   "ws = openpyxl.load_workbook(sys.argv[1]).worksheets[0]\n"
                                                   "print(ascii(ws['A2'].value))\n"
                                                   "print(len(ws['B2'].value), set(ws['B2'].value))\n"
                                                   "print(len(ws['C2'].value), set(ws['C2'].value))\n"
                                                   "print(ws['A4'].value)\n"),
                              testing_support::hostPath(path)});
    ASSERT_EQ(r.exitCode, 0) << r.out.toStdString();
    // The control byte is written in the format's escape, which openpyxl leaves as it is.
    // Then an overlong form, a surrogate, a code above U+10FFFF and a cut sequence: U+FFFD per byte.
    EXPECT_EQ(r.out.toStdString(), "'M\\ufffd(\\ufffdk _x0001_" + repeat("\\ufffd", 11) + "'\n"
                                   "32767 {'š'}\n"
                                   "32766 {'f'}\n"
                                   "Izvezeno: 06.05.2024. 07:08\n");

    // Texts that fit are written as they are and the result says nothing was cut.
    db.conn().exec("update cekovi set ser_br='1001', br_rn='160-1'");
    EXPECT_EQ(exchange::SnimiXLSX(db, std::nullopt, path, QDateTime(QDate(2024, 5, 6), QTime(7, 8))),
              exchange::ExportResult::Saved);
}

TEST(ExportXlsx, CharactersXmlForbidsNeverReachTheSheet) {
    // Each class XML 1.0 forbids, in a firm's name, a serial and an account: control characters
    // (written in the format's _xHHHH_ escape, which openpyxl leaves as it is), U+FFFE and U+FFFF
    // (replaced by U+FFFD). Tab, line feed and carriage return are allowed and kept.
    TempApp app;
    store::Database db(app.dir().database());
    const int firm = seedFirm(db, "Firma");
    const int bank = seedBank(db, "Banka");
    const int c = seedCheque(db, {.idFirme = firm, .idBanke = bank, .dospece = QDate(2024, 3, 15)});
    db.conn().exec("update firme set naziv='A'||char(1)||'B'||char(11)||'C'||char(31)||'D'||char(9)||'E'");
    db.conn().exec("update cekovi set ser_br='S'||char(65534)||'T', br_rn='R'||char(65535)||char(10)||'N' "
                   "where id=" + std::to_string(c));
    const QString path = app.path("cekovi.xlsx");
    EXPECT_EQ(exchange::SnimiXLSX(db, std::nullopt, path, QDateTime(QDate(2024, 5, 6), QTime(7, 8))),
              exchange::ExportResult::Saved);
    const ProcessRun r = run("/usr/bin/python3",
                             {"-c", QStringLiteral("import sys, openpyxl\n"
                                                   "ws = openpyxl.load_workbook(sys.argv[1]).worksheets[0]\n"
                                                   "print(ascii([ws['A2'].value, ws['B2'].value, ws['C2'].value]))\n"),
                              testing_support::hostPath(path)});
    ASSERT_EQ(r.exitCode, 0) << r.out.toStdString();
    EXPECT_EQ(r.out.toStdString(), "['A_x0001_B_x000B_C_x001F_D\\tE', 'S\\ufffdT', 'R\\ufffd\\nN']\n");
}

// ---------------------------------------------------------------------------------------------
// Failures and cancelling leave nothing half written under the chosen name.

namespace {

using Writer =
    std::function<exchange::ExportResult(store::Database&, const QString&, const exchange::Progress&)>;
struct Format {
    const char* name;
    Writer write;
};
const Format kFormats[] = {
    {"csv", [](store::Database& db, const QString& p,
               const exchange::Progress& pr) { return exchange::SnimiCSV(db, std::nullopt, p, pr); }},
    {"xlsx",
     [](store::Database& db, const QString& p, const exchange::Progress& pr) {
         return exchange::SnimiXLSX(db, std::nullopt, p, QDateTime(QDate(2024, 1, 1), QTime(0, 0)), pr);
     }},
    {"pdf",
     [](store::Database& db, const QString& p, const exchange::Progress& pr) {
         return exchange::SnimiPDF(db, std::nullopt, QString(), p, pr);
     }},
};

void seedMany(store::Database& db, int n) {
    const int firm = seedFirm(db, "Firma");
    const int bank = seedBank(db, "Banka");
    db.change([&](SQLite::Database&) {
        for (int i = 0; i < n; ++i)
            seedCheque(db, {.idFirme = firm,
                            .idBanke = bank,
                            .iznos = 1000.0 + i,
                            .dospece = QDate(2024, 1, 1).addDays(i % 300),
                            .serBr = QString::number(100000 + i),
                            .brRn = QString::asprintf("160-%013d-54", i)});
    });
}

// The message of the failure the writer throws; empty when it throws none.
QString failureOf(const Format& f, store::Database& db, const QString& path) {
    try {
        f.write(db, path, {});
    } catch (const std::runtime_error& e) {
        return QString::fromUtf8(e.what());
    }
    return {};
}

} // namespace

// A folder named with Serbian letters (on Windows the names reach the libraries as UTF-8 and the
// system as UTF-16), over an existing file: every format is written, and nothing else is left.
TEST(ExportFiles, AFolderWithSerbianLettersIsWrittenInto) {
    TempApp app;
    store::Database db(app.dir().database());
    seedMany(db, 3);
    QTemporaryDir out;
    const QString folder = out.filePath(QStringLiteral("Čekovi đače"));
    ASSERT_TRUE(QDir().mkpath(folder));
    for (const Format& f : kFormats) {
        const QString path = folder + QStringLiteral("/izvoz čekova.") + f.name;
        {
            QFile old(path);
            ASSERT_TRUE(old.open(QIODevice::WriteOnly));
            old.write("staro");
        }
        f.write(db, path, {});
        EXPECT_GT(QFileInfo(path).size(), 100) << f.name;
        EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden).join(' ').toStdString(),
                  std::string("izvoz čekova.") + f.name)
            << f.name;
        QFile::remove(path);
    }
}

TEST(ExportFiles, AFolderThatDoesNotExistIsAnErrorAndCreatesNothing) {
    TempApp app;
    store::Database db(app.dir().database());
    seedMany(db, 3);
    QTemporaryDir out;
    for (const Format& f : kFormats) {
        const QString path = out.filePath(QStringLiteral("nema/izvoz.") + f.name);
        // The path, then what to check, in Serbian (not the file layer's "No such file or directory").
        const QString expected =
            QDir::toNativeSeparators(path) + "\r\n" + exchange::detail::writeFailedText();
        EXPECT_EQ(failureOf(f, db, path).toStdString(), expected.toStdString()) << f.name;
        EXPECT_EQ(leftovers(out.path()).join(' ').toStdString(), "") << f.name;
        EXPECT_FALSE(QFileInfo::exists(out.filePath("nema"))) << f.name;
    }
}

#ifndef _WIN32 // a file size limit stands in for a full disk: Linux only
TEST(ExportFiles, AFullDiskLeavesTheOldFileAndNoTemporaryFile) {
    TempApp app;
    store::Database db(app.dir().database());
    seedMany(db, 100); // over the limit below in every format
    for (const Format& f : kFormats) {
        QTemporaryDir out;
        const QString path = out.filePath(QStringLiteral("izvoz.") + f.name);
        {
            QFile old(path);
            ASSERT_TRUE(old.open(QIODevice::WriteOnly));
            old.write("staro");
        }
        rlimit old{};
        ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
        const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit small = old;
        small.rlim_cur = 4 * 1024; // below the smallest workbook
        ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
        const QString failure = failureOf(f, db, path);
        setrlimit(RLIMIT_FSIZE, &old);
        std::signal(SIGXFSZ, oldHandler);

        // The person reads the path and the full disk's sentence (not libzip's "ZIP_ERRNO" or
        // Qt's "Unknown error" of a write cut short).
        const QString expected = QDir::toNativeSeparators(path) + "\r\n" + store::diskFullText();
        EXPECT_EQ(failure.toStdString(), expected.toStdString()) << f.name;
        EXPECT_EQ(bytes(path), QByteArray("staro")) << f.name;
        EXPECT_EQ(leftovers(out.path()).join(' ').toStdString(), std::string("izvoz.") + f.name);
    }
}
#endif

// The hidden temporary workbook of an export that was killed stays in the person's folder; the
// next workbook exported there removes it. Files named like it that are not ours, and one that
// another export is writing right now, stay.
TEST(ExportFiles, TheTemporaryWorkbooksOfAKilledExportAreRemovedByTheNext) {
    TempApp app;
    store::Database db(app.dir().database());
    seedMany(db, 3);
    QTemporaryDir out;
    const auto make = [&](const QString& name, bool old) {
        QFile file(out.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << name.toStdString();
        file.write("PK");
        file.flush();
        const QDateTime twoDaysAgo = QDateTime::currentDateTime().addDays(-2);
        if (old) {
            ASSERT_TRUE(file.setFileTime(twoDaysAgo, QFileDevice::FileModificationTime))
                << name.toStdString();
        }
    };
    const QStringList stale = {".izvoz.xlsx.MgQtMa", ".Čekovi mart.XLSX.aqBRcs"};
    const QStringList others = {
        ".izvoz.xlsx.bak",     // the person's own copy
        "izvoz.xlsx.123456",   // without the leading dot
        ".izvoz.xlsx.202403",  // digits, which QTemporaryFile does not put
        ".izvoz.xlsx.abcdefg", // seven characters after the dot
        ".izvoz.xlsx.ab-cde",  // a character QTemporaryFile does not put
        ".izvoz.csv.AbxyCd",   // not a workbook
        ".xlsx.abcdef",        // no name before ".xlsx"
    };
    for (const QString& name : stale + others)
        make(name, true);
    make(".drugi.xlsx.XyabZq", false); // being written by another export

    exchange::SnimiXLSX(db, std::nullopt, out.filePath("izvoz.xlsx"), QDateTime::currentDateTime());

    QStringList expected = others + QStringList{".drugi.xlsx.XyabZq", "izvoz.xlsx"};
    expected.sort();
    QStringList left = leftovers(out.path());
    left.sort();
    EXPECT_EQ(left.join(" | ").toStdString(), expected.join(" | ").toStdString());
}

TEST(ExportFiles, ProgressAndCancel) {
    TempApp app;
    store::Database db(app.dir().database());
    seedMany(db, 1200);
    QTemporaryDir out;
    for (const Format& f : kFormats) {
        SCOPED_TRACE(f.name);
        const QString path = out.filePath(QStringLiteral("izvoz.") + f.name);
        // Reported from 0 to all rows, never backwards.
        std::vector<std::pair<int, int>> calls;
        EXPECT_EQ(f.write(db, path,
                          [&](int done, int total) {
                              calls.emplace_back(done, total);
                              return true;
                          }),
                  exchange::ExportResult::Saved);
        ASSERT_GE(calls.size(), 3u);
        EXPECT_EQ(calls.front(), std::make_pair(0, 1200));
        EXPECT_EQ(calls.back(), std::make_pair(1200, 1200));
        EXPECT_TRUE(std::is_sorted(calls.begin(), calls.end()));
        const QByteArray complete = bytes(path);

        // Cancelled at the start, in the middle, after the last row: the old file stays as it
        // was, nothing else is left.
        for (int stopAt : {0, 500, 1200}) {
            EXPECT_EQ(f.write(db, path, [&](int done, int) { return done < stopAt; }),
                      exchange::ExportResult::Cancelled)
                << stopAt;
            EXPECT_EQ(bytes(path), complete) << stopAt;
            EXPECT_EQ(leftovers(out.path()).join(' ').toStdString(), std::string("izvoz.") + f.name)
                << stopAt;
        }
        const QString fresh = out.filePath(QStringLiteral("novi.") + f.name);
        EXPECT_EQ(f.write(db, fresh, [](int done, int) { return done < 500; }),
                  exchange::ExportResult::Cancelled);
        EXPECT_FALSE(QFileInfo::exists(fresh));
        QFile::remove(path);
    }
}
