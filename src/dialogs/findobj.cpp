/*
 * A search dialog that lists id-carrying entries and narrows them by a case-insensitive text
 * filter. The order of calls matters: setEntries fills the list, removeFirst may drop its first
 * entry, and bindFilter snapshots the list into all_ and tags each item with its place there.
 * Showing the dialog clears the filter and rebuilds the list from all_, so bindFilter must run
 * before the dialog is shown or the list comes up empty. pickIntoCombo runs this whole sequence on
 * a combo's entries and writes the chosen id back into that combo.
 */
#include "dialogs/findobj.h"

#include "app/ui.h"
#include "dialogs/formkeys.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace dialogs {

// Returns positions into entries, not copies; an empty text keeps every one, and "ab" keeps
// "Tabla" because the match is a case-insensitive substring.
std::vector<int> filterEntries(const std::vector<reg::ComboEntry>& entries, const QString& text) {
    std::vector<int> out;
    for (int i = 0; i < static_cast<int>(entries.size()); ++i)
        if (text.isEmpty() || entries[i].text.contains(text, Qt::CaseInsensitive))
            out.push_back(i);
    return out;
}

TFindObj::TFindObj(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("TFindObj"));
    resize(420, 460);
    FilterText = new QLineEdit(this);
    FilterText->setObjectName(QStringLiteral("FilterText"));
    FilterText->setPlaceholderText(QStringLiteral("(Tekst pretrage)"));
    Lista = new QListWidget(this);
    Lista->setObjectName(QStringLiteral("Lista"));
    Lista->setSelectionMode(QAbstractItemView::SingleSelection);
    BitBtn1 = new QPushButton(QStringLiteral("OK"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn1->setAutoDefault(false);
    BitBtn2 = new QPushButton(QStringLiteral("Odustani"), this);
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    BitBtn2->setAutoDefault(false);

    auto* lay = new QVBoxLayout(this);
    lay->addWidget(FilterText);
    lay->addWidget(Lista, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(BitBtn1);
    buttons->addWidget(BitBtn2);
    lay->addLayout(buttons);

    // Each keystroke in the filter rebuilds the list.
    connect(FilterText, &QLineEdit::textChanged, this, &TFindObj::FilterTextChange);
    connect(BitBtn1, &QPushButton::clicked, this, &TFindObj::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);
    // A double click goes through the same id check as OK.
    connect(Lista, &QListWidget::itemDoubleClicked, this, [this] { BitBtn1Click(); });
    FilterText->installEventFilter(this);
    Lista->installEventFilter(this);
    useFormKeys(this);
}

void TFindObj::setEntries(const std::vector<reg::ComboEntry>& entries) {
    Lista->clear();
    for (const reg::ComboEntry& e : entries) {
        auto* item = new QListWidgetItem(e.text, Lista);
        item->setData(Qt::UserRole, e.id);
    }
}

// Drops the leading "<sve>" entry when pickIntoCombo asks for it; an empty list is left as it is.
void TFindObj::removeFirst() {
    if (Lista->count() > 0)
        delete Lista->takeItem(0);
}

void TFindObj::bindFilter() {
    all_.clear();
    for (int i = 0; i < Lista->count(); ++i) {
        all_.push_back({Lista->item(i)->text(), Lista->item(i)->data(Qt::UserRole).toInt()});
        // UserRole holds the id and UserRole + 1 the position in all_; the position is unique
        // where ids need not be, so it is what finds the selected entry again after a rebuild.
        Lista->item(i)->setData(Qt::UserRole + 1, i); // its place in the full entry set
    }
}

void TFindObj::FilterTextChange(const QString& text) {
    // The selected entry stays selected while the filter still shows it.
    const QListWidgetItem* selected = Lista->selectedItems().value(0);
    // The tag is read before clear, which deletes the old items and with them selected.
    const QVariant tag = selected ? selected->data(Qt::UserRole + 1) : QVariant();
    const int selectedIndex = tag.isValid() ? tag.toInt() : -1;
    Lista->clear();
    // Example: the selected entry at position 3 with a filter keeping 1, 3 and 5 is selected
    // again; a filter that drops 3 leaves no selection.
    for (int i : filterEntries(all_, text)) {
        auto* item = new QListWidgetItem(all_[i].text, Lista);
        item->setData(Qt::UserRole, all_[i].id);
        item->setData(Qt::UserRole + 1, i);
        if (i == selectedIndex) {
            Lista->setCurrentItem(item);
            item->setSelected(true);
        }
    }
}

void TFindObj::FormShow() {
    FilterText->clear();
    // Needed when the text was already empty: clear then emits no textChanged, yet the list must
    // still be rebuilt.
    FilterTextChange(QString()); // an empty filter shows every entry
    FilterText->setFocus();
}

std::optional<int> TFindObj::selectedId() const {
    const auto items = Lista->selectedItems();
    if (items.isEmpty())
        return std::nullopt;
    // Single selection means at most one item; its id is the one set from the entry.
    return items.front()->data(Qt::UserRole).toInt();
}

bool TFindObj::selectId(int id) {
    for (int i = 0; i < Lista->count(); ++i)
        if (Lista->item(i)->data(Qt::UserRole).toInt() == id) {
            Lista->setCurrentRow(i);
            Lista->item(i)->setSelected(true);
            return true;
        }
    // Without a match the current selection is left unchanged.
    return false;
}

void TFindObj::BitBtn1Click() {
    const auto id = selectedId();
    // No selection and id 0 both leave the dialog open; "<sve>" carries -1 and can be accepted.
    if (id && *id != 0)
        accept();
}

void TFindObj::ListaKeyDown(int key) {
    // Enter with nothing selected does nothing here, but eventFilter still consumes it.
    if ((key == Qt::Key_Return || key == Qt::Key_Enter) && selectedId())
        BitBtn1Click();
}

void TFindObj::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    // Runs after the base show, on every show, so each opening starts with an empty filter.
    FormShow();
}

bool TFindObj::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress)
        return QDialog::eventFilter(watched, event);
    auto* ke = static_cast<QKeyEvent*>(event);
    const int key = ke->key();
    if (watched == FilterText) {
        if (key == Qt::Key_Up || key == Qt::Key_Down || key == Qt::Key_PageUp || key == Qt::Key_PageDown) {
            // The arrows of the filter field move the selection of the list.
            const int n = Lista->count();
            if (n == 0)
                return true;
            int row = Lista->currentRow();
            // Visible rows minus one, at least 1: a list 200 pixels high with 20-pixel rows pages
            // by 9; the inner max guards a zero row height.
            const int page = std::max(1, Lista->height() / std::max(1, Lista->sizeHintForRow(0)) - 1);
            // With no current row, Up and PageUp jump to the last entry, Down and PageDown to the
            // first.
            if (row < 0)
                row = (key == Qt::Key_Up || key == Qt::Key_PageUp) ? n - 1 : 0;
            else if (key == Qt::Key_Up)
                row = std::max(0, row - 1);
            else if (key == Qt::Key_Down)
                row = std::min(n - 1, row + 1);
            else if (key == Qt::Key_PageUp)
                row = std::max(0, row - page);
            else
                row = std::min(n - 1, row + page);
            Lista->setCurrentRow(row);
            Lista->item(row)->setSelected(true);
            return true;
        }
        if (key == Qt::Key_Return || key == Qt::Key_Enter)
            return true; // Enter in the filter field does not pick
    }
    // Enter in the list is consumed even when nothing is picked, so it never reaches the dialog.
    if (watched == Lista && (key == Qt::Key_Return || key == Qt::Key_Enter)) {
        ListaKeyDown(key);
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

// True only when the dialog is accepted with a selected id; the combo's selection then changes
// without signals, so its own change handling does not run.
bool pickIntoCombo(app::Ui& ui, QWidget* parent, QComboBox* combo, const QString& title, bool removeSve) {
    TFindObj dlg(parent);
    dlg.setWindowTitle(title);
    dlg.setEntries(comboEntries(combo));
    if (removeSve)
        dlg.removeFirst();
    dlg.bindFilter();
    if (ui.exec(dlg) != QDialog::Accepted)
        return false;
    const auto id = dlg.selectedId();
    if (!id)
        return false;
    selectComboId(combo, *id);
    return true;
}

} // namespace dialogs
