#include "dialogs/dateedit.h"

#include "store/dates.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QToolTip>
#include <algorithm>

namespace dialogs {

QSize DateEdit::sizeHint() const {
    // With the drop-down calendar the text sits in a combo box's field, beside its arrow, which
    // the spin box's own hint does not measure.
    const QSize hint = QDateEdit::sizeHint();
    QStyleOptionComboBox opt;
    opt.initFrom(this);
    opt.editable = true;
    opt.frame = hasFrame();
    opt.subControls = QStyle::SC_ComboBoxEditField | QStyle::SC_ComboBoxArrow;
    opt.rect = QRect(0, 0, 200, hint.height());
    const int arrowAndFrame =
        200 - style()->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxEditField, this).width();
    // The line edit keeps 2 px on either side of its text and draws the cursor after it.
    const int text = fontMetrics().horizontalAdvance(QStringLiteral("88.88.8888.")) + 6;
    return {std::max(hint.width(), text + arrowAndFrame), hint.height()};
}

QSize DateEdit::minimumSizeHint() const { return sizeHint(); }

DateEdit::DateEdit(QWidget* parent) : QDateEdit(parent) {
    setCalendarPopup(true);
    setDisplayFormat(QStringLiteral("dd.MM.yyyy."));
    setKeyboardTracking(false); // a filter that follows the date runs once, when the typing ends
    setCorrectionMode(QAbstractSpinBox::CorrectToPreviousValue);
    lineEdit()->installEventFilter(this);
}

QValidator::State DateEdit::validate(QString& input, int&) const {
    if (const auto d = store::parseTypedDate(input); d && *d >= minimumDate() && *d <= maximumDate())
        return QValidator::Acceptable;
    return store::canBecomeTypedDate(input) ? QValidator::Intermediate : QValidator::Invalid;
}

void DateEdit::fixup(QString& input) const {
    if (const auto d = store::parseTypedDate(input))
        input = store::formatDate(*d);
}

QDateTime DateEdit::dateTimeFromText(const QString& text) const {
    if (const auto d = store::parseTypedDate(text))
        return d->startOfDay();
    return dateTime();
}

QString DateEdit::textFromDateTime(const QDateTime& dt) const { return store::formatDate(dt.date()); }

void DateEdit::refuseIfNoDate() {
    QString text = lineEdit()->text();
    int pos = 0;
    if (validate(text, pos) == QValidator::Acceptable) {
        refusal_.clear();
        return;
    }
    refusal_ = QStringLiteral("„%1“ nije ispravan datum; ostaje %2").arg(text.trimmed(), store::formatDate(date()));
    QToolTip::showText(mapToGlobal(QPoint(0, height())), refusal_, this);
}

void DateEdit::keyPressEvent(QKeyEvent* event) {
    const QString text = event->text();
    const bool typed = !text.isEmpty() && text.at(0).isPrint() &&
                       !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
    if (event->matches(QKeySequence::SelectAll)) { // the whole text, not one part of the date
        lineEdit()->selectAll();
        event->accept();
        return;
    }
    if (typed) {
        // Straight to the text: the sections of the date-time field would take a typed digit
        // or point as a move between day, month and year.
        refusal_.clear();
        QAbstractSpinBox::keyPressEvent(event);
        return;
    }
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        refuseIfNoDate();
    QDateEdit::keyPressEvent(event);
}

void DateEdit::focusInEvent(QFocusEvent* event) {
    QDateEdit::focusInEvent(event);
    lineEdit()->selectAll();
    // A click places the cursor when the button is released: select the text after it.
    selectOnRelease_ = event->reason() == Qt::MouseFocusReason;
}

void DateEdit::focusOutEvent(QFocusEvent* event) {
    refuseIfNoDate();
    selectOnRelease_ = false;
    QDateEdit::focusOutEvent(event);
}

bool DateEdit::eventFilter(QObject* watched, QEvent* event) {
    if (watched == lineEdit() && event->type() == QEvent::MouseButtonRelease && selectOnRelease_) {
        selectOnRelease_ = false;
        const bool handled = QDateEdit::eventFilter(watched, event);
        lineEdit()->selectAll();
        return handled;
    }
    return QDateEdit::eventFilter(watched, event);
}

} // namespace dialogs
