// Reading the first worksheet of an Excel (XLSX) workbook into a plain grid of cells.
//
// A workbook comes from outside the program, so the reader trusts nothing in it: every size,
// count and nesting level is bounded (the limits below), DTDs are refused, and everything it
// cannot read ends in one XlsxError with a Serbian message that says why.
#pragma once

#include <QByteArray>
#include <QDate>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <vector>

namespace exchange {

// What the reader accepts at most. A workbook beyond any of these is refused, never truncated.
namespace xlsxlimits {
inline constexpr std::int64_t MaxFileBytes = 50LL * 1024 * 1024;          // the .xlsx file itself
inline constexpr std::int64_t MaxEntries = 10'000;                        // files in the archive
inline constexpr std::int64_t MaxSheetBytes = 100LL * 1024 * 1024;        // inflated worksheet
inline constexpr std::int64_t MaxSharedStringsBytes = 50LL * 1024 * 1024; // inflated sharedStrings
inline constexpr std::int64_t MaxOtherPartBytes = 10LL * 1024 * 1024;     // workbook, rels, styles
inline constexpr std::int64_t MaxCompressionRatio = 250;  // inflated : compressed, per part ...
inline constexpr std::int64_t RatioCheckFromBytes = 1LL * 1024 * 1024; // ... once it is this large
inline constexpr int MaxRows = 1'048'576;
inline constexpr int MaxColumns = 16'384;
inline constexpr int MaxCells = 1'000'000;         // cells holding a value, in the whole sheet
inline constexpr int MaxTextLength = 32'767;       // characters in one cell
inline constexpr int MaxSharedStrings = 2'000'000;
inline constexpr int MaxStyles = 65'536;           // cell formats and number formats each
inline constexpr int MaxXmlDepth = 64;
} // namespace xlsxlimits

// The one failure of the reader. message() is meant for the person; kind() lets the caller
// word a case in its own way.
class XlsxError : public std::runtime_error {
public:
    enum class Kind {
        FileError, // the file could not be read from disk
        NotXlsx,   // not a zip archive, or an archive without a workbook
        NoSheet,   // a workbook without a single worksheet
        TooLarge,  // beyond one of the limits
        Damaged,   // a workbook whose contents are broken
    };
    XlsxError(Kind kind, const QString& message);
    Kind kind() const { return m_kind; }
    QString message() const { return m_message; }

private:
    Kind m_kind;
    QString m_message;
};

enum class XlsxCellKind { Empty, Text, Number, Bool, Date, Error };

struct XlsxCell {
    int row = 0;    // 0-based: the cell "C12" has row 11 ...
    int column = 0; // ... and column 2
    XlsxCellKind kind = XlsxCellKind::Empty;
    QString raw;      // the value as stored: the text, "1234.5", "1", "#DIV/0!", ...
    double number = 0; // Number, Date: the stored value; Bool: 1 or 0
    QDate date;       // Date: the day (the time of day is dropped)
    QString text;     // what the cell shows: the text, the number without a trailing ".0",
                      // the date as dd.MM.yyyy., TRUE / FALSE, the error code
};

struct XlsxRow {
    int index = 0;               // 0-based
    std::vector<XlsxCell> cells; // by column, only cells holding a value
};

struct XlsxSheet {
    QString name;
    bool date1904 = false;
    std::vector<XlsxRow> rows; // by row index, only rows holding a value

    // Last row / column index holding a value; -1 for an empty sheet.
    int lastRow() const;
    int lastColumn() const;
    // The cell at a place, or nullptr when it holds nothing.
    const XlsxCell* find(int row, int column) const;
    // The text the cell at a place shows; empty for an empty cell.
    QString text(int row, int column) const;
};

// The first worksheet, in the workbook's order of sheets. Throws XlsxError.
XlsxSheet readFirstSheet(const QString& path);
XlsxSheet readFirstSheet(const QByteArray& data);
XlsxSheet readFirstSheet(const std::uint8_t* data, std::size_t size);

// Number format helpers, exposed for testing.
bool isDateFormatId(int numFmtId);
bool isDateFormatCode(const QString& formatCode);
// The day of a serial date in the 1900 (or 1904) date system; invalid when out of range.
QDate dateFromSerial(double serial, bool date1904);

} // namespace exchange
