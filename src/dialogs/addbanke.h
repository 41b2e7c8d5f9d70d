#pragma once
#include <QDialog>

#include "register/masterdata.h"

class QLineEdit;
class QPushButton;

namespace app {
class Ui;
}

namespace dialogs {

// The bank dialog. It edits plain values; the caller stores them after OK.
class TAddBanke : public QDialog {
    Q_OBJECT
public:
    explicit TAddBanke(app::Ui& ui, QWidget* parent = nullptr);

    QLineEdit* naziv = nullptr;
    QLineEdit* mesto = nullptr;
    QLineEdit* br_racuna = nullptr;
    QPushButton* BitBtn1 = nullptr; // OK
    QPushButton* BitBtn2 = nullptr; // Close (also Esc)

    void setBank(const reg::BankData& b);
    reg::BankData bank() const; // id as given to setBank

    void BitBtn1Click();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override; // mestoKeyPress

private:
    app::Ui& ui_;
    int id_ = 0;
};

} // namespace dialogs
