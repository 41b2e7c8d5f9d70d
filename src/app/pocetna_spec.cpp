// The page "Specifikacije".
#include "app/pocetna.h"

namespace app {

void TPocetna::buildSpecPage() {}
void TPocetna::LoadSpecFilters() {}
void TPocetna::RefreshSpecList() {}

bool TPocetna::specEventFilter(QObject*, QEvent*) { return false; }

void TPocetna::cbJedinicaKeyDown(QComboBox*, int) {}

} // namespace app
