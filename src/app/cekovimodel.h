#pragma once
#include <QAbstractTableModel>
#include <QLocale>
#include <vector>

#include "register/cekovi.h"

class QTreeView;

namespace app {

// A list of cheques that owns its TCekovi rows: the cheque list of the cheque page and, with
// its own columns, the cheque list of a specification. Each row keeps the running number it
// got when it was added ("1.", "2.", …). Texts are formatted when a cell is painted.
class ChequeListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum class Field { Broj, SerBr, BrRn, Firma, Oznaka, DPrijema, DDospeca, Iznos, Realizovano };
    struct Column {
        QString caption;
        Field field;
        int width = -1; // -1: the view's default
        Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter;
    };
    // The nine columns of the cheque page's list.
    static std::vector<Column> chequePageColumns();

    explicit ChequeListModel(std::vector<Column> columns = chequePageColumns(), QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    // Replaces every row (one model reset); running numbers from 1.
    void setRows(std::vector<reg::TCekovi> rows);
    // Releases every row.
    void clear();
    // Appends a row numbered one more than the rows before it; returns its row.
    int append(const reg::TCekovi& c);
    // Replaces the object of row and repaints it; the running number stays.
    void rewrite(int row, const reg::TCekovi& c);
    // Removes the given rows (any order); the others keep their numbers and order. Views keep
    // the selection of the remaining rows.
    void removeRowsAt(std::vector<int> rows);

    const reg::TCekovi& cheque(int row) const { return store_[slot(row)]; }
    int number(int row) const { return numbers_[slot(row)]; }
    double total() const;

    // Column widths and alignment of the view.
    void applyWidths(QTreeView* view) const;

    // The formatted text of a cell (what the list shows).
    QString cellText(int row, int column) const;

private:
    size_t slot(int row) const { return static_cast<size_t>(order_[static_cast<size_t>(row)]); }

    std::vector<Column> columns_;
    // The rows live in store_ with their running numbers in numbers_; order_ lists them as
    // shown, so removing rows moves only integers. A removed row's object is released at once.
    std::vector<reg::TCekovi> store_;
    std::vector<int> numbers_;
    std::vector<int> order_;
    QLocale locale_;
};

} // namespace app
