#include "dialogs/amountedit.h"

#include "store/format.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>

namespace dialogs {

AmountEdit::AmountEdit(QWidget* parent) : QDoubleSpinBox(parent) {
    setDecimals(2);
    setGroupSeparatorShown(true); // "#,0.00"
    setButtonSymbols(QAbstractSpinBox::NoButtons);
    setAlignment(Qt::AlignRight);
    lineEdit()->installEventFilter(this);
}

QValidator::State AmountEdit::validate(QString& input, int& /*pos*/) const {
    if (const auto v = store::parseAmount(input, locale(), decimals()))
        return *v >= minimum() && *v <= maximum() ? QValidator::Acceptable : QValidator::Intermediate;
    // What may still become an amount as the person goes on typing: a sign, digits and
    // separators, at most one decimal separator and no more decimals than the field holds.
    const QString dec = locale().decimalPoint();
    int decimalSeparators = 0;
    qsizetype fractionDigits = 0;
    for (qsizetype i = 0; i < input.size(); ++i) {
        const QChar c = input.at(i);
        if (QString(c) == dec) {
            ++decimalSeparators;
        } else if (c.isDigit() && c.unicode() < 128) {
            if (decimalSeparators > 0)
                ++fractionDigits;
        } else if (c == QLatin1Char('.') || c == QLatin1Char(',') || c.isSpace() || c == QChar(0x00A0)) {
            if (decimalSeparators > 0)
                return QValidator::Invalid;
        } else if (!(i == 0 && (c == QLatin1Char('-') || c == QLatin1Char('+') ||
                                QString(c) == locale().negativeSign()))) {
            return QValidator::Invalid;
        }
    }
    if (decimalSeparators > 1 || fractionDigits > decimals())
        return QValidator::Invalid;
    return QValidator::Intermediate;
}

double AmountEdit::valueFromText(const QString& text) const {
    return store::parseAmount(text, locale(), decimals()).value_or(0);
}

void AmountEdit::fixup(QString& input) const {
    if (const auto v = store::parseAmount(input, locale(), decimals()))
        input = textFromValue(std::clamp(*v, minimum(), maximum()));
}

void AmountEdit::keyPressEvent(QKeyEvent* event) {
    // The keypad's decimal key gives '.' or ',' by the keyboard's layout; here it always types
    // the separator the field reads as the decimal one.
    if ((event->modifiers() & Qt::KeypadModifier) &&
        (event->key() == Qt::Key_Period || event->key() == Qt::Key_Comma) &&
        event->text() != locale().decimalPoint()) {
        QKeyEvent typed(event->type(), event->key(), event->modifiers(), locale().decimalPoint(),
                        event->isAutoRepeat(), static_cast<ushort>(event->count()));
        QDoubleSpinBox::keyPressEvent(&typed);
        event->setAccepted(typed.isAccepted());
        return;
    }
    QDoubleSpinBox::keyPressEvent(event);
}

void AmountEdit::focusInEvent(QFocusEvent* event) {
    QDoubleSpinBox::focusInEvent(event);
    switch (event->reason()) {
    case Qt::ActiveWindowFocusReason: // back from another window: as it was left
    case Qt::PopupFocusReason:
        break;
    case Qt::MouseFocusReason: // the click places the cursor when the button is released
        selectOnRelease_ = true;
        break;
    default:
        selectAll();
        break;
    }
}

void AmountEdit::focusOutEvent(QFocusEvent* event) {
    selectOnRelease_ = false;
    QDoubleSpinBox::focusOutEvent(event);
}

bool AmountEdit::eventFilter(QObject* watched, QEvent* event) {
    if (watched == lineEdit() && event->type() == QEvent::MouseButtonRelease && selectOnRelease_) {
        selectOnRelease_ = false;
        const bool handled = QDoubleSpinBox::eventFilter(watched, event);
        if (!lineEdit()->hasSelectedText()) // a drag keeps what it selected
            selectAll();
        return handled;
    }
    return QDoubleSpinBox::eventFilter(watched, event);
}

} // namespace dialogs
