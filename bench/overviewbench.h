#pragma once
#include "util.h"

#include "store/appdir.h"

namespace app {
class TPocetna;
}

namespace bench {

// The overview's refresh with its chart, and start-up to the first screen.
void benchOverview(app::TPocetna& w, const store::AppDir& dir, app::Printers& printers, Bare& bare,
                   int runs);

} // namespace bench
