/*
 * Turns a template's HTML into a laid out QTextDocument and answers what the pagination asks of
 * one. takeBodyFont moves the body rule's font family and size out of the style sheet so they can
 * be passed to layOutDocument as the default font. layOutDocument then sets word-only wrapping and
 * the page size, reads the HTML, puts a word joiner before each number Qt would cut, clears a page
 * break before the first content, and lays out every page. textFont, pageOfRow and the two table
 * lookups read a finished document back for the pagination.
 */
#include "reports/documentlayout.h"

#include <QAbstractTextDocumentLayout>
#include <QGuiApplication>
#include <QRegularExpression>
#include <QScreen>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextTable>
#include <vector>

namespace reports {

// Needs a digit, one of . , : ; / and another digit, so "5,00" and "1.234" match at 0 but "12.5"
// does not, because its second character is a digit; text shorter than at+3 never matches.
bool startsWithCutNumber(QStringView text, qsizetype at) {
    if (at + 2 >= text.size() || !text[at].isDigit() || !text[at + 2].isDigit())
        return false;
    const QChar sep = text[at + 1];
    return sep == u'.' || sep == u',' || sep == u':' || sep == u';' || sep == u'/';
}

namespace {

// Every document starts a page of its own: a page break before its first content (the first of
// many specifications, a table continued from the part before) would only leave a page empty.
void dropLeadingPageBreak(QTextDocument& doc) {
    // Walks the root frame's top-level items in order and stops at the first frame or the first
    // block with text, clearing only that item's break before it.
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
        // A block of length 1 holds only its separator and prints nothing, so the search goes on
        // past it to the next item.
        if (block.length() > 1)
            return;
    }
}

// The breaks that can occur inside a block's text, for example the line separator that a <br>
// becomes.
bool isLineBreak(QChar c) {
    return c == QChar::LineSeparator || c == QChar::ParagraphSeparator || c == u'\n' || c == u'\r';
}

// Puts a word joiner before every number that Qt would cut; the text is otherwise the same.
void joinCutNumbers(QTextDocument& doc) {
    // Positions are gathered first and filled in afterwards, so walking the blocks never meets
    // text that is still being changed.
    std::vector<int> positions;
    for (QTextBlock block = doc.begin(); block.isValid(); block = block.next()) {
        // The length counts the block's separator, so fewer than 4 leaves under three characters,
        // too few for digit, separator, digit.
        if (block.length() < 4)
            continue;
        const QString text = block.text();
        for (qsizetype at = 0; at < text.size(); ++at)
            if ((at == 0 || isLineBreak(text[at - 1])) && startsWithCutNumber(text, at))
                positions.push_back(block.position() + static_cast<int>(at));
    }
    QTextCursor cursor(&doc);
    // Inserting from the last position back keeps every earlier position valid, because each
    // joiner shifts only the text after it.
    for (auto it = positions.rbegin(); it != positions.rend(); ++it) {
        // A cursor reports the format of the character before it, so one step past the position
        // gives the digit's format, and the joiner keeps its colour and weight.
        cursor.setPosition(*it + 1);
        QTextCharFormat format = cursor.charFormat(); // the digit's
        // Pixel size and size adjustment are cleared so neither can override the one-point size
        // set next.
        format.clearProperty(QTextFormat::FontPixelSize);
        format.clearProperty(QTextFormat::FontSizeAdjustment);
        format.setFontPointSize(kJoinerPointSize);
        cursor.setPosition(*it);
        cursor.insertText(QString(QChar(kJoiner)), format);
    }
}

} // namespace

// 96 when the application forces it, the primary screen's vertical logical DPI rounded when there
// is a screen, and 100 when there is none.
double layoutDpi() {
    if (QCoreApplication::testAttribute(Qt::AA_Use96Dpi))
        return 96;
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        return qRound(screen->logicalDotsPerInchY());
    return 100;
}

// Without a body rule, DejaVu Sans at 9 pt. For "body { font-family: 'Arial'; font-size: 10pt; }"
// the quotes are stripped, giving Arial at 10 pt, and both declarations leave the rule.
QFont takeBodyFont(QString& head) {
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPointSizeF(9);
    static const QRegularExpression body(QStringLiteral(R"(\bbody\s*\{([^}]*)\})"));
    static const QRegularExpression family(QStringLiteral(R"(font-family\s*:\s*([^;}]+);?)"));
    // Only sizes in pt match; a size in px or em stays in the style sheet and the default 9 pt
    // stands.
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
    // The size is searched for only after the family was removed, so its captured position refers
    // to the shortened rules it is removed from.
    if (const QRegularExpressionMatch z = size.match(rules); z.hasMatch()) {
        font.setPointSizeF(z.captured(1).toDouble());
        rules.remove(z.capturedStart(), z.capturedLength());
    }
    // Only the text between the braces is replaced, so an emptied "body { }" rule remains in head.
    head.replace(b.capturedStart(1), b.capturedLength(1), rules);
    return font;
}

std::unique_ptr<QTextDocument> layOutDocument(const QString& html, const QSizeF& pageSize,
                                              const QFont& font) {
    auto doc = std::make_unique<QTextDocument>();
    // Without undo, the joiner insertions and format edits that follow are not recorded.
    doc->setUndoRedoEnabled(false);
    doc->setUseDesignMetrics(true);
    doc->setDocumentMargin(0);
    doc->setDefaultFont(font);
    // Lines break between words only: a date, an amount or an account number is one word, and a
    // table column is made at least as wide as its widest word instead of cutting it.
    QTextOption wrap = doc->defaultTextOption();
    wrap.setWrapMode(QTextOption::WordWrap);
    doc->setDefaultTextOption(wrap);
    // The page size is set before the HTML is read, so the first layout already uses the page
    // width.
    doc->setPageSize(pageSize);
    doc->setHtml(html);
    joinCutNumbers(*doc);
    dropLeadingPageBreak(*doc);
    doc->pageCount(); // lays the rest of it out
    return doc;
}

// A block that is empty or holds only joiners falls back to the document's default font.
QFont textFont(const QTextDocument& doc, const QTextBlock& block) {
    for (QTextBlock::iterator it = block.begin(); !it.atEnd(); ++it) {
        const QTextFragment fragment = it.fragment();
        if (fragment.text() != QStringView(&kJoiner, 1))
            return fragment.charFormat().font().resolve(doc.defaultFont());
    }
    return doc.defaultFont();
}

// Page index counted from zero: a first-cell top at 2500 on pages 1000 high gives 2.
int pageOfRow(const QTextDocument& doc, QTextTable& table, int row) {
    const QTextTableCell cell = table.cellAt(row, 0);
    if (!cell.isValid())
        return -1;
    const QRectF r = doc.documentLayout()->blockBoundingRect(cell.firstCursorPosition().block());
    return static_cast<int>(r.top() / doc.pageSize().height());
}

// Only the root frame's direct children are searched: a table nested in another frame or table is
// not found.
QTextTable* firstTopLevelTable(const QTextDocument& doc) {
    for (QTextFrame* frame : doc.rootFrame()->childFrames())
        if (auto* t = qobject_cast<QTextTable*>(frame))
            return t;
    return nullptr;
}

QTextTable* lastTopLevelTable(const QTextDocument& doc) {
    const QList<QTextFrame*> frames = doc.rootFrame()->childFrames();
    for (auto it = frames.rbegin(); it != frames.rend(); ++it) {
        if (auto* t = qobject_cast<QTextTable*>(*it))
            return t;
    }
    return nullptr;
}

} // namespace reports
