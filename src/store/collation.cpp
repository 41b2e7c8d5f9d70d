#include "store/collation.h"

#include <QVarLengthArray>
#include <algorithm>
#include <array>

namespace store {

namespace {

// Primary weights: what the alphabet says. 0 ends a level of the key.
constexpr char16_t kBlank = 0x0002;
constexpr char16_t kAsciiPunctuation = 0x0010; // + the character's code (0x21..0x7E)
constexpr char16_t kOtherSymbol = 0x00A0;
constexpr char16_t kDigit = 0x0100;
constexpr char16_t kLatin = 0x0200;    // + the letter's place in the alphabet
constexpr char16_t kCyrillic = 0x0300; // + the letter's place in the azbuka
constexpr char16_t kOther = 0x1000;    // + the character's code, as far as it goes

// Places in the Latin alphabet: a0 b1 c2 č3 ć4 d5 dž6 đ7 e8 f9 g10 h11 i12 j13 k14 l15 lj16 m17 n18
// nj19 o20 p21 q22 r23 s24 š25 t26 u27 v28 w29 x30 y31 z32 ž33.
constexpr int kDz = 6, kLj = 16, kNj = 19;

int latinLetter(char16_t lower) {
    static constexpr std::array<int, 26> ascii = {0,  1,  2,  5,  8,  9,  10, 11, 12, 13, 14, 15, 17,
                                                  18, 20, 21, 22, 23, 24, 26, 27, 28, 29, 30, 31, 32};
    if (lower >= u'a' && lower <= u'z')
        return ascii[static_cast<size_t>(lower - u'a')];
    switch (lower) {
    case u'č':
        return 3;
    case u'ć':
        return 4;
    case u'đ':
        return 7;
    case u'š':
        return 25;
    case u'ž':
        return 33;
    default:
        return -1;
    }
}

int cyrillicLetter(char16_t lower) {
    static constexpr char16_t azbuka[] = u"абвгдђежзијклљмнњопрстћуфхцчџш";
    for (int i = 0; azbuka[i] != 0; ++i)
        if (azbuka[i] == lower)
            return i;
    return -1;
}

// One letter of the alphabet (a digraph is one) or one other character, with its weights.
struct Element {
    char16_t primary;   // the alphabet
    char16_t secondary; // 1, or the accented letter for a foreign letter with an accent
    char16_t tertiary;  // 1 lower case or no case, 2 "Dž", 3 "DŽ", 4 "dŽ"
    int length;         // characters of the text it takes
};

char16_t caseWeight(bool upper, bool nextUpper) {
    if (upper)
        return nextUpper ? 3 : 2;
    return nextUpper ? 4 : 1;
}

Element element(QStringView s, qsizetype i) {
    const QChar ch = s[i];
    const char16_t c = ch.unicode();
    if (ch.isSpace())
        return {kBlank, 1, 1, 1};
    const char16_t lower = ch.toLower().unicode();
    const bool upper = lower != c;
    if (const int letter = latinLetter(lower); letter >= 0) {
        if (i + 1 < s.size() && (lower == u'd' || lower == u'l' || lower == u'n')) {
            const char16_t n = s[i + 1].unicode();
            const char16_t nextLower = s[i + 1].toLower().unicode();
            int digraph = -1;
            if (lower == u'd' && nextLower == u'ž')
                digraph = kDz;
            else if (lower == u'l' && nextLower == u'j')
                digraph = kLj;
            else if (lower == u'n' && nextLower == u'j')
                digraph = kNj;
            if (digraph >= 0)
                return {static_cast<char16_t>(kLatin + digraph), 1, caseWeight(upper, nextLower != n), 2};
        }
        return {static_cast<char16_t>(kLatin + letter), 1, static_cast<char16_t>(upper ? 3 : 1), 1};
    }
    if (c >= u'0' && c <= u'9')
        return {static_cast<char16_t>(kDigit + (c - u'0')), 1, 1, 1};
    if (c > 0x20 && c < 0x7F)
        return {static_cast<char16_t>(kAsciiPunctuation + c), 1, 1, 1};
    if (const int letter = cyrillicLetter(lower); letter >= 0)
        return {static_cast<char16_t>(kCyrillic + letter), 1, static_cast<char16_t>(upper ? 3 : 1), 1};
    if (ch.isLetter()) {
        // A foreign Latin letter with an accent (é, ü, ñ) goes with its letter; the accent
        // decides only between names otherwise equal.
        const QString parts = QChar(lower).decomposition();
        if (!parts.isEmpty() && QChar(lower).decompositionTag() == QChar::Canonical) {
            if (const int letter = latinLetter(parts[0].unicode()); letter >= 0 && parts[0].unicode() < 0x80)
                return {static_cast<char16_t>(kLatin + letter), lower, static_cast<char16_t>(upper ? 3 : 1),
                        1};
        }
    } else if (const int digit = ch.digitValue(); digit >= 0 && digit <= 9) {
        return {static_cast<char16_t>(kDigit + digit), c, 1, 1};
    } else if (ch.isPunct() || ch.isSymbol()) {
        return {kOtherSymbol, c, 1, 1};
    }
    return {static_cast<char16_t>(std::min(0xFFFF, kOther + c)), 1, static_cast<char16_t>(upper ? 3 : 1), 1};
}

} // namespace

QByteArray serbianSortKey(QStringView text) {
    QVarLengthArray<Element, 64> elements;
    for (qsizetype i = 0; i < text.size();) {
        const Element e = element(text, i);
        elements.append(e);
        i += e.length;
    }
    // Levels one after another, each ended by 0 (below every weight), so that a shorter name
    // equal to the start of a longer one comes first; the characters themselves come last.
    QByteArray key;
    key.reserve((3 * elements.size() + text.size() + 3) * 2);
    const auto put = [&key](char16_t w) {
        key.append(static_cast<char>(w >> 8));
        key.append(static_cast<char>(w & 0xFF));
    };
    for (const Element& e : elements)
        put(e.primary);
    put(0);
    for (const Element& e : elements)
        put(e.secondary);
    put(0);
    for (const Element& e : elements)
        put(e.tertiary);
    put(0);
    for (const QChar c : text)
        put(c.unicode());
    return key;
}

bool serbianLess(const QString& a, const QString& b) {
    return serbianSortKey(a) < serbianSortKey(b);
}

} // namespace store
