#include "reports/engine.h"

#include <QAbstractTextDocumentLayout>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPainter>
#include <QPdfWriter>
#include <QRegularExpression>
#include <QSaveFile>
#include <QScreen>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextLayout>
#include <QTextTable>
#include <algorithm>
#include <limits>

namespace reports {

namespace {

// A table with more body rows than this is laid out in slices.
constexpr int kSliceRows = 60;
// A slice aims at about this many pages.
constexpr int kPagesPerSlice = 4;

// The resolution QTextDocument lays out for when it has no paint device of its own (that of
// the primary screen). Giving it one, such as an image, slows reading the HTML fourfold.
double layoutDpi() {
    if (QCoreApplication::testAttribute(Qt::AA_Use96Dpi))
        return 96;
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        return qRound(screen->logicalDotsPerInchY());
    return 100;
}

// &#39; rather than &apos;, which the HTML reader of QTextDocument does not know.
std::string escapeHtml(const std::string& s) {
    std::string out;
    out.reserve(s.size() + s.size() / 8);
    for (const char ch : s) {
        switch (ch) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        case '\'':
            out += "&#39;";
            break;
        default:
            out += ch;
        }
    }
    return out;
}

// --- Splitting the rendered HTML --------------------------------------------------------------

// A piece of the body: plain HTML copied as it is, or one body row of a long table.
struct Token {
    int start = 0;
    int end = 0;
    int table = -1; // index into the long tables; -1 for plain HTML
    bool breakBefore = false; // begins with a table that starts a new page
};

struct LongTable {
    QString opening; // "<table ...>" followed by its <thead>…</thead>
};

struct Body {
    QString head; // everything up to and including <body ...>
    QStringList breakClasses; // classes whose style starts a new page before them
    bool breakAllTables = false;
    QString text; // the body's content
    std::vector<Token> tokens;
    std::vector<LongTable> tables;
};

bool nameIs(QStringView name, const char* what) {
    return name.compare(QLatin1String(what), Qt::CaseInsensitive) == 0;
}

// The classes (and whether every table) that the <style> of the head gives
// "page-break-before: always".
void findPageBreakStyles(Body& body) {
    static const QRegularExpression rule(QStringLiteral("([^{}]+)\\{([^}]*)\\}"));
    static const QRegularExpression always(QStringLiteral("page-break-before\\s*:\\s*always"),
                                           QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression lastClass(QStringLiteral("\\.([A-Za-z0-9_-]+)\\s*$"));
    auto it = rule.globalMatch(body.head);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        if (!always.match(m.captured(2)).hasMatch())
            continue;
        for (const QString& selector : m.captured(1).split(QLatin1Char(','))) {
            const QString sel = selector.trimmed();
            if (sel.compare(QLatin1String("table"), Qt::CaseInsensitive) == 0)
                body.breakAllTables = true;
            const QRegularExpressionMatch c = lastClass.match(sel);
            if (c.hasMatch())
                body.breakClasses << c.captured(1);
        }
    }
}

// Whether the opening tag of a table asks for a new page before it.
bool startsPage(const Body& body, QStringView tag) {
    static const QRegularExpression always(QStringLiteral("page-break-before\\s*:\\s*always"),
                                           QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression classAttr(QStringLiteral("\\bclass\\s*=\\s*[\"']?([^\"'>]*)"),
                                              QRegularExpression::CaseInsensitiveOption);
    if (body.breakAllTables || always.match(tag).hasMatch())
        return true;
    const QRegularExpressionMatch m = classAttr.match(tag);
    if (!m.hasMatch())
        return false;
    const QStringList classes = m.captured(1).split(QLatin1Char(' '), Qt::SkipEmptyParts);
    return std::any_of(classes.begin(), classes.end(),
                       [&](const QString& c) { return body.breakClasses.contains(c); });
}

// Finds the top-level tables of the body and cuts the long ones into rows. Nested tables stay
// inside their cells; comments are skipped; unclosed rows end at the next row or section.
void tokenize(Body& body) {
    const QString& s = body.text;
    const int n = static_cast<int>(s.size());
    struct Open {
        int start = 0, openEnd = 0, theadStart = -1, theadEnd = -1;
        std::vector<std::pair<int, int>> rows;
    } table;
    int depth = 0;
    bool inThead = false;
    int rowStart = -1;
    int plainFrom = 0;
    bool pendingBreak = false; // the next token starts a new page

    auto push = [&](int from, int to, int index) {
        body.tokens.push_back({from, to, index, pendingBreak});
        pendingBreak = false;
    };
    auto closeRow = [&](int at) {
        if (rowStart >= 0)
            table.rows.emplace_back(rowStart, at);
        rowStart = -1;
    };

    int i = 0;
    while (i < n) {
        const int lt = static_cast<int>(s.indexOf(QLatin1Char('<'), i));
        if (lt < 0)
            break;
        if (QStringView(s).mid(lt, 4) == QLatin1String("<!--")) {
            const int endComment = static_cast<int>(s.indexOf(QLatin1String("-->"), lt + 4));
            i = endComment < 0 ? n : endComment + 3;
            continue;
        }
        // The tag's end, quotes in attributes respected.
        int j = lt + 1;
        QChar quote;
        for (; j < n; ++j) {
            const QChar c = s.at(j);
            if (!quote.isNull()) {
                if (c == quote)
                    quote = QChar();
            } else if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
                quote = c;
            } else if (c == QLatin1Char('>')) {
                break;
            }
        }
        const int tagEnd = std::min(n, j + 1);
        const bool closing = lt + 1 < n && s.at(lt + 1) == QLatin1Char('/');
        int nameStart = lt + (closing ? 2 : 1);
        int nameEnd = nameStart;
        while (nameEnd < n && s.at(nameEnd).isLetterOrNumber())
            ++nameEnd;
        const QStringView name = QStringView(s).mid(nameStart, nameEnd - nameStart);
        i = tagEnd;

        if (nameIs(name, "table")) {
            if (!closing) {
                if (++depth == 1) {
                    if (startsPage(body, QStringView(s).mid(lt, tagEnd - lt))) {
                        // Cut here: a slice that begins with it needs no page of its own.
                        if (!QStringView(s).mid(plainFrom, lt - plainFrom).trimmed().isEmpty()) {
                            push(plainFrom, lt, -1);
                            plainFrom = lt;
                            pendingBreak = true;
                        }
                    }
                    table = Open{};
                    table.start = lt;
                    table.openEnd = tagEnd;
                    inThead = false;
                    rowStart = -1;
                }
            } else if (depth > 0 && --depth == 0) {
                closeRow(lt);
                if (static_cast<int>(table.rows.size()) > kSliceRows) {
                    LongTable t;
                    t.opening = s.mid(table.start, table.openEnd - table.start);
                    if (table.theadStart >= 0) {
                        const int theadEnd = table.theadEnd >= 0 ? table.theadEnd : table.rows.front().first;
                        t.opening += s.mid(table.theadStart, theadEnd - table.theadStart);
                    }
                    const int index = static_cast<int>(body.tables.size());
                    body.tables.push_back(std::move(t));
                    push(plainFrom, table.rows.front().first, -1);
                    for (const auto& [a, b] : table.rows)
                        push(a, b, index);
                    plainFrom = table.rows.back().second;
                }
            }
            continue;
        }
        if (depth != 1)
            continue;
        if (nameIs(name, "thead")) {
            closeRow(lt);
            if (!closing) {
                inThead = true;
                table.theadStart = lt;
            } else if (inThead) {
                inThead = false;
                table.theadEnd = tagEnd;
            }
        } else if (nameIs(name, "tbody") || nameIs(name, "tfoot")) {
            closeRow(lt);
            if (inThead) {
                inThead = false;
                table.theadEnd = lt;
            }
        } else if (nameIs(name, "tr") && !inThead) {
            if (!closing) {
                closeRow(lt);
                rowStart = lt;
            } else {
                closeRow(tagEnd);
            }
        }
    }
    push(plainFrom, n, -1);
}

Body splitBody(const QString& html) {
    Body body;
    static const QRegularExpression bodyOpen(QStringLiteral("<body\\b[^>]*>"),
                                             QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = bodyOpen.match(html);
    if (m.hasMatch()) {
        const int from = static_cast<int>(m.capturedEnd());
        int to = static_cast<int>(html.lastIndexOf(QLatin1String("</body"), -1, Qt::CaseInsensitive));
        if (to < from)
            to = static_cast<int>(html.size());
        body.head = html.left(from);
        body.text = html.mid(from, to - from);
    } else {
        body.text = html;
    }
    findPageBreakStyles(body);
    tokenize(body);
    return body;
}

// --- Layout ---------------------------------------------------------------------------------

// Every document starts a page of its own: a page break before its first content (the first of
// many specifications, a table continued from the slice before) would only leave a page empty.
void dropLeadingPageBreak(QTextDocument& doc) {
    for (auto it = doc.rootFrame()->begin(); !it.atEnd(); ++it) {
        if (QTextFrame* frame = it.currentFrame()) {
            QTextFrameFormat f = frame->frameFormat();
            if (f.pageBreakPolicy() & QTextFormat::PageBreak_AlwaysBefore) {
                f.setPageBreakPolicy(f.pageBreakPolicy() & ~QTextFormat::PageBreak_AlwaysBefore);
                frame->setFrameFormat(f);
            }
            return;
        }
        const QTextBlock block = it.currentBlock();
        QTextBlockFormat f = block.blockFormat();
        if (f.pageBreakPolicy() & QTextFormat::PageBreak_AlwaysBefore) {
            f.setPageBreakPolicy(f.pageBreakPolicy() & ~QTextFormat::PageBreak_AlwaysBefore);
            QTextCursor(block).setBlockFormat(f);
        }
        if (block.length() > 1)
            return;
    }
}

// The font of the body as the template's style sheet gives it ("body { font-family: …;
// font-size: …pt; }"), taken out of the style sheet to become the document's default font:
// the same text, but the reader no longer copies the family and size into the format of every
// piece of text, which makes a long table about a sixth faster to lay out.
QFont takeBodyFont(QString& head) {
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPointSizeF(9);
    static const QRegularExpression body(QStringLiteral(R"(\bbody\s*\{([^}]*)\})"));
    static const QRegularExpression family(QStringLiteral(R"(font-family\s*:\s*([^;}]+);?)"));
    static const QRegularExpression size(QStringLiteral(R"(font-size\s*:\s*([0-9]+(?:\.[0-9]+)?)pt\s*;?)"));
    const QRegularExpressionMatch b = body.match(head);
    if (!b.hasMatch())
        return font;
    QString rules = b.captured(1);
    if (const QRegularExpressionMatch f = family.match(rules); f.hasMatch()) {
        QString name = f.captured(1).trimmed();
        if (name.size() > 1 && (name.front() == u'\'' || name.front() == u'"') && name.back() == name.front())
            name = name.mid(1, name.size() - 2);
        if (!name.contains(u',')) { // a list of families stays in the style sheet
            font.setFamily(name);
            rules.remove(f.capturedStart(), f.capturedLength());
        }
    }
    if (const QRegularExpressionMatch z = size.match(rules); z.hasMatch()) {
        font.setPointSizeF(z.captured(1).toDouble());
        rules.remove(z.capturedStart(), z.capturedLength());
    }
    head.replace(b.capturedStart(1), b.capturedLength(1), rules);
    return font;
}

std::unique_ptr<QTextDocument> layOut(const QString& html, const QSizeF& pageSize, const QFont& font) {
    auto doc = std::make_unique<QTextDocument>();
    doc->setUseDesignMetrics(true);
    doc->setDocumentMargin(0);
    doc->setDefaultFont(font);
    // Lines break between words only: a date, an amount or an account number is one word, and a
    // table column is made at least as wide as its widest word instead of cutting it.
    QTextOption wrap = doc->defaultTextOption();
    wrap.setWrapMode(QTextOption::WordWrap);
    doc->setDefaultTextOption(wrap);
    doc->setPageSize(pageSize);
    doc->setHtml(html);
    dropLeadingPageBreak(*doc);
    doc->pageCount(); // lays the rest of it out
    return doc;
}

// The page of a document on which a row of a table starts.
int pageOfRow(const QTextDocument& doc, QTextTable& table, int row) {
    const QTextTableCell cell = table.cellAt(row, 0);
    if (!cell.isValid())
        return -1;
    const QRectF r = doc.documentLayout()->blockBoundingRect(cell.firstCursorPosition().block());
    return static_cast<int>(r.top() / doc.pageSize().height());
}

QTextTable* lastTopLevelTable(const QTextDocument& doc) {
    const QList<QTextFrame*> frames = doc.rootFrame()->childFrames();
    for (auto it = frames.rbegin(); it != frames.rend(); ++it) {
        if (auto* t = qobject_cast<QTextTable*>(*it))
            return t;
    }
    return nullptr;
}

// Where the slicing stands: the next token to lay out and how many rows a slice takes.
struct Cursor {
    int next = 0;
    int batch = 4 * kSliceRows; // adjusted to the rows a page holds
};

// A laid out slice and how many of its pages are printed.
// What a slice that starts a page of a long table learnt about its rows, when they are alike:
// every row the same height, so that a page holds `rows` of them. Rows of the same shape whose
// texts fit their cells on one line are as high.
struct RowMeasure {
    int table = -1;
    int rows = 0;             // rows on a full page
    QString shape;            // the rows' tags, their texts left out
    std::vector<double> widths; // the text width of each cell
    std::vector<QFont> fonts;   // the font of each cell's text
};

// A row's tags (texts replaced by a mark) and the texts of its cells as they are shown.
struct RowText {
    QString shape;
    QStringList cells;
    bool plain = true; // no entity the quick reading does not know
};

struct Slice {
    std::unique_ptr<QTextDocument> doc;
    int pages = 0;
    // A page of a long table laid out only when it is painted: its row tokens [from, to).
    int from = -1, to = -1;
    std::optional<RowMeasure> measure;
};

// Cuts the body into slices and lays them out. Where a slice begins depends only on where the
// one before ended.
class Slicer {
public:
    Slicer(Body body, QSizeF pageSize) : m_body(std::move(body)), m_pageSize(pageSize) {
        m_font = takeBodyFont(m_body.head);
    }

    int tokenCount() const { return static_cast<int>(m_body.tokens.size()); }

    // Lays out the slice at the cursor and moves the cursor past the rows it prints; or, when the
    // slice turns out to hold less than a page of a long table, only makes the batch bigger.
    // measure: also find out whether the slice's rows are alike (see RowMeasure).
    void step(Cursor& at, std::vector<Slice>& out, bool measure = false) const;

    // Adds the pages of alike rows that follow the slice just laid out without laying them out
    // (each a page of `rows` rows, as the slice measured), as long as the rows are of the
    // measured shape and their texts fit; leaves the table's last rows to step().
    void skipAlikePages(Cursor& at, const RowMeasure& m, std::vector<Slice>& out) const;

    // A page of rows [from, to) of a long table, laid out: its opening and header, the rows.
    std::unique_ptr<QTextDocument> layOutRows(int from, int to) const;

    const std::vector<Token>& tokens() const { return m_body.tokens; }

private:
    RowText rowText(int token) const;
    bool fits(const RowText& row, const RowMeasure& m) const;
    std::optional<RowMeasure> measure(const QTextDocument& doc, int next, int end) const;

    Body m_body;
    QSizeF m_pageSize;
    QFont m_font;
};

// The text of a cell as the reader shows it: entities decoded, blanks collapsed.
bool decodeText(QStringView in, QString& out) {
    out.clear();
    for (qsizetype i = 0; i < in.size(); ++i) {
        const QChar c = in[i];
        if (c != u'&') {
            out += c;
            continue;
        }
        const qsizetype semi = in.indexOf(u';', i);
        if (semi < 0 || semi - i > 8)
            return false;
        const QStringView e = in.mid(i + 1, semi - i - 1);
        if (e == u"amp")
            out += u'&';
        else if (e == u"lt")
            out += u'<';
        else if (e == u"gt")
            out += u'>';
        else if (e == u"quot")
            out += u'"';
        else if (e == u"#39")
            out += u'\'';
        else
            return false; // (&nbsp; and the like: the slow way)
        i = semi;
    }
    out = out.simplified();
    return true;
}

RowText Slicer::rowText(int token) const {
    const Token& t = m_body.tokens[static_cast<size_t>(token)];
    const QStringView row = QStringView(m_body.text).mid(t.start, t.end - t.start);
    RowText r;
    bool inCell = false;
    QString text;
    qsizetype i = 0;
    while (i < row.size()) {
        const qsizetype lt = row.indexOf(u'<', i);
        const qsizetype runEnd = lt < 0 ? row.size() : lt;
        if (runEnd > i) {
            const QStringView run = row.mid(i, runEnd - i);
            if (!inCell && !run.trimmed().isEmpty())
                r.shape += run; // (a cell's text is not part of the shape, empty or not)
        }
        if (lt < 0)
            break;
        qsizetype j = lt + 1;
        QChar quote;
        for (; j < row.size(); ++j) {
            const QChar c = row[j];
            if (!quote.isNull()) {
                if (c == quote)
                    quote = QChar();
            } else if (c == u'"' || c == u'\'') {
                quote = c;
            } else if (c == u'>') {
                break;
            }
        }
        const QStringView tag = row.mid(lt, std::min(j + 1, row.size()) - lt);
        r.shape += tag;
        const bool closing = tag.size() > 1 && tag[1] == u'/';
        qsizetype n = closing ? 2 : 1;
        qsizetype nameEnd = n;
        while (nameEnd < tag.size() && tag[nameEnd].isLetterOrNumber())
            ++nameEnd;
        const QStringView name = tag.mid(n, nameEnd - n);
        const bool cellTag = name.compare(u"td", Qt::CaseInsensitive) == 0 || name.compare(u"th", Qt::CaseInsensitive) == 0;
        if (cellTag && !closing) {
            inCell = true;
            text.clear();
        } else if (cellTag && closing && inCell) {
            QString cell;
            if (!decodeText(text, cell))
                r.plain = false;
            r.cells << cell;
            inCell = false;
        }
        if (inCell && !cellTag)
            r.plain = false; // markup inside a cell (bold, a line break): the slow way
        i = j + 1;
        if (inCell) { // the cell's text, up to the next tag
            const qsizetype next = row.indexOf(u'<', i);
            const qsizetype to = next < 0 ? row.size() : next;
            text += row.mid(i, to - i);
        }
    }
    if (inCell)
        r.plain = false; // a cell not closed
    return r;
}

bool Slicer::fits(const RowText& row, const RowMeasure& m) const {
    if (!row.plain || row.shape != m.shape || row.cells.size() != static_cast<qsizetype>(m.widths.size()))
        return false;
    for (qsizetype c = 0; c < row.cells.size(); ++c) {
        const QString& text = row.cells[c];
        if (text.isEmpty())
            continue;
        const QFont& font = m.fonts[static_cast<size_t>(c)];
        const QFontMetricsF metrics(font);
        // A glyph from another font may make the line taller.
        for (const QChar ch : text)
            if (ch.unicode() > 0x7e && !metrics.inFont(ch))
                return false;
        // Clearly narrower or wider than the cell; a text near its width is laid out as the
        // document lays it out, to know whether it takes a second line.
        const double width = m.widths[static_cast<size_t>(c)];
        const double advance = metrics.horizontalAdvance(text);
        if (advance > width + 4)
            return false;
        if (advance > width - 4) {
            QTextLayout layout(text, font);
            QTextOption option;
            option.setUseDesignMetrics(true);
            option.setWrapMode(QTextOption::WordWrap);
            layout.setTextOption(option);
            layout.beginLayout();
            QTextLine line = layout.createLine();
            line.setLineWidth(width);
            const bool oneLine = !layout.createLine().isValid() && line.naturalTextWidth() <= width;
            layout.endLayout();
            if (!oneLine)
                return false;
        }
    }
    return true;
}

// Whether every column of a table's header row states its width: then a column is as wide
// whatever the rows hold, as long as their texts fit.
bool fixedColumns(const QString& opening) {
    static const QRegularExpression th(QStringLiteral("<th\\b([^>]*)>"), QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression width(QStringLiteral("\\bwidth\\s*="), QRegularExpression::CaseInsensitiveOption);
    int columns = 0;
    auto it = th.globalMatch(opening);
    while (it.hasNext()) {
        if (!width.match(it.next().captured(1)).hasMatch())
            return false;
        ++columns;
    }
    return columns > 0;
}

std::optional<RowMeasure> Slicer::measure(const QTextDocument& doc, int next, int end) const {
    const auto& tokens = m_body.tokens;
    if (next >= end || tokens[static_cast<size_t>(next)].table < 0 ||
        !fixedColumns(m_body.tables[static_cast<size_t>(tokens[static_cast<size_t>(next)].table)].opening))
        return std::nullopt;
    // The slice starts with the table's opening: its first table.
    QTextTable* table = nullptr;
    for (QTextFrame* f : doc.rootFrame()->childFrames())
        if ((table = qobject_cast<QTextTable*>(f)))
            break;
    if (!table || doc.pageCount() < 3) // page 1 must be full: not the slice's last
        return std::nullopt;
    const int header = table->format().headerRowCount();
    const int bodyRows = table->rows() - header;
    int run = 0; // the slice's rows of this table, from its first token
    while (next + run < end && tokens[static_cast<size_t>(next + run)].table == tokens[static_cast<size_t>(next)].table)
        ++run;
    if (bodyRows != run || run < 4)
        return std::nullopt;
    // Rows on page 0 and page 1, and the same distance between every two rows of page 0.
    int onFirst = 0, onSecond = 0;
    double pitch = -1;
    double lastTop = 0;
    for (int r = header; r < table->rows(); ++r) {
        const QTextTableCell cell = table->cellAt(r, 0);
        const double top = doc.documentLayout()->blockBoundingRect(cell.firstCursorPosition().block()).top();
        const int page = static_cast<int>(top / doc.pageSize().height());
        if (page == 0) {
            if (onFirst > 0) {
                const double d = top - lastTop;
                if (pitch < 0)
                    pitch = d;
                else if (std::abs(d - pitch) > 0.01)
                    return std::nullopt;
            }
            lastTop = top;
            ++onFirst;
        } else if (page == 1) {
            ++onSecond;
        }
    }
    if (onFirst < 2 || onSecond != onFirst)
        return std::nullopt;
    RowMeasure m;
    m.table = tokens[static_cast<size_t>(next)].table;
    m.rows = onFirst;
    const RowText first = rowText(next);
    if (!first.plain || first.cells.size() != static_cast<qsizetype>(table->columns()))
        return std::nullopt;
    m.shape = first.shape;
    for (int c = 0; c < table->columns(); ++c) {
        const QTextTableCell cell = table->cellAt(header, c);
        if (cell.columnSpan() != 1 || cell.rowSpan() != 1)
            return std::nullopt;
        const QTextBlock block = cell.firstCursorPosition().block();
        if (cell.lastCursorPosition().block() != block)
            return std::nullopt; // more than one paragraph
        m.widths.push_back(doc.documentLayout()->blockBoundingRect(block).width());
        const QTextBlock::iterator it = block.begin();
        // The text's font as the document lays it out: what the format leaves open comes from
        // the document's font, not from the windows' font.
        m.fonts.push_back(it.atEnd() ? doc.defaultFont()
                                     : it.fragment().charFormat().font().resolve(doc.defaultFont()));
    }
    // The measured rows must pass the test the skipped ones pass.
    for (int t = next; t < next + onFirst + onSecond; ++t)
        if (!fits(rowText(t), m))
            return std::nullopt;
    return m;
}

void Slicer::skipAlikePages(Cursor& at, const RowMeasure& m, std::vector<Slice>& out) const {
    const auto& tokens = m_body.tokens;
    const int tokenCount = this->tokenCount();
    const int p = at.next;
    if (p >= tokenCount || tokens[static_cast<size_t>(p)].table != m.table || tokens[static_cast<size_t>(p)].breakBefore)
        return;
    int tableEnd = p;
    while (tableEnd < tokenCount && tokens[static_cast<size_t>(tableEnd)].table == m.table)
        ++tableEnd;
    // The table's last page, and what follows it, are laid out as ever.
    const int limit = tableEnd - (m.rows + 1);
    int q = p;
    while (q < limit && q - p < std::numeric_limits<int>::max() / 2 && fits(rowText(q), m))
        ++q;
    // The pieces are the slices step() would lay out from here: kPagesPerSlice full pages each
    // (its batch after a slice of alike rows), laid out with the row that follows them, which
    // step() lays out on the page it drops. So every row of a piece and the row after it must be
    // alike, and the slicing goes on where step() would have it go on: the pages are those
    // step() makes, to the width of a column.
    int pages = q - p - 1 >= 0 ? (q - p - 1) / m.rows : 0;
    pages -= pages % kPagesPerSlice;
    for (int k = 0; k < pages; k += kPagesPerSlice) {
        Slice s;
        s.pages = kPagesPerSlice;
        s.from = p + k * m.rows;
        s.to = s.from + s.pages * m.rows + 1;
        out.push_back(std::move(s));
    }
    at.next = p + pages * m.rows;
}

std::unique_ptr<QTextDocument> Slicer::layOutRows(int from, int to) const {
    const auto& tokens = m_body.tokens;
    QString html = m_body.head;
    html += m_body.tables[static_cast<size_t>(tokens[static_cast<size_t>(from)].table)].opening;
    for (int t = from; t < to; ++t)
        html += QStringView(m_body.text).mid(tokens[static_cast<size_t>(t)].start,
                                             tokens[static_cast<size_t>(t)].end - tokens[static_cast<size_t>(t)].start);
    html += QStringLiteral("</table></body></html>");
    return layOut(html, m_pageSize, m_font);
}

void Slicer::step(Cursor& at, std::vector<Slice>& out, bool measureRows) const {
    const auto& tokens = m_body.tokens;
    const int tokenCount = this->tokenCount();
    const int next = at.next;
    // The slice: from token next on, plain HTML whole, rows until the batch is full.
    int end = next;
    int rows = 0;
    while (end < tokenCount) {
        if (end > next && tokens[end].breakBefore)
            break;
        if (tokens[end].table >= 0)
            ++rows;
        ++end;
        if (rows >= at.batch && end < tokenCount && tokens[end].table >= 0 && tokens[end].table == tokens[end - 1].table)
            break;
    }
    QString html = m_body.head;
    if (tokens[next].table >= 0)
        html += m_body.tables[tokens[next].table].opening;
    for (int t = next; t < end; ++t)
        html += QStringView(m_body.text).mid(tokens[t].start, tokens[t].end - tokens[t].start);
    if (tokens[end - 1].table >= 0)
        html += QStringLiteral("</table>");
    html += QStringLiteral("</body></html>");

    auto doc = layOut(html, m_pageSize, m_font);
    const int pages = doc->pageCount();
    int keepPages = pages;
    int resume = end;

    if (end < tokenCount && tokens[end - 1].table >= 0 && tokens[end].table == tokens[end - 1].table) {
        // The rows that start on the slice's last page go to the next slice, which starts
        // a new page; so every page but the last of a long table is full.
        int runStart = end;
        while (runStart > next && tokens[runStart - 1].table == tokens[end - 1].table)
            --runStart;
        const int runLength = end - runStart;
        QTextTable* table = lastTopLevelTable(*doc);
        if (table && table->rows() >= runLength) {
            const int firstRow = table->rows() - runLength;
            const int firstPage = pageOfRow(*doc, *table, firstRow);
            int kept = runLength; // the rows before the last page
            while (kept > 0 && pageOfRow(*doc, *table, firstRow + kept - 1) == pages - 1)
                --kept;
            if (kept == 0 || firstPage == pages - 1) {
                // The whole run fits on one page: a bigger slice, unless it cannot grow.
                const int remaining = static_cast<int>(
                    std::count_if(tokens.begin() + next, tokens.end(), [](const Token& t) { return t.table >= 0; }));
                if (at.batch < remaining) {
                    at.batch *= 2;
                    return;
                }
            } else {
                keepPages = pages - 1;
                resume = runStart + kept;
                // The next slice: the rows of the pages of a slice, at as many rows a page as
                // the full pages of this one held on average, and one more; so that only a row
                // or two are laid out again when the rows are alike. Where the slice began above
                // the table, its first page is not full.
                int fullRows = kept;
                int fullPages = pages - 1 - firstPage;
                if (tokens[next].table < 0 && fullPages > 1) {
                    int k = 0;
                    while (k < kept && pageOfRow(*doc, *table, firstRow + k) == firstPage)
                        ++k;
                    fullRows -= k;
                    --fullPages;
                }
                const int batch = std::clamp(
                    (fullRows * kPagesPerSlice + std::max(1, fullPages) - 1) / std::max(1, fullPages) + 1, 8, 4000);
                at.batch = batch;
            }
        }
    }
    Slice slice;
    if (measureRows)
        slice.measure = measure(*doc, next, end);
    slice.doc = std::move(doc);
    slice.pages = keepPages;
    out.push_back(std::move(slice));
    at.next = resume;
}

} // namespace

// The body of a prepared report, kept for the pages laid out when they are painted.
class ReportSource : public Slicer {
public:
    using Slicer::Slicer;
};

ReportError::ReportError(const QString& message) : std::runtime_error(message.toStdString()), m_message(message) {}

QString renderTemplate(const QString& path, const kainjow::mustache::data& context) {
    const QString full = QFileInfo(path).absoluteFilePath();
    QFile file(path);
    if (!file.exists())
        throw ReportError(QStringLiteral("Šablon izveštaja nije pronađen: %1").arg(full));
    if (!file.open(QIODevice::ReadOnly) || file.size() > MaxTemplateSize)
        throw ReportError(QStringLiteral("Šablon izveštaja ne može da se pročita: %1").arg(full));
    const QByteArray bytes = file.read(MaxTemplateSize + 1);
    if (bytes.size() > MaxTemplateSize || file.error() != QFileDevice::NoError)
        throw ReportError(QStringLiteral("Šablon izveštaja ne može da se pročita: %1").arg(full));

    kainjow::mustache::mustache tmpl(bytes.toStdString());
    auto invalid = [&] {
        return ReportError(QStringLiteral("Šablon izveštaja %1 nije ispravan: %2")
                               .arg(full, QString::fromStdString(tmpl.error_message())));
    };
    if (!tmpl.is_valid())
        throw invalid();
    tmpl.set_custom_escape(escapeHtml);
    std::string out = tmpl.render(context);
    if (!tmpl.is_valid())
        throw invalid();
    return QString::fromStdString(out);
}

QPageLayout defaultPageLayout() {
    return QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(12, 12, 12, 12),
                       QPageLayout::Millimeter);
}

PreparedReport::PreparedReport() = default;
PreparedReport::PreparedReport(PreparedReport&&) noexcept = default;
PreparedReport& PreparedReport::operator=(PreparedReport&&) noexcept = default;
PreparedReport::~PreparedReport() = default;

PreparedReport PreparedReport::prepare(const QString& html, const QPageLayout& layout, const QString& title,
                                       Pages pages) {
    PreparedReport r;
    r.m_layout = layout.isValid() ? layout : defaultPageLayout();
    r.m_title = title;
    r.m_dpi = layoutDpi();

    const QRectF content = r.m_layout.paintRect(QPageLayout::Millimeter);
    const QSizeF page(r.toLayout(content.width()), r.toLayout(content.height()));
    std::vector<Slice> slices;
    std::shared_ptr<const ReportSource> source;
    const bool lazyPages = pages == Pages::WhenPainted;
    auto layOutAll = [&](double scale) {
        slices.clear();
        source = std::make_shared<const ReportSource>(splitBody(html), page / scale);
        const Slicer& slicer = *source;
        const int tokenCount = slicer.tokenCount();
        Cursor at;
        while (at.next < tokenCount) {
            const size_t before = slices.size();
            slicer.step(at, slices, lazyPages);
            // After a slice of alike rows, the pages of the rows like them are only counted.
            if (lazyPages && slices.size() > before && slices.back().measure) {
                const RowMeasure m = *slices.back().measure;
                slicer.skipAlikePages(at, m, slices);
            }
        }
        double widest = 0;
        for (const Slice& s : slices)
            if (s.doc)
                widest = std::max(widest, s.doc->documentLayout()->documentSize().width());
        return widest;
    };
    // Words are never broken, so a table of many columns on narrow paper (A5) may need more
    // than the paper's width: then the document is laid out on a page that much larger and
    // painted smaller, so that every value stays whole and on the paper.
    double widest = layOutAll(1);
    for (int attempt = 0; attempt < 3 && widest > page.width() / r.m_scale + 0.5; ++attempt) {
        r.m_scale = page.width() / widest;
        widest = layOutAll(r.m_scale);
    }

    for (Slice& s : slices) {
        const int piece = static_cast<int>(r.m_pieces.size());
        for (int p = 0; p < s.pages; ++p)
            r.m_pages.push_back({piece, p});
        r.m_pieces.push_back({std::move(s.doc), s.from, s.to});
    }
    if (r.m_pages.empty() && !r.m_pieces.empty())
        r.m_pages.push_back({0, 0});
    r.m_source = std::move(source);
    return r;
}

int PreparedReport::pagesLaidOut() const {
    int n = 0;
    for (const PageRef& ref : m_pages)
        n += m_pieces[static_cast<size_t>(ref.piece)].doc != nullptr;
    return n;
}

const QTextDocument& PreparedReport::pieceDocument(int index) const {
    Piece& piece = m_pieces[static_cast<size_t>(index)];
    if (piece.doc)
        return *piece.doc;
    // A page of alike rows, laid out now; the few laid out last are kept.
    piece.doc = m_source->layOutRows(piece.from, piece.to);
    m_laidOut.push_back(index);
    if (m_laidOut.size() > kLaidOutPages) {
        m_pieces[static_cast<size_t>(m_laidOut.front())].doc.reset();
        m_laidOut.pop_front();
    }
    return *piece.doc;
}

void PreparedReport::paintPage(QPainter& painter, int index0) const {
    if (index0 < 0 || index0 >= pageCount())
        return;
    const PageRef ref = m_pages[static_cast<size_t>(index0)];
    const QTextDocument& doc = pieceDocument(ref.piece);
    QPaintDevice* device = painter.device();
    const double sx = device ? device->logicalDpiX() / m_dpi : 1.0;
    const double sy = device ? device->logicalDpiY() / m_dpi : 1.0;
    const QMarginsF margins = m_layout.margins(QPageLayout::Millimeter);
    const QRectF paper = m_layout.fullRect(QPageLayout::Millimeter);
    const QSizeF pageSize = doc.pageSize();

    painter.save();
    painter.scale(sx, sy);
    painter.translate(toLayout(margins.left()), toLayout(margins.top()));
    painter.scale(m_scale, m_scale);
    const QRectF view(0, ref.page * pageSize.height(), pageSize.width(), pageSize.height());
    painter.setClipRect(QRectF(QPointF(0, 0), pageSize));
    painter.translate(0, -view.top());
    QAbstractTextDocumentLayout::PaintContext ctx;
    ctx.clip = view;
    ctx.palette.setColor(QPalette::Text, Qt::black);
    doc.documentLayout()->draw(&painter, ctx);
    painter.restore();

    // The footer, in the bottom margin.
    painter.save();
    painter.scale(sx, sy);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(qRound(7.5 * m_dpi / 72.0));
    painter.setFont(font);
    painter.setPen(Qt::black);
    const QRectF footer(toLayout(margins.left()), toLayout(paper.height() - margins.bottom()),
                        toLayout(paper.width() - margins.left() - margins.right()), toLayout(margins.bottom()));
    painter.drawText(footer, Qt::AlignHCenter | Qt::AlignVCenter,
                     QStringLiteral("Strana %1 od %2").arg(index0 + 1).arg(pageCount()));
    painter.restore();
}

std::optional<std::vector<int>> parsePageRange(const QString& text, int pageCount) {
    std::vector<int> pages;
    const QStringList parts = text.split(QLatin1Char(','));
    auto number = [](const QString& s) -> std::optional<int> {
        const QString t = s.trimmed();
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

void PdfReportPrinter::print(const PreparedReport& report, const QString& printerName, const std::vector<int>& pages,
                             int copies) {
    const QString path = m_target.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive)
                             ? m_target
                             : QDir(m_target).filePath(QStringLiteral("%1.pdf").arg(m_jobs + 1));
    writePdf(report, path, pages, copies);
    ++m_jobs;
    m_lastFile = path;
    m_lastPrinter = printerName;
}

void PdfReportPrinter::writePdf(const PreparedReport& report, const QString& path, const std::vector<int>& pages,
                                int copies) {
    QSaveFile file(path);
    const QString failed = QStringLiteral("PDF fajl ne može da se sačuva: %1").arg(QFileInfo(path).absoluteFilePath());
    if (!file.open(QIODevice::WriteOnly))
        throw ReportError(failed);
    {
        QPdfWriter writer(&file);
        writer.setTitle(report.title());
        writer.setCreator(QStringLiteral("KVARTON"));
        writer.setResolution(600);
        const QPageLayout& l = report.layout();
        writer.setPageLayout(QPageLayout(l.pageSize(), l.orientation(), QMarginsF(0, 0, 0, 0)));
        QPainter painter;
        if (!painter.begin(&writer))
            throw ReportError(failed);
        bool first = true;
        for (int c = 0; c < copies; ++c) {
            for (const int page : pages) {
                if (page < 1 || page > report.pageCount())
                    continue;
                if (!first)
                    writer.newPage();
                first = false;
                report.paintPage(painter, page - 1);
            }
        }
        painter.end();
    }
    if (!file.commit())
        throw ReportError(failed);
}

} // namespace reports
