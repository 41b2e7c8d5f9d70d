#pragma once
#include "app/listview.h"

#include <QLocale>
#include <vector>

#include "specs/speclist.h"

class QHeaderView;

namespace app {

// The specification list: it owns its rows (a TSpec with the texts shown beside it). Each
// row keeps the record number it got when the list was loaded (a click on "Br." sorts by it);
// the "Br." column shows "1.", "2.", … in the order shown. A click on a header sorts the rows
// themselves (ListModel).
class SpecListModel : public ListModel {
    Q_OBJECT
public:
    explicit SpecListModel(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    void setRows(std::vector<specs::SpecRow> rows);
    void clear();
    // Removes the given rows (any order); the others keep their numbers and order.
    void removeRowsAt(std::vector<int> rows);
    // Lowers the value of row by sum and repaints its "IZNOS".
    void lowerValue(int row, double sum);

    const specs::TSpec& spec(int row) const { return rows_[static_cast<size_t>(row)].row.spec; }
    int br(int row) const { return rows_[static_cast<size_t>(row)].row.br; }
    double total() const;
    QString cellText(int row, int column) const override;
    // Column widths of the view.
    static void applyWidths(QHeaderView* header);

protected:
    std::vector<int> sortedRows(int column, Qt::SortOrder order) const override;
    void permuteRows(const std::vector<int>& order) override;

private:
    struct Row {
        specs::SpecRow row;
        int number = 0;
    };
    std::vector<Row> rows_;
    QLocale locale_;
};

} // namespace app
