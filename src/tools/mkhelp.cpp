// Turns the user guide (Markdown) into help.pdf: kvarton-help <out.pdf> <in.md>...
// The chapters (the "# " headings) each start a page, behind a table of contents with their
// page numbers; every page carries its number at the foot.
#include <QAbstractTextDocumentLayout>
#include <QFile>
#include <QGuiApplication>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QTextBlock>
#include <QTextDocument>
#include <cstdio>
#include <memory>

namespace {

constexpr int kResolution = 300;

// The guide laid out on pages of `body`, behind its table of contents. `pages` holds the page of
// each chapter as the table shows it (a placeholder before they are known).
std::unique_ptr<QTextDocument> layOut(QPdfWriter& pdf, const QSizeF& body, const QString& markdown,
                                      const QStringList& chapters, const QStringList& pages) {
    QString toc = QStringLiteral("# Sadržaj\n\n| Poglavlje | Strana |\n|:---|---:|\n");
    for (qsizetype i = 0; i < chapters.size(); ++i)
        toc += QStringLiteral("| %1 | %2 |\n").arg(chapters[i], pages.value(i));
    auto doc = std::make_unique<QTextDocument>();
    doc->documentLayout()->setPaintDevice(&pdf);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPointSize(10);
    doc->setDefaultFont(font);
    doc->setPageSize(body);
    // The guide is plain Markdown: a text such as „<sve>“ is the list's entry, not an HTML tag
    // (which would swallow the rest of the guide).
    doc->setMarkdown(toc + QStringLiteral("\n\n") + markdown,
                     QTextDocument::MarkdownFeatures(QTextDocument::MarkdownDialectGitHub |
                                                     QTextDocument::MarkdownNoHTML));
    // Every chapter after the table of contents starts a page.
    bool first = true;
    for (QTextBlock b = doc->begin(); b.isValid(); b = b.next()) {
        if (b.blockFormat().headingLevel() != 1)
            continue;
        if (!first) {
            QTextCursor c(b);
            QTextBlockFormat f = b.blockFormat();
            f.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
            c.setBlockFormat(f);
        }
        first = false;
    }
    return doc;
}

// The page (from 1) on which each chapter's heading stands, in the guide's order.
QStringList chapterPages(QTextDocument& doc, const QSizeF& body) {
    QStringList out;
    bool toc = true;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
        if (b.blockFormat().headingLevel() != 1)
            continue;
        if (toc) { // the table of contents' own heading
            toc = false;
            continue;
        }
        const qreal top = doc.documentLayout()->blockBoundingRect(b).top();
        out << QString::number(static_cast<int>(top / body.height()) + 1);
    }
    return out;
}

} // namespace

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    if (argc < 3) {
        std::fprintf(stderr, "upotreba: kvarton-help <help.pdf> <deo.md>...\n");
        return 2;
    }
    QString markdown;
    QStringList chapters;
    for (int i = 2; i < argc; ++i) {
        QFile f(QString::fromLocal8Bit(argv[i]));
        if (!f.open(QIODevice::ReadOnly)) {
            std::fprintf(stderr, "ne mogu da pročitam %s\n", argv[i]);
            return 1;
        }
        const QString text = QString::fromUtf8(f.readAll());
        for (const QString& line : text.split(QLatin1Char('\n')))
            if (line.startsWith(QStringLiteral("# ")))
                chapters << line.mid(2).trimmed();
        markdown += text + QStringLiteral("\n\n");
    }
    QPdfWriter pdf(QString::fromLocal8Bit(argv[1]));
    pdf.setTitle(QStringLiteral("KVARTON - uputstvo"));
    pdf.setCreator(QStringLiteral("KVARTON"));
    pdf.setResolution(kResolution);
    pdf.setPageSize(QPageSize(QPageSize::A4));
    pdf.setPageMargins(QMarginsF(20, 20, 20, 20), QPageLayout::Millimeter);
    const QRectF paper = pdf.pageLayout().paintRectPixels(kResolution);
    const qreal foot = kResolution * 0.3; // the page number's line
    const QSizeF body(paper.width(), paper.height() - foot);

    // The page numbers the table of contents shows move the chapters only if the table itself
    // grows, so a second pass (rarely a third) settles them.
    QStringList pages(chapters.size(), QStringLiteral("00"));
    std::unique_ptr<QTextDocument> doc;
    for (int pass = 0; pass < 4; ++pass) {
        doc = layOut(pdf, body, markdown, chapters, pages);
        const QStringList found = chapterPages(*doc, body);
        if (found == pages)
            break;
        pages = found;
    }

    QPainter painter;
    if (!painter.begin(&pdf)) {
        std::fprintf(stderr, "ne mogu da pišem %s\n", argv[1]);
        return 1;
    }
    QFont footFont(QStringLiteral("DejaVu Sans"));
    footFont.setPointSize(8);
    const int count = doc->pageCount();
    for (int p = 0; p < count; ++p) {
        if (p > 0)
            pdf.newPage();
        painter.save();
        painter.translate(0, -p * body.height());
        doc->drawContents(&painter, QRectF(0, p * body.height(), body.width(), body.height()));
        painter.restore();
        painter.setFont(footFont);
        painter.drawText(QRectF(0, body.height(), body.width(), foot), Qt::AlignHCenter | Qt::AlignBottom,
                         QStringLiteral("%1").arg(p + 1));
    }
    painter.end();
    return 0;
}
