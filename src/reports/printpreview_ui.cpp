#include "reports/printpreview_ui.h"

#include "app/ui.h"
#include "reports/nalog.h"

#include <QEvent>
#include <QGraphicsView>
#include <QGuiApplication>
#include <QScrollBar>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QScreen>
#include <QSlider>
#include <QSpinBox>
#include <QVBoxLayout>

namespace reports {

namespace {
constexpr int kWidth = 896;
constexpr int kHeight = 662;
constexpr int kTopBar = 40;

// The paper of a layout without margins.
QPageLayout paperOnly(const QPageLayout& layout) {
    return QPageLayout(layout.pageSize(), layout.orientation(), QMarginsF(0, 0, 0, 0));
}
} // namespace

TPrintPreview::TPrintPreview(const PreparedReport& report, QWidget* parent)
    : QDialog(parent), m_report(report), m_printer(std::make_unique<QPrinter>(QPrinter::ScreenResolution)) {
    setObjectName(QStringLiteral("TPrintPreview"));
    setWindowTitle(QStringLiteral("Pregled štampe"));
    setMinimumSize(kWidth, kHeight);
    resize(kWidth, kHeight);

    auto* bar = new QWidget(this);
    bar->setFixedHeight(kTopBar);
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(8, 4, 8, 4);
    row->addWidget(new QLabel(QStringLiteral("Zadate stranice:"), bar));
    PageNumber = new QLineEdit(QStringLiteral("1-1"), bar);
    PageNumber->setObjectName(QStringLiteral("PageNumber"));
    PageNumber->setFixedWidth(120);
    row->addWidget(PageNumber);
    row->addSpacing(12);
    row->addWidget(new QLabel(QStringLiteral("Broj kopija:"), bar));
    Copies = new QSpinBox(bar);
    Copies->setObjectName(QStringLiteral("Copies"));
    Copies->setRange(1, kMaxCopies);
    Copies->setValue(1);
    row->addWidget(Copies);
    row->addSpacing(12);
    row->addWidget(new QLabel(QStringLiteral("Zumiranje:"), bar));
    TrackBar1 = new QSlider(Qt::Horizontal, bar);
    TrackBar1->setObjectName(QStringLiteral("TrackBar1"));
    TrackBar1->setRange(25, 500);
    TrackBar1->setSingleStep(25);
    TrackBar1->setPageStep(25);
    TrackBar1->setValue(100);
    TrackBar1->setFixedWidth(200);
    row->addWidget(TrackBar1);
    Label4 = new QLabel(QStringLiteral("100%"), bar);
    Label4->setObjectName(QStringLiteral("Label4"));
    Label4->setMinimumWidth(40);
    QPalette purple = Label4->palette();
    purple.setColor(QPalette::WindowText, QColor(0x80, 0x00, 0x80));
    Label4->setPalette(purple);
    row->addWidget(Label4);
    row->addStretch(1);
    bip = new QPushButton(QStringLiteral("Štampaj"), bar);
    bip->setObjectName(QStringLiteral("bip"));
    row->addWidget(bip);

    // The preview paints through a PDF-format printer of the report's paper: the pictures it
    // shows are the pages exactly as they are printed, whatever printers are installed.
    m_printer->setOutputFormat(QPrinter::PdfFormat);
    m_printer->setPageLayout(paperOnly(report.layout()));
    m_printer->setFullPage(true);
    m_printer->setDocName(report.title());
    frPreview1 = new QPrintPreviewWidget(m_printer.get(), this);
    frPreview1->setObjectName(QStringLiteral("frPreview1"));
    frPreview1->installEventFilter(this);

    auto* main = new QVBoxLayout(this);
    main->setContentsMargins(0, 0, 0, 0);
    main->setSpacing(0);
    main->addWidget(bar);
    main->addWidget(frPreview1, 1);

    connect(frPreview1, &QPrintPreviewWidget::paintRequested, this, &TPrintPreview::paintPages);
    connect(TrackBar1, &QSlider::valueChanged, this, &TPrintPreview::TrackBar1Change);
    connect(bip, &QPushButton::clicked, this, &QDialog::accept);

    if (QScreen* screen = parent ? parent->screen() : QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

TPrintPreview::~TPrintPreview() = default;

void TPrintPreview::paintPages(QPrinter* printer) {
    QPainter painter(printer);
    for (int i = 0; i < m_report.pageCount(); ++i) {
        if (i > 0)
            printer->newPage();
        m_report.paintPage(painter, i);
    }
}

void TPrintPreview::applyZoom() {
    frPreview1->setZoomFactor(TrackBar1->value() / 100.0);
}

void TPrintPreview::TrackBar1Change() {
    applyZoom();
    Label4->setText(QStringLiteral("%1%").arg(TrackBar1->value()));
    frPreview1->update();
}

// Zooming keeps the middle of the view where it was; a preview that opens shows the heading of
// page 1 instead.
void TPrintPreview::showTopOfFirstPage() {
    frPreview1->setCurrentPage(1);
    if (auto* view = frPreview1->findChild<QGraphicsView*>())
        view->verticalScrollBar()->setValue(view->verticalScrollBar()->minimum());
}

void TPrintPreview::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (TrackBar1->value() != 100)
        TrackBar1->setValue(100); // also writes Label4
    else
        applyZoom();
    showTopOfFirstPage();
}

bool TPrintPreview::eventFilter(QObject* watched, QEvent* event) {
    if (watched == frPreview1 && event->type() == QEvent::Resize)
        applyZoom();
    return QDialog::eventFilter(watched, event);
}

void QtReportPrinter::print(const PreparedReport& report, const QString& printerName, const std::vector<int>& pages,
                            int copies) {
    if (QPrinterInfo::availablePrinters().isEmpty())
        throw ReportError(QStringLiteral("Nije instaliran nijedan štampač."));
    if (!printerName.isEmpty() && !QPrinterInfo::availablePrinterNames().contains(printerName))
        throw ReportError(QStringLiteral("Štampač „%1“ nije instaliran.").arg(printerName));

    QPrinter printer(QPrinter::HighResolution);
    if (!printerName.isEmpty())
        printer.setPrinterName(printerName);
    printer.setDocName(report.title().isEmpty() ? QStringLiteral("KVARTON") : report.title());
    // The pages paint their own margins from the paper's corner.
    if (!printer.setPageLayout(paperOnly(report.layout())))
        printer.setPageLayout(report.layout());
    printer.setFullPage(true);
    printer.setCopyCount(1); // the copies are the pages sent again, collated

    const QString name = printer.printerName();
    QPainter painter;
    if (!painter.begin(&printer))
        throw ReportError(QStringLiteral("Štampanje na štampaču „%1“ nije moguće započeti.").arg(name));
    bool first = true;
    for (int c = 0; c < copies; ++c) {
        for (const int page : pages) {
            if (page < 1 || page > report.pageCount())
                continue;
            if (!first && !printer.newPage()) {
                painter.end();
                throw ReportError(QStringLiteral("Štampanje na štampaču „%1“ nije uspelo.").arg(name));
            }
            first = false;
            report.paintPage(painter, page - 1);
        }
    }
    if (!painter.end() || printer.printerState() == QPrinter::Error)
        throw ReportError(QStringLiteral("Štampanje na štampaču „%1“ nije uspelo.").arg(name));
}

bool previewAndPrint(app::Ui& ui, QWidget* parent, const PreparedReport& report, ReportPrinter& printer,
                     const QString& printerName, int initialCopies) {
    TPrintPreview dialog(report, parent);
    dialog.PageNumber->setText(QStringLiteral("1-%1").arg(report.pageCount()));
    dialog.Copies->setValue(std::clamp(initialCopies, 1, kMaxCopies));
    if (ui.exec(dialog) != QDialog::Accepted)
        return false;
    const QString text = dialog.PageNumber->text();
    const auto pages = parsePageRange(text, report.pageCount());
    if (!pages) {
        ui.warning(QString(), QStringLiteral("Neispravno zadate stranice: %1").arg(text));
        return false;
    }
    printer.print(report, printerName, *pages, dialog.Copies->value());
    return true;
}

} // namespace reports
