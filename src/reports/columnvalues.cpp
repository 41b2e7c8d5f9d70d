/*
 * Turns one column of a register row into the text a report prints, with the form chosen by the
 * column's name. columnKind picks the kind, and the same kinds are written by appendColumnValue
 * through SQLiteCpp, for rowValues, which builds one Data object per row, and by
 * appendRawColumnValue through the C library. Both use the formatter from amountFormatter, which
 * callers fetch once per row or list.
 */
#include "reports/columnvalues.h"

#include <SQLiteCpp/Column.h>
#include <SQLiteCpp/Statement.h>
#include <sqlite3.h>

#include <cstring>
#include <memory>
#include <string_view>

#include "exchange/exportcommon.h"
#include "specs/povrati.h"
#include "store/dates.h"

namespace reports {

namespace {

// Only exact, case-sensitive names match: a column named "Datum" is printed as text.
bool isDateColumn(const char* n) {
    for (const char* d : {"datum", "dospece", "d_prijema", "d_dospeca", "d_realizacije", "datum_povrata",
                          "dospece_izvorno"})
        if (std::strcmp(n, d) == 0)
            return true;
    return false;
}

bool isAmountColumn(const char* n) {
    return std::strcmp(n, "vrednost") == 0 || std::strcmp(n, "iznos") == 0 || std::strcmp(n, "troskovi") == 0;
}

// The same as appendRawColumnValue, read through SQLiteCpp.
void appendColumnValue(std::string& text, const SQLite::Column& c, ColumnKind kind,
                       const exchange::detail::AmountFormatter& amount) {
    // Empty values append nothing: a zero date, a NULL amount or text, and a returned state of 0
    // leave text as it was.
    switch (kind) {
    case ColumnKind::Date:
        if (const store::DateTime t = store::readDate(c); t != 0)
            exchange::detail::appendDate(text, t);
        break;
    case ColumnKind::Amount:
        if (!c.isNull())
            amount.append(text, c.getDouble());
        break;
    case ColumnKind::Realized:
        // NULL reads as 0 here, so a missing flag prints "NE".
        text += c.getInt() != 0 ? "DA" : "NE";
        break;
    case ColumnKind::Returned:
        if (c.getInt() != 0)
            text += specs::stanjeText(c.getInt()).toStdString();
        break;
    case ColumnKind::Unused:
        break;
    case ColumnKind::Text:
        if (!c.isNull()) {
            const char* bytes = static_cast<const char*>(c.getBlob()); // (before its length)
            text.append(bytes, static_cast<size_t>(c.getBytes()));
        }
        break;
    }
}

} // namespace

// The name lists do not overlap, so the order of the checks does not matter. Any other name is
// Text, and Unused is never returned here; callers set it.
ColumnKind columnKind(const char* name) {
    if (isDateColumn(name))
        return ColumnKind::Date;
    if (isAmountColumn(name))
        return ColumnKind::Amount;
    if (std::strcmp(name, "realizovano") == 0)
        return ColumnKind::Realized;
    if (std::strcmp(name, "vracen") == 0)
        return ColumnKind::Returned;
    return ColumnKind::Text;
}

const exchange::detail::AmountFormatter& amountFormatter() {
    static QLocale locale;
    static std::unique_ptr<exchange::detail::AmountFormatter> formatter;
    // The default QLocale is compared on every call. A change rebuilds the formatter, and a
    // reference taken earlier then refers to the destroyed one.
    if (!formatter || QLocale() != locale) {
        locale = QLocale();
        formatter = std::make_unique<exchange::detail::AmountFormatter>(locale);
    }
    return *formatter;
}

void appendRawColumnValue(std::string& text, sqlite3_stmt* st, int i, ColumnKind kind,
                          const exchange::detail::AmountFormatter& amount) {
    // Returns false for NULL, where sqlite3_column_text gives a null pointer. The text is fetched
    // before its byte count, so the count is that of the converted text.
    auto textOf = [&](std::string_view& out) {
        const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(st, i));
        if (!t)
            return false;
        out = std::string_view(t, static_cast<size_t>(sqlite3_column_bytes(st, i)));
        return true;
    };
    switch (kind) {
    case ColumnKind::Date: {
        store::DateTime t = 0;
        const int type = sqlite3_column_type(st, i);
        std::string_view b;
        // Numbers and text are read by their stored type; a blob or NULL keeps t at 0 and prints
        // nothing.
        if (type == SQLITE_INTEGER || type == SQLITE_FLOAT)
            t = store::dateFromNumber(sqlite3_column_double(st, i));
        else if (type == SQLITE_TEXT && textOf(b))
            t = store::dateFromText(QString::fromUtf8(b.data(), static_cast<qsizetype>(b.size())));
        if (t != 0)
            exchange::detail::appendDate(text, t);
        break;
    }
    case ColumnKind::Amount:
        // The type is checked because sqlite3_column_double reads NULL as 0.0, which would print a
        // zero amount.
        if (sqlite3_column_type(st, i) != SQLITE_NULL)
            amount.append(text, sqlite3_column_double(st, i));
        break;
    case ColumnKind::Realized:
        text += sqlite3_column_int(st, i) != 0 ? "DA" : "NE";
        break;
    case ColumnKind::Returned:
        if (const int v = sqlite3_column_int(st, i); v != 0)
            text += specs::stanjeText(v).toStdString();
        break;
    case ColumnKind::Unused:
        break;
    case ColumnKind::Text: {
        std::string_view b;
        if (textOf(b)) // (NULL gives no text)
            text += b;
        break;
    }
    }
}

Data rowValues(SQLite::Statement& st) {
    Data row{Data::type::object};
    const int n = st.getColumnCount();
    const exchange::detail::AmountFormatter& amount = amountFormatter();
    for (int i = 0; i < n; ++i) {
        std::string text;
        appendColumnValue(text, st.getColumn(i), columnKind(st.getColumnName(i)), amount);
        row.set(st.getColumnName(i), Data(text));
    }
    return row;
}

} // namespace reports
