/*
 * Keeps every value of a list's rows in one buffer, together with the end offset of each value, so
 * value k of stored row r is entry r * columns + k. endValue must be called once per value, in
 * column order, and it folds each value into its column's ColumnBytes. orderAndNumber may follow
 * once, after all rows are in. It adds a permutation and a numbers column from a separate buffer,
 * and value and toList read that column like any other.
 */
#include "reports/rowset.h"

#include <algorithm>
#include <limits>
#include <stdexcept>

namespace reports {

RowSet::RowSet(std::vector<std::string> columns) : m_columns(std::move(columns)) {
    if (m_columns.empty())
        throw std::invalid_argument("a row set needs a column");
    m_stored = m_columns.size();
    m_bytes.resize(m_stored);
}

void RowSet::endValue() {
    // Ends are kept as 32-bit offsets, so the buffer must stay within what one can hold.
    if (m_text.size() > std::numeric_limits<std::uint32_t>::max())
        throw std::length_error("the report's rows are too large");
    const size_t from = m_ends.empty() ? 0 : m_ends.back();
    // Values arrive in column order, so the count of values so far modulo the stored columns gives
    // this value's column: with 3 columns, value index 7 is column 1.
    ColumnBytes& b = m_bytes[m_ends.size() % m_stored];
    b.longest = std::max(b.longest, m_text.size() - from);
    size_t digits = 0, others = 0;
    for (size_t i = from; i < m_text.size(); ++i) {
        const auto c = static_cast<unsigned char>(m_text[i]);
        // One bit per byte value: c >> 6 picks one of the four words and c & 63 the bit, so 'A'
        // (65) sets bit 1 of word 1.
        b.bytes[c >> 6] |= std::uint64_t(1) << (c & 63);
        if (c >= '0' && c <= '9')
            ++digits;
        else if ((c & 0xc0) != 0x80) // (not a continuation byte of UTF-8: a character begins)
            ++others;
    }
    b.mostDigits = std::max(b.mostDigits, digits);
    b.mostOthers = std::max(b.mostOthers, others);
    m_ends.push_back(static_cast<std::uint32_t>(m_text.size()));
}

std::string_view RowSet::value(int row, int column) const {
    if (static_cast<size_t>(column) >= m_stored) {
        // The only column past the stored ones is the numbers column, which is kept in row
        // position order and so is not mapped through m_order.
        const size_t from = row == 0 ? 0 : m_numberEnds[static_cast<size_t>(row) - 1];
        return std::string_view(m_numbers).substr(from, m_numberEnds[static_cast<size_t>(row)] - from);
    }
    const int stored = m_order.empty() ? row : m_order[static_cast<size_t>(row)];
    const size_t i = static_cast<size_t>(stored) * m_stored + static_cast<size_t>(column);
    const size_t from = i == 0 ? 0 : m_ends[i - 1];
    return std::string_view(m_text).substr(from, m_ends[i] - from);
}

void RowSet::orderAndNumber(std::vector<int> order, const std::string& name) {
    if (m_stored != m_columns.size() || static_cast<int>(order.size()) != rowCount())
        throw std::logic_error("a row set is ordered and numbered once, with every row");
    m_order = std::move(order);
    m_columns.push_back(name);
    ColumnBytes b;
    for (size_t r = 1; r <= m_order.size(); ++r) {
        const std::string n = std::to_string(r);
        m_numbers += n;
        m_numberEnds.push_back(static_cast<std::uint32_t>(m_numbers.size()));
        b.longest = std::max(b.longest, n.size());
    }
    // Every byte of a number is a digit, so its length is its digit count; 250 rows give 3 for
    // both.
    b.mostDigits = b.longest;
    for (unsigned char c = '0'; c <= '9' && !m_order.empty(); ++c)
        b.bytes[c >> 6] |= std::uint64_t(1) << (c & 63);
    m_bytes.push_back(b);
}

Data RowSet::toList() const {
    Data list{Data::type::list};
    const int n = rowCount();
    for (int r = 0; r < n; ++r) {
        Data row{Data::type::object};
        for (int c = 0; c < columnCount(); ++c)
            row.set(m_columns[static_cast<size_t>(c)], Data(std::string(value(r, c))));
        list.push_back(row);
    }
    return list;
}

Data ReportValues::expanded() const {
    Data d = data;
    if (list)
        d.set(listName, list->toList());
    return d;
}

} // namespace reports
