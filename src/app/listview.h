#pragma once

class QTableView;

namespace app {

// A list of whole rows over a model: read-only, several rows may be selected, rows of one
// fixed height (so where a row lies follows from its number: appending a row or painting a
// screenful costs the same whatever the size of the list), no row header, Tab leaves the list.
void setUpList(QTableView* view, bool gridLines);

} // namespace app
