#pragma once
#include <QDialog>

#include "register/masterdata.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace app {
class Ui;
}

namespace dialogs {

// The firm dialog; in unit mode it edits a business unit. It edits plain values: the caller
// fills it, runs it and, after OK, reads the values back and stores them.
class TAddFirme : public QDialog {
    Q_OBJECT
public:
    explicit TAddFirme(app::Ui& ui, QWidget* parent = nullptr);

    QLineEdit* naziv = nullptr;
    QLineEdit* adresa = nullptr;
    QLineEdit* mesto = nullptr;
    QLabel* Label4 = nullptr; // "Br.računa:"
    QComboBox* br_racuna = nullptr;
    QToolButton* SpeedButton1 = nullptr; // add an account
    QToolButton* SpeedButton2 = nullptr; // correct the chosen account
    QToolButton* SpeedButton3 = nullptr; // delete the chosen account
    QLabel* Label7 = nullptr;            // "Oznaka:"
    QLineEdit* oznaka = nullptr;
    QLabel* Label8 = nullptr; // "Ozn.Wings:"
    QLineEdit* ozn_wings = nullptr;
    QPushButton* BitBtn1 = nullptr; // OK
    QPushButton* BitBtn2 = nullptr; // Close (also Esc)

    // Firm mode is the designed state; unit mode enables the mark and disables the accounts.
    void setUnitMode();
    bool unitMode() const { return unitMode_; }

    void setFirm(const reg::FirmData& f);
    reg::FirmData firm() const; // id as given to setFirm
    void setUnit(const reg::UnitData& u);
    reg::UnitData unit() const; // id and idFirme as given to setUnit

    // The account list being edited; its choice follows the selection of br_racuna.
    const reg::AccountList& accounts() const { return accounts_; }
    void setAccounts(const reg::AccountList& list);

    void SpeedButton1Click();
    void SpeedButton2Click();
    void SpeedButton3Click();
    void BitBtn1Click();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override; // nazivKeyPress

private:
    void showAccounts();

    app::Ui& ui_;
    reg::AccountList accounts_;
    bool unitMode_ = false;
    int id_ = 0;
    int idFirme_ = 0;
};

} // namespace dialogs
