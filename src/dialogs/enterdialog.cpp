/*
 * Lets a dialog choose fields where Enter moves on: moveOnEnter installs the dialog as their
 * filter, and eventFilter consumes Enter with focusNextChild.
 */
#include "dialogs/enterdialog.h"

#include "dialogs/combos.h"

namespace dialogs {

void EnterMovesOnDialog::moveOnEnter(std::initializer_list<QWidget*> fields) {
    for (QWidget* w : fields)
        w->installEventFilter(this);
}

bool EnterMovesOnDialog::eventFilter(QObject* watched, QEvent* event) {
    if (isEnterPress(event)) {
        focusNextChild();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace dialogs
