#pragma once
#include "dialogs/amountedit.h"

namespace app {

// A decimal field whose display format may show fewer decimals than the value holds: the
// value read from Opcije.ini (3,5) is kept as it is and shown rounded (4) until the person
// types another one. Typed text is read as every amount field reads it.
class DecimalEdit : public dialogs::AmountEdit {
public:
    explicit DecimalEdit(QWidget* parent = nullptr) : dialogs::AmountEdit(parent) {
        connect(this, &QDoubleSpinBox::valueChanged, this, [this](double v) {
            if (!setting_)
                exact_ = v; // typed or stepped by the person
        });
    }

    void setExactValue(double v) {
        setting_ = true;
        setValue(v);
        setting_ = false;
        exact_ = v;
    }
    double exactValue() const { return exact_; }

private:
    double exact_ = 0;
    bool setting_ = false;
};

} // namespace app
