#pragma once
#include <QLocale>
#include <QString>

namespace store {

// Amounts as "#,##0.00" with the separators of the given (by default the machine's) locale.
QString formatAmount(double v, const QLocale& locale = QLocale());

} // namespace store
