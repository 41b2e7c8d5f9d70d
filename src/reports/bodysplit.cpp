#include "reports/bodysplit.h"

#include <QRegularExpression>
#include <algorithm>
#include <optional>
#include <utility>

#include "reports/htmltags.h"

namespace reports {

namespace {

// The classes (and whether every table) that the <style> of the head gives
// "page-break-before: always".
void findPageBreakStyles(Body& body) {
    static const QRegularExpression rule(QStringLiteral("([^{}]+)\\{([^}]*)\\}"));
    static const QRegularExpression always(QStringLiteral("page-break-before\\s*:\\s*always"),
                                           QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression lastClass(QStringLiteral("\\.([A-Za-z0-9_-]+)\\s*$"));
    auto it = rule.globalMatch(body.head);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        if (!always.match(m.captured(2)).hasMatch())
            continue;
        for (const QString& selector : m.captured(1).split(QLatin1Char(','))) {
            const QString sel = selector.trimmed();
            if (sel.compare(QLatin1String("table"), Qt::CaseInsensitive) == 0)
                body.breakAllTables = true;
            const QRegularExpressionMatch c = lastClass.match(sel);
            if (c.hasMatch())
                body.breakClasses << c.captured(1);
        }
    }
}

// Whether the opening tag of a table asks for a new page before it.
bool startsPage(const Body& body, QStringView tag) {
    static const QRegularExpression always(QStringLiteral("page-break-before\\s*:\\s*always"),
                                           QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression classAttr(QStringLiteral("\\bclass\\s*=\\s*[\"']?([^\"'>]*)"),
                                              QRegularExpression::CaseInsensitiveOption);
    if (body.breakAllTables || always.match(tag).hasMatch())
        return true;
    const QRegularExpressionMatch m = classAttr.match(tag);
    if (!m.hasMatch())
        return false;
    const QStringList classes = m.captured(1).split(QLatin1Char(' '), Qt::SkipEmptyParts);
    return std::any_of(classes.begin(), classes.end(),
                       [&](const QString& c) { return body.breakClasses.contains(c); });
}

// Reads the body's text tag by tag into its tokens: the plain HTML between long tables, and each
// long table's opening (with its header) and body rows.
class Tokenizer {
public:
    explicit Tokenizer(Body& body) : m_body(body), m_text(body.text) {}

    void run() {
        qsizetype at = 0;
        while (const std::optional<HtmlTag> tag = nextTag(m_text, at)) {
            at = tag->end;
            if (tag->is("table")) {
                if (tag->closing)
                    closeTable(*tag);
                else
                    openTable(*tag);
            } else if (m_depth == 1) {
                readTableTag(*tag);
            }
        }
        push(m_plainFrom, static_cast<int>(m_text.size()), -1);
    }

private:
    // The top-level table being read: where it and its opening tag end, its <thead>, its body rows.
    struct Table {
        int start = 0, openEnd = 0, theadStart = -1, theadEnd = -1;
        std::vector<std::pair<int, int>> rows;
    };

    void push(int from, int to, int table) {
        m_body.tokens.push_back({from, to, table, m_pendingBreak});
        m_pendingBreak = false;
    }

    void endRow(int at) {
        if (m_rowStart >= 0)
            m_table.rows.emplace_back(m_rowStart, at);
        m_rowStart = -1;
    }

    void openTable(const HtmlTag& tag) {
        if (++m_depth != 1)
            return; // a table in a cell stays in its cell
        const int lt = static_cast<int>(tag.start);
        if (startsPage(m_body, QStringView(m_text).mid(tag.start, tag.end - tag.start)) &&
            !QStringView(m_text).mid(m_plainFrom, lt - m_plainFrom).trimmed().isEmpty()) {
            // Cut here: a part that begins with the table needs no page of its own.
            push(m_plainFrom, lt, -1);
            m_plainFrom = lt;
            m_pendingBreak = true;
        }
        m_table = Table{};
        m_table.start = lt;
        m_table.openEnd = static_cast<int>(tag.end);
        m_inThead = false;
        m_rowStart = -1;
    }

    // A tag inside a top-level table, but for the tables in its cells: its sections and rows.
    void readTableTag(const HtmlTag& tag) {
        const int lt = static_cast<int>(tag.start);
        if (tag.is("thead")) {
            endRow(lt);
            if (!tag.closing) {
                m_inThead = true;
                m_table.theadStart = lt;
            } else if (m_inThead) {
                m_inThead = false;
                m_table.theadEnd = static_cast<int>(tag.end);
            }
        } else if (tag.is("tbody") || tag.is("tfoot")) {
            endRow(lt);
            if (m_inThead) {
                m_inThead = false;
                m_table.theadEnd = lt;
            }
        } else if (tag.is("tr") && !m_inThead) {
            if (!tag.closing) {
                endRow(lt);
                m_rowStart = lt;
            } else {
                endRow(static_cast<int>(tag.end));
            }
        }
    }

    void closeTable(const HtmlTag& tag) {
        if (m_depth == 0 || --m_depth != 0)
            return;
        endRow(static_cast<int>(tag.start));
        const int formRow = findFormRow();
        const int listRows = formRow >= 0 ? m_body.rows->rowCount() - 1 : 0;
        const int rows = static_cast<int>(m_table.rows.size()) + listRows;
        if (formRow >= 0 && (m_body.formFound || rows <= kLongTableRows))
            m_body.formBroken = true;
        if (rows > kLongTableRows)
            cutLongTable(formRow);
    }

    // The row of the table that holds the list's marks, its row form, which stands for all the
    // list's rows; -1 when none does. Marks in two rows break the form.
    int findFormRow() {
        int formRow = -1;
        if (!m_body.rows)
            return formRow;
        for (size_t k = 0; k < m_table.rows.size(); ++k) {
            const auto [a, b] = m_table.rows[k];
            if (QStringView(m_text).mid(a, b - a).contains(kMark)) {
                m_body.formBroken |= formRow >= 0;
                formRow = static_cast<int>(k);
            }
        }
        return formRow;
    }

    // The table's opening and header become a long table; the HTML before its first row a token
    // of plain HTML, and each row a token of its own (the row form one for each row of the list).
    void cutLongTable(int formRow) {
        LongTable t;
        t.opening = m_text.mid(m_table.start, m_table.openEnd - m_table.start);
        if (m_table.theadStart >= 0) {
            const int theadEnd = m_table.theadEnd >= 0 ? m_table.theadEnd : m_table.rows.front().first;
            t.opening += m_text.mid(m_table.theadStart, theadEnd - m_table.theadStart);
        }
        const int index = static_cast<int>(m_body.tables.size());
        m_body.tables.push_back(std::move(t));
        push(m_plainFrom, m_table.rows.front().first, -1);
        for (size_t k = 0; k < m_table.rows.size(); ++k) {
            const auto [a, b] = m_table.rows[k];
            if (static_cast<int>(k) != formRow) {
                push(a, b, index);
                continue;
            }
            m_body.form = m_text.mid(a, b - a);
            m_body.formFound = true;
            for (int r = 0; r < m_body.rows->rowCount(); ++r) {
                push(a, a, index);
                m_body.tokens.back().row = r;
            }
        }
        m_plainFrom = m_table.rows.back().second;
    }

    Body& m_body;
    const QString& m_text;
    Table m_table;
    int m_depth = 0; // of the tables around the tag
    bool m_inThead = false;
    int m_rowStart = -1;
    int m_plainFrom = 0;         // where the plain HTML not yet in a token begins
    bool m_pendingBreak = false; // the next token starts a new page
};

} // namespace

Body splitBody(const QString& html, std::shared_ptr<const RowSet> rows) {
    Body body;
    body.rows = std::move(rows);
    static const QRegularExpression bodyOpen(QStringLiteral("<body\\b[^>]*>"),
                                             QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = bodyOpen.match(html);
    if (m.hasMatch()) {
        const int from = static_cast<int>(m.capturedEnd());
        int to = static_cast<int>(html.lastIndexOf(QLatin1String("</body"), -1, Qt::CaseInsensitive));
        if (to < from)
            to = static_cast<int>(html.size());
        body.head = html.left(from);
        body.text = html.mid(from, to - from);
    } else {
        body.text = html;
    }
    findPageBreakStyles(body);
    Tokenizer(body).run();
    if (body.rows) {
        // Every mark must be in the row form.
        body.formBroken |= !body.formFound || html.count(kMark) != body.form.count(kMark);
        if (body.formBroken) {
            body.tokens.clear();
            body.tables.clear();
        }
    }
    return body;
}

} // namespace reports
