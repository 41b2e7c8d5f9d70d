#pragma once
#include <QDialog>
#include <functional>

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
// fills it, gives it the save function of its mode and runs it; OK stores through that function
// while the dialog is still open, so a failed save leaves everything as typed.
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

    // What OK stores once its check passes: firm() in firm mode, unit() in unit mode, called
    // while the dialog is open. When it throws, the error is shown and the dialog stays open
    // with every field as typed; only when it returns does the dialog close as accepted.
    // Without one, OK closes after its check.
    void setFirmSave(std::function<void(const reg::FirmData&)> save) { firmSave_ = std::move(save); }
    void setUnitSave(std::function<void(const reg::UnitData&)> save) { unitSave_ = std::move(save); }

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
    std::function<void(const reg::FirmData&)> firmSave_;
    std::function<void(const reg::UnitData&)> unitSave_;
};

} // namespace dialogs
