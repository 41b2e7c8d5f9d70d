/*
 * Gives the program's lists their shared behaviour. setUpList and defaultColumnWidth set a table's
 * look, and SpareWidth spreads free width over chosen columns whenever the viewport resizes.
 * ListModel::sort reorders a model's rows and moves its persistent indexes along with them.
 * shownTextsOrder decides whether a column of shown texts holds dates, numbers or words and orders
 * it accordingly, and tree lists sort through it. ListTools, one per list and a child of its view,
 * handles Ctrl+C copying through selectedRowsText, header sorting and the "Br." numbering of tree
 * lists. It also keeps the column widths a person drags in one store for the whole program, keyed
 * by the view's object name.
 */
#include "app/listview.h"

#include "app/application.h"
#include "store/collation.h"

#include <QClipboard>
#include <QDate>
#include <QEvent>
#include <QGuiApplication>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLocale>
#include <QPointer>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QStyle>
#include <QTableView>
#include <QTreeWidget>
#include <algorithm>
#include <limits>
#include <optional>

namespace app {

namespace {

// Keeps the named columns of a list as wide as the list allows (shareSpareWidth).
class SpareWidth : public QObject {
public:
    // The widths the named columns have now become their least widths. The object is a child of
    // the view and is deleted with it.
    SpareWidth(QTableView* view, std::vector<int> columns) : QObject(view), view_(view), columns_(std::move(columns)) {
        for (int c : columns_)
            least_.push_back(view->horizontalHeader()->sectionSize(c));
        view->viewport()->installEventFilter(this);
        // A width set from elsewhere, such as a person dragging, becomes the column's new least
        // width. The sizes that share() sets itself are skipped through adjusting_.
        connect(view->horizontalHeader(), &QHeaderView::sectionResized, this, [this](int section, int, int size) {
            if (adjusting_)
                return;
            for (size_t i = 0; i < columns_.size(); ++i)
                if (columns_[i] == section)
                    least_[i] = size;
        });
    }

    // Only viewport resizes trigger a share; every event is passed on unchanged.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Resize)
            share();
        return QObject::eventFilter(watched, event);
    }

private:
    void share() {
        QHeaderView* header = view_->horizontalHeader();
        int width = view_->viewport()->width();
        // While the vertical scroll bar is hidden its width is kept free, so the columns still fit
        // when it appears.
        if (!view_->verticalScrollBar()->isVisible())
            width -= view_->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, view_);
        int others = 0;
        for (int c = 0; c < header->count(); ++c)
            if (!header->isSectionHidden(c) &&
                std::find(columns_.begin(), columns_.end(), c) == columns_.end())
                others += header->sectionSize(c);
        int least = 0;
        for (int w : least_)
            least += w;
        // With a viewport of 800, other columns of 500 and named least widths of 200, 100 is left
        // over. Three named columns then get 33 each, and the first gets 34. When the other
        // columns alone fill the width, spare is 0 and the named columns keep their least widths.
        const int spare = std::max(0, width - others - least);
        adjusting_ = true;
        const int n = static_cast<int>(columns_.size());
        for (int i = 0; i < n; ++i) {
            const int part = spare / n + (i == 0 ? spare % n : 0); // the first takes the odd pixels
            header->resizeSection(columns_[static_cast<size_t>(i)], least_[static_cast<size_t>(i)] + part);
        }
        adjusting_ = false;
    }

    QTableView* view_;
    std::vector<int> columns_;
    std::vector<int> least_;
    bool adjusting_ = false;
};

} // namespace

// Wide enough for a running number up to "99999." together with the delegate's margins.
int defaultColumnWidth(const QWidget* view) {
    // The item delegate keeps a focus margin and one pixel on either side of the text.
    const int margin = view->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view) + 1;
    return view->fontMetrics().horizontalAdvance(QStringLiteral("99999.")) + 2 * margin + 1;
}

// The object is parented to the view, so the view owns it.
void shareSpareWidth(QTableView* view, std::vector<int> columns) { new SpareWidth(view, std::move(columns)); }


// Rows are read-only and selected whole, several at a time. Each row has a fixed height of the
// font's line height plus 4 pixels, and new columns start at defaultColumnWidth.
void setUpList(QTableView* view, bool gridLines) {
    view->setShowGrid(gridLines);
    view->setWordWrap(false);
    view->setTabKeyNavigation(false);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setSelectionMode(QAbstractItemView::ExtendedSelection);
    view->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    QHeaderView* rows = view->verticalHeader();
    rows->hide();
    rows->setSectionResizeMode(QHeaderView::Fixed);
    const int rowHeight = view->fontMetrics().height() + 4;
    rows->setMinimumSectionSize(rowHeight);
    rows->setDefaultSectionSize(rowHeight);
    QHeaderView* columns = view->horizontalHeader();
    columns->setHighlightSections(false);
    columns->setStretchLastSection(false);
    columns->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    columns->setMinimumSectionSize(12);
    columns->setDefaultSectionSize(defaultColumnWidth(view));
}

// ---- sorting ----

void ListModel::sort(int column, Qt::SortOrder order) {
    // An out-of-range column is ignored, leaving the order and the recorded sort as they were.
    if (column < 0 || column >= columnCount())
        return;
    // The new order is computed before the views are told of any change.
    const std::vector<int> rows = sortedRows(column, order);
    // Only the order of the rows changes: the views and the selection keep one index per row
    // and follow it to its new place.
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    // newRow inverts the order. rows {2, 0, 1} put old row 2 first, so newRow[2] = 0, newRow[0] =
    // 1 and newRow[1] = 2.
    std::vector<int> newRow(rows.size());
    for (size_t i = 0; i < rows.size(); ++i)
        newRow[static_cast<size_t>(rows[i])] = static_cast<int>(i);
    const QModelIndexList from = persistentIndexList();
    QModelIndexList to;
    to.reserve(from.size());
    // An index whose row lies beyond the order becomes invalid.
    for (const QModelIndex& i : from)
        to.append(i.row() < static_cast<int>(newRow.size()) ? index(newRow[static_cast<size_t>(i.row())], i.column())
                                                            : QModelIndex());
    permuteRows(rows);
    changePersistentIndexList(from, to);
    // The column and order are recorded, so ListTools can show them again after resets and layout
    // changes.
    sortedColumn_ = column;
    sortedOrder_ = order;
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

namespace {

// "17.12.2026." as a day number.
std::optional<double> shownDate(const QString& t) {
    // Accepts two digits, a dot, two digits, a dot, four digits and an optional closing dot; any
    // other text is not a date.
    if ((t.size() != 11 && t.size() != 10) || t[2] != QLatin1Char('.') || t[5] != QLatin1Char('.') ||
        (t.size() == 11 && t[10] != QLatin1Char('.')))
        return std::nullopt;
    for (int i : {0, 1, 3, 4, 6, 7, 8, 9})
        if (!t[i].isDigit())
            return std::nullopt;
    // A day, month or year out of range fails isValid, so the text counts as no date.
    const QDate d(QStringView(t).mid(6, 4).toInt(), QStringView(t).mid(3, 2).toInt(), QStringView(t).left(2).toInt());
    if (!d.isValid())
        return std::nullopt;
    // Julian day numbers order dates by time.
    return static_cast<double>(d.toJulianDay());
}

// A number as the lists show it (with the separators of the program's locale): "1.234,56",
// "-12,50", "1.027", "12", a running number "3.", an amount with its currency "150,00 RSD".
std::optional<double> shownNumber(const QString& text, QChar group, QChar decimal) {
    // With "." as group and "," as decimal separator, "-1.234,56 RSD" loses its currency and its
    // sign, becomes "1234.56" and gives -1234.56.
    QStringView t = QStringView(text).trimmed();
    if (t.endsWith(QLatin1String("RSD")))
        t = t.chopped(3).trimmed();
    // A single closing dot, as in a running number "3.", is dropped only when the rest of the text
    // has no dot.
    if (t.endsWith(QLatin1Char('.')) && t.size() > 1 && !t.chopped(1).contains(QLatin1Char('.')))
        t = t.chopped(1);
    bool negative = false;
    if (t.startsWith(QLatin1Char('-'))) {
        negative = true;
        t = t.mid(1);
    }
    QString plain;
    plain.reserve(t.size());
    bool digits = false, decimals = false;
    for (const QChar c : t) {
        // Only ASCII digits count. A group separator is skipped only after a digit and before the
        // decimal separator; a second decimal separator or any other character means the text is
        // not a number.
        if (c.isDigit() && c.unicode() < 0x80) {
            plain += c;
            digits = true;
        } else if (c == group && !decimals && digits) {
            // a thousands' separator
        } else if (c == decimal && !decimals && digits) {
            plain += QLatin1Char('.');
            decimals = true;
        } else {
            return std::nullopt;
        }
    }
    // A text with no digit, or one that ends at its decimal separator, is rejected.
    if (!digits || plain.endsWith(QLatin1Char('.')))
        return std::nullopt;
    bool ok = false;
    const double v = plain.toDouble(&ok);
    if (!ok)
        return std::nullopt;
    return negative ? -v : v;
}

} // namespace

// Empty cells get minus infinity as their key, so they come first in ascending order.
std::vector<int> shownTextsOrder(const std::vector<QString>& texts, Qt::SortOrder order) {
    constexpr double kEmpty = -std::numeric_limits<double>::infinity();
    const QLocale locale;
    const QString groupText = locale.groupSeparator(), decimalText = locale.decimalPoint();
    // Uses the separators of the default locale; an empty separator becomes QChar().
    const QChar group = groupText.isEmpty() ? QChar() : groupText.front();
    const QChar decimal = decimalText.isEmpty() ? QChar() : decimalText.front();
    const auto number = [group, decimal](const QString& t) { return shownNumber(t, group, decimal); };
    std::vector<double> values(texts.size(), kEmpty);
    bool dates = true, numbers = true, filled = false;
    // The column counts as dates while every filled cell so far reads as a date. Once one does
    // not, that cell and the later ones are tried as numbers, and the loop stops when neither
    // reading is left.
    for (size_t i = 0; i < texts.size() && (dates || numbers); ++i) {
        if (texts[i].trimmed().isEmpty())
            continue;
        filled = true;
        if (dates) {
            if (const auto d = shownDate(texts[i].trimmed()))
                values[i] = *d;
            else
                dates = false;
        }
        if (!dates && numbers) {
            if (const auto n = number(texts[i]))
                values[i] = *n;
            else
                numbers = false;
        }
    }
    // A column with no filled cell falls through and sorts as text.
    if (filled && dates)
        return rowsByKey(values, order);
    if (filled && numbers) {
        // Read again: cells read as dates before the column proved to be numbers.
        for (size_t i = 0; i < texts.size(); ++i)
            values[i] = texts[i].trimmed().isEmpty() ? kEmpty : number(texts[i]).value_or(kEmpty);
        return rowsByKey(values, order);
    }
    // Otherwise every cell, empty ones included, is ordered by its Serbian collation key.
    std::vector<QByteArray> keys;
    keys.reserve(texts.size());
    for (const QString& t : texts)
        keys.push_back(store::serbianSortKey(t));
    return rowsByKey(keys, order);
}

// ---- copying ----

namespace {

// Gives a table's horizontal header or a tree's header. Other views get none, and their columns
// are copied in model order.
const QHeaderView* columnHeader(const QAbstractItemView* view) {
    if (const auto* table = qobject_cast<const QTableView*>(view))
        return table->horizontalHeader();
    if (const auto* tree = qobject_cast<const QTreeView*>(view))
        return tree->header();
    return nullptr;
}

// A value as one cell: tabs and line breaks would start another cell or row.
void appendCell(QString& out, const QString& value) {
    // U+2028 and U+2029 are the Unicode line and paragraph separators.
    const auto breaks = [](QChar c) {
        const char16_t u = c.unicode();
        return u == u'\t' || u == u'\n' || u == u'\r' || u == 0x2028 || u == 0x2029;
    };
    // A value with no break is appended as it is; otherwise each break becomes one space.
    if (std::none_of(value.begin(), value.end(), breaks)) {
        out += value;
        return;
    }
    for (const QChar c : value)
        out += breaks(c) ? QChar(u' ') : c;
}

} // namespace

// Without a model or a selection model there is nothing to copy.
QString selectedRowsText(const QAbstractItemView* view) {
    const QAbstractItemModel* model = view->model();
    const QItemSelectionModel* selection = view->selectionModel();
    if (!model || !selection)
        return QString();
    const int rowCount = model->rowCount();
    std::vector<char> chosen(static_cast<size_t>(rowCount), 0);
    int count = 0;
    // Only ranges of top-level rows count, clamped to the model's rows. chosen marks each row
    // once, so a row that lies in several ranges is counted once.
    for (const QItemSelectionRange& range : selection->selection()) {
        if (range.parent().isValid())
            continue;
        for (int r = std::max(0, range.top()); r <= std::min(range.bottom(), rowCount - 1); ++r) {
            count += !chosen[static_cast<size_t>(r)];
            chosen[static_cast<size_t>(r)] = 1;
        }
    }
    // When no row is selected the text is empty, and copySelectedRows then leaves the clipboard as
    // it was.
    if (count == 0)
        return QString();

    // The shown columns in the order shown.
    std::vector<int> columns;
    if (const QHeaderView* header = columnHeader(view)) {
        // Walks visual positions and maps them to logical columns, so moved columns are copied
        // where they are shown and hidden ones are left out.
        for (int v = 0; v < header->count(); ++v) {
            const int logical = header->logicalIndex(v);
            if (!header->isSectionHidden(logical))
                columns.push_back(logical);
        }
    } else {
        for (int c = 0; c < model->columnCount(); ++c)
            columns.push_back(c);
    }

    QString out;
    // Reserves about 12 characters per cell, for the caption line and each selected row.
    out.reserve(static_cast<qsizetype>(count + 1) * static_cast<qsizetype>(columns.size()) * 12);
    const auto line = [&out, &columns](const auto& text) {
        for (size_t i = 0; i < columns.size(); ++i) {
            if (i > 0)
                out += QLatin1Char('\t');
            appendCell(out, text(columns[i]));
        }
        out += QLatin1Char('\n');
    };
    // The first line holds the captions, and the rows follow in model order, not in the order they
    // were selected.
    line([model](int c) { return model->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString(); });
    const auto* list = qobject_cast<const ListModel*>(model);
    for (int r = 0; r < rowCount; ++r) {
        if (!chosen[static_cast<size_t>(r)])
            continue;
        // A ListModel gives its cellText, the text the list paints; other models give their
        // display role.
        if (list)
            line([list, r](int c) { return list->cellText(r, c); });
        else
            line([model, r](int c) { return model->data(model->index(r, c), Qt::DisplayRole).toString(); });
    }
    return out;
}

void copySelectedRows(const QAbstractItemView* view) {
    const QString text = selectedRowsText(view);
    if (!text.isEmpty())
        QGuiApplication::clipboard()->setText(text);
}

// ---- the tools of one list ----

namespace {

// One store for the whole program: widths by a list's object name, then by column. It starts empty
// until setRememberedWidths fills it.
platform::ColumnWidths& widthStore() {
    static platform::ColumnWidths widths;
    return widths;
}

// The place a row of a tree list was loaded in ("Br." sorts by it), kept in its first column.
constexpr int kLoadedRole = Qt::UserRole + 0x5B7;

// One per list and a child of its view. It copies the selection on Ctrl+C, sorts when a header is
// clicked, numbers the "Br." column of tree lists and remembers the widths a person drags.
class ListTools : public QObject {
public:
    ListTools(QAbstractItemView* view, QHeaderView* header, bool sortable, int numberColumn)
        : QObject(view), view_(view), header_(header), model_(qobject_cast<ListModel*>(view->model())),
          tree_(qobject_cast<QTreeWidget*>(view)), watchedModel_(view->model()), numberColumn_(numberColumn) {
        // live() lets setRememberedWidths reach every existing list; the destructor takes this
        // object out again.
        live().push_back(this);
        // The view goes first: what its model and header say while they are taken down is
        // not listened to.
        connect(view, &QObject::destroyed, this, [this] {
            // watchedModel_ is a QPointer because the model may already be gone at this point.
            // gone_ then stops the event filter and applyWidths.
            if (watchedModel_)
                QObject::disconnect(watchedModel_, nullptr, this, nullptr);
            QObject::disconnect(header_, nullptr, this, nullptr);
            gone_ = true;
        });
        view->installEventFilter(this);
        header->viewport()->installEventFilter(this);
        connect(header, &QHeaderView::sectionResized, this, &ListTools::sectionResized);
        // Records the widths before any remembered width is applied, so a column that is no longer
        // remembered can get its width back.
        for (int c = 0; c < header->count(); ++c)
            programWidths_.push_back(header->sectionSize(c));
        applyWidths();

        QAbstractItemModel* model = view->model();
        // Sorting needs a ListModel or a QTreeWidget, and the indicator starts on no column.
        if (sortable && (model_ || tree_)) {
            header->setSectionsClickable(true);
            header->setSortIndicatorShown(true);
            showOrder(-1, Qt::AscendingOrder);
            connect(header, &QHeaderView::sortIndicatorChanged, this, [this](int column, Qt::SortOrder order) {
                // syncing_ skips the indicator changes that showOrder makes itself. A sort that
                // throws is shown in the general error box.
                if (!syncing_)
                    runGuarded([&] { sortBy(column, order); });
            });
        }
        if (model_) {
            // Rows loaded anew are in their own order; rows removed keep theirs.
            connect(model_, &QAbstractItemModel::modelReset, this,
                    [this] { showOrder(model_->sortedColumn(), model_->sortedOrder()); });
            // After each sort the indicator shows the model's recorded column and order again.
            connect(model_, &QAbstractItemModel::layoutChanged, this,
                    [this] { showOrder(model_->sortedColumn(), model_->sortedOrder()); });
        } else if (tree_) {
            // A tree that is reset shows no sort order and gives its next items load places from
            // 0.
            connect(model, &QAbstractItemModel::modelReset, this, [this] {
                showOrder(-1, Qt::AscendingOrder);
                loaded_ = 0;
            });
            connect(model, &QAbstractItemModel::rowsInserted, this, [this](const QModelIndex& parent, int first, int last) {
                // Insertions made while sortTree puts items back are not new rows, so they are
                // left alone.
                if (parent.isValid() || sorting_)
                    return;
                rowsAdded(first, last);
            });
            connect(model, &QAbstractItemModel::rowsRemoved, this, [this](const QModelIndex& parent) {
                if (!parent.isValid() && !sorting_)
                    renumber();
            });
            // Items already in the tree get their load places now.
            rowsAdded(0, tree_->topLevelItemCount() - 1);
        }
    }
    ~ListTools() override { live().erase(std::remove(live().begin(), live().end(), this), live().end()); }

    static std::vector<ListTools*>& live() {
        static std::vector<ListTools*> tools;
        return tools;
    }

    // The remembered widths of this list; a column remembered no more gets the program's width
    // back.
    void applyWidths() {
        // A list without an object name has no remembered widths.
        if (gone_ || view_->objectName().isEmpty())
            return;
        const auto it = widthStore().find(view_->objectName());
        std::vector<int> applied;
        if (it != widthStore().end())
            for (const auto& [column, width] : it->second)
                if (column >= 0 && column < header_->count() && platform::isColumnWidth(width)) {
                    header_->resizeSection(column, width);
                    applied.push_back(column);
                }
        // Suppose column 2 had a remembered width and the store now holds only column 1 at 90.
        // Column 1 becomes 90, and column 2 goes back to programWidths_[2].
        for (int column : applied_)
            if (std::find(applied.begin(), applied.end(), column) == applied.end() &&
                column < static_cast<int>(programWidths_.size()))
                header_->resizeSection(column, programWidths_[static_cast<size_t>(column)]);
        applied_ = std::move(applied);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // Once the view is destroyed, events are let through untouched.
        if (gone_)
            return false;
        if (watched == view_) {
            if (event->type() == QEvent::ShortcutOverride || event->type() == QEvent::KeyPress) {
                auto* key = static_cast<QKeyEvent*>(event);
                if (key->matches(QKeySequence::Copy)) {
                    if (event->type() == QEvent::ShortcutOverride) {
                        event->accept(); // the list takes Ctrl+C before any shortcut of the window
                        return false;
                    }
                    // Returning true keeps the key press from the view itself.
                    runGuarded([this] { copySelectedRows(view_); });
                    return true;
                }
            }
            return false;
        }
        // The header: a width changed while the mouse holds it is the person's.
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
            // Each press starts a new hold with no column dragged yet.
            held_ = true;
            dragged_ = -1;
            break;
        case QEvent::MouseButtonRelease:
            held_ = false;
            break;
        default:
            break;
        }
        return false;
    }

private:
    void sectionResized(int column, int, int width) {
        // Only the column dragged: the widths the list changes along with it (a stretched last
        // column, the names' share of the window) stay the program's.
        if (!held_ || (dragged_ >= 0 && dragged_ != column) || view_->objectName().isEmpty())
            return;
        // Resizes of other columns during the same hold are skipped through dragged_. A width that
        // isColumnWidth rejects is not stored.
        dragged_ = column;
        if (platform::isColumnWidth(width))
            widthStore()[view_->objectName()][column] = width;
    }

    void showOrder(int column, Qt::SortOrder order) {
        // syncing_ covers exactly the setSortIndicator call, whose sortIndicatorChanged would
        // otherwise start another sort.
        syncing_ = true;
        header_->setSortIndicator(column, order);
        syncing_ = false;
    }

    void sortBy(int column, Qt::SortOrder order) {
        // A negative column means no sort order, so the rows stay as they are.
        if (column < 0)
            return;
        if (model_)
            model_->sort(column, order);
        else if (tree_)
            sortTree(column, order);
    }

    void sortTree(int column, Qt::SortOrder order) {
        const int n = tree_->topLevelItemCount();
        std::vector<int> rows;
        // The number column sorts by the place each item was loaded in; any other column sorts by
        // its shown texts.
        if (column == numberColumn_) {
            std::vector<int> loaded;
            loaded.reserve(static_cast<size_t>(n));
            for (int i = 0; i < n; ++i)
                loaded.push_back(tree_->topLevelItem(i)->data(0, kLoadedRole).toInt());
            rows = rowsByKey(loaded, order);
        } else {
            std::vector<QString> texts;
            texts.reserve(static_cast<size_t>(n));
            for (int i = 0; i < n; ++i)
                texts.push_back(tree_->topLevelItem(i)->text(column));
            rows = shownTextsOrder(texts, order);
        }
        // The items are taken out and put back in the new order. The selection, the current
        // row and open branches go with their items; the selection is not announced as changed,
        // since the same rows stay selected.
        const QList<QTreeWidgetItem*> selected = tree_->selectedItems();
        QTreeWidgetItem* current = tree_->currentItem();
        const int currentColumn = tree_->currentColumn();
        sorting_ = true;
        {
            const QSignalBlocker quiet(tree_->selectionModel());
            // takeChildren removes the items from the tree, which loses their expanded state, so
            // that state is noted for each item first.
            QList<QTreeWidgetItem*> items = tree_->invisibleRootItem()->takeChildren();
            std::vector<bool> open;
            open.reserve(static_cast<size_t>(items.size()));
            for (QTreeWidgetItem* item : items)
                open.push_back(item->isExpanded());
            QList<QTreeWidgetItem*> sorted;
            sorted.reserve(items.size());
            // rows holds old places in the new order, so items[r] is the item for each new place.
            for (int r : rows)
                sorted.append(items[r]);
            tree_->invisibleRootItem()->addChildren(sorted);
            for (int r : rows)
                if (open[static_cast<size_t>(r)])
                    items[r]->setExpanded(true);
            if (current)
                tree_->setCurrentItem(current, std::max(0, currentColumn), QItemSelectionModel::NoUpdate);
            for (QTreeWidgetItem* item : selected)
                item->setSelected(true);
        }
        // sorting_ kept the insert and remove handlers from numbering while the items were out.
        // The numbers are written once here, and the viewport is repainted.
        sorting_ = false;
        renumber();
        tree_->viewport()->update();
    }

    void rowsAdded(int first, int last) {
        if (numberColumn_ < 0)
            return;
        // Only items without a load place get the next one, so items put back keep theirs. With
        // three items loaded as 0, 1 and 2, one inserted item gets 3.
        for (int i = first; i <= last; ++i)
            if (QTreeWidgetItem* item = tree_->topLevelItem(i); item && !item->data(0, kLoadedRole).isValid())
                item->setData(0, kLoadedRole, loaded_++);
        renumber();
    }

    // The "Br." column: "1.", "2.", … in the order shown.
    void renumber() {
        if (numberColumn_ < 0)
            return;
        for (int i = 0; i < tree_->topLevelItemCount(); ++i) {
            const QString number = QString::number(i + 1) + QLatin1Char('.');
            QTreeWidgetItem* item = tree_->topLevelItem(i);
            // Only texts that differ are written again.
            if (item->text(numberColumn_) != number)
                item->setText(numberColumn_, number);
        }
    }

    QAbstractItemView* view_;
    QHeaderView* header_;
    ListModel* model_;
    QTreeWidget* tree_;
    QPointer<QAbstractItemModel> watchedModel_;
    int numberColumn_;
    std::vector<int> programWidths_; // the widths the program gave the columns
    std::vector<int> applied_;       // the columns that have a remembered width
    int loaded_ = 0;
    bool syncing_ = false;
    bool sorting_ = false;
    bool held_ = false;
    int dragged_ = -1;
    bool gone_ = false;
};

} // namespace

// Tables get no number column from ListTools.
void addListTools(QTableView* view) { new ListTools(view, view->horizontalHeader(), true, -1); }

void addListTools(QTreeWidget* tree, int numberColumn, bool sortable) {
    new ListTools(tree, tree->header(), sortable, numberColumn);
}

// The store is replaced whole, and each live list applies it at once.
void setRememberedWidths(const platform::ColumnWidths& widths) {
    widthStore() = widths;
    for (ListTools* tools : ListTools::live())
        tools->applyWidths();
}

// Returns a copy of the store.
platform::ColumnWidths rememberedWidths() { return widthStore(); }

} // namespace app
