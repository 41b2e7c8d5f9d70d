// Pages of uniform rows painted without laying them out. The parts of a long table whose pages
// are only counted (pagination.h) are documents of one shape: the table's opening and header and
// as many rows, each one line high in columns of the widths the header declares. So page k of
// one such part is page k of any other but for the texts in its body cells. A stencil records
// what page k of the first part paints (the lines, the backgrounds, the header) and where each
// body cell's text sits and how the cell aligns it; page k of another part is painted from the
// stencil with that part's texts, each laid out as a line of its own, as the document would.
#pragma once
#include <QBrush>
#include <QFont>
#include <QLineF>
#include <QPainterPath>
#include <QPen>
#include <QPolygonF>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <QTransform>
#include <optional>
#include <vector>

class QPainter;
class QTextDocument;
class QTextTable;

namespace reports {

// What one laid out page of a table of uniform rows paints.
class PageStencil {
public:
    // Records page `page` of doc, whose `table` holds on that page the body rows firstRow ...
    // firstRow + texts.size() - 1 (rows of the table, its header rows counted), each with the
    // cells' texts given: the texts the page shows must be those, each in its cell. nullopt when
    // the page paints something a stencil cannot repeat (a clip, a picture, a text's underline
    // or background, a cell's text in two fonts), or its texts are not where the rows are.
    static std::optional<PageStencil> record(const QTextDocument& doc, QTextTable& table, int page, int firstRow,
                                             const std::vector<QStringList>& texts);

    // The texts a stencil paints in a body cell must be narrower than the cell by this much
    // (layout units), so that no column is made wider for them (Paginator::partFitsStencils).
    static constexpr double kNarrowerBy = 1;

    int rows() const { return m_rows; }
    int columns() const { return static_cast<int>(m_cells.size()); }

    // Paints the page with these texts in its body cells (row by row, columns() each, rows()
    // rows). The painter is set up as for painting the document's page; base is its transform
    // before the page's own offset (the stencil's transforms include it). The texts are those of
    // rows that fit (Paginator::partFitsStencils). False, and nothing painted, when a text falls
    // in a column no row of the stencil showed a text in (its place and font are not known).
    bool paint(QPainter& painter, const QTransform& base, const std::vector<QString>& texts) const;

    // How a cell places its text on its line.
    enum class Align { Left, Right, Center };

private:
    struct State {
        QPen pen;
        QBrush brush;
        QPointF brushOrigin;
        QTransform transform;
        bool antialiased = false;
        bool operator==(const State& o) const {
            return pen == o.pen && brush == o.brush && brushOrigin == o.brushOrigin && transform == o.transform &&
                   antialiased == o.antialiased;
        }
    };
    struct Shape {
        enum Kind { Rect, Line, Polygon, ConvexPolygon, Path } kind = Rect;
        int state = 0;
        QRectF rect;
        QLineF line;
        QPolygonF polygon;
        QPainterPath path;
    };
    // A text painted as it is: a header's, or a word joiner's.
    struct Text {
        int state = 0;
        QPointF baseline;
        QString text;
        QFont font;
    };
    // Where a column's texts sit: the x the alignment keeps (the line's left end, right end or
    // middle), the font.
    struct Cell {
        Align align = Align::Left;
        double x = 0;
        QFont font;
        int state = 0; // the pen the text is painted with
        bool used = false; // a row of the stencil held text here
    };
    friend class StencilRecorder;
    static int stateIndex(std::vector<State>& states, const State& s);
    void paintShapes(QPainter& painter, const QTransform& base) const;

    std::vector<State> m_states;
    std::vector<Shape> m_shapes;
    bool m_rectsOnly = true;      // every shape a rectangle, none of one state overlapping one of another:
                                  // the rectangles of a state are painted together
    std::vector<Text> m_texts;    // painted before the cells' texts
    std::vector<Cell> m_cells;    // a column each
    std::vector<double> m_baselines; // a row each
    int m_rows = 0;
};

} // namespace reports
