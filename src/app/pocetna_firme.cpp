// The pages "Firme/poslovne jedinice" and "Banke".
#include "app/pocetna.h"

namespace app {

void TPocetna::buildFirmePage() {}
void TPocetna::buildBankePage() {}
void TPocetna::LoadFirmList() {}
void TPocetna::LoadBankList() {}

bool TPocetna::firmeEventFilter(QObject*, QEvent*) { return false; }

} // namespace app
