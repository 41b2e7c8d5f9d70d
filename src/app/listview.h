#pragma once

#include <vector>

class QTableView;
class QWidget;

namespace app {

// A list of whole rows over a model: read-only, several rows may be selected, rows of one
// fixed height (so where a row lies follows from its number: appending a row or painting a
// screenful costs the same whatever the size of the list), no row header, Tab leaves the list.
// Columns without a width of their own get defaultColumnWidth.
void setUpList(QTableView* view, bool gridLines);

// The width of a column the program gives no width of its own: a running number of a long
// register, "99999.", with the cell's margins, and no wider.
int defaultColumnWidth(const QWidget* view);

// The named columns share the width the list has beyond the sum of its columns (room is kept
// for the vertical scroll bar), so that a maximised window shows long names whole; they never
// get narrower than they were when this was called. A column the person resizes keeps the
// new width as its least. Call after the columns have their widths.
void shareSpareWidth(QTableView* view, std::vector<int> columns);

// The style of a tree list drawn with grid lines. A style sheet that draws the cells' borders
// also takes over their selection, so the selected row is given its colours back.
inline const char* kTreeGridStyle = "QTreeView::item { border: 1px solid #d0d0d0; }"
                                    "QTreeView::item:selected { background-color: palette(highlight); "
                                    "color: palette(highlighted-text); }";

} // namespace app
