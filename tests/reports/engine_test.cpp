// The report engine: templates, pages, page ranges and printing into PDF files read back with
// poppler's pdftotext and pdfinfo.
#include "reports/engine.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QFont>
#include <QGuiApplication>
#include "support/hosttools.h"
#include <gtest/gtest.h>
#include <numeric>

using reports::PreparedReport;
using Data = kainjow::mustache::data;
using testing_support::pdfPageTexts;

namespace {

// Runs pdfinfo on the file's host path and reads the count from the line starting "Pages:",
// skipping the six characters of that label. It returns -1 when no such line appears, so a missing
// or unreadable PDF fails the page-count checks instead of matching one.
int pdfPageCount(const QString& path) {
    const QString info = QString::fromUtf8(
        testing_support::runHostTool(QStringLiteral("pdfinfo"), {testing_support::hostPath(path)}).out);
    for (const QString& line : info.split(QLatin1Char('\n')))
        if (line.startsWith(QLatin1String("Pages:")))
            return line.mid(6).trimmed().toInt();
    return -1;
}

// Writes the bytes to name inside dir and returns the full path. The QFile closes when it goes out
// of scope, so the bytes are on disk before the caller uses the path.
QString writeFile(const QTemporaryDir& dir, const QString& name, const QByteArray& bytes) {
    const QString path = dir.filePath(name);
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(bytes);
    return path;
}

// A table of rows numbered 1..n under a header row "Broj Tekst"; rows from tallFrom on have
// three lines.
QString tableHtml(int rows, int tallFrom = -1, bool widths = false) {
    // The header's %1 and %2 become width attributes of 30% and 70% only when widths is set;
    // otherwise both stay empty and the th tags stay bare.
    QString html = QStringLiteral("<html><head><style>td { padding: 2px; }</style></head><body>"
                                  "<h2>Naslov liste</h2><table border=\"1\" cellspacing=\"0\" width=\"100%\">"
                                  "<thead><tr><th%1>Broj</th><th%2>Tekst</th></tr></thead><tbody>")
                       .arg(widths ? QStringLiteral(" width=\"30%\"") : QString(),
                            widths ? QStringLiteral(" width=\"70%\"") : QString());
    // The first arg fills both %1 with i and the second fills %2. For example, with tallFrom 3,
    // row 5 becomes "<tr><td>red5</td><td>vrednost 5<br>a<br>b</td></tr>". A tallFrom below 1,
    // such as the default -1, never adds the extra lines.
    for (int i = 1; i <= rows; ++i)
        html += QStringLiteral("<tr><td>red%1</td><td>vrednost %1%2</td></tr>")
                    .arg(i)
                    .arg(tallFrom >= 1 && i >= tallFrom ? QStringLiteral("<br>a<br>b") : QString());
    return html + QStringLiteral("</tbody></table><p>Kraj liste</p></body></html>");
}

} // namespace

// Double braces must escape each of < > & " and ', triple braces must insert the value untouched,
// and a section must repeat once per list element.
TEST(Engine, RenderEscapesEveryValue) {
    QTemporaryDir dir;
    const QString path = writeFile(dir, "t.html", "<p>{{naziv}}</p><p>{{{sirovo}}}</p>{{#lista}}[{{x}}]{{/lista}}");
    Data ctx;
    ctx.set("naziv", "<b>A&B</b> \"Čačak\" 'x'");
    ctx.set("sirovo", "<i>i</i>");
    Data list = Data::type::list;
    for (const char* x : {"1", "2"}) {
        Data row;
        row.set("x", x);
        list.push_back(row);
    }
    ctx.set("lista", list);
    const QString html = reports::renderTemplate(path, ctx);
    EXPECT_EQ(html, QStringLiteral("<p>&lt;b&gt;A&amp;B&lt;/b&gt; &quot;Čačak&quot; &#39;x&#39;</p><p><i>i</i></p>[1][2]"));

    // Printed, the value reads as it was typed.
    const PreparedReport r = PreparedReport::prepare(html);
    reports::PdfReportPrinter pdf(dir.filePath("out.pdf"));
    // The arguments after the report are a printer name, the 1-based pages to print and the number
    // of copies.
    pdf.print(r, QString(), {1}, 1);
    // value(0) gives an empty string when the PDF has no page, so this fails cleanly rather than
    // indexing out of range.
    EXPECT_TRUE(pdfPageTexts(pdf.lastFile()).value(0).contains(QStringLiteral("<b>A&B</b> \"Čačak\" 'x'")));
}

// Each case covers one way a template can fail: a missing file, a section never closed, a file one
// byte over MaxTemplateSize, and a folder given as the path. Every message must start with the
// expected text and name the path.
TEST(Engine, TemplateErrorsNameTheFile) {
    QTemporaryDir dir;
    const QString missing = dir.filePath("nema.html");
    const QString broken = writeFile(dir, "los.html", "<p>{{#lista}}bez kraja</p>");
    const QString tooLarge = writeFile(dir, "veliki.html", QByteArray(reports::MaxTemplateSize + 1, 'x'));
    const struct {
        QString path;
        QString expected;
    } cases[] = {
        {missing, QStringLiteral("Šablon izveštaja nije pronađen: ") + missing},
        {broken, QStringLiteral("Šablon izveštaja ") + broken + QStringLiteral(" nije ispravan: ")},
        {tooLarge, QStringLiteral("Šablon izveštaja ne može da se pročita: ") + tooLarge},
        {dir.path(), QStringLiteral("Šablon izveštaja ne može da se pročita: ") + dir.path()},
    };
    for (const auto& c : cases) {
        try {
            reports::renderTemplate(c.path, Data());
            // Reached only when renderTemplate did not throw; the path shows which case slipped
            // through.
            ADD_FAILURE() << c.path.toStdString();
        } catch (const reports::ReportError& e) {
            EXPECT_TRUE(e.message().startsWith(c.expected)) << e.message().toStdString();
            EXPECT_GT(e.message().size(), c.expected.size() - 2);
        }
    }
}

TEST(Engine, LongTableRepeatsItsHeaderAndNumbersThePages) {
    QTemporaryDir dir;
    // At the default page layout, 100 rows of the table give exactly three pages. The whole test
    // relies on that count.
    const PreparedReport r = PreparedReport::prepare(tableHtml(100), reports::defaultPageLayout(), "Lista");
    ASSERT_EQ(r.pageCount(), 3);

    // Given a folder, the printer numbers its job files: the first print writes 1.pdf, and the
    // second print in a later test writes 2.pdf.
    reports::PdfReportPrinter pdf(dir.path());
    pdf.print(r, QStringLiteral("Laser"), {1, 2, 3}, 1);
    EXPECT_EQ(pdf.jobCount(), 1);
    EXPECT_EQ(pdf.lastFile(), dir.filePath("1.pdf"));
    EXPECT_EQ(pdf.lastPrinterName(), QStringLiteral("Laser"));
    EXPECT_EQ(pdfPageCount(pdf.lastFile()), 3);
    const QStringList pages = pdfPageTexts(pdf.lastFile());
    ASSERT_EQ(pages.size(), 3);
    // Every row printed exactly once, in order, and the header on every page.
    QString all = pages.join(QLatin1Char('\n'));
    // Each search starts at the previous row's place, so rows must appear in order. The trailing
    // space in "redN " keeps red1 from matching red10 through red100. A second hit after the found
    // place means the row was printed twice.
    int at = 0;
    for (int i = 1; i <= 100; ++i) {
        const QString cell = QStringLiteral("red%1 ").arg(i);
        const int found = static_cast<int>(all.indexOf(cell, at));
        ASSERT_GE(found, 0) << i;
        EXPECT_EQ(all.indexOf(cell, found + 1), -1) << i;
        at = found;
    }
    for (int p = 0; p < 3; ++p) {
        // The pattern uses \s+ because pdftotext may split the header cells by spaces or by line
        // breaks.
        EXPECT_TRUE(pages[p].contains(QRegularExpression(QStringLiteral("Broj\\s+Tekst")))) << p;
        EXPECT_TRUE(pages[p].contains(QStringLiteral("Strana %1 od 3").arg(p + 1))) << p;
    }
    // The title stays on the first page and the closing paragraph on the last. Only the table
    // header repeats.
    EXPECT_TRUE(pages[0].contains(QStringLiteral("Naslov liste")));
    EXPECT_FALSE(pages[1].contains(QStringLiteral("Naslov liste")));
    EXPECT_TRUE(pages[2].contains(QStringLiteral("Kraj liste")));
}

TEST(Engine, SlicedTableFillsEveryPageButTheLast) {
    // Long enough to be laid out in several slices; rows that grow taller partway leave fewer
    // rows on a page than the slices before them measured.
    const struct {
        int rows;
        int tallFrom;
        int minPerPage;
    } cases[] = {{1200, -1, 40}, {1600, 500, 12}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tallFrom);
        const PreparedReport r = PreparedReport::prepare(tableHtml(c.rows, c.tallFrom));
        ASSERT_GT(r.pageCount(), 20);

        QTemporaryDir dir;
        reports::PdfReportPrinter pdf(dir.filePath("lista.pdf"));
        // Only pages 1, 7 and the last are printed, so the PDF holds three pages in that order and
        // pages[1] is report page 7.
        pdf.print(r, QString(), {1, 7, r.pageCount()}, 1);
        const QStringList pages = pdfPageTexts(pdf.lastFile());
        ASSERT_EQ(pages.size(), 3);
        EXPECT_TRUE(pages[1].contains(QStringLiteral("Strana 7 od %1").arg(r.pageCount())));
        EXPECT_TRUE(pages[1].contains(QRegularExpression(QStringLiteral("Broj\\s+Tekst"))));
        EXPECT_TRUE(pages[2].contains(QStringLiteral("red%1 ").arg(c.rows)));
        EXPECT_TRUE(pages[2].contains(QStringLiteral("Kraj liste")));
        // Every row once and in order, the pages full.
        reports::PdfReportPrinter all(dir.filePath("sve.pdf"));
        // parsePageRange returns an optional; for "1-N" with N pages it holds every page, so
        // dereferencing it is sound here.
        all.print(r, QString(), *reports::parsePageRange(QStringLiteral("1-%1").arg(r.pageCount()), r.pageCount()), 1);
        const QStringList every = pdfPageTexts(all.lastFile());
        ASSERT_EQ(every.size(), r.pageCount());
        int expected = 1;
        for (int p = 0; p < every.size(); ++p) {
            const QRegularExpression row(QStringLiteral("red(\\d+) "));
            auto it = row.globalMatch(every[p]);
            int onPage = 0;
            while (it.hasNext()) {
                // expected carries across pages, so a skipped, repeated or reordered row anywhere
                // fails on the first row it disturbs.
                EXPECT_EQ(it.next().captured(1).toInt(), expected) << "page " << p + 1;
                ++expected;
                ++onPage;
            }
            // The last page may be short, so only the earlier pages are held to minPerPage.
            if (p + 1 < every.size()) {
                EXPECT_GT(onPage, c.minPerPage) << "page " << p + 1;
            }
        }
        // After the last page, expected must stand one past the row count, which means every row
        // was seen.
        EXPECT_EQ(expected, c.rows + 1);
    }
}

TEST(Engine, PagesOfAlikeRowsLaidOutWhenPaintedAreThePagesLaidOutAtOnce) {
    // The windows' font is not the reports' font: a cell's text is measured in the document's.
    const QFont windows = QGuiApplication::font();
    QFont tiny = windows;
    tiny.setPointSizeF(3);
    // A 3 pt application font would change the layout if the report measured its cells in it.
    // Restore's destructor puts the old font back even when an ASSERT returns early.
    QGuiApplication::setFont(tiny);
    struct Restore {
        QFont f;
        ~Restore() { QGuiApplication::setFont(f); }
    } restore{windows};
    // Alike rows throughout; rows that grow taller partway; and a row of other markup and a
    // text too wide for its cell among alike ones, each laid out the slow way.
    QString mixed = tableHtml(900, -1, true);
    mixed.replace(QStringLiteral("<td>red450</td>"), QStringLiteral("<td><b>red450</b></td>"));
    mixed.replace(QStringLiteral("vrednost 610</td>"),
                  QStringLiteral("vrednost 610 ") + QStringLiteral("dugacak tekst ").repeated(40) +
                      QStringLiteral("</td>"));
    // Texts that begin with a number of one leading digit ("1.234,50"): the document keeps the
    // number whole with a joiner of a tiny size before it, and a cell is still measured in its
    // text's font, not in the joiner's: a text too wide for its cell is laid out the slow way.
    auto joined = [](QString html) {
        return html.replace(QStringLiteral("<td>vrednost "), QStringLiteral("<td>1.234,50 vrednost "));
    };
    QString joinedMixed = joined(tableHtml(900, -1, true));
    joinedMixed.replace(QStringLiteral("vrednost 610</td>"),
                        QStringLiteral("vrednost 610 ") + QStringLiteral("dugacak tekst ").repeated(8) +
                            QStringLiteral("</td>"));
    // (The columns state their widths: only then are the pages of alike rows left for later.)
    const struct {
        QString html;
        int leftForLater; // at least this many pages not laid out before they are painted
    } cases[] = {{tableHtml(1200, -1, true), 12}, {tableHtml(1600, 500, true), 0}, {mixed, 0},
                 {joined(tableHtml(1200, -1, true)), 12}, {joinedMixed, 0}};
    for (const auto& [html, leftForLater] : cases) {
        SCOPED_TRACE(html.size());
        // The default preparation leaves some pages to be laid out later, while AllNow lays out
        // every page at once. Both must agree on the page count.
        const PreparedReport lazy = PreparedReport::prepare(html);
        const PreparedReport now =
            PreparedReport::prepare(html, reports::defaultPageLayout(), QString(), PreparedReport::Pages::AllNow);
        ASSERT_EQ(lazy.pageCount(), now.pageCount());
        EXPECT_EQ(now.pagesLaidOut(), now.pageCount());
        // With leftForLater 0 this only checks that pagesLaidOut does not exceed pageCount.
        EXPECT_LE(lazy.pagesLaidOut(), lazy.pageCount() - leftForLater) << "the pages of alike rows are only counted";

        QTemporaryDir dir;
        std::vector<int> all(static_cast<size_t>(lazy.pageCount()));
        // iota fills the list with 1 through pageCount, so every page is written once.
        std::iota(all.begin(), all.end(), 1);
        reports::PdfReportPrinter::writePdf(lazy, dir.filePath("lazy.pdf"), all, 1);
        reports::PdfReportPrinter::writePdf(now, dir.filePath("now.pdf"), all, 1);
        const QStringList a = pdfPageTexts(dir.filePath("lazy.pdf")), b = pdfPageTexts(dir.filePath("now.pdf"));
        ASSERT_EQ(a.size(), lazy.pageCount());
        ASSERT_EQ(b.size(), now.pageCount());
        for (int p = 0; p < a.size(); ++p)
            if (a[p] != b[p]) {
                ADD_FAILURE() << "page " << p + 1 << " of " << a.size() << " differs:\n"
                              << a[p].toStdString() << "\n---\n" << b[p].toStdString();
                break;
            }
        EXPECT_LE(lazy.pagesLaidOut(), lazy.pageCount()); // printing keeps only a few laid out
    }
}

TEST(Engine, PageBreakBeforeStartsANewPage) {
    // A break before the first content makes no empty page.
    const QString html = QStringLiteral("<html><body><p style=\"page-break-before: always\"></p>"
                                        "<p style=\"page-break-before: always\">prva</p><p style=\"page-break-before: always\">druga</p>"
                                        "<table style=\"page-break-before: always\"><tr><td>treca</td></tr></table>"
                                        "</body></html>");
    const PreparedReport r = PreparedReport::prepare(html);
    ASSERT_EQ(r.pageCount(), 3);
}

TEST(Engine, PageBreakClassBetweenLongTables) {
    // Each table of class "spec" starts a page; the first is long enough to be sliced.
    QString html = QStringLiteral("<html><head><style>table.spec { page-break-before: always; }</style></head><body>");
    // Both tables carry class "spec", so the style sheet's page-break-before applies to each. The
    // 130-row table is long enough to be sliced over pages.
    for (const int rows : {130, 3}) {
        html += QStringLiteral("<table class=\"spec\" border=\"1\"><thead><tr><th>Zaglavlje %1</th></tr></thead>").arg(rows);
        for (int i = 1; i <= rows; ++i)
            html += QStringLiteral("<tr><td>s%1red%2</td></tr>").arg(rows).arg(i);
        html += QStringLiteral("</table>");
    }
    const PreparedReport r = PreparedReport::prepare(html + QStringLiteral("</body></html>"));
    QTemporaryDir dir;
    reports::PdfReportPrinter pdf(dir.filePath("x.pdf"));
    std::vector<int> all;
    for (int i = 1; i <= r.pageCount(); ++i)
        all.push_back(i);
    pdf.print(r, QString(), all, 1);
    const QStringList pages = pdfPageTexts(pdf.lastFile());
    ASSERT_EQ(pages.size(), r.pageCount());
    ASSERT_GE(pages.size(), 3);
    // Every page but the last shows the repeated header of the long table and no row of the short
    // one, because the short table must start its own page.
    for (int p = 0; p + 1 < pages.size(); ++p) {
        EXPECT_TRUE(pages[p].contains(QStringLiteral("Zaglavlje 130"))) << p;
        EXPECT_FALSE(pages[p].contains(QStringLiteral("s3red"))) << p;
    }
    EXPECT_TRUE(pages.last().contains(QStringLiteral("Zaglavlje 3")));
    EXPECT_TRUE(pages.last().contains(QStringLiteral("s3red3")));
    // The last page holds the whole short table and nothing of the long one. The page before it
    // ends the long table with its row 130.
    EXPECT_FALSE(pages.last().contains(QStringLiteral("s130red")));
    EXPECT_TRUE(pages[pages.size() - 2].contains(QStringLiteral("s130red130")));
}

TEST(Engine, PagesTimesCopiesAreCollated) {
    QTemporaryDir dir;
    const PreparedReport r = PreparedReport::prepare(tableHtml(100));
    reports::PdfReportPrinter pdf(dir.path());
    // Page 2 printed four times gives four PDF pages, each with the footer "Strana 2 od 3".
    pdf.print(r, QString(), {2}, 4);
    EXPECT_EQ(pdfPageCount(pdf.lastFile()), 4);
    for (const QString& page : pdfPageTexts(pdf.lastFile()))
        EXPECT_TRUE(page.contains(QStringLiteral("Strana 2 od 3")));

    // Copies are collated: pages 1 and 3 twice print as 1, 3, 1, 3, not 1, 1, 3, 3. This is the
    // second job, so it goes to 2.pdf.
    pdf.print(r, QString(), {1, 3}, 2);
    EXPECT_EQ(pdf.jobCount(), 2);
    EXPECT_EQ(pdf.lastFile(), dir.filePath("2.pdf"));
    const QStringList pages = pdfPageTexts(pdf.lastFile());
    ASSERT_EQ(pages.size(), 4);
    const char* order[] = {"Strana 1 od 3", "Strana 3 od 3", "Strana 1 od 3", "Strana 3 od 3"};
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(pages[i].contains(QLatin1String(order[i]))) << i;
}

TEST(Engine, PdfIntoAMissingFolderFailsWithAMessage) {
    QTemporaryDir dir;
    const PreparedReport r = PreparedReport::prepare(QStringLiteral("<p>x</p>"));
    // The folder "nema" does not exist inside the temporary folder. Printing must throw
    // ReportError, and the failed job must not be counted.
    reports::PdfReportPrinter pdf(dir.filePath("nema/x.pdf"));
    EXPECT_THROW(pdf.print(r, QString(), {1}, 1), reports::ReportError);
    EXPECT_EQ(pdf.jobCount(), 0);
}

TEST(Engine, EmptyHtmlStillHasOnePage) {
    // An empty HTML string still gives one page rather than zero.
    EXPECT_EQ(PreparedReport::prepare(QString()).pageCount(), 1);
}

TEST(Engine, ParsePageRange) {
    using V = std::vector<int>;
    const struct {
        const char* text;
        std::optional<V> pages;
    } cases[] = {
        {"1-3", V{1, 2, 3}},
        {"2", V{2}},
        {"2-2", V{2}},
        {" 1 , 3,5 - 7 ", V{1, 3, 5, 6, 7}},
        {"3,1,1-2", V{1, 2, 3}},
        {"1-100", V{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}}, // beyond the report: left out
        {"0-2", V{1, 2}},
        {"11-12", std::nullopt}, // nothing of the report left
        {"0", std::nullopt},
        {"", std::nullopt},
        {"3-1", std::nullopt},
        {"1-", std::nullopt},
        {"-2", std::nullopt},
        {"a", std::nullopt},
        {"1,,2", std::nullopt},
        {"1-2-3", std::nullopt},
        {"+1", std::nullopt},
        {"1.5", std::nullopt},
        {"99999999999", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(reports::parsePageRange(QString::fromUtf8(c.text), 10), c.pages) << c.text;
}

