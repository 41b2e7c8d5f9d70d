// A register column's value as the report templates print it: dates "dd.mm.yyyy.", amounts
// "#,##0.00", realizovano as "DA"/"NE", vracen as the return's state, the rest as stored.
#pragma once
#include <string>

#include "reports/rowset.h"

struct sqlite3_stmt;

namespace SQLite {
class Statement;
}

namespace exchange::detail {
class AmountFormatter;
}

namespace reports {

// How a column is printed, by its name. Unused: a column the template does not print.
enum class ColumnKind { Date, Amount, Realized, Returned, Text, Unused };
ColumnKind columnKind(const char* name);

// Amounts as store::formatAmount writes them, without a QString per amount; made again when
// the program's number settings change.
const exchange::detail::AmountFormatter& amountFormatter();

// Appends the value of column i of the row a statement of the C library stands on, with as few
// calls of the library as the value needs (each takes the connection's lock).
void appendRawColumnValue(std::string& text, sqlite3_stmt* st, int i, ColumnKind kind,
                          const exchange::detail::AmountFormatter& amount);

// Every column of the statement's current row by its name, as the templates print it.
Data rowValues(SQLite::Statement& st);

} // namespace reports
