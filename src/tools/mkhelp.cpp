// Turns the user guide (Markdown) into help.pdf: kvarton-help <out.pdf> <in.md>...
#include <QFile>
#include <QGuiApplication>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QTextDocument>
#include <cstdio>

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    if (argc < 3) {
        std::fprintf(stderr, "upotreba: kvarton-help <help.pdf> <deo.md>...\n");
        return 2;
    }
    QString markdown;
    for (int i = 2; i < argc; ++i) {
        QFile f(QString::fromLocal8Bit(argv[i]));
        if (!f.open(QIODevice::ReadOnly)) {
            std::fprintf(stderr, "ne mogu da pročitam %s\n", argv[i]);
            return 1;
        }
        markdown += QString::fromUtf8(f.readAll()) + "\n\n";
    }
    QPdfWriter pdf(QString::fromLocal8Bit(argv[1]));
    pdf.setTitle(QStringLiteral("KVARTON - uputstvo"));
    pdf.setPageSize(QPageSize(QPageSize::A4));
    pdf.setPageMargins(QMarginsF(20, 20, 20, 20), QPageLayout::Millimeter);
    QTextDocument doc;
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPointSize(10);
    doc.setDefaultFont(font);
    // The guide is plain Markdown: a text such as „<sve>“ is the list's entry, not an HTML tag
    // (which would swallow the rest of the guide).
    doc.setMarkdown(markdown, QTextDocument::MarkdownFeatures(QTextDocument::MarkdownDialectGitHub |
                                                              QTextDocument::MarkdownNoHTML));
    doc.print(&pdf);
    return 0;
}
