/*
 * Shows a prepared report's pages for preview and prints them, or saves the chosen ones as PDF.
 * PagesView stacks the pages vertically at the screen's resolution times the zoom. It paints each
 * page through PreparedReport::paintPage into images: a single image when that fits
 * kWholePageBytes, tiles otherwise. The images are kept in a most-recent-first list capped at
 * kKeptBytes. TPrintPreview holds the page range, the copies and the zoom, and ends with Accepted
 * for printing or kSavePdf. previewAndPrint reads those values and runs the PDF writer or a
 * ReportPrinter through runPrintJob. Afterwards it drops the report's lazily laid-out documents.
 */
#include "reports/printpreview_ui.h"

#include "app/ui.h"
#include "platform/rawprint.h"
#include "reports/nalog.h"
#include "reports/printprogress_ui.h"

#include <QEvent>
#include <QGuiApplication>
#include <QPaintEvent>
#include <QScrollBar>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QScreen>
#include <QSlider>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QDir>
#include <QVBoxLayout>
#include <cmath>

namespace reports {

namespace {
constexpr int kWidth = 896;
constexpr int kHeight = 662;
// Fixed height of the toolbar row above the pages.
constexpr int kTopBar = 40;

// The paper of a layout without margins.
QPageLayout paperOnly(const QPageLayout& layout) {
    // Keeps the paper size and orientation but sets every margin to zero.
    return QPageLayout(layout.pageSize(), layout.orientation(), QMarginsF(0, 0, 0, 0));
}
} // namespace

PagesView::PagesView(const PreparedReport& report, QWidget* parent) : QAbstractScrollArea(parent), m_report(report) {
    // The viewport fills itself with the grey set here, which shows between and around the pages.
    viewport()->setAutoFillBackground(true);
    QPalette grey = viewport()->palette();
    grey.setColor(QPalette::Window, QColor(0x9a, 0x9a, 0x9e));
    viewport()->setPalette(grey);
    verticalScrollBar()->setSingleStep(20);
    horizontalScrollBar()->setSingleStep(20);
}

namespace {
constexpr int kGap = 12; // between the pages and around them
}

QSize PagesView::pageSize() const {
    // The full paper in millimetres becomes pixels at the logical DPI times the zoom. For example,
    // 210 mm at 96 DPI and zoom 1 gives 210 / 25.4 * 96 ≈ 793.7, so 794 px. Both sides use the
    // horizontal DPI, and each side is at least 1 px.
    const QSizeF mm = m_report.layout().fullRect(QPageLayout::Millimeter).size();
    const double dpi = logicalDpiX() * m_zoom;
    return QSize(std::max(1, qRound(mm.width() / 25.4 * dpi)), std::max(1, qRound(mm.height() / 25.4 * dpi)));
}

// The height of one page plus the gap below it, which is the vertical step from one page to the
// next.
int PagesView::pitch() const { return pageSize().height() + kGap; }

void PagesView::updateScrollBars() {
    const QSize page = pageSize();
    // The content height is the top gap plus one pitch per page. A range of 0 means everything
    // fits and no scrolling is needed.
    const int height = kGap + pageCount() * pitch();
    const int width = page.width() + 2 * kGap;
    verticalScrollBar()->setRange(0, std::max(0, height - viewport()->height()));
    verticalScrollBar()->setPageStep(viewport()->height());
    horizontalScrollBar()->setRange(0, std::max(0, width - viewport()->width()));
    horizontalScrollBar()->setPageStep(viewport()->width());
}

void PagesView::setZoomFactor(double zoom) {
    // A non-positive or unchanged zoom is ignored, which makes repeated calls cheap.
    if (zoom <= 0 || zoom == m_zoom)
        return;
    // The point at the middle of the view stays there.
    const double oldPitch = pitch();
    // The view's middle is taken in units of pages. Example: scroll 1000, view height 600 and
    // pitch 1100 give 1300 / 1100 ≈ 1.18. At a new pitch of 550 the scroll becomes 1.18 * 550 −
    // 300 = 350.
    const double middle = (verticalScrollBar()->value() + viewport()->height() / 2.0) / oldPitch;
    m_zoom = zoom;
    // The kept images were painted at the old size and are no longer of use.
    forget();
    // The range must be updated before setValue, because the scroll bar clamps the value to its
    // range.
    updateScrollBars();
    verticalScrollBar()->setValue(qRound(middle * pitch() - viewport()->height() / 2.0));
    viewport()->update();
}

int PagesView::currentPage() const {
    if (pageCount() == 0)
        return 0;
    // The page whose band holds the middle of the view, counted from 1. Example: scroll 0, height
    // 600, pitch 1100: 300 − 12 = 288, and 288 / 1100 = 0, so page 1.
    const int middle = verticalScrollBar()->value() + viewport()->height() / 2 - kGap;
    return std::clamp(middle / pitch() + 1, 1, pageCount());
}

void PagesView::setCurrentPage(int page) {
    if (pageCount() == 0)
        return;
    page = std::clamp(page, 1, pageCount());
    // Puts the page's band at the top of the view, leaving the page kGap below the edge.
    verticalScrollBar()->setValue((page - 1) * pitch());
}

QRect PagesView::pageRect(int index0) const {
    const QSize size = pageSize();
    // A page narrower than the view is centred. A wider one starts kGap from the left edge and
    // moves with the horizontal scroll.
    const int left = std::max(kGap, (viewport()->width() - size.width()) / 2) - horizontalScrollBar()->value();
    return QRect(QPoint(left, kGap + index0 * pitch() - verticalScrollBar()->value()), size);
}

namespace {
// The edges of the tiles along one side of a page image of `pixels`, from 0 to `pixels`: every
// `tile` pixels of the view, on the nearest pixel of the image.
std::vector<int> tileEdges(int pixels, int tile, qreal ratio) {
    // Example: 2000 pixels, tile 512, ratio 1.5 give edges 768 and 1536. The next edge, 2304,
    // passes the end, so 2000 closes the list: {0, 768, 1536, 2000}.
    std::vector<int> edges{0};
    for (int k = 1;; ++k) {
        const int edge = qRound(k * tile * ratio);
        if (edge >= pixels)
            break;
        edges.push_back(edge);
    }
    edges.push_back(pixels);
    return edges;
}
} // namespace

// The cut of the pages at this zoom and screen; a new one forgets what was kept.
const PagesView::Grid& PagesView::grid() {
    const QSize size = pageSize();
    const qreal ratio = devicePixelRatioF();
    // The cut is rebuilt only when the page size or the device pixel ratio changes.
    if (size == m_grid.page && ratio == m_grid.ratio)
        return m_grid;
    forget();
    m_grid.page = size;
    m_grid.ratio = ratio;
    const QSize image = size * ratio;
    // Four bytes per RGB32 pixel, computed in qsizetype so large pages do not overflow int.
    if (qsizetype(image.width()) * image.height() * 4 <= kWholePageBytes) {
        m_grid.xs = {0, image.width()};
        m_grid.ys = {0, image.height()};
    } else {
        m_grid.xs = tileEdges(image.width(), kTile, ratio);
        m_grid.ys = tileEdges(image.height(), kTile, ratio);
    }
    return m_grid;
}

void PagesView::forget() {
    // Empties the image list and resets its byte count.
    m_kept.clear();
    m_keptBytes = 0;
}

// The tile of a page, painted unless it is kept; returned as a shared copy, which stays valid
// whatever is dropped later.
QImage PagesView::tile(int index0, int column, int row) {
    // A kept tile is moved to the front and stamped with the current paint, so eviction in this
    // paint passes it over.
    for (auto it = m_kept.begin(); it != m_kept.end(); ++it) {
        if (it->page == index0 && it->column == column && it->row == row) {
            it->paint = m_paint;
            m_kept.splice(m_kept.begin(), m_kept, it);
            return m_kept.front().image;
        }
    }
    const qreal ratio = m_grid.ratio;
    // The edges are inclusive at the bottom-right, so the tile's size is the next edge minus this
    // one.
    const QRect part(QPoint(m_grid.xs[column], m_grid.ys[row]),
                     QPoint(m_grid.xs[column + 1] - 1, m_grid.ys[row + 1] - 1));
    QImage image(part.size(), QImage::Format_RGB32);
    // With the device pixel ratio set, the painter works in logical units and the image draws at
    // its logical size.
    image.setDevicePixelRatio(ratio);
    // The page's painting scales by the resolution of the device: that of the screen at the zoom.
    const double dotsPerMeter = logicalDpiX() * m_zoom / 0.0254;
    image.setDotsPerMeterX(qRound(dotsPerMeter));
    image.setDotsPerMeterY(qRound(dotsPerMeter));
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::TextAntialiasing);
        if (!part.topLeft().isNull())
            painter.translate(-part.left() / ratio, -part.top() / ratio);
        m_report.paintPage(painter, index0);
    }
    ++m_painted;
    m_keptBytes += image.sizeInBytes();
    m_kept.push_front({index0, column, row, image, m_paint});
    // The oldest out, but none this paint uses.
    while (m_keptBytes > kKeptBytes && m_kept.back().paint != m_paint) {
        m_keptBytes -= m_kept.back().image.sizeInBytes();
        m_kept.pop_back();
    }
    // QImage is implicitly shared, so the caller's copy outlives any later eviction.
    return image;
}

QRectF PagesView::tileRect(const QRect& page, int column, int row) const {
    const qreal ratio = m_grid.ratio;
    const QSizeF size((m_grid.xs[column + 1] - m_grid.xs[column]) / ratio,
                      (m_grid.ys[row + 1] - m_grid.ys[row]) / ratio);
    // A page cut into just one image is drawn at the page's top-left as it is.
    if (m_grid.xs.size() == 2 && m_grid.ys.size() == 2)
        return QRectF(page.topLeft(), size);
    // Every tile on whole pixels of the screen, where the whole page's image would have put it
    // (an image at half a pixel goes to the next one, whichever the side of zero).
    const double x = std::floor(page.left() * ratio + 0.5) + m_grid.xs[column];
    const double y = std::floor(page.top() * ratio + 0.5) + m_grid.ys[row];
    return QRectF(QPointF(x / ratio, y / ratio), size);
}

void PagesView::paintEvent(QPaintEvent* event) {
    QPainter painter(viewport());
    const Grid& cut = grid();
    // A new paint number. Tiles stamped with it are not evicted during this paint.
    ++m_paint;
    // What is in sight stays, painted now or not.
    const QRectF view = viewport()->rect();
    // next is saved first because splice moves the element to the front. The walk then goes on
    // from where it was and does not revisit moved tiles.
    for (auto it = m_kept.begin(); it != m_kept.end();) {
        const auto next = std::next(it);
        if (tileRect(pageRect(it->page), it->column, it->row).intersects(view)) {
            it->paint = m_paint;
            m_kept.splice(m_kept.begin(), m_kept, it);
        }
        it = next;
    }
    const int top = verticalScrollBar()->value();
    const QRect dirty = event->rect();
    // Only the pages that reach into the dirty band are taken, by their vertical positions in the
    // content.
    const int first = std::max(0, (top + dirty.top() - kGap) / pitch());
    const int last = std::min(pageCount() - 1, (top + dirty.bottom()) / pitch());
    for (int i = first; i <= last; ++i) {
        const QRect where = pageRect(i);
        if (!where.intersects(dirty))
            continue;
        // The shadow is drawn first, so the page covers all of it except a 3 px edge to the right
        // and below.
        painter.fillRect(where.translated(3, 3), QColor(0x50, 0x50, 0x55)); // shadow
        const QRectF part = where & dirty;
        for (int r = 0; r + 1 < int(cut.ys.size()); ++r) {
            for (int c = 0; c + 1 < int(cut.xs.size()); ++c) {
                const QRectF at = tileRect(where, c, r);
                // Only tiles that meet the dirty part of the page are fetched, and so painted if
                // they are not kept.
                if (at.intersects(part))
                    painter.drawImage(at.topLeft(), tile(i, c, r));
            }
        }
        painter.setPen(QColor(0x30, 0x30, 0x30));
        painter.drawRect(where.adjusted(0, 0, -1, -1));
    }
}

void PagesView::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    // The scroll ranges depend on the viewport's size.
    updateScrollBars();
}

TPrintPreview::TPrintPreview(const PreparedReport& report, QWidget* parent)
    : QDialog(parent), m_report(report) {
    setObjectName(QStringLiteral("TPrintPreview"));
    setWindowTitle(QStringLiteral("Pregled štampe"));
    setMinimumSize(kWidth, kHeight);
    resize(kWidth, kHeight);

    auto* bar = new QWidget(this);
    bar->setFixedHeight(kTopBar);
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(8, 4, 8, 4);
    row->addWidget(new QLabel(QStringLiteral("Zadate stranice:"), bar));
    // A placeholder; previewAndPrint puts in the report's full range before showing the dialog.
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
    // The zoom is in percent; applyZoom divides it by 100.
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
    SacuvajPDF = new QPushButton(QStringLiteral("Sačuvaj PDF…"), bar);
    SacuvajPDF->setObjectName(QStringLiteral("SacuvajPDF"));
    SacuvajPDF->setToolTip(QStringLiteral("Izabrane strane u PDF fajl"));
    SacuvajPDF->setAutoDefault(false); // Enter in the fields prints, as it always did
    row->addWidget(SacuvajPDF);
    bip = new QPushButton(QStringLiteral("Štampaj"), bar);
    bip->setObjectName(QStringLiteral("bip"));
    // With this as the default button, Enter in the fields accepts the dialog, which means
    // printing.
    bip->setDefault(true);
    row->addWidget(bip);

    // The pages as they are printed, at the screen's resolution and the zoom.
    frPreview1 = new PagesView(report, this);
    frPreview1->setObjectName(QStringLiteral("frPreview1"));
    // Lets the dialog see the view's resize events through eventFilter.
    frPreview1->installEventFilter(this);

    auto* main = new QVBoxLayout(this);
    main->setContentsMargins(0, 0, 0, 0);
    main->setSpacing(0);
    main->addWidget(bar);
    main->addWidget(frPreview1, 1);

    connect(TrackBar1, &QSlider::valueChanged, this, &TPrintPreview::TrackBar1Change);
    connect(bip, &QPushButton::clicked, this, &QDialog::accept);
    // A result code of its own, which previewAndPrint tells apart from Accepted.
    connect(SacuvajPDF, &QPushButton::clicked, this, [this] { done(kSavePdf); });

    // Centres the dialog on the parent's screen, or on the primary screen when there is no parent.
    if (QScreen* screen = parent ? parent->screen() : QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

TPrintPreview::~TPrintPreview() = default;

void TPrintPreview::applyZoom() {
    frPreview1->setZoomFactor(TrackBar1->value() / 100.0);
}

void TPrintPreview::TrackBar1Change() {
    applyZoom();
    Label4->setText(QStringLiteral("%1%").arg(TrackBar1->value()));
}

// Zooming keeps the middle of the view where it was; a preview that opens shows the heading of
// page 1 instead.
void TPrintPreview::showTopOfFirstPage() {
    frPreview1->verticalScrollBar()->setValue(0);
}

void TPrintPreview::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // setValue triggers TrackBar1Change only when the value changes, hence the explicit applyZoom
    // when it is already 100.
    if (TrackBar1->value() != 100)
        TrackBar1->setValue(100); // also writes Label4
    else
        applyZoom();
    // Comes after the zoom, because setZoomFactor moves the scroll position to keep the middle in
    // place.
    showTopOfFirstPage();
}

bool TPrintPreview::eventFilter(QObject* watched, QEvent* event) {
    if (watched == frPreview1 && event->type() == QEvent::Resize)
        applyZoom();
    return QDialog::eventFilter(watched, event);
}

namespace {
void checkPrinter(const QString& printerName) {
    // An empty name means the default printer, so only the presence of some printer is checked.
    if (QPrinterInfo::availablePrinters().isEmpty())
        throw ReportError(QStringLiteral("Nije instaliran nijedan štampač."));
    if (!printerName.isEmpty() && !QPrinterInfo::availablePrinterNames().contains(printerName))
        throw ReportError(QStringLiteral("Štampač „%1“ nije instaliran.").arg(printerName));
}
} // namespace

bool QtReportPrinter::prepareJob(const PreparedReport&, const QString& printerName) {
    // Checks only the printer and reports no other reason to decline.
    checkPrinter(printerName);
    return true;
}

bool QtReportPrinter::print(const PreparedReport& report, const QString& printerName, const std::vector<int>& pages,
                            int copies, PrintProgress& progress) {
    checkPrinter(printerName);

    QPrinter printer(QPrinter::HighResolution);
    if (!printerName.isEmpty())
        printer.setPrinterName(printerName);
    const QString title = report.title().isEmpty() ? QStringLiteral("KVARTON") : report.title();
    printer.setDocName(title);
    // The pages paint their own margins from the paper's corner.
    if (!printer.setPageLayout(paperOnly(report.layout())))
        printer.setPageLayout(report.layout());
    printer.setFullPage(true);
    printer.setCopyCount(1); // the copies are the pages sent again, collated
    const QString name = printer.printerName();
    const QString failed = QStringLiteral("Štampanje na štampaču „%1“ nije uspelo.").arg(name);

    // Where the printer's pages must go through a file of ours first (see platform), a name
    // without ".pdf" keeps the printer's own engine and paper sizes.
    std::unique_ptr<QTemporaryDir> spool;
    QString spoolFile;
    if (platform::printsThroughFile()) {
        spool = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/kvarton-stampa-XXXXXX"));
        if (!spool->isValid())
            throw ReportError(failed);
        spoolFile = spool->filePath(QStringLiteral("posao.prn"));
        printer.setOutputFileName(spoolFile);
    }

    // Pages outside 1..pageCount are skipped below without calling pageDone.
    progress.setTotal(static_cast<int>(pages.size()) * copies);
    QPainter painter;
    if (!painter.begin(&printer))
        throw ReportError(QStringLiteral("Štampanje na štampaču „%1“ nije moguće započeti.").arg(name));
    bool first = true;
    bool stopped = false;
    for (int c = 0; c < copies && !stopped; ++c) {
        for (const int page : pages) {
            if (page < 1 || page > report.pageCount())
                continue;
            if (progress.stopped()) {
                stopped = true;
                break;
            }
            // newPage comes before every page except the first. If it fails, the job is aborted
            // and the painter ended before the throw.
            if (!first && !printer.newPage()) {
                printer.abort();
                painter.end();
                throw ReportError(failed);
            }
            first = false;
            report.paintPage(painter, page - 1);
            progress.pageDone();
        }
    }
    if (stopped) {
        // The spooler drops the job (Windows); the file of ours goes with its folder (Linux).
        printer.abort();
        painter.end();
        return false;
    }
    // The job counts as failed if ending the painter fails or the printer reports an error state.
    if (!painter.end() || printer.printerState() == QPrinter::Error)
        throw ReportError(failed);
    if (spool) {
        try {
            // Hands the finished spool file to the platform, with the printer's paper size key and
            // whether the layout is landscape.
            platform::submitPrintFile(name, title, spoolFile, printer.pageLayout().pageSize().key(),
                                      printer.pageLayout().orientation() == QPageLayout::Landscape);
        } catch (const std::runtime_error& e) {
            // Platform errors are rethrown as ReportError with the same message.
            throw ReportError(QString::fromStdString(e.what()));
        }
    }
    return true;
}

namespace {
// The documents the printing thread laid out go with it, whether it ends or throws.
struct LazyDocumentsDropped {
    const PreparedReport& report;
    explicit LazyDocumentsDropped(const PreparedReport& r) : report(r) {}
    ~LazyDocumentsDropped() { report.dropLazyDocuments(); }
};
} // namespace

bool previewAndPrint(app::Ui& ui, QWidget* parent, const PreparedReport& report, ReportPrinter& printer,
                     const QString& printerName, int initialCopies, const QString& pdfFolder) {
    TPrintPreview dialog(report, parent);
    // Prefills the dialog's range with every page, 1 to pageCount.
    dialog.PageNumber->setText(QStringLiteral("1-%1").arg(report.pageCount()));
    dialog.Copies->setValue(std::clamp(initialCopies, 1, kMaxCopies));
    const int result = ui.exec(dialog);
    // Any result other than printing or saving as PDF cancels.
    if (result != QDialog::Accepted && result != TPrintPreview::kSavePdf)
        return false;
    const QString text = dialog.PageNumber->text();
    // An empty optional marks a range that cannot be read for this page count.
    const auto pages = parsePageRange(text, report.pageCount());
    if (!pages) {
        ui.warning(QString(), QStringLiteral("Neispravno zadate stranice: %1").arg(text));
        return false;
    }
    PrintProgress progress;
    if (result == TPrintPreview::kSavePdf) {
        // The file name is the report's title, or KVARTON when the title is empty, plus ".pdf".
        const QString name = (report.title().isEmpty() ? QStringLiteral("KVARTON") : report.title()) +
                             QStringLiteral(".pdf");
        const std::optional<QString> path =
            ui.saveFile(QStringLiteral("Sačuvaj kao PDF"), pdfFolder.isEmpty() ? name : pdfFolder + '/' + name,
                        QStringLiteral("PDF fajl (*.pdf)"), QStringLiteral("pdf"));
        if (!path)
            return false;
        // A PDF holds one copy, so the progress total is the page count.
        progress.setTotal(static_cast<int>(pages->size()));
        // Written under a temporary name beside the file and renamed over it when complete.
        return runPrintJob(parent, progress, [&](PrintProgress& p) {
            const LazyDocumentsDropped dropped(report);
            return PdfReportPrinter::writePdf(report, *path, *pages, 1, &p);
        });
    }
    // A printer may decline before any job starts, which counts as not printed.
    if (!printer.prepareJob(report, printerName))
        return false;
    const int copies = dialog.Copies->value();
    progress.setTotal(static_cast<int>(pages->size()) * copies);
    return runPrintJob(parent, progress, [&](PrintProgress& p) {
        const LazyDocumentsDropped dropped(report);
        return printer.print(report, printerName, *pages, copies, p);
    });
}

} // namespace reports
