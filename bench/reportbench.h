#pragma once
#include "util.h"

namespace app {
class TPocetna;
}

namespace bench {

// The cheque-list report of 10,000 and of 20,000 cheques: from the menu command to the
// prepared pages in the preview, and printing every page into a PDF file.
void benchReports(app::TPocetna& w, BenchUi& ui, Bare& bare, int runs);

} // namespace bench
