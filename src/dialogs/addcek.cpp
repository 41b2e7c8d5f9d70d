/*
 * Builds the cheque dialog and keeps its three entry combos in step with what is typed. Firm, unit
 * and bank are editable combos in which a typed name selects the matching entry; selectedIndex
 * counts a text that names no entry as no selection, so the checks and values() see -1 there. The
 * unit list follows the firm: firmIndex_ holds the firm index the units were loaded for, and
 * cbFirmaChange reloads them from the database when the selection moves away from it. setEntries
 * has to run before preselectNew or preselectCorrection, which pick ids in the lists it fills. OK
 * runs reg::checkChequeEntry and then the save function; a failed check focuses the field it
 * names.
 */
#include "dialogs/addcek.h"

#include "specs/povrati.h"
#include "store/format.h"

#include "app/application.h"
#include "app/listview.h"
#include "app/ui.h"
#include "dialogs/amountedit.h"
#include "dialogs/findobj.h"
#include "dialogs/formkeys.h"
#include "register/masterdata.h"
#include "register/racun.h"
#include "store/database.h"
#include "store/errors.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCompleter>
#include <QDateEdit>
#include <QDoubleSpinBox>
#include <QFocusEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace dialogs {

namespace {

// The combo is editable but NoInsert, so typed text never becomes a new entry and the list stays
// what fillCombo put there; inline completion fills in the rest of a matching name, whatever its
// case.
QComboBox* entryCombo(QWidget* parent, const char* name) {
    auto* c = new QComboBox(parent);
    c->setObjectName(QString::fromLatin1(name));
    c->setEditable(true);
    c->setInsertPolicy(QComboBox::NoInsert);
    c->completer()->setCompletionMode(QCompleter::InlineCompletion);
    c->completer()->setCaseSensitivity(Qt::CaseInsensitive);
    c->setMinimumWidth(300);
    return c;
}



} // namespace

TAddCek::TAddCek(store::Database& db, app::Ui& ui, const Settings& settings, QWidget* parent)
    : QDialog(parent), db_(db), ui_(ui), settings_(settings) {
    setObjectName(QStringLiteral("TAddCek"));

    // Created in tab order: Enter moves along it.
    cbFirma = entryCombo(this, "cbFirma");
    SpeedButton2 = searchButton(this, "SpeedButton2", QStringLiteral("Pretraga firmi"));
    cbJedinica = entryCombo(this, "cbJedinica");
    SpeedButton3 = searchButton(this, "SpeedButton3", QStringLiteral("Pretraga poslovnih jedinica"));
    cbBanke = entryCombo(this, "cbBanke");
    SpeedButton4 = searchButton(this, "SpeedButton4", QStringLiteral("Pretraga banaka"));

    iznos = new AmountEdit(this);
    iznos->setObjectName(QStringLiteral("iznos"));
    // Negative amounts are allowed; paintAmount shows them in red.
    iznos->setRange(-1e12, 1e12);
    dPrijema = datePicker(this, "dPrijema");
    dDospeca = datePicker(this, "dDospeca");
    ser_br = new QLineEdit(this);
    ser_br->setObjectName(QStringLiteral("ser_br"));
    br_rn = new QLineEdit(this);
    br_rn->setObjectName(QStringLiteral("br_rn"));
    pPonovo = new QCheckBox(QStringLiteral("Pokreni ponovo"), this);
    pPonovo->setObjectName(QStringLiteral("pPonovo"));
    okCloseButtons(this, BitBtn1, BitBtn2);

    auto* grid = new QGridLayout;
    int row = 0;
    // Each call fills one grid row and moves row on. The amount row below is laid out by hand
    // because its label is rich text with a red star.
    auto addRow = [&](const QString& caption, QWidget* w, QWidget* extra = nullptr) {
        auto* label = new QLabel(caption, this);
        label->setBuddy(w);
        grid->addWidget(label, row, 0);
        grid->addWidget(w, row, 1);
        if (extra)
            grid->addWidget(extra, row, 2);
        ++row;
    };
    addRow(QStringLiteral("Firma:"), cbFirma, SpeedButton2);
    addRow(QStringLiteral("Jedinica:"), cbJedinica, SpeedButton3);
    addRow(QStringLiteral("Banka:"), cbBanke, SpeedButton4);
    auto* iznosLabel = new QLabel(QStringLiteral("Iznos čeka: <span style=\"color:red\">*</span>"), this);
    iznosLabel->setTextFormat(Qt::RichText);
    grid->addWidget(iznosLabel, row, 0);
    grid->addWidget(iznos, row++, 1);
    addRow(QStringLiteral("Datum prijema:"), dPrijema);
    addRow(QStringLiteral("Datum dospeća:"), dDospeca);
    addRow(QStringLiteral("Ser.broj:"), ser_br);
    addRow(QStringLiteral("Broj računa:"), br_rn);
    grid->addWidget(pPonovo, row++, 1);

    // A correction of a cheque the bank returned shows its returns, read-only.
    PovratiLabel = new QLabel(QStringLiteral("Povrati od banke:"), this);
    Povrati = new QTreeWidget(this);
    Povrati->setObjectName(QStringLiteral("Povrati"));
    Povrati->setHeaderLabels({QStringLiteral("Datum"), QStringLiteral("Razlog"), QStringLiteral("Spec. br."),
                              QStringLiteral("Troškovi"), QStringLiteral("Napomena")});
    Povrati->setRootIsDecorated(false);
    // The note takes what the other columns leave.
    Povrati->header()->setMinimumSectionSize(40);
    // Only the first four columns get a fixed width; the note column is left open.
    for (const auto& [column, width] : {std::pair{0, 70}, {1, 100}, {2, 60}, {3, 80}})
        Povrati->setColumnWidth(column, width);
    Povrati->setFocusPolicy(Qt::NoFocus);
    Povrati->setSelectionMode(QAbstractItemView::NoSelection);
    Povrati->setMaximumHeight(110);
    app::addListTools(Povrati); // sorting by a header and remembered widths, as every list
    // Both stay hidden until preselectCorrection finds at least one return.
    PovratiLabel->hide();
    Povrati->hide();

    QHBoxLayout* buttons = buttonRow(BitBtn1, BitBtn2);
    auto* lay = new QVBoxLayout(this);
    lay->addLayout(grid);
    lay->addWidget(PovratiLabel);
    lay->addWidget(Povrati);
    lay->addLayout(buttons);

    using app::guarded;
    // Firm changes come in two ways, from index changes and from typed text in typedText; both end
    // in firmMaybeChanged, which reloads the units only when the selected firm index differs from
    // firmIndex_.
    connect(cbFirma, &QComboBox::currentIndexChanged, this, guarded([this] { firmMaybeChanged(); }));
    for (QComboBox* c : {cbFirma, cbJedinica, cbBanke})
        connect(c, &QComboBox::editTextChanged, this,
                [this, c](const QString& text) { guarded([this, c, text] { typedText(c, text); })(); });
    connect(iznos, &QDoubleSpinBox::valueChanged, this, [this] { paintAmount(); });
    connect(SpeedButton2, &QToolButton::clicked, this, guarded([this] { SpeedButton2Click(); }));
    connect(SpeedButton3, &QToolButton::clicked, this, guarded([this] { SpeedButton3Click(); }));
    connect(SpeedButton4, &QToolButton::clicked, this, guarded([this] { SpeedButton4Click(); }));
    connect(BitBtn1, &QPushButton::clicked, this, guarded([this] { BitBtn1Click(); }));
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);

    // The combos and their line edits are both watched, so Enter is caught whichever of them
    // receives it.
    for (QWidget* w : std::initializer_list<QWidget*>{cbFirma, cbJedinica, cbBanke, iznos, dPrijema, dDospeca,
                                                      ser_br, br_rn, pPonovo})
        w->installEventFilter(this);
    for (QComboBox* c : {cbFirma, cbJedinica, cbBanke})
        c->lineEdit()->installEventFilter(this);
    // The unit combo stays disabled until a firm is selected; cbFirmaChange enables it.
    cbJedinica->setEnabled(false);
    useFormKeys(this);
}

void TAddCek::setEntries(const std::vector<reg::ComboEntry>& firms, const std::vector<reg::ComboEntry>& banks) {
    fillCombo(cbFirma, firms, false);
    fillCombo(cbBanke, banks, false);
    // -2 is a value selectedIndex never returns, so a firm-change signal raised while the lists
    // refill reloads the units; the direct call below reloads them in any case.
    firmIndex_ = -2;
    cbFirmaChange();
}

void TAddCek::preselectNew(int idFirme, int idJedinice, bool ponovo, const QDate& today, bool nextOfSeries) {
    selectComboId(cbFirma, idFirme);
    // The explicit reload comes before the unit is looked up, so idJedinice is searched in the
    // chosen firm's units.
    cbFirmaChange();
    selectComboId(cbJedinica, idJedinice);
    // Index 0 is the "<sve>" entry, so a new cheque starts with no bank picked; -1 is used only
    // when the list is empty.
    selectComboIndex(cbBanke, cbBanke->count() > 0 ? 0 : -1);
    pPonovo->setChecked(ponovo);
    pPonovo->setEnabled(true);
    dPrijema->setDate(today);
    dDospeca->setDate(today);
    iznos->setValue(0);
    ser_br->clear();
    br_rn->clear();
    // The next cheque of a series has the firm and unit of the last one: it starts on the bank.
    focusField(nextOfSeries && selectedIndex(cbFirma) > 0 ? cbBanke : cbFirma);
}

void TAddCek::preselectCorrection(const reg::TCekovi& c) {
    selectComboId(cbBanke, c.id_banke);
    selectComboId(cbFirma, c.id_firme);
    cbFirmaChange();
    // A unit id that is not in the reloaded list falls back to the first entry.
    if (!selectComboId(cbJedinica, c.id_radnje))
        selectComboIndex(cbJedinica, cbJedinica->count() > 0 ? 0 : -1);
    iznos->setValue(c.iznos);
    dDospeca->setDate(store::toQDate(c.d_dospeca));
    dPrijema->setDate(store::toQDate(c.d_prijema));
    ser_br->setText(c.ser_br);
    br_rn->setText(c.br_rn);
    pPonovo->setChecked(false);
    // A correction cannot be repeated, so the box is cleared and locked.
    pPonovo->setEnabled(false);

    Povrati->clear();
    // The returns are read by the cheque's id; each row follows the header order: date, reason,
    // spec number, costs, note.
    for (const specs::PovratRow& r : specs::returnHistory(db_, c.id))
        Povrati->addTopLevelItem(new QTreeWidgetItem(
            {store::formatDate(r.datum), r.razlog, QString::number(r.brSpec), store::formatAmount(r.troskovi),
             r.napomena}));
    // The label and the list show only when there is at least one return, so they hide again for a
    // cheque with none.
    const bool any = Povrati->topLevelItemCount() > 0;
    PovratiLabel->setVisible(any);
    Povrati->setVisible(any);
}

reg::TCekovi TAddCek::values() const {
    reg::TCekovi c;
    c.id_firme = selectedId(cbFirma);
    c.id_radnje = selectedId(cbJedinica);
    c.id_banke = selectedId(cbBanke);
    c.iznos = iznos->value();
    c.d_prijema = store::fromQDate(dPrijema->date());
    c.d_dospeca = store::fromQDate(dDospeca->date());
    c.ser_br = ser_br->text();
    c.br_rn = br_rn->text();
    return c;
}

int TAddCek::selectedIndex(const QComboBox* combo) {
    const int i = combo->currentIndex();
    // In an editable combo the index can lag behind the text. For example, with "A" and "B" and
    // "B" current, typing "Bx" keeps index 1, but the text no longer matches, so the result is -1.
    if (i < 0 || (combo->isEditable() && combo->currentText() != combo->itemText(i)))
        return -1;
    return i;
}

int TAddCek::selectedId(const QComboBox* combo) {
    const int i = selectedIndex(combo);
    // The entry's id is its item data; no selection gives -1.
    return i < 0 ? -1 : combo->itemData(i).toInt();
}

void TAddCek::typedText(QComboBox* combo, const QString& text) {
    // A typed text that names an entry selects it; any other text leaves no selection. When the
    // current entry already shows that text it stays: of two entries with the same name, the
    // one picked by hand is the one meant.
    const int current = combo->currentIndex();
    // For example, if entries 2 and 5 are both "Nis" and 5 was picked by hand, the text "Nis"
    // keeps 5, where findText would jump to 2.
    const bool keep = current >= 0 && combo->itemText(current) == text;
    if (!keep) {
        // MatchFixedString compares without case, so "nis" selects "Nis". A text with no match
        // leaves the index where it was, and selectedIndex then reports -1 because the text
        // differs.
        const int i = combo->findText(text, Qt::MatchFixedString);
        if (i >= 0)
            combo->setCurrentIndex(i);
    }
    // Only the firm combo drives another list.
    if (combo == cbFirma)
        firmMaybeChanged();
}

void TAddCek::firmMaybeChanged() {
    if (selectedIndex(cbFirma) != firmIndex_)
        cbFirmaChange();
}

void TAddCek::cbFirmaChange() {
    const int firm = selectedIndex(cbFirma);
    firmIndex_ = firm;
    // With no firm selected, the unit list is emptied and disabled.
    if (firm < 0) {
        fillCombo(cbJedinica, {});
        selectComboIndex(cbJedinica, 0);
        cbJedinica->setEnabled(false);
        return;
    }
    cbJedinica->setEnabled(true);
    // The units come from the database for the id stored with the selected firm entry.
    fillCombo(cbJedinica, reg::unitEntries(db_, cbFirma->itemData(firm).toInt()));
    selectComboIndex(cbJedinica, 0);
}

void TAddCek::br_rnExit() {
    if (!settings_.proveraBanke)
        return;
    const int bank = selectedIndex(cbBanke);
    // bank above 0 leaves out "<sve>" and unmatched text, and in those cases the check runs with
    // no bank. The field is rewritten with the returned r.racun even after an error is shown.
    const reg::RacunCheck r = reg::ProveriRacunZaBanku(
        db_, bank > 0 ? std::optional<int>(cbBanke->itemData(bank).toInt()) : std::nullopt, br_rn->text());
    if (!r.errorText.isEmpty())
        ui_.error(r.errorCaption, r.errorText);
    br_rn->setText(r.racun);
}

void TAddCek::BitBtn1Click() {
    // The selected indexes go to the check together with the amount limits from Settings; an empty
    // result means every check passed.
    const auto failure = reg::checkChequeEntry(
        {selectedIndex(cbFirma), selectedIndex(cbBanke), iznos->value(), ser_br->text(), br_rn->text()},
        settings_.limitMin, settings_.limitMax);
    if (!failure) {
        if (save_) {
            try {
                // A throw keeps the dialog open with the fields as typed; only a return closes it
                // as accepted.
                save_(values());
            } catch (const std::exception& e) {
                ui_.error(QString(), store::errorText(e));
                return;
            }
        }
        accept();
        return;
    }
    ui_.warning(QString(), failure->message);
    // The failing field with its text selected: what is typed next replaces it.
    switch (failure->field) {
    case reg::ChequeField::Firma:
        focusField(cbFirma);
        break;
    case reg::ChequeField::Banka:
        focusField(cbBanke);
        break;
    case reg::ChequeField::Iznos:
        focusField(iznos);
        break;
    case reg::ChequeField::SerBr:
        focusField(ser_br);
        break;
    case reg::ChequeField::BrRn:
        focusField(br_rn);
        break;
    }
}

void TAddCek::SpeedButton2Click() {
    // The units are reloaded only when pickIntoCombo reports a pick, so a cancelled search keeps
    // the current unit.
    if (pickIntoCombo(ui_, this, cbFirma, QStringLiteral("PRETAGA FIRMI")))
        cbFirmaChange();
}

void TAddCek::SpeedButton3Click() {
    // With no firm the unit combo is disabled, and its search does nothing.
    if (cbJedinica->isEnabled())
        pickIntoCombo(ui_, this, cbJedinica, QStringLiteral("PRETAGA POSL.JEDINICE"));
}

void TAddCek::SpeedButton4Click() {
    pickIntoCombo(ui_, this, cbBanke, QStringLiteral("PRETAGA BANAKA"));
}

void TAddCek::paintAmount() {
    // An empty style sheet brings back the normal colour for zero and positive amounts.
    iznos->setStyleSheet(iznos->value() < 0 ? QStringLiteral("QDoubleSpinBox { color: red; }") : QString());
}

bool TAddCek::eventFilter(QObject* watched, QEvent* event) {
    // This runs for every watched combo, line edit, spin box, date field and check box.
    if (isEnterPress(event)) {
        // On to the next control in tab order, over the repeat box: Enter in the account field
        // lands on OK. Tab stops at the box; Enter there moves on as well.
        focusNextChild();
        if (focusWidget() == pPonovo)
            focusNextChild();
        return true;
    }
    if (event->type() == QEvent::FocusOut && watched == br_rn) {
        // Leaving the field checks it; a message box or a popup taking the focus does not.
        const auto reason = static_cast<QFocusEvent*>(event)->reason();
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason) {
            try {
                // An error from the check is shown, and the event still passes on below, so the
                // focus moves as asked.
                br_rnExit();
            } catch (const std::exception& e) {
                app::showGeneralError(store::errorText(e));
            }
        }
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace dialogs
