/*
 * Holds the loaded specification rows as a seven-column table model whose captions, widths and
 * alignments come from kColumns. setRows replaces the whole list and numbers each row from 1 in
 * load order. sortedRows and permuteRows are the hooks through which ListModel reorders rows on a
 * header click, and each number travels with its row. removeRowsAt and lowerValue edit rows in
 * place and emit the signals views need.
 */
#include "app/specmodel.h"

#include "store/collation.h"
#include "store/format.h"

#include <QHeaderView>
#include <algorithm>
#include <type_traits>
#include <utility>

namespace app {

namespace {

struct Column {
    const char* caption;
    int width;
    Qt::Alignment align;
};
// Indexed by column number in cellText, data, headerData and applyWidths; IZNOS, the last entry,
// is the only right-aligned column.
const Column kColumns[] = {
    {"Br.", 40, Qt::AlignLeft | Qt::AlignVCenter},
    {"DATUM", 75, Qt::AlignLeft | Qt::AlignVCenter},
    {"BR.SPEC.", 60, Qt::AlignLeft | Qt::AlignVCenter},
    {"FIRMA", 185, Qt::AlignLeft | Qt::AlignVCenter}, // names of 30 characters
    {"TRASAT", 170, Qt::AlignLeft | Qt::AlignVCenter},
    {"PRIJEMNO MESTO", 170, Qt::AlignLeft | Qt::AlignVCenter},
    {"IZNOS", 80, Qt::AlignRight | Qt::AlignVCenter},
};
constexpr int kColumnCount = static_cast<int>(std::size(kColumns));

} // namespace

SpecListModel::SpecListModel(QObject* parent) : ListModel(parent) {}

int SpecListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int SpecListModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : kColumnCount; }

QString SpecListModel::cellText(int row, int column) const {
    const Row& r = rows_[static_cast<size_t>(row)];
    switch (column) {
    case 0:
        // The position in the current order, not the load number: row 0 shows "1." whatever number
        // it was loaded with.
        return QString::number(row + 1) + QLatin1Char('.');
    case 1:
        return store::formatDate(r.row.datum);
    case 2:
        return QString::number(r.row.br);
    case 3:
        return r.row.firma;
    case 4:
        return r.row.trasat;
    case 5:
        return r.row.pmBanka;
    case 6:
        return store::formatAmount(r.row.spec.vrednost, locale_);
    default:
        return QString();
    }
}

QVariant SpecListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount() || index.column() >= kColumnCount)
        return {};
    if (role == Qt::DisplayRole)
        return cellText(index.row(), index.column());
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(kColumns[index.column()].align);
    return {};
}

QVariant SpecListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || section < 0 || section >= kColumnCount)
        return {};
    if (role == Qt::DisplayRole)
        return QString::fromUtf8(kColumns[section].caption);
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(kColumns[section].align);
    return {};
}

void SpecListModel::setRows(std::vector<specs::SpecRow> rows) {
    beginResetModel();
    // The default locale is taken anew on each load and used for every IZNOS amount until the next
    // load.
    locale_ = QLocale();
    ownOrder();
    rows_.clear();
    rows_.reserve(rows.size());
    // Pre-increment starts numbers at 1, so three rows get 1, 2 and 3; each row is moved out of
    // the argument.
    int n = 0;
    for (specs::SpecRow& r : rows)
        rows_.push_back({std::move(r), ++n});
    endResetModel();
}

void SpecListModel::clear() { setRows({}); }

void SpecListModel::removeRowsAt(std::vector<int> rows) {
    std::sort(rows.begin(), rows.end());
    // Sorting and dropping duplicates lets a row be named twice yet removed once, and gives both
    // paths below the ascending list they rely on.
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    if (rows.size() > 64) {
        // Many rows: one pass and one reset instead of a removal per row.
        beginResetModel();
        std::vector<Row> kept;
        kept.reserve(rows_.size() - rows.size());
        size_t k = 0;
        // rows and rows_ are walked together: removing {1, 3} from five rows advances k at 1 and
        // at 3 and keeps rows 0, 2 and 4.
        for (size_t i = 0; i < rows_.size(); ++i) {
            if (k < rows.size() && static_cast<size_t>(rows[k]) == i)
                ++k;
            else
                kept.push_back(std::move(rows_[i]));
        }
        rows_ = std::move(kept);
        endResetModel();
        return;
    }
    // From the last to the first, so the earlier positions stay valid.
    for (auto it = rows.rbegin(); it != rows.rend(); ++it) {
        beginRemoveRows(QModelIndex(), *it, *it);
        rows_.erase(rows_.begin() + *it);
        endRemoveRows();
    }
}

void SpecListModel::lowerValue(int row, double sum) {
    rows_[static_cast<size_t>(row)].row.spec.vrednost -= sum;
    // Only the last column, IZNOS, shows the value, so only that cell is reported changed.
    emit dataChanged(index(row, kColumnCount - 1), index(row, kColumnCount - 1));
}

double SpecListModel::total() const {
    double sum = 0;
    for (const Row& r : rows_)
        sum += r.row.spec.vrednost;
    return sum;
}

std::vector<int> SpecListModel::sortedRows(int column, Qt::SortOrder order) const {
    // Every column's key goes through rowsByKey with the same order; text columns compare by
    // serbianSortKey, and the default case covers IZNOS and any other column.
    const auto by = [this, order](const auto& keyOf) { return rowsByKey(rows_, keyOf, order); };
    switch (column) {
    case 0:
        return by([](const Row& r) { return r.number; });
    case 1:
        return by([](const Row& r) { return r.row.datum; });
    case 2:
        return by([](const Row& r) { return r.row.br; });
    case 3:
        return by([](const Row& r) { return store::serbianSortKey(r.row.firma); });
    case 4:
        return by([](const Row& r) { return store::serbianSortKey(r.row.trasat); });
    case 5:
        return by([](const Row& r) { return store::serbianSortKey(r.row.pmBanka); });
    default:
        return by([](const Row& r) { return r.row.spec.vrednost; });
    }
}

void SpecListModel::permuteRows(const std::vector<int>& order) {
    std::vector<Row> rows;
    rows.reserve(rows_.size());
    // order[i] names the old position of the row that lands at i, so it must hold each old
    // position once; rows_ is moved from and then swapped, and no model signal is emitted here.
    for (int i : order)
        rows.push_back(std::move(rows_[static_cast<size_t>(i)]));
    rows_.swap(rows);
}

void SpecListModel::applyWidths(QHeaderView* header) {
    for (int i = 0; i < kColumnCount; ++i)
        header->resizeSection(i, kColumns[i].width);
}

} // namespace app
