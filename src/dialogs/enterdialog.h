#pragma once
#include <QDialog>
#include <initializer_list>

namespace dialogs {

// A small form of the register: Enter in one of its fields moves the focus to the next
// control in tab order, as in the program's other forms, instead of closing the dialog.
class EnterMovesOnDialog : public QDialog {
public:
    using QDialog::QDialog;

protected:
    void moveOnEnter(std::initializer_list<QWidget*> fields);
    bool eventFilter(QObject* watched, QEvent* event) override;
};

} // namespace dialogs
