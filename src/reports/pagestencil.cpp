/*
 * Captures what one laid-out page of a table paints and paints that page again with other texts in
 * its body cells. `record` checks that each body cell is one plainly formatted block with the same
 * alignment down its column, then paints the page into `StencilRecorder`, which keeps shapes and
 * texts and refuses anything it cannot replay. `record` then sorts the texts into cells or fixed
 * texts and derives each column's anchor x, font and pen, and each row's baseline, filling empty
 * rows by the row pitch. `paint` replays the shapes through `paintShapes`, then the fixed texts,
 * then lays out each new cell text and places it by its column's alignment. Pen, brush and
 * transform combinations are shared in `m_states`, and shapes, texts and cells refer to them by
 * index.
 */
#include "reports/pagestencil.h"

#include <QAbstractTextDocumentLayout>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <QTextTable>
#include <algorithm>
#include <cmath>

#include "reports/documentlayout.h"

namespace reports {

namespace {

// The document's page width is exceeded by at most this (see kWiderThanPage in engine.cpp):
// what is painted beyond it is still on the page.
constexpr double kRightSlack = 2;

PageStencil::Align alignOf(const QTextBlock& block) {
    const Qt::Alignment a = block.blockFormat().alignment() & Qt::AlignHorizontal_Mask;
    if (a & Qt::AlignHCenter)
        return PageStencil::Align::Center;
    if (a & (Qt::AlignRight | Qt::AlignTrailing))
        return PageStencil::Align::Right;
    return PageStencil::Align::Left; // left, leading, justify (a single line is not justified)
}

// Whether the cell's text is painted as text alone: nothing drawn under or over it that follows
// its width (a background, an underline, an outline), and no raised or lowered text.
bool plainTextFormat(const QTextBlock& block) {
    // Only left-to-right blocks pass, since `paint` lays each text out again as a plain
    // left-to-right line placed from its recorded x.
    if (block.textDirection() != Qt::LeftToRight)
        return false;
    for (QTextBlock::iterator it = block.begin(); !it.atEnd(); ++it) {
        const QTextCharFormat f = it.fragment().charFormat();
        // Every fragment is checked, so one formatted fragment refuses the whole block; an empty
        // block has no fragments and passes.
        if (f.background().style() != Qt::NoBrush || f.hasProperty(QTextFormat::TextOutline) ||
            f.fontUnderline() || f.fontOverline() || f.fontStrikeOut() ||
            f.verticalAlignment() != QTextCharFormat::AlignNormal || f.isAnchor())
            return false;
    }
    return true;
}

// A line of text as a block lays it out: design metrics, no wrapping; with the word joiner the
// document puts before a number it would cut, in its tiny size. The layout is used again for
// the next line.
QTextLine layOutLine(QTextLayout& layout, const QString& text, const QFont& font, bool joinCutNumber) {
    // The joiner is added only when the caller asks and the text starts with a cut number, the
    // same test `record` uses to expect it.
    const bool joiner = joinCutNumber && startsWithCutNumber(text, 0);
    layout.setText(joiner ? QChar(kJoiner) + text : text);
    layout.setFont(font);
    if (joiner) {
        QTextLayout::FormatRange range;
        range.start = 0;
        range.length = 1;
        QFont tiny(font);
        tiny.setPointSizeF(kJoinerPointSize);
        range.format.setFont(tiny);
        // The range covers only the joiner at index 0, so the text itself keeps the given font.
        layout.setFormats({range});
    } else {
        // The layout is reused between calls, so the previous text's tiny-size range must be
        // cleared or it would shrink this text's first character.
        layout.clearFormats();
    }
    layout.beginLayout();
    QTextLine line = layout.createLine();
    // A width far beyond any page means the single line never breaks, so its natural width is the
    // whole text's.
    line.setLineWidth(1e6);
    layout.endLayout();
    return line;
}

} // namespace

// Records what a page paints: its shapes with the state they are painted in, its texts with
// their baselines; and whether it did anything a stencil cannot repeat.
class StencilRecorder : public QPaintDevice, public QPaintEngine {
public:
    // A text as the layout painted it; `state` indexes `m_states`, and `width` is used to find the
    // right end or middle of the cell's text.
    struct TextItem {
        int state = 0;
        QPointF baseline;
        QString text;
        QFont font;
        double width = 0;
        bool plain = true; // no underline, overline, strike-out, right-to-left
    };

    StencilRecorder(PageStencil& stencil, const QRectF& visible)
        : QPaintEngine(AllFeatures), m_stencil(stencil), m_visible(visible) {}
    std::vector<TextItem> texts;
    bool unsupported = false;

    QPaintEngine* paintEngine() const override { return const_cast<StencilRecorder*>(this); }
    bool begin(QPaintDevice*) override { return true; }
    bool end() override { return true; }
    Type type() const override { return User; }

    // A clip, a composition mode or a partial opacity is not part of `State`, so any of them makes
    // the page unrepeatable; every update marks the state dirty so the next recorded item looks
    // its index up again.
    void updateState(const QPaintEngineState& s) override {
        const DirtyFlags f = s.state();
        if (f & DirtyTransform)
            m_state.transform = s.transform();
        if (f & DirtyPen)
            m_state.pen = s.pen();
        if (f & DirtyBrush)
            m_state.brush = s.brush();
        if (f & DirtyHints)
            m_state.antialiased = s.renderHints() & QPainter::Antialiasing;
        if (f & DirtyBrushOrigin)
            m_brushOrigin = s.brushOrigin();
        if (f & (DirtyClipPath | DirtyClipRegion | DirtyClipEnabled | DirtyCompositionMode))
            unsupported = true;
        if ((f & DirtyOpacity) && s.opacity() != 1)
            unsupported = true;
        m_dirty = true;
    }

    void drawRects(const QRectF* rects, int count) override {
        for (int i = 0; i < count; ++i) {
            PageStencil::Shape shape;
            shape.kind = PageStencil::Shape::Rect;
            shape.rect = rects[i];
            add(std::move(shape), rects[i]);
        }
    }
    void drawLines(const QLineF* lines, int count) override {
        for (int i = 0; i < count; ++i) {
            PageStencil::Shape shape;
            shape.kind = PageStencil::Shape::Line;
            shape.line = lines[i];
            // The line's bounds are widened by one on each side so that a horizontal or vertical
            // line still has area: (0,5)–(100,5) gives the rect (-1,4) sized 102×2, which can
            // intersect the visible page.
            add(std::move(shape), QRectF(lines[i].p1(), lines[i].p2()).normalized().adjusted(-1, -1, 1, 1));
        }
    }
    void drawPolygon(const QPointF* points, int count, PolygonDrawMode mode) override {
        // Polylines have no `Shape` kind, so they make the page unrepeatable.
        if (mode == PolylineMode) {
            unsupported = true;
            return;
        }
        PageStencil::Shape shape;
        shape.kind = mode == ConvexMode ? PageStencil::Shape::ConvexPolygon : PageStencil::Shape::Polygon;
        shape.polygon = QPolygonF(QList<QPointF>(points, points + count));
        add(std::move(shape), shape.polygon.boundingRect());
    }
    void drawPath(const QPainterPath& path) override {
        PageStencil::Shape shape;
        shape.kind = PageStencil::Shape::Path;
        shape.path = path;
        // Widened by one like a line's, so that a flat path still has area.
        add(std::move(shape), path.boundingRect().adjusted(-1, -1, 1, 1));
    }
    // Pictures, tiled pixmaps and points are not kept, so any of them makes the page unrepeatable.
    void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override { unsupported = true; }
    void drawImage(const QRectF&, const QImage&, const QRectF&, Qt::ImageConversionFlags) override {
        unsupported = true;
    }
    void drawTiledPixmap(const QRectF&, const QPixmap&, const QPointF&) override { unsupported = true; }
    void drawPoints(const QPointF*, int) override { unsupported = true; }

    void drawTextItem(const QPointF& p, const QTextItem& item) override {
        // Visibility is tested in page coordinates, but the baseline is kept untransformed, in the
        // document coordinates that `blockBoundingRect` gives for the cells.
        const QPointF on = m_state.transform.map(p);
        if (on.y() <= m_visible.top() || on.y() >= m_visible.bottom())
            return; // a line of the page before or after, hidden by the page's clip
        TextItem t;
        t.state = state();
        t.baseline = p;
        t.text = item.text();
        t.font = item.font();
        t.width = item.width();
        // Any render flag at all counts as not plain; `record` refuses such a text inside a body
        // cell.
        t.plain = item.renderFlags() == QTextItem::RenderFlags();
        texts.push_back(std::move(t));
    }

protected:
    // Reports the layout's DPI so fonts resolve to the sizes the document was laid out at; the
    // huge width and height keep nothing outside the device.
    int metric(PaintDeviceMetric m) const override {
        switch (m) {
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY:
            return qRound(layoutDpi());
        case PdmWidth:
        case PdmHeight:
            return 100000;
        case PdmDepth:
            return 32;
        case PdmDevicePixelRatioScaled:
            // Returning the scale itself makes the device pixel ratio 1.
            return static_cast<int>(QPaintDevice::devicePixelRatioFScale());
        default:
            return 1;
        }
    }

private:
    // The index is looked up only after a state change, so a run of items painted in one state
    // costs one search.
    int state() {
        if (m_dirty) {
            // (the brush's origin matters only to a brush that is not one colour)
            const Qt::BrushStyle style = m_state.brush.style();
            // With no brush or a solid one the origin is set to a null point, so states that
            // differ only in an unused origin share one entry.
            m_state.brushOrigin = style == Qt::NoBrush || style == Qt::SolidPattern ? QPointF() : m_brushOrigin;
            m_stateIndex = PageStencil::stateIndex(m_stencil.m_states, m_state);
            m_dirty = false;
        }
        return m_stateIndex;
    }
    // A shape the page's clip shows; one it hides (a border of the page before or after) is
    // left out.
    void add(PageStencil::Shape shape, const QRectF& bounds) {
        if (!m_state.transform.mapRect(bounds).intersects(m_visible))
            return;
        shape.state = state();
        m_stencil.m_shapes.push_back(std::move(shape));
    }

    PageStencil& m_stencil;
    QRectF m_visible;
    PageStencil::State m_state;
    // The last origin the painter set, before `state` clears it for brushes that ignore it.
    QPointF m_brushOrigin;
    bool m_dirty = true;
    int m_stateIndex = 0;
};

// Searches from the newest state back, since the state just added is the likeliest match; a state
// equal to one already stored is never stored twice.
int PageStencil::stateIndex(std::vector<State>& states, const State& s) {
    for (size_t i = states.size(); i-- > 0;)
        if (states[i] == s)
            return static_cast<int>(i);
    states.push_back(s);
    return static_cast<int>(states.size() - 1);
}

std::optional<PageStencil> PageStencil::record(const QTextDocument& doc, QTextTable& table, int page, int firstRow,
                                               const std::vector<QStringList>& texts) {
    const int columns = table.columns();
    const int rows = static_cast<int>(texts.size());
    // An empty page, or rows running past the table's end, cannot be recorded.
    if (rows == 0 || firstRow + rows > table.rows())
        return std::nullopt;
    PageStencil stencil;
    stencil.m_rows = rows;
    stencil.m_cells.resize(static_cast<size_t>(columns));

    // Where each body cell's block is: its texts must be there, and nowhere else.
    QAbstractTextDocumentLayout* layout = doc.documentLayout();
    // One rectangle per body cell at index r * columns + c: with 3 columns, row 2 column 1 is
    // entry 7.
    std::vector<QRectF> blocks(static_cast<size_t>(rows * columns));
    for (int r = 0; r < rows; ++r) {
        // Each row must give exactly one text per column.
        if (texts[static_cast<size_t>(r)].size() != columns)
            return std::nullopt;
        for (int c = 0; c < columns; ++c) {
            const QTextTableCell cell = table.cellAt(firstRow + r, c);
            if (cell.rowSpan() != 1 || cell.columnSpan() != 1)
                return std::nullopt;
            const QTextBlock block = cell.firstCursorPosition().block();
            // A cell holding more than one block, or a block with formatted text, is refused.
            if (cell.lastCursorPosition().block() != block || !plainTextFormat(block))
                return std::nullopt;
            // Row 0 sets each column's alignment; every later row must match it, since the stencil
            // keeps one alignment per column.
            if (r == 0)
                stencil.m_cells[static_cast<size_t>(c)].align = alignOf(block);
            else if (alignOf(block) != stencil.m_cells[static_cast<size_t>(c)].align)
                return std::nullopt;
            blocks[static_cast<size_t>(r * columns + c)] = layout->blockBoundingRect(block);
        }
    }

    // The page painted as PreparedReport::paintPage paints it, with the page's top at 0.
    const QSizeF pageSize = doc.pageSize();
    // The page's top in document coordinates: page 2 of pages 1000 high starts at 2000.
    const double top = page * pageSize.height();
    const QRectF visible(0, 0, pageSize.width() + kRightSlack, pageSize.height());
    StencilRecorder recorder(stencil, visible);
    {
        // The painter lives only in this scope, so it has ended before the recorder's results are
        // read.
        QPainter painter(&recorder);
        painter.translate(0, -top);
        QAbstractTextDocumentLayout::PaintContext ctx;
        // The clip is in document coordinates and lets the layout skip far-off content; what it
        // still paints above or below the page the recorder drops.
        ctx.clip = QRectF(0, top, pageSize.width(), pageSize.height());
        ctx.palette.setColor(QPalette::Text, Qt::black);
        layout->draw(&painter, ctx);
    }
    if (recorder.unsupported)
        return std::nullopt;

    // Each text into its cell, or, outside the body rows, painted as it is.
    const double bandTop = blocks.front().top() - 1, bandBottom = blocks.back().bottom() + 1;
    std::vector<std::vector<const StencilRecorder::TextItem*>> inCell(blocks.size());
    for (const StencilRecorder::TextItem& t : recorder.texts) {
        const QPointF p = t.baseline;
        int found = -1;
        // The first cell whose rectangle, widened by one vertically and two horizontally, holds
        // the baseline takes the text.
        for (size_t k = 0; k < blocks.size() && found < 0; ++k) {
            const QRectF& b = blocks[k];
            if (p.y() >= b.top() - 1 && p.y() <= b.bottom() + 1 && p.x() >= b.left() - 2 && p.x() <= b.right() + 2)
                found = static_cast<int>(k);
        }
        if (found >= 0) {
            inCell[static_cast<size_t>(found)].push_back(&t);
        } else if (p.y() >= bandTop && p.y() <= bandBottom) {
            return std::nullopt; // a text among the rows but in no cell
        } else {
            stencil.m_texts.push_back({t.state, t.baseline, t.text, t.font});
        }
    }

    // Each cell's texts are the row's, where the column's alignment keeps them.
    stencil.m_baselines.assign(static_cast<size_t>(rows), std::nan(""));
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < columns; ++c) {
            const QString& expected = texts[static_cast<size_t>(r)][c];
            const auto& items = inCell[static_cast<size_t>(r * columns + c)];
            QString shown;
            bool joiner = false;
            const StencilRecorder::TextItem* first = nullptr;
            double width = 0;
            for (const StencilRecorder::TextItem* t : items) {
                if (!t->plain)
                    return std::nullopt;
                // A single joiner is accepted only as the cell's first item; it is counted but not
                // added to the shown text.
                if (t->text == QStringView(&kJoiner, 1) && !first && !joiner) {
                    joiner = true;
                    continue;
                }
                // Every piece of a cell's text must share one font, pen state and baseline height.
                if (first && (t->font != first->font || t->state != first->state || t->baseline.y() != first->baseline.y()))
                    return std::nullopt; // a cell's text in two fonts or colours
                if (!first)
                    first = t;
                shown += t->text;
                width += t->width;
            }
            // The pieces together must equal the row's text, and the joiner must be there exactly
            // when the text starts with a cut number.
            if (shown != expected || joiner != startsWithCutNumber(expected, 0))
                return std::nullopt;
            // An empty cell tells nothing about its column's place or font.
            if (!first)
                continue;
            Cell& cell = stencil.m_cells[static_cast<size_t>(c)];
            // The anchor the alignment keeps: a text starting at x 100 and 40 wide gives 100 when
            // left-aligned, 140 when right-aligned and 120 when centred.
            const double x = cell.align == Align::Left    ? first->baseline.x()
                             : cell.align == Align::Right ? first->baseline.x() + width
                                                          : first->baseline.x() + width / 2;
            // The first row with text in the column sets its anchor, font and pen; each later row
            // must agree to within 0.05.
            if (!cell.used) {
                cell.used = true;
                cell.x = x;
                cell.font = first->font;
                cell.state = first->state;
            } else if (std::abs(cell.x - x) > 0.05 || cell.font != first->font || cell.state != first->state) {
                return std::nullopt; // the column's texts do not line up as its alignment says
            }
            // All cells of a row must sit on one baseline.
            double& baseline = stencil.m_baselines[static_cast<size_t>(r)];
            if (std::isnan(baseline))
                baseline = first->baseline.y();
            else if (baseline != first->baseline.y())
                return std::nullopt;
        }
    }
    // A row whose cells are all empty lies where the rows around it say: rows a pitch apart.
    int known = -1;
    double pitch = std::nan("");
    // Rows with a baseline must be evenly spaced to within 0.01 per row, counting the gaps across
    // empty rows.
    for (int r = 0; r < rows; ++r) {
        const double y = stencil.m_baselines[static_cast<size_t>(r)];
        if (std::isnan(y))
            continue;
        if (known >= 0) {
            const double d = (y - stencil.m_baselines[static_cast<size_t>(known)]) / (r - known);
            if (std::isnan(pitch))
                pitch = d;
            else if (std::abs(d - pitch) > 0.01)
                return std::nullopt;
        }
        known = r;
    }
    // A page with no body text at all gives no baselines to place rows by.
    if (known < 0)
        return std::nullopt;
    for (int r = 0; r < rows; ++r) {
        double& y = stencil.m_baselines[static_cast<size_t>(r)];
        if (std::isnan(y)) {
            // Filled from the last known row: with baselines 10, none, 40 the pitch is (40 - 10) /
            // 2 = 15, and row 1 gets 40 + (1 - 2) × 15 = 25; with a single known row there is no
            // pitch and the page is refused.
            if (std::isnan(pitch))
                return std::nullopt;
            y = stencil.m_baselines[static_cast<size_t>(known)] + (r - known) * pitch;
        }
    }

    // The rectangles of one state are painted together when no rectangle of another state
    // overlaps them (the order they are painted in then changes nothing).
    for (const Shape& s : stencil.m_shapes)
        stencil.m_rectsOnly &= s.kind == Shape::Rect && stencil.m_states[static_cast<size_t>(s.state)].transform ==
                                                            stencil.m_states[static_cast<size_t>(stencil.m_shapes.front().state)].transform;
    // Only when every shape is a rectangle under the first shape's transform are the rectangles
    // swept, sorted by left edge, for a pair of different states that overlap; one overlap ends
    // the sweep.
    if (stencil.m_rectsOnly) {
        std::vector<const Shape*> byLeft;
        for (const Shape& s : stencil.m_shapes)
            byLeft.push_back(&s);
        std::sort(byLeft.begin(), byLeft.end(), [](const Shape* a, const Shape* b) { return a->rect.left() < b->rect.left(); });
        for (size_t i = 0; i < byLeft.size() && stencil.m_rectsOnly; ++i)
            for (size_t j = i + 1; j < byLeft.size() && byLeft[j]->rect.left() < byLeft[i]->rect.right(); ++j)
                if (byLeft[j]->state != byLeft[i]->state && byLeft[j]->rect.intersects(byLeft[i]->rect)) {
                    stencil.m_rectsOnly = false;
                    break;
                }
    }
    return stencil;
}

// Each state's transform is applied before `base`, which places the recorded page where the caller
// paints.
void PageStencil::paintShapes(QPainter& painter, const QTransform& base) const {
    auto setState = [&](int index) {
        const State& s = m_states[static_cast<size_t>(index)];
        painter.setTransform(s.transform * base);
        painter.setPen(s.pen);
        painter.setBrush(s.brush);
        painter.setBrushOrigin(s.brushOrigin);
        painter.setRenderHint(QPainter::Antialiasing, s.antialiased);
    };
    std::vector<QRectF> rects;
    // Grouping by state is allowed only because no rectangles of different states overlap, so the
    // changed painting order shows no difference.
    if (m_rectsOnly) {
        std::vector<std::vector<QRectF>> byState(m_states.size());
        std::vector<int> order; // the states in the order their first rectangle is painted
        for (const Shape& s : m_shapes) {
            auto& list = byState[static_cast<size_t>(s.state)];
            if (list.empty())
                order.push_back(s.state);
            list.push_back(s.rect);
        }
        for (const int state : order) {
            setState(state);
            const auto& list = byState[static_cast<size_t>(state)];
            painter.drawRects(list.data(), static_cast<int>(list.size()));
        }
        return;
    }
    // Otherwise the shapes keep their recorded order; consecutive rectangles of one state are
    // batched, and the batch is flushed before a state change or any other shape.
    int current = -1;
    auto flush = [&] {
        if (!rects.empty())
            painter.drawRects(rects.data(), static_cast<int>(rects.size()));
        rects.clear();
    };
    for (const Shape& s : m_shapes) {
        if (s.state != current) {
            flush();
            setState(s.state);
            current = s.state;
        }
        if (s.kind == Shape::Rect) {
            rects.push_back(s.rect);
            continue;
        }
        flush();
        if (s.kind == Shape::Line)
            painter.drawLine(s.line);
        else if (s.kind == Shape::Polygon)
            painter.drawPolygon(s.polygon);
        else if (s.kind == Shape::ConvexPolygon)
            painter.drawConvexPolygon(s.polygon);
        else
            painter.drawPath(s.path);
    }
    flush();
}

bool PageStencil::paint(QPainter& painter, const QTransform& base, const std::vector<QString>& texts) const {
    const size_t columns = m_cells.size();
    // The texts must fill every row and column of the stencil.
    if (texts.size() != static_cast<size_t>(m_rows) * columns)
        return false;
    // Checked before painting so that a refusal leaves nothing painted.
    for (size_t k = 0; k < texts.size(); ++k)
        if (!texts[k].isEmpty() && !m_cells[k % columns].used)
            return false;
    // Save and restore leave the caller's painter as it was.
    painter.save();
    paintShapes(painter, base);
    int current = -1;
    // Texts need only a transform and a pen; the last state set is cached so repeated states are
    // skipped.
    auto setState = [&](int index) {
        if (index == current)
            return;
        const State& s = m_states[static_cast<size_t>(index)];
        painter.setTransform(s.transform * base);
        painter.setPen(s.pen);
        current = index;
    };
    QTextLayout layout;
    QTextOption option;
    option.setUseDesignMetrics(true);
    option.setWrapMode(QTextOption::NoWrap);
    layout.setTextOption(option);
    for (const Text& t : m_texts) {
        setState(t.state);
        // Fixed texts get no joiner, since a recorded joiner is a fixed text of its own.
        const QTextLine line = layOutLine(layout, t.text, t.font, false);
        // `QTextLayout` draws from the line's top, so the top is the baseline less the ascent.
        layout.draw(&painter, QPointF(t.baseline.x(), t.baseline.y() - line.ascent()));
    }
    for (size_t k = 0; k < texts.size(); ++k) {
        if (texts[k].isEmpty())
            continue;
        const Cell& cell = m_cells[k % columns];
        setState(cell.state);
        // Cell texts get the joiner the document itself would add before a cut number.
        const QTextLine line = layOutLine(layout, texts[k], cell.font, true);
        const double width = line.naturalTextWidth();
        // The inverse of `record`'s anchor: a right-aligned anchor at 140 and a text 30 wide start
        // at 110.
        const double left = cell.align == Align::Left    ? cell.x
                            : cell.align == Align::Right ? cell.x - width
                                                         : cell.x - width / 2;
        // Texts are given row by row, so k / columns is the row and k % columns the column.
        layout.draw(&painter, QPointF(left, m_baselines[k / columns] - line.ascent()));
    }
    painter.restore();
    return true;
}

} // namespace reports
