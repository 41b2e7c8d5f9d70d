#pragma once
#include "app/listview.h"

#include <QHash>
#include <QLocale>
#include <functional>
#include <vector>

#include "register/cekovi.h"

class QHeaderView;
class QItemSelectionModel;

namespace app {

// A list of cheques that owns its rows: the cheque list of the cheque page and, with its own
// columns, the cheque list of a specification. Each row keeps the running number it got when
// it was added (number(); a click on "Br." sorts by it), while the "Br." column shows "1.",
// "2.", … in the order shown. Texts are formatted when a cell is painted. A click on a header
// sorts the rows themselves (ListModel).
//
// A list can hold a whole register, so a row is kept small and owns no memory of its own: the
// numbers of its TCekovi, its running number, and its texts as references into storage the
// list shares between rows (each distinct firm name and unit mark once; the serial and
// account numbers of all rows in one character pool). cheque() builds the TCekovi of a row.
class ChequeListModel : public ListModel {
    Q_OBJECT
public:
    enum class Field { Broj, SerBr, BrRn, Firma, Oznaka, DPrijema, DDospeca, Iznos, Realizovano, Vracen };
    struct Column {
        QString caption;
        Field field;
        int width = -1; // -1: the view's default
        Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter;
    };
    // The columns of the cheque page's list: the nine of the register and the return state.
    static std::vector<Column> chequePageColumns();

    explicit ChequeListModel(std::vector<Column> columns = chequePageColumns(), QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    // What a source of rows hands each row to.
    using RowSink = std::function<void(const reg::TCekovi&)>;
    // Replaces every row with the rows source hands to the sink it is given, in that order,
    // numbered from 1 (one model reset). The old rows are released before source runs. When
    // source throws, the rows it handed over so far stay and the exception goes on.
    void fill(const std::function<void(const RowSink&)>& source);
    // Replaces every row (one model reset); running numbers from 1.
    void setRows(const std::vector<reg::TCekovi>& rows);
    // Releases every row.
    void clear();
    // Appends a row numbered one more than the rows before it; returns its row.
    int append(const reg::TCekovi& c);
    // Replaces the object of row and repaints it; the running number stays.
    void rewrite(int row, const reg::TCekovi& c);
    // Removes the given rows (any order); the others keep their numbers and order. One row
    // goes as a removal, and views keep their selection and current row. More rows go in one
    // model reset, wherever they lie; a reset clears the views' selections, so when selection
    // (a view's selection model) is given, the selected rows that stay are selected again and
    // its current row stays on its row or, when that row goes, moves as in a removal: to the
    // nearest remaining row above it, or below it when none is above.
    void removeRowsAt(std::vector<int> rows, QItemSelectionModel* selection = nullptr);

    // The item object of row (a copy).
    reg::TCekovi cheque(int row) const;
    int number(int row) const { return at(row).number; }
    int chequeId(int row) const { return at(row).id; }
    bool realized(int row) const { return at(row).realizovano; }
    int returned(int row) const { return at(row).vracen; }
    int returns(int row) const { return at(row).povrata; } // how many times the bank returned it
    double amount(int row) const { return at(row).iznos; }
    QString serBr(int row) const;
    double total() const;

    // Column widths of the view.
    void applyWidths(QHeaderView* header) const;

    // The formatted text of a cell (what the list shows).
    QString cellText(int row, int column) const override;

protected:
    std::vector<int> sortedRows(int column, Qt::SortOrder order) const override;
    void permuteRows(const std::vector<int>& order) override;

private:
    struct Row {
        store::DateTime d_realizacije;
        store::DateTime d_prijema;
        store::DateTime d_dospeca;
        double iznos;
        int id, id_firme, id_spec, id_radnje, id_banke;
        int number;
        int firma, oznaka; // positions in names_
        quint32 texts;     // ser_br and right after it br_rn, in chars_
        quint32 serBrSize, brRnSize;
        bool realizovano;
        quint8 vracen;  // specs::Vracen
        quint8 povrata; // returns, at most 255 counted
    };

    const Row& at(int row) const { return rows_[static_cast<size_t>(row)]; }
    Row makeRow(const reg::TCekovi& c, int number);
    int intern(const QString& name);
    QString poolText(quint32 from, quint32 size) const;
    void releaseAll();

    std::vector<Column> columns_;
    std::vector<Row> rows_; // in list order
    std::vector<char16_t> chars_;
    std::vector<QString> names_;
    QHash<QString, int> nameIndex_;
    QLocale locale_;
};

} // namespace app
