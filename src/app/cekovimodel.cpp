#include "app/cekovimodel.h"

#include "store/format.h"

#include <QHeaderView>
#include <QTreeView>
#include <algorithm>

namespace app {

std::vector<ChequeListModel::Column> ChequeListModel::chequePageColumns() {
    const Qt::Alignment left = Qt::AlignLeft | Qt::AlignVCenter;
    return {
        {QStringLiteral("Br."), Field::Broj, -1, left},
        {QStringLiteral("SER.BROJ"), Field::SerBr, 80, left},
        {QStringLiteral("BR.RAČUNA"), Field::BrRn, 130, left},
        {QStringLiteral("FIRMA"), Field::Firma, 170, left},
        {QStringLiteral("OZN."), Field::Oznaka, -1, left},
        {QStringLiteral("D.PRIJEMA"), Field::DPrijema, 75, left},
        {QStringLiteral("D.DOSPEĆA"), Field::DDospeca, 75, left},
        {QStringLiteral("IZNOS"), Field::Iznos, 80, Qt::AlignRight | Qt::AlignVCenter},
        {QStringLiteral("R"), Field::Realizovano, 27, left},
    };
}

ChequeListModel::ChequeListModel(std::vector<Column> columns, QObject* parent)
    : QAbstractTableModel(parent), columns_(std::move(columns)) {}

int ChequeListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(order_.size());
}

int ChequeListModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(columns_.size());
}

QString ChequeListModel::cellText(int row, int column) const {
    const reg::TCekovi& c = cheque(row);
    switch (columns_[static_cast<size_t>(column)].field) {
    case Field::Broj:
        return QString::number(number(row)) + QLatin1Char('.');
    case Field::SerBr:
        return c.ser_br;
    case Field::BrRn:
        return c.br_rn;
    case Field::Firma:
        return c.firma;
    case Field::Oznaka:
        return c.oznaka;
    case Field::DPrijema:
        return store::formatDate(c.d_prijema);
    case Field::DDospeca:
        return store::formatDate(c.d_dospeca);
    case Field::Iznos:
        return store::formatAmount(c.iznos, locale_);
    case Field::Realizovano:
        return c.realizovano ? QStringLiteral("(x)") : QStringLiteral("(  )");
    }
    return QString();
}

QVariant ChequeListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount() || index.column() >= columnCount())
        return {};
    if (role == Qt::DisplayRole)
        return cellText(index.row(), index.column());
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(columns_[static_cast<size_t>(index.column())].align);
    return {};
}

QVariant ChequeListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || section < 0 || section >= columnCount())
        return {};
    if (role == Qt::DisplayRole)
        return columns_[static_cast<size_t>(section)].caption;
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(columns_[static_cast<size_t>(section)].align);
    return {};
}

void ChequeListModel::setRows(std::vector<reg::TCekovi> rows) {
    beginResetModel();
    locale_ = QLocale();
    store_ = std::move(rows);
    const int n = static_cast<int>(store_.size());
    numbers_.resize(static_cast<size_t>(n));
    order_.resize(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        numbers_[static_cast<size_t>(i)] = i + 1;
        order_[static_cast<size_t>(i)] = i;
    }
    endResetModel();
}

void ChequeListModel::clear() {
    beginResetModel();
    store_ = {};
    numbers_ = {};
    order_.clear();
    order_.shrink_to_fit();
    endResetModel();
}

int ChequeListModel::append(const reg::TCekovi& c) {
    const int row = rowCount();
    beginInsertRows(QModelIndex(), row, row);
    store_.push_back(c);
    numbers_.push_back(row + 1);
    order_.push_back(static_cast<int>(store_.size()) - 1);
    endInsertRows();
    return row;
}

void ChequeListModel::rewrite(int row, const reg::TCekovi& c) {
    store_[slot(row)] = c;
    emit dataChanged(index(row, 0), index(row, columnCount() - 1));
}

void ChequeListModel::removeRowsAt(std::vector<int> rows) {
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    // Contiguous runs, from the last to the first, so earlier row numbers stay valid.
    size_t end = rows.size();
    while (end > 0) {
        size_t begin = end - 1;
        while (begin > 0 && rows[begin - 1] == rows[begin] - 1)
            --begin;
        const int first = rows[begin], last = rows[end - 1];
        beginRemoveRows(QModelIndex(), first, last);
        for (int r = first; r <= last; ++r)
            store_[slot(r)] = reg::TCekovi();
        order_.erase(order_.begin() + first, order_.begin() + last + 1);
        endRemoveRows();
        end = begin;
    }
    if (order_.empty()) {
        store_.clear();
        numbers_.clear();
    }
}

double ChequeListModel::total() const {
    double sum = 0;
    for (int i : order_)
        sum += store_[static_cast<size_t>(i)].iznos;
    return sum;
}

void ChequeListModel::applyWidths(QTreeView* view) const {
    for (size_t i = 0; i < columns_.size(); ++i)
        if (columns_[i].width > 0)
            view->header()->resizeSection(static_cast<int>(i), columns_[i].width);
}

} // namespace app
