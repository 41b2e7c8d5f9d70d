// The cheque list as an Excel workbook: the sheet "Čekovi" with typed cells (dates as date
// cells, amounts as numbers) and the moment of the export under the list.
#include "exchange/exportcommon.h"
#include "exchange/exports.h"

#include "store/database.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <array>
#include <cerrno>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <xlsxwriter.h>

namespace exchange {

namespace {

struct WorkbookFree {
    void operator()(lxw_workbook* wb) const { lxw_workbook_free(wb); }
};
using Workbook = std::unique_ptr<lxw_workbook, WorkbookFree>;

// A failure of the library, worded for the person. systemError: errno as the failed call left
// it, where the call writes files.
void check(lxw_error err, const QString& path, int systemError = 0) {
    if (err != LXW_NO_ERROR)
        throw std::runtime_error(detail::fileError(path, detail::workbookErrorText(err, systemError, path)));
}

// Excel opens a workbook only when every text in it is well-formed UTF-8 of characters XML
// allows and no cell holds more than 32,767 characters. A text of the register that another
// program left with invalid bytes, U+FFFE or U+FFFF gets U+FFFD in their place (the library
// writes the control characters XML forbids in the format's own _xHHHH_ escape); a longer text
// is cut at the limit (and `cut` is set). The usual text is handed on as it is.
constexpr qsizetype kExcelCellMax = 32767;

// Whether the bytes are well-formed UTF-8 (no overlong form, no surrogate, nothing above
// U+10FFFF) with neither U+FFFE nor U+FFFF, and how many UTF-16 units, as Excel counts
// characters, they make.
bool wellFormedUtf8(const std::string& s, qsizetype& units) {
    units = 0;
    const size_t n = s.size();
    for (size_t i = 0; i < n;) {
        const auto c = static_cast<unsigned char>(s[i]);
        if (c < 0x80) {
            ++i;
            ++units;
            continue;
        }
        size_t len;
        char32_t cp;
        if (c >= 0xC2 && c <= 0xDF)
            len = 2, cp = c & 0x1F;
        else if (c >= 0xE0 && c <= 0xEF)
            len = 3, cp = c & 0x0F;
        else if (c >= 0xF0 && c <= 0xF4)
            len = 4, cp = c & 0x07;
        else
            return false;
        if (n - i < len)
            return false;
        for (size_t k = 1; k < len; ++k) {
            const auto b = static_cast<unsigned char>(s[i + k]);
            if ((b & 0xC0) != 0x80)
                return false;
            cp = (cp << 6) | (b & 0x3F);
        }
        if ((len == 3 && (cp < 0x800 || (cp >= 0xD800 && cp <= 0xDFFF))) ||
            (len == 4 && (cp < 0x10000 || cp > 0x10FFFF)))
            return false;
        if (cp == 0xFFFE || cp == 0xFFFF) // well-formed, but no XML document may hold them
            return false;
        units += len == 4 ? 2 : 1;
        i += len;
    }
    return true;
}

// How many characters a cell's text shows, as a column's width counts them.
qsizetype displayWidth(const char* utf8) {
    qsizetype n = 0;
    for (const char* p = utf8; *p; ++p)
        n += (static_cast<unsigned char>(*p) & 0xC0) != 0x80; // one per character, not per byte
    return n;
}

// A column's width in characters: its widest value or its caption, whichever is wider, with a
// margin, and never more than kWidestColumn.
constexpr double kWidestColumn = 60;
double columnWidth(qsizetype widestValue, const char* caption) {
    const qsizetype n = std::max(widestValue, QString::fromUtf8(caption).size());
    return std::min(static_cast<double>(n) + 2, kWidestColumn);
}

const char* cellText(const std::string& utf8, std::string& buffer, bool& cut) {
    if (qsizetype units = 0; wellFormedUtf8(utf8, units) && units <= kExcelCellMax)
        return utf8.c_str();
    QString text = QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size())); // U+FFFD for bad bytes
    for (QChar& ch : text)
        if (ch.unicode() == 0xFFFE || ch.unicode() == 0xFFFF)
            ch = QChar(QChar::ReplacementCharacter);
    if (text.size() > kExcelCellMax) {
        qsizetype n = kExcelCellMax; // in UTF-16 units, as Excel counts; a pair is never split
        if (text.at(n - 1).isHighSurrogate())
            --n;
        text.truncate(n);
        cut = true;
    }
    buffer = text.toStdString();
    return buffer.c_str();
}

} // namespace

ExportResult SnimiXLSX(store::Database& db, std::optional<int> idFirme, const QString& path,
                       const QDateTime& izvezeno, const Progress& progress) {
    detail::Ticker ticker(progress, progress ? exportRowCount(db, idFirme) : 0);
    if (!ticker.start())
        return ExportResult::Cancelled;

    // The workbook is written under a temporary name beside the target and renamed over it only
    // when it is complete; the temporary file goes away on every other way out.
    detail::TemporaryTarget tmp(path, [&path](const QString& reason) { return detail::fileError(path, reason); });

    // Rows go to disk as they are written (they come in order): 100,000 cheques need neither
    // the memory nor the time of a table of shared strings.
    lxw_workbook_options options{};
    options.constant_memory = LXW_TRUE;
    Workbook wb(workbook_new_opt(tmp.name().constData(), &options));
    if (!wb)
        throw std::runtime_error("Radnu svesku nije moguće napraviti.");
    lxw_worksheet* ws = workbook_add_worksheet(wb.get(), "Čekovi");
    lxw_format* dateFormat = workbook_add_format(wb.get());
    lxw_format* amountFormat = workbook_add_format(wb.get());
    if (!ws || !dateFormat || !amountFormat)
        throw std::runtime_error("Radnu svesku nije moguće napraviti.");
    format_set_num_format(dateFormat, "dd.mm.yyyy.");
    format_set_num_format(amountFormat, "0.00");

    lxw_col_t col = 0;
    for (const char* text :
         {"Firma", "Serijski broj", "Broj računa", "Datum dospeća", "Iznos (RSD)", "Status"})
        check(worksheet_write_string(ws, 0, col++, text, nullptr), path);

    lxw_row_t row = 1;
    bool cancelled = false, cut = false;
    std::string buffer;
    // The texts' widest value per column, for the columns' widths.
    std::array<qsizetype, 3> widest{};
    readExportRows(db, idFirme, ExportColumns::WithFirm, [&](const ExportRow& r) {
        // An empty text leaves its cell out: the library writes no empty strings.
        int c = 0;
        for (const std::string* text : {&r.firma, &r.serBr, &r.brRn}) {
            const char* cell = cellText(*text, buffer, cut);
            widest[static_cast<size_t>(c)] = std::max(widest[static_cast<size_t>(c)], displayWidth(cell));
            check(worksheet_write_string(ws, row, static_cast<lxw_col_t>(c++), cell, nullptr), path);
        }
        if (r.dospece) // days since 30.12.1899: the spreadsheet's own date numbers
            check(worksheet_write_number(ws, row, 3, *r.dospece, dateFormat), path);
        check(worksheet_write_number(ws, row, 4, r.iznos, amountFormat), path);
        check(worksheet_write_string(ws, row, 5, r.realizovano ? "Realizovan" : "Nerealizovan", nullptr),
              path);
        ++row;
        cancelled = !ticker.row();
        return !cancelled;
    });
    if (cancelled || !ticker.finish())
        return ExportResult::Cancelled;

    const std::string stamp =
        ("Izvezeno: " + izvezeno.toString(QStringLiteral("dd.MM.yyyy. hh:mm"))).toStdString();
    check(worksheet_write_string(ws, row + 1, 0, stamp.c_str(), nullptr), path);

    // Widths only, so that a spreadsheet shows every date and amount instead of "###" and the
    // names whole: the caption or the widest value, whichever is wider, and room for a margin. A
    // text wider than kWidestColumn keeps that width and is read in its cell.
    const std::array<double, 6> widths{columnWidth(widest[0], "Firma"),
                                       columnWidth(widest[1], "Serijski broj"),
                                       columnWidth(widest[2], "Broj računa"),
                                       columnWidth(11, "Datum dospeća"), // dd.mm.yyyy.
                                       columnWidth(12, "Iznos (RSD)"),   // -99999999.99
                                       columnWidth(12, "Nerealizovan")};
    for (size_t c = 0; c < widths.size(); ++c)
        check(worksheet_set_column(ws, static_cast<lxw_col_t>(c), static_cast<lxw_col_t>(c), widths[c], nullptr),
              path);

    errno = 0;
    const lxw_error closed = workbook_close(wb.release()); // writes the file and frees the workbook
    check(closed, path, errno);

    tmp.commit();
    detail::checkWritten(path, "XLSX fajl nije kreiran.", "XLSX fajl je prazan.");
    return cut ? ExportResult::SavedTextsCut : ExportResult::Saved;
}

} // namespace exchange
