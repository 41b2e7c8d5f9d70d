#pragma once
#include <QDate>
#include <QDialog>

#include "dialogs/enterdialog.h"

class QDateEdit;
class QLabel;
class QPushButton;

namespace dialogs {

// "Povrati u periodu": the period of the report and what to do with it — print (preview) or
// save as a CSV file. exec() gives Stampaj, Csv or Rejected.
class TPeriodPovrata : public EnterMovesOnDialog {
    Q_OBJECT
public:
    enum Result { Stampaj = 1, Csv = 2 };
    explicit TPeriodPovrata(QWidget* parent = nullptr);

    QLabel* Opis = nullptr; // the firm the report covers
    QDateEdit* Od = nullptr;
    QDateEdit* Do = nullptr;
    QPushButton* Pregled = nullptr;   // "Štampaj…"
    QPushButton* SnimiCsv = nullptr;  // "Snimi CSV…"
    QPushButton* Zatvori = nullptr;

    // The first day of today's month to today.
    void prepare(const QString& firma, const QDate& today);

private:
    void finish(int result);
};

} // namespace dialogs
