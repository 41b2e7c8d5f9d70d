#pragma once
#include "util.h"

namespace app {
class TPocetna;
}

namespace bench {

// The three exports of the whole register (every cheque of every firm): CSV and PDF beside the
// bare query plus writing the same bytes with C stdio; XLSX beside Python's xlsxwriter writing
// the same rows and formats.
void benchExports(app::TPocetna& w, BenchUi& ui, Bare& bare, int runs);

} // namespace bench
