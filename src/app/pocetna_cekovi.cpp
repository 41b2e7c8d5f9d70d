// The page "Čekovi građana": the cheque filter, the cheque list, entry, correction, deletion.
#include "app/application.h"
#include "app/cekovimodel.h"
#include "app/listview.h"
#include "app/pocetna.h"
#include "app/specmodel.h"
#include "app/ucitavanje.h"
#include "app/ui.h"
#include "dialogs/addcek.h"
#include "register/cekovi.h"
#include "register/masterdata.h"
#include "specs/povrati.h"
#include "store/errors.h"
#include "store/format.h"
#include "dialogs/combos.h"
#include "dialogs/findobj.h"
#include "exchange/uvoz_ui.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <optional>

namespace app {

using reg::TCekovi;

namespace {

// The same text goes in as tooltip and status tip, so it shows on hover and also in the main
// window's status bar.
void setHint(QWidget* w, const QString& hint) {
    w->setToolTip(hint);
    w->setStatusTip(hint);
}

// A label 21 pixels high at a fixed place in parent, 110 wide unless given. The parent owns it;
// most callers drop the returned pointer.
QLabel* label(QWidget* parent, const QString& text, int x, int y, int w = 110) {
    auto* l = new QLabel(text, parent);
    l->setGeometry(x, y, w, 21);
    return l;
}

} // namespace

// Builds the cheque page into TabSheet3: the filter controls sit at fixed positions inside
// GroupBox5, while the page itself uses a grid so that the list takes whatever height and width
// the window gives. Every handler goes through guarded, like the other pages. The received dates
// default from a fixed start to the end of the current year, and the due dates from the first of
// January of the current year to today, so a fresh start shows what fell due this year.
void TPocetna::buildCekoviPage() {
    QWidget* p = TabSheet3;
    const QDate today = QDate::currentDate();

    // Filter group, 130 pixels high to hold the import button.
    GroupBox5 = new QGroupBox(QStringLiteral("Filer/pretraga: "), p);
    GroupBox5->setObjectName(QStringLiteral("GroupBox5"));
    GroupBox5->setFixedHeight(130);
    QWidget* g = GroupBox5;

    // One filter row: caption at x 8, one pixel lower than the field so the texts line up, and
    // combo at x 70. The event filter lets Backspace in the combo reach cekoviEventFilter.
    auto combo = [&](QComboBox*& c, const char* name, const QString& caption, int y) {
        label(g, caption, 8, y + 1, 60);
        c = new QComboBox(g);
        c->setObjectName(QString::fromLatin1(name));
        c->setGeometry(70, y, 250, 23);
        c->view()->setMinimumWidth(400); // the drop-down is wider than the field
        c->installEventFilter(this);
    };
    // The search button right of its combo at x 322. It takes no focus, so the tab key moves from
    // combo to combo without stopping on it.
    auto search = [&](QToolButton*& b, const char* name, int y, const QString& hint) {
        b = new QToolButton(g);
        b->setObjectName(QString::fromLatin1(name));
        b->setText(QStringLiteral("..."));
        setHint(b, hint); // the button has no word of its own
        b->setGeometry(322, y, 23, 23);
        b->setFocusPolicy(Qt::NoFocus);
    };
    combo(cbFirma, "cbFirma", QStringLiteral("Firma:"), 20);
    search(SpeedButton2, "SpeedButton2", 20, QStringLiteral("Pretraga firmi"));
    combo(cbJedinica, "cbJedinica", QStringLiteral("Jedinica:"), 48);
    search(SpeedButton3, "SpeedButton3", 48, QStringLiteral("Pretraga poslovnih jedinica"));
    combo(cbBanke, "cbBanke", QStringLiteral("Banka:"), 76);
    search(SpeedButton4, "SpeedButton4", 76, QStringLiteral("Pretraga banaka"));
    // Starts disabled, because no firm is chosen yet; cbFirmaChange enables it once a real firm is
    // picked.
    cbJedinica->setEnabled(false);

    label(g, QStringLiteral("Datum prijema od:"), 356, 21);
    dpOD = dialogs::datePicker(g, "dpOD", QDate(2018, 1, 1));
    dpOD->setGeometry(466, 20, 100, 23);
    label(g, QStringLiteral("do"), 570, 21, 20);
    dpDO = dialogs::datePicker(g, "dpDO", QDate(today.year(), 12, 31));
    dpDO->setGeometry(590, 20, 100, 23);
    label(g, QStringLiteral("Datum dospeća od:"), 356, 49);
    ddOD = dialogs::datePicker(g, "ddOD", QDate(today.year(), 1, 1));
    ddOD->setGeometry(466, 48, 100, 23);
    label(g, QStringLiteral("do"), 570, 49, 20);
    ddDO = dialogs::datePicker(g, "ddDO", today);
    ddDO->setGeometry(590, 48, 100, 23);

    label(g, QStringLiteral("Ser.broj:"), 356, 77, 60);
    ser_br = new QLineEdit(g);
    ser_br->setObjectName(QStringLiteral("ser_br"));
    ser_br->setGeometry(466, 76, 100, 23);
    // The hint promises the serial search ignores the dates. RefreshChequeList still passes both
    // date ranges with the serial text, so the loader of the register decides this.
    setHint(ser_br, QStringLiteral("Deo serijskog broja; sa serijskim brojem se ček traži bez obzira na datume "
                                   "prijema i dospeća"));
    Realizovani = new QCheckBox(QStringLiteral("Prikaži samo nerealizovane"), g);
    Realizovani->setObjectName(QStringLiteral("Realizovani"));
    Realizovani->setGeometry(356, 102, 250, 21);
    // Checked from the start, so the first load shows only unrealized cheques.
    Realizovani->setChecked(true);
    SamoVraceni = new QCheckBox(QStringLiteral("Samo vraćeni"), g);
    SamoVraceni->setObjectName(QStringLiteral("SamoVraceni"));
    SamoVraceni->setGeometry(70, 102, 200, 21);
    setHint(SamoVraceni, QStringLiteral("Samo čekovi koje je banka vraćala (u bilo kom stanju), "
                                             "bez obzira na datum dospeća"));

    // 51 pixels high, spanning the first two filter rows beside the date pickers.
    SpeedButton1 = new QPushButton(QStringLiteral("Filter"), g);
    SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
    SpeedButton1->setGeometry(700, 20, 52, 51);
    // Added in code: the import from the program's Excel template.
    UveziExcel = new QPushButton(QStringLiteral("Uvoz Excel"), g);
    UveziExcel->setObjectName(QStringLiteral("UveziExcel"));
    UveziExcel->setGeometry(664, 80, 88, 25);
    setHint(UveziExcel, QStringLiteral("Uvoz čekova iz kontrolisanog Excel šablona"));

    // The list across the page and its buttons under it. A table with rows of one fixed height: where a row
    // lies follows from its number, so appending a row or painting a screenful costs the same
    // whether the list holds ten rows or a whole register.
    ListaCekovi = new QTableView(p);
    ListaCekovi->setObjectName(QStringLiteral("ListaCekovi"));
    // The model takes the view as parent and is destroyed with it. The page's column set decides
    // which columns applyWidths sizes next.
    ListaCekoviModel = new ChequeListModel(ChequeListModel::chequePageColumns(), ListaCekovi);
    ListaCekovi->setModel(ListaCekoviModel);
    setUpList(ListaCekovi, false);
    ListaCekovi->setMinimumHeight(278);
    ListaCekoviModel->applyWidths(ListaCekovi->horizontalHeader());
    shareSpareWidth(ListaCekovi, {3}); // FIRMA
    setHint(ListaCekovi,
            QStringLiteral(" Evidencija čekova građana (INS-Novi unos, ENTER-Korekcija, DEL-Brisanje)"));
    // Key events of the list go through eventFilter to cekoviEventFilter, which turns Enter,
    // Insert, Delete and Alt+A into the button actions.
    ListaCekovi->installEventFilter(this);
    addListTools(ListaCekovi); // sorting by a header, Ctrl+C, remembered widths

    // Every button on the page has the same fixed size of 90 by 28, so the row under the status
    // line keeps one look.
    auto button = [&](QPushButton*& b, const char* name, const QString& text, const QString& hint) {
        b = new QPushButton(text, p);
        b->setObjectName(QString::fromLatin1(name));
        b->setFixedSize(90, 28);
        setHint(b, hint);
    };
    button(BitBtn10, "BitBtn10", QStringLiteral("Novi"), QStringLiteral("Unos novog čeka"));
    button(BitBtn12, "BitBtn12", QStringLiteral("Korekcija"), QStringLiteral("Korekcija podataka čeka"));
    button(BitBtn11, "BitBtn11", QStringLiteral("Brisanje"), QStringLiteral("Brisanje čeka sa liste"));

    StatusCekovi = new QStatusBar(p);
    StatusCekovi->setObjectName(QStringLiteral("StatusCekovi"));
    StatusCekovi->setSizeGripEnabled(false);
    StatusCekoviPanel = new QLabel(StatusCekovi);
    StatusCekoviPanel->setObjectName(QStringLiteral("StatusCekoviPanel"));
    StatusCekoviPanel->setMinimumWidth(200);
    StatusCekovi->addWidget(StatusCekoviPanel, 1);

    // Row 0 holds the filters, row 1 the list, row 2 the status line, and row 3 the buttons.
    // Column 0 takes all spare width and the buttons sit in column 1, so they line up at the right
    // edge under the list.
    auto* grid = new QGridLayout(p);
    grid->setContentsMargins(4, 4, 4, 0);
    grid->addWidget(GroupBox5, 0, 0, 1, 2);
    // The whole width goes to the list, so that every column shows whole at 840x600; under it
    // the status line (the selection's sums need the whole width too), then the buttons.
    grid->addWidget(ListaCekovi, 1, 0, 1, 2);
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(6);
    buttons->addWidget(BitBtn10);
    buttons->addWidget(BitBtn12);
    buttons->addWidget(BitBtn11);
    grid->addWidget(StatusCekovi, 2, 0, 1, 2);
    // Only row 1 stretches, so extra height goes to the list and never to the filter group or the
    // buttons.
    grid->addLayout(buttons, 3, 1);
    grid->setRowStretch(1, 1);
    grid->setColumnStretch(0, 1);

    // Filter changes.
    connect(cbFirma, &QComboBox::currentIndexChanged, this, guarded([this] { cbFirmaChange(); }));
    // Units and banks, like the dates, the serial text and both check boxes below, only reload the
    // list when the automatic filter option is on.
    for (QComboBox* c : {cbJedinica, cbBanke})
        connect(c, &QComboBox::currentIndexChanged, this, guarded([this] { RealizovaniChange(); }));
    for (QDateEdit* d : {dpOD, dpDO, ddOD, ddDO})
        connect(d, &QDateEdit::dateChanged, this, guarded([this] { RealizovaniChange(); }));
    connect(ser_br, &QLineEdit::textChanged, this, guarded([this] { RealizovaniChange(); }));
    connect(Realizovani, &QCheckBox::toggled, this, guarded([this] { RealizovaniChange(); }));
    connect(SamoVraceni, &QCheckBox::toggled, this, guarded([this] { RealizovaniChange(); }));
    connect(SpeedButton1, &QPushButton::clicked, this, guarded([this] { SpeedButton1Click(); }));
    connect(UveziExcel, &QPushButton::clicked, this, guarded([this] { UveziExcelClick(); }));
    connect(SpeedButton2, &QToolButton::clicked, this, guarded([this] { SpeedButton2Click(); }));
    connect(SpeedButton3, &QToolButton::clicked, this, guarded([this] { SpeedButton3Click(); }));
    connect(SpeedButton4, &QToolButton::clicked, this, guarded([this] { SpeedButton4Click(); }));

    // The list and its buttons.
    connect(ListaCekovi, &QAbstractItemView::clicked, this, guarded([this] { ListaCekoviClick(); }));
    connect(ListaCekovi, &QAbstractItemView::doubleClicked, this, guarded([this] { BitBtn12Click(); }));
    connect(ListaCekovi->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            guarded([this] { ListaCekoviSelectionChange(); }));
    // The sums follow the list as well as the selection: rows loaded, removed or rewritten.
    connect(ListaCekoviModel, &QAbstractItemModel::modelReset, this,
            guarded([this] { ShowChequeSelectionSummary(); }));
    connect(ListaCekoviModel, &QAbstractItemModel::rowsRemoved, this,
            guarded([this] { ShowChequeSelectionSummary(); }));
    connect(ListaCekoviModel, &QAbstractItemModel::dataChanged, this,
            guarded([this] { ShowChequeSelectionSummary(); }));
    connect(BitBtn10, &QPushButton::clicked, this, guarded([this] { BitBtn10Click(); }));
    connect(BitBtn12, &QPushButton::clicked, this, guarded([this] { BitBtn12Click(); }));
    connect(BitBtn11, &QPushButton::clicked, this, guarded([this] { BitBtn11Click(); }));
}

// Refills the firm and bank combos from the register and puts both on their first entry. Then it
// rebuilds the units and loads the list, all behind the wait window. With the firm on index 0,
// cbFirmaChange returns before its own refresh, so the list is read once, by the last call.
void TPocetna::LoadChequeFilters() {
    WaitGuard wait(waitWindow());
    dialogs::fillCombo(cbFirma, reg::firmEntries(db()));
    dialogs::selectComboIndex(cbFirma, 0);
    dialogs::fillCombo(cbBanke, reg::bankEntries(db()));
    dialogs::selectComboIndex(cbBanke, 0);
    cbFirmaChange();
    RefreshChequeList();
}

// The units are emptied first, so a unit of the previously chosen firm can never stay in the
// filter. With an empty unit combo, RefreshChequeList sees no index above 0 and sets no unit.
// Index 0 of the firms ("<sve>") keeps the units disabled and empty. Any other firm gets its own
// units, and with automatic filtering the list is reloaded.
void TPocetna::cbFirmaChange() {
    dialogs::fillCombo(cbJedinica, {});
    dialogs::selectComboIndex(cbJedinica, 0);
    const int firm = cbFirma->currentIndex();
    cbJedinica->setEnabled(firm != 0);
    if (firm == 0)
        return; // "<sve>": the next filter run picks the change up
    dialogs::fillCombo(cbJedinica, reg::unitEntries(db(), dialogs::comboId(cbFirma)));
    dialogs::selectComboIndex(cbJedinica, 0);
    if (AutoFil->isChecked())
        RefreshChequeList();
}

// The shared handler of every filter control except the firm. Without automatic filtering the
// change waits for the Filter button.
void TPocetna::RealizovaniChange() {
    if (AutoFil->isChecked())
        RefreshChequeList();
}

void TPocetna::SpeedButton1Click() {
    RefreshChequeList();
}

// Units are rebuilt only when the search dialog actually put a firm into the combo.
void TPocetna::SpeedButton2Click() {
    if (dialogs::pickIntoCombo(ui(), this, cbFirma, QStringLiteral("PRETAGA FIRMI")))
        cbFirmaChange();
}

// With no firm chosen there are no units to search, so the button does nothing.
void TPocetna::SpeedButton3Click() {
    if (cbJedinica->isEnabled())
        dialogs::pickIntoCombo(ui(), this, cbJedinica, QStringLiteral("PRETAGA POSL.JEDINICE"));
}

void TPocetna::SpeedButton4Click() {
    dialogs::pickIntoCombo(ui(), this, cbBanke, QStringLiteral("PRETAGA BANAKA"));
}

// Turns the controls into a register filter. Index 0 of a combo means no restriction, and its id
// stays unset. For example, firm at index 2 with unit and bank at 0 restricts only the firm. The
// serial text goes in even when empty.
void TPocetna::RefreshChequeList() {
    WaitGuard wait(waitWindow());
    reg::ChequeFilter f;
    f.serBr = ser_br->text();
    if (cbFirma->currentIndex() > 0)
        f.idFirme = dialogs::comboId(cbFirma);
    if (cbJedinica->currentIndex() > 0)
        f.idRadnje = dialogs::comboId(cbJedinica);
    if (cbBanke->currentIndex() > 0)
        f.idBanke = dialogs::comboId(cbBanke);
    f.samoNerealizovani = Realizovani->isChecked();
    f.samoVraceni = SamoVraceni->isChecked();
    f.prijemOd = dpOD->date();
    f.prijemDo = dpDO->date();
    f.dospeceOd = ddOD->date();
    f.dospeceDo = ddDO->date();

    // The old rows go before the new ones are read, so the two lists never take memory at once.
    ClearListItems(ListaCekovi);
    ListaCekoviModel->fill([&](const ChequeListModel::RowSink& add) { reg::loadCheques(db(), f, add); });
    // The line first shows an empty selection. Making row 0 current and selected then fires
    // selectionChanged, and ListaCekoviSelectionChange replaces it with the sums of that one row.
    StatusCekoviPanel->setText(reg::zeroSelectionSummary());
    if (ListaCekoviModel->rowCount() > 0)
        ListaCekovi->selectionModel()->setCurrentIndex(
            ListaCekoviModel->index(0, 0), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

// The selection is cleared before the rows go, so the selection model holds no indexes to rows
// that no longer exist. Only the two list models of this window are emptied; a list with any other
// model keeps its rows.
void TPocetna::ClearListItems(QAbstractItemView* list) {
    if (list->selectionModel())
        list->selectionModel()->clear();
    if (auto* model = qobject_cast<ChequeListModel*>(list->model()))
        model->clear();
    else if (auto* specs = qobject_cast<SpecListModel*>(list->model()))
        specs->clear();
}

// Selection ranges come in the order they were made and may cover the same row twice. Sorting and
// unique give list order without repeats: ranges 5 to 7 and 2 give 2, 5, 6, 7.
std::vector<int> TPocetna::selectedChequeRows() const {
    std::vector<int> rows;
    for (const QItemSelectionRange& range : ListaCekovi->selectionModel()->selection())
        for (int r = range.top(); r <= range.bottom(); ++r)
            rows.push_back(r);
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    return rows;
}

// Each selected row adds its amount to the realized or the unrealized sum by its own flag.
// Selected rows of 100 realized and 50 unrealized give 100 and 50, shown with the selected and
// total row counts and the sum of the whole list.
void TPocetna::ShowChequeSelectionSummary() {
    double realized = 0, unrealized = 0;
    const std::vector<int> rows = selectedChequeRows();
    for (int r : rows)
        (ListaCekoviModel->realized(r) ? realized : unrealized) += ListaCekoviModel->amount(r);
    StatusCekoviPanel->setText(reg::chequeSelectionSummary(static_cast<int>(rows.size()),
                                                               ListaCekoviModel->rowCount(), realized,
                                                               unrealized, ListaCekoviModel->total()));
}

// Only the lowest selected row is reported. A cheque whose return count is above zero but has no
// stored history gets the ordinary realization text. The front of returnHistory is taken as its
// last return.
void TPocetna::ListaCekoviClick() {
    const std::vector<int> rows = selectedChequeRows();
    if (rows.empty())
        return;
    // A cheque the bank ever returned shows its last return, its state and what the drawer owes;
    // any other what the register says of its realization.
    const int row = rows.front();
    if (ListaCekoviModel->returns(row) > 0) {
        const auto history = specs::returnHistory(db(), ListaCekoviModel->chequeId(row));
        if (!history.empty()) {
            StatusBar1->showMessage(
                specs::lastReturnText(history.front()) + QStringLiteral(" — ") +
                specs::vracenText(ListaCekoviModel->returned(row), ListaCekoviModel->returns(row),
                                  ListaCekoviModel->realized(row)) +
                QStringLiteral(", ") +
                specs::claimText(specs::chequeClaim(db(), ListaCekoviModel->chequeId(row))));
            return;
        }
    }
    StatusBar1->showMessage(reg::realizedInfo(ListaCekoviModel->cheque(row)));
}

// Range heights are added, since with whole-row selection each range covers its rows once.
// Correction stays enabled for zero or one row; BitBtn12Click itself ignores an empty selection.
void TPocetna::ListaCekoviSelectionChange() {
    int selected = 0;
    for (const QItemSelectionRange& range : ListaCekovi->selectionModel()->selection())
        selected += range.height();
    BitBtn12->setEnabled(selected < 2);
    ShowChequeSelectionSummary();
}

// Focus goes back to the list, so further keys keep reaching its filter.
void TPocetna::ListaCekoviSelectAll() {
    WaitGuard wait(waitWindow());
    ListaCekovi->selectAll();
    ListaCekovi->setFocus();
}

// Each pass opens a fresh dialog. The first pass has series false and the later ones true, and
// passes go on as long as "Pokreni ponovo" stays checked. Cancelling, or closing without a stored
// cheque, ends the series. The firm, unit and the check box are remembered, so the next cheque and
// the next session of entry start from them.
void TPocetna::BitBtn10Click() {
    const dialogs::TAddCek::Settings settings{ProveraBanke->isChecked(), LimitCekaMin->value(),
                                              LimitCekaMax->value()};
    for (bool again = true, series = false; again; series = true) {
        dialogs::TAddCek dlg(db(), ui(), settings, this);
        dlg.setWindowTitle(QStringLiteral("Unos novog čeka"));
        dlg.setEntries(dialogs::comboEntries(cbFirma), dialogs::comboEntries(cbBanke));
        dlg.preselectNew(IdFirmeDef, IdJediniceDef, pPonovoDef, QDate::currentDate(), series);
        // Stored while the dialog is open: a failed write leaves it open with what was typed.
        std::optional<TCekovi> saved;
        // The dialog's value is copied, and the copy goes to insertCheque. What that call leaves
        // in it is what the list appends, so the new row shows the cheque as stored.
        dlg.setSave([&](const TCekovi& v) {
            TCekovi c = v;
            reg::insertCheque(db(), c);
            saved = c;
        });
        if (ui().exec(dlg) != QDialog::Accepted || !saved)
            return;
        IdFirmeDef = saved->id_firme;
        IdJediniceDef = saved->id_radnje;
        pPonovoDef = dlg.pPonovo->isChecked();
        showNewCheque(ListaCekoviModel->append(*saved));
        again = pPonovoDef;
    }
}

// The new row becomes the only selected one, which also refreshes the status sums through
// selectionChanged.
void TPocetna::showNewCheque(int row) {
    const QModelIndex index = ListaCekoviModel->index(row, 0);
    // Lay the list out now, so the scroll range already holds the new row.
    ListaCekovi->doItemsLayout();
    ListaCekovi->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect |
                                                              QItemSelectionModel::Rows);
    ListaCekovi->scrollTo(index);
}

// Corrects the lowest selected row; a realized cheque is refused before the dialog opens.
void TPocetna::BitBtn12Click() {
    const std::vector<int> rows = selectedChequeRows();
    if (rows.empty())
        return;
    const int row = rows.front();
    // The row as the list shows it: the correction is written only while the register still
    // holds exactly that.
    const TCekovi shown = ListaCekoviModel->cheque(row);
    if (shown.realizovano) {
        ui().error(QString(),
                   QStringLiteral(
                       "Ček je realizovan, morate ga izbrisati sa specifikacije u koliko želite korekciju!"));
        return;
    }
    const dialogs::TAddCek::Settings settings{ProveraBanke->isChecked(), LimitCekaMin->value(),
                                              LimitCekaMax->value()};
    dialogs::TAddCek dlg(db(), ui(), settings, this);
    dlg.setWindowTitle(QStringLiteral("Korekcija podataka"));
    dlg.setEntries(dialogs::comboEntries(cbFirma), dialogs::comboEntries(cbBanke));
    dlg.preselectCorrection(shown);
    std::optional<TCekovi> saved;
    bool reloaded = false;
    // The edited fields are copied onto the listed row, so everything the dialog does not edit,
    // such as realization and returns, stays as the list showed it. updateCheque gets the listed
    // row as the state it expects the register to hold.
    dlg.setSave([&](const TCekovi& v) {
        TCekovi c = shown;
        c.id_firme = v.id_firme;
        c.id_radnje = v.id_radnje;
        c.id_banke = v.id_banke;
        c.iznos = v.iznos;
        c.d_dospeca = v.d_dospeca;
        c.d_prijema = v.d_prijema;
        c.ser_br = v.ser_br;
        c.br_rn = v.br_rn;
        try {
            reg::updateCheque(db(), shown, c);
        } catch (const reg::StaleRow&) {
            // The list shows what the register holds now; the dialog shows the refusal and
            // keeps what was typed.
            reloaded = true;
            RefreshChequeList();
            // Rethrown so that the dialog shows the refusal and stays open; saved stays empty for
            // this attempt.
            throw;
        }
        saved = c;
    });
    if (ui().exec(dlg) != QDialog::Accepted || !saved)
        return;
    // A refused attempt has reloaded the list, so even after a later successful save the row
    // number may point at another cheque, and the whole list is read again.
    if (reloaded)
        RefreshChequeList(); // the row is no longer where it was
    else
        ListaCekoviModel->rewrite(row, *saved);
}

// With nothing selected no question is asked; confirmDeletion asks, and on Yes makes the backup
// copy before anything is deleted.
void TPocetna::BitBtn11Click() {
    if (selectedChequeRows().empty())
        return;
    if (!confirmDeletion())
        return;
    DeleteSelectedCheques();
}

// Copies of the selected rows are taken first, and the plan gets pointers into that vector after
// it is complete. A refusal is shown, and the rows the plan kept are still deleted; when it kept
// none, nothing happens.
void TPocetna::DeleteSelectedCheques() {
    const std::vector<int> rows = selectedChequeRows();
    // The rows as the list shows them: the plan refuses the realized ones, and the deletion goes
    // ahead only while the register still holds the others as shown.
    std::vector<TCekovi> selected;
    selected.reserve(rows.size());
    for (int r : rows)
        selected.push_back(ListaCekoviModel->cheque(r));
    std::vector<const TCekovi*> plannedRows;
    plannedRows.reserve(selected.size());
    for (const TCekovi& c : selected)
        plannedRows.push_back(&c);
    const reg::ChequeDeletion plan = reg::planChequeDeletion(plannedRows);
    if (!plan.refusal.isEmpty())
        ui().error(QString(), plan.refusal);
    if (plan.ids.empty())
        return;
    // The history of returns goes with the cheque: asked separately, since it is the only
    // record of what the bank did with it.
    if (const int n = reg::chequesWithReturns(db(), plan.ids); n > 0) {
        // One planned cheque gets the singular sentence. Otherwise n, the count with history, is
        // written with the phrase form poBroju picks for that number.
        const QString text =
            (plan.ids.size() == 1 ? QStringLiteral("Ček ima istoriju povrata od banke.")
                                  : QStringLiteral("%1 %2 istoriju povrata od banke.")
                                        .arg(n)
                                        .arg(store::poBroju(n, QStringLiteral("od izabranih čekova ima"),
                                                            QStringLiteral("od izabranih čekova imaju"),
                                                            QStringLiteral("od izabranih čekova ima")))) +
            QStringLiteral(" Brisanjem čeka briše se i ta istorija. Obrisati čekove zajedno sa istorijom povrata?");
        if (ui().ask(QStringLiteral("Provera"), text, QMessageBox::Yes | QMessageBox::No, QMessageBox::Warning) !=
            QMessageBox::Yes)
            return;
    }
    try {
        // plan.rows carries the listed state, so the register deletes only while it still matches;
        // on StaleRow nothing is gone and the list is reloaded.
        reg::deleteCheques(db(), plan.rows);
    } catch (const reg::StaleRow& e) {
        // Nothing was deleted; the list shows what the register holds now.
        RefreshChequeList();
        ui().error(QString(), store::errorText(e));
        return;
    }
    std::vector<int> removed;
    removed.reserve(plan.ids.size());
    // Nothing has moved in the model yet, so the row numbers still match. The unrealized ones are
    // the rows the plan deleted.
    for (int r : rows)
        if (!ListaCekoviModel->realized(r))
            removed.push_back(r);
    // The refused rows stay selected.
    ListaCekoviModel->removeRowsAt(std::move(removed), ListaCekovi->selectionModel());
    // The remaining selection decides the correction button and the sums.
    ListaCekoviSelectionChange();
}

// Called before the page exists, it does nothing. Only key events are handled, and a returned true
// means the key was consumed.
bool TPocetna::cekoviEventFilter(QObject* watched, QEvent* event) {
    if (!ListaCekovi)
        return false;
    const auto type = event->type();
    if (type != QEvent::KeyPress && type != QEvent::KeyRelease)
        return false;
    const auto* ke = static_cast<QKeyEvent*>(event);
    const int key = ke->key();
    if (watched == ListaCekovi) {
        // A key release on the list follows keyboard moves of the selection with fresh sums, and
        // passes the key on.
        if (type == QEvent::KeyRelease) {
            ShowChequeSelectionSummary();
            return false;
        }
        switch (key) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            BitBtn12Click();
            return true;
        case Qt::Key_Insert:
            BitBtn10Click();
            return true;
        case Qt::Key_Delete:
            BitBtn11Click();
            return true;
        // Alt+A selects every row; a plain A passes to the list.
        case Qt::Key_A:
            if (ke->modifiers() & Qt::AltModifier) {
                ListaCekoviSelectAll();
                return true;
            }
            return false;
        default:
            return false;
        }
    }
    // Backspace in any of the three filter combos goes to cbJedinicaKeyDown, and the combo itself
    // never sees it.
    if (type == QEvent::KeyPress && key == Qt::Key_Backspace &&
        (watched == cbFirma || watched == cbJedinica || watched == cbBanke)) {
        cbJedinicaKeyDown(static_cast<QComboBox*>(watched), key);
        return true;
    }
    return false;
}

// When the import returns false, nothing is reloaded. After an import, the filters and lists of
// both pages and the overview are read again, so every page includes the new cheques.
void TPocetna::UveziExcelClick() {
    if (!exchange::UvozCekova(this, db(), ui()))
        return;
    LoadChequeFilters();
    LoadSpecFilters();
    OsveziPregled();
    ui().message(QStringLiteral("Čekovi su uspešno uvezeni."));
}

} // namespace app
