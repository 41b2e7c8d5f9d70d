#include "reports/rowfit.h"

#include <QFontMetricsF>
#include <QTextLayout>
#include <QTextOption>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string_view>
#include <unordered_map>
#include <utility>

namespace reports {

namespace {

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

bool isAsciiBlank(char32_t c) {
    return c == u' ' || (c >= 9 && c <= 13);
}

} // namespace

// One font's table.
struct AdvanceTables::Table {
    QFont font;
    QFontMetricsF metrics;
    std::vector<float> advances = std::vector<float>(0x800, std::numeric_limits<float>::quiet_NaN());
    std::unordered_map<std::uint64_t, float> kernings;
    explicit Table(const QFont& f) : font(f), metrics(f) {}

    double lineWidth(const QString& text) const { return firstLine(text, font, 1e6).first; }
    // Below 0: a character to leave to the exact measure (not in the font, a blank other than
    // ASCII's, beyond the table).
    float advance(char32_t c) {
        if (c >= advances.size())
            return -1;
        float& a = advances[c];
        if (std::isnan(a)) {
            const QChar ch(static_cast<char16_t>(c));
            a = (c < 0x20 || (c > 0x7e && (!metrics.inFont(ch) || ch.isSpace())))
                    ? -1.0f
                    : static_cast<float>(lineWidth(QString(ch)));
        }
        return a;
    }
    float kerning(char32_t a, char32_t b) {
        const std::uint64_t key = (std::uint64_t(a) << 32) | b;
        const auto it = kernings.find(key);
        if (it != kernings.end())
            return it->second;
        const QChar two[2] = {QChar(static_cast<char16_t>(a)), QChar(static_cast<char16_t>(b))};
        const float k = static_cast<float>(lineWidth(QString(two, 2))) - advance(a) - advance(b);
        kernings.emplace(key, k);
        return k;
    }
};

AdvanceTables::AdvanceTables() = default;
AdvanceTables::~AdvanceTables() = default;

AdvanceTables::Table& AdvanceTables::forFont(const QFont& font) {
    for (const auto& t : m_tables)
        if (t->font == font)
            return *t;
    m_tables.push_back(std::make_unique<Table>(font));
    return *m_tables.back();
}

bool rowFits(const RowText& row, const UniformRows& m) {
    if (!row.plain || row.shape != m.shape || row.cells.size() != static_cast<qsizetype>(m.widths.size()))
        return false;
    for (qsizetype c = 0; c < row.cells.size(); ++c)
        if (!cellFits(row.cells[c], m.fonts[static_cast<size_t>(c)], m.widths[static_cast<size_t>(c)]))
            return false;
    return true;
}

ColumnBounds boundsFromColumns(const RowForm& form, const UniformRows& m, AdvanceTables& advances) {
    ColumnBounds bounds;
    bounds.alwaysFits.assign(form.cells.size(), false);
    bounds.ownWidth.assign(form.cells.size(), 0);
    bounds.widestChar.resize(form.cells.size());
    bounds.limit.assign(form.cells.size(), 0);
    if (!form.rows || !form.measurable || form.shape != m.shape || form.cells.size() != m.widths.size())
        return bounds;
    // The widest the cell's text can be: its text around the values, and each value as long as
    // the longest of its column, every character as wide as the widest the column holds; or, when
    // less, with as many digits as a value of the column holds at most, each as wide as the
    // widest digit, and as many other characters, each as wide as the widest other one.
    for (size_t c = 0; c < form.cells.size(); ++c) {
        const RowForm::Cell& cell = form.cells[c];
        AdvanceTables::Table& adv = advances.forFont(m.fonts[c]);
        double widest = 0;
        bool known = true;
        auto advance = [&](char32_t ch) {
            const float a = adv.advance(isAsciiBlank(ch) ? u' ' : ch);
            known &= a >= 0;
            return static_cast<double>(a);
        };
        for (const QString& text : cell.texts)
            for (const QChar ch : text)
                widest += advance(ch.unicode());
        const double own = widest;
        std::vector<double> widestChar;
        for (const int column : cell.columns) {
            const RowSet::ColumnBytes& b = form.rows->bytesOf(column);
            known &= b.bytes[2] == 0 && b.bytes[3] == 0; // (ASCII only)
            double widestDigit = 0, widestOther = 0;
            for (char32_t ch = 0; ch < 0x80 && known; ++ch)
                if (b.bytes[ch >> 6] & (std::uint64_t(1) << (ch & 63))) {
                    double& w = ch >= u'0' && ch <= u'9' ? widestDigit : widestOther;
                    w = std::max(w, advance(ch));
                }
            const double widestOfColumn = std::max(widestDigit, widestOther);
            widestChar.push_back(widestOfColumn);
            widest += std::min(static_cast<double>(b.longest) * widestOfColumn,
                               static_cast<double>(b.mostDigits) * widestDigit +
                                   static_cast<double>(b.mostOthers) * widestOther);
        }
        bounds.limit[c] = m.widths[c] - 5;
        bounds.alwaysFits[c] = known && widest <= bounds.limit[c];
        if (known) {
            bounds.ownWidth[c] = own;
            bounds.widestChar[c] = std::move(widestChar);
        }
    }
    return bounds;
}

bool listRowFits(const RowForm& form, int row, const UniformRows& m, AdvanceTables& advances,
                 const ColumnBounds* bounds) {
    if (!form.measurable)
        return rowFits(parseRow(form.html(row)), m);
    if (form.shape != m.shape || form.cells.size() != m.widths.size())
        return false;
    // The width of each cell's text as the sum of its characters' advances, blanks collapsed as
    // the reader collapses them; one close to the cell's width is measured exactly.
    for (size_t c = 0; c < form.cells.size(); ++c) {
        const RowForm::Cell& cell = form.cells[c];
        if (bounds) {
            if (bounds->alwaysFits[c])
                continue;
            // Short values: every character as wide as the widest of its column.
            if (const std::vector<double>& widestChar = bounds->widestChar[c];
                !widestChar.empty() && widestChar.size() == cell.columns.size()) {
                double widest = bounds->ownWidth[c];
                for (size_t k = 0; k < widestChar.size(); ++k)
                    widest +=
                        static_cast<double>(form.rows->value(row, cell.columns[k]).size()) * widestChar[k];
                if (widest <= bounds->limit[c])
                    continue;
            }
        }
        AdvanceTables::Table& adv = advances.forFont(m.fonts[c]);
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
        for (qsizetype k = 0; k < cell.texts.size() && !exact; ++k) {
            for (const QChar ch : cell.texts[k])
                add(ch.unicode());
            if (static_cast<size_t>(k) < cell.columns.size()) {
                const std::string_view v = form.rows->value(row, cell.columns[static_cast<size_t>(k)]);
                for (size_t i = 0; i < v.size() && !exact;) {
                    const auto b = static_cast<unsigned char>(v[i]);
                    if (b < 0x80) {
                        add(b);
                        ++i;
                    } else if ((b & 0xe0) == 0xc0 && i + 1 < v.size()) {
                        add(static_cast<char32_t>(((b & 0x1f) << 6) |
                                                  (static_cast<unsigned char>(v[i + 1]) & 0x3f)));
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
                const float a = adv.advance(chars[i]);
                exact = a < 0;
                sum += a;
            }
            if (!exact && sum <= width - 5)
                continue;
            // Near the edge: with the kerning of each pair, as the line lays them out.
            for (size_t i = 1; i < n && !exact; ++i)
                sum += adv.kerning(chars[i - 1], chars[i]);
            if (!exact && sum <= width - 1)
                continue;
        }
        // Near the edge, or a character the table leaves out: the text as the reader has it.
        QString text;
        for (qsizetype k = 0; k < cell.texts.size(); ++k) {
            text += cell.texts[k];
            if (static_cast<size_t>(k) < cell.columns.size()) {
                const std::string_view v = form.rows->value(row, cell.columns[static_cast<size_t>(k)]);
                text += QString::fromUtf8(v.data(), static_cast<qsizetype>(v.size()));
            }
        }
        if (!cellFits(text.simplified(), m.fonts[c], width))
            return false;
    }
    return true;
}

} // namespace reports
