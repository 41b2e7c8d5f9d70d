#pragma once
#include <QDoubleSpinBox>

namespace dialogs {

// The field every amount is typed into. It reads the text by store::parseAmount, so that a point
// typed before the last one or two digits ("850.5") is the decimal separator and not a group
// separator, and the numeric keypad's decimal key types the locale's decimal separator.
// Getting the focus from the keyboard, from the program or by a click selects the whole text,
// so that typing replaces the amount shown; a click into the field that already has the focus
// places the cursor.
class AmountEdit : public QDoubleSpinBox {
public:
    explicit AmountEdit(QWidget* parent = nullptr);

    QValidator::State validate(QString& input, int& pos) const override;
    double valueFromText(const QString& text) const override;
    void fixup(QString& input) const override;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool selectOnRelease_ = false;
};

} // namespace dialogs
