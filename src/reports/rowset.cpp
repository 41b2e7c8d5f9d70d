#include "reports/rowset.h"

#include <limits>
#include <stdexcept>

namespace reports {

RowSet::RowSet(std::vector<std::string> columns) : m_columns(std::move(columns)) {
    if (m_columns.empty())
        throw std::invalid_argument("a row set needs a column");
}

void RowSet::endValue() {
    if (m_text.size() > std::numeric_limits<std::uint32_t>::max())
        throw std::length_error("the report's rows are too large");
    m_ends.push_back(static_cast<std::uint32_t>(m_text.size()));
}

std::string_view RowSet::value(int row, int column) const {
    const size_t i = static_cast<size_t>(row) * m_columns.size() + static_cast<size_t>(column);
    const size_t from = i == 0 ? 0 : m_ends[i - 1];
    return std::string_view(m_text).substr(from, m_ends[i] - from);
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
