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

} // namespace store
