// The rows of a report's long list (the cheques of a cheque list), kept compact: every value of
// every row as the template prints it, in one buffer. A template renders such a list through
// one row of marks, and the engine makes the rows' HTML from that row when a page needs them.
#pragma once
#include <QString>
#include <cstddef>
#include <cstdint>
#include <kainjow/mustache.hpp>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace reports {

using Data = kainjow::mustache::data;

class RowSet {
public:
    explicit RowSet(std::vector<std::string> columns);

    const std::vector<std::string>& columns() const { return m_columns; }
    int columnCount() const { return static_cast<int>(m_columns.size()); }
    int rowCount() const { return static_cast<int>(m_ends.size() / m_stored); }

    // A row is added value by value, in the order of the columns: append the value's text to
    // text(), then end it.
    std::string& text() { return m_text; }
    void endValue();

    std::string_view value(int row, int column) const;

    // Puts the rows added so far in this order (a permutation of their indices) and adds a
    // column `name` of their numbers in that order, from 1.
    void orderAndNumber(std::vector<int> order, const std::string& name);

    // The rows as the template's list of objects.
    Data toList() const;

    // What a column's values are made of: the longest in bytes, every byte that occurs in any
    // of them (a bit each), and the most digits and the most other characters one value holds.
    // Lets the engine see at once that no value of a column can be too wide for its cell.
    struct ColumnBytes {
        size_t longest = 0;
        std::uint64_t bytes[4] = {0, 0, 0, 0};
        size_t mostDigits = 0; // ASCII digits
        size_t mostOthers = 0; // characters other than ASCII digits
    };
    const ColumnBytes& bytesOf(int column) const { return m_bytes[static_cast<size_t>(column)]; }

private:
    std::vector<std::string> m_columns;
    std::string m_text;
    std::vector<std::uint32_t> m_ends; // where each value ends in m_text
    size_t m_stored = 0;               // the columns added value by value
    std::vector<int> m_order;          // the stored row of each row, when ordered
    std::string m_numbers;             // the numbers' column: "1" "2" … one after another
    std::vector<std::uint32_t> m_numberEnds;
    std::vector<ColumnBytes> m_bytes;
};

// A template's values, with at most one long list kept out of them as a RowSet.
struct ReportValues {
    ReportValues() = default;
    ReportValues(Data d) : data(std::move(d)) {} // NOLINT: a document without a long list
    Data data{Data::type::object};
    std::string listName;
    std::shared_ptr<const RowSet> list;

    // The values with the list among them, as a template sees them.
    Data expanded() const;
};

// A rendered template. When rows is set, the HTML holds the list's section once, with marks
// for the values (kMark, the column's number, kMarkEnd), and the engine makes each row of the
// list from it.
struct RenderedReport {
    RenderedReport() = default;
    RenderedReport(QString h) : html(std::move(h)) {} // NOLINT: a document rendered whole
    QString html;
    std::shared_ptr<const RowSet> rows;
};

inline constexpr char16_t kMark = u'\x01';
inline constexpr char16_t kMarkEnd = u'\x02';

} // namespace reports
