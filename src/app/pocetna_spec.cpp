// The page "Specifikacije".
#include "app/application.h"
#include "app/cekovimodel.h"
#include "app/listview.h"
#include "app/pocetna.h"
#include "app/specmodel.h"
#include "app/ucitavanje.h"
#include "app/ui.h"
#include "dialogs/addspec.h"
#include "dialogs/combos.h"
#include "dialogs/findobj.h"
#include "exchange/wings.h"
#include "register/masterdata.h"
#include "specs/speclist.h"
#include "specs/specs.h"

#include <QAbstractItemView>
#include <QAction>
#include <QCheckBox>
#include <QClipboard>
#include <QGuiApplication>
#include <QHeaderView>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QStatusBar>
#include <QTableView>
#include <QComboBox>
#include <QDateEdit>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QToolButton>
#include <QSignalBlocker>
#include <QVBoxLayout>
#include <algorithm>

namespace app {

namespace {

// Non-editable filter combo at least 220 pixels wide, sized by its minimum content length rather
// than its longest entry.
QComboBox* filterCombo(QWidget* parent, const char* name) {
    auto* c = new QComboBox(parent);
    c->setObjectName(QString::fromLatin1(name));
    c->setEditable(false);
    c->setMinimumWidth(220);
    c->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    return c;
}

// No focus, so clicking the button leaves keyboard focus on the filter fields; the icon comes from
// the parent's style.
QToolButton* searchButton(QWidget* parent, const char* name, const QString& hint) {
    auto* b = new QToolButton(parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setText(QStringLiteral("…"));
    b->setToolTip(hint); // an icon, no word of its own
    b->setStatusTip(hint);
    b->setIcon(parent->style()->standardIcon(QStyle::SP_FileDialogContentsView));
    b->setFocusPolicy(Qt::NoFocus);
    return b;
}

void setHint(QWidget* w, const QString& hint) {
    w->setToolTip(hint);
    w->setStatusTip(hint);
}

// The model is reparented to the view, so it is deleted with the view.
QTableView* listView(QWidget* parent, const char* name, QAbstractItemModel* model) {
    auto* v = new QTableView(parent);
    v->setObjectName(QString::fromLatin1(name));
    model->setParent(v);
    v->setModel(model);
    setUpList(v, true);
    return v;
}

// The columns of a specification's cheque list.
std::vector<ChequeListModel::Column> specChequeColumns() {
    using F = ChequeListModel::Field;
    // Widths of -1 mean no width is set; buildSpecPage resizes only the columns with a positive
    // width.
    const Qt::Alignment left = Qt::AlignLeft | Qt::AlignVCenter;
    return {
        {QStringLiteral("Br."), F::Broj, -1, left},
        {QStringLiteral("OZNAKA"), F::Oznaka, 80, left},
        {QStringLiteral("SER.BROJ"), F::SerBr, 140, left},
        {QStringLiteral("BR.RAČUNA"), F::BrRn, 200, left},
        {QStringLiteral("DATUM"), F::DPrijema, 100, Qt::AlignCenter},
        {QStringLiteral("IZNOS"), F::Iznos, 120, Qt::AlignRight | Qt::AlignVCenter},
    };
}

} // namespace

// Builds the "Specifikacije" tab on TabSheet4: the filter group, the specification list with its
// cheque list below, buttons, a status bar, the context menus and all signal connections. The date
// filter starts as the whole current year, from 1 January to 31 December.
void TPocetna::buildSpecPage() {
    QWidget* p = TabSheet4;
    auto* group = new QGroupBox(QStringLiteral("Filer/pretraga: "), p);
    group->setObjectName(QStringLiteral("GroupBoxSpecFilter"));
    group->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);

    cbFirmaSpec = filterCombo(group, "cbFirmaSpec");
    cbBankeSpec = filterCombo(group, "cbBankeSpec");
    cbBankePM = filterCombo(group, "cbBankePM");
    // The drop-downs of the firm and collecting-bank filters are wider than their fields.
    for (QComboBox* c : {cbFirmaSpec, cbBankePM})
        c->view()->setMinimumWidth(400);
    SpeedButton6 = searchButton(group, "SpeedButton6", QStringLiteral("Pretraga firmi"));
    SpeedButton8 = searchButton(group, "SpeedButton8", QStringLiteral("Pretraga banaka"));
    SpeedButton9 = searchButton(group, "SpeedButton9", QStringLiteral("Pretraga banaka naplate"));
    const int year = QDate::currentDate().year();
    dODSpec = dialogs::datePicker(group, "dODSpec", QDate(year, 1, 1));
    dDOSpec = dialogs::datePicker(group, "dDOSpec", QDate(year, 12, 31));
    SpeedButton5 = new QToolButton(group);
    SpeedButton5->setObjectName(QStringLiteral("SpeedButton5"));
    SpeedButton5->setText(QStringLiteral("Filter"));
    SpeedButton5->setIcon(style()->standardIcon(QStyle::SP_BrowserReload));
    SpeedButton5->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);

    // Row 0 holds firm and drawee bank and row 1 the collecting place and dates, with the dates
    // spanning columns 3 to 5. The Filter button spans both rows in column 6, and only the combo
    // columns 1 and 4 stretch.
    auto* grid = new QGridLayout(group);
    grid->addWidget(new QLabel(QStringLiteral("Firma:"), group), 0, 0);
    grid->addWidget(cbFirmaSpec, 0, 1);
    grid->addWidget(SpeedButton6, 0, 2);
    grid->addWidget(new QLabel(QStringLiteral("Trasat:"), group), 0, 3);
    grid->addWidget(cbBankeSpec, 0, 4);
    grid->addWidget(SpeedButton8, 0, 5);
    grid->addWidget(new QLabel(QStringLiteral("Prijemno mesto:"), group), 1, 0);
    grid->addWidget(cbBankePM, 1, 1);
    grid->addWidget(SpeedButton9, 1, 2);
    auto* dates = new QHBoxLayout;
    dates->addWidget(new QLabel(QStringLiteral("Datum  od:"), group));
    dates->addWidget(dODSpec);
    dates->addWidget(new QLabel(QStringLiteral("do"), group));
    dates->addWidget(dDOSpec);
    dates->addStretch(1);
    grid->addLayout(dates, 1, 3, 1, 3);
    grid->addWidget(SpeedButton5, 0, 6, 2, 1);
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(4, 1);

    // The specification list and the cheques of the selected specification below it.
    SpecListArea = new QWidget(p);
    SpecListArea->setObjectName(QStringLiteral("SpecListArea"));
    SpecListArea->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    QWidget* a = SpecListArea;
    ListaSpecifikacijaModel = new SpecListModel;
    ListaSpecifikacija = listView(a, "ListaSpecifikacija", ListaSpecifikacijaModel);
    SpecListModel::applyWidths(ListaSpecifikacija->horizontalHeader());
    shareSpareWidth(ListaSpecifikacija, {3, 4, 5}); // FIRMA, TRASAT, PRIJEMNO MESTO
    setHint(ListaSpecifikacija, QStringLiteral(" Evidencija specifikacija čekova (INS-Novi unos, ENTER-Korekcija, "
                                               "DEL-Brisanje, Ctr+S-štampa pojed.spec., Ctr+Z-štampa zbirne spec.)"));
    ListaSpecifikacijaCekoviModel = new ChequeListModel(specChequeColumns());
    ListaSpecifikacijaCekovi = listView(a, "ListaSpecifikacijaCekovi", ListaSpecifikacijaCekoviModel);
    // specChequeColumns() is built anew for each column; only positive widths are applied, so
    // "Br." keeps the header's default size.
    for (int i = 0; i < ListaSpecifikacijaCekoviModel->columnCount(); ++i)
        if (const int w = specChequeColumns()[static_cast<size_t>(i)].width; w > 0)
            ListaSpecifikacijaCekovi->horizontalHeader()->resizeSection(i, w);
    setHint(ListaSpecifikacijaCekovi, QStringLiteral(" Evidencija čekova izabrane specifikacije (DEL-Brisanje)"));
    // Both views and their viewports are filtered by this object, and specEventFilter handles
    // their keys and the mouse release on the specification viewport.
    for (QTableView* v : {ListaSpecifikacija, ListaSpecifikacijaCekovi}) {
        v->installEventFilter(this);
        v->viewport()->installEventFilter(this);
        addListTools(v); // sorting by a header, Ctrl+C, remembered widths
    }

    // Every page button gets a fixed 90x28 size and the same text as tooltip and status tip.
    auto button = [&](QPushButton*& b, const char* name, const QString& text, const QString& hint) {
        b = new QPushButton(text, a);
        b->setObjectName(QString::fromLatin1(name));
        b->setFixedSize(90, 28);
        setHint(b, hint);
    };
    button(BitBtn13, "BitBtn13", QStringLiteral("Kreiranje"), QStringLiteral("Automatsko kreiranje čekova"));
    button(BitBtn14, "BitBtn14", QStringLiteral("Brisanje"), QStringLiteral("Brisanje specifikacije"));
    button(BitBtn18, "BitBtn18", QStringLiteral("Brisanje"),
           QStringLiteral("Brisanje selektovanog čeko sa specifikacije"));
    button(VracenOdBanke, "VracenOdBanke", QStringLiteral("Vraćen od banke…"),
           QStringLiteral("Evidentiranje čekova koje je banka vratila nenaplaćene"));
    VracenOdBanke->setFixedWidth(120); // its caption is longer than the others

    // The status bar is placed in the bottom row next to the cheque buttons, not inside
    // SpecListArea, and its label takes the spare width.
    StatusSpec = new QStatusBar(p);
    StatusSpec->setObjectName(QStringLiteral("StatusSpec"));
    StatusSpec->setSizeGripEnabled(false);
    StatusSpecPanel = new QLabel(StatusSpec);
    StatusSpecPanel->setObjectName(QStringLiteral("StatusSpecPanel"));
    StatusSpecPanel->setMinimumWidth(200);
    StatusSpec->addWidget(StatusSpecPanel, 1);

    // Each list takes the whole width, so that every column shows whole at 840x600; its
    // buttons stand in a row under it.
    auto* lists = new QVBoxLayout(a);
    lists->setContentsMargins(0, 0, 0, 0);
    lists->setSpacing(4);
    // The two lists share the height 3:2, with the specification buttons between them.
    lists->addWidget(ListaSpecifikacija, 3);
    auto* specButtons = new QHBoxLayout;
    specButtons->addStretch(1);
    specButtons->addWidget(BitBtn13);
    specButtons->addWidget(BitBtn14);
    lists->addLayout(specButtons);
    lists->addWidget(ListaSpecifikacijaCekovi, 2);

    auto* chequeButtons = new QHBoxLayout;
    chequeButtons->addWidget(StatusSpec, 1);
    chequeButtons->addWidget(BitBtn18);
    chequeButtons->addWidget(VracenOdBanke);

    auto* lay = new QVBoxLayout(p);
    lay->addWidget(group);
    lay->addWidget(SpecListArea, 1);
    lay->addLayout(chequeButtons);

    // The context menu: print entries in their groups, a separator, the Wings transfer.
    PopupMenu1 = new QMenu(ListaSpecifikacija);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    // Each submenu has "print all" first and "print selected" second. A shortcut is bound to
    // "print all" and added to the list, so Ctrl+S and Ctrl+Z select the whole list and then
    // print.
    auto group2 = [&](const QString& title, QAction*& all, QAction*& selected, const QString& selectedText,
                      const QKeySequence& shortcut, void (TPocetna::*print)()) {
        QMenu* m = PopupMenu1->addMenu(title);
        all = m->addAction(QStringLiteral("Štampaj sve"));
        selected = m->addAction(selectedText);
        if (!shortcut.isEmpty()) {
            all->setShortcut(shortcut);
            all->setShortcutContext(Qt::WidgetWithChildrenShortcut);
            ListaSpecifikacija->addAction(all); // the shortcut works while the list has the focus
        }
        connect(all, &QAction::triggered, this, guarded([this, print] {
                    ListaSpecifikacija->selectAll();
                    (this->*print)();
                }));
        connect(selected, &QAction::triggered, this, guarded([this, print] { (this->*print)(); }));
    };
    const QString sel = QStringLiteral("Štampaj selektovano");
    group2(QStringLiteral("Specifikacija čekova"), SpecStampajSve, SpecStampajSelekt, sel,
           QKeySequence(Qt::CTRL | Qt::Key_S), &TPocetna::PrintSpecifications);
    group2(QStringLiteral("Zbirna specifikacija"), ZbirnaStampajSve, ZbirnaStampajSelekt, sel,
           QKeySequence(Qt::CTRL | Qt::Key_Z), &TPocetna::PrintSummarySpecification);
    group2(QStringLiteral("Rekapitulacija po jedinicana"), RekapStampajSve, RekapStampajSelekt, sel, QKeySequence(),
           &TPocetna::PrintRecapitulation);
    group2(QStringLiteral("Virmani"), VirmaniStampajSve, VirmaniStampajSelekt, QStringLiteral("Štampaj selektovane"),
           QKeySequence(), &TPocetna::PrintPaymentOrders);
    PopupMenu1->addSeparator();
    // The Wings transfer sits in its own submenu after the separator.
    WingsTransfer = PopupMenu1->addMenu(QStringLiteral("Izvoz čekova"))->addAction(QStringLiteral("Wings transfer (clipboard)"));
    connect(WingsTransfer, &QAction::triggered, this, guarded([this] { WingsTransferClick(); }));
    ListaSpecifikacija->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(ListaSpecifikacija, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) { PopupMenu1->popup(ListaSpecifikacija->viewport()->mapToGlobal(pos)); });

    // The status follows every change of the selection, also those the list makes after the mouse
    // button is released (a click on its empty part clears the selection only then).
    connect(ListaSpecifikacija->selectionModel(), &QItemSelectionModel::selectionChanged, this, guarded([this] {
                // The cheques are reloaded before the summary is written, so both follow the same
                // selection.
                ListaSpecifikacijaSelectionChange();
                ShowSpecSelectionSummary();
            }));
    connect(BitBtn13, &QPushButton::clicked, this, guarded([this] { BitBtn13Click(); }));
    connect(BitBtn14, &QPushButton::clicked, this, guarded([this] { BitBtn14Click(); }));
    connect(BitBtn18, &QPushButton::clicked, this, guarded([this] { BitBtn18Click(); }));
    connect(VracenOdBanke, &QPushButton::clicked, this, guarded([this] { VracenOdBankeClick(); }));
    // The context menu of a specification's cheques: the bank's return.
    PopupMenu3 = new QMenu(ListaSpecifikacijaCekovi);
    // This menu belongs to the cheque list and offers only the bank's return, the same handler as
    // the VracenOdBanke button.
    PopupMenu3->setObjectName(QStringLiteral("PopupMenu3"));
    VracenOdBankeAction = PopupMenu3->addAction(QStringLiteral("Vraćen od banke…"));
    connect(VracenOdBankeAction, &QAction::triggered, this, guarded([this] { VracenOdBankeClick(); }));
    ListaSpecifikacijaCekovi->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(ListaSpecifikacijaCekovi, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
        PopupMenu3->popup(ListaSpecifikacijaCekovi->viewport()->mapToGlobal(pos));
    });

    // Any change of the three filter combos goes to cbBankeSpecChange. The event filter on them
    // catches Backspace to reset a combo.
    for (QComboBox* c : {cbFirmaSpec, cbBankeSpec, cbBankePM}) {
        connect(c, &QComboBox::currentIndexChanged, this, guarded([this] { cbBankeSpecChange(); }));
        c->installEventFilter(this);
    }
    // Date changes take the same path, so BitBtn13Click blocks these signals while it moves both
    // dates.
    for (QDateEdit* d : {dODSpec, dDOSpec})
        connect(d, &QDateEdit::dateChanged, this, guarded([this] { cbBankeSpecChange(); }));
    connect(SpeedButton5, &QToolButton::clicked, this, guarded([this] { SpeedButton5Click(); }));
    connect(SpeedButton6, &QToolButton::clicked, this, guarded([this] { SpeedButton6Click(); }));
    connect(SpeedButton8, &QToolButton::clicked, this, guarded([this] { SpeedButton8Click(); }));
    connect(SpeedButton9, &QToolButton::clicked, this, guarded([this] { SpeedButton9Click(); }));
}

// Fills the firm and both bank combos, restores the remembered firm and collecting bank, and
// leaves the drawee bank at index 0, which specFilter treats as unrestricted. The list is then
// reloaded with that filter.
void TPocetna::LoadSpecFilters() {
    WaitGuard g(waitWindow());
    dialogs::fillCombo(cbFirmaSpec, reg::firmEntries(db()));
    dialogs::selectComboId(cbFirmaSpec, IdFirmeDef);
    const auto banks = reg::bankEntries(db());
    dialogs::fillCombo(cbBankeSpec, banks);
    dialogs::fillCombo(cbBankePM, banks);
    dialogs::selectComboIndex(cbBankeSpec, 0);
    dialogs::selectComboId(cbBankePM, idBankaPMDef);
    RefreshSpecList();
}

// Loads the specifications for the current filter and clears both lists. If any rows exist, row 0
// becomes current and selected; the selection handler then loads that specification's cheques. The
// summary is written even when the list is empty.
void TPocetna::RefreshSpecList() {
    WaitGuard wait(waitWindow());
    std::vector<specs::SpecRow> rows = specs::loadSpecs(db(), specFilter());
    ClearListItems(ListaSpecifikacija);
    ListaSpecifikacijaModel->setRows(std::move(rows));
    ClearListItems(ListaSpecifikacijaCekovi);
    if (ListaSpecifikacijaModel->rowCount() > 0) // loads its cheques through the selection handler
        ListaSpecifikacija->selectionModel()->setCurrentIndex(
            ListaSpecifikacijaModel->index(0, 0), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    ShowSpecSelectionSummary();
}

void TPocetna::LoadSpecCheques(int idSpec) {
    std::vector<reg::TCekovi> rows = specs::loadSpecCheques(db(), idSpec);
    ClearListItems(ListaSpecifikacijaCekovi);
    ListaSpecifikacijaCekoviModel->setRows(rows);
}

// Expands each selection range into its rows, then sorts and removes duplicates, since ranges can
// repeat a row. Example: ranges 2–4 and 3–5 give 2, 3, 4, 5. An empty selection gives an empty
// vector.
std::vector<int> TPocetna::selectedRows(const QTableView* list) {
    std::vector<int> rows;
    for (const QItemSelectionRange& range : list->selectionModel()->selection())
        for (int r = range.top(); r <= range.bottom(); ++r)
            rows.push_back(r);
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    return rows;
}

// Ids follow ascending row order, because selectedRows sorts.
std::vector<int> TPocetna::selectedSpecIds() const {
    std::vector<int> ids;
    for (int r : selectedRows(ListaSpecifikacija))
        ids.push_back(ListaSpecifikacijaModel->spec(r).id);
    return ids;
}

// Only exactly one selected specification loads its cheques from the database.
void TPocetna::ListaSpecifikacijaSelectionChange() {
    const std::vector<int> rows = selectedRows(ListaSpecifikacija);
    if (rows.size() == 1) {
        LoadSpecCheques(ListaSpecifikacijaModel->spec(rows.front()).id);
    } else {
        // Many rows (or none): nothing is queried.
        ClearListItems(ListaSpecifikacijaCekovi);
    }
}

// Passes the selected count, the row count, the sum of the selected values and the model's total.
// Example: two of ten rows with 100 and 250 give a selected sum of 350.
void TPocetna::ShowSpecSelectionSummary() {
    const std::vector<int> rows = selectedRows(ListaSpecifikacija);
    double selected = 0;
    for (int r : rows)
        selected += ListaSpecifikacijaModel->spec(r).vrednost;
    StatusSpecPanel->setText(specs::specSelectionSummary(static_cast<int>(rows.size()),
                                                         ListaSpecifikacijaModel->rowCount(), selected,
                                                         ListaSpecifikacijaModel->total()));
}

// Focus moves to the list afterwards, so its keys work at once.
void TPocetna::SpecListSelectAll(QTableView* list) {
    WaitGuard wait(waitWindow());
    list->selectAll();
    list->setFocus();
}

// The dialog is offered the filter combos' entries and the remembered defaults. On acceptance the
// remembered firm and collecting bank change even if no cheques are then found. An empty result
// only warns and leaves the filter as it was.
void TPocetna::BitBtn13Click() {
    dialogs::TAddSpec dlg(ui(), this);
    dlg.prepare(dialogs::comboEntries(cbFirmaSpec), dialogs::comboEntries(cbBankeSpec), IdFirmeDef, idBankaPMDef,
                QDate::currentDate());
    if (ui().exec(dlg) != QDialog::Accepted)
        return;
    IdFirmeDef = dialogs::comboId(dlg.cbFirmaSpec);
    idBankaPMDef = dialogs::comboId(dlg.cbBankeSpec);

    specs::SpecRun run;
    run.idFirme = IdFirmeDef;
    run.dospeceOd = dlg.dODSpec->date();
    run.dospeceDo = dlg.dDOSpec->date();
    run.idPrijemno = idBankaPMDef;
    run.datum = dlg.dDOSpec1->date();
    run.valuta = dlg.ValutaNaloga->date();
    run.grupisanje = GrupisanjeSpec->isChecked();
    run.korekcija = KorekcijaDRealizacije->isChecked();
    if (specs::createSpecifications(db(), run).empty()) {
        ui().warning(QString(), QStringLiteral("Za zadatu firmu i period dospeća čekove, ne postoje čekovi!"));
        return;
    }
    // The filter moves to the new specifications: from the creation date to the order due date,
    // the run's firm.
    {
        // Blocking both date editors keeps their dateChanged from calling cbBankeSpecChange twice;
        // the list is refreshed once, explicitly, below.
        const QSignalBlocker b1(dODSpec), b2(dDOSpec);
        dODSpec->setDate(run.datum);
        dDOSpec->setDate(run.valuta);
    }
    dialogs::selectComboId(cbFirmaSpec, run.idFirme);
    RefreshSpecList();
    ui().info(QString(), QStringLiteral("Uspešno ste izvršili kreiranje specifikacija."));
}

// Rows and ids come from the same selection, so the database and model deletions match. The
// selection handler then runs explicitly so the cheque list reflects what is left selected.
void TPocetna::BitBtn14Click() {
    const std::vector<int> rows = selectedRows(ListaSpecifikacija);
    if (rows.empty())
        return;
    if (!confirmDeletion(QStringLiteral("Sigurno želite obrisati selektovane stavke?")))
        return;
    specs::deleteSpecifications(db(), selectedSpecIds());
    ListaSpecifikacijaModel->removeRowsAt(rows);
    ListaSpecifikacijaSelectionChange();
}

// Sums the amounts and collects the ids of the selected cheques. The specification id comes from
// the current cheque row, or the first selected row when there is none. The list's value is
// lowered only when exactly one specification is selected. Example: cheques of 40 and 60 give a
// sum of 100.
void TPocetna::BitBtn18Click() {
    const std::vector<int> rows = selectedRows(ListaSpecifikacijaCekovi);
    if (rows.empty())
        return;
    if (!confirmDeletion(QStringLiteral("Sigurno želite obrisati selektovane stavke?")))
        return;
    double sum = 0;
    std::vector<int> ids;
    for (int r : rows) {
        sum += ListaSpecifikacijaCekoviModel->amount(r);
        ids.push_back(ListaSpecifikacijaCekoviModel->chequeId(r));
    }
    const QModelIndex current = ListaSpecifikacijaCekovi->currentIndex();
    const int idSpec = ListaSpecifikacijaCekoviModel->cheque(current.isValid() ? current.row() : rows.front()).id_spec;
    specs::takeChequesOff(db(), ids, idSpec, sum);
    const std::vector<int> specRows = selectedRows(ListaSpecifikacija);
    if (specRows.size() == 1)
        ListaSpecifikacijaModel->lowerValue(specRows.front(), sum);
    ListaSpecifikacijaCekoviModel->removeRowsAt(rows, ListaSpecifikacijaCekovi->selectionModel());
}

// Puts the Wings text for the selected specifications on the clipboard, replacing what was there.
void TPocetna::WingsTransferClick() {
    QGuiApplication::clipboard()->setText(exchange::wingsTransfer(db(), selectedSpecIds()));
    ui().info(QString(), QStringLiteral("Uspešno ste kopirali podatke u Clipborad, nalepite ih u transfer fajl!"));
}

// Reloads only when AutoFil is checked, but always remembers the chosen firm and collecting bank
// as the defaults for the next creation.
void TPocetna::cbBankeSpecChange() {
    if (AutoFil->isChecked())
        RefreshSpecList();
    IdFirmeDef = dialogs::comboId(cbFirmaSpec);
    idBankaPMDef = dialogs::comboId(cbBankePM);
}

void TPocetna::SpeedButton5Click() { RefreshSpecList(); }

// A successful pick reloads the list whether or not AutoFil is checked.
void TPocetna::SpeedButton6Click() {
    if (dialogs::pickIntoCombo(ui(), this, cbFirmaSpec, QStringLiteral("PRETAGA FIRMI")))
        RefreshSpecList();
}

// The drawee-bank pick reloads the list as well, like the other two picks of this filter.
void TPocetna::SpeedButton8Click() {
    if (dialogs::pickIntoCombo(ui(), this, cbBankeSpec, QStringLiteral("PRETAGA BANAKA")))
        RefreshSpecList();
}

void TPocetna::SpeedButton9Click() {
    if (dialogs::pickIntoCombo(ui(), this, cbBankePM, QStringLiteral("PRETAGA BANAKA")))
        RefreshSpecList();
}

// Only Backspace on an existing combo acts: the combo goes back to index 0, which lifts its
// restriction, and the list reloads.
void TPocetna::cbJedinicaKeyDown(QComboBox* combo, int key) {
    if (key != Qt::Key_Backspace || !combo)
        return;
    dialogs::selectComboIndex(combo, 0);
    RefreshSpecList();
}

// Returns false until the page is built. A mouse release on the specification viewport updates the
// summary, because a click on empty space clears the selection only then. On either list, key
// releases update the summary for the upper list. Key presses map Insert, Delete and Alt+A to
// actions, and Backspace on a filter combo resets it.
bool TPocetna::specEventFilter(QObject* watched, QEvent* event) {
    if (!ListaSpecifikacija)
        return false;
    const auto type = event->type();
    if (type == QEvent::MouseButtonRelease && watched == ListaSpecifikacija->viewport()) {
        ShowSpecSelectionSummary();
        return false;
    }
    const bool upper = watched == ListaSpecifikacija, lower = watched == ListaSpecifikacijaCekovi;
    if ((upper || lower) && (type == QEvent::KeyPress || type == QEvent::KeyRelease)) {
        const auto* ke = static_cast<QKeyEvent*>(event);
        if (type == QEvent::KeyRelease) {
            if (upper)
                ShowSpecSelectionSummary();
            return false;
        }
        switch (ke->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            return true; // no action on either list
        case Qt::Key_Insert:
            if (upper)
                BitBtn13Click();
            // On the cheque list Insert is not consumed and goes on to the view.
            return upper;
        case Qt::Key_Delete:
            // Delete removes specifications on the upper list and cheques from the specification
            // on the lower one, and it is always consumed.
            upper ? BitBtn14Click() : BitBtn18Click();
            return true;
        case Qt::Key_A:
            if (ke->modifiers() & Qt::AltModifier) {
                SpecListSelectAll(upper ? ListaSpecifikacija : ListaSpecifikacijaCekovi);
                return true;
            }
            return false;
        default:
            return false;
        }
    }
    // Only key presses reach the combo check; every other event passes through.
    if (type != QEvent::KeyPress)
        return false;
    for (QComboBox* c : {cbFirmaSpec, cbBankeSpec, cbBankePM})
        if (watched == c && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Backspace) {
            cbJedinicaKeyDown(c, Qt::Key_Backspace);
            return true;
        }
    return false;
}

} // namespace app
