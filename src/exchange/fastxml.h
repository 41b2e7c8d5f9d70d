// The quick XML reader of the XLSX reader (xlsxreader.cpp), in a file of its own.
#pragma once
#include <QString>
#include <QXmlStreamReader>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "exchange/xlsxreader.h"

namespace exchange::detail {

using namespace xlsxlimits;

// A quick reader of a whole part held in memory, for the plain XML that spreadsheet programs
// write: UTF-8, elements, attributes, namespace prefixes, text with the predefined entities and
// character references, comments. Anything else (another encoding, a DTD, CDATA, processing
// instructions, names outside ASCII, a raw CR in text, ...) and anything broken or beyond
// MaxXmlDepth throws Unsupported: the part is then read again by XmlPart, which decides. It
// only ever takes documents QXmlStreamReader reads the same way.

class FastXml {
public:
    // Carries no message: callers catch it and read the part again with XmlPart.
    struct Unsupported {};

    // Only m_pos and m_end point into data, and every name, attribute and text handed out is a
    // view into it, so data must outlive the reader. The whole buffer is checked once here, which
    // lets the later steps treat its bytes as well-formed UTF-8 without checking them again.
    FastXml(const QByteArray& data, const QString& name)
        : m_name(name), m_pos(data.constData()), m_end(data.constData() + data.size()) {
        if (!plainUtf8(m_pos, m_end))
            unsupported();
        if (rest().starts_with("\xEF\xBB\xBF"))
            m_pos += 3;
        // The declaration is read only when "<?xml" is followed by a space. Any other processing
        // instruction reaches startTag, where '?' is not a name start, and throws.
        if (rest().starts_with("<?xml") && m_end - m_pos > 5 && isSpace(m_pos[5]))
            readDeclaration();
    }

    // The same tokens XmlPart::next() gives, without those the reading of cells ignores
    // (comments, the document's start).
    QXmlStreamReader::TokenType next() {
        // A self-closing tag sets m_pendingEnd in startTag. Its StartElement is returned first,
        // and the matching EndElement comes on the next call, with closeElement doing the stack
        // work endTag would otherwise do.
        if (m_pendingEnd) {
            m_pendingEnd = false;
            closeElement();
            return QXmlStreamReader::EndElement;
        }
        // A depth back at 0 after the root means the root has closed. Anything read past that
        // point throws, trailing space included.
        if (m_depth == 0 && m_rootSeen)
            unsupported(); // after the root; the readers stop before
        for (;;) {
            if (m_pos >= m_end)
                unsupported(); // ended before the root did
            // Text runs up to the next '<'. Text with no '<' after it can only end the buffer
            // while elements are still open, so it throws.
            if (*m_pos != '<') {
                const char* lt = static_cast<const char*>(std::memchr(m_pos, '<', static_cast<std::size_t>(m_end - m_pos)));
                if (!lt)
                    unsupported();
                const std::string_view text(m_pos, static_cast<std::size_t>(lt - m_pos));
                m_pos = lt;
                // References are checked even in text that is only skipped, so a malformed '&'
                // anywhere sends the part to XmlPart.
                checkReferences(text);
                if (text.find("]]>") != std::string_view::npos)
                    unsupported();
                // Outside the root only whitespace passes, such as the line break between the
                // declaration and the root; it is skipped rather than returned.
                if (m_depth == 0) {
                    if (!std::all_of(text.begin(), text.end(), isSpace))
                        unsupported();
                    continue;
                }
                // These are the raw bytes, with references still unreplaced; elementText turns
                // them into characters through appendText.
                m_text = text;
                return QXmlStreamReader::Characters;
            }
            const std::string_view markup = rest();
            if (markup.starts_with("</")) {
                endTag();
                return QXmlStreamReader::EndElement;
            }
            // Comments are consumed here and never returned as tokens.
            if (markup.starts_with("<!--")) {
                skipComment();
                continue;
            }
            // Every other '<', including "<!DOCTYPE", "<![CDATA[" and "<?", lands in startTag.
            // There readName throws on the first character that is not a letter or '_'.
            startTag();
            return QXmlStreamReader::StartElement;
        }
    }

    int depth() const { return m_depth; }
    const QString& name() const { return m_name; }

    // Compares only the local name; the prefix is ignored. Names are ASCII (readName allows
    // nothing else), so each byte equals one UTF-16 unit.
    bool elementIs(QStringView localName) const {
        if (static_cast<qsizetype>(m_local.size()) != localName.size())
            return false;
        for (std::size_t i = 0; i < m_local.size(); ++i)
            if (char16_t(static_cast<unsigned char>(m_local[i])) != localName[static_cast<qsizetype>(i)].unicode())
                return false;
        return true;
    }

    // An attribute of the current element, empty when it has none. Only values that read the
    // same without XML's normalization are taken (plain ASCII, no references, no tab or line break).
    QLatin1StringView attribute(QLatin1StringView qualifiedName) const {
        // Matches the exact qualified name, prefix included. A match whose value holds a control,
        // a non-ASCII byte or '&' throws, rather than returning text that XML would have
        // normalized or decoded.
        for (const auto& a : m_attributes) {
            if (a.name != std::string_view(qualifiedName.data(), static_cast<std::size_t>(qualifiedName.size())))
                continue;
            for (const char c : a.value) {
                const auto u = static_cast<unsigned char>(c);
                if (u < 0x20 || u >= 0x80 || c == '&')
                    unsupported();
            }
            return QLatin1StringView(a.value.data(), static_cast<qsizetype>(a.value.size()));
        }
        return {};
    }

    void expectRoot(QStringView root) {
        // Declaration, comments and leading whitespace are already skipped by the constructor and
        // next, so the first token must be the root's start.
        if (next() != QXmlStreamReader::StartElement || !elementIs(root))
            unsupported();
    }

    // As XmlPart::elementText.
    QString elementText(qsizetype maxChars) {
        // Called right after a StartElement. Only text directly inside that element is collected:
        // for <t>a<r>b</r>c</t> the result is "ac", because "b" arrives at depth 2, not at the
        // level 1 of t. Going over maxChars throws, which leaves long texts to XmlPart.
        QString text;
        const int level = m_depth;
        for (;;) {
            const auto t = next();
            if (t == QXmlStreamReader::Characters) {
                if (m_depth == level) {
                    appendText(text, m_text);
                    if (text.size() > maxChars)
                        unsupported();
                }
            } else if (t == QXmlStreamReader::EndElement && m_depth < level) {
                return text;
            }
        }
    }

    void skipElement() {
        // For a self-closed element the pending end is the very next token, so the loop stops at
        // once.
        const int level = m_depth;
        while (!(next() == QXmlStreamReader::EndElement && m_depth < level)) {
        }
    }

private:
    [[noreturn]] static void unsupported() { throw Unsupported{}; }

    static bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
    static bool isNameStart(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; }
    // Names are limited to ASCII letters, digits, '_', '-' and '.', so any name outside ASCII
    // throws.
    static bool isNameChar(char c) { return isNameStart(c) || (c >= '0' && c <= '9') || c == '-' || c == '.'; }

    // Valid UTF-8 without the characters XML forbids (controls other than tab and line breaks,
    // surrogates, U+FFFE, U+FFFF).
    static bool plainUtf8(const char* p, const char* end) {
        constexpr std::uint64_t High = 0x8080808080808080ULL;
        constexpr std::uint64_t Spaces = 0x2020202020202020ULL;
        while (p < end) {
            if (end - p >= 8) {
                std::uint64_t w;
                std::memcpy(&w, p, 8);
                // A byte below 0x20 borrows into its high bit in (w - Spaces) & ~w, and a byte of
                // 0x80 or more has it set in w. Either sends the word to the byte-by-byte path,
                // which decides exactly.
                if (((w | ((w - Spaces) & ~w)) & High) == 0) { // eight bytes of printable ASCII
                    p += 8;
                    continue;
                }
            }
            const auto c = static_cast<unsigned char>(*p);
            if (c < 0x80) {
                if (c < 0x20 && c != '\t' && c != '\n' && c != '\r')
                    return false;
                ++p;
                continue;
            }
            int more = 0;
            char32_t cp = 0;
            if (c >= 0xC2 && c <= 0xDF) {
                more = 1;
                cp = c & 0x1F;
            } else if (c >= 0xE0 && c <= 0xEF) {
                more = 2;
                cp = c & 0x0F;
            } else if (c >= 0xF0 && c <= 0xF4) {
                more = 3;
                cp = c & 0x07;
            } else {
                // Lead bytes 0x80 to 0xC1 and above 0xF4 fail here. They are either continuation
                // bytes or could only start overlong or out-of-range sequences.
                return false;
            }
            // A lead needs more continuation bytes after it; a three-byte lead with only two bytes
            // left fails.
            if (end - p <= more)
                return false;
            for (int k = 1; k <= more; ++k) {
                const auto d = static_cast<unsigned char>(p[k]);
                if ((d & 0xC0) != 0x80)
                    return false;
                cp = (cp << 6) | (d & 0x3F);
            }
            // Rejects overlong three- and four-byte forms, values above 0x10FFFF, surrogates,
            // U+FFFE and U+FFFF. For example, E0 80 80 decodes to 0, which is below 0x800.
            if ((more == 2 && cp < 0x800) || (more == 3 && (cp < 0x10000 || cp > 0x10FFFF)) ||
                (cp >= 0xD800 && cp <= 0xDFFF) || cp == 0xFFFE || cp == 0xFFFF)
                return false;
            p += more + 1;
        }
        return true;
    }

    std::string_view rest() const { return {m_pos, static_cast<std::size_t>(m_end - m_pos)}; }

    void skipSpace(const char*& p) const {
        while (p < m_end && isSpace(*p))
            ++p;
    }

    // A name, with at most one prefix: "c", "x14ac:dyDescent".
    std::string_view readName(const char*& p) const {
        // A colon counts once, and only when a name start follows it. For "a:b:c" or "a:" the loop
        // stops on the colon and the check after it throws.
        const char* start = p;
        bool colon = false;
        if (p >= m_end || !isNameStart(*p))
            unsupported();
        for (++p; p < m_end; ++p) {
            if (*p == ':' && !colon && p + 1 < m_end && isNameStart(p[1])) {
                colon = true;
                ++p;
            } else if (!isNameChar(*p)) {
                break;
            }
        }
        if (p < m_end && *p == ':')
            unsupported();
        return {start, static_cast<std::size_t>(p - start)};
    }

    // name = "value" (or 'value'), the value checked for well-formed references.
    std::string_view readValue(const char*& p) const {
        // The value runs to the first matching quote. It is returned raw, with references checked
        // but not replaced, and a '<' inside it throws.
        skipSpace(p);
        if (p >= m_end || *p != '=')
            unsupported();
        ++p;
        skipSpace(p);
        if (p >= m_end || (*p != '"' && *p != '\''))
            unsupported();
        const char quote = *p++;
        const char* close = static_cast<const char*>(std::memchr(p, quote, static_cast<std::size_t>(m_end - p)));
        if (!close)
            unsupported();
        const std::string_view value(p, static_cast<std::size_t>(close - p));
        if (value.find('<') != std::string_view::npos)
            unsupported();
        checkReferences(value);
        p = close + 1;
        return value;
    }

    // <?xml version="1.0" encoding="UTF-8" standalone="yes"?>, nothing else.
    void readDeclaration() {
        const char* p = m_pos + 5;
        const std::string_view keys[] = {"version", "encoding", "standalone"};
        // Keys must come in the order version, encoding, standalone, each at most once. A repeated
        // or earlier key pushes next past the end and throws; for example, version then version
        // ends with next at 3. Skipping encoding is allowed.
        std::size_t next = 0; // in this order, the version first
        for (;;) {
            const char* before = p;
            skipSpace(p);
            if (rest(p).starts_with("?>"))
                break;
            // Each key must be separated from what precedes it by whitespace.
            if (p == before)
                unsupported();
            const std::string_view key = readName(p);
            const std::string_view value = readValue(p);
            if (next == 0 && key != keys[0])
                unsupported();
            while (next < std::size(keys) && keys[next] != key)
                ++next;
            if (next == std::size(keys))
                unsupported();
            const QLatin1StringView v(value.data(), static_cast<qsizetype>(value.size()));
            if ((next == 0 && v != QLatin1StringView("1.0")) ||
                (next == 1 && v.compare(QLatin1StringView("UTF-8"), Qt::CaseInsensitive) != 0) ||
                (next == 2 && v != QLatin1StringView("yes") && v != QLatin1StringView("no")))
                unsupported();
            ++next;
        }
        // next stays 0 only when "?>" follows "<?xml " directly, meaning there is no version.
        if (next == 0) // no version
            unsupported();
        m_pos = p + 2;
    }

    std::string_view rest(const char* p) const { return {p, static_cast<std::size_t>(m_end - p)}; }

    // The character a reference at p ("&amp;", "&#x41;") stands for; p moves past it.
    static char32_t reference(const char*& p, const char* end) {
        const std::string_view s(p, static_cast<std::size_t>(end - p));
        static constexpr std::pair<std::string_view, char32_t> named[] = {
            {"&lt;", '<'}, {"&gt;", '>'}, {"&amp;", '&'}, {"&quot;", '"'}, {"&apos;", '\''}};
        for (const auto& [ref, c] : named) {
            if (s.starts_with(ref)) {
                p += ref.size();
                return c;
            }
        }
        if (!s.starts_with("&#"))
            unsupported();
        const bool hex = s.size() > 2 && s[2] == 'x';
        std::size_t i = hex ? 3 : 2;
        const std::size_t first = i;
        char32_t cp = 0;
        for (; i < s.size() && s[i] != ';'; ++i) {
            const char c = s[i];
            int d = -1;
            if (c >= '0' && c <= '9')
                d = c - '0';
            else if (hex && c >= 'a' && c <= 'f')
                d = c - 'a' + 10;
            else if (hex && c >= 'A' && c <= 'F')
                d = c - 'A' + 10;
            if (d < 0)
                unsupported();
            cp = cp * (hex ? 16 : 10) + static_cast<char32_t>(d);
            // Checked inside the loop, so a long digit run cannot overflow char32_t.
            if (cp > 0x10FFFF)
                unsupported();
        }
        // "&#;" (no digits) throws, as does a reference with no ';' before the end.
        if (i == first || i >= s.size())
            unsupported();
        // Only characters XML allows may be referenced, so "&#0;" or a surrogate throws.
        const bool allowed = cp == 0x9 || cp == 0xA || cp == 0xD || (cp >= 0x20 && cp <= 0xD7FF) ||
                             (cp >= 0xE000 && cp <= 0xFFFD) || cp >= 0x10000;
        if (!allowed)
            unsupported();
        p += i + 1;
        return cp;
    }

    static void checkReferences(std::string_view s) {
        // Validates only and builds nothing. A bad reference throws through reference().
        const char* end = s.data() + s.size();
        for (const char* p = s.data(); (p = static_cast<const char*>(std::memchr(p, '&', static_cast<std::size_t>(end - p))));)
            reference(p, end);
    }

    // Appends text as the XML reader gives it: references replaced.
    static void appendText(QString& out, std::string_view raw) {
        // ASCII runs are appended as Latin-1 without UTF-8 decoding. A reference above 0xFFFF
        // becomes a surrogate pair through QChar::fromUcs4.
        const char* p = raw.data();
        const char* end = p + raw.size();
        while (p < end) {
            const char* run = p;
            bool ascii = true;
            while (p < end && *p != '&' && *p != '\r') {
                ascii = ascii && static_cast<unsigned char>(*p) < 0x80;
                ++p;
            }
            if (p > run) {
                const auto n = static_cast<qsizetype>(p - run);
                if (ascii)
                    out.append(QLatin1StringView(run, n));
                else
                    out.append(QString::fromUtf8(run, n));
            }
            if (p == end)
                break;
            if (*p == '\r')
                unsupported(); // line breaks are normalized by XML; left to the full reader
            const char32_t c = reference(p, end);
            const auto chars = QChar::fromUcs4(c);
            out.append(QStringView(chars));
        }
    }

    void skipComment() {
        const char* p = m_pos + 4;
        // The first "--" must be followed by '>', so a "--" inside a comment throws.
        const std::size_t dashes = rest(p).find("--");
        if (dashes == std::string_view::npos)
            unsupported();
        p += dashes;
        if (p + 2 >= m_end || p[2] != '>') // "--" only ends a comment
            unsupported();
        m_pos = p + 3;
    }

    bool declared(std::string_view prefix) const {
        // "xml" is always bound. Other prefixes are looked up in the scope stack, innermost first.
        if (prefix == "xml")
            return true;
        for (auto it = m_namespaces.rbegin(); it != m_namespaces.rend(); ++it)
            if (it->prefix == prefix)
                return true;
        return false;
    }

    static std::string_view prefixOf(std::string_view qname) {
        const std::size_t colon = qname.find(':');
        return colon == std::string_view::npos ? std::string_view() : qname.substr(0, colon);
    }
    static std::string_view localOf(std::string_view qname) {
        const std::size_t colon = qname.find(':');
        return colon == std::string_view::npos ? qname : qname.substr(colon + 1);
    }

    void startTag() {
        // All attributes are collected before any prefix is checked, because an xmlns attribute
        // later in the same tag may declare the element's or an earlier attribute's prefix.
        // Namespace declarations never go into m_attributes.
        const char* p = m_pos + 1;
        const std::string_view qname = readName(p);
        const int depth = m_depth + 1;
        if (depth > MaxXmlDepth)
            unsupported();
        m_attributes.clear();
        const std::size_t firstNamespace = m_namespaces.size();
        bool defaultNamespace = false;
        for (;;) {
            const char* before = p;
            skipSpace(p);
            if (p >= m_end)
                unsupported();
            if (*p == '>') {
                ++p;
                break;
            }
            if (*p == '/') {
                if (p + 1 >= m_end || p[1] != '>')
                    unsupported();
                p += 2;
                m_pendingEnd = true;
                break;
            }
            if (p == before) // attributes are apart
                unsupported();
            const std::string_view attr = readName(p);
            const std::string_view value = readValue(p);
            if (attr == "xmlns" || prefixOf(attr) == "xmlns") {
                if (value.find("www.w3.org/XML/1998/namespace") != std::string_view::npos ||
                    value.find("www.w3.org/2000/xmlns") != std::string_view::npos)
                    unsupported();
                if (attr == "xmlns") {
                    if (defaultNamespace)
                        unsupported();
                    defaultNamespace = true;
                    continue;
                }
                const std::string_view prefix = localOf(attr);
                // An empty prefixed value (undeclaring) throws, as does binding "xml" or "xmlns",
                // or declaring one prefix twice in one tag.
                if (value.empty() || prefix == "xml" || prefix == "xmlns")
                    unsupported();
                for (std::size_t i = firstNamespace; i < m_namespaces.size(); ++i)
                    if (m_namespaces[i].prefix == prefix)
                        unsupported();
                // Stored with the new element's depth, so closeElement can drop it when this
                // element ends.
                m_namespaces.push_back({prefix, depth});
                continue;
            }
            m_attributes.push_back({attr, value});
        }
        const std::string_view prefix = prefixOf(qname);
        if (!prefix.empty() && (prefix == "xml" || prefix == "xmlns" || !declared(prefix)))
            unsupported();
        // Two attributes with the same local name throw even under different prefixes; such parts
        // are left to XmlPart.
        for (std::size_t i = 0; i < m_attributes.size(); ++i) {
            const std::string_view ap = prefixOf(m_attributes[i].name);
            if (!ap.empty() && !declared(ap))
                unsupported();
            const std::string_view local = localOf(m_attributes[i].name);
            for (std::size_t j = 0; j < i; ++j)
                if (localOf(m_attributes[j].name) == local)
                    unsupported();
        }
        // The qualified name is kept so endTag can require the exact same text. The depth rises
        // only here, after all checks.
        m_open.push_back(qname);
        m_local = localOf(qname);
        m_depth = depth;
        m_rootSeen = true;
        m_pos = p;
    }

    // Whitespace is allowed before '>'. The name must equal the innermost open qualified name.
    void endTag() {
        const char* p = m_pos + 2;
        const std::string_view qname = readName(p);
        skipSpace(p);
        if (p >= m_end || *p != '>' || m_open.empty() || m_open.back() != qname)
            unsupported();
        m_pos = p + 1;
        closeElement();
    }

    // Declarations made on the element being closed carry its depth. They must be popped before
    // the depth drops, or they would stay bound for its siblings.
    void closeElement() {
        m_open.pop_back();
        while (!m_namespaces.empty() && m_namespaces.back().depth == m_depth)
            m_namespaces.pop_back();
        --m_depth;
    }

    struct Attribute {
        std::string_view name;
        std::string_view value;
    };
    struct Namespace {
        std::string_view prefix;
        int depth;
    };

    // Only returned by name(); the parsing never uses it.
    QString m_name;
    const char* m_pos;
    const char* m_end;
    int m_depth = 0;
    bool m_rootSeen = false;
    bool m_pendingEnd = false;
    // Local name of the element last started, as a view into the buffer; elementIs compares
    // against it.
    std::string_view m_local;
    std::string_view m_text;
    std::vector<Attribute> m_attributes;
    // Prefix bindings in scope, each with the depth of the element that declared it.
    std::vector<Namespace> m_namespaces;
    // Qualified names of the open elements, innermost last.
    std::vector<std::string_view> m_open;
};

} // namespace exchange::detail
