// The page "Specifikacije".
#include "app/pocetna.h"

namespace app {

void TPocetna::buildSpecPage() {}
void TPocetna::LoadSpecFilters() {}
void TPocetna::RefreshSpecList() {}

} // namespace app
