// The "Pregled" page: the overview of a firm and period, the checks at start-up, the calendar
// and the exports.
#include "app/application.h"
#include "app/duechart.h"
#include "app/listview.h"
#include "app/pocetna.h"
#include "store/backup.h"
#include "store/errors.h"
#include "app/ui.h"
#include "dialogs/combos.h"
#include "exchange/exports.h"
#include "overview/dashboard.h"
#include "overview/kalendar_ui.h"

#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QProgressDialog>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QStatusBar>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace app {

// Builds TabSheet7 from top to bottom. First comes the header, then the firm and period box. Next
// is the fixed-size list beside the stretching chart, and last the status box with the calendar,
// export and refresh buttons.
void TPocetna::buildPregledPage() {
    QWidget* p = TabSheet7;
    auto* lay = new QVBoxLayout(p);

    DashHeader = new QLabel(QStringLiteral("PREGLED STANJA"), p);
    DashHeader->setObjectName(QStringLiteral("DashHeader"));
    DashHeader->setStyleSheet(QStringLiteral("#DashHeader { background-color: #002B5C; color: white; "
                                             "font-weight: bold; padding: 6px; }"));
    lay->addWidget(DashHeader);

    // The firm and the period.
    GroupBox13 = new QGroupBox(QStringLiteral("Pregled podataka izabrane firme"), p);
    GroupBox13->setObjectName(QStringLiteral("GroupBox13"));
    DashFirmaLabel = new QLabel(QStringLiteral("Izaberite firmu:"), GroupBox13);
    DashFirma = new QComboBox(GroupBox13);
    DashFirma->setObjectName(QStringLiteral("DashFirma"));
    DashFirma->setMinimumWidth(300);
    DashPeriodLabel = new QLabel(QStringLiteral("Period dospeća:"), GroupBox13);
    DashPeriodFrom = dialogs::datePicker(GroupBox13, "DashPeriodFrom");
    DashPeriodTo = dialogs::datePicker(GroupBox13, "DashPeriodTo");
    DashApplyPeriod = new QPushButton(QStringLiteral("Primeni period"), GroupBox13);
    DashApplyPeriod->setObjectName(QStringLiteral("DashApplyPeriod"));
    // The firm on one line and the period under it: on one line the drop-down ran under the
    // period's label at 840 px.
    auto* g13 = new QGridLayout(GroupBox13);
    g13->addWidget(DashFirmaLabel, 0, 0);
    // The drop-down spans columns 1 to 5. Column 5 alone stretches, so it absorbs spare width on
    // both rows.
    g13->addWidget(DashFirma, 0, 1, 1, 5);
    g13->addWidget(DashPeriodLabel, 1, 0);
    g13->addWidget(DashPeriodFrom, 1, 1);
    g13->addWidget(new QLabel(QStringLiteral("—"), GroupBox13), 1, 2);
    g13->addWidget(DashPeriodTo, 1, 3);
    g13->addWidget(DashApplyPeriod, 1, 4);
    g13->setColumnStretch(5, 1);
    lay->addWidget(GroupBox13);

    // Step 13: the overview list.
    DashLista = new QTreeWidget(p);
    DashLista->setObjectName(QStringLiteral("DashLista"));
    DashLista->setRootIsDecorated(false);
    DashLista->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DashLista->setSelectionBehavior(QAbstractItemView::SelectRows);
    DashLista->setHeaderLabels({QStringLiteral("Pokazatelj"), QStringLiteral("Vrednost")});
    // The values are amounts and counts: 150 px holds "99.999.999,99 RSD", and the chart takes
    // the rest of the width beside the list, so that every figure and the chart show at 840×600.
    DashLista->setColumnWidth(0, 335);
    DashLista->setColumnWidth(1, 150);
    DashLista->setStyleSheet(QString::fromLatin1(kTreeGridStyle));
    DashLista->setUniformRowHeights(true);
    DashLista->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    DashLista->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    DashLista->header()->setStretchLastSection(false);
    // The fixed width is the two columns plus the frame on each side. With a frame of 1 px that is
    // 335 + 150 + 2 = 487 px.
    DashLista->setFixedWidth(335 + 150 + 2 * DashLista->frameWidth());
    DashLista->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // Ctrl+C and remembered widths; not sorted: its rows are a fixed set of figures under a
    // heading, counts and amounts side by side in one column.
    addListTools(DashLista, -1, false);

    DashChart = new DueChart(p);
    auto* middle = new QHBoxLayout;
    // AlignTop keeps the fixed-height list at the top. Stretch factor 1 gives the chart all the
    // remaining width.
    middle->addWidget(DashLista, 0, Qt::AlignTop);
    middle->addWidget(DashChart, 1);
    lay->addLayout(middle, 1);

    GroupBox14 = new QGroupBox(QStringLiteral("Status baze"), p);
    GroupBox14->setObjectName(QStringLiteral("GroupBox14"));
    GroupBox14->setMinimumHeight(52);
    DashBaze = new QLabel(QStringLiteral("Podaci će biti učitani pri otvaranju pregleda."), GroupBox14);
    DashBaze->setObjectName(QStringLiteral("DashBaze"));
    DashBaze->setFixedWidth(245); // step 4
    DashBaze->setWordWrap(true);

    // The design's export buttons stay hidden; their actions are in IzvozMeni.
    DashExportCSV = new QPushButton(QStringLiteral("CSV"), GroupBox14);
    DashExportPDF = new QPushButton(QStringLiteral("PDF"), GroupBox14);
    DashExportXLSX = new QPushButton(QStringLiteral("Excel"), GroupBox14);
    for (QPushButton* b : {DashExportCSV, DashExportPDF, DashExportXLSX})
        b->hide();

    // Added in code: the calendar and the export menu.
    KalendarDospeca = new QPushButton(QStringLiteral("Kalendar dospeća"), GroupBox14);
    KalendarDospeca->setObjectName(QStringLiteral("KalendarDospeca"));
    KalendarDospeca->setToolTip(QStringLiteral("Pregled čekova po datumima dospeća"));
    KalendarDospeca->setStatusTip(KalendarDospeca->toolTip());
    KalendarDospeca->setFixedSize(125, 25);
    IzvozMeni = new QMenu(this);
    IzvozMeni->setObjectName(QStringLiteral("IzvozMeni"));
    IzvozMeni->addAction(QStringLiteral("Izvoz u Excel"), this, guarded([this] { DashExportXLSXClick(); }));
    IzvozMeni->addAction(QStringLiteral("Izvoz u CSV"), this, guarded([this] { DashExportCSVClick(); }));
    IzvozMeni->addAction(QStringLiteral("Izvoz u PDF"), this, guarded([this] { DashExportPDFClick(); }));
    Izvoz = new QPushButton(QStringLiteral("Izvoz podataka"), GroupBox14);
    Izvoz->setObjectName(QStringLiteral("Izvoz"));
    Izvoz->setFixedSize(140, 25);
    // A right click opens IzvozMeni where the click was made, through customContextMenuRequested.
    // A left click opens it under the button, through IzvozClick.
    Izvoz->setContextMenuPolicy(Qt::CustomContextMenu);
    DashRefresh = new QPushButton(QStringLiteral("Osveži podatke"), GroupBox14);
    DashRefresh->setObjectName(QStringLiteral("DashRefresh"));

    auto* g = new QHBoxLayout(GroupBox14);
    g->setContentsMargins(10, 16, 10, 6);
    g->addWidget(DashBaze);
    g->addStretch(1);
    g->addWidget(KalendarDospeca);
    g->addSpacing(10);
    g->addWidget(Izvoz);
    g->addSpacing(10);
    g->addWidget(DashRefresh);
    lay->addWidget(GroupBox14);

    // currentIndexChanged also fires on changes made in code. UcitajFirmePregleda blocks it while
    // filling, so a reload refreshes the overview only once.
    connect(DashFirma, &QComboBox::currentIndexChanged, this, guarded([this] { DashFirmaChange(); }));
    connect(DashApplyPeriod, &QPushButton::clicked, this, guarded([this] { DashApplyPeriodClick(); }));
    // Every change of either date runs the same check and refresh as the button.
    for (QDateEdit* d : {DashPeriodFrom, DashPeriodTo})
        connect(d, &QDateEdit::dateChanged, this, guarded([this] { DashApplyPeriodClick(); }));
    connect(DashRefresh, &QPushButton::clicked, this, guarded([this] { DashRefreshClick(); }));
    connect(Izvoz, &QPushButton::clicked, this, [this] { IzvozClick(); });
    connect(Izvoz, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) { IzvozMeni->popup(Izvoz->mapToGlobal(pos)); });
    connect(KalendarDospeca, &QPushButton::clicked, this, guarded([this] { KalendarDospecaClick(); }));
    // A clicked bar opens the calendar on that bar's day.
    connect(DashChart, &DueChart::barClicked, this, [this](const QDate& day) { runGuarded([&] { openCalendar(day); }); });
}

void TPocetna::UcitajFirmePregleda() {
    const std::vector<reg::ComboEntry> firms = overview::dashboardFirms(db());
    {
        // The blocker lasts to the closing brace. Turning updates off spares a repaint for each
        // item while the combo is filled.
        const QSignalBlocker block(DashFirma);
        DashFirma->setUpdatesEnabled(false);
        dialogs::fillCombo(DashFirma, firms, false);
        // The firm saved as DashboardFirmaId is looked up among the loaded firms by
        // overview::dashboardFirmIndex.
        DashFirma->setCurrentIndex(overview::dashboardFirmIndex(firms, DashboardFirmaId));
        DashFirma->setUpdatesEnabled(true);
    }
    OsveziPregled();
}

// The firm is the selected item's data, or -1 when nothing is selected. Storing it back in
// DashboardFirmaId is what lets currentOptions save it.
void TPocetna::OsveziPregled() {
    const int i = DashFirma->currentIndex();
    const int firm = i >= 0 && i < DashFirma->count() ? DashFirma->itemData(i).toInt() : -1;
    DashboardFirmaId = firm;
    const QDate today = QDate::currentDate();
    try {
        const overview::DashboardFigures f =
            overview::loadDashboard(db(), firm, today, DashPeriodFrom->date(), DashPeriodTo->date());
        // Updates are turned off while the list is cleared and refilled. They are turned back on
        // on the normal path and in the catch, so an error never leaves the list frozen.
        DashLista->setUpdatesEnabled(false);
        DashLista->clear();
        // A register without cheques, whose figures are all nothing, says what to do first instead.
        auto rows = overview::firstStepsRows(overview::loadFirstSteps(db()));
        if (rows.empty())
            rows = overview::dashboardRows(f, DashPeriodFrom->date(), DashPeriodTo->date());
        for (const auto& [indicator, value] : rows)
            DashLista->addTopLevelItem(new QTreeWidgetItem({indicator, value}));
        DashLista->setUpdatesEnabled(true);
        // Runs after the rows are in, because the height depends on their count.
        fitDashListHeight();
        DashChart->setBars(overview::loadDueBars(db(), firm, today), today);
        DashBaze->setText(overview::refreshedText(QDateTime::currentDateTime()));
    } catch (const std::exception& e) {
        DashLista->setUpdatesEnabled(true);
        DashBaze->setText(QStringLiteral("Dashboard nije moguće učitati: ") + store::errorText(e));
    }
}

// The list is as high as its rows: every figure shows without scrolling.
void TPocetna::fitDashListHeight() {
    // Height is the header plus rows times the row height plus both frames. With 12 rows of 20 px,
    // a 24 px header and a 1 px frame, that is 24 + 240 + 2 = 266 px. An empty list keeps the
    // height it had.
    const int rows = DashLista->topLevelItemCount();
    if (rows == 0)
        return;
    // When the view reports no height for row 0, the font height plus 4 px stands in for it.
    const int row = DashLista->sizeHintForRow(0) > 0 ? DashLista->sizeHintForRow(0) : DashLista->fontMetrics().height() + 4;
    const int header = DashLista->header()->sizeHint().height();
    DashLista->setFixedHeight(header + rows * row + 2 * DashLista->frameWidth());
}

void TPocetna::DashFirmaChange() { OsveziPregled(); }

void TPocetna::DashRefreshClick() { OsveziPregled(); }

void TPocetna::DashApplyPeriodClick() {
    // A start date after the end date only warns, and the overview is not reloaded. This also
    // applies to a date changed through dateChanged.
    if (DashPeriodTo->date() < DashPeriodFrom->date()) {
        ui().warning(QStringLiteral("Period"), QStringLiteral("Početni datum ne može biti posle krajnjeg datuma."));
        return;
    }
    // Until startedUp_ is set, changes of the period are only checked and do not load the
    // overview.
    if (startedUp_)
        OsveziPregled();
}

// The menu opens at the button's lower-left corner.
void TPocetna::IzvozClick() { IzvozMeni->popup(Izvoz->mapToGlobal(QPoint(0, Izvoz->height()))); }

// When the quick check failed, only the error shows and no full check starts. Otherwise the full
// check is created in check_ with a callback for its result. QueuedConnection posts the result
// into this window's event loop, so ShowStartupCheck runs there. The result r is copied into the
// posted call.
void TPocetna::AutomatskaProveraBaze() {
    const QString caption = QStringLiteral("Provera baze");
    // The quick check ran when start-up opened the register, before anything could change it.
    if (quickCheckFailed_) {
        ui().error(caption, QStringLiteral("Automatska provera je pronašla problem:\r\n") + quickCheckSummary_ +
                                QStringLiteral("\r\n\r\nRezervna kopija pri pokretanju nije napravljena, da oštećena "
                                               "baza ne bi potisnula ispravne kopije. Vratite rezervnu kopiju "
                                               "(Opcije → Vrati rezervnu kopiju)."));
        return;
    }
    // The full check on a connection of its own; a write of this window stops it for a while.
    check_ = std::make_unique<overview::StartupCheck>(db().path(), [this](const overview::StartupCheckResult& r) {
        QMetaObject::invokeMethod(this, [this, r] { runGuarded([&] { ShowStartupCheck(r); }); }, Qt::QueuedConnection);
    });
    // The busy handler interrupts the check only while check_ holds one. After check_.reset() in
    // RestoreBackupClick it does nothing.
    db().setOnBusy([this] {
        if (check_)
            check_->interrupt();
    });
}

void TPocetna::ShowStartupCheck(const overview::StartupCheckResult& r) {
    const QString caption = QStringLiteral("Provera baze");
    // A failure of the check itself ends the method; none of the other messages show.
    if (!r.failure.isEmpty()) {
        ui().error(caption, QStringLiteral("Automatska provera baze nije uspela:\r\n") + store::errorText(r.failure));
        return;
    }
    // Anything other than the exact text "ok" counts as a problem. Up to three messages can then
    // follow one another: integrity, records without a firm or bank, and returns without a cheque.
    if (r.integrity != QLatin1String("ok"))
        // Hundreds of lines for a badly damaged register: the first few and the count.
        ui().error(caption, QStringLiteral("Automatska provera je pronašla problem:\r\n") +
                                store::parseCheck(r.integrity).summary());
    if (r.orphans > 0)
        ui().warning(caption, QStringLiteral("Automatska provera je pronašla zapise bez povezane firme ili banke."
                                             "\r\nOtvorite Opcije → Proveri bazu za detaljan izveštaj."));
    if (r.orphanReturns > 0)
        ui().warning(caption, QStringLiteral("Automatska provera je pronašla zapise povrata bez postojećeg čeka."
                                             "\r\nOtvorite Opcije → Proveri bazu za detaljan izveštaj."));
}

void TPocetna::UpozorenjeODospecu() {
    try {
        // The horizon is the value in the options field now. Empty text means nothing is due, so
        // no message shows. A failure goes to the status bar instead of a dialog.
        const int days = DaniUpozorenja->value();
        const QString text = overview::dueWarningText(overview::loadDueWarning(db(), QDate::currentDate(), days), days);
        if (!text.isEmpty())
            ui().warning(QStringLiteral("Upozorenje o dospeću"), text);
    } catch (const std::exception& e) {
        StatusBar1->showMessage(QStringLiteral("Upozorenje o dospeću nije moguće učitati: ") + store::errorText(e));
    }
}

void TPocetna::KalendarDospecaClick() { openCalendar(); }

void TPocetna::openCalendar(const QDate& day) {
    try {
        // Called first inside the try, so anything it throws is reported as the calendar not
        // opening.
        db().conn();
        overview::TKalendarForm dlg(db(), this);
        dlg.FillFirms();
        // The default, invalid day leaves the calendar's own day in place. A day from a chart bar
        // selects that day.
        if (day.isValid())
            dlg.setDay(day);
        dlg.Refresh();
        ui().exec(dlg);
    } catch (const std::exception& e) {
        ui().error(QStringLiteral("Kalendar dospeća"),
                   QStringLiteral("Kalendar nije moguće otvoriti: ") + store::errorText(e));
    }
}

// What tells the three exports apart in the window.
struct ExportKind {
    QString filter;  // of the save dialog
    QString suffix;  // the default extension
    QString prefix;  // of the proposed name, before the stamp
    QString saved;   // the information after a successful export
    QString failed;  // the lead-in of the error
};

// The save dialog, the writer behind a progress window when it takes longer than half a
// second, then the message. A cancelled export leaves nothing behind and says nothing.
void TPocetna::runExport(const ExportKind& kind,
                         const std::function<exchange::ExportResult(std::optional<int>, const QString&,
                                                                     const exchange::Progress&)>& write) {
    // The proposed name is the program's folder, then the prefix, a stamp in yyyyMMdd-HHmm form
    // and the suffix, as in cekovi-<stamp>.xlsx.
    const QString proposed = dir_.dir() + QLatin1Char('/') + kind.prefix +
                             QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmm")) + QLatin1Char('.') +
                             kind.suffix;
    const auto path = ui().saveFile(QStringLiteral("Sačuvaj izvoz"), proposed, kind.filter, kind.suffix);
    if (!path)
        return;
    const int i = DashFirma->currentIndex();
    // The firm is chosen the same way as in OsveziPregled: item data, or -1 without a selection.
    const int firm = i >= 0 && i < DashFirma->count() ? DashFirma->itemData(i).toInt() : -1;
    try {
        QProgressDialog progress(QStringLiteral("Izvoz u toku…"), QStringLiteral("Prekini"), 0, 100, this);
        progress.setWindowTitle(QStringLiteral("Izvoz"));
        progress.setWindowModality(Qt::WindowModal);
        // The progress window appears only when the export lasts longer than 500 ms. Autoreset and
        // autoclose are off, so reaching 100 does not hide it before the writer returns. It is
        // closed explicitly after the writer returns.
        progress.setMinimumDuration(500);
        progress.setAutoReset(false);
        progress.setAutoClose(false);
        progress.setValue(0);
        int shown = 0;
        const exchange::Progress onProgress = [&](int done, int total) {
            // A step of the bar at most once per percent: every step lets the window paint.
            const int percent = total > 0 ? static_cast<int>(100LL * done / total) : 100;
            if (percent != shown) {
                shown = percent;
                progress.setValue(percent);
            }
            return !progress.wasCanceled();
        };
        const exchange::ExportResult result = write(firm, *path, onProgress);
        progress.close();
        // A cancelled export shows no message.
        if (result == exchange::ExportResult::Cancelled)
            return;
        QString text = kind.saved + QStringLiteral("\r\n") + QDir::toNativeSeparators(*path);
        // SavedTextsCut still counts as saved; only the note about shortened cells is added.
        if (result == exchange::ExportResult::SavedTextsCut)
            text += QStringLiteral("\r\n\r\nNeki tekstovi su duži od 32.767 znakova, koliko Excel prima u jednoj "
                                   "ćeliji, pa su u fajlu skraćeni.");
        ui().info(QStringLiteral("Izvoz"), text);
    } catch (const std::exception& e) {
        ui().error(QStringLiteral("Izvoz"), kind.failed + QStringLiteral("\r\n") + store::errorText(e));
    }
}

void TPocetna::DashExportXLSXClick() {
    runExport({QStringLiteral("Excel radna sveska (*.xlsx)"), QStringLiteral("xlsx"), QStringLiteral("cekovi-"),
               QStringLiteral("Excel fajl je sačuvan u:"), QStringLiteral("XLSX fajl nije moguće sačuvati:")},
              [this](std::optional<int> firm, const QString& path, const exchange::Progress& progress) {
                  return exchange::SnimiXLSX(db(), firm, path, QDateTime::currentDateTime(), progress);
              });
}

void TPocetna::DashExportCSVClick() {
    runExport({QStringLiteral("CSV za Excel (*.csv)"), QStringLiteral("csv"), QStringLiteral("cekovi-"),
               QStringLiteral("Lista čekova je sačuvana u:"), QStringLiteral("CSV fajl nije moguće sačuvati:")},
              [this](std::optional<int> firm, const QString& path, const exchange::Progress& progress) {
                  return exchange::SnimiCSV(db(), firm, path, progress);
              });
}

void TPocetna::DashExportPDFClick() {
    // The firm's name is read at click time and is empty without a selection. It is captured by
    // value and passed to SnimiPDF beside the firm id.
    const QString firma = DashFirma->currentIndex() >= 0 ? DashFirma->currentText() : QString();
    runExport({QStringLiteral("PDF dokument (*.pdf)"), QStringLiteral("pdf"), QStringLiteral("pregled-cekova-"),
               QStringLiteral("PDF pregled je sačuvan u:"), QStringLiteral("PDF fajl nije moguće sačuvati:")},
              [this, firma](std::optional<int> firm, const QString& path, const exchange::Progress& progress) {
                  return exchange::SnimiPDF(db(), firm, firma, path, progress);
              });
}

} // namespace app
