// The "Pregled" page: the overview of a firm and period.
#include "app/application.h"
#include "app/pocetna.h"

#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace app {

void TPocetna::buildPregledPage() {
    QWidget* p = TabSheet7;
    auto* lay = new QVBoxLayout(p);

    GroupBox14 = new QGroupBox(QStringLiteral("Status baze"), p);
    GroupBox14->setObjectName(QStringLiteral("GroupBox14"));
    GroupBox14->setMinimumHeight(52);
    DashBaze = new QLabel(GroupBox14);
    DashBaze->setObjectName(QStringLiteral("DashBaze"));
    DashBaze->setGeometry(10, 20, 245, 20); // step 4: 245 wide

    // The design's export buttons stay hidden; their actions are in IzvozMeni.
    DashExportCSV = new QPushButton(QStringLiteral("CSV"), GroupBox14);
    DashExportPDF = new QPushButton(QStringLiteral("PDF"), GroupBox14);
    DashExportXLSX = new QPushButton(QStringLiteral("Excel"), GroupBox14);
    for (QPushButton* b : {DashExportCSV, DashExportPDF, DashExportXLSX})
        b->hide();

    // Added in code: the calendar and the export menu, anchored top-right.
    KalendarDospeca = new QPushButton(QStringLiteral("Kalendar dospeća"), GroupBox14);
    KalendarDospeca->setObjectName(QStringLiteral("KalendarDospeca"));
    KalendarDospeca->setToolTip(QStringLiteral("Pregled čekova po datumima dospeća"));
    KalendarDospeca->setStatusTip(KalendarDospeca->toolTip());
    KalendarDospeca->setFixedSize(125, 25);
    IzvozMeni = new QMenu(this);
    IzvozMeni->setObjectName(QStringLiteral("IzvozMeni"));
    IzvozMeni->addAction(QStringLiteral("Izvoz u Excel"), this, guarded([this] { IzvozExcelClick(); }));
    IzvozMeni->addAction(QStringLiteral("Izvoz u CSV"), this, guarded([this] { IzvozCSVClick(); }));
    IzvozMeni->addAction(QStringLiteral("Izvoz u PDF"), this, guarded([this] { IzvozPDFClick(); }));
    Izvoz = new QPushButton(QStringLiteral("Izvoz podataka"), GroupBox14);
    Izvoz->setObjectName(QStringLiteral("Izvoz"));
    Izvoz->setFixedSize(140, 25);
    connect(Izvoz, &QPushButton::clicked, this,
            [this] { IzvozMeni->popup(Izvoz->mapToGlobal(QPoint(0, Izvoz->height()))); });
    connect(KalendarDospeca, &QPushButton::clicked, this, guarded([this] { KalendarDospecaClick(); }));

    auto* g = new QHBoxLayout(GroupBox14);
    g->setContentsMargins(10, 16, 10, 6);
    g->addWidget(DashBaze);
    g->addStretch(1);
    g->addWidget(KalendarDospeca);
    g->addSpacing(10);
    g->addWidget(Izvoz);
    lay->addWidget(GroupBox14);

    auto* period = new QHBoxLayout;
    DashPeriodFrom = new QDateEdit(p);
    DashPeriodFrom->setObjectName(QStringLiteral("DashPeriodFrom"));
    DashPeriodTo = new QDateEdit(p);
    DashPeriodTo->setObjectName(QStringLiteral("DashPeriodTo"));
    for (QDateEdit* d : {DashPeriodFrom, DashPeriodTo}) {
        d->setDisplayFormat(QStringLiteral("dd.MM.yyyy."));
        d->setCalendarPopup(true);
    }
    period->addWidget(new QLabel(QStringLiteral("Period od:"), p));
    period->addWidget(DashPeriodFrom);
    period->addWidget(new QLabel(QStringLiteral("do"), p));
    period->addWidget(DashPeriodTo);
    period->addStretch(1);
    lay->addLayout(period);

    // Step 13: the overview list.
    DashLista = new QTreeWidget(p);
    DashLista->setObjectName(QStringLiteral("DashLista"));
    DashLista->setRootIsDecorated(false);
    DashLista->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DashLista->setSelectionBehavior(QAbstractItemView::SelectRows);
    DashLista->setHeaderLabels({QStringLiteral("Pokazatelj"), QStringLiteral("Vrednost")});
    DashLista->setColumnWidth(0, 300);
    DashLista->setColumnWidth(1, 430);
    DashLista->setStyleSheet(QStringLiteral("QTreeView::item { border: 1px solid #d0d0d0; }"));
    lay->addWidget(DashLista, 1);
}

// The overview, the checks at start-up, the calendar and the exports come with their own work.
void TPocetna::UcitajFirmePregleda() {}
void TPocetna::AutomatskaProveraBaze() {}
void TPocetna::UpozorenjeODospecu() {}
void TPocetna::KalendarDospecaClick() {}
void TPocetna::IzvozExcelClick() {}
void TPocetna::IzvozCSVClick() {}
void TPocetna::IzvozPDFClick() {}

} // namespace app
