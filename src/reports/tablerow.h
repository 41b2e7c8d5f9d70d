// The body rows of a long table as text, without laying them out: a row's HTML read as its tags
// and its cells' texts (parseRow), and the row form of a list, which makes each row's HTML from
// the list's values (RowForm).
#pragma once
#include <QString>
#include <QStringList>
#include <QStringView>
#include <memory>
#include <string>
#include <vector>

#include "reports/rowset.h"

namespace reports {

// A row's tags (its shape, which every row made from one form shares) and the texts of its cells
// as the document shows them.
struct RowText {
    QString shape; // the tags and whatever is between them outside the cells
    QStringList cells;
    bool plain = true; // only text in the cells, and no entity the quick reading does not know
};

// The text of a cell as the document's reader shows it: entities decoded, blanks collapsed
// (unless simplify is false, for a piece of it). False for an entity other than &amp; &lt; &gt;
// &quot; &#39; (&nbsp; and the like: such a row is left to the document).
bool decodeText(QStringView in, QString& out, bool simplify = true);

// The row's shape and cells' texts; raw: also each cell's text as the HTML has it.
RowText parseRow(QStringView row, QStringList* raw = nullptr);

// The row of a long list as the template gives it, its values marked (see RenderedReport): each
// row's HTML is made from it, and its cells' texts are known from the row's values.
struct RowForm {
    std::shared_ptr<const RowSet> rows;
    std::vector<std::string> literals; // the HTML around the values, UTF-8; one more than columns
    std::vector<int> columns;          // the value between literals k and k+1
    QString shape;                     // the row's tags, as RowText has them
    // Each cell's text: its own texts around its values, decoded (texts[k], value k, ...).
    struct Cell {
        QStringList texts;
        std::vector<int> columns;
    };
    std::vector<Cell> cells;
    bool measurable = false; // every value is the text of a cell, and the cells hold only text

    // The HTML of a row of the list, its values HTML-escaped.
    QString html(int row) const;

    // The texts of a row's cells as the document shows them, when they are known exactly
    // without reading the row's HTML: the form is measurable and no cell's text holds a blank
    // the reader would change (at its ends, two in a row, one other than the space), a control
    // character, or a character of right-to-left writing.
    bool shownCells(int row, QStringList& texts) const;
};

// The row form of the list `rows`, from its marked HTML.
RowForm readRowForm(const QString& form, std::shared_ptr<const RowSet> rows);

} // namespace reports
