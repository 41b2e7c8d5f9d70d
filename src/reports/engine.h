// The report engine: a Mustache HTML template filled from a data context, laid out in pages
// of a chosen paper, and painted the same way on the preview, into PDF files and on paper.
//
// Layout is linear in the number of table rows: a long table is laid out in slices of a few
// pages, each slice its own QTextDocument that begins with the table's opening tag and its
// header rows, so the header repeats on every page. Where a slice shows that the rows of a
// table are alike (of one shape, every text on one line of its cell), the pages of the rows
// like them that follow are only counted, and each is laid out when it is painted.
//
// A long list can reach the engine as a RowSet: the template is rendered with the list's row
// once, its values marked, and each row's HTML is made from that row when a page needs it; the
// rows' texts are measured from their values. A list of the whole register thus reaches page 1
// without an HTML text or a template object per row.
#pragma once
#include <QPageLayout>
#include <QString>
#include <deque>
#include <kainjow/mustache.hpp>
#include <memory>
#include <optional>
#include <set>
#include <stdexcept>
#include <vector>

#include "reports/printprogress.h"
#include "reports/rowset.h"

class QPainter;
class QTextDocument;

namespace reports {

class ReportSource;

// A failure of the engine or of a printer; message() is meant for the person.
class ReportError : public std::runtime_error {
public:
    explicit ReportError(const QString& message);
    QString message() const { return m_message; }

private:
    QString m_message;
};

// Templates larger than this are refused as unreadable.
inline constexpr qint64 MaxTemplateSize = 4 * 1024 * 1024;

// The template at path rendered with the context. Every {{value}} is HTML-escaped
// (& < > " '); {{{value}}} is not. Throws ReportError when the file is missing, unreadable
// or not a valid template.
QString renderTemplate(const QString& path, const kainjow::mustache::data& context);
// The same with a long list kept out of the values: the list's section is rendered once, for
// the engine to make each row from, where the template allows (the section is one row of a
// table, its values plain {{tags}}); otherwise the list is rendered whole.
RenderedReport renderTemplate(const QString& path, const ReportValues& values);
// Every name the template's tags use (a dotted name also by its first part). Throws as
// renderTemplate does.
std::set<std::string> templateNames(const QString& path);

// A4 portrait with 12 mm margins on every side.
QPageLayout defaultPageLayout();

// The pages of one report, laid out for one page layout.
class PreparedReport {
public:
    // WhenPainted: pages of alike rows are laid out when they are painted (the pages, their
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
    const QPageLayout& layout() const { return m_layout; }
    QString title() const { return m_title; }

    // Paints page index0 (0-based) with its footer "Strana X od Y". The painter's origin must be
    // the top-left corner of the paper (QPdfWriter without margins, QPrinter with fullPage);
    // the scale comes from the resolution of the painter's device.
    void paintPage(QPainter& painter, int index0) const;

private:
    PreparedReport();

    struct PageRef {
        int piece = 0; // which document
        int page = 0;  // page within it
    };
    // A laid out part of the report; or a few pages of alike rows of a long table, its row
    // tokens [from, to), laid out when one of them is painted and dropped again when more than
    // kLaidOutPages such pieces are laid out.
    struct Piece {
        std::unique_ptr<QTextDocument> doc;
        int from = -1, to = -1;
    };
    static constexpr size_t kLaidOutPages = 4;
    const QTextDocument& pieceDocument(int index) const;

    QPageLayout m_layout;
    QString m_title;
    double m_dpi = 96; // layout units per inch
    double toLayout(double mm) const { return mm * m_dpi / 25.4; } // millimetres to layout units
    double m_scale = 1; // below 1 when the content was laid out wider than the paper, to fit it
    mutable std::vector<Piece> m_pieces;
    mutable std::deque<int> m_laidOut; // the pages of alike rows laid out now, the oldest first
    std::shared_ptr<const ReportSource> m_source;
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
