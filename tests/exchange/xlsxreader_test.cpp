// The XLSX reader: workbooks written by the program's own writer (libxlsxwriter) and by
// openpyxl read back cell by cell, and a corpus of broken workbooks that must each end in a
// clear message, never in a crash (the tests run under the sanitizers).
#include "exchange/xlsxreader.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstring>
#include <gtest/gtest.h>
#include <xlsxwriter.h>
#include <zip.h>

using namespace exchange;

namespace {

// Data files are found next to the test sources, not in the build directory, so the tests run from
// any working directory.
QString dataPath(const QString& name) { return QStringLiteral(QT_TESTCASE_SOURCEDIR "/data/xlsx/") + name; }

// An unreadable file yields empty bytes instead of stopping the test, so a missing corpus file
// reaches the reader as an empty input.
QByteArray fileBytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// "C12" → (11, 2)
std::pair<int, int> at(const char* ref) {
    // Letters are read as bijective base 26, so "AB" gives 1 * 26 + 2 = 28, which is column index
    // 27. The digits after them go to atoi and lose one for a zero-based row. Only upper-case
    // references are understood.
    int col = 0;
    const char* p = ref;
    for (; *p >= 'A' && *p <= 'Z'; ++p)
        col = col * 26 + (*p - 'A' + 1);
    return {std::atoi(p) - 1, col - 1};
}

// One expected cell. Kind Empty means that no cell may exist at ref at all.
struct Expect {
    const char* ref;
    XlsxCellKind kind;
    const char* text;      // what the cell shows
    QDate date = QDate();  // for dates
};

// Every case is checked both through find and through text, so the stored cell and the sheet's
// text lookup must agree.
void expectCells(const XlsxSheet& sheet, const std::vector<Expect>& cases) {
    for (const auto& e : cases) {
        const auto [row, col] = at(e.ref);
        const XlsxCell* c = sheet.find(row, col);
        if (e.kind == XlsxCellKind::Empty) {
            EXPECT_EQ(c, nullptr) << e.ref;
            continue;
        }
        // ASSERT returns from expectCells only, so a missing cell skips the remaining cases of
        // this call while the test itself goes on.
        ASSERT_NE(c, nullptr) << e.ref;
        EXPECT_EQ(c->row, row) << e.ref;
        EXPECT_EQ(c->column, col) << e.ref;
        EXPECT_EQ(c->kind, e.kind) << e.ref;
        EXPECT_EQ(c->text, QString::fromUtf8(e.text)) << e.ref;
        EXPECT_EQ(sheet.text(row, col), QString::fromUtf8(e.text)) << e.ref;
        if (e.kind == XlsxCellKind::Date) {
            EXPECT_EQ(c->date, e.date) << e.ref;
        }
    }
}

// An archive of the given parts, in memory.
QByteArray zipOf(const std::vector<std::pair<const char*, QByteArray>>& parts) {
    // The buffer source is kept with zip_source_keep so that it survives zip_close, which releases
    // the archive's hold on it. The finished archive is then read back from it.
    zip_error_t err;
    zip_error_init(&err);
    zip_source_t* src = zip_source_buffer_create(nullptr, 0, 0, &err);
    zip_source_keep(src);
    zip_t* z = zip_open_from_source(src, ZIP_TRUNCATE, &err);
    for (const auto& [name, bytes] : parts) {
        // Each part is copied with malloc because zip_source_buffer is told, by its last argument
        // 1, to free the buffer itself once the archive is written.
        void* copy = malloc(static_cast<std::size_t>(bytes.size()));
        memcpy(copy, bytes.constData(), static_cast<std::size_t>(bytes.size()));
        zip_file_add(z, name, zip_source_buffer(z, copy, static_cast<zip_uint64_t>(bytes.size()), 1), 0);
    }
    zip_close(z);
    zip_stat_t st;
    zip_source_stat(src, &st);
    zip_source_open(src);
    // The archive's size is known only after zip_close has written it, so the source is stat-ed
    // and reopened for reading afterwards.
    QByteArray data(static_cast<qsizetype>(st.size), '\0');
    zip_source_read(src, data.data(), st.size);
    zip_source_close(src);
    zip_source_free(src);
    zip_error_fini(&err);
    return data;
}

// Returns the kind of the XlsxError the reader throws. If nothing is thrown, it records a failure
// and returns FileError for the caller to compare.
XlsxError::Kind errorKind(const QByteArray& data) {
    try {
        readFirstSheet(data);
    } catch (const XlsxError& e) {
        return e.kind();
    }
    ADD_FAILURE() << "read without an error";
    return XlsxError::Kind::FileError;
}

} // namespace

// A workbook from openpyxl covers every cell kind. Dates show as dd.MM.yyyy. with a trailing dot.
// lastRow 8 and lastColumn 3 are zero-based, so rows run to 9 and columns to D.
TEST(XlsxReader, ReadsTheTypesOfAnOpenpyxlWorkbook) {
    const XlsxSheet s = readFirstSheet(dataPath(QStringLiteral("openpyxl-vrste.xlsx")));
    EXPECT_EQ(s.name, QStringLiteral("Cekovi"));
    EXPECT_FALSE(s.date1904);
    EXPECT_EQ(s.lastRow(), 8);
    EXPECT_EQ(s.lastColumn(), 3);
    using K = XlsxCellKind;
    expectCells(s, {
        {"A1", K::Text, "Firma"},
        {"A2", K::Text, "ŠĐČĆŽ šđčćž"},
        {"A3", K::Text, "  sa razmacima  "},
        {"A4", K::Text, "A nije escape"}, // openpyxl writes _x0041_ unescaped; Excel reads "A" too
        {"A5", K::Text, "red1\nred2"},
        {"A6", K::Text, "15.03.2024."},
        {"A7", K::Error, "#N/A"},
        {"B1", K::Number, "1234.56"},
        {"B2", K::Number, "5"},
        {"B3", K::Number, "-5"},
        {"B4", K::Number, "0"},
        {"B5", K::Number, "0.3"},
        {"B6", K::Number, "1e+20"},
        {"B7", K::Number, "12345678901"},
        {"B8", K::Number, "0.00000025"},
        {"B9", K::Number, "1234.5"}, // #,##0.00: the value, not the formatted text
        {"C1", K::Bool, "TRUE"},
        {"C2", K::Bool, "FALSE"},
        {"C3", K::Empty, ""}, // a formula without a cached value
        {"D1", K::Date, "15.03.2024.", QDate(2024, 3, 15)},
        {"D2", K::Date, "31.12.2024.", QDate(2024, 12, 31)},
        {"D3", K::Date, "15.03.2024.", QDate(2024, 3, 15)},
        {"D4", K::Number, "0.5"}, // h:mm
        {"D5", K::Number, "1.5"}, // [h]:mm
        {"D6", K::Number, "45000"},
        {"D7", K::Date, "15.03.2023.", QDate(2023, 3, 15)},
        {"D8", K::Date, "01.01.1900.", QDate(1900, 1, 1)},
        {"D9", K::Date, "15.03.2023.", QDate(2023, 3, 15)},
    });
    // number keeps the parsed value while raw keeps the digits exactly as the XML stored them.
    const XlsxCell* b1 = s.find(0, 1);
    ASSERT_NE(b1, nullptr);
    EXPECT_DOUBLE_EQ(b1->number, 1234.56);
    EXPECT_EQ(b1->raw, QStringLiteral("1234.56"));
    // D3 shows only a date, but its number keeps the time of day. 45366 is 15 March 2024, and the
    // fraction 0.5729… is the time.
    EXPECT_DOUBLE_EQ(s.find(2, 3)->number, 45366.57291666666);
}

// In the 1904 system serial 0 is 1 January 1904, so A2 proves that the offset is applied.
TEST(XlsxReader, Reads1904DateSystem) {
    const XlsxSheet s = readFirstSheet(dataPath(QStringLiteral("openpyxl-1904.xlsx")));
    EXPECT_TRUE(s.date1904);
    expectCells(s, {{"A1", XlsxCellKind::Date, "15.03.2024.", QDate(2024, 3, 15)},
                    {"A2", XlsxCellKind::Date, "01.01.1904.", QDate(1904, 1, 1)}});
}

// The first sheet is the first sheet element of the workbook, even when another sheet's part has a
// name that sorts earlier.
TEST(XlsxReader, ReadsFirstSheetInWorkbookOrderNotByFileName) {
    const XlsxSheet s = readFirstSheet(dataPath(QStringLiteral("openpyxl-redosled-listova.xlsx")));
    EXPECT_EQ(s.name, QStringLiteral("Prvi"));
    EXPECT_EQ(s.text(0, 0), QStringLiteral("prvi list"));
}

// The reader must accept libxlsxwriter's output in both string modes. The first sheet holds the
// data, and "Drugi" only makes sure that the second sheet is not read.
TEST(XlsxReader, ReadsWorkbooksOfTheProgramsWriter) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    for (const bool constantMemory : {false, true}) { // shared strings, then inline strings
        SCOPED_TRACE(constantMemory ? "inline strings" : "shared strings");
        const QByteArray path = QFile::encodeName(dir.filePath(constantMemory ? "c.xlsx" : "s.xlsx"));
        lxw_workbook_options options{};
        options.constant_memory = constantMemory ? LXW_TRUE : LXW_FALSE;
        lxw_workbook* wb = workbook_new_opt(path.constData(), &options);
        ASSERT_NE(wb, nullptr);
        lxw_worksheet* ws = workbook_add_worksheet(wb, "Čekovi");
        workbook_add_worksheet(wb, "Drugi");
        lxw_format* custom = workbook_add_format(wb);
        format_set_num_format(custom, "dd.mm.yyyy.");
        lxw_format* builtin = workbook_add_format(wb);
        // Format index 14 is a built-in date format with no format code in the styles part, so the
        // reader must recognise the id itself.
        format_set_num_format_index(builtin, 14);
        lxw_format* bold = workbook_add_format(wb);
        format_set_bold(bold);
        lxw_format* amount = workbook_add_format(wb);
        format_set_num_format(amount, "#,##0.00");

        worksheet_write_string(ws, 0, 0, "Firma", nullptr);
        worksheet_write_string(ws, 0, 1, "Datum dospeća", nullptr);
        worksheet_write_string(ws, 0, 2, "Iznos", nullptr);
        // In shared-strings mode D1 points at the same table entry as A1.
        worksheet_write_string(ws, 0, 3, "Firma", nullptr); // the same shared string again
        worksheet_write_string(ws, 1, 0, "ACME d.o.o.", nullptr);
        lxw_datetime due = {2024, 3, 15, 0, 0, 0};
        worksheet_write_datetime(ws, 1, 1, &due, custom);
        worksheet_write_number(ws, 1, 2, 1234.56, amount);
        worksheet_write_boolean(ws, 1, 3, 1, nullptr);
        worksheet_write_string(ws, 2, 0, "Bar", nullptr);
        lxw_datetime due2 = {2025, 1, 31, 12, 30, 0};
        worksheet_write_datetime(ws, 2, 1, &due2, builtin);
        // A formula cell is read through its cached value, 2469.12, not through the formula text.
        worksheet_write_formula_num(ws, 2, 2, "=C2*2", nullptr, 2469.12);
        // A string that looks like a date stays Text. Only numbers with a date format become
        // dates.
        worksheet_write_string(ws, 2, 3, "31.01.2025.", nullptr);
        // A formula with a cached string result reads as Text.
        worksheet_write_formula_str(ws, 3, 0, "=A2", nullptr, "ACME d.o.o.");
        lxw_rich_string_tuple plain = {nullptr, const_cast<char*>("Deo ")};
        lxw_rich_string_tuple strong = {bold, const_cast<char*>("podebljan")};
        lxw_rich_string_tuple* parts[] = {&plain, &strong, nullptr};
        // The rich string's runs are joined without their formatting, giving "Deo podebljan".
        worksheet_write_rich_string(ws, 3, 1, parts, nullptr);
        worksheet_write_number(ws, 3, 2, 5, nullptr);
        worksheet_write_string(ws, 3, 3, "", nullptr); // libxlsxwriter writes nothing for ""
        ASSERT_EQ(workbook_close(wb), LXW_NO_ERROR);

        const XlsxSheet s = readFirstSheet(QFile::decodeName(path));
        EXPECT_EQ(s.name, QStringLiteral("Čekovi"));
        using K = XlsxCellKind;
        expectCells(s, {
            {"A1", K::Text, "Firma"},
            {"B1", K::Text, "Datum dospeća"},
            {"D1", K::Text, "Firma"},
            {"A2", K::Text, "ACME d.o.o."},
            {"B2", K::Date, "15.03.2024.", QDate(2024, 3, 15)},
            {"C2", K::Number, "1234.56"},
            {"D2", K::Bool, "TRUE"},
            {"B3", K::Date, "31.01.2025.", QDate(2025, 1, 31)},
            {"C3", K::Number, "2469.12"},
            {"D3", K::Text, "31.01.2025."},
            {"A4", K::Text, "ACME d.o.o."},
            {"B4", K::Text, "Deo podebljan"},
            {"C4", K::Number, "5"},
            {"D4", K::Empty, ""},
        });
        // B3 keeps its time. 12:30 is 12.5 / 24 = 0.5208333… of a day, added to serial 45688 for
        // 31 January 2025.
        EXPECT_DOUBLE_EQ(s.find(2, 1)->number, 45688.520833333336);
    }
}

// The path overload and the bytes overload must yield the same rows and the same text in every
// cell.
TEST(XlsxReader, ReadsAFileAndTheSameBytesAlike) {
    const QString path = dataPath(QStringLiteral("openpyxl-vrste.xlsx"));
    const XlsxSheet fromFile = readFirstSheet(path);
    const XlsxSheet fromBytes = readFirstSheet(fileBytes(path));
    ASSERT_EQ(fromFile.rows.size(), fromBytes.rows.size());
    for (int r = 0; r <= fromFile.lastRow(); ++r)
        for (int c = 0; c <= fromFile.lastColumn(); ++c)
            EXPECT_EQ(fromFile.text(r, c), fromBytes.text(r, c));
}

// A path that cannot be opened gives FileError, and its message starts with the file prefix rather
// than with any message about the workbook.
TEST(XlsxReader, FileThatCannotBeOpened) {
    try {
        readFirstSheet(QStringLiteral("/nepostojeci/folder/nema.xlsx"));
        FAIL();
    } catch (const XlsxError& e) {
        EXPECT_EQ(e.kind(), XlsxError::Kind::FileError);
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("Fajl „")));
    }
}

// Every broken workbook ends in an XlsxError with a message; the ones named "readable-" are odd
// but readable on purpose.
TEST(XlsxReader, MalformedCorpus) {
    // At least 30 files are required so that an empty or misplaced corpus directory cannot pass
    // without checking anything.
    const QDir dir(dataPath(QStringLiteral("malformed")));
    const QStringList files = dir.entryList({QStringLiteral("*.xlsx")}, QDir::Files, QDir::Name);
    ASSERT_GE(files.size(), 30);
    for (const QString& name : files) {
        SCOPED_TRACE(name.toStdString());
        const QByteArray data = fileBytes(dir.filePath(name));
        if (name.startsWith(QLatin1String("readable-"))) {
            EXPECT_NO_THROW(readFirstSheet(data));
            continue;
        }
        try {
            readFirstSheet(data);
            ADD_FAILURE() << "read without an error";
        } catch (const XlsxError& e) {
            const QString m = e.message();
            // Each refusal must use one of the four fixed messages, and what() must return the
            // same text as message().
            EXPECT_TRUE(m.startsWith(QStringLiteral("Fajl nije ispravna Excel (XLSX) radna sveska.")) ||
                        m.startsWith(QStringLiteral("Radna sveska je prevelika: ")) ||
                        m.startsWith(QStringLiteral("Sadržaj radne sveske je oštećen: ")) ||
                        m == QStringLiteral("Excel fajl nema radni list."))
                << m.toStdString();
            EXPECT_EQ(QString::fromStdString(e.what()), m);
        }
    }
}

// Each named broken workbook must be refused with its own kind of error, not just with some error.
TEST(XlsxReader, MalformedCorpusReasons) {
    using K = XlsxError::Kind;
    const std::vector<std::pair<const char*, K>> cases = {
        {"prazan-fajl", K::NotXlsx},
        {"nije-zip", K::NotXlsx},
        {"stari-xls-format", K::NotXlsx},
        {"odsecen-zip-pola", K::NotXlsx},
        {"zip-bez-sveske", K::NotXlsx},
        {"sveska-bez-listova", K::NoSheet},
        {"samo-grafikon", K::NoSheet},
        {"bez-lista", K::Damaged},
        {"bez-deljenih-tekstova", K::Damaged},
        {"tekst-indeks-van-opsega", K::Damaged},
        {"veza-van-paketa", K::Damaged},
        {"los-xml-sheet", K::Damaged},
        {"odsecen-xml-list", K::Damaged},
        {"milijarda-smeha", K::Damaged},
        {"spoljni-entitet", K::Damaged},
        {"duboko-ugnjezdeno-list", K::Damaged},
        {"red-prevelik", K::Damaged},
        {"kolona-prevelika", K::Damaged},
        {"predugacak-tekst-u-celiji", K::TooLarge},
        {"predugacak-tekst-u-delovima", K::TooLarge},
        {"predugacak-deljeni-tekst", K::TooLarge},
        {"zip-bomba", K::TooLarge},
        {"lazna-velicina-veca", K::TooLarge},
        {"zip-bomba-lazna-velicina", K::Damaged}, // stops as soon as it outgrows its header
        {"zip-bomba-deljeni-tekstovi", K::Damaged},
        {"pogresan-crc", K::Damaged},
        {"sifrovan-deo", K::Damaged},
    };
    // A missing file reaches the reader as empty bytes through fileBytes, so a misspelt name shows
    // up as a wrong kind.
    for (const auto& [name, kind] : cases) {
        SCOPED_TRACE(name);
        EXPECT_EQ(errorKind(fileBytes(dataPath(QStringLiteral("malformed/%1.xlsx").arg(QLatin1String(name))))), kind);
    }
}

// Each readable-* file breaks a usual habit of spreadsheet writers yet must still read correctly.
TEST(XlsxReader, ReadsOddButValidWorkbooks) {
    auto read = [](const char* name) {
        return readFirstSheet(dataPath(QStringLiteral("malformed/readable-%1.xlsx").arg(QLatin1String(name))));
    };
    using K = XlsxCellKind;
    // Rows and cells without addresses follow the one before them.
    expectCells(read("bez-adresa"), {{"A1", K::Text, "a"}, {"B1", K::Number, "2"}, {"C2", K::Number, "3"},
                                     {"D2", K::Number, "4"}});
    // Out of order and written twice: put in order, the last value wins.
    const XlsxSheet unordered = read("neuredjen");
    // The rows are sorted by index, so the row written later in the file but numbered first comes
    // first.
    ASSERT_EQ(unordered.rows.size(), 2u);
    EXPECT_EQ(unordered.rows[0].index, 0);
    expectCells(unordered, {{"A1", K::Number, "6"}, {"A3", K::Number, "1"}, {"B3", K::Number, "2"}});
    // Runs joined, phonetic hints left out, _xHHHH_ escapes decoded.
    expectCells(read("bogat-tekst"), {{"A1", K::Text, "Deo drugi"}, {"B1", K::Text, "a\r\nb _x0041_ & <"}});
    // Without the workbook's relationships the sheet and the shared strings are found where
    // they usually are.
    expectCells(read("bez-veza-sveske"), {{"A1", K::Text, "Firma"}, {"B2", K::Number, "12.5"},
                                          {"C2", K::Date, "15.03.2024.", QDate(2024, 3, 15)}});
    expectCells(read("nesazet"), {{"A1", K::Text, "Firma"}, {"A2", K::Text, "ACME"}});
    // A formula without a cached value leaves no cell, while B1 is kept as Text.
    expectCells(read("formula-bez-vrednosti"), {{"A1", K::Empty, ""}, {"B1", K::Text, "3"}});
    // A style index beyond the style list is read as a plain number instead of an error.
    expectCells(read("format-van-opsega"), {{"A1", K::Number, "45366"}});
    expectCells(read("iso-datum"), {{"A1", K::Date, "15.03.2024.", QDate(2024, 3, 15)}});
    // An empty sheet reports -1 for both its last row and its last column, so loops up to them run
    // zero times.
    EXPECT_EQ(read("prazan-list").lastRow(), -1);
    EXPECT_EQ(read("prazan-list").lastColumn(), -1);
    const XlsxSheet afterChart = read("prvi-list-grafikon");
    EXPECT_EQ(afterChart.name, QStringLiteral("Podaci"));
    EXPECT_EQ(afterChart.text(0, 0), QStringLiteral("Firma"));
}

// The loop adds MaxEntries + 1 empty entries, one more than allowed. Each entry points at a static
// empty buffer that libzip must not free, so its last argument is 0.
TEST(XlsxReader, RefusesAnArchiveWithTooManyEntries) {
    zip_error_t err;
    zip_error_init(&err);
    zip_source_t* src = zip_source_buffer_create(nullptr, 0, 0, &err);
    ASSERT_NE(src, nullptr);
    zip_source_keep(src);
    zip_t* z = zip_open_from_source(src, ZIP_TRUNCATE, &err);
    ASSERT_NE(z, nullptr);
    for (int i = 0; i <= xlsxlimits::MaxEntries; ++i) {
        zip_source_t* entry = zip_source_buffer(z, "", 0, 0);
        ASSERT_GE(zip_file_add(z, QByteArray::number(i).constData(), entry, 0), 0);
    }
    ASSERT_EQ(zip_close(z), 0);
    zip_stat_t st;
    ASSERT_EQ(zip_source_stat(src, &st), 0);
    ASSERT_EQ(zip_source_open(src), 0);
    QByteArray data(static_cast<qsizetype>(st.size), '\0');
    // The whole archive must be read back; a short read would hand the reader truncated bytes.
    ASSERT_EQ(zip_source_read(src, data.data(), st.size), static_cast<zip_int64_t>(st.size));
    zip_source_close(src);
    zip_source_free(src);
    zip_error_fini(&err);
    EXPECT_EQ(errorKind(data), XlsxError::Kind::TooLarge);
}

// A good workbook cut short at any length, or with a byte changed anywhere, is read or refused
// with an XlsxError; nothing else may happen.
TEST(XlsxReader, DamagedCopiesOfAGoodWorkbookNeverCrash) {
    // Only XlsxError is caught, so any other exception fails the test. Crashes and memory faults
    // surface through the sanitizers.
    const QByteArray good = fileBytes(dataPath(QStringLiteral("openpyxl-vrste.xlsx")));
    ASSERT_FALSE(good.isEmpty());
    auto tryRead = [](const QByteArray& data) {
        try {
            readFirstSheet(data);
        } catch (const XlsxError&) {
        }
    };
    // The file is cut every 37 bytes, which truncates it inside headers, compressed data and the
    // central directory alike.
    for (qsizetype len = 0; len < good.size(); len += 37)
        tryRead(good.left(len));
    for (qsizetype pos = 0; pos < good.size(); pos += 11) {
        QByteArray copy = good;
        // XOR with a fixed nonzero mask always changes the byte. A step of 11 spreads the damage
        // across the whole file.
        copy[pos] = static_cast<char>(copy[pos] ^ 0x5a);
        tryRead(copy);
    }
}

TEST(XlsxReader, DateFormatCodes) {
    // A format counts as a date only if it has a date token outside quoted text, escapes, _
    // padding and * fill. An m next to h or s means minutes, so time-only formats are numbers.
    // Bracketed colour and locale prefixes are skipped.
    const std::vector<std::pair<const char*, bool>> cases = {
        {"dd.mm.yyyy", true},      {"DD.MM.YYYY", true},     {"d/m/yy", true},
        {"mmm yy", true},          {"mmmm", true},           {"yyyy", true},
        {"[$-241A]d. mmmm yyyy.", true}, {"dd.mm.yyyy h:mm", true}, {"[Red]dd.mm.yyyy", true},
        {"h:mm", false},           {"hh:mm:ss", false},      {"mm:ss", false},
        {"[h]:mm:ss", false},      {"[mm]:ss", false},       {"h:mm AM/PM", false},
        {"General", false},        {"0.00", false},          {"#,##0.00 \"din\"", false},
        {"\"dan \"0", false},      {"0\\d", false},          {"0_d", false},
        {"0*d", false},            {"@", false},             {"0.00E+00", false},
        {"[$€-2C1A] #,##0.00", false}, {"", false},
    };
    for (const auto& [code, date] : cases)
        EXPECT_EQ(isDateFormatCode(QString::fromUtf8(code)), date) << code;
    // Built-in ids 14 to 17 and 22 are dates. The time-only ids 18 to 21 and 45 to 47 are not.
    for (int id : {14, 15, 16, 17, 22})
        EXPECT_TRUE(isDateFormatId(id)) << id;
    for (int id : {0, 1, 2, 4, 9, 10, 11, 12, 13, 18, 19, 20, 21, 45, 46, 47, 49})
        EXPECT_FALSE(isDateFormatId(id)) << id;
}

TEST(XlsxReader, SerialDates) {
    struct Case {
        double serial;
        bool date1904;
        QDate expected; // invalid: not a date
    };
    // Serial 60 is 29 February 1900, which the 1900 system counts but which never existed, so 61
    // is 1 March. A fraction is dropped. Serials past 31 December 9999, negative values,
    // infinities and NaN give an invalid date. The two systems differ by 45366 - 43904 = 1462
    // days.
    const std::vector<Case> cases = {
        {1, false, QDate(1900, 1, 1)},     {59, false, QDate(1900, 2, 28)},
        {60, false, QDate()},              // 29.02.1900, a day that never was
        {61, false, QDate(1900, 3, 1)},    {45366, false, QDate(2024, 3, 15)},
        {45366.99, false, QDate(2024, 3, 15)}, {2958465, false, QDate(9999, 12, 31)},
        {2958466, false, QDate()},         {-1, false, QDate()},
        {0, true, QDate(1904, 1, 1)},      {43904, true, QDate(2024, 3, 15)},
        {std::numeric_limits<double>::infinity(), false, QDate()},
        {std::numeric_limits<double>::quiet_NaN(), true, QDate()},
        {1e300, false, QDate()},
    };
    for (const auto& c : cases)
        EXPECT_EQ(dateFromSerial(c.serial, c.date1904), c.expected) << c.serial << (c.date1904 ? " 1904" : "");
}

// The plain XML of spreadsheet programs is read by a quick reader, anything else by the full one:
// either way the same cells come out.
TEST(XlsxReader, ReadsTheSameCellsFromEveryFormOfXml) {
    // The archive has only these parts, with no content types or relationships, so the reader has
    // to find the sheet and the shared strings at their usual paths.
    const QByteArray workbook = R"(<workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"
        xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships">
        <sheets><sheet name="L" sheetId="1" r:id="rId1"/></sheets></workbook>)";
    // Style index 1 uses built-in format 14, which makes D1 a date.
    const QByteArray styles = R"(<styleSheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main">
        <cellXfs count="2"><xf numFmtId="0"/><xf numFmtId="14"/></cellXfs></styleSheet>)";
    // The second shared string has two runs and a phonetic run. The runs join into "Š & đ", and
    // the phonetic text x must be left out.
    const QByteArray sst = R"(<sst xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main">
        <si><t>Firma</t></si><si><r><t xml:space="preserve">Š &amp; </t></r><r><t>đ</t></r><rPh><t>x</t></rPh></si></sst>)";
    const char* row = R"(<row r="1"><c r="A1" t="s"><v>0</v></c><c r="B1" t="s"><v>1</v></c><c r="C1"><v>012.50</v></c>
        <c r="D1" s="1"><v>45366</v></c><c r="E1" t="inlineStr"><is><t>a&lt;b&#x10D;</t></is></c><c r="F1" t="b"><v>1</v></c></row>)";
    const QByteArray ns = R"(xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main")";
    auto sheet = [&](const QByteArray& inner) { return "<worksheet " + ns + "><sheetData>" + inner + "</sheetData></worksheet>"; };
    // A UTF-16 byte order mark followed by the document's UTF-16 code units as they lie in memory.
    QByteArray utf16 = QByteArray("\xFF\xFE", 2);
    const QString utf16Text = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-16\"?>") + QString::fromUtf8(sheet(row));
    utf16.append(reinterpret_cast<const char*>(utf16Text.utf16()), utf16Text.size() * 2);
    QByteArray cdata = sheet(row);
    // The CDATA section holds a literal < and is followed by č as raw UTF-8 bytes, which must give
    // the same "a<bč" as the escaped form.
    cdata.replace("<t>a&lt;b&#x10D;</t>", "<t><![CDATA[a<b]]>\xC4\x8D</t>");
    QByteArray prefixed = sheet(row);
    // Every tag gets an x: prefix bound to an unrelated namespace, and the root gains a prefixed
    // attribute, so cells must still be found when the namespace is not the spreadsheet one.
    prefixed.replace("<", "<x:").replace("<x:/", "</x:").replace("<x:worksheet " + ns, "<x:worksheet xmlns:x=\"u\" x:y=\"1\"");
    const std::vector<std::pair<const char*, QByteArray>> forms = {
        {"plain", "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n" + sheet(row)},
        {"byte order mark, comments", "\xEF\xBB\xBF<!-- a -->" + sheet(QByteArray("<!-- b -->") + row)},
        {"namespace prefixes", prefixed},
        {"processing instruction", sheet(QByteArray("<?pi x?>") + row)},
        {"CDATA", cdata},
        {"UTF-16", utf16},
    };
    for (const auto& [form, xml] : forms) {
        SCOPED_TRACE(form);
        const XlsxSheet s = readFirstSheet(zipOf({{"xl/workbook.xml", workbook},
                                                  {"xl/styles.xml", styles},
                                                  {"xl/sharedStrings.xml", sst},
                                                  {"xl/worksheets/sheet1.xml", xml}}));
        using K = XlsxCellKind;
        expectCells(s, {{"A1", K::Text, "Firma"},
                        {"B1", K::Text, "Š & đ"},
                        {"C1", K::Number, "12.5"},
                        {"D1", K::Date, "15.03.2024.", QDate(2024, 3, 15)},
                        {"E1", K::Text, "a<bč"},
                        {"F1", K::Bool, "TRUE"}});
        // The raw text keeps the leading zero and the trailing zero, while the number and the
        // displayed text become 12.5.
        EXPECT_EQ(s.find(0, 2)->raw, QStringLiteral("012.50"));
    }
    // Line ends in text are read as XML reads them.
    const XlsxSheet crlf = readFirstSheet(zipOf({{"xl/workbook.xml", workbook},
        {"xl/worksheets/sheet1.xml", sheet("<row><c t=\"inlineStr\"><is><t>a\r\nb\rc&#13;</t></is></c></row>")}}));
    EXPECT_EQ(crlf.text(0, 0), QStringLiteral("a\nb\nc\r"));
}
