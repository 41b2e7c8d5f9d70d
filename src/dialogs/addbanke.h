#pragma once
#include <QDialog>
#include <functional>

#include "register/masterdata.h"

class QLineEdit;
class QPushButton;

namespace app {
class Ui;
}

namespace dialogs {

// The bank dialog. It edits plain values; OK stores them through the caller's save function
// while the dialog is still open, so a failed save leaves everything as typed.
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

    // What OK stores once its checks pass: called with bank() while the dialog is open. When it
    // throws, the error is shown and the dialog stays open with every field as typed; only when
    // it returns does the dialog close as accepted. Without one, OK closes after its checks.
    void setSave(std::function<void(const reg::BankData&)> save) { save_ = std::move(save); }

    void BitBtn1Click();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override; // mestoKeyPress

private:
    app::Ui& ui_;
    int id_ = 0;
    std::function<void(const reg::BankData&)> save_;
};

} // namespace dialogs
