/*
 * Builds one dialog that edits either a firm or one of its units. Firm mode is what the
 * constructor sets up: name, address, place and the account list are live and the two mark fields
 * are disabled; setUnitMode swaps that. setFirm with firm() and setUnit with unit() move plain
 * values in and out and keep the ids the fields do not show. The accounts live in accounts_ and
 * the combo only mirrors them: each account button changes accounts_ through a reg function, and
 * showAccounts then redraws the combo. OK requires a name, then calls the save function of the
 * current mode and closes only if that call returns.
 */
#include "dialogs/addfirme.h"

#include "app/ui.h"
#include "dialogs/combos.h"
#include "dialogs/formkeys.h"
#include "store/errors.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QToolButton>
#include <QVBoxLayout>

namespace dialogs {

namespace {
// One hint is shared by both mark fields, as tooltip and as status tip.
const QString kWingsHint = QStringLiteral(
    "U ovo polje upisujete naziv partnera otvorenog u Wingsu, za odgovarajuću radnju, na koji želite raditi izvoz "
    "čekova za transfer fajl");

QLineEdit* field(QWidget* parent, const char* name) {
    auto* e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    return e;
}

QToolButton* smallButton(QWidget* parent, const char* name, const QString& caption, const QString& hint) {
    auto* b = new QToolButton(parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setText(caption);
    b->setToolTip(hint);
    b->setStatusTip(hint);
    // TabFocus: Tab reaches the button, but a click does not take the focus from the field being
    // typed in.
    b->setFocusPolicy(Qt::TabFocus);
    return b;
}
} // namespace

TAddFirme::TAddFirme(app::Ui& ui, QWidget* parent) : QDialog(parent), ui_(ui) {
    setObjectName(QStringLiteral("TAddFirme"));
    resize(460, 260);

    naziv = field(this, "naziv");
    adresa = field(this, "adresa");
    mesto = field(this, "mesto");
    Label4 = new QLabel(QStringLiteral("Br.računa:"), this);
    Label4->setObjectName(QStringLiteral("Label4"));
    br_racuna = new QComboBox(this);
    br_racuna->setObjectName(QStringLiteral("br_racuna"));
    // The combo is not editable: accounts change only through the three buttons beside it.
    br_racuna->setEditable(false);
    SpeedButton1 = smallButton(this, "SpeedButton1", QStringLiteral("+"), QStringLiteral("Dodaj račun"));
    SpeedButton2 = smallButton(this, "SpeedButton2", QStringLiteral("…"), QStringLiteral("Koriguj račun"));
    SpeedButton3 = smallButton(this, "SpeedButton3", QStringLiteral("−"), QStringLiteral("Obriši račun"));
    Label7 = new QLabel(QStringLiteral("Oznaka:"), this);
    Label7->setObjectName(QStringLiteral("Label7"));
    oznaka = field(this, "oznaka");
    Label8 = new QLabel(QStringLiteral("Ozn.Wings:"), this);
    Label8->setObjectName(QStringLiteral("Label8"));
    ozn_wings = field(this, "ozn_wings");
    for (QWidget* w : {static_cast<QWidget*>(oznaka), static_cast<QWidget*>(ozn_wings)}) {
        w->setToolTip(kWingsHint);
        w->setStatusTip(kWingsHint);
    }
    okCloseButtons(this, BitBtn1, BitBtn2);

    auto* star = new QLabel(QStringLiteral("*"), this);
    star->setStyleSheet(QStringLiteral("color: red; font-weight: bold;"));

    auto* grid = new QGridLayout;
    int row = 0;
    grid->addWidget(new QLabel(QStringLiteral("Naziv:"), this), row, 0);
    grid->addWidget(naziv, row, 1);
    grid->addWidget(star, row++, 2);
    grid->addWidget(new QLabel(QStringLiteral("Adresa:"), this), row, 0);
    grid->addWidget(adresa, row++, 1);
    grid->addWidget(new QLabel(QStringLiteral("Mesto:"), this), row, 0);
    grid->addWidget(mesto, row++, 1);
    auto* accounts = new QHBoxLayout;
    accounts->setSpacing(2);
    accounts->addWidget(br_racuna, 1);
    accounts->addWidget(SpeedButton1);
    accounts->addWidget(SpeedButton2);
    accounts->addWidget(SpeedButton3);
    grid->addWidget(Label4, row, 0);
    grid->addLayout(accounts, row++, 1);
    grid->addWidget(Label7, row, 0);
    grid->addWidget(oznaka, row++, 1);
    grid->addWidget(Label8, row, 0);
    grid->addWidget(ozn_wings, row++, 1);

    QHBoxLayout* buttons = buttonRow(BitBtn1, BitBtn2);
    auto* lay = new QVBoxLayout(this);
    lay->addLayout(grid);
    lay->addStretch(1);
    lay->addLayout(buttons);

    setTabOrder(naziv, adresa);
    setTabOrder(adresa, mesto);
    setTabOrder(mesto, br_racuna);
    setTabOrder(br_racuna, SpeedButton1);
    setTabOrder(SpeedButton1, SpeedButton2);
    setTabOrder(SpeedButton2, SpeedButton3);
    setTabOrder(SpeedButton3, oznaka);
    setTabOrder(oznaka, ozn_wings);
    setTabOrder(ozn_wings, BitBtn1);
    setTabOrder(BitBtn1, BitBtn2);

    // Firm mode as designed: the mark is not a firm's. The firm table has no Wings column, so
    // its field is disabled too rather than taking text that would not be kept.
    Label7->setEnabled(false);
    oznaka->setEnabled(false);
    Label8->setEnabled(false);
    ozn_wings->setEnabled(false);

    // The account combo is not in this list, so Enter there gets no step to the next field.
    for (QLineEdit* e : {naziv, adresa, mesto, oznaka, ozn_wings})
        e->installEventFilter(this);
    // A pick by the user sets accounts_.chosen, the account that the correct and delete buttons
    // act on.
    connect(br_racuna, &QComboBox::currentIndexChanged, this, [this](int i) { accounts_.chosen = i; });
    connect(SpeedButton1, &QToolButton::clicked, this, &TAddFirme::SpeedButton1Click);
    connect(SpeedButton2, &QToolButton::clicked, this, &TAddFirme::SpeedButton2Click);
    connect(SpeedButton3, &QToolButton::clicked, this, &TAddFirme::SpeedButton3Click);
    connect(BitBtn1, &QPushButton::clicked, this, &TAddFirme::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);
    useFormKeys(this);
}

void TAddFirme::setUnitMode() {
    // Nothing switches back to firm mode; the call enables the mark fields and disables every
    // account control.
    unitMode_ = true;
    Label7->setEnabled(true);
    oznaka->setEnabled(true);
    Label8->setEnabled(true);
    ozn_wings->setEnabled(true);
    for (QWidget* w : {static_cast<QWidget*>(Label4), static_cast<QWidget*>(br_racuna),
                       static_cast<QWidget*>(SpeedButton1), static_cast<QWidget*>(SpeedButton2),
                       static_cast<QWidget*>(SpeedButton3)})
        w->setEnabled(false);
}

// setFirm leaves idFirme_, oznaka and ozn_wings untouched.
void TAddFirme::setFirm(const reg::FirmData& f) {
    id_ = f.id;
    naziv->setText(f.naziv);
    adresa->setText(f.adresa);
    mesto->setText(f.mesto);
    setAccounts(f.accounts);
}

// accounts_ goes out whole, chosen index included.
reg::FirmData TAddFirme::firm() const { return {id_, naziv->text(), adresa->text(), mesto->text(), accounts_}; }

void TAddFirme::setUnit(const reg::UnitData& u) {
    id_ = u.id;
    // idFirme_ is shown in no field; unit() hands it back as given.
    idFirme_ = u.idFirme;
    naziv->setText(u.naziv);
    adresa->setText(u.adresa);
    mesto->setText(u.mesto);
    oznaka->setText(u.oznaka);
    ozn_wings->setText(u.oznWings);
}

reg::UnitData TAddFirme::unit() const {
    return {id_, idFirme_, naziv->text(), adresa->text(), mesto->text(), oznaka->text(), ozn_wings->text()};
}

void TAddFirme::setAccounts(const reg::AccountList& list) {
    accounts_ = list;
    // A chosen index past the end is dropped: for example, chosen 3 with two accounts becomes -1,
    // so no entry is current.
    if (accounts_.chosen >= accounts_.accounts.size())
        accounts_.chosen = -1;
    showAccounts();
}

void TAddFirme::showAccounts() {
    // clear() and addItems() would emit currentIndexChanged, and the lambda connected in the
    // constructor would overwrite accounts_.chosen; blocking the signals keeps the index the reg
    // functions set.
    const QSignalBlocker block(br_racuna);
    br_racuna->clear();
    br_racuna->addItems(accounts_.accounts);
    // An index of -1 leaves the combo with no current entry.
    br_racuna->setCurrentIndex(accounts_.chosen);
}

void TAddFirme::SpeedButton1Click() {
    const auto t = ui_.input(QStringLiteral("Upit"), QStringLiteral("Unesite broj tekućeg računa:"), QString());
    // Cancelling the input box leaves the list as it was.
    if (!t)
        return;
    reg::addAccount(accounts_, *t);
    showAccounts();
}

void TAddFirme::SpeedButton2Click() {
    // Without a chosen account the button does nothing.
    if (accounts_.chosen < 0)
        return;
    const auto t = ui_.input(QStringLiteral("Upit"), QStringLiteral("Korekcija tekućeg računa:"), accounts_.chosenText());
    if (!t)
        return;
    reg::correctAccount(accounts_, *t);
    showAccounts();
}

void TAddFirme::SpeedButton3Click() {
    if (accounts_.chosen < 0)
        return;
    // Only Ok deletes; No, or closing the box, keeps the account.
    if (ui_.ask(QStringLiteral("Provera"), QStringLiteral("Sigurno želite izbrisati selektovanu stavku?"),
                QMessageBox::No | QMessageBox::Ok, QMessageBox::Warning) != QMessageBox::Ok)
        return;
    reg::deleteChosenAccount(accounts_);
    showAccounts();
}

void TAddFirme::BitBtn1Click() {
    if (naziv->text().isEmpty()) {
        ui_.message(QStringLiteral("Niste uneli naziv!"));
        focusField(naziv);
        return;
    }
    try {
        // Only the save function of the current mode is called; when that mode has none, OK closes
        // after the name check.
        if (unitMode_ && unitSave_)
            unitSave_(unit());
        else if (!unitMode_ && firmSave_)
            firmSave_(firm());
    } catch (const std::exception& e) {
        ui_.error(QString(), store::errorText(e));
        return;
    }
    accept();
}

bool TAddFirme::eventFilter(QObject* watched, QEvent* event) {
    if (qobject_cast<QLineEdit*>(watched) && isEnterPress(event)) {
        focusNextChild();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace dialogs
