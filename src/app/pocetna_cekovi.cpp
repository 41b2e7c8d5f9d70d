// The page "Čekovi građana".
#include "app/pocetna.h"

namespace app {

void TPocetna::buildCekoviPage() {}
void TPocetna::LoadChequeFilters() {}
void TPocetna::RefreshChequeList() {}

} // namespace app
