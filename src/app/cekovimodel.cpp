/*
 * Keeps a list of cheques for Qt item views in compact rows. makeRow turns each reg::TCekovi into
 * a Row: its firm and unit names are interned into names_ through nameIndex_, and its serial and
 * account numbers are copied one after the other into the shared chars_ pool. cellText, cheque and
 * serBr read those references back, so rows_, chars_ and the name stores must stay in step, and
 * releaseAll empties them together. fill, setRows and clear rebuild the list inside a model reset,
 * while append and rewrite change one row. removeRowsAt keeps a view's selection across the reset
 * it may use, and sortedRows computes one key per row for the order that permuteRows applies when
 * the ListModel base sorts.
 */
#include "app/cekovimodel.h"

#include "specs/povrati.h"
#include "store/collation.h"
#include "store/format.h"

#include <QHeaderView>
#include <QItemSelectionModel>
#include <algorithm>
#include <type_traits>
#include <utility>

namespace app {

// The ten columns in the order they are shown. A width of -1 leaves a column at the view's
// default, because applyWidths skips it.
std::vector<ChequeListModel::Column> ChequeListModel::chequePageColumns() {
    const Qt::Alignment left = Qt::AlignLeft | Qt::AlignVCenter;
    return {
        {QStringLiteral("Br."), Field::Broj, -1, left},
        {QStringLiteral("SER.BROJ"), Field::SerBr, 80, left},
        {QStringLiteral("BR.RAČUNA"), Field::BrRn, 130, left},
        {QStringLiteral("FIRMA"), Field::Firma, 185, left}, // a name of 30 characters
        {QStringLiteral("OZN."), Field::Oznaka, -1, left},
        {QStringLiteral("D.PRIJEMA"), Field::DPrijema, 75, left},
        {QStringLiteral("D.DOSPEĆA"), Field::DDospeca, 75, left},
        {QStringLiteral("IZNOS"), Field::Iznos, 80, Qt::AlignRight | Qt::AlignVCenter},
        {QStringLiteral("R"), Field::Realizovano, 27, left},
        {QStringLiteral("VRAĆEN"), Field::Vracen, 78, left}, // "u naplati 255×"
    };
}

ChequeListModel::ChequeListModel(std::vector<Column> columns, QObject* parent)
    : ListModel(parent), columns_(std::move(columns)) {}

int ChequeListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int ChequeListModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(columns_.size());
}

// A size of zero gives an empty QString without reading the pool, which may itself still be empty.
// A row's ser_br starts at its texts offset, and its br_rn follows right after it.
QString ChequeListModel::poolText(quint32 from, quint32 size) const {
    return size == 0 ? QString() : QString::fromUtf16(chars_.data() + from, static_cast<qsizetype>(size));
}

QString ChequeListModel::serBr(int row) const {
    const Row& r = at(row);
    return poolText(r.texts, r.serBrSize);
}

// Builds a fresh TCekovi from the compact row: the names come from names_ and the two numbers from
// the pool. A povrata above 255 comes back as 255, because makeRow clamps it.
reg::TCekovi ChequeListModel::cheque(int row) const {
    const Row& r = at(row);
    reg::TCekovi c;
    c.id = r.id;
    c.d_realizacije = r.d_realizacije;
    c.d_prijema = r.d_prijema;
    c.d_dospeca = r.d_dospeca;
    c.iznos = r.iznos;
    c.id_firme = r.id_firme;
    c.id_spec = r.id_spec;
    c.id_radnje = r.id_radnje;
    c.id_banke = r.id_banke;
    c.ser_br = poolText(r.texts, r.serBrSize);
    c.firma = names_[static_cast<size_t>(r.firma)];
    c.oznaka = names_[static_cast<size_t>(r.oznaka)];
    c.br_rn = poolText(r.texts + r.serBrSize, r.brRnSize);
    c.realizovano = r.realizovano;
    c.vracen = r.vracen;
    c.povrata = r.povrata;
    return c;
}

// The row and column must be in range, since nothing is checked here; data() does that check for
// views. "Br." shows the row's place, not its running number: row 0 reads "1." whatever number it
// holds.
QString ChequeListModel::cellText(int row, int column) const {
    const Row& r = at(row);
    switch (columns_[static_cast<size_t>(column)].field) {
    case Field::Broj:
        return QString::number(row + 1) + QLatin1Char('.');
    case Field::SerBr:
        return poolText(r.texts, r.serBrSize);
    case Field::BrRn:
        return poolText(r.texts + r.serBrSize, r.brRnSize);
    case Field::Firma:
        return names_[static_cast<size_t>(r.firma)];
    case Field::Oznaka:
        return names_[static_cast<size_t>(r.oznaka)];
    case Field::DPrijema:
        return store::formatDate(r.d_prijema);
    case Field::DDospeca:
        return store::formatDate(r.d_dospeca);
    case Field::Iznos:
        return store::formatAmount(r.iznos, locale_);
    case Field::Realizovano:
        return r.realizovano ? QStringLiteral("(x)") : QStringLiteral("(  )");
    case Field::Vracen:
        return specs::vracenText(r.vracen, r.povrata, r.realizovano);
    }
    return QString();
}

// An out-of-range index, or any role other than display text and alignment, gives an empty
// QVariant.
QVariant ChequeListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount() || index.column() >= columnCount())
        return {};
    if (role == Qt::DisplayRole)
        return cellText(index.row(), index.column());
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(columns_[static_cast<size_t>(index.column())].align);
    return {};
}

// Only the horizontal header has captions; a vertical section gives nothing.
QVariant ChequeListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || section < 0 || section >= columnCount())
        return {};
    if (role == Qt::DisplayRole)
        return columns_[static_cast<size_t>(section)].caption;
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(columns_[static_cast<size_t>(section)].align);
    return {};
}

// Returns the place of name in names_, adding it when it is new: "Alfa", "Beta" and then "Alfa"
// again give 0, 1 and 0. A place stays valid until releaseAll empties names_ and nameIndex_
// together.
int ChequeListModel::intern(const QString& name) {
    auto it = nameIndex_.constFind(name);
    if (it != nameIndex_.cend())
        return *it;
    const int i = static_cast<int>(names_.size());
    names_.push_back(name);
    nameIndex_.insert(name, i);
    return i;
}

ChequeListModel::Row ChequeListModel::makeRow(const reg::TCekovi& c, int number) {
    Row r{};
    r.d_realizacije = c.d_realizacije;
    r.d_prijema = c.d_prijema;
    r.d_dospeca = c.d_dospeca;
    r.iznos = c.iznos;
    r.id = c.id;
    r.id_firme = c.id_firme;
    r.id_spec = c.id_spec;
    r.id_radnje = c.id_radnje;
    r.id_banke = c.id_banke;
    r.number = number;
    r.firma = intern(c.firma);
    r.oznaka = intern(c.oznaka);
    // The row's texts are appended at the current end of the pool. With 10 characters already
    // there, a ser_br of 4 and a br_rn of 6 take places 10 to 13 and 14 to 19, and texts is 10.
    r.texts = static_cast<quint32>(chars_.size());
    r.serBrSize = static_cast<quint32>(c.ser_br.size());
    r.brRnSize = static_cast<quint32>(c.br_rn.size());
    // QString data is UTF-16, so its QChar units are copied as char16_t.
    const auto* ser = reinterpret_cast<const char16_t*>(c.ser_br.constData());
    const auto* rn = reinterpret_cast<const char16_t*>(c.br_rn.constData());
    chars_.insert(chars_.end(), ser, ser + c.ser_br.size());
    chars_.insert(chars_.end(), rn, rn + c.br_rn.size());
    r.realizovano = c.realizovano;
    r.vracen = static_cast<quint8>(c.vracen);
    // A count above 255 is kept as 255 and a negative one as 0, so it fits the row's one byte.
    r.povrata = static_cast<quint8>(std::clamp(c.povrata, 0, 255));
    return r;
}

// Empties the rows, the pool and both name stores together, since a row's offsets and name places
// mean nothing without the storage they point into.
void ChequeListModel::releaseAll() {
    rows_ = {};
    chars_ = {};
    names_ = {};
    nameIndex_ = {};
}

void ChequeListModel::fill(const std::function<void(const RowSink&)>& source) {
    // The reset ends however source ends, so the views never see a half-made change.
    struct Reset {
        ChequeListModel* m;
        ~Reset() { m->endResetModel(); }
    };
    // The reset begins before the old rows are released, so no view reads a row while it is being
    // taken away.
    beginResetModel();
    Reset reset{this};
    releaseAll();
    ownOrder();
    // The locale is read again on each fill, so amounts follow the program's locale as it is now.
    locale_ = QLocale();
    // Each row handed over is numbered one more than the rows already kept, so the first is 1.
    source(
        [this](const reg::TCekovi& c) { rows_.push_back(makeRow(c, static_cast<int>(rows_.size()) + 1)); });
}

void ChequeListModel::setRows(const std::vector<reg::TCekovi>& rows) {
    fill([&rows](const RowSink& add) {
        for (const reg::TCekovi& c : rows)
            add(c);
    });
}

// The same reset as fill with no rows, except that locale_ is left as it is.
void ChequeListModel::clear() {
    beginResetModel();
    releaseAll();
    ownOrder();
    endResetModel();
}

// With three rows, the new one goes to row 3 and is numbered 4. Views get a single insertion, not
// a reset.
int ChequeListModel::append(const reg::TCekovi& c) {
    const int row = rowCount();
    beginInsertRows(QModelIndex(), row, row);
    rows_.push_back(makeRow(c, row + 1));
    endInsertRows();
    return row;
}

void ChequeListModel::rewrite(int row, const reg::TCekovi& c) {
    // The old texts stay unused in the pool until the list is emptied or filled again.
    rows_[static_cast<size_t>(row)] = makeRow(c, at(row).number);
    // row must be valid. dataChanged spans every column, since any cell may show a changed value.
    emit dataChanged(index(row, 0), index(row, columnCount() - 1));
}

void ChequeListModel::removeRowsAt(std::vector<int> rows, QItemSelectionModel* selection) {
    // The list is sorted, freed of duplicates and cleared of out-of-range rows first; the binary
    // searches and the single forward pass below rely on that order.
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    rows.erase(std::remove_if(rows.begin(), rows.end(), [this](int r) { return r < 0 || r >= rowCount(); }),
               rows.end());
    if (rows.empty())
        return;
    const int first = rows.front();
    if (rows.size() == 1) {
        beginRemoveRows(QModelIndex(), first, first);
        rows_.erase(rows_.begin() + first);
        endRemoveRows();
    } else {
        // Several rows: one reset, which costs the views one pass over the list however the
        // rows lie, where a removal per run of adjacent rows costs a pass per run.
        // The rows that stay before row r: where r will be when it stays.
        auto before = [&rows](int r) {
            // Subtracts the number of removed rows below r. With rows {1, 3} removed, row 4
            // becomes row 2 and row 2 becomes row 1.
            return r - static_cast<int>(std::lower_bound(rows.begin(), rows.end(), r) - rows.begin());
        };
        auto removed = [&rows](int r) { return std::binary_search(rows.begin(), rows.end(), r); };
        std::vector<int> keepSelected;
        int current = -1, currentColumn = 0;
        // A selection model that belongs to another model is ignored.
        if (selection && selection->model() != this)
            selection = nullptr;
        if (selection) {
            // The selection is read before the reset clears it. Overlapping ranges may give a row
            // twice, which the sort further down removes.
            for (const QItemSelectionRange& range : selection->selection())
                for (int r = range.top(); r <= range.bottom(); ++r)
                    if (!removed(r))
                        keepSelected.push_back(before(r));
            const QModelIndex cur = selection->currentIndex();
            if (cur.isValid() && cur.model() == this) {
                // A removed current row hands over to the row above it, or below it when none
                // is above, as a single removal does.
                current = before(cur.row());
                // With rows {1, 3} removed and current row 3: before(3) is 2, the new place of old
                // row 4, and the step back makes it 1, old row 2, the row above.
                if (removed(cur.row()) && current > 0)
                    --current;
                currentColumn = cur.column();
            }
        }

        beginResetModel();
        // Compacts rows_ in place from the first removed row on. Rows before it do not move, next
        // walks the sorted removals, and out is where the next kept row goes.
        size_t out = static_cast<size_t>(first), next = 0;
        for (size_t i = static_cast<size_t>(first); i < rows_.size(); ++i) {
            if (next < rows.size() && static_cast<size_t>(rows[next]) == i)
                ++next;
            else
                rows_[out++] = rows_[i];
        }
        rows_.resize(out);
        endResetModel();

        if (selection) {
            std::sort(keepSelected.begin(), keepSelected.end());
            keepSelected.erase(std::unique(keepSelected.begin(), keepSelected.end()), keepSelected.end());
            QItemSelection kept;
            const int lastColumn = columnCount() - 1;
            // Adjacent rows are joined into one range of whole rows: kept rows {0, 1, 2, 5} give
            // two ranges, 0 to 2 and 5.
            for (size_t i = 0; i < keepSelected.size();) {
                size_t j = i + 1;
                while (j < keepSelected.size() && keepSelected[j] == keepSelected[j - 1] + 1)
                    ++j;
                kept.append(
                    QItemSelectionRange(index(keepSelected[i], 0), index(keepSelected[j - 1], lastColumn)));
                i = j;
            }
            if (!kept.isEmpty())
                selection->select(kept, QItemSelectionModel::Select);
            // current is clamped to the last row left and stays -1 when no row is left. NoUpdate
            // moves the current row without changing the selection just made.
            current = std::min(current, rowCount() - 1);
            if (current >= 0)
                selection->setCurrentIndex(index(current, currentColumn), QItemSelectionModel::NoUpdate);
        }
    }
    // When no row is left, the pool and names are emptied too, since no row refers to them any
    // more.
    if (rows_.empty())
        releaseAll();
}

// A plain double sum in list order.
double ChequeListModel::total() const {
    double sum = 0;
    for (const Row& r : rows_)
        sum += r.iznos;
    return sum;
}

// Returns the current places of the rows in their new order, which is the form permuteRows takes.
std::vector<int> ChequeListModel::sortedRows(int column, Qt::SortOrder order) const {
    // One key per row, made once; the rows are then ordered by comparing keys alone.
    const auto by = [this, order](const auto& keyOf) { return rowsByKey(rows_, keyOf, order); };
    // Firms and unit marks are few: each distinct name gets its place among them once.
    const auto nameRanks = [this] {
        std::vector<QByteArray> keys;
        keys.reserve(names_.size());
        for (const QString& name : names_)
            keys.push_back(store::serbianSortKey(name));
        // rank[i] is the place of names_[i] among all names by Serbian collation. names_ {"Zeta",
        // "Alfa"} sort to {1, 0}, so Zeta ranks 1 and Alfa ranks 0.
        const std::vector<int> sorted = rowsByKey(keys, Qt::AscendingOrder);
        std::vector<int> rank(names_.size());
        for (size_t i = 0; i < sorted.size(); ++i)
            rank[static_cast<size_t>(sorted[i])] = static_cast<int>(i);
        return rank;
    };
    switch (columns_[static_cast<size_t>(column)].field) {
    case Field::Broj:
        // Sorts by the running number each row kept, not by its shown place.
        return by([](const Row& r) { return r.number; });
    case Field::SerBr:
        return by([this](const Row& r) {
            return store::serbianSortKey(QStringView(chars_.data() + r.texts, static_cast<qsizetype>(r.serBrSize)));
        });
    case Field::BrRn:
        return by([this](const Row& r) {
            return store::serbianSortKey(
                QStringView(chars_.data() + r.texts + r.serBrSize, static_cast<qsizetype>(r.brRnSize)));
        });
    case Field::Firma: {
        const std::vector<int> rank = nameRanks();
        return by([&rank](const Row& r) { return rank[static_cast<size_t>(r.firma)]; });
    }
    case Field::Oznaka: {
        const std::vector<int> rank = nameRanks();
        return by([&rank](const Row& r) { return rank[static_cast<size_t>(r.oznaka)]; });
    }
    case Field::DPrijema:
        return by([](const Row& r) { return r.d_prijema; });
    case Field::DDospeca:
        return by([](const Row& r) { return r.d_dospeca; });
    case Field::Iznos:
        return by([](const Row& r) { return r.iznos; });
    case Field::Realizovano:
        return by([](const Row& r) { return r.realizovano; });
    case Field::Vracen: {
        // A handful of distinct texts: each made and keyed once.
        QHash<int, QByteArray> texts;
        return by([&texts](const Row& r) {
            // Packs vracen from bit 9 up, povrata into bits 1 to 8 (it is at most 255) and
            // realizovano into bit 0, so each combination gets its own key. For example, vracen 2,
            // povrata 3 and realized give 1024 + 6 + 1 = 1031.
            const int state = (r.vracen << 9) | (r.povrata << 1) | (r.realizovano ? 1 : 0);
            auto it = texts.constFind(state);
            if (it == texts.cend())
                it = texts.insert(state, store::serbianSortKey(specs::vracenText(r.vracen, r.povrata, r.realizovano)));
            return *it;
        });
    }
    }
    // A field that no case handles gets an equal key for every row.
    return rowsByKey(std::vector<int>(rows_.size(), 0), order);
}

// order[i] is the current place of the row that goes to place i. The new order is built in a copy
// and then swapped in.
void ChequeListModel::permuteRows(const std::vector<int>& order) {
    std::vector<Row> rows;
    rows.reserve(rows_.size());
    for (int i : order)
        rows.push_back(rows_[static_cast<size_t>(i)]);
    rows_.swap(rows);
}

// Only columns with a positive width are resized; the others keep the header's default.
void ChequeListModel::applyWidths(QHeaderView* header) const {
    for (size_t i = 0; i < columns_.size(); ++i)
        if (columns_[i].width > 0)
            header->resizeSection(static_cast<int>(i), columns_[i].width);
}

} // namespace app
