// The rendered report's body cut into tokens, what its pages are laid out from: plain HTML kept
// as it is, and every body row of a long table on its own, so that a part of the pages can begin
// at any row of the table, with the table's opening and header before it.
#pragma once
#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

#include "reports/rowset.h"

namespace reports {

// A table with more body rows than this is a long table: cut into its rows and laid out in parts.
inline constexpr int kLongTableRows = 60;

// A token of the body: plain HTML copied as it is, or one body row of a long table.
struct Token {
    int start = 0; // [start, end) of the body's text
    int end = 0;
    int table = -1;           // index into the long tables; -1 for plain HTML
    bool breakBefore = false; // begins with a table that starts a new page
    int row = -1;             // a row of the list made from the row form: its index, and no text
};

struct LongTable {
    QString opening; // "<table ...>" followed by its <thead>…</thead>
};

struct Body {
    QString head;             // everything up to and including <body ...>
    QStringList breakClasses; // classes whose style starts a new page before them
    bool breakAllTables = false;
    QString text; // the body's content
    std::vector<Token> tokens;
    std::vector<LongTable> tables;
    std::shared_ptr<const RowSet> rows; // the list made from a row form, if any
    QString form;                       // that row form, marked (see RenderedReport)
    bool formFound = false;
    bool formBroken = false; // marks other than in one row of a long table: render the list whole
};

// The body of the rendered HTML cut into tokens. Top-level tables of more than kLongTableRows
// body rows are cut into their rows; nested tables stay inside their cells, comments are passed
// over, and an unclosed row ends at the next row or section. With the rows of a list, the one
// row of a long table that holds the marks is the list's row form and stands for every row of
// the list; when the marks are anywhere else, formBroken is set and no token is made.
Body splitBody(const QString& html, std::shared_ptr<const RowSet> rows = nullptr);

} // namespace reports
