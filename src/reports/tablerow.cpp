#include "reports/tablerow.h"

#include <optional>
#include <string_view>

#include "reports/htmltags.h"
#include "reports/template.h"

namespace reports {

bool decodeText(QStringView in, QString& out, bool simplify) {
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

RowText parseRow(QStringView row, QStringList* raw) {
    RowText r;
    bool inCell = false;
    QString text; // the open cell's text as the HTML has it
    // The text between two tags: the open cell's, or else the shape's unless it is blank.
    auto takeText = [&](qsizetype from, qsizetype to) {
        const QStringView run = row.mid(from, to - from);
        if (inCell) {
            text += run;
            if (run.contains(u'<'))
                r.plain = false; // a comment in the cell: the slow way
        } else if (!run.trimmed().isEmpty()) {
            r.shape += run; // (a cell's text is not part of the shape, empty or not)
        }
    };
    qsizetype at = 0;
    while (const std::optional<HtmlTag> tag = nextTag(row, at)) {
        takeText(at, tag->start);
        at = tag->end;
        r.shape += row.mid(tag->start, tag->end - tag->start);
        const bool cellTag = tag->is("td") || tag->is("th");
        if (cellTag && !tag->closing) {
            inCell = true;
            text.clear();
        } else if (cellTag && tag->closing && inCell) {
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
    }
    takeText(at, row.size());
    if (inCell)
        r.plain = false; // a cell not closed
    return r;
}

QString RowForm::html(int row) const {
    std::string out = literals.front();
    for (size_t k = 0; k < columns.size(); ++k) {
        appendHtmlEscaped(out, rows->value(row, columns[k]));
        out += literals[k + 1];
    }
    return QString::fromUtf8(out);
}

namespace {

// Whether the text is shown as it is: the reader collapses and trims blanks, the layout turns
// a right-to-left character or a direction mark around.
bool shownAsItIs(const QString& text) {
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = text[i].unicode();
        if (c == u' ') {
            if (i == 0 || i + 1 == n || text[i + 1] == u' ')
                return false;
        } else if (c < 0x20 || (c >= 0x7f && c < 0xa0)) {
            return false;
        } else if (c >= 0xa0) {
            if (text[i].isSpace())
                return false;
            switch (text[i].direction()) {
            case QChar::DirR:
            case QChar::DirAL:
            case QChar::DirRLE:
            case QChar::DirRLO:
            case QChar::DirLRE:
            case QChar::DirLRO:
            case QChar::DirPDF:
            case QChar::DirRLI:
            case QChar::DirLRI:
            case QChar::DirFSI:
            case QChar::DirPDI:
                return false;
            default:
                break;
            }
        }
    }
    return true;
}

} // namespace

bool RowForm::shownCells(int row, QStringList& texts) const {
    texts.clear();
    if (!measurable || !rows)
        return false;
    for (const Cell& cell : cells) {
        QString text;
        for (qsizetype k = 0; k < cell.texts.size(); ++k) {
            text += cell.texts[k];
            if (static_cast<size_t>(k) < cell.columns.size()) {
                const std::string_view v = rows->value(row, cell.columns[static_cast<size_t>(k)]);
                text += QString::fromUtf8(v.data(), static_cast<qsizetype>(v.size()));
            }
        }
        if (!shownAsItIs(text))
            return false;
        texts << text;
    }
    return true;
}

RowForm readRowForm(const QString& form, std::shared_ptr<const RowSet> rows) {
    RowForm f;
    f.rows = std::move(rows);
    // The HTML around the marks, and the columns the marks name.
    qsizetype from = 0;
    for (;;) {
        const qsizetype mark = form.indexOf(kMark, from);
        if (mark < 0)
            break;
        const qsizetype end = form.indexOf(kMarkEnd, mark);
        f.literals.push_back(form.mid(from, mark - from).toStdString());
        f.columns.push_back(form.mid(mark + 1, end - mark - 1).toInt());
        from = end + 1;
    }
    f.literals.push_back(form.mid(from).toStdString());
    // Each cell's text: its own texts decoded, the values between them.
    QStringList raw;
    const RowText r = parseRow(form, &raw);
    f.shape = r.shape;
    f.measurable = r.plain && !r.shape.contains(kMark);
    for (const QString& cellText : raw) {
        RowForm::Cell cell;
        qsizetype at = 0;
        for (;;) {
            const qsizetype mark = cellText.indexOf(kMark, at);
            QString own;
            f.measurable &= decodeText(
                QStringView(cellText).mid(at, (mark < 0 ? cellText.size() : mark) - at), own, false);
            cell.texts << own;
            if (mark < 0)
                break;
            const qsizetype end = cellText.indexOf(kMarkEnd, mark);
            cell.columns.push_back(cellText.mid(mark + 1, end - mark - 1).toInt());
            at = end + 1;
        }
        f.cells.push_back(std::move(cell));
    }
    return f;
}

} // namespace reports
