#include "reports/pagination.h"

#include <QAbstractTextDocumentLayout>
#include <QRegularExpression>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextLayout>
#include <QTextTable>
#include <algorithm>
#include <cmath>
#include <limits>

#include "reports/documentlayout.h"

namespace reports {

namespace {

// Whether every column of a table's header row states its width: then a column is as wide
// whatever the rows hold, as long as their texts fit.
bool fixedColumns(const QString& opening) {
    static const QRegularExpression th(QStringLiteral("<th\\b([^>]*)>"),
                                       QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression width(QStringLiteral("\\bwidth\\s*="),
                                          QRegularExpression::CaseInsensitiveOption);
    int columns = 0;
    auto it = th.globalMatch(opening);
    while (it.hasNext()) {
        if (!width.match(it.next().captured(1)).hasMatch())
            return false;
        ++columns;
    }
    return columns > 0;
}

} // namespace

Paginator::Paginator(Body body, QSizeF pageSize) : m_body(std::move(body)), m_pageSize(pageSize) {
    m_font = takeBodyFont(m_body.head);
    if (m_body.formFound)
        m_form = readRowForm(m_body.form, m_body.rows);
}

Paginator::~Paginator() = default;

RowText Paginator::rowText(int token) const {
    const Token& t = m_body.tokens[static_cast<size_t>(token)];
    if (t.row >= 0)
        return parseRow(m_form.html(t.row));
    return parseRow(QStringView(m_body.text).mid(t.start, t.end - t.start));
}

void Paginator::appendToken(QString& html, int token) const {
    const Token& t = m_body.tokens[static_cast<size_t>(token)];
    if (t.row >= 0)
        html += m_form.html(t.row);
    else
        html += QStringView(m_body.text).mid(t.start, t.end - t.start);
}

bool Paginator::tokenFits(int token, const UniformRows& m, const ColumnBounds* bounds) const {
    const Token& t = m_body.tokens[static_cast<size_t>(token)];
    if (t.row < 0)
        return rowFits(rowText(token), m);
    return listRowFits(m_form, t.row, m, m_advances, bounds);
}

std::optional<UniformRows> Paginator::measureUniformRows(const QTextDocument& doc, int next, int end) const {
    const auto& tokens = m_body.tokens;
    if (next >= end || tokens[static_cast<size_t>(next)].table < 0 ||
        !fixedColumns(m_body.tables[static_cast<size_t>(tokens[static_cast<size_t>(next)].table)].opening))
        return std::nullopt;
    // The part starts with the table's opening: its first table.
    QTextTable* table = firstTopLevelTable(doc);
    if (!table || doc.pageCount() < 3) // page 1 must be full: not the part's last
        return std::nullopt;
    const int header = table->format().headerRowCount();
    const int bodyRows = table->rows() - header;
    int run = 0; // the part's rows of this table, from its first token
    while (next + run < end &&
           tokens[static_cast<size_t>(next + run)].table == tokens[static_cast<size_t>(next)].table)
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
    UniformRows m;
    m.table = tokens[static_cast<size_t>(next)].table;
    m.rowsPerPage = onFirst;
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
    // The measured rows must pass the test the counted ones pass.
    for (int t = next; t < next + onFirst + onSecond; ++t)
        if (!rowFits(rowText(t), m) || !tokenFits(t, m))
            return std::nullopt;
    return m;
}

void Paginator::countUniformPages(PaginationPoint& at, const UniformRows& m,
                                  std::vector<PagePart>& out) const {
    const auto& tokens = m_body.tokens;
    const int tokenCount = this->tokenCount();
    const int p = at.next;
    if (p >= tokenCount || tokens[static_cast<size_t>(p)].table != m.table ||
        tokens[static_cast<size_t>(p)].breakBefore)
        return;
    // The parts below are the parts layOutNextPart() lays out at kPagesPerPart pages of rows and
    // one row. After a part whose pages held fewer rows (a taller row among them)
    // layOutNextPart() takes another number of rows, and so cuts the parts elsewhere: then the
    // next part is laid out as ever, and the pages after it are counted once layOutNextPart()
    // takes such parts again.
    if (at.rowsPerPart != kPagesPerPart * m.rowsPerPage + 1)
        return;
    int tableEnd = p;
    while (tableEnd < tokenCount && tokens[static_cast<size_t>(tableEnd)].table == m.table)
        ++tableEnd;
    // The table's last page, and what follows it, are laid out as ever.
    const int limit = tableEnd - (m.rowsPerPage + 1);
    int q = p;
    const ColumnBounds bounds = boundsFromColumns(m_form, m, m_advances);
    while (q < limit && q - p < std::numeric_limits<int>::max() / 2 && tokenFits(q, m, &bounds))
        ++q;
    // The parts are those layOutNextPart() would lay out from here: kPagesPerPart full pages each
    // (its rows after a part of uniform rows), laid out with the row that follows them, which
    // layOutNextPart() lays out on the page it drops. So every row of a part and the row after it
    // must be uniform, and the pagination goes on where layOutNextPart() would have it go on: each
    // part is the very document layOutNextPart() makes there. (A row that is not uniform widens
    // its column in the part that holds it, and a table's header repeated on a later page of a
    // document sits a fraction of a point higher than on its first: the documents must begin
    // where layOutNextPart() begins them.)
    int pages = q - p - 1 >= 0 ? (q - p - 1) / m.rowsPerPage : 0;
    pages -= pages % kPagesPerPart;
    for (int k = 0; k < pages; k += kPagesPerPart) {
        PagePart part;
        part.pages = kPagesPerPart;
        part.from = p + k * m.rowsPerPage;
        part.to = part.from + part.pages * m.rowsPerPage + 1;
        out.push_back(std::move(part));
    }
    at.next = p + pages * m.rowsPerPage;
}

std::unique_ptr<QTextDocument> Paginator::layOutRows(int from, int to) const {
    return layOutDocument(partHtml(from, to), m_pageSize, m_font);
}

bool Paginator::shownCells(int token, QStringList& cells) const {
    const Token& t = m_body.tokens[static_cast<size_t>(token)];
    return t.row >= 0 && m_form.shownCells(t.row, cells);
}

RunStencils Paginator::recordStencils(const UniformRun& run) const {
    const UniformRows& m = run.rows;
    const int rowsPerPage = m.rowsPerPage;
    if (run.from < 0 || run.to - run.from != kPagesPerPart * rowsPerPage + 1)
        return {};
    const auto doc = layOutRows(run.from, run.to);
    QTextTable* table = firstTopLevelTable(*doc);
    if (!table || doc->pageCount() != kPagesPerPart + 1)
        return {};
    const int header = table->format().headerRowCount();
    const int columns = table->columns();
    if (header < 1 || table->rows() - header != run.to - run.from ||
        columns != static_cast<int>(m_form.cells.size()))
        return {};
    // Every column's width is a share of the table's, the shares add up to no more than the
    // whole, and the header's texts are narrower than their cells: then the header alone makes
    // every column its share, and a row whose texts are narrower than their cells by a unit
    // (PageStencil checks that of each text it paints) leaves it so. Where this part's columns
    // are those shares, every part's are, and its pages are this one's but for their texts.
    const QList<QTextLength> shares = table->format().columnWidthConstraints();
    double total = 0;
    for (const QTextLength& share : shares) {
        if (share.type() != QTextLength::PercentageLength)
            return {};
        total += share.rawValue();
    }
    if (shares.size() != columns || total > 100 + 1e-9)
        return {};
    QAbstractTextDocumentLayout* layout = doc->documentLayout();
    for (int r = 0; r < header; ++r)
        for (int c = 0; c < columns; ++c) {
            const QTextTableCell cell = table->cellAt(r, c);
            for (QTextFrame::iterator it = cell.begin(); !it.atEnd(); ++it) {
                const QTextBlock block = it.currentBlock();
                if (it.currentFrame() || !block.isValid())
                    return {};
                const double width = layout->blockBoundingRect(block).width();
                const QTextLayout* lines = block.layout();
                for (int k = 0; k < lines->lineCount(); ++k)
                    if (lines->lineAt(k).naturalTextWidth() > width - PageStencil::kNarrowerBy)
                        return {};
            }
        }
    // And the columns are those of the table's header alone: no row of this part widened one.
    {
        const auto head =
            layOutDocument(m_body.head + m_body.tables[static_cast<size_t>(m.table)].opening +
                               QStringLiteral("</table></body></html>"),
                           m_pageSize, m_font);
        QTextTable* alone = firstTopLevelTable(*head);
        QAbstractTextDocumentLayout* aloneLayout = head->documentLayout();
        if (!alone || alone->columns() != columns ||
            aloneLayout->frameBoundingRect(alone).width() != layout->frameBoundingRect(table).width())
            return {};
        for (int c = 0; c < columns; ++c) {
            const QRectF a = aloneLayout->blockBoundingRect(alone->cellAt(0, c).firstCursorPosition().block());
            const QRectF b = layout->blockBoundingRect(table->cellAt(0, c).firstCursorPosition().block());
            if (a.left() != b.left() || a.width() != b.width())
                return {};
        }
    }
    RunStencils stencils;
    stencils.narrower = m;
    for (int c = 0; c < columns; ++c)
        stencils.narrower.widths[static_cast<size_t>(c)] =
            layout->blockBoundingRect(table->cellAt(header, c).firstCursorPosition().block()).width() -
            PageStencil::kNarrowerBy;
    stencils.bounds = boundsFromColumns(m_form, stencils.narrower, m_advances);
    if (!partFitsStencils(stencils, run.from, run.to))
        return {};
    std::vector<QStringList> texts(static_cast<size_t>(rowsPerPage));
    for (int page = 0; page < kPagesPerPart; ++page) {
        const int firstRow = header + page * rowsPerPage;
        if (pageOfRow(*doc, *table, firstRow) != page || pageOfRow(*doc, *table, firstRow + rowsPerPage - 1) != page ||
            pageOfRow(*doc, *table, firstRow + rowsPerPage) != page + 1)
            return {};
        for (int r = 0; r < rowsPerPage; ++r)
            if (!shownCells(run.from + page * rowsPerPage + r, texts[static_cast<size_t>(r)]))
                return {};
        std::optional<PageStencil> stencil = PageStencil::record(*doc, *table, page, firstRow, texts);
        if (!stencil)
            return {};
        stencils.pages.push_back(std::move(*stencil));
    }
    return stencils;
}

bool Paginator::partFitsStencils(const RunStencils& stencils, int from, int to) const {
    const ColumnBounds* bounds = stencils.bounds.alwaysFits.empty() ? nullptr : &stencils.bounds;
    for (int t = from; t < to; ++t) {
        const Token& token = m_body.tokens[static_cast<size_t>(t)];
        if (token.row < 0 || !listRowFits(m_form, token.row, stencils.narrower, m_advances, bounds))
            return false;
    }
    return true;
}

// The part that begins at at.next ends before the token returned: it takes plain HTML whole and
// rows until it holds at.rowsPerPart of them (a part ends between two rows of a table), and ends
// before a token that starts a new page.
int Paginator::partEnd(const PaginationPoint& at) const {
    const auto& tokens = m_body.tokens;
    const int tokenCount = this->tokenCount();
    int end = at.next;
    int rows = 0;
    while (end < tokenCount) {
        if (end > at.next && tokens[end].breakBefore)
            break;
        if (tokens[end].table >= 0)
            ++rows;
        ++end;
        if (rows >= at.rowsPerPart && end < tokenCount && tokens[end].table >= 0 &&
            tokens[end].table == tokens[end - 1].table)
            break;
    }
    return end;
}

// The HTML of tokens [from, to): the head, the opening of the table a row begins with, the tokens,
// and the end of the table a row ends with.
QString Paginator::partHtml(int from, int to) const {
    const auto& tokens = m_body.tokens;
    QString html = m_body.head;
    if (tokens[from].table >= 0)
        html += m_body.tables[tokens[from].table].opening;
    for (int t = from; t < to; ++t)
        appendToken(html, t);
    if (tokens[to - 1].table >= 0)
        html += QStringLiteral("</table>");
    html += QStringLiteral("</body></html>");
    return html;
}

void Paginator::layOutNextPart(PaginationPoint& at, std::vector<PagePart>& out, bool measureUniform) const {
    const auto& tokens = m_body.tokens;
    const int tokenCount = this->tokenCount();
    const int next = at.next;
    const int end = partEnd(at);
    auto doc = layOutDocument(partHtml(next, end), m_pageSize, m_font);
    const int pages = doc->pageCount();
    int keepPages = pages;
    int resume = end;

    if (end < tokenCount && tokens[end - 1].table >= 0 && tokens[end].table == tokens[end - 1].table) {
        // The rows that start on the part's last page go to the next part, which starts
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
                // The whole run fits on one page: a bigger part, unless it cannot grow.
                const int remaining = static_cast<int>(std::count_if(
                    tokens.begin() + next, tokens.end(), [](const Token& t) { return t.table >= 0; }));
                if (at.rowsPerPart < remaining) {
                    at.rowsPerPart *= 2;
                    return;
                }
            } else {
                keepPages = pages - 1;
                resume = runStart + kept;
                // The next part: the rows of the pages of a part, at as many rows a page as
                // the full pages of this one held on average, and one more; so that only a row
                // or two are laid out again when the rows are uniform. Where the part began above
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
                at.rowsPerPart = std::clamp(
                    (fullRows * kPagesPerPart + std::max(1, fullPages) - 1) / std::max(1, fullPages) + 1, 8,
                    4000);
            }
        }
    }
    PagePart part;
    if (measureUniform)
        part.uniform = measureUniformRows(*doc, next, end);
    part.doc = std::move(doc);
    part.pages = keepPages;
    out.push_back(std::move(part));
    at.next = resume;
}

} // namespace reports
