// The page "Čekovi građana".
#include "app/pocetna.h"

namespace app {

void TPocetna::buildCekoviPage() {}
void TPocetna::LoadChequeFilters() {}
void TPocetna::RefreshChequeList() {}

bool TPocetna::cekoviEventFilter(QObject*, QEvent*) { return false; }

} // namespace app
