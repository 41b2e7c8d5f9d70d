/*
 * Builds the dialog for the automatic creation of specifications and fills it from the caller's
 * data. The constructor creates the fields in tab order and lays them out in a grid with the OK
 * and close row below. It wires the buttons and installs the dialog as event filter on each entry
 * field, so Enter steps to the next field. prepare must run before the dialog is shown: it copies
 * the firm and bank lists, selects the remembered ids and sets the dates from today. OK accepts
 * only when a collecting bank past the first entry is chosen.
 */
#include "dialogs/addspec.h"

#include "app/application.h"
#include "app/ui.h"
#include "dialogs/findobj.h"
#include "dialogs/formkeys.h"
#include "specs/specs.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace dialogs {

namespace {

// The open list is wider than the closed field, 400 against 300 pixels, so it has more room than
// the field itself.
QComboBox* listCombo(QWidget* parent, const char* name) {
    auto* c = new QComboBox(parent);
    c->setObjectName(QString::fromLatin1(name));
    c->setMinimumWidth(300);
    c->view()->setMinimumWidth(400);
    return c;
}

} // namespace

TAddSpec::TAddSpec(app::Ui& ui, QWidget* parent) : QDialog(parent), ui_(ui) {
    setObjectName(QStringLiteral("TAddSpec"));
    setWindowTitle(QStringLiteral("Automatsko kreiranje specifikacija"));

    // Created in tab order: Enter moves along it.
    cbFirmaSpec = listCombo(this, "cbFirmaSpec");
    // The search buttons take no focus (searchButton), so Enter and Tab pass from cbFirmaSpec
    // straight to dODSpec.
    SpeedButton6 = searchButton(this, "SpeedButton6", QStringLiteral("Pretraga firmi"));
    dODSpec = datePicker(this, "dODSpec");
    dDOSpec = datePicker(this, "dDOSpec");
    cbBankeSpec = listCombo(this, "cbBankeSpec");
    SpeedButton8 = searchButton(this, "SpeedButton8", QStringLiteral("Pretraga banaka"));
    dDOSpec1 = datePicker(this, "dDOSpec1");
    ValutaNaloga = datePicker(this, "ValutaNaloga");
    // okCloseButtons writes the new buttons into BitBtn1 and BitBtn2 through its reference
    // parameters; both must exist before buttonRow and the connects below use them.
    okCloseButtons(this, BitBtn1, BitBtn2);

    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("Firma:"), this), 0, 0);
    // The combos span columns 1 to 3 so that each search button sits in column 4 beside its list.
    grid->addWidget(cbFirmaSpec, 0, 1, 1, 3);
    grid->addWidget(SpeedButton6, 0, 4);
    grid->addWidget(new QLabel(QStringLiteral("Za čekove sa datumom dospeća od:"), this), 1, 0);
    grid->addWidget(dODSpec, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("do:"), this), 1, 2);
    grid->addWidget(dDOSpec, 1, 3);
    grid->addWidget(new QLabel(QStringLiteral("Banka prijemno mesto:"), this), 2, 0);
    grid->addWidget(cbBankeSpec, 2, 1, 1, 3);
    grid->addWidget(SpeedButton8, 2, 4);
    grid->addWidget(new QLabel(QStringLiteral("Datum kreiranja specifikacija i naloga:"), this), 3, 0);
    grid->addWidget(dDOSpec1, 3, 1);
    grid->addWidget(new QLabel(QStringLiteral("Datum dospeća naloga:"), this), 4, 0);
    grid->addWidget(ValutaNaloga, 4, 1);

    QHBoxLayout* buttons = buttonRow(BitBtn1, BitBtn2);
    auto* lay = new QVBoxLayout(this);
    lay->addLayout(grid);
    lay->addLayout(buttons);

    using app::guarded;
    connect(SpeedButton6, &QToolButton::clicked, this, guarded([this] { SpeedButton6Click(); }));
    connect(SpeedButton8, &QToolButton::clicked, this, guarded([this] { SpeedButton8Click(); }));
    connect(BitBtn1, &QPushButton::clicked, this, guarded([this] { BitBtn1Click(); }));
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);
    // Only the six entry fields get the filter; the buttons do not, so Enter on a focused button
    // still presses it.
    for (QWidget* w : std::initializer_list<QWidget*>{cbFirmaSpec, dODSpec, dDOSpec, cbBankeSpec, dDOSpec1, ValutaNaloga})
        w->installEventFilter(this);
    useFormKeys(this);
}

void TAddSpec::prepare(const std::vector<reg::ComboEntry>& firms, const std::vector<reg::ComboEntry>& banks,
                       int idFirme, int idPrijemno, const QDate& today) {
    // withSve is false because the copied entries already start with "<sve>"; adding it here would
    // put it in twice.
    fillCombo(cbFirmaSpec, firms, false);
    fillCombo(cbBankeSpec, banks, false);
    // When no entry carries the remembered id, the combo is left with no selection; for the bank
    // that means OK warns until one is picked.
    selectComboId(cbFirmaSpec, idFirme);
    selectComboId(cbBankeSpec, idPrijemno);
    const auto [od, do_] = specs::defaultRunPeriod(today);
    dODSpec->setDate(od);
    dDOSpec->setDate(do_);
    dDOSpec1->setDate(today);
    // The order due date is the day after today: today 30.01.2026 gives 31.01.2026.
    ValutaNaloga->setDate(today.addDays(1));
}

void TAddSpec::BitBtn1Click() {
    // Index 0 is the "<sve>" entry and -1 means nothing is picked; both fall through to the
    // warning, which keeps the dialog open and puts the focus on the bank list.
    if (cbBankeSpec->currentIndex() > 0) {
        accept();
        return;
    }
    ui_.warning(QString(), QStringLiteral("Niste izabrali banku za prijemno mesto!"));
    focusField(cbBankeSpec);
}

// "<sve>" stays in the pick lists of this dialog; picked, it selects "<sve>" here.
void TAddSpec::SpeedButton6Click() { pickIntoCombo(ui_, this, cbFirmaSpec, QStringLiteral("PRETAGA FIRMI"), false); }

// Picking "<sve>" here is accepted by the search dialog (its id is -1, not 0) and selects index 0
// of cbBankeSpec, which OK then still refuses.
void TAddSpec::SpeedButton8Click() { pickIntoCombo(ui_, this, cbBankeSpec, QStringLiteral("PRETAGA BANAKA"), false); }

// Enter in a watched field moves the focus along the tab order and is consumed, so the dialog's
// own Enter handling never sees it; every other event goes to QDialog.
bool TAddSpec::eventFilter(QObject* watched, QEvent* event) {
    if (isEnterPress(event)) {
        focusNextChild();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace dialogs
