#pragma once

#include "platform/options.h"

#include <QAbstractTableModel>
#include <QString>
#include <algorithm>
#include <numeric>
#include <type_traits>
#include <utility>
#include <vector>

class QAbstractItemView;
class QTableView;
class QTreeWidget;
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

// ---- What every list does: sorting, copying, remembered widths ----
//
// A click on a column's header sorts the rows by that column, ascending, a second click
// descending; dates, amounts and numbers by value, texts in Serbian alphabetical order
// (store::serbianSortKey), equal values in the order they had. Rows loaded anew (a filter, a
// page shown again) come in the list's own order, the one the query gives, and the header's
// arrow goes. The "Br." column numbers the rows in the order shown; a click on it sorts by the
// order the rows were loaded in.
//
// Ctrl+C copies the selected rows as the list shows them (selectedRowsText).
//
// A column width the person drags is remembered under the list's objectName and column
// (setRememberedWidths / rememberedWidths, kept in Opcije.ini); a list given its tools takes
// the remembered widths over the program's own.

// A list model that owns its rows and sorts them itself, so that row r of the model is the
// r-th row shown: the handlers go on reading the model's rows as the list shows them. Sorting
// moves the selection and the current row with their rows.
class ListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    using QAbstractTableModel::QAbstractTableModel;

    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) final;
    // The column the rows are sorted by, or -1 while they are in the list's own order.
    int sortedColumn() const { return sortedColumn_; }
    Qt::SortOrder sortedOrder() const { return sortedOrder_; }

    // The text of a cell as the list shows it.
    virtual QString cellText(int row, int column) const = 0;

protected:
    // The rows in the order of column: row i of the result is the row now at result[i].
    virtual std::vector<int> sortedRows(int column, Qt::SortOrder order) const = 0;
    // Puts row order[i] at i, for every row.
    virtual void permuteRows(const std::vector<int>& order) = 0;
    // Says that the rows are in the list's own order again (rows loaded anew).
    void ownOrder() { sortedColumn_ = -1; }

private:
    int sortedColumn_ = -1;
    Qt::SortOrder sortedOrder_ = Qt::AscendingOrder;
};

// The positions 0..keys.size()-1 in the order of their keys; equal keys keep their order, in
// either direction.
template <class Key> std::vector<int> rowsByKey(const std::vector<Key>& keys, Qt::SortOrder order) {
    std::vector<int> rows(keys.size());
    std::iota(rows.begin(), rows.end(), 0);
    if (order == Qt::AscendingOrder)
        std::stable_sort(rows.begin(), rows.end(), [&keys](int a, int b) { return keys[a] < keys[b]; });
    else
        std::stable_sort(rows.begin(), rows.end(), [&keys](int a, int b) { return keys[b] < keys[a]; });
    return rows;
}

// The positions of rows in the order of the key keyOf makes for each, made once per row.
template <class Row, class KeyOf>
std::vector<int> rowsByKey(const std::vector<Row>& rows, const KeyOf& keyOf, Qt::SortOrder order) {
    using Key = std::decay_t<decltype(keyOf(std::declval<const Row&>()))>;
    std::vector<Key> keys;
    keys.reserve(rows.size());
    for (const Row& r : rows)
        keys.push_back(keyOf(r));
    return rowsByKey(keys, order);
}

// The order of a column's shown texts: by date when every filled cell is a date
// ("17.12.2026."), by value when every filled cell is a number ("1.234,56", "12", "3.",
// "150,00 RSD"), in Serbian alphabetical order otherwise; empty cells before the others.
std::vector<int> shownTextsOrder(const std::vector<QString>& texts, Qt::SortOrder order);

// Gives a list its sorting, Ctrl+C and remembered widths. A table's model is a ListModel
// (other models get Ctrl+C and widths only). Call after the program has set the widths.
void addListTools(QTableView* view);
// The same for a list of QTreeWidgetItems, sorted by their shown texts (shownTextsOrder);
// numberColumn is its "Br." column, or -1. sortable false: no sorting (a fixed set of figures).
void addListTools(QTreeWidget* tree, int numberColumn = -1, bool sortable = true);

// The selected rows of a list as a spreadsheet pastes them: the captions of the shown columns
// on the first line, then each selected row in the order shown, each value as the list shows it
// ("1.234,56", "17.12.2026."), separated by tabs. Every line ends with a line feed, which Qt
// turns into the CR LF of the Windows clipboard. A tab or line break inside a value becomes a
// blank, so that it stays in its cell. Empty when no row is selected.
QString selectedRowsText(const QAbstractItemView* view);
// Puts selectedRowsText on the clipboard (nothing, when no row is selected).
void copySelectedRows(const QAbstractItemView* view);

// The widths the person dragged, per list and column.
void setRememberedWidths(const platform::ColumnWidths& widths);
platform::ColumnWidths rememberedWidths();

} // namespace app
