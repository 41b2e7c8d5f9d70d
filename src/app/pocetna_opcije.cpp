// The "Opcije" page: the options, the printers and papers, backup, restore, integrity.
#include "app/application.h"
#include "app/decimaledit.h"
#include "app/listview.h"
#include "app/pocetna.h"
#include "app/printers.h"
#include "app/ui.h"
#include "platform/platform.h"
#include "store/backup.h"
#include "store/errors.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QSpinBox>
#include <QVBoxLayout>

namespace app {

namespace {

DecimalEdit* decimalEdit(QWidget* parent, const char* name, int decimals) {
    auto* e = new DecimalEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    e->setDecimals(decimals);
    e->setRange(-1e12, 1e12);
    e->setGroupSeparatorShown(decimals > 0); // "#,0.00"; the margins are plain "0"
    e->setButtonSymbols(QAbstractSpinBox::NoButtons);
    e->setAlignment(Qt::AlignRight);
    return e;
}

// An integer field for the day, copy and backup counts. The range itself admits zero and negative
// numbers. Only the warning days are corrected afterwards: applyOptions turns a saved value below
// 1 into 7.
QSpinBox* integerEdit(QWidget* parent, const char* name, int value) {
    auto* e = new QSpinBox(parent);
    e->setObjectName(QString::fromLatin1(name));
    e->setRange(-999999, 999999);
    e->setValue(value);
    return e;
}

QCheckBox* check(QWidget* parent, const char* name, const QString& caption) {
    auto* c = new QCheckBox(caption, parent);
    c->setObjectName(QString::fromLatin1(name));
    return c;
}

} // namespace

// Lays TabSheet5 out as a two-column grid: the options, limits and dot-matrix margins on the left,
// and the printers and backup on the right. The column stretches of 3 and 2 give the left column
// three fifths of any spare width. The values set here are only starting values. These are 7 days,
// limits of 5000 and 500, 2 copies and 20 backups. applyOptions overwrites each of them from the
// saved options.
void TPocetna::buildOpcijePage() {
    QWidget* p = TabSheet5;
    auto* grid = new QGridLayout(p);

    auto* left = new QVBoxLayout;
    BrSpecUPozivu = check(p, "BrSpecUPozivu", QStringLiteral("U pozivu na broj navesti broj specifikacije"));
    OznakaUPozivu = check(p, "OznakaUPozivu", QStringLiteral("U pozivu na broj navesti oznaku poslovne jedinice"));
    KorekcijaDRealizacije = check(
        p, "KorekcijaDRealizacije",
        QStringLiteral("Koriguj datum dospeća čeka na datuma izvršenja prilikom kreiranja specifikacija"));
    ProveraBanke = check(p, "ProveraBanke",
                         QStringLiteral("Provera dal broj računa pripada izabranoj banci prilikom unosa čeka"));
    GrupisanjeSpec = check(p, "GrupisanjeSpec", QStringLiteral("Grupisanje specifikacija po bankama - trasatima"));
    AutoFil = check(p, "AutoFil", QStringLiteral("Automatsko filtriranje listi nakon svake promene"));
    AutoFil->setToolTip(QStringLiteral("Automatsko filtritanje tabela nakon bilo koje promene u filteru"));
    AutoFil->setStatusTip(AutoFil->toolTip());
    // The checkboxes stack top to bottom in this order, above the form of days, purpose and
    // limits.
    for (QCheckBox* c : {BrSpecUPozivu, OznakaUPozivu, KorekcijaDRealizacije, ProveraBanke, GrupisanjeSpec, AutoFil})
        left->addWidget(c);

    auto* form = new QFormLayout;
    DaniUpozorenja = integerEdit(p, "DaniUpozorenja", 7);
    form->addRow(QStringLiteral("Upozorenje unapred (dana):"), DaniUpozorenja);
    SvrhaPl = new QLineEdit(p);
    SvrhaPl->setObjectName(QStringLiteral("SvrhaPl"));
    form->addRow(QStringLiteral("Svrha plaćanja:"), SvrhaPl);
    // The limits take two decimals, so they show group separators. The margins further down take
    // none.
    LimitCekaMax = decimalEdit(p, "LimitCekaMax", 2);
    LimitCekaMax->setValue(5000);
    form->addRow(QStringLiteral("Limit čeka - maksimum:"), LimitCekaMax);
    LimitCekaMin = decimalEdit(p, "LimitCekaMin", 2);
    LimitCekaMin->setValue(500);
    form->addRow(QStringLiteral("Limit  čeka - minimum:"), LimitCekaMin);
    left->addLayout(form);

    // The two positions for the dot-matrix printer's text of an order are whole numbers. Their
    // fields live inside the group box, which is their parent.
    auto* pozicije = new QGroupBox(QStringLiteral("Pozicije teksta naloga (matrični štampač)"), p);
    auto* pozForm = new QFormLayout(pozicije);
    DesnaMarigina = decimalEdit(pozicije, "DesnaMarigina", 0);
    LevaMarigina = decimalEdit(pozicije, "LevaMarigina", 0);
    pozForm->addRow(QStringLiteral("Pozicija desne strane naloga"), DesnaMarigina);
    pozForm->addRow(QStringLiteral("Pozicija leve strane naloga"), LevaMarigina);
    left->addWidget(pozicije);
    left->addStretch(1);

    auto* right = new QVBoxLayout;
    auto* spec = new QGroupBox(QStringLiteral("Specifikacija: "), p);
    auto* specForm = new QFormLayout(spec);
    // Stampac gets no items here. Papir is refilled by StampacChange from the papers of whichever
    // printer is chosen.
    Stampac = new QComboBox(spec);
    Stampac->setObjectName(QStringLiteral("Stampac"));
    Papir = new QComboBox(spec);
    Papir->setObjectName(QStringLiteral("Papir"));
    specForm->addRow(QStringLiteral("Štampač:"), Stampac);
    specForm->addRow(QStringLiteral("Papir za štampu:"), Papir);
    right->addWidget(spec);

    auto* vir = new QGroupBox(QStringLiteral("Virmana: "), p);
    auto* virForm = new QFormLayout(vir);
    StampacVirTip = new QComboBox(vir);
    StampacVirTip->setObjectName(QStringLiteral("StampacVirTip"));
    // The position of an item is what gets saved. Currentoptions stores it as PrinterVirTip, and
    // applyOptions restores it by index, so 0 means the matrix printer and 1 the laser printer.
    // Reordering these two items changes the meaning of options already saved.
    StampacVirTip->addItems({QStringLiteral("Matrični štampač"), QStringLiteral("Laserski štampač")});
    StampacVir = new QComboBox(vir);
    StampacVir->setObjectName(QStringLiteral("StampacVir"));
    BrKopijaVir = integerEdit(vir, "BrKopijaVir", 2);
    virForm->addRow(QStringLiteral("Vrsta štampača"), StampacVirTip);
    virForm->addRow(QStringLiteral("Štampač:"), StampacVir);
    virForm->addRow(QStringLiteral("Broj kopija: "), BrKopijaVir);
    right->addWidget(vir);

    auto* bkp = new QGroupBox(QStringLiteral("Rezervna kopija baze"), p);
    auto* bkpLay = new QVBoxLayout(bkp);
    auto* bkpForm = new QFormLayout;
    // The starting maximum of 20 copies is what BackupNowClick and RestoreBackupClick pass on,
    // unless the saved options change it.
    MaxBkpBaza = integerEdit(bkp, "MaxBkpBaza", 20);
    bkpForm->addRow(QStringLiteral("Maksimalan broj kopija:"), MaxBkpBaza);
    bkpLay->addLayout(bkpForm);
    BackupNow = new QPushButton(QStringLiteral("Napravi rezervnu kopiju baze"), bkp);
    BackupNow->setObjectName(QStringLiteral("BackupNow"));
    RestoreBackup = new QPushButton(QStringLiteral("Vrati rezervnu kopiju"), bkp);
    RestoreBackup->setObjectName(QStringLiteral("RestoreBackup"));
    ProveriBazu = new QPushButton(QStringLiteral("Proveri bazu"), bkp);
    ProveriBazu->setObjectName(QStringLiteral("ProveriBazu"));
    bkpLay->addWidget(BackupNow);
    bkpLay->addWidget(RestoreBackup);
    bkpLay->addWidget(ProveriBazu);
    right->addWidget(bkp);
    right->addStretch(1);

    grid->addLayout(left, 0, 0);
    grid->addLayout(right, 0, 1);
    grid->setColumnStretch(0, 3);
    grid->setColumnStretch(1, 2);

    // All three printer combos share one handler. QComboBox::activated fires only on a person's
    // choice, not on setCurrentIndex. That lets applyOptions set the indices quietly and then run
    // StampacChange once itself.
    for (QComboBox* c : {Stampac, StampacVir, StampacVirTip})
        connect(c, &QComboBox::activated, this, guarded([this] { StampacChange(); }));
    // Papir has its own handler, which only records the chosen paper's name.
    connect(Papir, &QComboBox::activated, this, guarded([this] { PapirChange(); }));
    connect(BackupNow, &QPushButton::clicked, this, guarded([this] { BackupNowClick(); }));
    connect(RestoreBackup, &QPushButton::clicked, this, guarded([this] { RestoreBackupClick(); }));
    connect(ProveriBazu, &QPushButton::clicked, this, guarded([this] { ProveriBazuClick(); }));
}

namespace {
// A saved index outside the list is ignored; the combo keeps what it had.
void selectIndex(QComboBox* c, int index) {
    // With three printers listed, a saved index of 5 or -1 leaves the current choice as it was.
    if (index >= 0 && index < c->count())
        c->setCurrentIndex(index);
}
} // namespace

// Copies the saved options into the members and widgets. The order of the printer steps matters.
// Stampac must be selected before StampacChange refills Papir. Papir can only be selected after
// that refill. PapirChange then records the paper.
void TPocetna::applyOptions(const platform::Options& o) {
    IdFirmeDef = o.IdFirmeDef;
    DashboardFirmaId = o.DashboardFirmaId;
    IdJediniceDef = o.IdJediniceDef;
    idBankaPMDef = o.idBankaPMDef;
    // A size saved on a larger monitor shrinks to this screen, and the window stays on it.
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        // platform::fitWindow turns the saved size, the window's minimum size and the screen's
        // free area into a single rectangle. That rectangle gives both the size and the position.
        const QRect fit = platform::fitWindow(QSize(o.Width, o.Height), minimumSize(), screen->availableGeometry());
        resize(fit.size());
        move(fit.topLeft());
    } else {
        // Without a primary screen, the saved size is only raised to the minimum size, and the
        // position stays as it is.
        resize(std::max(o.Width, minimumWidth()), std::max(o.Height, minimumHeight()));
    }
    BrKopijaVir->setValue(o.BrKopija);
    AutoFil->setChecked(o.AutoFil);
    // The maximized flag is added after the normal size has been set. Leaving the maximized state
    // then returns the window to the saved size.
    if (o.WS)
        setWindowState(windowState() | Qt::WindowMaximized);

    LimitCekaMax->setValue(o.CekLimitMax);
    LimitCekaMin->setValue(o.CekLimitMin);
    selectIndex(Stampac, o.Printer); // without its change handler
    selectIndex(StampacVir, o.PrinterVir);
    selectIndex(StampacVirTip, o.PrinterVirTip);
    BrSpecUPozivu->setChecked(o.BrSpecUPozivu);
    OznakaUPozivu->setChecked(o.OznakaUPozivu);
    KorekcijaDRealizacije->setChecked(o.KorekcijaDRealizacije);
    ProveraBanke->setChecked(o.ProveraBanke);
    SvrhaPl->setText(o.SvrhaPl);
    GrupisanjeSpec->setChecked(o.GrupisanjeSpec);
    DesnaMarigina->setExactValue(o.DesnaMarigina);
    LevaMarigina->setExactValue(o.LevaMarigina);

    // The handler is run by hand because setCurrentIndex does not emit activated. This refills
    // Papir for the selected printer and clears currentPaper.
    StampacChange();
    // When the saved index is past the refilled list, Papir keeps the first paper, which QComboBox
    // selects when it is filled. PapirChange then records that paper. When the list has no papers,
    // the index stays -1 and currentPaper stays empty.
    selectIndex(Papir, o.Papir);
    PapirChange();

    MaxBkpBaza->setValue(o.MaxBkpBaza);
    // A saved 0 or negative number of days becomes 7, the same value the field starts with.
    DaniUpozorenja->setValue(o.DaniUpozorenja < 1 ? 7 : o.DaniUpozorenja);
    setRememberedWidths(o.Kolone); // the lists' columns as the person left them
}

// Reads the window back into an Options value, mirroring applyOptions. It also stores ActivePage,
// which applyOptions does not read.
platform::Options TPocetna::currentOptions() const {
    platform::Options o;
    o.ActivePage = Stranice->currentIndex();
    o.IdFirmeDef = IdFirmeDef;
    o.DashboardFirmaId = DashboardFirmaId;
    o.IdJediniceDef = IdJediniceDef;
    o.idBankaPMDef = idBankaPMDef;
    // While the window is maximized, geometry() is the size of the screen. normalGeometry() is the
    // size it returns to, so that size is saved. WS records the maximized state on its own.
    const QRect normal = isMaximized() ? normalGeometry() : geometry();
    o.Width = normal.width();
    o.Height = normal.height();
    o.BrKopija = BrKopijaVir->value();
    o.AutoFil = AutoFil->isChecked();
    o.WS = isMaximized();
    o.CekLimitMax = LimitCekaMax->value();
    o.CekLimitMin = LimitCekaMin->value();
    // Positions are saved, not printer or paper names. An empty combo saves -1, which selectIndex
    // later ignores.
    o.Printer = Stampac->currentIndex();
    o.PrinterVir = StampacVir->currentIndex();
    o.PrinterVirTip = StampacVirTip->currentIndex();
    o.Papir = Papir->currentIndex();
    o.BrSpecUPozivu = BrSpecUPozivu->isChecked();
    o.OznakaUPozivu = OznakaUPozivu->isChecked();
    o.KorekcijaDRealizacije = KorekcijaDRealizacije->isChecked();
    o.ProveraBanke = ProveraBanke->isChecked();
    o.SvrhaPl = SvrhaPl->text();
    o.GrupisanjeSpec = GrupisanjeSpec->isChecked();
    o.DesnaMarigina = DesnaMarigina->exactValue();
    o.LevaMarigina = LevaMarigina->exactValue();
    o.MaxBkpBaza = MaxBkpBaza->value();
    o.DaniUpozorenja = DaniUpozorenja->value();
    o.Kolone = rememberedWidths();
    return o;
}

// Runs for Stampac, StampacVir and StampacVirTip alike. A choice in either of the order's combos
// therefore also refills Papir and drops the chosen paper. When Stampac has no selection, the
// printer falls back to printers_.defaultName().
void TPocetna::StampacChange() {
    // Always the printer of Stampac, whichever of the three combos changed.
    const int i = Stampac->currentIndex();
    currentPrinter = i < 0 ? printers_.defaultName() : Stampac->itemText(i);
    Papir->clear();
    Papir->addItems(printers_.papers(currentPrinter));
    currentPaper.clear();
}

// Papir's index is -1 only when the list is empty. In that case currentPaper stays as
// StampacChange cleared it.
void TPocetna::PapirChange() {
    // With no paper to apply the printer keeps its own.
    if (Papir->currentIndex() >= 0)
        currentPaper = Papir->currentText();
}

void TPocetna::BackupNowClick() {
    // The limit passed on is the value in the field now, not the value last saved. The result's
    // ok() chooses between the message with the path and the error with its reason.
    const store::BackupResult b = store::BackupDatabase(db_, dir_, MaxBkpBaza->value());
    if (b.ok())
        ui_.message(QStringLiteral("Rezervna kopija baze je sačuvana u:\r\n") + b.path);
    else
        ui_.error(QString(), QStringLiteral("Rezervna kopija nije napravljena.\r\n") + b.error);
}

// Each check returns early before anything is restored, in this order: a file was chosen and still
// exists, restoreRefusal returns an empty string, and the person answers Yes. Only then are check_
// and the register touched.
void TPocetna::RestoreBackupClick() {
    const auto chosen = ui_.openFile(QStringLiteral("Izaberite rezervnu kopiju baze"), dir_.backups(),
                                     QStringLiteral("SQLite baza (*.db);;Svi fajlovi (*.*)"));
    // An empty optional means the dialog was cancelled. The existence check also covers a file
    // removed between choosing it and this point.
    if (!chosen || !QFileInfo::exists(*chosen))
        return;
    // A wrong or damaged file must never replace the register.
    if (const QString refusal = store::restoreRefusal(dir_, *chosen); !refusal.isEmpty()) {
        ui_.error(QStringLiteral("Greška"), refusal);
        return;
    }
    if (ui_.ask(QStringLiteral("Vraćanje baze"),
                QStringLiteral("Izabrana rezervna kopija će zameniti trenutnu bazu. Nastaviti?"),
                QMessageBox::Yes | QMessageBox::No, QMessageBox::Warning) != QMessageBox::Yes)
        return;

    // The background check of start-up, if it still runs, lets go of the file first.
    check_.reset();
    // restoreDatabase reports success with an empty string. Any other text is shown as the reason
    // the register was not restored.
    if (const QString err = store::restoreDatabase(dir_, db_, *chosen, MaxBkpBaza->value()); !err.isEmpty()) {
        ui_.error(QStringLiteral("Greška"), QStringLiteral("Baza nije vraćena:\r\n") + err);
        return;
    }
    ui_.info(QString(), QStringLiteral("Baza je uspešno vraćena. Program će se sada zatvoriti. Ponovo ga pokrenite."));
    // The flag is set before close(), so it is already in place while the window shuts down.
    restoreEndsProgram = true;
    close(); // writes the options as at any shut-down
}

void TPocetna::ProveriBazuClick() {
    // integrityReport may throw. The error then goes through store::errorText instead of ending
    // the click.
    try {
        ui_.info(QStringLiteral("Provera baze"), store::integrityReport(db_));
    } catch (const std::exception& e) {
        ui_.error(QStringLiteral("Provera baze"), QStringLiteral("Provera nije uspela:\r\n") + store::errorText(e));
    }
}

} // namespace app
