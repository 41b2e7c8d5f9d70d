#include "store/format.h"

#include <cmath>

namespace store {

QString formatAmount(double v, const QLocale& locale) {
    QLocale l = locale;
    l.setNumberOptions(l.numberOptions() & ~QLocale::OmitGroupSeparator);
    if (std::abs(v) < 0.005)
        v = 0; // never "-0.00"
    return l.toString(v, 'f', 2);
}

QString formatCount(long long n, const QLocale& locale) {
    QLocale l = locale;
    l.setNumberOptions(l.numberOptions() & ~QLocale::OmitGroupSeparator);
    return l.toString(n);
}

Broj brojniOblik(long long n) {
    const long long tens = (n < 0 ? -n : n) % 100, ones = tens % 10;
    if (tens >= 11 && tens <= 14)
        return Broj::Mnozina;
    if (ones == 1)
        return Broj::Jednina;
    if (ones >= 2 && ones <= 4)
        return Broj::Paukal;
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
