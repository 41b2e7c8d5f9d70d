#pragma once
#include <QDate>
#include <QDialog>
#include <vector>

#include "dialogs/combos.h"

class QComboBox;
class QDateEdit;
class QPushButton;
class QToolButton;

namespace app {
class Ui;
}

namespace dialogs {

// The dialog of the automatic creation of specifications: firm, due-date period, collecting
// bank, the creation date and the order due date.
class TAddSpec : public QDialog {
    Q_OBJECT
public:
    TAddSpec(app::Ui& ui, QWidget* parent = nullptr);

    QComboBox* cbFirmaSpec = nullptr;
    QToolButton* SpeedButton6 = nullptr; // search firm
    QDateEdit* dODSpec = nullptr;        // due from
    QDateEdit* dDOSpec = nullptr;        // due to
    QComboBox* cbBankeSpec = nullptr;    // collecting bank
    QToolButton* SpeedButton8 = nullptr; // search bank
    QDateEdit* dDOSpec1 = nullptr;       // creation date of specifications and orders
    QDateEdit* ValutaNaloga = nullptr;   // due date of the orders
    QPushButton* BitBtn1 = nullptr;      // OK
    QPushButton* BitBtn2 = nullptr;      // Close

    // Copies of the main window's firm and bank entries ("<sve>" first); the remembered ids
    // selected (no selection when no entry carries one); the dates from today.
    void prepare(const std::vector<reg::ComboEntry>& firms, const std::vector<reg::ComboEntry>& banks, int idFirme,
                 int idPrijemno, const QDate& today);

    void BitBtn1Click();
    void SpeedButton6Click();
    void SpeedButton8Click();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    app::Ui& ui_;
};

} // namespace dialogs
