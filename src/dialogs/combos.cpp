/*
 * Shared helpers of the dialogs: combo boxes whose entries carry an integer id as item data,
 * filled, read back and selected by id without firing change signals, plus the Enter test and the
 * standard search button, OK and close pair, button row and date field. The id sits in each item's
 * data, so comboEntries and comboId read back exactly what fillCombo stored.
 */
#include "dialogs/combos.h"

#include "dialogs/dateedit.h"

#include <QComboBox>
#include <QDateEdit>
#include <QDialog>
#include <QHBoxLayout>
#include <QPushButton>
#include <QToolButton>
#include <QKeyEvent>
#include <QSignalBlocker>

namespace dialogs {

void fillCombo(QComboBox* combo, const std::vector<reg::ComboEntry>& entries, bool withSve) {
    // The blocker lasts to the end of the function, so neither clear, the adds nor the reset to -1
    // emit change signals.
    const QSignalBlocker block(combo);
    combo->clear();
    if (withSve)
        combo->addItem(reg::kSve, -1);
    for (const reg::ComboEntry& e : entries)
        combo->addItem(e.text, e.id);
    // Adding to an empty combo selects its first entry; this undoes that, so comboId gives -1
    // until something is chosen.
    combo->setCurrentIndex(-1);
}

std::vector<reg::ComboEntry> comboEntries(const QComboBox* combo) {
    std::vector<reg::ComboEntry> out;
    out.reserve(combo->count());
    for (int i = 0; i < combo->count(); ++i)
        out.push_back({combo->itemText(i), combo->itemData(i).toInt()});
    return out;
}

int comboId(const QComboBox* combo) {
    const int i = combo->currentIndex();
    if (i < 0)
        return -1;
    // "<sve>" also carries -1, so the result does not tell no selection from "<sve>".
    return combo->itemData(i).toInt();
}

bool selectComboId(QComboBox* combo, int id) {
    const QSignalBlocker block(combo);
    // The first match wins when ids repeat; with no match the old selection is cleared rather than
    // kept, e.g. id 7 absent leaves currentIndex at -1.
    for (int i = 0; i < combo->count(); ++i)
        if (combo->itemData(i).toInt() == id) {
            combo->setCurrentIndex(i);
            return true;
        }
    combo->setCurrentIndex(-1);
    return false;
}

void selectComboIndex(QComboBox* combo, int index) {
    const QSignalBlocker block(combo);
    combo->setCurrentIndex(index);
}

bool isEnterPress(const QEvent* event) {
    if (event->type() != QEvent::KeyPress)
        return false;
    const int key = static_cast<const QKeyEvent*>(event)->key();
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

QToolButton* searchButton(QWidget* parent, const char* name, const QString& hint) {
    auto* b = new QToolButton(parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setText(QStringLiteral("..."));
    b->setToolTip(hint); // the button has no word of its own
    b->setStatusTip(hint);
    // Without focus the button is skipped by focusNextChild and by Tab.
    b->setFocusPolicy(Qt::NoFocus);
    return b;
}

void okCloseButtons(QDialog* dialog, QPushButton*& ok, QPushButton*& close) {
    ok = new QPushButton(QStringLiteral("OK"), dialog);
    ok->setObjectName(QStringLiteral("BitBtn1"));
    close = new QPushButton(QStringLiteral("Zatvori"), dialog);
    close->setObjectName(QStringLiteral("BitBtn2"));
    // With neither button a default, QDialog does not turn an Enter press into a click on OK.
    for (QPushButton* b : {ok, close}) {
        b->setAutoDefault(false);
        b->setDefault(false);
    }
}

QHBoxLayout* buttonRow(QPushButton* ok, QPushButton* close) {
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    row->addWidget(ok);
    row->addWidget(close);
    return row;
}

QDateEdit* datePicker(QWidget* parent, const char* name, const QDate& date) {
    auto* d = new DateEdit(parent);
    d->setObjectName(QString::fromLatin1(name));
    // An invalid date leaves the widget's own initial date.
    if (date.isValid())
        d->setDate(date);
    return d;
}

} // namespace dialogs
