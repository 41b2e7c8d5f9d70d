/*
 * Formats amounts and counts with group separators always shown, reads typed amounts into whole
 * paras, and picks the Serbian noun form that agrees with a count. parseAmount strips blanks and
 * the sign, splits whole and fraction at the locale's decimal separator or at the other of '.' and
 * ',', checks every character, and builds the value from integer paras. brojniOblik decides the
 * grammatical form and poBroju returns the matching one of three given words.
 */
#include "store/format.h"

#include <cmath>

namespace store {

QString formatAmount(double v, const QLocale& locale) {
    QLocale l = locale;
    // Group separators are forced on even when the locale omits them, so both amounts and counts
    // are always grouped.
    l.setNumberOptions(l.numberOptions() & ~QLocale::OmitGroupSeparator);
    // Values that round to zero at two decimals, such as -0.004, are set to 0 first.
    if (std::abs(v) < 0.005)
        v = 0; // never "-0.00"
    return l.toString(v, 'f', 2);
}

QString formatCount(long long n, const QLocale& locale) {
    QLocale l = locale;
    l.setNumberOptions(l.numberOptions() & ~QLocale::OmitGroupSeparator);
    return l.toString(n);
}

std::optional<double> parseAmount(const QString& text, const QLocale& locale, int decimals) {
    const QString dec = locale.decimalPoint();
    const QString grp = locale.groupSeparator();
    const QChar alt = dec == QStringLiteral(",") ? QLatin1Char('.') : QLatin1Char(',');
    QString t;
    t.reserve(text.size());
    // Ordinary blanks, the no-break space and the narrow no-break space are all dropped, so "1
    // 234,50" reads as "1234,50".
    for (const QChar c : text)
        if (!c.isSpace() && c != QChar(0x00A0) && c != QChar(0x202F))
            t += c;
    bool negative = false;
    if (t.startsWith(QLatin1Char('-')) || t.startsWith(locale.negativeSign())) {
        negative = true;
        t.remove(0, t.startsWith(QLatin1Char('-')) ? 1 : locale.negativeSign().size());
    } else if (t.startsWith(QLatin1Char('+'))) {
        t.remove(0, 1);
    }
    QString whole, fraction;
    const qsizetype at = t.indexOf(dec);
    if (at >= 0) {
        whole = t.left(at);
        fraction = t.mid(at + dec.size());
    } else {
        const qsizetype last = t.lastIndexOf(alt);
        const qsizetype tail = last < 0 ? 0 : t.size() - last - 1;
        // With a Serbian locale, "850.5" has its last '.' at 3 with one digit after it, so it
        // splits into 850 and 5; "1.234" has three digits after it and stays whole. last > 0 keeps
        // a leading separator from starting a fraction.
        if (decimals > 0 && last > 0 && tail >= 1 && tail <= 2) {
            whole = t.left(last);
            fraction = t.mid(last + 1);
        } else {
            whole = t;
        }
    }
    // Group separators (and the other separator, which the keypad may have typed) only between
    // digits of the whole part.
    QString digits;
    for (qsizetype i = 0; i < whole.size(); ++i) {
        const QChar c = whole.at(i);
        // Only ASCII digits count; digits of other scripts reject the text.
        if (c.isDigit() && c.unicode() < 128) {
            digits += c;
        } else if ((QString(c) == grp || c == alt) && !digits.isEmpty() && i + 1 < whole.size() &&
                   whole.at(i + 1).isDigit()) {
            // A separator is skipped only with a digit on each side, so "1..2" and a trailing "1."
            // are rejected.
            continue;
        } else {
            return std::nullopt;
        }
    }
    // More fraction digits than decimals allow is an error, never a rounding.
    if (fraction.size() > decimals)
        return std::nullopt;
    for (const QChar c : fraction)
        if (!c.isDigit() || c.unicode() >= 128)
            return std::nullopt;
    if (digits.isEmpty() && fraction.isEmpty())
        return std::nullopt;
    // At most fifteen digits keeps the multiplication by 100 below the limit of long long.
    if (digits.size() > 15)
        return std::nullopt;
    long long paras = (digits.isEmpty() ? 0 : digits.toLongLong()) * 100;
    if (!fraction.isEmpty())
        paras += (fraction + QStringLiteral("00")).left(2).toLongLong();
    const double v = static_cast<double>(paras) / 100.0;
    return negative ? -v : v;
}

Broj brojniOblik(long long n) {
    // Works on the last two digits of the absolute value: 112 gives tens 12 and ones 2.
    const long long tens = (n < 0 ? -n : n) % 100, ones = tens % 10;
    // 11–14 take the many form before the last digit is looked at, so 112 gives Mnozina, not
    // Paukal.
    if (tens >= 11 && tens <= 14)
        return Broj::Mnozina;
    if (ones == 1)
        return Broj::Jednina;
    if (ones >= 2 && ones <= 4)
        return Broj::Paukal;
    // Endings 0 and 5–9, zero itself included, take the many form.
    return Broj::Mnozina;
}

QString poBroju(long long n, const QString& one, const QString& few, const QString& many) {
    switch (brojniOblik(n)) {
    case Broj::Jednina:
        return one;
    case Broj::Paukal:
        return few;
    default:
        return many;
    }
}

} // namespace store
