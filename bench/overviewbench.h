#pragma once
#include "util.h"

#include "store/appdir.h"

namespace app {
class TPocetna;
}

namespace bench {

// The overview's refresh with its chart, then start-up.
void benchOverview(app::TPocetna& w, const store::AppDir& dir, app::Printers& printers, Bare& bare,
                   int runs);

// Start-up as the person waits for it: from the program's start (its backup, the register
// opened, the quick check, the overview, the due warning) to the main window shown and
// painted; and to the boxes of the automatic check, which runs in the background.
// Starts a second main window on the register again and again; the first one (first) lets go of
// its hold on the register meanwhile.
void benchStartup(app::TPocetna& first, const store::AppDir& dir, app::Printers& printers, int runs, int cheques);

} // namespace bench
