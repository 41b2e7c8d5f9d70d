#pragma once
#include "util.h"

namespace app {
class TPocetna;
}

namespace bench {

// The specification page's jobs on the register the window has open: an automatic run over
// 10,000 due cheques of one firm, the list of 20,000 specifications, the Wings text of 5,000
// cheques.
void benchSpecifications(app::TPocetna& w, BenchUi& ui, Bare& bare, int runs);

} // namespace bench
