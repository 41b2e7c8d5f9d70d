/*
 * Reads a mustache template from a file under a size cap and renders it to HTML, escaping with
 * &#39; for the apostrophe. When the long list has more than kLongTableRows rows and the template
 * prints it through one plain section, that section is rendered once with marks in place of the
 * values. The result is kept only if splitBody finds the marks forming an intact table row;
 * otherwise the list is expanded and rendered whole. templateNames collects the tag names a
 * template uses.
 */
#include "reports/template.h"

#include <QFile>
#include <QFileInfo>

#include "reports/bodysplit.h"

namespace reports {

// &#39; rather than &apos;, which the HTML reader of QTextDocument does not know.
void appendHtmlEscaped(std::string& out, std::string_view s) {
    // Works byte by byte on UTF-8. Only these five ASCII characters are replaced, so multi-byte
    // characters pass through unchanged.
    for (const char ch : s) {
        switch (ch) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        case '\'':
            out += "&#39;";
            break;
        default:
            out += ch;
        }
    }
}

namespace {

std::string escapeHtml(const std::string& s) {
    std::string out;
    // Reserves an eighth more for entities, each of which adds three to five bytes.
    out.reserve(s.size() + s.size() / 8);
    appendHtmlEscaped(out, s);
    return out;
}

std::string readTemplate(const QString& path) {
    const QString full = QFileInfo(path).absoluteFilePath();
    QFile file(path);
    if (!file.exists())
        throw ReportError(QStringLiteral("Šablon izveštaja nije pronađen: %1").arg(full));
    if (!file.open(QIODevice::ReadOnly) || file.size() > MaxTemplateSize)
        throw ReportError(QStringLiteral("Šablon izveštaja ne može da se pročita: %1").arg(full));
    // Reads at most one byte past the cap, so a file that grew after the size check is still
    // refused.
    const QByteArray bytes = file.read(MaxTemplateSize + 1);
    if (bytes.size() > MaxTemplateSize || file.error() != QFileDevice::NoError)
        throw ReportError(QStringLiteral("Šablon izveštaja ne može da se pročita: %1").arg(full));
    return bytes.toStdString();
}

QString render(const QString& path, const std::string& text, const kainjow::mustache::data& context) {
    kainjow::mustache::mustache tmpl(text);
    auto invalid = [&] {
        return ReportError(
            QStringLiteral("Šablon izveštaja %1 nije ispravan: %2")
                .arg(QFileInfo(path).absoluteFilePath(), QString::fromStdString(tmpl.error_message())));
    };
    // Validity is checked before rendering and again after it, since errors met while rendering
    // are also reported through is_valid.
    if (!tmpl.is_valid())
        throw invalid();
    tmpl.set_custom_escape(escapeHtml);
    std::string out = tmpl.render(context);
    if (!tmpl.is_valid())
        throw invalid();
    return QString::fromStdString(out);
}

// Whether the template prints the list through one section whose content holds plain
// {{values}} only, so that rendering it once, with marks for the values, shows how every row is
// printed. Inverted sections of the list print nothing for a list with rows, however many.
bool oneSimpleSection(const std::string& t, const std::string& list) {
    int sections = 0;
    bool inside = false;
    size_t at = 0;
    while ((at = t.find("{{", at)) != std::string::npos) {
        const bool triple = t.compare(at, 3, "{{{") == 0;
        const size_t end = t.find(triple ? "}}}" : "}}", at);
        if (end == std::string::npos)
            return false;
        std::string tag = t.substr(at + (triple ? 3 : 2), end - at - (triple ? 3 : 2));
        at = end + (triple ? 3 : 2);
        auto trim = [](std::string& x) {
            x.erase(0, x.find_first_not_of(" \t\r\n"));
            x.erase(x.find_last_not_of(" \t\r\n") + 1);
        };
        trim(tag);
        // A triple tag keeps kind '{', which is not among the signs stripped. A tag with no
        // leading sign becomes ' ', a plain variable.
        char kind = triple ? '{' : (tag.empty() ? ' ' : tag.front());
        if (std::string("#^/>&!=").find(kind) != std::string::npos && kind != ' ')
            tag.erase(0, 1);
        else if (!triple)
            kind = ' ';
        trim(tag);
        if (kind == '!')
            continue;
        if (kind == '=')
            return false; // other delimiters
        if (kind == '#' && tag == list) {
            if (++sections > 1)
                return false;
            inside = true;
        } else if (kind == '/' && tag == list && inside) {
            inside = false;
        } else if (inside && (kind != ' ' || tag == "." || tag == list)) {
            return false;
        } else if (kind == ' ' && tag == list) {
            return false;
        }
    }
    // For example, {{#cheques}}<tr><td>{{amount}}</td></tr>{{/cheques}} gives one closed section
    // and true. A second {{#cheques}} anywhere gives false.
    return sections == 1 && !inside;
}

} // namespace

QString renderTemplate(const QString& path, const kainjow::mustache::data& context) {
    return render(path, readTemplate(path), context);
}

std::set<std::string> templateNames(const QString& path) {
    const std::string t = readTemplate(path);
    std::set<std::string> names;
    size_t at = 0;
    while ((at = t.find("{{", at)) != std::string::npos) {
        at += 2;
        const size_t end = t.find("}}", at);
        if (end == std::string::npos)
            break;
        std::string tag = t.substr(at, end - at);
        at = end + 2;
        const size_t from = tag.find_first_not_of(" \t\r\n{#^/>&!=");
        if (from == std::string::npos)
            continue;
        tag.erase(0, from);
        tag.erase(tag.find_last_not_of(" \t\r\n}") + 1);
        names.insert(tag);
        // For cheque.amount both cheque.amount and cheque are recorded.
        names.insert(tag.substr(0, tag.find('.')));
    }
    return names;
}

RenderedReport renderTemplate(const QString& path, const ReportValues& values) {
    const std::string text = readTemplate(path);
    // A list of kLongTableRows rows or fewer is rendered whole.
    if (values.list && values.list->rowCount() > kLongTableRows && oneSimpleSection(text, values.listName)) {
        Data marks{Data::type::object};
        const auto& columns = values.list->columns();
        for (size_t c = 0; c < columns.size(); ++c) {
            // A mark is \x01, the column index in decimal, then \x02, so column 2 gives \x01 2
            // \x02. escapeHtml leaves these bytes alone, so readRowForm finds them intact in the
            // HTML.
            std::string mark(1, '\x01');
            mark += std::to_string(c);
            mark += '\x02';
            marks.set(columns[c], Data(mark));
        }
        // A one-element list, so the section renders exactly once.
        Data one{Data::type::list};
        one.push_back(marks);
        Data context = values.data;
        context.set(values.listName, one);
        RenderedReport r;
        r.html = render(path, text, context);
        // The marks must be in one row of a long table, which the engine can then make the rows from.
        const Body body = splitBody(r.html, values.list);
        // If the marks do not form a usable row, this rendering is dropped and the list is
        // rendered whole below.
        if (body.formFound && !body.formBroken) {
            r.rows = values.list;
            return r;
        }
    }
    return RenderedReport(render(path, text, values.expanded()));
}

} // namespace reports
