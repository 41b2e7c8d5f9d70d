#pragma once
#include <QDoubleSpinBox>

namespace dialogs {

// The field every amount is typed into. It reads the text by store::parseAmount, so that a point
// typed before the last one or two digits ("850.5") is the decimal separator and not a group
// separator, and the numeric keypad's decimal key types the locale's decimal separator.
class AmountEdit : public QDoubleSpinBox {
public:
    explicit AmountEdit(QWidget* parent = nullptr);

    QValidator::State validate(QString& input, int& pos) const override;
    double valueFromText(const QString& text) const override;
    void fixup(QString& input) const override;

protected:
    void keyPressEvent(QKeyEvent* event) override;
};

} // namespace dialogs
