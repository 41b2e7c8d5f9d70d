/*
 * Reads and writes the program's option file. IniFile parses the bytes into an ordered list of
 * sections, each an ordered list of entries; keyless entries keep comments and lines without '='
 * word for word, and serialize writes everything back with CRLF line ends. readOptions takes typed
 * values from [Program], [Opcije] and [Kolone], and keeps each default where a key is missing or
 * cannot be read. writeOptions sets every known key, then reorders keys and sections so that known
 * ones lead and unknown lines follow. The usual order of calls is load, readOptions, writeOptions,
 * then save.
 */
#include "platform/options.h"

#include <QFile>
#include <QSaveFile>
#include <algorithm>

namespace platform {

IniFile IniFile::parse(const QByteArray& bytesIn) {
    QByteArray bytes = bytesIn;
    // A UTF-8 byte order mark is dropped, so the first header or key does not start with those
    // three bytes and still matches by name.
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes.remove(0, 3);
    IniFile ini;
    // Section 0 is always the nameless one. find skips empty names, so it is never returned for a
    // name and keeps lines that come before any header.
    ini.sections_.push_back(Section{}); // lines before the first section
    // Splitting at '\n' and chopping a trailing '\r' reads LF and CRLF files alike.
    for (QByteArray line : bytes.split('\n')) {
        if (line.endsWith('\r'))
            line.chop(1);
        const QString text = QString::fromUtf8(line);
        const QString trimmed = text.trimmed();
        // "[ Opcije ]" gives the name "Opcije", trimmed inside the brackets. A repeated header
        // opens a second section with the same name, but find only ever returns the first.
        if (trimmed.startsWith('[') && trimmed.endsWith(']')) {
            ini.sections_.push_back(Section{trimmed.mid(1, trimmed.size() - 2).trimmed(), {}});
            continue;
        }
        // '=' is looked up in the untrimmed line. The key is trimmed and the value is kept raw: "
        // Width = 840 " gives key "Width" and value " 840 ", and the readers trim it themselves.
        const qsizetype eq = text.indexOf('=');
        if (trimmed.isEmpty() || trimmed.startsWith(';') || trimmed.startsWith('#') || eq < 0) {
            // Blank lines are dropped here, so serialize writes no blank line except the one it
            // puts before each section after the first.
            if (!trimmed.isEmpty())
                ini.sections_.back().entries.push_back(Entry{QString(), text});
            continue;
        }
        ini.sections_.back().entries.push_back(Entry{text.left(eq).trimmed(), text.mid(eq + 1)});
    }
    return ini;
}

IniFile IniFile::load(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return parse(QByteArray());
    return parse(f.readAll());
}

QByteArray IniFile::serialize() const {
    QByteArray out;
    bool first = true;
    for (const Section& s : sections_) {
        // Skips the nameless section when it has no lines, so a file without leading comments does
        // not start with an empty line.
        if (s.name.isEmpty() && s.entries.empty())
            continue;
        if (!s.name.isEmpty()) {
            if (!first)
                out += "\r\n";
            out += '[' + s.name.toUtf8() + "]\r\n";
        }
        for (const Entry& e : s.entries) {
            if (e.key.isEmpty())
                out += e.value.toUtf8() + "\r\n";
            else
                out += e.key.toUtf8() + '=' + e.value.toUtf8() + "\r\n";
        }
        // Also cleared after a written nameless section, so the first named section after it still
        // gets its separating blank line.
        first = false;
    }
    return out;
}

bool IniFile::save(const QString& path) const {
    const QByteArray bytes = serialize();
    // Unbuffered, so that a write cut short by a full disk shows at once: a buffered QSaveFile
    // can commit an empty file then. What reached the file is counted before it replaces the
    // old one; on any shortfall the old file stays as it was.
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return false;
    // Three checks: the byte count written, the flush, and the size on disk. A shortfall in any of
    // them cancels the temporary file and leaves the target untouched.
    if (f.write(bytes) != bytes.size() || !f.flush() || f.size() != bytes.size()) {
        f.cancelWriting();
        return false;
    }
    // Only commit replaces the target file, and its result is what save returns.
    return f.commit();
}

IniFile::Section* IniFile::find(const QString& name) {
    for (Section& s : sections_)
        if (!s.name.isEmpty() && s.name.compare(name, Qt::CaseInsensitive) == 0)
            return &s;
    return nullptr;
}

const IniFile::Section* IniFile::find(const QString& name) const {
    // The const overload reuses the non-const search, which only looks and changes nothing.
    return const_cast<IniFile*>(this)->find(name);
}

// Key match ignores case and takes the first matching entry. The value comes back raw, with its
// spaces.
std::optional<QString> IniFile::value(const QString& section, const QString& key) const {
    if (const Section* s = find(section))
        for (const Entry& e : s->entries)
            if (!e.key.isEmpty() && e.key.compare(key, Qt::CaseInsensitive) == 0)
                return e.value;
    return std::nullopt;
}

// A missing section is appended at the end. An existing key keeps its spelling and position and
// only its value changes; a new key is appended to the section.
void IniFile::setValue(const QString& section, const QString& key, const QString& value) {
    Section* s = find(section);
    if (!s) {
        sections_.push_back(Section{section, {}});
        s = &sections_.back();
    }
    for (Entry& e : s->entries)
        if (!e.key.isEmpty() && e.key.compare(key, Qt::CaseInsensitive) == 0) {
            e.value = value;
            return;
        }
    s->entries.push_back(Entry{key, value});
}

QStringList IniFile::keys(const QString& section) const {
    QStringList out;
    if (const Section* s = find(section))
        for (const Entry& e : s->entries)
            if (!e.key.isEmpty())
                out << e.key;
    return out;
}

// Removes every section with that name, duplicates included; the nameless section is never
// removed.
void IniFile::removeSection(const QString& section) {
    sections_.erase(std::remove_if(sections_.begin(), sections_.end(),
                                   [&](const Section& s) {
                                       return !s.name.isEmpty() && s.name.compare(section, Qt::CaseInsensitive) == 0;
                                   }),
                    sections_.end());
}

void IniFile::orderKeys(const QString& section, const QStringList& keys) {
    Section* s = find(section);
    if (!s)
        return;
    // Listed keys rank by their index. Keyless lines and unlisted keys rank after all of them, so
    // stable_sort keeps their order. Example: keys {"A","B"} with entries [";x", "C", "b", "a"]
    // gives ranks [2,2,1,0] and the result [a, b, ;x, C].
    auto rank = [&](const Entry& e) {
        if (e.key.isEmpty())
            return static_cast<qsizetype>(keys.size());
        for (qsizetype i = 0; i < keys.size(); ++i)
            if (e.key.compare(keys[i], Qt::CaseInsensitive) == 0)
                return i;
        return static_cast<qsizetype>(keys.size());
    };
    std::stable_sort(s->entries.begin(), s->entries.end(),
                     [&](const Entry& a, const Entry& b) { return rank(a) < rank(b); });
}

void IniFile::orderSections(const QStringList& names) {
    // The nameless section ranks -1, so it stays first. Unlisted names rank names.size() and keep
    // their order.
    auto rank = [&](const Section& s) {
        if (s.name.isEmpty())
            return qsizetype(-1);
        for (qsizetype i = 0; i < names.size(); ++i)
            if (s.name.compare(names[i], Qt::CaseInsensitive) == 0)
                return i;
        return names.size();
    };
    std::stable_sort(sections_.begin(), sections_.end(),
                     [&](const Section& a, const Section& b) { return rank(a) < rank(b); });
}

bool isColumnWidth(int width) { return width >= 1 && width <= 5000; }

QString Options::defaultSvrhaPl() { return QStringLiteral("NAPLAT") + QChar(0x0410) + QStringLiteral(" ČEKOVA GRAĐANA"); }

QString formatDecimal(double v, const QLocale& locale) {
    // 'f' with FloatingPointShortest gives the shortest digits that read back to the same double,
    // with no exponent and no grouping. Only the '.' is then localized: 1234567.89 becomes
    // "1234567,89" under a comma locale.
    QString s = QString::number(v, 'f', QLocale::FloatingPointShortest);
    s.replace('.', locale.decimalPoint());
    return s;
}

std::optional<double> parseDecimal(const QString& text) {
    QString t = text.trimmed();
    // Commas become dots and the C locale parses the text, so "1,5" and "1.5" both give 1.5, while
    // grouped text such as "1.234,5" fails and gives nullopt.
    t.replace(',', '.');
    bool ok = false;
    const double v = QLocale::c().toDouble(t, &ok);
    if (!ok)
        return std::nullopt;
    return v;
}

namespace {

const QString kProgram = QStringLiteral("Program");
const QString kOpcije = QStringLiteral("Opcije");
const QString kKolone = QStringLiteral("Kolone");

// A missing or unparsable value leaves into unchanged, so the default stays.
void readInt(const IniFile& ini, const QString& sec, const char* key, int& into) {
    if (const auto v = ini.value(sec, QString::fromLatin1(key))) {
        bool ok = false;
        const int n = v->trimmed().toInt(&ok);
        if (ok)
            into = n;
    }
}

// The window's saved size: a value no screen has (0 or less, or beyond 32767 pixels, where a
// window's pixel buffer runs to gigabytes and its geometry near the limit of int) is read as the
// default.
void readWindowSide(const IniFile& ini, const char* key, int& into) {
    constexpr int kMaxSide = 32767;
    // The value is read into a copy, so an out-of-range value never reaches into: Height=0 keeps
    // 600.
    int v = into;
    readInt(ini, kProgram, key, v);
    if (v >= 1 && v <= kMaxSide)
        into = v;
}

void readBool(const IniFile& ini, const QString& sec, const char* key, bool& into) {
    // Only a leading '1' reads as true, so "true" or "yes" read as false. An empty value keeps the
    // default.
    if (const auto v = ini.value(sec, QString::fromLatin1(key)); v && !v->isEmpty())
        into = v->front() == '1';
}

void readDecimal(const IniFile& ini, const QString& sec, const char* key, double& into) {
    if (const auto v = ini.value(sec, QString::fromLatin1(key)))
        if (const auto d = parseDecimal(*v))
            into = *d;
}

// The string is taken raw, with no trimming.
void readString(const IniFile& ini, const QString& sec, const char* key, QString& into) {
    if (const auto v = ini.value(sec, QString::fromLatin1(key)))
        into = *v;
}

// "ListaCekovi.3=220": the list's name, the column's number from 0, the width in pixels.
void readColumnWidths(const IniFile& ini, ColumnWidths& into) {
    constexpr int kMaxColumn = 999;
    for (const QString& key : ini.keys(kKolone)) {
        // The key is split at the last dot, so a list name that contains dots keeps them: "a.b.3"
        // gives list "a.b", column 3. A key with no dot, or one that starts with a dot, is
        // skipped.
        const qsizetype dot = key.lastIndexOf(QLatin1Char('.'));
        if (dot <= 0)
            continue;
        bool columnOk = false, widthOk = false;
        const int column = QStringView(key).mid(dot + 1).toInt(&columnOk);
        const int width = ini.value(kKolone, key).value_or(QString()).trimmed().toInt(&widthOk);
        if (columnOk && widthOk && column >= 0 && column <= kMaxColumn && isColumnWidth(width))
            into[key.left(dot)][column] = width;
    }
}

} // namespace

Options readOptions(const IniFile& ini) {
    Options o;
    readInt(ini, kProgram, "IdFirmeDef", o.IdFirmeDef);
    readInt(ini, kProgram, "DashboardFirmaId", o.DashboardFirmaId);
    readInt(ini, kProgram, "IdJediniceDef", o.IdJediniceDef);
    readInt(ini, kProgram, "idBankaPMDef", o.idBankaPMDef);
    readWindowSide(ini, "Height", o.Height);
    readWindowSide(ini, "Width", o.Width);
    readInt(ini, kProgram, "BrKopija", o.BrKopija);
    readBool(ini, kProgram, "AutoFil", o.AutoFil);
    readBool(ini, kProgram, "WS", o.WS);

    readDecimal(ini, kOpcije, "CekLimitMax", o.CekLimitMax);
    readDecimal(ini, kOpcije, "CekLimitMin", o.CekLimitMin);
    readInt(ini, kOpcije, "Printer", o.Printer);
    readInt(ini, kOpcije, "PrinterVir", o.PrinterVir);
    readInt(ini, kOpcije, "PrinterVirTip", o.PrinterVirTip);
    readBool(ini, kOpcije, "BrSpecUPozivu", o.BrSpecUPozivu);
    readBool(ini, kOpcije, "OznakaUPozivu", o.OznakaUPozivu);
    readBool(ini, kOpcije, "KorekcijaDRealizacije", o.KorekcijaDRealizacije);
    readBool(ini, kOpcije, "ProveraBanke", o.ProveraBanke);
    readString(ini, kOpcije, "SvrhaPl", o.SvrhaPl);
    readBool(ini, kOpcije, "GrupisanjeSpec", o.GrupisanjeSpec);
    readDecimal(ini, kOpcije, "DesnaMarigina", o.DesnaMarigina);
    readDecimal(ini, kOpcije, "LevaMarigina", o.LevaMarigina);
    readInt(ini, kOpcije, "Papir", o.Papir);
    readInt(ini, kOpcije, "MaxBkpBaza", o.MaxBkpBaza);
    readInt(ini, kOpcije, "DaniUpozorenja", o.DaniUpozorenja);
    // A stored 0 or negative count falls back to 7, the same value as the default.
    if (o.DaniUpozorenja < 1)
        o.DaniUpozorenja = 7;
    readColumnWidths(ini, o.Kolone);
    return o;
}

void writeOptions(IniFile& ini, const Options& o, const QLocale& locale) {
    // Keys in the order they are written; the file keeps this order, also when it had another.
    QStringList programKeys, opcijeKeys;
    // Each setter records its key in its section's order list as it writes it; any section other
    // than kProgram counts as Opcije.
    auto set = [&](const QString& sec, const char* key, const QString& value) {
        (sec == kProgram ? programKeys : opcijeKeys) << QString::fromLatin1(key);
        ini.setValue(sec, QString::fromLatin1(key), value);
    };
    auto i = [&](const QString& sec, const char* key, int v) { set(sec, key, QString::number(v)); };
    auto b = [&](const QString& sec, const char* key, bool v) {
        set(sec, key, v ? QStringLiteral("1") : QStringLiteral("0"));
    };
    auto d = [&](const QString& sec, const char* key, double v) { set(sec, key, formatDecimal(v, locale)); };
    i(kProgram, "ActivePage", o.ActivePage);
    i(kProgram, "IdFirmeDef", o.IdFirmeDef);
    i(kProgram, "DashboardFirmaId", o.DashboardFirmaId);
    i(kProgram, "IdJediniceDef", o.IdJediniceDef);
    i(kProgram, "idBankaPMDef", o.idBankaPMDef);
    i(kProgram, "Width", o.Width);
    i(kProgram, "Height", o.Height);
    i(kProgram, "BrKopija", o.BrKopija);
    b(kProgram, "AutoFil", o.AutoFil);
    b(kProgram, "WS", o.WS);

    d(kOpcije, "CekLimitMax", o.CekLimitMax);
    d(kOpcije, "CekLimitMin", o.CekLimitMin);
    i(kOpcije, "Printer", o.Printer);
    i(kOpcije, "PrinterVir", o.PrinterVir);
    i(kOpcije, "PrinterVirTip", o.PrinterVirTip);
    i(kOpcije, "Papir", o.Papir);
    b(kOpcije, "BrSpecUPozivu", o.BrSpecUPozivu);
    b(kOpcije, "OznakaUPozivu", o.OznakaUPozivu);
    b(kOpcije, "KorekcijaDRealizacije", o.KorekcijaDRealizacije);
    b(kOpcije, "ProveraBanke", o.ProveraBanke);
    set(kOpcije, "SvrhaPl", o.SvrhaPl);
    b(kOpcije, "GrupisanjeSpec", o.GrupisanjeSpec);
    d(kOpcije, "DesnaMarigina", o.DesnaMarigina);
    d(kOpcije, "LevaMarigina", o.LevaMarigina);
    i(kOpcije, "MaxBkpBaza", o.MaxBkpBaza);
    i(kOpcije, "DaniUpozorenja", o.DaniUpozorenja);

    // Keys the program does not know follow the known ones in their section.
    ini.orderKeys(kProgram, programKeys);
    // Together with the call before it, moves the known keys to the head of each section in the
    // order they were set above, with unknown keys after them.
    ini.orderKeys(kOpcije, opcijeKeys);

    // The section of the widths holds just the widths remembered now.
    ini.removeSection(kKolone);
    // The section was removed just before, so columns dropped from Kolone also leave the file.
    // Entries with an empty list name, a negative column or a width outside 1..5000 are not
    // written.
    for (const auto& [list, columns] : o.Kolone)
        for (const auto& [column, width] : columns)
            if (!list.isEmpty() && column >= 0 && isColumnWidth(width))
                ini.setValue(kKolone, list + QLatin1Char('.') + QString::number(column), QString::number(width));
    // The nameless lines stay first, then Program, Opcije and Kolone, then any other sections in
    // their old order.
    ini.orderSections({kProgram, kOpcije, kKolone});
}

} // namespace platform
