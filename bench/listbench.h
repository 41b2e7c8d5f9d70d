#pragma once
#include "util.h"

namespace app {
class TPocetna;
}

namespace bench {

// The cheque list holding the whole register: a click on a column's header (the sort and the
// next paint) against the same rows sorted in a model alone, and Ctrl+C of every row.
void benchLists(app::TPocetna& w, int runs);

} // namespace bench
