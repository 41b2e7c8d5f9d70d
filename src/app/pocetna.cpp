#include "app/pocetna.h"
#include "store/errors.h"

#include "app/application.h"
#include "platform/platform.h"
#include "app/printers.h"
#include "app/ucitavanje.h"
#include "app/ui.h"
#include "reports/engine.h"
#include "reports/rawprinter.h"
#include "store/backup.h"
#include "store/migrations.h"
#include "platform/shell.h"
#include "platform/versioninfo.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QSpinBox>
#include <QTabBar>
#include <QDir>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QScreen>
#include <QSignalBlocker>
#include <QStatusBar>
#include <QTabWidget>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

namespace app {

namespace {
const QString kWebAddress = QStringLiteral("https://www.brelix.rs");
const QString kEmail = QStringLiteral("info@brelix.rs");
const QString kPhone = QStringLiteral("+381 11 123 4567");
} // namespace

TPocetna::TPocetna(const store::AppDir& dir, Ui& ui, Printers& printers, QWidget* parent)
    : QMainWindow(parent), dir_(dir), ui_(ui), printers_(printers), db_(dir.database()) {
    setObjectName(QStringLiteral("Pocetna"));
    // The general error box speaks through this window's Ui service.
    setGeneralErrorUi(&ui_);
    setMinimumSize(840, 600);
    resize(840, 600);

    auto* central = new QWidget(this);
    auto* lay = new QVBoxLayout(central);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->setSpacing(0);
    buildHeader();
    lay->addWidget(Panel1);

    Stranice = new QTabWidget(central);
    Stranice->setObjectName(QStringLiteral("Stranice"));
    lay->addWidget(Stranice, 1);
    setCentralWidget(central);

    StatusBar1 = new QStatusBar(this);
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    setStatusBar(StatusBar1);

    auto page = [this](QWidget*& sheet, const char* name, const QString& caption) {
        sheet = new QWidget(Stranice);
        sheet->setObjectName(QString::fromLatin1(name));
        Stranice->addTab(sheet, caption);
    };
    // In the design "Pregled" is the last page; start-up moves it to the front (step 8).
    page(TabSheet1, "TabSheet1", QStringLiteral("Firme/poslovne jedinice"));
    page(TabSheet2, "TabSheet2", QStringLiteral("Banke"));
    page(TabSheet3, "TabSheet3", QStringLiteral("Čekovi građana"));
    page(TabSheet4, "TabSheet4", QStringLiteral("Specifikacije"));
    page(TabSheet5, "TabSheet5", QStringLiteral("Opcije"));
    page(TabSheet6, "TabSheet6", QStringLiteral("Info"));
    page(TabSheet7, "TabSheet7", QStringLiteral("Pregled"));

    buildFirmePage();
    buildBankePage();
    buildCekoviPage(); // with the import button in its filter group (step 2)
    buildChequeMenu();
    buildSpecPage();
    buildOpcijePage();
    buildInfoPage();
    buildPregledPage(); // with the calendar and export buttons (steps 3, 4, 13)

    // 1. Version data and caption.
    LoadVersionInfo();

    // 6. Printers.
    for (QComboBox* combo : {Stampac, StampacVir}) {
        combo->addItems(printers_.names());
        if (combo->count() > 0)
            combo->setCurrentIndex(0);
    }

    // 7.–9. Options; "Pregled" first and active.
    Stranice->tabBar()->moveTab(Stranice->indexOf(TabSheet7), 0);
    Stranice->setCurrentIndex(0);
    applyOptions(platform::readOptions(platform::IniFile::load(dir_.options())));

    // 10. The start-up backup is made by startup(), once the register is known to be held by this
    // program alone and sound.

    // 11. Date filters.
    setDateFilters(QDate::currentDate());

    Tucitavanje_ = new Tucitavanje(this);

    connect(Stranice, &QTabWidget::currentChanged, this, guarded([this] { OnTabChanged(); }));
}

TPocetna::~TPocetna() {
    // The background check ends before the window it reports to.
    db_.setOnBusy(nullptr);
    check_.reset();
    if (generalErrorUi() == &ui_)
        setGeneralErrorUi(nullptr);
}

void TPocetna::buildHeader() {
    Panel1 = new QFrame(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setFixedHeight(50);
    Shape1 = Panel1; // the band fills the whole header
    Panel1->setStyleSheet(
        QStringLiteral("#Panel1 { background-color: #0052A4; border: 1px solid #004080; }"));

    Label3 = new QLabel(QStringLiteral("EVIDENCIJA ČEKOVA GRAĐANA"), Panel1);
    Label3->setObjectName(QStringLiteral("Label3"));
    QFont title(QStringLiteral("Tahoma"));
    title.setPixelSize(20);
    title.setBold(true);
    Label3->setFont(title);
    Label3->setStyleSheet(QStringLiteral("color: white;"));

    JLabel1 = new QLabel(QStringLiteral("Brelix"), Panel1);
    JLabel1->setObjectName(QStringLiteral("JLabel1"));
    QFont maker = JLabel1->font();
    maker.setBold(true);
    JLabel1->setFont(maker);
    JLabel1->setStyleSheet(QStringLiteral("color: white;"));
    JLabel1->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

    Label2 = new QLabel(kWebAddress, Panel1);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label2->setStyleSheet(QStringLiteral("color: white; text-decoration: underline;"));
    Label2->setCursor(Qt::PointingHandCursor);
    Label2->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    Label2->setTextInteractionFlags(Qt::NoTextInteraction);
    Label2->setToolTip(kWebAddress);
    // A click on the address opens it in the browser.
    Label2->setText(QStringLiteral("<a href=\"%1\" style=\"color:white\">%1</a>").arg(kWebAddress));
    Label2->setTextFormat(Qt::RichText);
    Label2->setOpenExternalLinks(false);
    connect(Label2, &QLabel::linkActivated, this, [this](const QString&) { Label2Click(); });

    SpeedButton7 = new QToolButton(Panel1);
    SpeedButton7->setObjectName(QStringLiteral("SpeedButton7"));
    SpeedButton7->setAutoRaise(true);
    SpeedButton7->setText(QStringLiteral("?"));
    SpeedButton7->setToolTip(QStringLiteral("Pomoć (help.pdf)"));
    // White on the blue band in every state: the style's own hover panel is light, and the white
    // "?" would vanish on it.
    SpeedButton7->setStyleSheet(QStringLiteral(
        "QToolButton { color: white; font-weight: bold; font-size: 18px; background: transparent;"
        " border: 1px solid transparent; border-radius: 3px; padding: 0 4px; }"
        "QToolButton:hover { background: #1F6DBE; border-color: white; }"
        "QToolButton:pressed { background: #003D7A; border-color: white; }"));
    connect(SpeedButton7, &QToolButton::clicked, this, [this] { SpeedButton7Click(); });

    auto* lay = new QHBoxLayout(Panel1);
    lay->setContentsMargins(12, 2, 8, 2);
    lay->addWidget(Label3);
    lay->addStretch(1);
    auto* maker_ = new QVBoxLayout;
    maker_->setSpacing(0);
    maker_->addWidget(JLabel1);
    maker_->addWidget(Label2);
    lay->addLayout(maker_);
    lay->addWidget(SpeedButton7);
}

void TPocetna::buildInfoPage() {
    auto* outer = new QVBoxLayout(TabSheet6);
    auto* GroupBox8 = new QGroupBox(QStringLiteral("O programu "), TabSheet6);
    GroupBox8->setObjectName(QStringLiteral("GroupBox8"));
    auto* form = new QFormLayout(GroupBox8);
    auto row = [&](const QString& caption, QLabel*& value, const char* name) {
        auto* cap = new QLabel(caption, GroupBox8);
        cap->setStyleSheet(QStringLiteral("color: navy;"));
        value = new QLabel(GroupBox8);
        value->setObjectName(QString::fromLatin1(name));
        value->setTextInteractionFlags(Qt::TextSelectableByMouse);
        form->addRow(cap, value);
    };
    row(QStringLiteral("Company: "), InfoCompany, "InfoCompany");
    row(QStringLiteral("E-mail:"), InfoEmail, "InfoEmail");
    row(QStringLiteral("Phone:"), InfoPhone, "InfoPhone");
    row(QStringLiteral("Product name:"), InfoProductName, "InfoProductName");
    row(QStringLiteral("Product version:"), InfoProductVersion, "InfoProductVersion");
    row(QStringLiteral("Legal copyright:"), InfoCopyright, "InfoCopyright");
    outer->addWidget(GroupBox8);
    outer->addStretch(1);
}

void TPocetna::LoadVersionInfo() {
    const platform::VersionBlock v = platform::readVersionBlock();
    const QString& company = v.companyName;
    const QString& product = v.productName;
    const QString& fileVersion = v.fileVersion;
    const QString& legal = v.legalCopyright;

    InfoCompany->setText(company.isEmpty() ? QStringLiteral("Brelix") : company);
    InfoEmail->setText(kEmail);
    InfoPhone->setText(kPhone);
    InfoProductName->setText(product);
    InfoProductVersion->setText(fileVersion);
    InfoCopyright->setText(legal.isEmpty() ? QStringLiteral("© Brelix. Sva prava zadržana.") : legal);

    setWindowTitle(product + QStringLiteral(" - v.") + fileVersion + QStringLiteral("  [") + platform::GetWindowsName() +
                   QStringLiteral(" | ") + platform::buildBitness() + QStringLiteral("]"));
}

void TPocetna::setDateFilters(const QDate& today) {
    const int y = today.year();
    // Start values only: no filter runs before the register is open.
    const QSignalBlocker b1(dpOD), b2(dpDO), b3(ddOD), b4(ddDO), b5(dODSpec), b6(dDOSpec), b7(DashPeriodFrom),
        b8(DashPeriodTo);
    dpOD->setDate(QDate(2018, 1, 1));
    dpDO->setDate(QDate(y, 12, 31));
    ddOD->setDate(QDate(y, 1, 1));
    ddDO->setDate(today);
    dODSpec->setDate(QDate(y, 1, 1));
    dDOSpec->setDate(QDate(y, 12, 31));
    DashPeriodFrom->setDate(QDate(y, 1, 1));
    DashPeriodTo->setDate(QDate(y, 12, 31));
}

bool TPocetna::startup() {
    // 12. The register must exist; the program never creates one.
    if (!QFileInfo::exists(dir_.database())) {
        ui_.message(QStringLiteral("Dogodila se greška prilikom otvaranja baze, program će biti ugašen!"));
        return false;
    }
    const QString caption = QStringLiteral("Baza podataka");
    // One register, one program: a second program ends here, having written nothing.
    switch (lock_.acquire(dir_.databaseLock())) {
    case platform::RegisterLock::Result::Taken:
        break;
    case platform::RegisterLock::Result::HeldByOther:
        ui_.error(caption, platform::lockedMessage(lock_.owner()));
        return false;
    case platform::RegisterLock::Result::Failed:
        ui_.error(caption, QStringLiteral("Bazu podataka nije moguće zauzeti za ovaj program (%1: %2).\r\nProverite da "
                                          "imate pravo upisa u folder programa.")
                               .arg(QDir::toNativeSeparators(dir_.databaseLock()), lock_.error()));
        return false;
    }
    db_.setPath(dir_.database());

    // The register as it is, before anything is written: opening it rolls back what a crash left
    // half-written; a register that cannot be used is one message, with the way back offered.
    const store::RegisterState state = store::inspectRegister(db_);
    switch (state.kind) {
    case store::RegisterState::Unusable:
        if (ui_.ask(caption,
                    QStringLiteral("Bazu podataka nije moguće koristiti:\r\n") + state.error +
                        QStringLiteral("\r\n\r\nVratite rezervnu kopiju baze. Izabrati rezervnu kopiju sada?"),
                    QMessageBox::Yes | QMessageBox::No, QMessageBox::Critical) == QMessageBox::Yes)
            RestoreBackupClick();
        return false;
    case store::RegisterState::ReadOnly:
        ui_.error(caption, QStringLiteral("Baza podataka %1 je samo za čitanje: program u nju ne može ništa da upiše. "
                                          "Dozvolite upis u fajl i njegov folder, pa pokrenite program ponovo.")
                               .arg(QDir::toNativeSeparators(dir_.database())));
        return false;
    case store::RegisterState::Damaged:
        // No start-up backup of a damaged register: it would push the good copies out.
        quickCheckFailed_ = true;
        quickCheckSummary_ = state.check.summary();
        break;
    case store::RegisterState::Sound:
        break;
    }

    // 10. The start-up backup, of the sound register only.
    bool backedUp = false;
    QString startupBackup;
    if (!quickCheckFailed_) {
        const store::BackupResult b = store::BackupDatabase(db_, dir_, MaxBkpBaza->value());
        backedUp = b.ok();
        startupBackup = b.path;
        if (!backedUp)
            ui_.warning(QStringLiteral("Rezervna kopija"),
                        QStringLiteral("Rezervna kopija baze pri pokretanju nije napravljena:\r\n") + b.error);
    }

    // A register of an older program is brought up to date once, after the start-up backup (and
    // never without one). A step that fails leaves the file as it was, says so, and the program ends.
    bool upgraded = true;
    store::MigrationResult upgrade;
    runGuarded([&] {
        if (!backedUp && store::schemaVersion(db_) < store::latestSchemaVersion()) {
            upgraded = false;
            const QString why = QStringLiteral("Baza je iz starije verzije programa i mora se nadograditi, a to se radi "
                                               "samo posle ispravne rezervne kopije, koja nije napravljena. Baza nije "
                                               "menjana; program će biti ugašen.");
            if (!quickCheckFailed_) {
                ui_.error(caption, why);
                return;
            }
            if (ui_.ask(caption,
                        why + QStringLiteral("\r\n\r\nAutomatska provera je pronašla problem:\r\n") +
                            quickCheckSummary_ +
                            QStringLiteral("\r\n\r\nVratite rezervnu kopiju baze. Izabrati rezervnu kopiju sada?"),
                        QMessageBox::Yes | QMessageBox::No, QMessageBox::Critical) == QMessageBox::Yes)
                RestoreBackupClick();
            return;
        }
        try {
            upgrade = store::migrate(db_);
        } catch (const store::MigrationError& e) {
            ui_.error(QString(), e.message());
            upgraded = false;
        }
    });
    if (!upgraded)
        return false;
    db_.CreateIndexes();
    startedUp_ = true;

    // 14. Overview, automatic check, due warning: each under the guard of a handler, so a
    // register that cannot be read shows its error and the program goes on.
    runGuarded([this] {
        UcitajFirmePregleda();
        overviewFresh_ = true;
    });
    runGuarded([this] { AutomatskaProveraBaze(); });
    runGuarded([this] { UpozorenjeODospecu(); });
    // Charges the upgrade changed are never changed silently: one message, with the way back.
    if (const QString changed =
            store::changedChargesMessage(upgrade.changedCharges, QFileInfo(startupBackup).fileName());
        !changed.isEmpty())
        ui_.info(QStringLiteral("Nadogradnja baze"), changed);
    return true;
}

void TPocetna::waitForStartupCheck() {
    if (!check_)
        return;
    check_->wait();
    QCoreApplication::sendPostedEvents(this, QEvent::MetaCall);
}

void TPocetna::FormShow() {
    // Start-up has just filled the overview, the page the window opens on.
    if (std::exchange(overviewFresh_, false) && Stranice->currentWidget() == TabSheet7)
        return;
    runGuarded([this] { OnTabChanged(); });
}

void TPocetna::OnTabChanged() {
    if (!startedUp_)
        return;
    switch (Stranice->currentIndex()) {
    case 0:
        UcitajFirmePregleda();
        break;
    case 1:
        LoadFirmList();
        break;
    case 2:
        LoadBankList();
        break;
    case 3:
        LoadChequeFilters();
        break;
    case 4:
        LoadSpecFilters();
        break;
    default:
        break;
    }
}

bool TPocetna::confirmDeletion(const QString& question) {
    if (ui_.ask(QStringLiteral("Provera"), question,
                QMessageBox::Yes | QMessageBox::No, QMessageBox::Warning) != QMessageBox::Yes)
        return false;
    // No deletion without its backup.
    if (const store::BackupResult b = store::BackupDatabase(db_, dir_, MaxBkpBaza->value()); !b.ok()) {
        ui_.error(QStringLiteral("Provera"),
                  QStringLiteral("Rezervna kopija baze pre brisanja nije napravljena, pa ništa nije obrisano:\r\n") +
                      b.error);
        return false;
    }
    return true;
}

void TPocetna::SpeedButton7Click() {
    if (!platform::openWithAssociatedProgram(dir_.help()))
        ui_.error(QStringLiteral("Greška"),
                  QStringLiteral("Uputstvo „%1“ nije moguće otvoriti: sistem nema program za PDF dokumente "
                                 "ili fajl ne postoji.")
                      .arg(QDir::toNativeSeparators(dir_.help())));
}

void TPocetna::Label2Click() {
    if (!platform::openWebAddress(kWebAddress))
        ui_.error(QStringLiteral("Greška"), QStringLiteral("Veb adresu %1 nije moguće otvoriti.").arg(kWebAddress));
}

void TPocetna::Shutdown() {
    if (shutDown_ || !startedUp_)
        return;
    shutDown_ = true;
    platform::IniFile ini = platform::IniFile::load(dir_.options());
    platform::writeOptions(ini, currentOptions());
    // A file that cannot be written whole is not written at all: the one there stays.
    if (!ini.save(dir_.options()))
        ui_.error(QStringLiteral("Opcije"),
                  QStringLiteral("Opcije nisu sačuvane u %1 (disk je pun ili fajl nije moguće upisati); ostaju "
                                 "one od ranije.")
                      .arg(QDir::toNativeSeparators(dir_.options())));
}

bool TPocetna::eventFilter(QObject* watched, QEvent* event) {
    try {
        if (firmeEventFilter(watched, event) || cekoviEventFilter(watched, event) || specEventFilter(watched, event))
            return true;
    } catch (const std::exception& e) {
        showGeneralError(store::errorText(e));
        return true;
    }
    return QMainWindow::eventFilter(watched, event);
}

void TPocetna::closeEvent(QCloseEvent* event) {
    Shutdown();
    event->accept();
}

} // namespace app
