#include "dialogs/formkeys.h"

#include "dialogs/combos.h"

#include <QAbstractSpinBox>
#include <QComboBox>
#include <QFocusEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <utility>

namespace dialogs {

namespace {

bool isPressButton(const QObject* o) {
    return qobject_cast<const QPushButton*>(o) || qobject_cast<const QToolButton*>(o);
}

bool isTextField(const QWidget* w) {
    if (const auto* c = qobject_cast<const QComboBox*>(w))
        return c->isEditable();
    if (qobject_cast<const QAbstractSpinBox*>(w))
        return true;
    // The line edit inside a drop-down or a number field is reached through that control.
    return qobject_cast<const QLineEdit*>(w) && !qobject_cast<const QComboBox*>(w->parentWidget()) &&
           !qobject_cast<const QAbstractSpinBox*>(w->parentWidget());
}

// Whether a field that gets the focus for this reason selects its text. A click places the
// cursor, a popup closing or another window closing over the form leaves the text as it was;
// only the first focus of a form just opened is taken as the person arriving at it.
bool selectsFor(Qt::FocusReason reason, bool firstOfForm) {
    switch (reason) {
    case Qt::TabFocusReason:
    case Qt::BacktabFocusReason:
    case Qt::ShortcutFocusReason:
    case Qt::OtherFocusReason:
        return true;
    case Qt::ActiveWindowFocusReason:
        return firstOfForm;
    default:
        return false;
    }
}

class FormKeys : public QObject {
public:
    explicit FormKeys(QWidget* form) : QObject(form), form_(form) {
        form->installEventFilter(this);
        for (QWidget* w : form->findChildren<QWidget*>())
            if (isPressButton(w) || isTextField(w))
                w->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == form_) {
            if (event->type() == QEvent::Show)
                opened_ = true;
            return false;
        }
        if (isEnterPress(event) && isPressButton(watched)) {
            static_cast<QAbstractButton*>(watched)->click(); // nothing when it is disabled
            return true;
        }
        if (event->type() == QEvent::FocusIn) {
            const bool first = std::exchange(opened_, false);
            if (selectsFor(static_cast<QFocusEvent*>(event)->reason(), first))
                selectFieldText(static_cast<QWidget*>(watched));
        }
        return false;
    }

private:
    QWidget* form_;
    bool opened_ = false;
};

} // namespace

void useFormKeys(QWidget* form) { new FormKeys(form); }

void selectFieldText(QWidget* field) {
    if (auto* e = qobject_cast<QLineEdit*>(field))
        e->selectAll();
    else if (auto* c = qobject_cast<QComboBox*>(field); c && c->lineEdit())
        c->lineEdit()->selectAll();
    else if (auto* s = qobject_cast<QAbstractSpinBox*>(field))
        s->selectAll();
}

void focusField(QWidget* field) {
    field->setFocus(Qt::OtherFocusReason);
    selectFieldText(field);
}

} // namespace dialogs
