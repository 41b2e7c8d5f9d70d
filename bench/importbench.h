#pragma once
#include "util.h"

namespace store {
class Database;
}

namespace bench {

// The cheque import of a 10,000-row workbook (written once by Python's openpyxl with the
// register's firms, units and banks) into the register: reading and checking it beside openpyxl
// loading the same workbook and reading every cell (the whole Python process), and writing its
// rows beside the bare inserts of the same rows in one transaction through the C library.
// The rows are taken out again after every run.
void benchImport(store::Database& db, Bare& bare, int runs);

} // namespace bench
