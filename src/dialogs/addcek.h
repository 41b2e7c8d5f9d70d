#pragma once
#include <QDialog>
#include <functional>
#include <vector>

#include "register/cekovi.h"
#include "dialogs/combos.h"

class QCheckBox;
class QComboBox;
class QDateEdit;
class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QTreeWidget;
class QPushButton;
class QToolButton;

namespace app {
class Ui;
}
namespace store {
class Database;
}

namespace dialogs {

// The cheque dialog: entry of a new cheque and correction of a stored one. It edits the
// values of a TCekovi; OK hands them to the caller's save function while the dialog is still
// open, so a failed save leaves everything as typed.
class TAddCek : public QDialog {
    Q_OBJECT
public:
    // The options that rule the dialog, as they stand when it opens.
    struct Settings {
        bool proveraBanke = false; // check the account number against the bank on leaving it
        double limitMin = 500;
        double limitMax = 5000;
    };

    TAddCek(store::Database& db, app::Ui& ui, const Settings& settings, QWidget* parent = nullptr);

    QComboBox* cbFirma = nullptr;
    QComboBox* cbJedinica = nullptr;
    QComboBox* cbBanke = nullptr;
    QToolButton* SpeedButton2 = nullptr; // search firm
    QToolButton* SpeedButton3 = nullptr; // search unit
    QToolButton* SpeedButton4 = nullptr; // search bank
    QDoubleSpinBox* iznos = nullptr;
    QDateEdit* dPrijema = nullptr;
    QDateEdit* dDospeca = nullptr;
    QLineEdit* ser_br = nullptr;
    QLineEdit* br_rn = nullptr;
    QCheckBox* pPonovo = nullptr;
    QPushButton* BitBtn1 = nullptr; // OK
    QPushButton* BitBtn2 = nullptr; // Close
    QLabel* PovratiLabel = nullptr;
    QTreeWidget* Povrati = nullptr; // the cheque's returns by the bank (corrections only), read-only

    // Copies of the main window's firm and bank entries ("<sve>" first).
    void setEntries(const std::vector<reg::ComboEntry>& firms, const std::vector<reg::ComboEntry>& banks);
    // A new cheque: the remembered firm and unit, no bank, today's dates, empty fields. The
    // focus starts on the firm, or on the bank for the next cheque of a series (nextOfSeries)
    // when a firm is preselected.
    void preselectNew(int idFirme, int idJedinice, bool ponovo, const QDate& today, bool nextOfSeries = false);
    // A correction: everything from the cheque; the repeat box unticked and disabled; the
    // cheque's returns listed below the fields when it has any.
    void preselectCorrection(const reg::TCekovi& c);
    // id_firme, id_radnje (-1 for "<sve>" or none), id_banke, iznos, both dates, ser_br, br_rn.
    reg::TCekovi values() const;

    // What OK stores, once its checks pass: called with values() while the dialog is open. When
    // it throws, the error is shown and the dialog stays open with every field as typed; only
    // when it returns does the dialog close as accepted. Without one, OK closes after its checks.
    using Save = std::function<void(const reg::TCekovi&)>;
    void setSave(Save save) { save_ = std::move(save); }

    // The selected entry as the dialog counts it: a typed text that names no entry is no
    // selection (-1).
    static int selectedIndex(const QComboBox* combo);
    static int selectedId(const QComboBox* combo);

    void cbFirmaChange();
    void br_rnExit();
    void BitBtn1Click();
    void SpeedButton2Click();
    void SpeedButton3Click();
    void SpeedButton4Click();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void typedText(QComboBox* combo, const QString& text);
    void firmMaybeChanged();
    void paintAmount();

    store::Database& db_;
    app::Ui& ui_;
    Settings settings_;
    Save save_;
    int firmIndex_ = -2; // the firm entry the unit list was filled for
};

} // namespace dialogs
