// The pages of a report, cut into parts of a few pages, each part laid out as a document of its
// own: plain HTML whole, and the rows of a long table until a part holds about kPagesPerPart
// pages. A part that begins within a long table begins with the table's opening and header, so
// the header repeats on every page; the rows that start on a part's last page go to the next
// part, so every page of a long table but its last is full. Where a part begins depends only on
// where the one before ended.
//
// After a part whose rows are uniform (see rowfit.h), the pages of the uniform rows that follow
// are only counted, in parts of the very rows the pagination would lay out there; such a part is
// laid out when one of its pages is painted, and its pages are those of laying out everything.
#pragma once
#include <QFont>
#include <QSizeF>
#include <QString>
#include <memory>
#include <optional>
#include <vector>

#include "reports/bodysplit.h"
#include "reports/pagestencil.h"
#include "reports/rowfit.h"
#include "reports/tablerow.h"

class QTextDocument;

namespace reports {

// A part aims at about this many pages.
inline constexpr int kPagesPerPart = 4;

// Where the pagination stands: the next token to lay out, and how many rows of a long table the
// next part takes.
struct PaginationPoint {
    int next = 0;
    int rowsPerPart = 4 * kLongTableRows; // adjusted to the rows a page holds
};

// A part of the pages: laid out, and how many of its pages are printed; or, with no document, a
// few pages of uniform rows, its row tokens [from, to), laid out only when one of them is painted.
struct PagePart {
    std::unique_ptr<QTextDocument> doc;
    int pages = 0;
    int from = -1, to = -1;
    std::optional<UniformRows> uniform; // its rows as measured, when asked for and they are uniform
};

// The parts counted by one countUniformPages(): documents of one shape, whose pages can be
// painted from the stencils of the first one's (pagestencil.h).
struct UniformRun {
    UniformRows rows;
    int from = -1, to = -1; // the first part's row tokens
};

// The stencils of a run's pages, and what a part's rows must fit for its pages to be painted
// from them: every cell's text narrower than the stencils' cell by PageStencil::kNarrowerBy.
struct RunStencils {
    std::vector<PageStencil> pages; // empty: the run's parts are laid out
    UniformRows narrower;
    ColumnBounds bounds;
};

// Lays out the pages of a report's body, a part at a time.
class Paginator {
public:
    Paginator(Body body, QSizeF pageSize);
    ~Paginator();
    Paginator(const Paginator&) = delete;
    Paginator& operator=(const Paginator&) = delete;

    int tokenCount() const { return static_cast<int>(m_body.tokens.size()); }

    // Lays out the part at `at` and moves `at` past the rows it prints; or, when the part turns
    // out to hold less than a page of a long table, only gives the next part more rows.
    // measureUniform: also find out whether the part's rows are uniform (PagePart::uniform).
    void layOutNextPart(PaginationPoint& at, std::vector<PagePart>& out, bool measureUniform = false) const;

    // Adds the pages of uniform rows that follow the part just laid out without laying them out
    // (each a page of m.rowsPerPage rows, as the part measured), as long as the rows are of the
    // measured shape and their texts fit; leaves the table's last rows to layOutNextPart().
    void countUniformPages(PaginationPoint& at, const UniformRows& m, std::vector<PagePart>& out) const;

    // The part of row tokens [from, to) of a long table, laid out: its opening and header, the rows.
    std::unique_ptr<QTextDocument> layOutRows(int from, int to) const;

    // The stencils of the kPagesPerPart pages of the run's parts, from its first part laid out;
    // none when the run's parts may differ in more than their texts (a row of that part widened
    // a column, say) or a page is not one a stencil can repeat.
    RunStencils recordStencils(const UniformRun& run) const;

    // Whether the pages of the run's part of row tokens [from, to) are the stencils' but for
    // their texts: no row of it, on whichever page, makes a column wider than the stencils'.
    bool partFitsStencils(const RunStencils& stencils, int from, int to) const;

    // The texts of a row token's cells as the document shows them, when they are known exactly
    // without laying the row out (a row of a list whose values hold nothing the document's
    // reader would change).
    bool shownCells(int token, QStringList& cells) const;

    // The size of the pages the parts are laid out on.
    QSizeF pageSize() const { return m_pageSize; }

private:
    int partEnd(const PaginationPoint& at) const;
    QString partHtml(int from, int to) const;
    void appendToken(QString& html, int token) const;
    RowText rowText(int token) const;
    // Whether the row token is a uniform row of m; the cells that bounds shows to fit are taken to fit.
    bool tokenFits(int token, const UniformRows& m, const ColumnBounds* bounds = nullptr) const;
    std::optional<UniformRows> measureUniformRows(const QTextDocument& doc, int next, int end) const;

    Body m_body;
    QSizeF m_pageSize;
    QFont m_font;
    RowForm m_form;
    mutable AdvanceTables m_advances;
};

} // namespace reports
