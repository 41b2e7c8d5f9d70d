// The report engine, from a template to paper (read this first):
// - template.h: a Mustache HTML template and its values make the report's HTML; a long list (a
//   RowSet) is rendered as one row of marks, its row form (tablerow.h), and each row is made
//   from it only when a page needs it, so a list of the whole register needs no HTML per row.
// - bodysplit.h: the body cut into plain HTML and the rows of long tables (tags: htmltags.h).
// - pagination.h: the pages laid out in parts of a few pages, each a QTextDocument
//   (documentlayout.h) that begins with the table's opening and header, so the header repeats.
// - rowfit.h: rows of one shape whose every text stays on one line (uniform rows) are all as
//   high; their pages are only counted, by arithmetic, and laid out when painted: exactly the
//   pages a full layout gives (tests/reports/lazypages_test.cpp compares them for hundreds of
//   random lists).
// - pagestencil.h: those pages painted from a stencil of the first such part's pages, its texts
//   put in, without laying them out (a part that a stencil cannot paint is laid out).
// - here: PreparedReport::paintPage paints a page with its footer "Strana X od Y" for the
//   preview, PDF files and printers; a ReportPrinter prints on a worker thread, counting the
//   pages in a PrintProgress that can stop it; parsePageRange. ReportError: reporterror.h.
#pragma once
#include <QPageLayout>
#include <QString>
#include <deque>
#include <memory>
#include <optional>
#include <vector>

#include "reports/printprogress.h"
#include "reports/reporterror.h"
#include "reports/rowset.h"
#include "reports/template.h" // (whoever prints a report renders its template too)

class QPainter;
class QTextDocument;

namespace reports {

class Paginator;

// A4 portrait with 12 mm margins on every side.
QPageLayout defaultPageLayout();

// The pages of one report, laid out for one page layout.
class PreparedReport {
public:
    // WhenPainted: pages of uniform rows are laid out when they are painted (the pages, their
    // count and what they show are the same); AllNow lays out every page at once.
    enum class Pages { WhenPainted, AllNow };
    static PreparedReport prepare(const RenderedReport& rendered, const QPageLayout& layout = defaultPageLayout(),
                                  const QString& title = QString(), Pages pages = Pages::WhenPainted);

    PreparedReport(PreparedReport&&) noexcept;
    PreparedReport& operator=(PreparedReport&&) noexcept;
    ~PreparedReport();

    int pageCount() const { return static_cast<int>(m_pages.size()); }
    // How many of the pages are laid out at the moment.
    int pagesLaidOut() const;
    // How many pages were painted from stencils (pagestencil.h) so far.
    int pagesPaintedFromStencils() const { return m_stencilPages; }
    const QPageLayout& layout() const { return m_layout; }
    QString title() const { return m_title; }

    // Paints page index0 (0-based) with its footer "Strana X od Y". The painter's origin must be
    // the top-left corner of the paper (QPdfWriter without margins, QPrinter with fullPage);
    // the scale comes from the resolution of the painter's device.
    void paintPage(QPainter& painter, int index0) const;

    // Drops the documents of uniform rows laid out when their pages were painted. A thread that
    // printed the report calls it before it ends: a document belongs to the thread that laid it
    // out (its layout's timers), and must not outlive it.
    void dropLazyDocuments() const;

private:
    PreparedReport();

    struct PageRef {
        int document = 0; // which document
        int page = 0;     // page within it
    };
    // The document of a part of the pages; or of a few pages of uniform rows of a long table, its
    // row tokens [from, to), painted from the stencils of its run (paintFromStencil) or else laid
    // out when one of its pages is painted and dropped again when more than kLazyDocumentsKept
    // such documents are laid out.
    struct PageDocument {
        std::unique_ptr<QTextDocument> doc;
        int from = -1, to = -1;
        int run = -1;          // the run of uniform parts it is one of (m_runs)
        int fitsStencils = -1; // whether its rows fit the run's stencils; -1: not known yet
    };
    static constexpr size_t kLazyDocumentsKept = 4;
    const QTextDocument& document(int index) const;
    // Paints a page of a run of uniform parts from the stencils of the run's pages; false when
    // it is not one or its texts need the document.
    bool paintFromStencil(QPainter& painter, const PageRef& ref) const;
    struct Run;

    QPageLayout m_layout;
    QString m_title;
    double m_dpi = 96; // layout units per inch
    double toLayout(double mm) const { return mm * m_dpi / 25.4; } // millimetres to layout units
    double m_scale = 1; // below 1 when the content was laid out wider than the paper, to fit it
    mutable std::vector<PageDocument> m_documents;
    mutable std::deque<int> m_laidOut; // the documents of uniform rows laid out now, the oldest first
    mutable std::vector<std::unique_ptr<Run>> m_runs;
    mutable int m_stencilPages = 0;
    std::shared_ptr<const Paginator> m_paginator; // lays out those documents
    std::vector<PageRef> m_pages;
};

// Pages to print from text such as "1-3", "2", "1,3,5-7" (blanks allowed), 1-based, ascending,
// each once. Pages beyond pageCount are left out; nullopt when the text is not a list of pages
// and ranges, a range runs backwards, or no page of the report is left.
std::optional<std::vector<int>> parsePageRange(const QString& text, int pageCount);

// Where prepared pages go: a printer, or PDF files in tests.
class ReportPrinter {
public:
    virtual ~ReportPrinter() = default;
    // On the window's thread, before the pages are printed: what the job needs to know from the
    // person (a file name, say). False when she gave it up: nothing is printed then.
    virtual bool prepareJob(const PreparedReport&, const QString& /*printerName*/) { return true; }
    // Prints the pages (1-based) copies times, collated: the whole list, then again. It may run
    // on a thread of its own while the window shows the progress; it counts each page painted
    // and, when the progress asks it to stop, stops before the next page and leaves no job in
    // the spooler and no file behind. Returns false when stopped; throws ReportError.
    virtual bool print(const PreparedReport& report, const QString& printerName, const std::vector<int>& pages,
                       int copies, PrintProgress& progress) = 0;
    // The same, to the end.
    void print(const PreparedReport& report, const QString& printerName, const std::vector<int>& pages,
               int copies) {
        PrintProgress progress;
        print(report, printerName, pages, copies, progress);
    }
};

// Writes every print job into a PDF file: into target itself when it ends in ".pdf",
// otherwise into target/1.pdf, target/2.pdf, ... one file per job.
class PdfReportPrinter : public ReportPrinter {
public:
    explicit PdfReportPrinter(const QString& target);
    using ReportPrinter::print;
    bool print(const PreparedReport& report, const QString& printerName, const std::vector<int>& pages, int copies,
               PrintProgress& progress) override;

    int jobCount() const { return m_jobs; }
    QString lastFile() const { return m_lastFile; }
    QString lastPrinterName() const { return m_lastPrinter; }

    // Writes pages (1-based) copies times into the PDF file path, through a temporary file
    // beside it that becomes the file only when every page is in it. Returns false, and leaves
    // no file, when the progress asks to stop.
    static bool writePdf(const PreparedReport& report, const QString& path, const std::vector<int>& pages,
                         int copies, PrintProgress* progress = nullptr);

private:
    QString m_target;
    int m_jobs = 0;
    QString m_lastFile;
    QString m_lastPrinter;
};

} // namespace reports
