#pragma once
#include <QDate>
#include <QDialog>

#include "dialogs/enterdialog.h"

#include "specs/povrati.h"

class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;

namespace dialogs {

// A decision on returned cheques: its date (for "Ponovo u naplatu" the date of the new
// presentation, which becomes the cheques' due date) and a note. Vracen is "Ponovo otvoren",
// which reopens a closed case.
class TOdluka : public EnterMovesOnDialog {
    Q_OBJECT
public:
    explicit TOdluka(QWidget* parent = nullptr);

    QLabel* Opis = nullptr;      // how many cheques, and what the decision does
    QLabel* DatumLabel = nullptr;
    QDateEdit* Datum = nullptr;  // today at first
    QLineEdit* Napomena = nullptr;
    QPushButton* BitBtn1 = nullptr; // OK
    QPushButton* BitBtn2 = nullptr; // Close

    void prepare(specs::Vracen stanje, int cheques, const QDate& today);
    specs::Odluka value() const;

    // The window's title of each decision: "Ponovo u naplatu", "Predaj na utuženje", …, "Ponovo otvoren"
    static QString title(specs::Vracen stanje);

private:
    specs::Vracen stanje_ = specs::Vracen::Ne;
};

} // namespace dialogs
