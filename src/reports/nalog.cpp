#include "reports/nalog.h"

#include "reports/rawprinter.h"
#include "store/format.h"

#include <stdexcept>

namespace reports {

namespace {

// Code page 850, the character set of the dot-matrix printers: the characters of its bytes
// 0x80 … 0xFF. The program's own table gives the same bytes on every system.
constexpr char16_t kCp850High[128] = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,
    0x00FF, 0x00D6, 0x00DC, 0x00F8, 0x00A3, 0x00D8, 0x00D7, 0x0192,
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,
    0x00BF, 0x00AE, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x00C1, 0x00C2, 0x00C0,
    0x00A9, 0x2563, 0x2551, 0x2557, 0x255D, 0x00A2, 0x00A5, 0x2510,
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x00E3, 0x00C3,
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x00A4,
    0x00F0, 0x00D0, 0x00CA, 0x00CB, 0x00C8, 0x0131, 0x00CD, 0x00CE,
    0x00CF, 0x2518, 0x250C, 0x2588, 0x2584, 0x00A6, 0x00CC, 0x2580,
    0x00D3, 0x00DF, 0x00D4, 0x00D2, 0x00F5, 0x00D5, 0x00B5, 0x00FE,
    0x00DE, 0x00DA, 0x00DB, 0x00D9, 0x00FD, 0x00DD, 0x00AF, 0x00B4,
    0x00AD, 0x00B1, 0x2017, 0x00BE, 0x00B6, 0x00A7, 0x00F7, 0x00B8,
    0x00B0, 0x00A8, 0x00B7, 0x00B9, 0x00B3, 0x00B2, 0x25A0, 0x00A0,
};

// The code page's byte for one character, if it has one.
bool cp850Byte(char32_t c, char* byte) {
    if (c < 0x80) {
        *byte = static_cast<char>(c);
        return true;
    }
    for (int i = 0; i < 128; ++i) {
        if (kCp850High[i] == c) {
            *byte = static_cast<char>(0x80 + i);
            return true;
        }
    }
    return false;
}

// The letter without its marks: the first character of the canonical decomposition; đ and Đ,
// which have none, become d and D.
char32_t baseLetter(char32_t c) {
    if (c == U'đ')
        return U'd';
    if (c == U'Đ')
        return U'D';
    const QList<uint> nfd = QString::fromUcs4(&c, 1).normalized(QString::NormalizationForm_D).toUcs4();
    return nfd.isEmpty() ? c : static_cast<char32_t>(nfd.front());
}

void spaces(QByteArray& out, int n) {
    if (n > 0)
        out.append(n, ' ');
}

QByteArray date(store::DateTime t) {
    return store::toQDate(t).toString(QStringLiteral("dd.MM.yy.")).toLatin1();
}

} // namespace

QString pozivNaBroj(const QString& oznaka, int br, bool oznakaUPozivu, bool brSpecUPozivu) {
    QString poziv;
    if (oznakaUPozivu)
        poziv += oznaka;
    if (brSpecUPozivu)
        poziv += QStringLiteral(" spec.br.") + QString::number(br);
    return poziv;
}

QString cyrillicToLatin(const QString& text) {
    // The Latin letters of А … Ш (U+0410 … U+0428) and of Ђ … Џ (U+0402 … U+040F); the small
    // letters lie 0x20 and 0x50 above them. An empty entry is a letter Serbian does not use.
    static const char16_t* const kBasic[] = {u"A", u"B", u"V", u"G", u"D", u"E", u"Ž", u"Z", u"I",
                                             u"",  u"K", u"L", u"M", u"N", u"O", u"P", u"R", u"S",
                                             u"T", u"U", u"F", u"H", u"C", u"Č", u"Š"};
    static const char16_t* const kSerbian[] = {u"Đ", u"",   u"",   u"",  u"", u"", u"J",
                                               u"Lj", u"Nj", u"Ć", u"",  u"", u"", u"Dž"};
    auto latin = [](char16_t c) -> QString {
        const char16_t* l = nullptr;
        bool lower = false;
        if (c >= 0x0430 && c <= 0x0448)
            c -= 0x20, lower = true;
        else if (c >= 0x0452 && c <= 0x045F)
            c -= 0x50, lower = true;
        if (c >= 0x0410 && c <= 0x0428)
            l = kBasic[c - 0x0410];
        else if (c >= 0x0402 && c <= 0x040F)
            l = kSerbian[c - 0x0402];
        if (!l || !*l)
            return QString();
        const QString s = QString::fromUtf16(l);
        return lower ? s.toLower() : s;
    };
    auto isUpper = [](QChar c) { return c.isLetter() && c.isUpper(); };

    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        QString l = latin(c.unicode());
        if (l.isEmpty()) {
            out += c;
            continue;
        }
        // A capital written with two Latin letters is all capitals among capitals: ЉУБА → LJUBA,
        // but Љубав → Ljubav.
        if (l.size() == 2 && c.isUpper()) {
            const bool nextUpper = i + 1 < text.size() && isUpper(text[i + 1]);
            const bool nextLetter = i + 1 < text.size() && text[i + 1].isLetter();
            const bool prevUpper = i > 0 && isUpper(text[i - 1]);
            if (nextUpper || (!nextLetter && prevUpper))
                l = l.toUpper();
        }
        out += l;
    }
    return out;
}

QByteArray toCp850(const QString& text) {
    QByteArray out;
    // Composed first, so that a letter typed as base + combining mark counts as one column.
    for (const uint u : cyrillicToLatin(text.normalized(QString::NormalizationForm_C)).toUcs4()) {
        const auto c = static_cast<char32_t>(u);
        if (c < 0x20 || c == 0x7F) { // a control byte inside a value would drive the printer
            out += '?';
            continue;
        }
        if (c < 0x80) {
            out += static_cast<char>(c);
            continue;
        }
        if (QChar::category(c) == QChar::Mark_NonSpacing)
            continue; // a mark left over after composing: its letter is already written
        char byte;
        if (cp850Byte(c, &byte) || (baseLetter(c) != c && cp850Byte(baseLetter(c), &byte)))
            out += byte;
        else
            out += '?';
    }
    return out;
}

int copiesTyped(const QString& typed, int fallback) {
    bool ok = false;
    const int n = typed.trimmed().toInt(&ok);
    return ok && n <= kMaxCopies ? n : fallback;
}

QByteArray nalogBytes(const TNalogVirman& n, const QLocale& locale) {
    const QByteArray LF("\n");
    const QByteArray trasat = toCp850(n.trasat), bmesto = toCp850(n.bmesto), svrha = toCp850(n.svrha),
                     firma = toCp850(n.firma), fadresa = toCp850(n.fadresa), mesto = toCp850(n.mesto),
                     poziv = toCp850(n.poziv);
    // The other values are digits and ASCII in practice; the same conversion keeps stray bytes out.
    const QByteArray bbrRn = toCp850(n.bbr_rn), brRn = toCp850(n.br_rn), sifra = toCp850(n.sifra),
                     valuta = toCp850(n.valuta), iznos = toCp850(store::formatAmount(n.vrednost, locale));
    const int L = n.L, R = n.R;
    static const store::DateTime kPrviJanuar2000 = store::fromQDate(QDate(2000, 1, 1));

    QByteArray out;
    // Reset, page length 4 inches, left margin at column 1.
    out += QByteArray("\x1b\x40\x1b\x43\x00\x04\x1b\x6c\x01", 9);

    out += LF;
    spaces(out, L);
    out += trasat;

    out += LF;
    spaces(out, L);
    out += bmesto;
    spaces(out, R + 43 - static_cast<int>(bmesto.size()));
    out += sifra;
    spaces(out, 4);
    out += valuta;
    spaces(out, 5);
    out += '=';
    out += iznos;

    out += LF;
    spaces(out, L);

    // The drawee bank's account counts from the left margin alone.
    out += LF + LF;
    spaces(out, R + 50);
    out += bbrRn;

    out += LF;
    spaces(out, L);
    out += svrha;

    out += LF;
    spaces(out, L);

    out += LF;
    spaces(out, L);
    spaces(out, R + 43);
    spaces(out, 7);

    out += LF + LF;

    out += LF;
    spaces(out, L);
    out += firma;
    spaces(out, R + 50 - static_cast<int>(firma.size()));
    out += brRn;

    out += LF;
    spaces(out, L);
    out += fadresa;

    out += LF;
    spaces(out, L);
    out += mesto;

    out += LF;
    spaces(out, R + 43);
    spaces(out, 7);
    out += poziv;

    out += LF + LF;

    out += LF;
    spaces(out, R + 16);
    out += mesto;
    out += ',';
    out += date(n.datum);
    spaces(out, 10);
    if (n.dospece > kPrviJanuar2000)
        out += date(n.dospece);

    out += '\x0c';
    return out;
}

std::vector<QByteArray> nalogJobs(const std::vector<TNalogVirman>& nalozi, int copies,
                                  const QLocale& locale) {
    std::vector<QByteArray> jobs;
    if (copies < 1)
        return jobs;
    jobs.reserve(nalozi.size() * static_cast<size_t>(copies));
    for (const TNalogVirman& n : nalozi) {
        const QByteArray bytes = nalogBytes(n, locale);
        for (int i = 0; i < copies; ++i)
            jobs.push_back(bytes);
    }
    return jobs;
}

void printNalozi(RawPrinter& printer, const std::vector<TNalogVirman>& nalozi, int copies,
                 const QLocale& locale) {
    if (copies < 1)
        return;
    for (const TNalogVirman& n : nalozi) {
        const QByteArray bytes = nalogBytes(n, locale);
        for (int i = 0; i < copies; ++i)
            printer.printRaw(n.printer, QStringLiteral("Virman"), bytes);
    }
}

} // namespace reports
