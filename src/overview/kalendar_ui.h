#pragma once
#include <QColor>
#include <QDate>
#include <QDialog>
#include <QStyledItemDelegate>
#include <functional>

#include "overview/kalendar.h"

class QCalendarWidget;
class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QPushButton;
class QTableView;

namespace store {
class Database;
}

namespace overview {

class KalendarModel;

// How a cell of the calendar's grid is drawn.
struct KalendarCellStyle {
    QColor background;
    QColor text;
    bool bold = false;
    bool operator==(const KalendarCellStyle&) const = default;
};

// Colours of the header row.
inline const QColor kKalendarHeaderBackground(168, 94, 11);
inline const QColor kKalendarHeaderText(Qt::white);

// The colours of a data cell: by the text of its row's "Status" cell; the "Status" cell itself
// in the status colour with white bold text, the other cells of a selected row in the selection
// colours.
KalendarCellStyle kalendarCellStyle(const QString& status, int column, bool selected);

// Draws the grid's cells in the colours of kalendarCellStyle instead of the style's own
// selection and focus marks.
class KalendarDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    static KalendarCellStyle styleFor(const QModelIndex& index, bool selected);

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;
};

// The due-date calendar: cheques by due date for a chosen day or the next 7 or 30 days, with the
// unrealized ones due before that, their status by colour and the totals. It only reads.
class TKalendarForm : public QDialog {
    Q_OBJECT
public:
    // today gives the current date (QDate::currentDate() when empty).
    TKalendarForm(store::Database& db, QWidget* owner, std::function<QDate()> today = {});

    QComboBox* cbFirma = nullptr;
    QComboBox* cbPrikaz = nullptr;
    QCheckBox* SamoNerealizovani = nullptr;
    QCalendarWidget* Kalendar = nullptr;
    QPushButton* Danas = nullptr;
    QLabel* Info = nullptr;
    QTableView* Grid = nullptr;
    QFrame* Rekapitulacija = nullptr;
    QLabel* RekapitulacijaNaslov = nullptr;
    QLabel* UkupnoCekova = nullptr;
    QLabel* UkupnaVrednost = nullptr;
    QLabel* Legenda[5] = {};
    QLabel* Uputstvo = nullptr;

    void FillFirms();
    void Refresh();
    // Puts the calendar on day and the mode on "Izabrani dan", and refreshes.
    void setDay(const QDate& day);

    void setToday(std::function<QDate()> today);
    QDate today() const;

    // Handlers.
    void cbFirmaChange();
    void cbPrikazChange();
    void SamoNerealizovaniClick();
    void KalendarChange();
    void DanasClick();

    KalendarPrikaz prikaz() const;
    KalendarPeriod period() const;
    // The listed cheques as the last refresh loaded them.
    const std::vector<KalendarCek>& rows() const;
    // How the grid draws a data cell now (the selection included).
    KalendarCellStyle cellStyle(int row, int column) const;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    int firmId() const;

    store::Database& db_;
    std::function<QDate()> today_;
    KalendarModel* model_ = nullptr;
};

} // namespace overview
