/*
 * Scans rendered HTML for the next tag from a position: it passes over comments, finds the tag's
 * closing '>' outside quoted attribute values, and reports the tag's span, whether it closes, and
 * its name.
 */
#include "reports/htmltags.h"

#include <QLatin1String>
#include <algorithm>

namespace reports {

bool HtmlTag::is(const char* what) const {
    return name.compare(QLatin1String(what), Qt::CaseInsensitive) == 0;
}

std::optional<HtmlTag> nextTag(QStringView html, qsizetype from) {
    const qsizetype n = html.size();
    for (qsizetype i = from; i < n;) {
        const qsizetype lt = html.indexOf(u'<', i);
        if (lt < 0)
            return std::nullopt;
        // A comment without "-->" sets i to n, so the loop ends and no tag is returned.
        if (html.mid(lt, 4) == QLatin1String("<!--")) {
            const qsizetype endComment = html.indexOf(QLatin1String("-->"), lt + 4);
            i = endComment < 0 ? n : endComment + 3;
            continue;
        }
        // The tag's end, quotes in attributes respected.
        qsizetype j = lt + 1;
        // Null while outside quotes; once ' or " opens, only that same character ends it.
        QChar quote;
        for (; j < n; ++j) {
            const QChar c = html[j];
            if (!quote.isNull()) {
                if (c == quote)
                    quote = QChar();
            } else if (c == u'"' || c == u'\'') {
                quote = c;
            } else if (c == u'>') {
                break;
            }
        }
        HtmlTag tag;
        tag.start = lt;
        // An unclosed tag leaves j at n, so end is n.
        tag.end = std::min(n, j + 1);
        tag.closing = lt + 1 < n && html[lt + 1] == u'/';
        const qsizetype nameStart = lt + (tag.closing ? 2 : 1);
        qsizetype nameEnd = nameStart;
        // The name stops at the first non-alphanumeric character: "<td class=x>" gives "td", and
        // "<!DOCTYPE" gives an empty name.
        while (nameEnd < n && html[nameEnd].isLetterOrNumber())
            ++nameEnd;
        tag.name = html.mid(nameStart, nameEnd - nameStart);
        return tag;
    }
    return std::nullopt;
}

} // namespace reports
