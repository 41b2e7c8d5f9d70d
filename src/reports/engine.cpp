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
#include <cmath>
#include <limits>
#include <string_view>
#include <unordered_map>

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
void appendEscaped(std::string& out, std::string_view s) {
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
}

std::string escapeHtml(const std::string& s) {
    std::string out;
    out.reserve(s.size() + s.size() / 8);
    appendEscaped(out, s);
    return out;
}

// --- Splitting the rendered HTML --------------------------------------------------------------

// A piece of the body: plain HTML copied as it is, or one body row of a long table.
struct Token {
    int start = 0;
    int end = 0;
    int table = -1; // index into the long tables; -1 for plain HTML
    bool breakBefore = false; // begins with a table that starts a new page
    int row = -1; // a row of the list made from the row form: its index, and no text
};

// The row of a long list as the template gives it, its values marked (see RenderedReport):
// each row's HTML is made from it, and its cells' texts are measured from the row's values.
struct RowForm {
    std::shared_ptr<const RowSet> rows;
    std::vector<std::string> literals; // the HTML around the values, UTF-8; one more than columns
    std::vector<int> columns;          // the value between literals k and k+1
    QString shape;                     // the row's tags, as RowText has them
    // Each cell's text: decoded pieces of text around its values (pieces[k], value k, ...).
    struct Cell {
        QStringList pieces;
        std::vector<int> columns;
    };
    std::vector<Cell> cells;
    bool measurable = false; // every value is the text of a cell, and the cells hold only text

    QString html(int row) const {
        std::string out = literals.front();
        for (size_t k = 0; k < columns.size(); ++k) {
            appendEscaped(out, rows->value(row, columns[k]));
            out += literals[k + 1];
        }
        return QString::fromUtf8(out);
    }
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
    std::shared_ptr<const RowSet> rows; // the list made from a row form, if any
    QString form;                       // that row form, marked
    bool formFound = false;
    bool formBroken = false; // marks other than in one row of a long table: render the list whole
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
                // The row form of a list stands for all the list's rows.
                int formRow = -1;
                if (body.rows) {
                    for (size_t k = 0; k < table.rows.size(); ++k) {
                        const auto [a, b] = table.rows[k];
                        if (QStringView(s).mid(a, b - a).contains(kMark)) {
                            body.formBroken |= formRow >= 0;
                            formRow = static_cast<int>(k);
                        }
                    }
                }
                const int listRows = formRow >= 0 ? body.rows->rowCount() - 1 : 0;
                if (formRow >= 0 && (body.formFound || listRows + static_cast<int>(table.rows.size()) <= kSliceRows))
                    body.formBroken = true;
                if (static_cast<int>(table.rows.size()) + listRows > kSliceRows) {
                    LongTable t;
                    t.opening = s.mid(table.start, table.openEnd - table.start);
                    if (table.theadStart >= 0) {
                        const int theadEnd = table.theadEnd >= 0 ? table.theadEnd : table.rows.front().first;
                        t.opening += s.mid(table.theadStart, theadEnd - table.theadStart);
                    }
                    const int index = static_cast<int>(body.tables.size());
                    body.tables.push_back(std::move(t));
                    push(plainFrom, table.rows.front().first, -1);
                    for (size_t k = 0; k < table.rows.size(); ++k) {
                        const auto [a, b] = table.rows[k];
                        if (static_cast<int>(k) != formRow) {
                            push(a, b, index);
                            continue;
                        }
                        body.form = s.mid(a, b - a);
                        body.formFound = true;
                        for (int r = 0; r < body.rows->rowCount(); ++r) {
                            push(a, a, index);
                            body.tokens.back().row = r;
                        }
                    }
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

Body splitBody(const QString& html, std::shared_ptr<const RowSet> rows = nullptr) {
    Body body;
    body.rows = std::move(rows);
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
    if (body.rows) {
        // Every mark must be in the row form.
        body.formBroken |= !body.formFound || html.count(kMark) != body.form.count(kMark);
        if (body.formBroken) {
            body.tokens.clear();
            body.tables.clear();
        }
    }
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

// Qt's line breaking takes a number of one leading digit at the start of a paragraph, or after
// a line break, for two words: it would cut "1.234.567,50" after "1.", "5,00" after "5,".
// A word joiner before such a number makes it one word. The joiner is not drawn, takes no width
// and is left out of the PDF's text; it is set in a tiny size, so that a font without it, whose
// joiner comes from another font, cannot make the line taller.
constexpr char16_t kJoiner = u'\u2060';

bool startsWithCutNumber(QStringView text, qsizetype at) {
    if (at + 2 >= text.size() || !text[at].isDigit() || !text[at + 2].isDigit())
        return false;
    const QChar sep = text[at + 1];
    return sep == u'.' || sep == u',' || sep == u':' || sep == u';' || sep == u'/';
}

bool isLineBreak(QChar c) {
    return c == QChar::LineSeparator || c == QChar::ParagraphSeparator || c == u'\n' || c == u'\r';
}

// Puts a word joiner before every number that Qt would cut; the text is otherwise the same.
void joinCutNumbers(QTextDocument& doc) {
    std::vector<int> positions;
    for (QTextBlock block = doc.begin(); block.isValid(); block = block.next()) {
        if (block.length() < 4)
            continue;
        const QString text = block.text();
        for (qsizetype at = 0; at < text.size(); ++at)
            if ((at == 0 || isLineBreak(text[at - 1])) && startsWithCutNumber(text, at))
                positions.push_back(block.position() + static_cast<int>(at));
    }
    QTextCursor cursor(&doc);
    for (auto it = positions.rbegin(); it != positions.rend(); ++it) {
        cursor.setPosition(*it + 1);
        QTextCharFormat format = cursor.charFormat(); // the digit's
        format.clearProperty(QTextFormat::FontPixelSize);
        format.clearProperty(QTextFormat::FontSizeAdjustment);
        format.setFontPointSize(1);
        cursor.setPosition(*it);
        cursor.insertText(QString(QChar(kJoiner)), format);
    }
}

// The font a block's text is laid out in: that of its first piece of text, a word joiner
// before it left aside; what the format leaves open comes from the document's font.
QFont textFont(const QTextDocument& doc, const QTextBlock& block) {
    for (QTextBlock::iterator it = block.begin(); !it.atEnd(); ++it) {
        const QTextFragment fragment = it.fragment();
        if (fragment.text() != QStringView(&kJoiner, 1))
            return fragment.charFormat().font().resolve(doc.defaultFont());
    }
    return doc.defaultFont();
}

std::unique_ptr<QTextDocument> layOut(const QString& html, const QSizeF& pageSize, const QFont& font) {
    auto doc = std::make_unique<QTextDocument>();
    doc->setUndoRedoEnabled(false);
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
    joinCutNumbers(*doc);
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
        if (m_body.formFound)
            readForm();
    }
    ~Slicer();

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
    struct Advances;
    RowText rowText(int token) const;
    void appendToken(QString& html, int token) const;
    bool fits(const RowText& row, const RowMeasure& m) const;
    // What the list's columns allow to be known of the row form's cells before any row.
    struct SureCells {
        std::vector<bool> always; // no row of the list can make the cell too wide
        // Else, where the column's characters are known: the cell's own text as wide as it can
        // be, and for each of its values the widest character of the value's column; a row whose
        // values are short enough for that fits.
        std::vector<double> own;
        std::vector<std::vector<double>> perChar; // empty: not known
        std::vector<double> limit;
    };
    // fits(rowText(token), m), for a row made from the row form without making it; the
    // cells that `sure` shows to fit are taken to fit.
    bool fitsToken(int token, const RowMeasure& m, const SureCells* sure = nullptr) const;
    SureCells surelyFitting(const RowMeasure& m) const;
    Advances& advances(const QFont& font) const;
    void readForm();
    std::optional<RowMeasure> measure(const QTextDocument& doc, int next, int end) const;

    Body m_body;
    QSizeF m_pageSize;
    QFont m_font;
    RowForm m_form;
    mutable std::vector<std::unique_ptr<Advances>> m_advances;
};

// The text of a cell as the reader shows it: entities decoded, blanks collapsed (unless asked
// not to, for a piece of it).
bool decodeText(QStringView in, QString& out, bool simplify = true) {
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
    if (simplify)
        out = out.simplified();
    return true;
}

// raw: also each cell's text as the HTML has it.
RowText parseRow(QStringView row, QStringList* raw = nullptr) {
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
            if (raw)
                *raw << text;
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

RowText Slicer::rowText(int token) const {
    const Token& t = m_body.tokens[static_cast<size_t>(token)];
    if (t.row >= 0)
        return parseRow(m_form.html(t.row));
    return parseRow(QStringView(m_body.text).mid(t.start, t.end - t.start));
}

void Slicer::appendToken(QString& html, int token) const {
    const Token& t = m_body.tokens[static_cast<size_t>(token)];
    if (t.row >= 0)
        html += m_form.html(t.row);
    else
        html += QStringView(m_body.text).mid(t.start, t.end - t.start);
}

void Slicer::readForm() {
    m_form.rows = m_body.rows;
    const QString& f = m_body.form;
    // The HTML around the marks, and the columns the marks name.
    qsizetype from = 0;
    for (;;) {
        const qsizetype mark = f.indexOf(kMark, from);
        if (mark < 0)
            break;
        const qsizetype end = f.indexOf(kMarkEnd, mark);
        m_form.literals.push_back(f.mid(from, mark - from).toStdString());
        m_form.columns.push_back(f.mid(mark + 1, end - mark - 1).toInt());
        from = end + 1;
    }
    m_form.literals.push_back(f.mid(from).toStdString());
    // Each cell's text: its pieces decoded, the values between them.
    QStringList raw;
    const RowText r = parseRow(f, &raw);
    m_form.shape = r.shape;
    m_form.measurable = r.plain && !r.shape.contains(kMark);
    for (const QString& cellText : raw) {
        RowForm::Cell cell;
        qsizetype at = 0;
        for (;;) {
            const qsizetype mark = cellText.indexOf(kMark, at);
            QString piece;
            m_form.measurable &= decodeText(QStringView(cellText).mid(at, (mark < 0 ? cellText.size() : mark) - at),
                                            piece, false);
            cell.pieces << piece;
            if (mark < 0)
                break;
            const qsizetype end = cellText.indexOf(kMarkEnd, mark);
            cell.columns.push_back(cellText.mid(mark + 1, end - mark - 1).toInt());
            at = end + 1;
        }
        m_form.cells.push_back(std::move(cell));
    }
}

// The text laid out as the document lays out a line of a cell, `width` wide: the natural width
// of its first line, and whether it takes a second one.
std::pair<double, bool> firstLine(const QString& text, const QFont& font, double width) {
    QTextLayout layout(text, font);
    QTextOption option;
    option.setUseDesignMetrics(true);
    option.setWrapMode(QTextOption::WordWrap);
    layout.setTextOption(option);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    line.setLineWidth(width);
    const bool more = layout.createLine().isValid();
    layout.endLayout();
    return {line.naturalTextWidth(), more};
}

// Whether a cell's text stays on one line of its width.
bool cellFits(const QString& text, const QFont& font, double width) {
    if (text.isEmpty())
        return true;
    const QFontMetricsF metrics(font);
    // A glyph from another font may make the line taller.
    for (const QChar ch : text)
        if (ch.unicode() > 0x7e && !metrics.inFont(ch))
            return false;
    // Clearly narrower or wider than the cell; a text near its width is laid out as the
    // document lays it out, to know whether it takes a second line.
    const double advance = metrics.horizontalAdvance(text);
    if (advance > width + 4)
        return false;
    if (advance > width - 4) {
        const auto [natural, more] = firstLine(text, font, width);
        if (more || natural > width)
            return false;
    }
    return true;
}

bool isAsciiBlank(char32_t c) { return c == u' ' || (c >= 9 && c <= 13); }

// The advance of each character in a font, and the kerning of each pair of characters, as a
// line of the document lays them out; each looked up once.
struct Slicer::Advances {
    QFont font;
    QFontMetricsF metrics;
    std::vector<float> table = std::vector<float>(0x800, std::numeric_limits<float>::quiet_NaN());
    std::unordered_map<std::uint64_t, float> kerning;
    explicit Advances(const QFont& f) : font(f), metrics(f) {}

    double lineWidth(const QString& text) const { return firstLine(text, font, 1e6).first; }
    // Below 0: a character to leave to the exact measure (not in the font, a blank other than
    // ASCII's, beyond the table).
    float of(char32_t c) {
        if (c >= table.size())
            return -1;
        float& a = table[c];
        if (std::isnan(a)) {
            const QChar ch(static_cast<char16_t>(c));
            a = (c < 0x20 || (c > 0x7e && (!metrics.inFont(ch) || ch.isSpace())))
                    ? -1.0f
                    : static_cast<float>(lineWidth(QString(ch)));
        }
        return a;
    }
    float pair(char32_t a, char32_t b) {
        const std::uint64_t key = (std::uint64_t(a) << 32) | b;
        const auto it = kerning.find(key);
        if (it != kerning.end())
            return it->second;
        const QChar two[2] = {QChar(static_cast<char16_t>(a)), QChar(static_cast<char16_t>(b))};
        const float k = static_cast<float>(lineWidth(QString(two, 2))) - of(a) - of(b);
        kerning.emplace(key, k);
        return k;
    }
};

Slicer::~Slicer() = default;

Slicer::Advances& Slicer::advances(const QFont& font) const {
    for (const auto& a : m_advances)
        if (a->font == font)
            return *a;
    m_advances.push_back(std::make_unique<Advances>(font));
    return *m_advances.back();
}

Slicer::SureCells Slicer::surelyFitting(const RowMeasure& m) const {
    SureCells sure;
    sure.always.assign(m_form.cells.size(), false);
    sure.own.assign(m_form.cells.size(), 0);
    sure.perChar.resize(m_form.cells.size());
    sure.limit.assign(m_form.cells.size(), 0);
    if (!m_form.rows || !m_form.measurable || m_form.shape != m.shape || m_form.cells.size() != m.widths.size())
        return sure;
    // The widest the cell's text can be: its text around the values, and each value as long as
    // the longest of its column, every character as wide as the widest the column holds; or, when
    // less, with as many digits as a value of the column holds at most, each as wide as the
    // widest digit, and as many other characters, each as wide as the widest other one.
    for (size_t c = 0; c < m_form.cells.size(); ++c) {
        const RowForm::Cell& cell = m_form.cells[c];
        Advances& adv = advances(m.fonts[c]);
        double widest = 0;
        bool known = true;
        auto advance = [&](char32_t ch) {
            const float a = adv.of(isAsciiBlank(ch) ? u' ' : ch);
            known &= a >= 0;
            return static_cast<double>(a);
        };
        for (const QString& piece : cell.pieces)
            for (const QChar ch : piece)
                widest += advance(ch.unicode());
        const double own = widest;
        std::vector<double> perChar;
        for (const int column : cell.columns) {
            const RowSet::ColumnBytes& b = m_form.rows->bytesOf(column);
            known &= b.bytes[2] == 0 && b.bytes[3] == 0; // (ASCII only)
            double widestDigit = 0, widestOther = 0;
            for (char32_t ch = 0; ch < 0x80 && known; ++ch)
                if (b.bytes[ch >> 6] & (std::uint64_t(1) << (ch & 63))) {
                    double& w = ch >= u'0' && ch <= u'9' ? widestDigit : widestOther;
                    w = std::max(w, advance(ch));
                }
            const double widestChar = std::max(widestDigit, widestOther);
            perChar.push_back(widestChar);
            widest += std::min(static_cast<double>(b.longest) * widestChar,
                               static_cast<double>(b.mostDigits) * widestDigit +
                                   static_cast<double>(b.mostOthers) * widestOther);
        }
        sure.limit[c] = m.widths[c] - 5;
        sure.always[c] = known && widest <= sure.limit[c];
        if (known) {
            sure.own[c] = own;
            sure.perChar[c] = std::move(perChar);
        }
    }
    return sure;
}

bool Slicer::fitsToken(int token, const RowMeasure& m, const SureCells* sure) const {
    const Token& t = m_body.tokens[static_cast<size_t>(token)];
    if (t.row < 0 || !m_form.measurable)
        return fits(rowText(token), m);
    if (m_form.shape != m.shape || m_form.cells.size() != m.widths.size())
        return false;
    // The width of each cell's text as the sum of its characters' advances, blanks collapsed as
    // the reader collapses them; one close to the cell's width is measured exactly.
    for (size_t c = 0; c < m_form.cells.size(); ++c) {
        const RowForm::Cell& cell = m_form.cells[c];
        if (sure) {
            if (sure->always[c])
                continue;
            // Short values: every character as wide as the widest of its column.
            if (const std::vector<double>& perChar = sure->perChar[c];
                !perChar.empty() && perChar.size() == cell.columns.size()) {
                double widest = sure->own[c];
                for (size_t k = 0; k < perChar.size(); ++k)
                    widest +=
                        static_cast<double>(m_form.rows->value(t.row, cell.columns[k]).size()) * perChar[k];
                if (widest <= sure->limit[c])
                    continue;
            }
        }
        Advances& adv = advances(m.fonts[c]);
        // The characters as the reader shows them (blanks collapsed), into a small buffer.
        char32_t chars[64];
        size_t n = 0;
        bool blank = false, exact = false;
        auto add = [&](char32_t ch) {
            if (isAsciiBlank(ch)) {
                blank = n > 0;
                return;
            }
            if (n + 2 > std::size(chars)) {
                exact = true;
                return;
            }
            if (blank)
                chars[n++] = u' ';
            blank = false;
            chars[n++] = ch;
        };
        for (qsizetype k = 0; k < cell.pieces.size() && !exact; ++k) {
            for (const QChar ch : cell.pieces[k])
                add(ch.unicode());
            if (static_cast<size_t>(k) < cell.columns.size()) {
                const std::string_view v = m_form.rows->value(t.row, cell.columns[static_cast<size_t>(k)]);
                for (size_t i = 0; i < v.size() && !exact;) {
                    const auto b = static_cast<unsigned char>(v[i]);
                    if (b < 0x80) {
                        add(b);
                        ++i;
                    } else if ((b & 0xe0) == 0xc0 && i + 1 < v.size()) {
                        add(static_cast<char32_t>(((b & 0x1f) << 6) | (static_cast<unsigned char>(v[i + 1]) & 0x3f)));
                        i += 2;
                    } else {
                        exact = true; // (beyond the table anyway)
                    }
                }
            }
        }
        const double width = m.widths[c];
        if (!exact) {
            double sum = 0;
            for (size_t i = 0; i < n && !exact; ++i) {
                const float a = adv.of(chars[i]);
                exact = a < 0;
                sum += a;
            }
            if (!exact && sum <= width - 5)
                continue;
            // Near the edge: with the kerning of each pair, as the line lays them out.
            for (size_t i = 1; i < n && !exact; ++i)
                sum += adv.pair(chars[i - 1], chars[i]);
            if (!exact && sum <= width - 1)
                continue;
        }
        // Near the edge, or a character the table leaves out: the text as the reader has it.
        QString text;
        for (qsizetype k = 0; k < cell.pieces.size(); ++k) {
            text += cell.pieces[k];
            if (static_cast<size_t>(k) < cell.columns.size()) {
                const std::string_view v = m_form.rows->value(t.row, cell.columns[static_cast<size_t>(k)]);
                text += QString::fromUtf8(v.data(), static_cast<qsizetype>(v.size()));
            }
        }
        if (!cellFits(text.simplified(), m.fonts[c], width))
            return false;
    }
    return true;
}

bool Slicer::fits(const RowText& row, const RowMeasure& m) const {
    if (!row.plain || row.shape != m.shape || row.cells.size() != static_cast<qsizetype>(m.widths.size()))
        return false;
    for (qsizetype c = 0; c < row.cells.size(); ++c)
        if (!cellFits(row.cells[c], m.fonts[static_cast<size_t>(c)], m.widths[static_cast<size_t>(c)]))
            return false;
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
        // The text's font as the document lays it out, not the windows' font.
        m.fonts.push_back(textFont(doc, block));
    }
    // The measured rows must pass the test the skipped ones pass.
    for (int t = next; t < next + onFirst + onSecond; ++t)
        if (!fits(rowText(t), m) || !fitsToken(t, m))
            return std::nullopt;
    return m;
}

void Slicer::skipAlikePages(Cursor& at, const RowMeasure& m, std::vector<Slice>& out) const {
    const auto& tokens = m_body.tokens;
    const int tokenCount = this->tokenCount();
    const int p = at.next;
    if (p >= tokenCount || tokens[static_cast<size_t>(p)].table != m.table || tokens[static_cast<size_t>(p)].breakBefore)
        return;
    // The pieces below are the slices step() lays out at a batch of kPagesPerSlice pages and one
    // row. After a slice whose pages held fewer rows (a taller row among them) step() takes another
    // batch, and so cuts the slices elsewhere: then the next slice is laid out as ever, and the
    // pages after it are counted once step() takes such batches again.
    if (at.batch != kPagesPerSlice * m.rows + 1)
        return;
    int tableEnd = p;
    while (tableEnd < tokenCount && tokens[static_cast<size_t>(tableEnd)].table == m.table)
        ++tableEnd;
    // The table's last page, and what follows it, are laid out as ever.
    const int limit = tableEnd - (m.rows + 1);
    int q = p;
    const SureCells sure = surelyFitting(m);
    while (q < limit && q - p < std::numeric_limits<int>::max() / 2 && fitsToken(q, m, &sure))
        ++q;
    // The pieces are the slices step() would lay out from here: kPagesPerSlice full pages each
    // (its batch after a slice of alike rows), laid out with the row that follows them, which
    // step() lays out on the page it drops. So every row of a piece and the row after it must be
    // alike, and the slicing goes on where step() would have it go on: each piece is the very
    // document step() makes there. (A row that is not alike widens its column in the slice that
    // holds it, and a table's header repeated on a later page of a document sits a fraction of a
    // point higher than on its first: the documents must begin where step() begins them.)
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
        appendToken(html, t);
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
        appendToken(html, t);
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

namespace {

std::string readTemplate(const QString& path) {
    const QString full = QFileInfo(path).absoluteFilePath();
    QFile file(path);
    if (!file.exists())
        throw ReportError(QStringLiteral("Šablon izveštaja nije pronađen: %1").arg(full));
    if (!file.open(QIODevice::ReadOnly) || file.size() > MaxTemplateSize)
        throw ReportError(QStringLiteral("Šablon izveštaja ne može da se pročita: %1").arg(full));
    const QByteArray bytes = file.read(MaxTemplateSize + 1);
    if (bytes.size() > MaxTemplateSize || file.error() != QFileDevice::NoError)
        throw ReportError(QStringLiteral("Šablon izveštaja ne može da se pročita: %1").arg(full));
    return bytes.toStdString();
}

QString render(const QString& path, const std::string& text, const kainjow::mustache::data& context) {
    kainjow::mustache::mustache tmpl(text);
    auto invalid = [&] {
        return ReportError(QStringLiteral("Šablon izveštaja %1 nije ispravan: %2")
                               .arg(QFileInfo(path).absoluteFilePath(), QString::fromStdString(tmpl.error_message())));
    };
    if (!tmpl.is_valid())
        throw invalid();
    tmpl.set_custom_escape(escapeHtml);
    std::string out = tmpl.render(context);
    if (!tmpl.is_valid())
        throw invalid();
    return QString::fromStdString(out);
}

// Whether the template prints the list through one section whose content holds plain
// {{values}} only, so that rendering it once, with marks for the values, shows how every row is
// printed. Inverted sections of the list print nothing for a list with rows, however many.
bool oneSimpleSection(const std::string& t, const std::string& list) {
    int sections = 0;
    bool inside = false;
    size_t at = 0;
    while ((at = t.find("{{", at)) != std::string::npos) {
        const bool triple = t.compare(at, 3, "{{{") == 0;
        const size_t end = t.find(triple ? "}}}" : "}}", at);
        if (end == std::string::npos)
            return false;
        std::string tag = t.substr(at + (triple ? 3 : 2), end - at - (triple ? 3 : 2));
        at = end + (triple ? 3 : 2);
        auto trim = [](std::string& x) {
            x.erase(0, x.find_first_not_of(" \t\r\n"));
            x.erase(x.find_last_not_of(" \t\r\n") + 1);
        };
        trim(tag);
        char kind = triple ? '{' : (tag.empty() ? ' ' : tag.front());
        if (std::string("#^/>&!=").find(kind) != std::string::npos && kind != ' ')
            tag.erase(0, 1);
        else if (!triple)
            kind = ' ';
        trim(tag);
        if (kind == '!')
            continue;
        if (kind == '=')
            return false; // other delimiters
        if (kind == '#' && tag == list) {
            if (++sections > 1)
                return false;
            inside = true;
        } else if (kind == '/' && tag == list && inside) {
            inside = false;
        } else if (inside && (kind != ' ' || tag == "." || tag == list)) {
            return false;
        } else if (kind == ' ' && tag == list) {
            return false;
        }
    }
    return sections == 1 && !inside;
}

} // namespace

QString renderTemplate(const QString& path, const kainjow::mustache::data& context) {
    return render(path, readTemplate(path), context);
}

std::set<std::string> templateNames(const QString& path) {
    const std::string t = readTemplate(path);
    std::set<std::string> names;
    size_t at = 0;
    while ((at = t.find("{{", at)) != std::string::npos) {
        at += 2;
        const size_t end = t.find("}}", at);
        if (end == std::string::npos)
            break;
        std::string tag = t.substr(at, end - at);
        at = end + 2;
        const size_t from = tag.find_first_not_of(" \t\r\n{#^/>&!=");
        if (from == std::string::npos)
            continue;
        tag.erase(0, from);
        tag.erase(tag.find_last_not_of(" \t\r\n}") + 1);
        names.insert(tag);
        names.insert(tag.substr(0, tag.find('.')));
    }
    return names;
}

RenderedReport renderTemplate(const QString& path, const ReportValues& values) {
    const std::string text = readTemplate(path);
    if (values.list && values.list->rowCount() > kSliceRows && oneSimpleSection(text, values.listName)) {
        Data marks{Data::type::object};
        const auto& columns = values.list->columns();
        for (size_t c = 0; c < columns.size(); ++c)
        {
            std::string mark(1, '\x01');
            mark += std::to_string(c);
            mark += '\x02';
            marks.set(columns[c], Data(mark));
        }
        Data one{Data::type::list};
        one.push_back(marks);
        Data context = values.data;
        context.set(values.listName, one);
        RenderedReport r;
        r.html = render(path, text, context);
        const Body body = splitBody(r.html, values.list);
        if (body.formFound && !body.formBroken) {
            r.rows = values.list;
            return r;
        }
    }
    return RenderedReport(render(path, text, values.expanded()));
}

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
    const QSizeF page(r.toLayout(content.width()), r.toLayout(content.height()));
    std::vector<Slice> slices;
    std::shared_ptr<const ReportSource> source;
    const bool lazyPages = pages == Pages::WhenPainted;
    auto layOutAll = [&](double scale) {
        slices.clear();
        source = std::make_shared<const ReportSource>(splitBody(html, rendered.rows), page / scale);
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
        writer.setPageLayout(QPageLayout(l.pageSize(), l.orientation(), QMarginsF(0, 0, 0, 0)));
        QPainter painter;
        if (!painter.begin(&writer))
            throw ReportError(failed);
        bool first = true;
        for (int c = 0; c < copies && !stopped; ++c) {
            for (const int page : pages) {
                if (page < 1 || page > report.pageCount())
                    continue;
                if (progress && progress->stopped()) {
                    stopped = true;
                    break;
                }
                if (!first)
                    writer.newPage();
                first = false;
                report.paintPage(painter, page - 1);
                if (progress)
                    progress->pageDone();
            }
        }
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
