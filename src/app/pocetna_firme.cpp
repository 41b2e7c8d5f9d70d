// The pages "Firme/poslovne jedinice" and "Banke".
#include "app/application.h"
#include "app/listview.h"
#include "app/pocetna.h"
#include "app/ucitavanje.h"
#include "app/ui.h"
#include "dialogs/addbanke.h"
#include "dialogs/addfirme.h"
#include "register/masterdata.h"

#include <QEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPushButton>
#include <QStyle>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <optional>

namespace app {

namespace {

const QString kFirmeHint =
    QStringLiteral("Evidencija firmi i njenih poslovnih jedinica ( INS-Novi unos, ENTER-Korekcija, DEL-Brisanje )");
const QString kBankeHint = QStringLiteral(" Evidencija banaka (INS-Novi unos, ENTER-Korekcija, DEL-Brisanje)");

// The same text goes to the tooltip and the status tip, so it shows both on hover and in the
// status bar.
void setHint(QWidget* w, const QString& hint) {
    w->setToolTip(hint);
    w->setStatusTip(hint);
}

// Builds a read-only list with one selected row at a time, whose captions and widths come from
// columns in order; column 0 must be the "Br." column, since masterRow writes the row number there
// and keeps the record id in its UserRole data.
QTreeWidget* masterList(QWidget* parent, const char* name, const std::vector<std::pair<QString, int>>& columns,
                        const QString& hint) {
    auto* l = new QTreeWidget(parent);
    l->setObjectName(QString::fromLatin1(name));
    l->setRootIsDecorated(false);
    l->setUniformRowHeights(true);
    l->setEditTriggers(QAbstractItemView::NoEditTriggers);
    l->setSelectionMode(QAbstractItemView::SingleSelection);
    l->setSelectionBehavior(QAbstractItemView::SelectRows);
    l->setAllColumnsShowFocus(true);
    l->setStyleSheet(QString::fromLatin1(kTreeGridStyle));
    // With the last section not stretched, every column keeps the width given here instead of the
    // last one being widened to fill the view.
    l->header()->setStretchLastSection(false);
    l->setColumnCount(static_cast<int>(columns.size()));
    QStringList captions;
    for (const auto& c : columns)
        captions << c.first;
    l->setHeaderLabels(captions);
    for (int i = 0; i < static_cast<int>(columns.size()); ++i)
        l->setColumnWidth(i, columns[i].second);
    setHint(l, hint);
    addListTools(l, 0); // sorting by a header, "Br." in the order shown, Ctrl+C, remembered widths
    return l;
}

QPushButton* listButton(QWidget* parent, const char* name, const QString& caption, QStyle::StandardPixmap icon,
                        const QString& hint) {
    // The icon comes from the parent's style, so it follows the platform's look rather than a
    // bundled image.
    auto* b = new QPushButton(parent->style()->standardIcon(icon), caption, parent);
    b->setObjectName(QString::fromLatin1(name));
    setHint(b, hint);
    return b;
}

// A row of a master list: its number in the list ("Br.", renumbered as the rows are sorted or
// removed), the shown columns, the record id carried.
QTreeWidgetItem* masterRow(int number, const QStringList& columns, int id) {
    // Column 0 gets the number with a trailing dot, so number 3 shows as "3."; the shown columns
    // follow from column 1 on.
    auto* item = new QTreeWidgetItem(QStringList{QString::number(number) + QLatin1Char('.')} + columns);
    // The id rides in column 0's UserRole data, not in any visible text, so rowId finds it
    // whatever the row's position or shown number.
    item->setData(0, Qt::UserRole, id);
    return item;
}

QTreeWidgetItem* selectedRow(const QTreeWidget* list) {
    // The lists allow single selection only, so the front item is the one selected row; nothing
    // selected gives nullptr, which every caller checks.
    const auto items = list->selectedItems();
    return items.isEmpty() ? nullptr : items.front();
}

// The item must not be null; a row with no stored id would read as 0.
int rowId(const QTreeWidgetItem* item) { return item->data(0, Qt::UserRole).toInt(); }

void setColumns(QTreeWidgetItem* item, const QStringList& columns) {
    // Writes from column 1 on, so "Br." in column 0 keeps the row's number; columns past the end
    // of columns keep their old text.
    for (int i = 0; i < columns.size(); ++i)
        item->setText(i + 1, columns[i]);
}

void appendRow(QTreeWidget* list, const QStringList& columns, int id) {
    // The new row is numbered after the rows already there: a list of 4 rows gets "5.".
    auto* item = masterRow(list->topLevelItemCount() + 1, columns, id);
    list->addTopLevelItem(item);
}

// Refills a list in one go: one model insert instead of one per row.
template <class Row, class Columns> void fillList(QTreeWidget* list, const std::vector<Row>& rows, Columns columns) {
    // Repaints are off while the list is cleared and refilled, so it is never drawn empty or
    // half-filled; they are turned back on at the end.
    list->setUpdatesEnabled(false);
    list->clear();
    QList<QTreeWidgetItem*> items;
    items.reserve(static_cast<qsizetype>(rows.size()));
    // Rows are numbered from 1 in the order the loader returns them; Row must have an id member
    // usable as an int.
    int n = 0;
    for (const Row& r : rows)
        items.append(masterRow(++n, columns(r), r.id));
    list->addTopLevelItems(items);
    list->setUpdatesEnabled(true);
}

// The order must match the captions after "Br.": name, address, place, account number.
QStringList firmColumns(const reg::FirmRow& f) { return {f.naziv, f.adresa, f.mesto, f.brRn}; }
// Five values for columns 1 to 5; the fifth lands in the column that buildFirmePage hides, yet
// BitBtn6Click still reads it back with text(5).
QStringList unitColumns(const reg::UnitData& u) { return {u.naziv, u.adresa, u.mesto, u.oznaka, u.oznWings}; }
QStringList bankColumns(const reg::BankData& b) { return {b.naziv, b.mesto, b.brRn}; }

// The group of a list with its buttons on the right.
QGroupBox* listGroup(QWidget* parent, const QString& caption, QTreeWidget* list,
                     std::initializer_list<QPushButton*> buttons) {
    // The list and the buttons are reparented into the group; the list's stretch of 1 takes the
    // spare width, and the trailing stretch keeps the buttons at the top.
    auto* g = new QGroupBox(caption, parent);
    auto* lay = new QHBoxLayout(g);
    list->setParent(g);
    lay->addWidget(list, 1);
    auto* col = new QVBoxLayout;
    for (QPushButton* b : buttons) {
        b->setParent(g);
        col->addWidget(b);
    }
    col->addStretch(1);
    lay->addLayout(col);
    return g;
}

} // namespace

void TPocetna::buildFirmePage() {
    QWidget* p = TabSheet1;
    // Each list's columns add up to 690 px, what a list of the 840 px window shows beside its
    // vertical scroll bar; the names' columns give up the rest and still hold 30 characters.
    ListaFirme = masterList(p, "ListaFirme",
                            {{QStringLiteral("Br."), 40},
                             {QStringLiteral("NAZIV FIRME"), 220},
                             {QStringLiteral("ADRESA"), 150},
                             {QStringLiteral("MESTO"), 120},
                             {QStringLiteral("BR.RAČUNA"), 160}},
                            kFirmeHint);
    ListaJedinice = masterList(p, "ListaJedinice",
                               {{QStringLiteral("Br."), 40},
                                {QStringLiteral("NAZIV JEDINICE"), 300},
                                {QStringLiteral("ADRESA"), 150},
                                {QStringLiteral("MESTO"), 120},
                                {QStringLiteral("OZNAKA"), 80},
                                {QStringLiteral("OZNAKA WWINGS"), 100}},
                               kFirmeHint);
    // Hiding column 5 brings the unit list's shown width to 40+300+150+120+80 = 690 px; the hidden
    // text stays in each item for the correction dialog.
    ListaJedinice->setColumnHidden(5, true);

    // The buttons are created in this order, but listGroup stacks each page's buttons as new
    // entry, correction, deletion, i.e. BitBtn1, BitBtn3, BitBtn2 here.
    BitBtn1 = listButton(p, "BitBtn1", QStringLiteral("Novi unos"), QStyle::SP_FileDialogNewFolder,
                         QStringLiteral("Unos nove firme"));
    BitBtn3 = listButton(p, "BitBtn3", QStringLiteral("Korekcija"), QStyle::SP_FileDialogDetailedView,
                         QStringLiteral("Korekcija podataka firme"));
    BitBtn2 = listButton(p, "BitBtn2", QStringLiteral("Brisanje"), QStyle::SP_TrashIcon,
                         QStringLiteral("Brisanje firme sa liste"));
    BitBtn4 = listButton(p, "BitBtn4", QStringLiteral("Novi unos"), QStyle::SP_FileDialogNewFolder,
                         QStringLiteral("Unos nove poslovne jedinice"));
    BitBtn6 = listButton(p, "BitBtn6", QStringLiteral("Korekcija"), QStyle::SP_FileDialogDetailedView,
                         QStringLiteral("Korekcija podataka poslovne jedinice"));
    BitBtn5 = listButton(p, "BitBtn5", QStringLiteral("Brisanje"), QStyle::SP_TrashIcon,
                         QStringLiteral("Brisanje poslovne jedinice sa liste"));

    // Both groups get a stretch of 1, so the firm list and the unit list share the page's height
    // equally.
    auto* lay = new QVBoxLayout(p);
    lay->addWidget(listGroup(p, QStringLiteral("Evidencija firmi: "), ListaFirme, {BitBtn1, BitBtn3, BitBtn2}), 1);
    lay->addWidget(
        listGroup(p, QStringLiteral("Evidencija poslovnih jedinica:  "), ListaJedinice, {BitBtn4, BitBtn6, BitBtn5}),
        1);

    connect(BitBtn1, &QPushButton::clicked, this, guarded([this] { BitBtn1Click(); }));
    connect(BitBtn2, &QPushButton::clicked, this, guarded([this] { BitBtn2Click(); }));
    connect(BitBtn3, &QPushButton::clicked, this, guarded([this] { BitBtn3Click(); }));
    connect(BitBtn4, &QPushButton::clicked, this, guarded([this] { BitBtn4Click(); }));
    connect(BitBtn5, &QPushButton::clicked, this, guarded([this] { BitBtn5Click(); }));
    connect(BitBtn6, &QPushButton::clicked, this, guarded([this] { BitBtn6Click(); }));
    // Selecting another firm reloads the unit list for it, so the lower list always belongs to the
    // firm selected above; a double click does what the matching correction button does.
    connect(ListaFirme, &QTreeWidget::itemSelectionChanged, this, guarded([this] { ListaFirmeSelectItem(); }));
    connect(ListaFirme, &QTreeWidget::itemDoubleClicked, this, guarded([this] { BitBtn3Click(); }));
    connect(ListaJedinice, &QTreeWidget::itemDoubleClicked, this, guarded([this] { BitBtn6Click(); }));
    // Key presses on both lists pass through this object's event filter, where firmeEventFilter
    // maps Insert, Enter and Delete to the buttons' handlers.
    ListaFirme->installEventFilter(this);
    ListaJedinice->installEventFilter(this);
}

void TPocetna::buildBankePage() {
    QWidget* p = TabSheet2;
    ListaBanke = masterList(p, "ListaBanke",
                            {{QStringLiteral("Br."), 40},
                             {QStringLiteral("NAZIV BANKE"), 330},
                             {QStringLiteral("MESTO"), 120},
                             {QStringLiteral("BR.RAČUNA"), 200}},
                            kBankeHint);
    BitBtn7 = listButton(p, "BitBtn7", QStringLiteral("Novi unos"), QStyle::SP_FileDialogNewFolder,
                         QStringLiteral("Unos nove banke"));
    BitBtn9 = listButton(p, "BitBtn9", QStringLiteral("Korekcija"), QStyle::SP_FileDialogDetailedView,
                         QStringLiteral("Korekcija podataka banke"));
    BitBtn8 = listButton(p, "BitBtn8", QStringLiteral("Brisanje"), QStyle::SP_TrashIcon,
                         QStringLiteral("Brisanje banke sa liste"));
    auto* lay = new QVBoxLayout(p);
    lay->addWidget(listGroup(p, QStringLiteral("Evidencija banaka:  "), ListaBanke, {BitBtn7, BitBtn9, BitBtn8}), 1);

    connect(BitBtn7, &QPushButton::clicked, this, guarded([this] { BitBtn7Click(); }));
    connect(BitBtn8, &QPushButton::clicked, this, guarded([this] { BitBtn8Click(); }));
    connect(BitBtn9, &QPushButton::clicked, this, guarded([this] { BitBtn9Click(); }));
    connect(ListaBanke, &QTreeWidget::itemDoubleClicked, this, guarded([this] { BitBtn9Click(); }));
    ListaBanke->installEventFilter(this);
}

// ---- loaders ----

void TPocetna::LoadFirmList() {
    // The guard lives until the return, so it spans both the database read and the refill.
    WaitGuard g(waitWindow());
    fillList(ListaFirme, reg::loadFirms(db()), firmColumns);
}

void TPocetna::LoadBankList() {
    WaitGuard g(waitWindow());
    fillList(ListaBanke, reg::loadBanks(db()), bankColumns);
}

// Replaces the whole unit list with the units of firm idFirme; it runs on each change of the
// selected firm.
void TPocetna::LoadUnitsOfFirm(int idFirme) {
    WaitGuard g(waitWindow());
    fillList(ListaJedinice, reg::loadUnitsOfFirm(db(), idFirme), unitColumns);
}

void TPocetna::ListaFirmeSelectItem() {
    // With no firm selected, for example after the selected firm is deleted, the unit list is
    // emptied rather than left showing another firm's units.
    if (QTreeWidgetItem* firm = selectedRow(ListaFirme))
        LoadUnitsOfFirm(rowId(firm));
    else
        ListaJedinice->clear();
}

// ---- firms ----

void TPocetna::BitBtn1Click() {
    dialogs::TAddFirme dlg(ui(), this);
    dlg.setWindowTitle(QStringLiteral("Unos nove firme"));
    // Stored while the dialog is open: a failed write leaves it open with what was typed.
    std::optional<reg::FirmData> saved;
    dlg.setFirmSave([&](const reg::FirmData& f) {
        // saved is filled only after insertFirm returns its new id, so a write that does not
        // return leaves saved empty.
        const int id = reg::insertFirm(db(), f);
        saved = f;
        saved->id = id;
    });
    // Cancelling, or closing without a save, leaves the list as it was.
    if (ui().exec(dlg) != QDialog::Accepted || !saved)
        return;
    const reg::FirmData& f = *saved;
    // The account column shows the accounts' chosenText here, where a reload takes brRn from the
    // loaded row.
    appendRow(ListaFirme, {f.naziv, f.adresa, f.mesto, f.accounts.chosenText()}, f.id);
}

void TPocetna::BitBtn3Click() {
    QTreeWidgetItem* row = selectedRow(ListaFirme);
    if (!row)
        return;
    dialogs::TAddFirme dlg(ui(), this);
    dlg.setWindowTitle(QStringLiteral("Korekcija podataka firme"));
    const int id = rowId(row);
    // Name, address and place are taken from the row's shown text, while the accounts are read
    // fresh from the database by id.
    dlg.setFirm({id, row->text(1), row->text(2), row->text(3), reg::loadFirmAccounts(db(), id)});
    std::optional<reg::FirmData> saved;
    dlg.setFirmSave([&](const reg::FirmData& f) {
        reg::updateFirm(db(), f);
        saved = f;
    });
    if (ui().exec(dlg) != QDialog::Accepted || !saved)
        return;
    const reg::FirmData& f = *saved;
    // Only the shown texts change; the row keeps its number and its id.
    setColumns(row, {f.naziv, f.adresa, f.mesto, f.accounts.chosenText()});
}

void TPocetna::BitBtn2Click() {
    QTreeWidgetItem* row = selectedRow(ListaFirme);
    if (!row)
        return;
    // Nothing is deleted unless the user confirms.
    if (!confirmDeletion())
        return;
    // A non-empty string means the database refused; it is shown, and the row stays in the list.
    const QString refusal = reg::deleteFirm(db(), rowId(row));
    if (!refusal.isEmpty()) {
        ui().error(QString(), refusal);
        return;
    }
    delete row;
    // The firm's units are gone with it; the unit list follows what is selected now.
    ListaFirmeSelectItem();
}

// ---- units ----

void TPocetna::BitBtn4Click() {
    // A unit belongs to a firm, so one must be selected; its id becomes the unit's idFirme.
    QTreeWidgetItem* firm = selectedRow(ListaFirme);
    if (!firm) {
        ui().message(QStringLiteral("Niate selektovalli firmu za koju želite dodati poslovnu jedinicu!"));
        return;
    }
    dialogs::TAddFirme dlg(ui(), this);
    dlg.setWindowTitle(QStringLiteral("Unos nove poslovne jedinice"));
    dlg.setUnitMode();
    const int idFirme = rowId(firm);
    std::optional<reg::UnitData> saved;
    // u is taken by value so this copy can get idFirme and its new id before being stored; idFirme
    // is the selected firm's, whatever the dialog sent.
    dlg.setUnitSave([&](reg::UnitData u) {
        u.idFirme = idFirme;
        u.id = reg::insertUnit(db(), u);
        saved = u;
    });
    if (ui().exec(dlg) != QDialog::Accepted || !saved)
        return;
    // The new unit is numbered after the units already shown.
    appendRow(ListaJedinice, unitColumns(*saved), saved->id);
}

void TPocetna::BitBtn6Click() {
    QTreeWidgetItem* row = selectedRow(ListaJedinice);
    if (!row)
        return;
    dialogs::TAddFirme dlg(ui(), this);
    dlg.setWindowTitle(QStringLiteral("Korekcija podataka posl.jedinice"));
    dlg.setUnitMode();
    // The fields are filled from columns 1 to 5 of the row, hidden column 5 included; the second
    // value is passed as 0.
    dlg.setUnit({rowId(row), 0, row->text(1), row->text(2), row->text(3), row->text(4), row->text(5)});
    std::optional<reg::UnitData> saved;
    dlg.setUnitSave([&](const reg::UnitData& u) {
        reg::updateUnit(db(), u);
        saved = u;
    });
    if (ui().exec(dlg) != QDialog::Accepted || !saved)
        return;
    setColumns(row, unitColumns(*saved));
}

void TPocetna::BitBtn5Click() {
    QTreeWidgetItem* row = selectedRow(ListaJedinice);
    if (!row)
        return;
    if (!confirmDeletion())
        return;
    // Same rule as for firms: a non-empty refusal is shown and the row is kept.
    const QString refusal = reg::deleteUnit(db(), rowId(row));
    if (!refusal.isEmpty()) {
        ui().error(QString(), refusal);
        return;
    }
    delete row;
}

// ---- banks ----

void TPocetna::BitBtn7Click() {
    dialogs::TAddBanke dlg(ui(), this);
    dlg.setWindowTitle(QStringLiteral("Unos nove banke"));
    // Stored while the dialog is open: a failed write leaves it open with what was typed.
    std::optional<reg::BankData> saved;
    // b is taken by value so the new id from insertBank can be set on it before it is stored.
    dlg.setSave([&](reg::BankData b) {
        b.id = reg::insertBank(db(), b);
        saved = b;
    });
    if (ui().exec(dlg) != QDialog::Accepted || !saved)
        return;
    // The new bank is numbered after the banks already shown.
    appendRow(ListaBanke, bankColumns(*saved), saved->id);
}

void TPocetna::BitBtn9Click() {
    QTreeWidgetItem* row = selectedRow(ListaBanke);
    if (!row)
        return;
    dialogs::TAddBanke dlg(ui(), this);
    dlg.setWindowTitle(QStringLiteral("Korekcija podataka banke"));
    // Name, place and account number come from the row's columns 1 to 3, not from the database.
    dlg.setBank({rowId(row), row->text(1), row->text(2), row->text(3)});
    std::optional<reg::BankData> saved;
    dlg.setSave([&](const reg::BankData& b) {
        reg::updateBank(db(), b);
        saved = b;
    });
    if (ui().exec(dlg) != QDialog::Accepted || !saved)
        return;
    // Only the shown texts change; the row keeps its number and its id.
    setColumns(row, bankColumns(*saved));
}

void TPocetna::BitBtn8Click() {
    QTreeWidgetItem* row = selectedRow(ListaBanke);
    if (!row)
        return;
    if (!confirmDeletion())
        return;
    // A non-empty refusal is shown and the row is kept; an empty string means the bank was
    // deleted.
    const QString refusal = reg::deleteBank(db(), rowId(row));
    if (!refusal.isEmpty()) {
        ui().error(QString(), refusal);
        return;
    }
    delete row;
}

// ---- keys ----

bool TPocetna::firmeEventFilter(QObject* watched, QEvent* event) {
    // Events other than key presses go on to their normal handling.
    if (event->type() != QEvent::KeyPress)
        return false;
    struct Ops {
        QTreeWidget* list;
        void (TPocetna::*insert)();
        void (TPocetna::*correct)();
        void (TPocetna::*remove)();
    };
    // Maps each list to its new-entry, correction and deletion handlers, in the order of the
    // struct's fields: insert, correct, remove.
    const Ops ops[] = {
        {ListaFirme, &TPocetna::BitBtn1Click, &TPocetna::BitBtn3Click, &TPocetna::BitBtn2Click},
        {ListaJedinice, &TPocetna::BitBtn4Click, &TPocetna::BitBtn6Click, &TPocetna::BitBtn5Click},
        {ListaBanke, &TPocetna::BitBtn7Click, &TPocetna::BitBtn9Click, &TPocetna::BitBtn8Click},
    };
    for (const Ops& o : ops) {
        if (watched != o.list)
            continue;
        switch (static_cast<QKeyEvent*>(event)->key()) {
        // Both the main Return key and the keypad Enter open the correction dialog; returning true
        // consumes the key, so the list does not act on it as well.
        case Qt::Key_Return:
        case Qt::Key_Enter:
            (this->*o.correct)();
            return true;
        case Qt::Key_Insert:
            (this->*o.insert)();
            return true;
        case Qt::Key_Delete:
            (this->*o.remove)();
            return true;
        default:
            // Other keys, such as the arrows, are left to the list for moving through its rows.
            return false;
        }
    }
    // Key presses on any object other than the three lists are left to normal handling.
    return false;
}

} // namespace app
