// Whether a body row of a long table is one of the uniform rows a laid out part measured: rows of
// one shape whose every cell's text stays on one line of the cell's width, so that every such row
// is as high and a page holds as many of them. The texts are measured with the fonts' advances,
// and only a text near its cell's width is laid out as the document lays out a line.
#pragma once
#include <QFont>
#include <QString>
#include <memory>
#include <vector>

#include "reports/tablerow.h"

namespace reports {

// What a part that starts a page of a long table measured of its rows, when they are uniform:
// every row as high, so that a full page holds rowsPerPage of them.
struct UniformRows {
    int table = -1;
    int rowsPerPage = 0;
    QString shape;              // the rows' tags, their texts left out (RowText::shape)
    std::vector<double> widths; // the text width of each cell
    std::vector<QFont> fonts;   // the font of each cell's text
};

// The advance of each character and the kerning of each pair of characters in the fonts asked
// for, as a line of the document lays them out; each looked up once.
class AdvanceTables {
public:
    AdvanceTables();
    ~AdvanceTables();
    struct Table;
    Table& forFont(const QFont& font);

private:
    std::vector<std::unique_ptr<Table>> m_tables;
};

// What the list's columns tell of the row form's cells before any row is read (see
// RowSet::ColumnBytes), for a cell each.
struct ColumnBounds {
    std::vector<bool> alwaysFits; // no row of the list can make the cell too wide
    // Else, where the column's characters are known: the cell's own text as wide as it can be,
    // and for each of its values the widest character of the value's column; a row whose values
    // are short enough for that fits.
    std::vector<double> ownWidth;
    std::vector<std::vector<double>> widestChar; // empty: not known
    std::vector<double> limit;
};

// Whether the row is plain, of the measured shape, and every cell's text stays on one line.
bool rowFits(const RowText& row, const UniformRows& m);

// The bounds the list's columns give the form's cells, for rows measured as m.
ColumnBounds boundsFromColumns(const RowForm& form, const UniformRows& m, AdvanceTables& advances);

// rowFits(parseRow(form.html(row)), m), for a row of the list made from its row form without
// making its HTML; the cells that bounds shows to fit are taken to fit.
bool listRowFits(const RowForm& form, int row, const UniformRows& m, AdvanceTables& advances,
                 const ColumnBounds* bounds = nullptr);

} // namespace reports
