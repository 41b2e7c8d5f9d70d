/*
 * Turns rendered HTML into numbered pages and paints them, to the screen or into a PDF. prepare
 * has a Paginator split the body into parts and lay out each one. When pages are painted lazily,
 * the pages of uniform rows after a uniform part are only counted, and each run of them is kept.
 * Each page is a PageRef to one document and a page within it. paintPage paints a page from its
 * run's stencils when the rows fit them. Otherwise it draws the document, laying out a counted
 * part only when it is first needed. PdfReportPrinter writes the chosen pages and copies through a
 * QSaveFile, so a job that fails or is stopped leaves its target untouched.
 */
#include "reports/engine.h"

#include <QAbstractTextDocumentLayout>
#include <QDir>
#include <QFileInfo>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>
#include <QTextDocument>
#include <algorithm>

#include "reports/bodysplit.h"
#include "reports/documentlayout.h"
#include "reports/pagestencil.h"
#include "reports/pagination.h"

namespace reports {

// A run of uniform parts and the stencils of their pages, recorded when one is first painted.
struct PreparedReport::Run {
    // The run's rows and their range, as counted by the paginator.
    UniformRun run;
    // Stencils are recorded once per run, when its first page is painted, and reused for its other
    // pages.
    bool recorded = false;
    RunStencils stencils;
};

namespace {
// Layout units a page's content may be wider than the page without a smaller scale: a table laid
// out at its narrowest (on paper too narrow for its columns) comes out up to a unit wider in one
// part than in another, by Qt's rounding, whatever rows it holds. Such a unit is painted into the
// right margin, not cut off, and does not change the scale of every page (the pages counted
// without being laid out could not tell it).
constexpr double kWiderThanPage = 1.5;
} // namespace

// A4 portrait with 12 mm margins on every side; prepare uses it when the given layout is invalid.
QPageLayout defaultPageLayout() {
    return QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(12, 12, 12, 12),
                       QPageLayout::Millimeter);
}

PreparedReport::PreparedReport() = default;
PreparedReport::PreparedReport(PreparedReport&&) noexcept = default;
PreparedReport& PreparedReport::operator=(PreparedReport&&) noexcept = default;
PreparedReport::~PreparedReport() = default;

PreparedReport PreparedReport::prepare(const RenderedReport& rendered, const QPageLayout& layout,
                                       const QString& title, Pages pages) {
    const QString& html = rendered.html;
    PreparedReport r;
    r.m_layout = layout.isValid() ? layout : defaultPageLayout();
    r.m_title = title;
    r.m_dpi = layoutDpi();

    const QRectF content = r.m_layout.paintRect(QPageLayout::Millimeter);
    // The paint rect, which is the page without its margins, in layout units; every part is laid
    // out to fit it.
    const QSizeF page(r.toLayout(content.width()), r.toLayout(content.height()));
    std::vector<PagePart> parts;
    std::vector<int> partRuns; // the run each part is one of, or -1
    std::vector<UniformRun> runs;
    std::shared_ptr<const Paginator> paginator;
    const bool lazyPages = pages == Pages::WhenPainted;
    // Lays everything out again for one scale: the page is divided by the scale, so at 0.8 each
    // part is laid out 1.25 times as wide and painted at 0.8. It returns the width of the widest
    // laid out document; counted parts have none and do not take part.
    auto layOutAll = [&](double scale) {
        parts.clear();
        partRuns.clear();
        runs.clear();
        paginator = std::make_shared<const Paginator>(splitBody(html, rendered.rows), page / scale);
        const int tokenCount = paginator->tokenCount();
        PaginationPoint at;
        while (at.next < tokenCount) {
            const size_t before = parts.size();
            // Advances `at` past the tokens that went into the new parts; the loop ends when every
            // token is used.
            paginator->layOutNextPart(at, parts, lazyPages);
            // After a part of uniform rows, the pages of the uniform rows that follow are only counted.
            if (lazyPages && parts.size() > before && parts.back().uniform) {
                const UniformRows m = *parts.back().uniform;
                const size_t counted = parts.size();
                paginator->countUniformPages(at, m, parts);
                if (parts.size() > counted)
                    runs.push_back({m, parts[counted].from, parts[counted].to});
            }
            // New parts are marked -1 at first; those without a document were counted and belong
            // to the run just added.
            partRuns.resize(parts.size(), -1);
            for (size_t k = before; k < parts.size(); ++k)
                if (!parts[k].doc)
                    partRuns[k] = static_cast<int>(runs.size()) - 1;
        }
        double widest = 0;
        for (const PagePart& part : parts)
            if (part.doc)
                widest = std::max(widest, part.doc->documentLayout()->documentSize().width());
        return widest;
    };
    // Words are never broken, so a table of many columns on narrow paper (A5) may need more
    // than the paper's width: then the document is laid out on a page that much larger and
    // painted smaller, so that every value stays whole and on the paper.
    double widest = layOutAll(1);
    // Up to three tries, because laying out wider can change the widths again. For a page 700 wide
    // and a widest document of 875, the scale becomes 0.8 and the next layout passes when it is at
    // most 700/0.8 + 1.5 = 876.5 wide.
    for (int attempt = 0; attempt < 3 && widest > page.width() / r.m_scale + kWiderThanPage; ++attempt) {
        r.m_scale = page.width() / widest;
        widest = layOutAll(r.m_scale);
    }

    // Each part adds one PageRef per page, and its document keeps the row range and run needed to
    // lay it out again later.
    for (size_t k = 0; k < parts.size(); ++k) {
        PagePart& part = parts[k];
        const int index = static_cast<int>(r.m_documents.size());
        for (int p = 0; p < part.pages; ++p)
            r.m_pages.push_back({index, p});
        r.m_documents.push_back({std::move(part.doc), part.from, part.to, partRuns[k]});
    }
    for (UniformRun& run : runs) {
        r.m_runs.push_back(std::make_unique<Run>());
        r.m_runs.back()->run = std::move(run);
    }
    // A report with documents but no counted pages still gets one page, so its first document can
    // be painted.
    if (r.m_pages.empty() && !r.m_documents.empty())
        r.m_pages.push_back({0, 0});
    r.m_paginator = std::move(paginator);
    return r;
}

// Counts only the pages whose document exists now, including the documents laid out on demand that
// are still kept.
int PreparedReport::pagesLaidOut() const {
    int n = 0;
    for (const PageRef& ref : m_pages)
        n += m_documents[static_cast<size_t>(ref.document)].doc != nullptr;
    return n;
}

// Frees only the documents laid out on demand; those laid out by prepare are never in m_laidOut
// and stay.
void PreparedReport::dropLazyDocuments() const {
    for (const int index : m_laidOut)
        m_documents[static_cast<size_t>(index)].doc.reset();
    m_laidOut.clear();
}

// A counted part's rows are laid out on first use. At most kLazyDocumentsKept such documents are
// kept, and the oldest is dropped first, so the returned reference lasts only until that many
// later layouts or dropLazyDocuments.
const QTextDocument& PreparedReport::document(int index) const {
    PageDocument& entry = m_documents[static_cast<size_t>(index)];
    if (entry.doc)
        return *entry.doc;
    // Pages of uniform rows, laid out now; the few laid out last are kept.
    entry.doc = m_paginator->layOutRows(entry.from, entry.to);
    m_laidOut.push_back(index);
    if (m_laidOut.size() > kLazyDocumentsKept) {
        m_documents[static_cast<size_t>(m_laidOut.front())].doc.reset();
        m_laidOut.pop_front();
    }
    return *entry.doc;
}

// Returns false whenever the page must be drawn from its document instead: the part is in no run,
// the page has no stencil, the part's rows do not fit the stencils, or a row's cells do not match
// the stencil's columns.
bool PreparedReport::paintFromStencil(QPainter& painter, const PageRef& ref) const {
    PageDocument& entry = m_documents[static_cast<size_t>(ref.document)];
    if (entry.run < 0)
        return false;
    Run& run = *m_runs[static_cast<size_t>(entry.run)];
    if (!run.recorded) {
        run.stencils = m_paginator->recordStencils(run.run);
        run.recorded = true;
    }
    if (static_cast<size_t>(ref.page) >= run.stencils.pages.size())
        return false;
    // Cached per document: -1 is not yet checked, 0 does not fit and 1 fits, so the check runs
    // once per part.
    if (entry.fitsStencils < 0)
        entry.fitsStencils = m_paginator->partFitsStencils(run.stencils, entry.from, entry.to) ? 1 : 0;
    if (entry.fitsStencils == 0)
        return false;
    const PageStencil& stencil = run.stencils.pages[static_cast<size_t>(ref.page)];
    // The page's rows' texts, row by row.
    const int rowsPerPage = run.run.rows.rowsPerPage;
    std::vector<QString> texts;
    texts.reserve(static_cast<size_t>(rowsPerPage * stencil.columns()));
    QStringList cells;
    // Cell texts row by row. For a part from row 120 with 40 rows per page, its page 2 takes rows
    // 200 to 239.
    for (int r = 0; r < rowsPerPage; ++r) {
        if (!m_paginator->shownCells(entry.from + ref.page * rowsPerPage + r, cells) || cells.size() != stencil.columns())
            return false;
        for (QString& cell : cells)
            texts.push_back(std::move(cell));
    }
    if (!stencil.paint(painter, painter.transform(), texts))
        return false;
    ++m_stencilPages;
    return true;
}

// Layout units are scaled to the device's DPI; for a 600 dpi PDF and a layout at 96, that is 6.25.
// Then the origin moves past the margins and the content scale applies, and the clip lets a row up
// to kWiderThanPage wider show.
void PreparedReport::paintPage(QPainter& painter, int index0) const {
    if (index0 < 0 || index0 >= pageCount())
        return;
    const PageRef ref = m_pages[static_cast<size_t>(index0)];
    QPaintDevice* device = painter.device();
    const double sx = device ? device->logicalDpiX() / m_dpi : 1.0;
    const double sy = device ? device->logicalDpiY() / m_dpi : 1.0;
    const QMarginsF margins = m_layout.margins(QPageLayout::Millimeter);
    const QRectF paper = m_layout.fullRect(QPageLayout::Millimeter);
    // The page divided by the scale, the same for every document, so a page's slice of its
    // document starts at page × height.
    const QSizeF pageSize = m_paginator->pageSize(); // every document's

    painter.save();
    painter.scale(sx, sy);
    painter.translate(toLayout(margins.left()), toLayout(margins.top()));
    painter.scale(m_scale, m_scale);
    painter.setClipRect(QRectF(0, 0, pageSize.width() + kWiderThanPage, pageSize.height()));
    if (!paintFromStencil(painter, ref)) {
        const QTextDocument& doc = document(ref.document);
        const QRectF view(0, ref.page * pageSize.height(), pageSize.width(), pageSize.height());
        // Moves the page's slice of the document to the origin, and the context's clip keeps the
        // draw to that slice.
        painter.translate(0, -view.top());
        QAbstractTextDocumentLayout::PaintContext ctx;
        ctx.clip = view;
        ctx.palette.setColor(QPalette::Text, Qt::black);
        doc.documentLayout()->draw(&painter, ctx);
    }
    painter.restore();

    // The footer, in the bottom margin.
    painter.save();
    painter.scale(sx, sy);
    QFont font(QStringLiteral("DejaVu Sans"));
    // 7.5 pt in pixels at the layout DPI, 10 px at 96. The content scale is not applied here, so
    // the footer keeps its size on scaled pages.
    font.setPixelSize(qRound(7.5 * m_dpi / 72.0));
    painter.setFont(font);
    painter.setPen(Qt::black);
    const QRectF footer(toLayout(margins.left()), toLayout(paper.height() - margins.bottom()),
                        toLayout(paper.width() - margins.left() - margins.right()), toLayout(margins.bottom()));
    painter.drawText(footer, Qt::AlignHCenter | Qt::AlignVCenter,
                     QStringLiteral("Strana %1 od %2").arg(index0 + 1).arg(pageCount()));
    painter.restore();
}

// "1-3, 5" gives 1, 2, 3, 5. An empty part, a non-digit, more than nine digits or a start past its
// end rejects the whole text. Pages outside 1..pageCount are dropped, so "8-12" of 10 pages gives
// 8, 9, 10. The result is sorted without duplicates, and none left is nullopt.
std::optional<std::vector<int>> parsePageRange(const QString& text, int pageCount) {
    std::vector<int> pages;
    const QStringList parts = text.split(QLatin1Char(','));
    auto number = [](const QString& s) -> std::optional<int> {
        const QString t = s.trimmed();
        // Nine digits at most keeps toInt within an int.
        if (t.isEmpty() || t.size() > 9)
            return std::nullopt;
        for (const QChar c : t)
            if (c < QLatin1Char('0') || c > QLatin1Char('9'))
                return std::nullopt;
        return t.toInt();
    };
    for (const QString& part : parts) {
        const qsizetype dash = part.indexOf(QLatin1Char('-'));
        std::optional<int> from, to;
        if (dash < 0) {
            from = to = number(part);
        } else {
            from = number(part.left(dash));
            to = number(part.mid(dash + 1));
        }
        if (!from || !to || *from > *to)
            return std::nullopt;
        for (int p = std::max(1, *from); p <= std::min(*to, pageCount); ++p)
            pages.push_back(p);
    }
    std::sort(pages.begin(), pages.end());
    pages.erase(std::unique(pages.begin(), pages.end()), pages.end());
    if (pages.empty())
        return std::nullopt;
    return pages;
}

PdfReportPrinter::PdfReportPrinter(const QString& target) : m_target(target) {}

// A target ending in .pdf is rewritten by every job. Any other target is a directory that gets
// 1.pdf, 2.pdf and so on, counted by successful jobs only, so a stopped job's number is used
// again. The printer name is only recorded.
bool PdfReportPrinter::print(const PreparedReport& report, const QString& printerName, const std::vector<int>& pages,
                             int copies, PrintProgress& progress) {
    const QString path = m_target.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive)
                             ? m_target
                             : QDir(m_target).filePath(QStringLiteral("%1.pdf").arg(m_jobs + 1));
    if (!writePdf(report, path, pages, copies, &progress))
        return false;
    ++m_jobs;
    m_lastFile = path;
    m_lastPrinter = printerName;
    return true;
}

// Throws ReportError when the file cannot be opened, painted into or committed. It returns false
// when progress asks to stop, and true once the file is saved.
bool PdfReportPrinter::writePdf(const PreparedReport& report, const QString& path, const std::vector<int>& pages,
                                int copies, PrintProgress* progress) {
    QSaveFile file(path);
    const QString failed = QStringLiteral("PDF fajl ne može da se sačuva: %1").arg(QFileInfo(path).absoluteFilePath());
    if (!file.open(QIODevice::WriteOnly))
        throw ReportError(failed);
    bool stopped = false;
    {
        QPdfWriter writer(&file);
        writer.setTitle(report.title());
        writer.setCreator(QStringLiteral("KVARTON"));
        writer.setResolution(600);
        const QPageLayout& l = report.layout();
        // No margins on the PDF page, because paintPage paints the layout's margins itself.
        writer.setPageLayout(QPageLayout(l.pageSize(), l.orientation(), QMarginsF(0, 0, 0, 0)));
        QPainter painter;
        if (!painter.begin(&writer))
            throw ReportError(failed);
        bool first = true;
        // Each copy repeats the whole page list in order; pages outside the report are skipped.
        for (int c = 0; c < copies && !stopped; ++c) {
            for (const int page : pages) {
                if (page < 1 || page > report.pageCount())
                    continue;
                if (progress && progress->stopped()) {
                    stopped = true;
                    break;
                }
                // The writer starts on its first page, so a new page is added before every page
                // but the first.
                if (!first)
                    writer.newPage();
                first = false;
                report.paintPage(painter, page - 1);
                if (progress)
                    progress->pageDone();
            }
        }
        // Painting ends and the writer goes out of scope before the file is committed or
        // cancelled.
        painter.end();
    }
    if (stopped) {
        file.cancelWriting(); // the temporary file goes, the target is untouched
        return false;
    }
    if (!file.commit())
        throw ReportError(failed);
    return true;
}

} // namespace reports
