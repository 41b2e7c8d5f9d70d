#pragma once
#include <QDate>
#include <QDialog>

#include "dialogs/enterdialog.h"

#include "specs/povrati.h"

class QComboBox;
class QDateEdit;
class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace dialogs {

// "Vraćen od banke": what the bank said when it sent cheques back — the date, the reason (one
// of the usual ones or typed), the bank's charges and a note.
class TPovrat : public EnterMovesOnDialog {
    Q_OBJECT
public:
    explicit TPovrat(QWidget* parent = nullptr);

    QLabel* Opis = nullptr;         // how many cheques, of which specification
    QDateEdit* Datum = nullptr;     // date of return, today at first
    QComboBox* Razlog = nullptr;    // editable
    QDoubleSpinBox* Troskovi = nullptr; // for the whole return, as the bank's statement shows it
    QLineEdit* Napomena = nullptr;
    QPushButton* BitBtn1 = nullptr; // OK
    QPushButton* BitBtn2 = nullptr; // Close

    void prepare(int cheques, int brSpec, const QDate& today);
    specs::Povrat value() const;
};

} // namespace dialogs
