// The page "Specifikacije".
#include "app/application.h"
#include "app/pocetna.h"
#include "app/ucitavanje.h"
#include "app/ui.h"
#include "dialogs/combos.h"
#include "dialogs/findobj.h"
#include "register/masterdata.h"

#include <QCheckBox>
#include <QAbstractItemView>
#include <QComboBox>
#include <QDateEdit>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

namespace app {

namespace {

QComboBox* filterCombo(QWidget* parent, const char* name) {
    auto* c = new QComboBox(parent);
    c->setObjectName(QString::fromLatin1(name));
    c->setEditable(false);
    c->setMinimumWidth(220);
    c->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    return c;
}

QToolButton* searchButton(QWidget* parent, const char* name) {
    auto* b = new QToolButton(parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setText(QStringLiteral("…"));
    b->setIcon(parent->style()->standardIcon(QStyle::SP_FileDialogContentsView));
    b->setFocusPolicy(Qt::NoFocus);
    return b;
}

QDateEdit* dateFilter(QWidget* parent, const char* name, const QDate& date) {
    auto* d = new QDateEdit(date, parent);
    d->setObjectName(QString::fromLatin1(name));
    d->setCalendarPopup(true);
    d->setDisplayFormat(QStringLiteral("dd.MM.yyyy."));
    return d;
}

} // namespace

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
    SpeedButton6 = searchButton(group, "SpeedButton6");
    SpeedButton8 = searchButton(group, "SpeedButton8");
    SpeedButton9 = searchButton(group, "SpeedButton9");
    const int year = QDate::currentDate().year();
    dODSpec = dateFilter(group, "dODSpec", QDate(year, 1, 1));
    dDOSpec = dateFilter(group, "dDOSpec", QDate(year, 12, 31));
    SpeedButton5 = new QToolButton(group);
    SpeedButton5->setObjectName(QStringLiteral("SpeedButton5"));
    SpeedButton5->setText(QStringLiteral("Filter"));
    SpeedButton5->setIcon(style()->standardIcon(QStyle::SP_BrowserReload));
    SpeedButton5->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);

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

    // The specification list and the cheques of the selected specification go below.
    SpecListArea = new QWidget(p);
    SpecListArea->setObjectName(QStringLiteral("SpecListArea"));
    SpecListArea->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    auto* lay = new QVBoxLayout(p);
    lay->addWidget(group);
    lay->addWidget(SpecListArea, 1);

    for (QComboBox* c : {cbFirmaSpec, cbBankeSpec, cbBankePM}) {
        connect(c, &QComboBox::currentIndexChanged, this, guarded([this] { cbBankeSpecChange(); }));
        c->installEventFilter(this);
    }
    for (QDateEdit* d : {dODSpec, dDOSpec})
        connect(d, &QDateEdit::dateChanged, this, guarded([this] { cbBankeSpecChange(); }));
    connect(SpeedButton5, &QToolButton::clicked, this, guarded([this] { SpeedButton5Click(); }));
    connect(SpeedButton6, &QToolButton::clicked, this, guarded([this] { SpeedButton6Click(); }));
    connect(SpeedButton8, &QToolButton::clicked, this, guarded([this] { SpeedButton8Click(); }));
    connect(SpeedButton9, &QToolButton::clicked, this, guarded([this] { SpeedButton9Click(); }));
}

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

// The specification list arrives with its own work.
void TPocetna::RefreshSpecList() {}

void TPocetna::cbBankeSpecChange() {
    if (AutoFil->isChecked())
        RefreshSpecList();
    IdFirmeDef = dialogs::comboId(cbFirmaSpec);
    idBankaPMDef = dialogs::comboId(cbBankePM);
}

void TPocetna::SpeedButton5Click() { RefreshSpecList(); }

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

void TPocetna::cbJedinicaKeyDown(QComboBox* combo, int key) {
    if (key != Qt::Key_Backspace || !combo)
        return;
    dialogs::selectComboIndex(combo, 0);
    RefreshSpecList();
}

bool TPocetna::specEventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress)
        return false;
    for (QComboBox* c : {cbFirmaSpec, cbBankeSpec, cbBankePM})
        if (watched == c && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Backspace) {
            cbJedinicaKeyDown(c, Qt::Key_Backspace);
            return true;
        }
    return false;
}

} // namespace app
