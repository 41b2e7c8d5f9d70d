// The XLSX reader: a zip archive (libzip, read from memory) whose XML parts are inflated in
// small chunks and fed to QXmlStreamReader as they are needed, so memory follows the limits and
// never the sizes a damaged archive claims.
//
// The two large parts (the worksheet and the shared strings) are first inflated whole, within
// the same limits, and tried with a quick reader of the plain XML spreadsheet programs write
// (FastXml); whatever it does not take, or finds broken, is read again as above, and
// QXmlStreamReader decides. The same code reads the cells from either (a template over both),
// so they end in the same cells and the same messages.
#include "exchange/xlsxreader.h"

#include "exchange/fastxml.h"

#include <QFile>
#include <QUrl>
#include <QXmlStreamReader>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <map>
#include <new>
#include <optional>
#include <string_view>
#include <zip.h>

namespace exchange {

using namespace xlsxlimits;

XlsxError::XlsxError(Kind kind, const QString& message)
    : std::runtime_error(message.toStdString()), m_kind(kind), m_message(message) {}

namespace {

using detail::FastXml;

const QString kNotXlsx = QStringLiteral("Fajl nije ispravna Excel (XLSX) radna sveska.");

[[noreturn]] void notXlsx() { throw XlsxError(XlsxError::Kind::NotXlsx, kNotXlsx); }

[[noreturn]] void tooLarge(const QString& detail) {
    throw XlsxError(XlsxError::Kind::TooLarge, QStringLiteral("Radna sveska je prevelika: ") + detail + u'.');
}

[[noreturn]] void damaged(const QString& detail) {
    throw XlsxError(XlsxError::Kind::Damaged,
                    QStringLiteral("Sadržaj radne sveske je oštećen: ") + detail + u'.');
}

// ---------------------------------------------------------------------------------------------
// The archive

class Archive {
public:
    Archive(const std::uint8_t* data, std::size_t size) {
        if (size == 0 || data == nullptr)
            notXlsx();
        if (static_cast<std::uint64_t>(size) > static_cast<std::uint64_t>(MaxFileBytes))
            tooLarge(QStringLiteral("fajl je veći od %1 MiB").arg(MaxFileBytes / (1024 * 1024)));
        zip_error_t err;
        zip_error_init(&err);
        zip_source_t* src = zip_source_buffer_create(data, size, 0, &err);
        if (src) {
            m_zip = zip_open_from_source(src, ZIP_RDONLY, &err);
            if (!m_zip)
                zip_source_free(src);
        }
        zip_error_fini(&err);
        if (!m_zip)
            notXlsx();
        // The destructor does not run for a constructor that throws: let go of the archive first.
        const zip_int64_t n = zip_get_num_entries(m_zip, 0);
        if (n < 0 || n > MaxEntries) {
            zip_discard(m_zip);
            if (n < 0)
                notXlsx();
            tooLarge(QStringLiteral("arhiva ima više od %1 delova").arg(MaxEntries));
        }
    }
    ~Archive() { zip_discard(m_zip); }
    Archive(const Archive&) = delete;
    Archive& operator=(const Archive&) = delete;

    // The entry of a part (names compare without case, as in the package format); -1 if none.
    zip_int64_t locate(const QString& name) const {
        if (name.isEmpty())
            return -1;
        return zip_name_locate(m_zip, name.toUtf8().constData(), ZIP_FL_NOCASE);
    }
    zip_t* handle() const { return m_zip; }

private:
    zip_t* m_zip = nullptr;
};

// ---------------------------------------------------------------------------------------------
// One XML part, inflated chunk by chunk into the stream reader.

class XmlPart {
public:
    XmlPart(const Archive& archive, zip_int64_t index, const QString& name, std::int64_t limit)
        : m_name(name), m_limit(limit) {
        zip_stat_t st;
        zip_stat_init(&st);
        if (zip_stat_index(archive.handle(), static_cast<zip_uint64_t>(index), 0, &st) != 0)
            damaged(QStringLiteral("deo %1 nije moguće pročitati").arg(name));
        if (st.valid & ZIP_STAT_SIZE) {
            m_declared = static_cast<std::int64_t>(std::min<zip_uint64_t>(st.size, INT64_MAX));
            if (m_declared > m_limit)
                tooLarge(QStringLiteral("deo %1 je veći od %2 MiB").arg(name).arg(m_limit / (1024 * 1024)));
        }
        if (st.valid & ZIP_STAT_COMP_SIZE)
            m_compressed = static_cast<std::int64_t>(std::min<zip_uint64_t>(st.comp_size, INT64_MAX));
        if (m_declared >= 0)
            checkRatio(m_declared);
        m_file = zip_fopen_index(archive.handle(), static_cast<zip_uint64_t>(index), 0);
        if (!m_file)
            damaged(QStringLiteral("deo %1 nije moguće raspakovati").arg(name));
        m_xml.setNamespaceProcessing(true);
        m_xml.setEntityExpansionLimit(0);
    }
    ~XmlPart() {
        if (m_file)
            zip_fclose(m_file);
    }
    XmlPart(const XmlPart&) = delete;
    XmlPart& operator=(const XmlPart&) = delete;

    // The next token; more of the part is inflated when the reader runs out. Throws on broken
    // XML, on any DTD, on nesting deeper than the limit, and on a part that ends too early.
    QXmlStreamReader::TokenType next() {
        for (;;) {
            const auto t = m_xml.readNext();
            switch (t) {
            case QXmlStreamReader::Invalid:
                if (m_xml.error() == QXmlStreamReader::PrematureEndOfDocumentError && feed())
                    continue;
                damaged(QStringLiteral("neispravan XML u delu %1 (red %2)").arg(m_name).arg(m_xml.lineNumber()));
            case QXmlStreamReader::DTD:
            case QXmlStreamReader::EntityReference:
                damaged(QStringLiteral("deo %1 sadrži DTD ili entitete, što nije dozvoljeno").arg(m_name));
            case QXmlStreamReader::StartElement:
                if (++m_depth > MaxXmlDepth)
                    damaged(QStringLiteral("deo %1 ima previše ugnježdenih elemenata").arg(m_name));
                return t;
            case QXmlStreamReader::EndElement:
                if (--m_depth == 0)
                    finish(); // the root has ended: nothing after it is read as XML
                return t;
            default:
                return t;
            }
        }
    }

    // Moves to the root element and checks its name.
    void expectRoot(QStringView root) {
        while (next() != QXmlStreamReader::StartElement) {
        }
        if (m_xml.name() != root)
            damaged(QStringLiteral("deo %1 nije očekivane vrste").arg(m_name));
    }

    // The whole part, inflated with the same checks (for FastXml).
    QByteArray readAll() {
        constexpr std::int64_t Piece = 64 * 1024;
        QByteArray data;
        // Room for the size the archive states (within the limit), one more byte to see the end.
        data.resize(static_cast<qsizetype>(std::max<std::int64_t>(m_declared, Piece) + 1));
        qsizetype used = 0;
        for (;;) {
            if (used == data.size()) // a part without a stated size grows up to its limit
                data.resize(static_cast<qsizetype>(std::min<std::int64_t>(used * 2, m_limit + Piece)));
            const zip_int64_t n = inflate(data.data() + used, static_cast<zip_uint64_t>(data.size() - used));
            if (n == 0)
                break;
            used += static_cast<qsizetype>(n);
        }
        data.resize(used);
        return data;
    }

    // The current element's local name is this.
    bool elementIs(QStringView localName) const { return m_xml.name() == localName; }
    // An attribute of the current element; empty when it has none. Valid until next().
    QStringView attribute(QLatin1StringView qualifiedName) const { return m_xml.attributes().value(qualifiedName); }

private:
    // Inflates what is left of the part after its root element, so that the archive's checksum
    // of the whole part is verified.
    void finish() {
        m_finishing = true;
        while (feed()) {
        }
    }

public:
    // Depth of the current element: 1 for the root.
    int depth() const { return m_depth; }
    QXmlStreamReader& xml() { return m_xml; }
    const QString& name() const { return m_name; }

    // The text of the current element (called at its start); nested elements are stepped over.
    // At most maxChars characters, beyond that the workbook is refused.
    QString elementText(qsizetype maxChars) {
        QString text;
        const int level = m_depth;
        for (;;) {
            const auto t = next();
            if (t == QXmlStreamReader::Characters) {
                if (m_depth == level) {
                    const auto chars = m_xml.text();
                    if (text.size() + chars.size() > maxChars)
                        tooLarge(QStringLiteral("tekst u delu %1 je duži od %2 znakova").arg(m_name).arg(MaxTextLength));
                    text += chars;
                }
            } else if (t == QXmlStreamReader::EndElement && m_depth < level) {
                return text;
            }
        }
    }

    // Steps over the current element (called at its start) and everything inside it.
    void skipElement() {
        const int level = m_depth;
        while (!(next() == QXmlStreamReader::EndElement && m_depth < level)) {
        }
    }

private:
    void checkRatio(std::int64_t inflated) const {
        if (inflated <= RatioCheckFromBytes)
            return;
        if (m_compressed <= 0 || inflated / m_compressed > MaxCompressionRatio)
            tooLarge(QStringLiteral("deo %1 je neuobičajeno jako sažet").arg(m_name));
    }

    bool feed() {
        char buf[64 * 1024];
        const zip_int64_t n = inflate(buf, sizeof buf);
        if (n == 0)
            return false;
        if (!m_finishing)
            m_xml.addData(QByteArray(buf, static_cast<qsizetype>(n)));
        return true;
    }

    // The next piece of the part into buf; 0 at its end.
    zip_int64_t inflate(char* buf, zip_uint64_t size) {
        if (m_eof)
            return 0;
        const zip_int64_t n = zip_fread(m_file, buf, size);
        if (n < 0)
            damaged(QStringLiteral("deo %1 nije moguće raspakovati").arg(m_name));
        if (n == 0) {
            m_eof = true;
            return 0;
        }
        m_inflated += n;
        if (m_inflated > m_limit)
            tooLarge(QStringLiteral("deo %1 je veći od %2 MiB").arg(m_name).arg(m_limit / (1024 * 1024)));
        if (m_declared >= 0 && m_inflated > m_declared)
            damaged(QStringLiteral("deo %1 je veći nego što arhiva navodi").arg(m_name));
        checkRatio(m_inflated);
        return n;
    }

    QString m_name;
    std::int64_t m_limit;
    std::int64_t m_declared = -1;
    std::int64_t m_compressed = -1;
    std::int64_t m_inflated = 0;
    zip_file_t* m_file = nullptr;
    bool m_eof = false;
    bool m_finishing = false;
    int m_depth = 0;
    QXmlStreamReader m_xml;
};

// ---------------------------------------------------------------------------------------------
// Package relationships

struct Relationship {
    QString id;
    QString type;
    QString target; // resolved part name, empty when it points outside the package
};

// "xl/worksheets/../sharedStrings.xml" → "xl/sharedStrings.xml"; empty when it leaves the root.
QString normalizePartName(const QString& name) {
    QStringList out;
    for (const QString& seg : name.split(u'/', Qt::SkipEmptyParts)) {
        if (seg == QLatin1String("."))
            continue;
        if (seg == QLatin1String("..")) {
            if (out.isEmpty())
                return {};
            out.removeLast();
            continue;
        }
        out.append(seg);
    }
    return out.join(u'/');
}

QString resolveTarget(const QString& sourcePart, const QString& target) {
    const QString decoded = QUrl::fromPercentEncoding(target.toUtf8());
    if (decoded.startsWith(u'/'))
        return normalizePartName(decoded);
    const qsizetype slash = sourcePart.lastIndexOf(u'/');
    const QString dir = slash < 0 ? QString() : sourcePart.left(slash + 1);
    return normalizePartName(dir + decoded);
}

QString relsPartFor(const QString& part) {
    const qsizetype slash = part.lastIndexOf(u'/');
    return part.left(slash + 1) + QStringLiteral("_rels/") + part.mid(slash + 1) + QStringLiteral(".rels");
}

// The relationships of a part; nullopt when the part has none (no .rels part).
std::optional<std::vector<Relationship>> readRelationships(const Archive& archive, const QString& part) {
    const QString relsName = relsPartFor(part);
    const zip_int64_t index = archive.locate(relsName);
    if (index < 0)
        return std::nullopt;
    XmlPart xml(archive, index, relsName, MaxOtherPartBytes);
    xml.expectRoot(u"Relationships");
    std::vector<Relationship> rels;
    for (;;) {
        const auto t = xml.next();
        if (t == QXmlStreamReader::EndElement && xml.depth() == 0)
            break;
        if (t != QXmlStreamReader::StartElement || xml.depth() != 2 || xml.xml().name() != u"Relationship")
            continue;
        const auto a = xml.xml().attributes();
        if (rels.size() >= static_cast<std::size_t>(MaxEntries) * 4)
            tooLarge(QStringLiteral("deo %1 ima previše veza").arg(relsName));
        Relationship r;
        r.id = a.value(QLatin1String("Id")).toString();
        r.type = a.value(QLatin1String("Type")).toString();
        if (a.value(QLatin1String("TargetMode")) != u"External")
            r.target = resolveTarget(part, a.value(QLatin1String("Target")).toString());
        rels.push_back(std::move(r));
    }
    return rels;
}

bool hasType(const Relationship& r, QLatin1String kind) {
    return r.type.endsWith(u'/' + QString(kind));
}

const Relationship* findByType(const std::vector<Relationship>& rels, QLatin1String kind) {
    for (const auto& r : rels)
        if (hasType(r, kind))
            return &r;
    return nullptr;
}

// ---------------------------------------------------------------------------------------------
// Text helpers

bool parseInt(QStringView s, long long min, long long max, long long& out) {
    bool ok = false;
    const long long v = s.trimmed().toLongLong(&ok);
    if (!ok || v < min || v > max)
        return false;
    out = v;
    return true;
}

// An ASCII value (from FastXml): plain digits are read here, anything else as above.
bool parseInt(QLatin1StringView s, long long min, long long max, long long& out) {
    if (s.isEmpty() || s.size() > 18 || !std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return parseInt(QStringView(QString(s)), min, max, out);
    long long v = 0;
    for (const char c : s)
        v = v * 10 + (c - '0');
    if (v < min || v > max)
        return false;
    out = v;
    return true;
}

QString toQString(QStringView s) { return s.toString(); }
QString toQString(QLatin1StringView s) { return QString(s); }

int hexDigit(QChar c) {
    const char16_t u = c.unicode();
    if (u >= '0' && u <= '9')
        return u - '0';
    if (u >= 'a' && u <= 'f')
        return u - 'a' + 10;
    if (u >= 'A' && u <= 'F')
        return u - 'A' + 10;
    return -1;
}

// Strings in a workbook escape characters XML cannot carry as _xHHHH_ (and "_" itself before
// such a pattern as _x005F_).
QString decodeEscapes(const QString& s) {
    if (!s.contains(QLatin1String("_x")))
        return s;
    QString out;
    out.reserve(s.size());
    for (qsizetype i = 0; i < s.size(); ++i) {
        if (s[i] == u'_' && i + 6 < s.size() && s[i + 1] == u'x' && s[i + 6] == u'_') {
            int v = 0;
            bool ok = true;
            for (int k = 2; k < 6 && ok; ++k) {
                const int d = hexDigit(s[i + k]);
                ok = d >= 0;
                v = v * 16 + d;
            }
            if (ok) {
                out += QChar(static_cast<char16_t>(v));
                i += 6;
                continue;
            }
        }
        out += s[i];
    }
    return out;
}

// "C12" → row 11, column 2. False for anything else, or a place outside the sheet.
template <class View>
bool parseCellRef(View ref, int& row, int& column) {
    qsizetype i = 0;
    long col = 0;
    while (i < ref.size()) {
        auto c = static_cast<char16_t>(ref[i].unicode());
        if (c >= 'a' && c <= 'z')
            c = static_cast<char16_t>(c - 'a' + 'A');
        if (c < 'A' || c > 'Z')
            break;
        col = col * 26 + (c - 'A' + 1);
        if (col > MaxColumns)
            return false;
        ++i;
    }
    if (i == 0)
        return false;
    const qsizetype digits = i;
    long r = 0;
    while (i < ref.size() && ref[i].unicode() >= '0' && ref[i].unicode() <= '9') {
        r = r * 10 + (ref[i].unicode() - '0');
        if (r > MaxRows)
            return false;
        ++i;
    }
    if (i == digits || i != ref.size() || r < 1)
        return false;
    row = static_cast<int>(r - 1);
    column = static_cast<int>(col - 1);
    return true;
}

// A number as a cell in the General format shows it: up to 15 significant digits, no
// trailing ".0", no exponent for everyday magnitudes.
// roundedTo15: v is known to need no rounding to 15 significant digits (see plainNumber).
QString numberText(double v, bool roundedTo15 = false) {
    if (v == 0)
        return QStringLiteral("0");
    const double rounded = roundedTo15 ? v : QString::number(v, 'g', 15).toDouble();
    const double a = std::fabs(rounded);
    if (a >= 1e-9 && a < 1e15)
        return QString::number(rounded, 'f', QLocale::FloatingPointShortest);
    return QString::number(rounded, 'g', 15);
}

// A number as spreadsheet programs write it ("-1234.56": no exponent, at most 15 significant
// digits), or nullopt. It is read as QString::toDouble reads it (both round correctly), and its
// value shows without rounding to 15 digits: no other number of so few digits is that double.
std::optional<double> plainNumber(QStringView s) {
    char buf[40];
    if (s.isEmpty() || s.size() > qsizetype(sizeof buf))
        return std::nullopt;
    int significant = 0;
    int digits = 0;
    bool dot = false;
    for (qsizetype i = 0; i < s.size(); ++i) {
        const char16_t c = s[i].unicode();
        if (c >= '0' && c <= '9') {
            if (c != '0' || significant > 0)
                ++significant;
            ++digits;
        } else if (c == '.' && !dot && digits > 0 && i + 1 < s.size()) {
            dot = true;
        } else if (!(c == '-' && i == 0)) {
            return std::nullopt;
        }
        buf[i] = static_cast<char>(c);
    }
    if (digits == 0 || significant > 15)
        return std::nullopt;
    double v = 0;
    const auto [end, ec] = std::from_chars(buf, buf + s.size(), v);
    if (ec != std::errc() || end != buf + s.size())
        return std::nullopt;
    return v;
}

QString dateText(const QDate& d) {
    int year = 0, month = 0, day = 0;
    d.getDate(&year, &month, &day);
    if (year < 1000 || year > 9999)
        return d.toString(QStringLiteral("dd.MM.yyyy."));
    const char16_t text[] = {char16_t(u'0' + day / 10),     char16_t(u'0' + day % 10),  u'.',
                             char16_t(u'0' + month / 10),   char16_t(u'0' + month % 10), u'.',
                             char16_t(u'0' + year / 1000),  char16_t(u'0' + year / 100 % 10),
                             char16_t(u'0' + year / 10 % 10), char16_t(u'0' + year % 10),  u'.'};
    return QString(reinterpret_cast<const QChar*>(text), std::size(text));
}

// ---------------------------------------------------------------------------------------------
// Workbook parts

struct WorkbookInfo {
    bool date1904 = false;
    struct Sheet {
        QString name;
        QString sheetId;
        QString relId;
    };
    std::vector<Sheet> sheets;
};

WorkbookInfo readWorkbook(const Archive& archive, const QString& part, zip_int64_t index) {
    WorkbookInfo wb;
    XmlPart xml(archive, index, part, MaxOtherPartBytes);
    xml.expectRoot(u"workbook");
    for (;;) {
        const auto t = xml.next();
        if (t == QXmlStreamReader::EndElement && xml.depth() == 0)
            break;
        if (t != QXmlStreamReader::StartElement)
            continue;
        const auto name = xml.xml().name();
        const auto a = xml.xml().attributes();
        if (xml.depth() == 2 && name == u"workbookPr") {
            const auto v = a.value(QLatin1String("date1904"));
            wb.date1904 = v == u"1" || v == u"true";
        } else if (xml.depth() == 3 && name == u"sheet") {
            if (wb.sheets.size() >= static_cast<std::size_t>(MaxEntries))
                tooLarge(QStringLiteral("radna sveska ima previše listova"));
            WorkbookInfo::Sheet s;
            s.name = a.value(QLatin1String("name")).toString().left(MaxTextLength);
            s.sheetId = a.value(QLatin1String("sheetId")).toString().left(16);
            for (const auto& attr : a)
                if (attr.name() == u"id" && !attr.namespaceUri().isEmpty())
                    s.relId = attr.value().toString();
            wb.sheets.push_back(std::move(s));
        }
    }
    return wb;
}

// For every cell format (the s attribute of a cell): whether it shows a date.
std::vector<bool> readStyles(const Archive& archive, const QString& part) {
    std::vector<bool> dateXf;
    const zip_int64_t index = archive.locate(part);
    if (index < 0)
        return dateXf;
    XmlPart xml(archive, index, part, MaxOtherPartBytes);
    xml.expectRoot(u"styleSheet");
    std::map<long long, bool> customDate;
    std::vector<long long> xfFormats;
    bool inCellXfs = false;
    for (;;) {
        const auto t = xml.next();
        if (t == QXmlStreamReader::EndElement) {
            if (xml.depth() == 0)
                break;
            if (xml.depth() == 1)
                inCellXfs = false;
            continue;
        }
        if (t != QXmlStreamReader::StartElement)
            continue;
        const auto name = xml.xml().name();
        if (xml.depth() == 2) {
            inCellXfs = name == u"cellXfs";
            continue;
        }
        if (xml.depth() != 3)
            continue;
        const auto a = xml.xml().attributes();
        long long id = 0;
        if (name == u"numFmt") {
            if (customDate.size() >= static_cast<std::size_t>(MaxStyles))
                tooLarge(QStringLiteral("radna sveska ima previše formata brojeva"));
            if (!parseInt(a.value(QLatin1String("numFmtId")), 0, INT32_MAX, id))
                damaged(QStringLiteral("neispravan format broja u delu %1").arg(part));
            customDate[id] = isDateFormatCode(a.value(QLatin1String("formatCode")).toString());
        } else if (inCellXfs && name == u"xf") {
            if (xfFormats.size() >= static_cast<std::size_t>(MaxStyles))
                tooLarge(QStringLiteral("radna sveska ima previše formata ćelija"));
            const auto v = a.value(QLatin1String("numFmtId"));
            if (v.isEmpty())
                id = 0;
            else if (!parseInt(v, 0, INT32_MAX, id))
                damaged(QStringLiteral("neispravan format ćelije u delu %1").arg(part));
            xfFormats.push_back(id);
        }
    }
    dateXf.reserve(xfFormats.size());
    for (long long id : xfFormats) {
        // A custom format may also redefine a built-in number; its own code decides then.
        const auto it = customDate.find(id);
        dateXf.push_back(it != customDate.end() ? it->second : isDateFormatId(static_cast<int>(id)));
    }
    return dateXf;
}

// The text of a string item (<si> of the shared strings, <is> of a cell), called at its start:
// the plain <t>, or the <t> of every run; phonetic hints (<rPh>) are not part of the text.
// (Here and below, Part is XmlPart or FastXml.)
template <class Part>
QString readStringItem(Part& xml) {
    QString text;
    const int level = xml.depth();
    for (;;) {
        const auto t = xml.next();
        if (t == QXmlStreamReader::EndElement && xml.depth() < level)
            break;
        if (t != QXmlStreamReader::StartElement)
            continue;
        if (xml.elementIs(u"rPh")) {
            xml.skipElement();
        } else if (xml.elementIs(u"t")) {
            text += xml.elementText(MaxTextLength * 8 - text.size());
            if (text.size() > MaxTextLength * 8)
                tooLarge(QStringLiteral("tekst je duži od %1 znakova").arg(MaxTextLength));
        }
    }
    text = decodeEscapes(text);
    if (text.size() > MaxTextLength)
        tooLarge(QStringLiteral("tekst je duži od %1 znakova").arg(MaxTextLength));
    return text;
}

// Reads a large part with FastXml when it takes it, else with XmlPart (which then also gives
// every error: a FastXml that fails for any reason leaves nothing behind).
template <class Read>
auto readLargePart(const Archive& archive, zip_int64_t index, const QString& name, std::int64_t limit, Read read) {
    try {
        QByteArray data;
        {
            XmlPart whole(archive, index, name, limit);
            data = whole.readAll();
        }
        FastXml xml(data, name);
        return read(xml);
    } catch (const XlsxError&) {
    } catch (const FastXml::Unsupported&) {
    } catch (const std::bad_alloc&) { // the whole part at once was too much; piece by piece may do
    }
    XmlPart xml(archive, index, name, limit);
    return read(xml);
}

template <class Part>
std::vector<QString> readSharedStrings(Part& xml) {
    std::vector<QString> strings;
    xml.expectRoot(u"sst");
    for (;;) {
        const auto t = xml.next();
        if (t == QXmlStreamReader::EndElement && xml.depth() == 0)
            break;
        if (t != QXmlStreamReader::StartElement || xml.depth() != 2)
            continue;
        if (!xml.elementIs(u"si")) {
            xml.skipElement();
            continue;
        }
        if (strings.size() >= static_cast<std::size_t>(MaxSharedStrings))
            tooLarge(QStringLiteral("radna sveska ima više od %1 zajedničkih tekstova").arg(MaxSharedStrings));
        strings.push_back(readStringItem(xml));
    }
    return strings;
}

std::vector<QString> readSharedStrings(const Archive& archive, const QString& part) {
    const zip_int64_t index = archive.locate(part);
    if (index < 0)
        return {};
    return readLargePart(archive, index, part, MaxSharedStringsBytes, [](auto& xml) { return readSharedStrings(xml); });
}

// ---------------------------------------------------------------------------------------------
// The worksheet

struct SheetContext {
    const std::vector<QString>& shared;
    const std::vector<bool>& dateXf;
    bool date1904;
};

QString place(int row, int column) {
    QString letters;
    for (int c = column + 1; c > 0; c = (c - 1) / 26)
        letters.prepend(QChar(u'A' + (c - 1) % 26));
    return letters + QString::number(row + 1);
}

// The t attribute of a cell.
enum class CellType { Number, Shared, Inline, Formula, Bool, Error, Date, Unknown };

template <class View>
CellType cellType(View t) {
    static constexpr std::pair<std::string_view, CellType> types[] = {
        {"", CellType::Number},   {"n", CellType::Number}, {"s", CellType::Shared}, {"inlineStr", CellType::Inline},
        {"str", CellType::Formula}, {"b", CellType::Bool},   {"e", CellType::Error},  {"d", CellType::Date}};
    for (const auto& [name, type] : types) {
        if (static_cast<std::size_t>(t.size()) != name.size())
            continue;
        bool same = true;
        for (std::size_t i = 0; i < name.size() && same; ++i)
            same = t[static_cast<qsizetype>(i)].unicode() == static_cast<unsigned char>(name[i]);
        if (same)
            return type;
    }
    return CellType::Unknown;
}

// Reads one <c> element (called at its start) into cell; cell.row and cell.column are set.
template <class Part>
void readCell(Part& xml, const SheetContext& ctx, XlsxCell& cell) {
    const CellType type = cellType(xml.attribute(QLatin1StringView("t")));
    long long style = 0;
    const auto s = xml.attribute(QLatin1StringView("s"));
    if (!s.isEmpty() && !parseInt(s, 0, INT32_MAX, style))
        damaged(QStringLiteral("neispravan format ćelije %1").arg(place(cell.row, cell.column)));

    std::optional<QString> value;
    std::optional<QString> inlineText;
    const int level = xml.depth();
    for (;;) {
        const auto t = xml.next();
        if (t == QXmlStreamReader::EndElement && xml.depth() < level)
            break;
        if (t != QXmlStreamReader::StartElement || xml.depth() != level + 1)
            continue;
        if (xml.elementIs(u"v"))
            value = xml.elementText(MaxTextLength * 8);
        else if (xml.elementIs(u"is"))
            inlineText = readStringItem(xml);
        else
            xml.skipElement(); // the formula itself, extensions
    }

    const auto where = [&cell] { return place(cell.row, cell.column); };
    auto text = [&](const QString& str) {
        if (str.size() > MaxTextLength)
            tooLarge(QStringLiteral("tekst u ćeliji %1 je duži od %2 znakova").arg(where()).arg(MaxTextLength));
        cell.kind = XlsxCellKind::Text;
        cell.raw = str;
        cell.text = str;
    };

    if (type == CellType::Shared) {
        if (!value)
            return;
        long long i = 0;
        if (!parseInt(*value, 0, static_cast<long long>(ctx.shared.size()) - 1, i))
            damaged(QStringLiteral("ćelija %1 upućuje na nepostojeći tekst").arg(where()));
        text(ctx.shared[static_cast<std::size_t>(i)]);
    } else if (type == CellType::Inline) {
        if (inlineText)
            text(*inlineText);
        else if (value)
            text(decodeEscapes(*value));
    } else if (type == CellType::Formula) {
        if (value)
            text(decodeEscapes(*value));
    } else if (type == CellType::Bool) {
        if (!value)
            return;
        const QString v = value->trimmed();
        bool b = false;
        if (v == u"1" || v == u"true")
            b = true;
        else if (v != u"0" && v != u"false")
            damaged(QStringLiteral("ćelija %1 nema ispravnu logičku vrednost").arg(where()));
        cell.kind = XlsxCellKind::Bool;
        cell.raw = b ? QStringLiteral("1") : QStringLiteral("0");
        cell.number = b ? 1 : 0;
        cell.text = b ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
    } else if (type == CellType::Error) {
        if (!value)
            return;
        if (value->size() > 64)
            damaged(QStringLiteral("ćelija %1 nema ispravnu oznaku greške").arg(where()));
        cell.kind = XlsxCellKind::Error;
        cell.raw = value->trimmed();
        cell.text = cell.raw;
    } else if (type == CellType::Date) {
        if (!value)
            return;
        const QString v = value->trimmed();
        const QDate d = QDate::fromString(v.left(10), Qt::ISODate);
        if (!d.isValid() || (v.size() > 10 && v[10] != u'T'))
            damaged(QStringLiteral("ćelija %1 nema ispravan datum").arg(where()));
        cell.kind = XlsxCellKind::Date;
        cell.raw = v;
        cell.date = d;
        const QDate epoch = ctx.date1904 ? QDate(1904, 1, 1) : QDate(1899, 12, 30);
        cell.number = static_cast<double>(epoch.daysTo(d));
        cell.text = dateText(d);
    } else if (type == CellType::Number) {
        if (!value)
            return;
        const QString raw = value->trimmed();
        if (raw.isEmpty())
            return;
        const std::optional<double> plain = plainNumber(raw);
        bool ok = plain.has_value();
        const double v = plain ? *plain : raw.toDouble(&ok);
        if (!ok || !std::isfinite(v))
            damaged(QStringLiteral("ćelija %1 nema ispravan broj").arg(where()));
        cell.raw = raw;
        cell.number = v;
        const bool dateStyle = style < static_cast<long long>(ctx.dateXf.size()) && ctx.dateXf[static_cast<std::size_t>(style)];
        const QDate d = dateStyle ? dateFromSerial(v, ctx.date1904) : QDate();
        if (d.isValid()) {
            cell.kind = XlsxCellKind::Date;
            cell.date = d;
            cell.text = dateText(d);
        } else {
            cell.kind = XlsxCellKind::Number;
            cell.text = numberText(v, plain.has_value());
        }
    } else {
        damaged(QStringLiteral("ćelija %1 je nepoznate vrste").arg(where()));
    }
}

// Rows and cells are written in order by every spreadsheet program; a workbook that does not
// is put in order here, and a place written twice keeps its last value.
void putInOrder(std::vector<XlsxRow>& rows) {
    std::stable_sort(rows.begin(), rows.end(), [](const XlsxRow& a, const XlsxRow& b) { return a.index < b.index; });
    std::vector<XlsxRow> merged;
    for (auto& r : rows) {
        if (!merged.empty() && merged.back().index == r.index) {
            auto& cells = merged.back().cells;
            cells.insert(cells.end(), std::make_move_iterator(r.cells.begin()), std::make_move_iterator(r.cells.end()));
        } else {
            merged.push_back(std::move(r));
        }
    }
    for (auto& r : merged) {
        auto& cells = r.cells;
        std::stable_sort(cells.begin(), cells.end(), [](const XlsxCell& a, const XlsxCell& b) { return a.column < b.column; });
        std::vector<XlsxCell> unique;
        for (auto& c : cells) {
            if (!unique.empty() && unique.back().column == c.column)
                unique.back() = std::move(c);
            else
                unique.push_back(std::move(c));
        }
        cells = std::move(unique);
    }
    rows = std::move(merged);
}

template <class Part>
std::vector<XlsxRow> readWorksheet(Part& xml, const SheetContext& ctx) {
    std::vector<XlsxRow> rows;
    xml.expectRoot(u"worksheet");
    bool inSheetData = false;
    bool ordered = true;
    int nextRow = 0;
    long long cellCount = 0;
    for (;;) {
        const auto t = xml.next();
        if (t == QXmlStreamReader::EndElement) {
            if (xml.depth() == 0)
                break;
            if (xml.depth() == 1)
                inSheetData = false;
            continue;
        }
        if (t != QXmlStreamReader::StartElement)
            continue;
        if (xml.depth() == 2) {
            inSheetData = xml.elementIs(u"sheetData");
            continue;
        }
        if (!inSheetData || xml.depth() != 3 || !xml.elementIs(u"row")) {
            continue;
        }

        // One row.
        XlsxRow row;
        const auto r = xml.attribute(QLatin1StringView("r"));
        long long rowNumber = 0;
        if (r.isEmpty()) {
            if (nextRow >= MaxRows)
                damaged(QStringLiteral("list ima više od %1 redova").arg(MaxRows));
            row.index = nextRow;
        } else if (parseInt(r, 1, MaxRows, rowNumber)) {
            row.index = static_cast<int>(rowNumber - 1);
        } else {
            damaged(QStringLiteral("neispravan broj reda „%1“").arg(toQString(r.left(20))));
        }
        if (!rows.empty() && row.index <= rows.back().index)
            ordered = false;
        nextRow = row.index + 1;

        if (!rows.empty())
            row.cells.reserve(rows.back().cells.size());
        int nextColumn = 0;
        const int level = xml.depth();
        for (;;) {
            const auto ct = xml.next();
            if (ct == QXmlStreamReader::EndElement && xml.depth() < level)
                break;
            if (ct != QXmlStreamReader::StartElement)
                continue;
            if (xml.depth() != level + 1 || !xml.elementIs(u"c")) {
                xml.skipElement();
                continue;
            }
            XlsxCell cell;
            const auto ref = xml.attribute(QLatin1StringView("r"));
            if (ref.isEmpty()) {
                if (nextColumn >= MaxColumns)
                    damaged(QStringLiteral("red %1 ima više od %2 kolona").arg(row.index + 1).arg(MaxColumns));
                cell.row = row.index;
                cell.column = nextColumn;
            } else if (!parseCellRef(ref, cell.row, cell.column) || cell.row != row.index) {
                damaged(QStringLiteral("neispravna adresa ćelije „%1“").arg(toQString(ref.left(20))));
            }
            nextColumn = cell.column + 1;
            readCell(xml, ctx, cell);
            if (cell.kind == XlsxCellKind::Empty)
                continue;
            if (++cellCount > MaxCells)
                tooLarge(QStringLiteral("list ima više od %1 popunjenih ćelija").arg(MaxCells));
            if (!row.cells.empty() && cell.column <= row.cells.back().column)
                ordered = false;
            row.cells.push_back(std::move(cell));
        }
        if (!row.cells.empty())
            rows.push_back(std::move(row));
    }
    if (!ordered)
        putInOrder(rows);
    return rows;
}

XlsxSheet readArchive(const Archive& archive) {
    // The workbook: found through the package's relationships, or at its usual place.
    QString workbookPart;
    if (const auto rootRels = readRelationships(archive, QString()))
        if (const auto* r = findByType(*rootRels, QLatin1String("officeDocument")))
            workbookPart = r->target;
    zip_int64_t workbookIndex = archive.locate(workbookPart);
    if (workbookIndex < 0) {
        workbookPart = QStringLiteral("xl/workbook.xml");
        workbookIndex = archive.locate(workbookPart);
    }
    if (workbookIndex < 0)
        notXlsx();
    const WorkbookInfo wb = readWorkbook(archive, workbookPart, workbookIndex);
    if (wb.sheets.empty())
        throw XlsxError(XlsxError::Kind::NoSheet, QStringLiteral("Excel fajl nema radni list."));

    // The first sheet in the workbook's order that is a worksheet (not a chart sheet).
    const auto rels = readRelationships(archive, workbookPart);
    const QString xlDir = workbookPart.left(workbookPart.lastIndexOf(u'/') + 1);
    QString sheetPart;
    QString sheetName;
    if (rels) {
        for (const auto& s : wb.sheets) {
            const auto it = std::find_if(rels->begin(), rels->end(), [&](const Relationship& r) { return r.id == s.relId; });
            if (it == rels->end())
                damaged(QStringLiteral("list „%1“ nema svoj deo").arg(s.name));
            if (hasType(*it, QLatin1String("worksheet"))) {
                sheetPart = it->target;
                sheetName = s.name;
                break;
            }
        }
        if (sheetName.isNull())
            throw XlsxError(XlsxError::Kind::NoSheet, QStringLiteral("Excel fajl nema radni list."));
    } else {
        // Without the workbook's relationships the parts are looked for where they usually are.
        const auto& s = wb.sheets.front();
        sheetName = s.name;
        sheetPart = xlDir + QStringLiteral("worksheets/sheet%1.xml").arg(s.sheetId);
        if (archive.locate(sheetPart) < 0)
            sheetPart = xlDir + QStringLiteral("worksheets/sheet1.xml");
    }
    const zip_int64_t sheetIndex = archive.locate(sheetPart);
    if (sheetIndex < 0)
        damaged(QStringLiteral("nedostaje deo sa listom „%1“").arg(sheetName));

    QString sharedPart = xlDir + QStringLiteral("sharedStrings.xml");
    QString stylesPart = xlDir + QStringLiteral("styles.xml");
    if (rels) {
        if (const auto* r = findByType(*rels, QLatin1String("sharedStrings")))
            sharedPart = r->target;
        if (const auto* r = findByType(*rels, QLatin1String("styles")))
            stylesPart = r->target;
    }
    const std::vector<QString> shared = readSharedStrings(archive, sharedPart);
    const std::vector<bool> dateXf = readStyles(archive, stylesPart);

    XlsxSheet sheet;
    sheet.name = sheetName;
    sheet.date1904 = wb.date1904;
    const SheetContext ctx{shared, dateXf, wb.date1904};
    sheet.rows = readLargePart(archive, sheetIndex, sheetPart, MaxSheetBytes, [&ctx](auto& xml) { return readWorksheet(xml, ctx); });
    return sheet;
}

} // namespace

// ---------------------------------------------------------------------------------------------

int XlsxSheet::lastRow() const { return rows.empty() ? -1 : rows.back().index; }

int XlsxSheet::lastColumn() const {
    int last = -1;
    for (const auto& r : rows)
        if (!r.cells.empty())
            last = std::max(last, r.cells.back().column);
    return last;
}

const XlsxCell* XlsxSheet::find(int row, int column) const {
    const auto r = std::lower_bound(rows.begin(), rows.end(), row, [](const XlsxRow& x, int i) { return x.index < i; });
    if (r == rows.end() || r->index != row)
        return nullptr;
    const auto c = std::lower_bound(r->cells.begin(), r->cells.end(), column,
                                    [](const XlsxCell& x, int i) { return x.column < i; });
    if (c == r->cells.end() || c->column != column)
        return nullptr;
    return &*c;
}

QString XlsxSheet::text(int row, int column) const {
    const XlsxCell* c = find(row, column);
    return c ? c->text : QString();
}

bool isDateFormatId(int numFmtId) {
    // 14 d/m/yyyy, 15 d-mmm-yy, 16 d-mmm, 17 mmm-yy, 22 d/m/yyyy h:mm. The other built-in
    // formats of that family (18-21 h:mm..., 45-47 mm:ss, [h]:mm:ss) show only a time, and a
    // time is no day: such a cell stays a number, as a custom time format does.
    return (numFmtId >= 14 && numFmtId <= 17) || numFmtId == 22;
}

bool isDateFormatCode(const QString& code) {
    bool day = false, month = false, year = false, hour = false, second = false;
    for (qsizetype i = 0; i < code.size(); ++i) {
        const QChar c = code[i];
        if (c == u'"') { // quoted literal text
            const qsizetype end = code.indexOf(u'"', i + 1);
            if (end < 0)
                break;
            i = end;
        } else if (c == u'[') { // colour, condition, locale, or elapsed time ([h], [mm], [ss])
            const qsizetype end = code.indexOf(u']', i + 1);
            if (end < 0)
                break;
            const QString inside = code.mid(i + 1, end - i - 1).toLower();
            if (!inside.isEmpty() && inside.count(inside[0]) == inside.size() &&
                (inside[0] == u'h' || inside[0] == u'm' || inside[0] == u's'))
                hour = true;
            i = end;
        } else if (c == u'\\' || c == u'_' || c == u'*') { // escaped, spacing and fill characters
            ++i;
        } else if (QStringView(code).mid(i).startsWith(u"AM/PM", Qt::CaseInsensitive)) {
            hour = true;
            i += 4;
        } else if (QStringView(code).mid(i).startsWith(u"A/P", Qt::CaseInsensitive)) {
            hour = true;
            i += 2;
        } else {
            switch (c.toLower().unicode()) {
            case 'd': day = true; break;
            case 'm': month = true; break;
            case 'y': year = true; break;
            case 'h': hour = true; break;
            case 's': second = true; break;
            default: break;
            }
        }
    }
    // "m" next to hours or seconds is minutes: such a format shows a time of day only.
    return day || year || (month && !hour && !second);
}

QDate dateFromSerial(double serial, bool date1904) {
    if (!std::isfinite(serial) || serial < 0)
        return {};
    const double day = std::floor(serial);
    if (date1904)
        return day > 2957003 ? QDate() : QDate(1904, 1, 1).addDays(static_cast<qint64>(day));
    if (day > 2958465) // 31.12.9999.
        return {};
    // The 1900 system counts a 29 February 1900 that never was (day 60).
    if (day < 60)
        return QDate(1899, 12, 31).addDays(static_cast<qint64>(day));
    if (day == 60)
        return {};
    return QDate(1899, 12, 30).addDays(static_cast<qint64>(day));
}

XlsxSheet readFirstSheet(const std::uint8_t* data, std::size_t size) {
    const Archive archive(data, size);
    return readArchive(archive);
}

XlsxSheet readFirstSheet(const QByteArray& data) {
    return readFirstSheet(reinterpret_cast<const std::uint8_t*>(data.constData()), static_cast<std::size_t>(data.size()));
}

XlsxSheet readFirstSheet(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw XlsxError(XlsxError::Kind::FileError, QStringLiteral("Fajl „%1“ nije moguće otvoriti.").arg(path));
    if (f.size() > MaxFileBytes)
        tooLarge(QStringLiteral("fajl je veći od %1 MiB").arg(MaxFileBytes / (1024 * 1024)));
    const QByteArray data = f.read(MaxFileBytes + 1);
    if (data.isEmpty() && f.error() != QFileDevice::NoError)
        throw XlsxError(XlsxError::Kind::FileError, QStringLiteral("Fajl „%1“ nije moguće pročitati.").arg(path));
    return readFirstSheet(data);
}

} // namespace exchange
