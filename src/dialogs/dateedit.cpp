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

void DateEdit::refuse(const QString& text) {
    refusal_ = text;
    QToolTip::showText(mapToGlobal(QPoint(0, height())), refusal_, this);
}

void DateEdit::refuseIfNoDate() {
    QString text = lineEdit()->text();
    int pos = 0;
    if (validate(text, pos) == QValidator::Acceptable) {
        refusal_.clear();
        return;
    }
    refuse(
        QStringLiteral("„%1“ nije ispravan datum; ostaje %2").arg(text.trimmed(), store::formatDate(date())));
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
        // The text the key would make, in place of the selection or at the cursor.
        const QLineEdit* edit = lineEdit();
        QString after = edit->text();
        const int at = edit->hasSelectedText() ? edit->selectionStart() : edit->cursorPosition();
        after.replace(at, edit->selectedText().size(), text);
        int pos = at + text.size();
        if (validate(after, pos) == QValidator::Invalid) {
            // Said, not swallowed: the person sees why the key did not come out.
            refuse(QStringLiteral("„%1“ ne može biti datum; datum se kuca kao 30.01.2026. ili 30012026")
                       .arg(after.trimmed()));
            event->accept();
            return;
        }
        if (!refusal_.isEmpty()) { // taken: the last refusal no longer applies
            refusal_.clear();
            QToolTip::hideText();
        }
        // Straight to the text: the sections of the date-time field would take a typed digit
        // or point as a move between day, month and year.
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
}

void DateEdit::focusOutEvent(QFocusEvent* event) {
    refuseIfNoDate();
    QDateEdit::focusOutEvent(event);
}

bool DateEdit::eventFilter(QObject* watched, QEvent* event) {
    // A click places the cursor when the button is released, whether or not the field had the
    // focus: select the whole text after it, unless the button dragged over a part of it. A
    // cursor placed inside the date would turn the digits typed next into no date at all.
    if (watched == lineEdit() && event->type() == QEvent::MouseButtonRelease) {
        const bool handled = QDateEdit::eventFilter(watched, event);
        if (!lineEdit()->hasSelectedText())
            lineEdit()->selectAll();
        return handled;
    }
    return QDateEdit::eventFilter(watched, event);
}

bool DateEdit::focusNextPrevChild(bool next) {
    // Tab and Shift+Tab go to the next and the previous control; the date-time field would step
    // through day, month and year first.
    return QAbstractSpinBox::focusNextPrevChild(next);
}

} // namespace dialogs
