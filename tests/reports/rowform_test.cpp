// A long list kept as a row set: the template rendered once with marks for the row's values,
// each row made from that row when its page is laid out. It must print what the list rendered
// whole prints, page for page, and fall back to rendering it whole where the template does not
// allow the row to be made that way.
#include "reports/engine.h"
#include "reports/rowset.h"

#include <QFile>
#include <QTemporaryDir>
#include "support/hosttools.h"
#include <gtest/gtest.h>
#include <numeric>

using reports::PreparedReport;
using reports::RowSet;
using testing_support::pdfPageTexts;

namespace {

// Template head: styles, a title tag {{naslov}}, and a four-column table header; it ends with an
// open tbody for each case's body.
const char* const kHead = "<html><head><style>body { font-family: 'DejaVu Sans'; font-size: 8.5pt; }"
                          "td { padding: 1px 3px; } td.r { text-align: right; }</style></head><body>"
                          "<p><b>{{naslov}}</b></p>"
                          "<table border=\"1\" cellspacing=\"0\" cellpadding=\"2\" width=\"100%\"><thead><tr>"
                          "<th width=\"10%\">Rb.</th><th width=\"30%\">Naziv</th><th width=\"40%\">Opis</th>"
                          "<th width=\"20%\">Iznos</th></tr></thead><tbody>\n";
// Closes the table and adds the total {{ukupno}}; the last printed page must show it.
const char* const kTail = "</tbody></table><p>Ukupno: {{ukupno}}</p></body></html>";

// Rows numbered 1..n: a name, a description (a long one that wraps every `tallEvery` rows) and
// an amount; names with the characters HTML escapes and letters beyond ASCII.
std::shared_ptr<RowSet> rows(int n, int tallEvery) {
    // Values go in column by column: text() grows the current value and endValue closes it, so
    // every four calls complete one row of rb, naziv, opis and iznos.
    auto set = std::make_shared<RowSet>(std::vector<std::string>{"rb", "naziv", "opis", "iznos"});
    for (int i = 1; i <= n; ++i) {
        auto add = [&](const std::string& v) {
            set->text() += v;
            set->endValue();
        };
        add(std::to_string(i));
        // Every 7th name holds &, <, >, quotes and Č, so both renderings must escape them the same
        // way.
        add(i % 7 == 0 ? "A&B <d.o.o.> \"Čačak\" 'x'" : "Radnja " + std::to_string(i % 13));
        // A tall row has 22 x's, 22 y's and " kraj" and wraps. The tall test comes first, so with
        // tallEvery 400, row 400 is tall although 400 % 5 == 0. Otherwise every 5th row is empty
        // and the rest carry extra spaces.
        add(tallEvery > 0 && i % tallEvery == 0 ? std::string(22, 'x') + " " + std::string(22, 'y') + " kraj"
                                                : (i % 5 == 0 ? std::string() : "  opis   " + std::to_string(i)));
        // For example, row 3 gets 1000 + 21, i.e. "1021,50".
        add(std::to_string(1000 + i * 7) + ",50");
    }
    return set;
}

} // namespace

TEST(RowForm, AListMadeFromItsRowPrintsWhatTheListRenderedWholePrints) {
    const std::string row = "<tr><td class=\"r\">{{rb}}.</td><td>{{naziv}}</td><td>{{opis}}</td>"
                            "<td class=\"r\">{{iznos}}</td></tr>\n";
    // Each case names a template body and whether row form must apply or the renderer must fall
    // back to the whole list.
    const struct Case {
        const char* name;
        std::string body; // between the table's header and its end
        int rows;
        int tallEvery;
        bool fromRow; // the list is made from its row (else rendered whole)
        // Only "alike rows" sets this (8); the other cases merely need at most pageCount pages
        // laid out.
        int leftForLater = 0; // at least this many pages not laid out before they are painted
    } cases[] = {
        {"alike rows", "{{#lista}}\n" + row + "{{/lista}}\n", 1300, 0, true, 8},
        {"a wrapping text now and then", "{{#lista}}\n" + row + "{{/lista}}\n", 1300, 400, true},
        {"rows of the template around the list", "<tr><td>-</td><td>prvi</td><td></td><td></td></tr>{{#lista}}" +
                                                     row + "{{/lista}}<tr><td>-</td><td>poslednji</td><td></td><td></td></tr>",
         400, 0, true},
        {"an empty list's text", "{{^lista}}<tr><td>nema</td></tr>{{/lista}}{{#lista}}" + row + "{{/lista}}", 300, 0,
         true},
        {"a section inside the row", "{{#lista}}<tr><td>{{#rb}}{{rb}}{{/rb}}</td><td>{{naziv}}</td><td>{{opis}}</td>"
                                     "<td>{{iznos}}</td></tr>{{/lista}}",
         300, 0, false},
        {"the list twice", "{{#lista}}" + row + "{{/lista}}{{#lista}}" + row + "{{/lista}}", 200, 0, false},
        {"a value not escaped", "{{#lista}}<tr><td>{{{rb}}}</td><td>{{naziv}}</td><td></td><td></td></tr>{{/lista}}",
         200, 0, false},
        {"two rows for each", "{{#lista}}<tr><td>{{rb}}</td></tr><tr><td>{{naziv}}</td></tr>{{/lista}}", 200, 0,
         false},
        {"a short list", "{{#lista}}" + row + "{{/lista}}", 40, 0, false},
    };
    QTemporaryDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = dir.filePath(QStringLiteral("t.html"));
        {
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            // Truncate is needed because the same path is rewritten for each case, and a shorter
            // body must not keep bytes of the previous one.
            f.write((kHead + c.body + kTail).c_str());
        }
        reports::ReportValues values;
        // The title's & and <> test escaping outside the list.
        values.data.set("naslov", std::string("Lista & <proba>"));
        values.data.set("ukupno", std::string("123,00"));
        values.listName = "lista";
        values.list = rows(c.rows, c.tallEvery);

        const reports::RenderedReport rendered = reports::renderTemplate(path, values);
        // A row set comes back only where the template allows row form; otherwise rows is null.
        EXPECT_EQ(rendered.rows != nullptr, c.fromRow);
        const QString whole = reports::renderTemplate(path, values.expanded());
        if (!c.fromRow) {
            // The fallback must produce exactly the text of the whole rendering.
            EXPECT_EQ(rendered.html, whole);
        }

        // The lazy report lays out pages only when they are painted; AllNow lays out every page of
        // the whole rendering at once.
        const PreparedReport lazy = PreparedReport::prepare(rendered);
        const PreparedReport now =
            PreparedReport::prepare(whole, reports::defaultPageLayout(), QString(), PreparedReport::Pages::AllNow);
        ASSERT_EQ(lazy.pageCount(), now.pageCount());
        // With leftForLater 8, a 100-page list may have at most 92 pages laid out after prepare.
        EXPECT_LE(lazy.pagesLaidOut(), lazy.pageCount() - c.leftForLater) << "the pages of alike rows are only counted";
        std::vector<int> all(static_cast<size_t>(lazy.pageCount()));
        // Page numbers 1..pageCount for printing every page.
        std::iota(all.begin(), all.end(), 1);
        reports::PdfReportPrinter::writePdf(lazy, dir.filePath("lazy.pdf"), all, 1);
        reports::PdfReportPrinter::writePdf(now, dir.filePath("now.pdf"), all, 1);
        const QStringList a = pdfPageTexts(dir.filePath("lazy.pdf")), b = pdfPageTexts(dir.filePath("now.pdf"));
        ASSERT_EQ(a.size(), b.size());
        // Reports the first page whose text differs, then stops so the output stays short.
        for (qsizetype p = 0; p < a.size(); ++p)
            if (a[p] != b[p]) {
                ADD_FAILURE() << "page " << p + 1 << " differs:\n" << a[p].toStdString() << "\n---\n"
                              << b[p].toStdString();
                break;
            }
        EXPECT_TRUE(b.back().contains(QStringLiteral("Ukupno: 123,00")));
    }
}

// Every tag kind must yield its name: plain, triple, spaced, section, inverted, &, and dotted
// ("d.e" gives both "d.e" and "d"). A missing file throws ReportError.
TEST(RowForm, TemplateNamesAreEveryTagsName) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("t.html"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("{{a}} {{{ b }}} {{#c}}{{d.e}}{{/c}}{{^f}}{{& g}}{{/f}}{{! komentar }}");
    f.close();
    const std::set<std::string> names = reports::templateNames(path);
    for (const char* n : {"a", "b", "c", "d.e", "d", "f", "g"})
        EXPECT_TRUE(names.count(n)) << n;
    EXPECT_THROW(reports::templateNames(dir.filePath(QStringLiteral("nema.html"))), reports::ReportError);
}

TEST(RowForm, ARowSetOrdersAndNumbersItsRowsAndKnowsItsColumnsBytes) {
    // Two columns and four values make two rows: {"12", "A&b"} and {"", "čx"}.
    RowSet set({"a", "b"});
    for (const char* v : {"12", "A&b", "", "čx"}) {
        set.text() += v;
        set.endValue();
    }
    ASSERT_EQ(set.rowCount(), 2);
    // Rows are reordered so old row 1 comes first, and a new rb column numbers them in the new
    // order: old row 0, now row 1, gets "2".
    set.orderAndNumber({1, 0}, "rb");
    EXPECT_EQ(set.columns(), (std::vector<std::string>{"a", "b", "rb"}));
    EXPECT_EQ(set.value(0, 0), "");
    EXPECT_EQ(set.value(0, 1), "čx");
    EXPECT_EQ(set.value(1, 0), "12");
    EXPECT_EQ(set.value(1, 2), "2");
    // Bit c & 63 of word c >> 6 flags byte c, so each word covers 64 byte values; '&' (38) is bit
    // 38 of word 0.
    auto has = [](const RowSet::ColumnBytes& b, unsigned char c) { return (b.bytes[c >> 6] >> (c & 63)) & 1; };
    const RowSet::ColumnBytes& a = set.bytesOf(0);
    // Longest value in bytes: "12" is 2, "" is 0.
    EXPECT_EQ(a.longest, 2u);
    EXPECT_TRUE(has(a, '1') && has(a, '2'));
    EXPECT_FALSE(has(a, '&'));
    const RowSet::ColumnBytes& b = set.bytesOf(1);
    EXPECT_EQ(b.longest, 3u); // "čx": three bytes
    // 0xc4 is the first UTF-8 byte of "č", so lead bytes of non-ASCII letters are flagged as well.
    EXPECT_TRUE(has(b, '&') && has(b, 'x') && has(b, 0xc4));
    // The most digits and the most other characters of one value ("č" is one character).
    EXPECT_EQ(std::pair(a.mostDigits, a.mostOthers), std::pair(size_t{2}, size_t{0}));
    // "A&b" has 3 other characters and "čx" has 2, so the most is 3; neither value has a digit.
    EXPECT_EQ(std::pair(b.mostDigits, b.mostOthers), std::pair(size_t{0}, size_t{3}));
    // The numbering "1" and "2" has at most one digit.
    EXPECT_EQ(set.bytesOf(2).mostDigits, 1u);
    // A second orderAndNumber on the same set throws.
    EXPECT_THROW(set.orderAndNumber({0, 1}, "rb"), std::logic_error);
}
