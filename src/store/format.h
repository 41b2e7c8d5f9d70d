#pragma once
#include <QLocale>
#include <QString>

namespace store {

// Amounts as "#,##0.00" with the separators of the given (by default the machine's) locale.
QString formatAmount(double v, const QLocale& locale = QLocale());

// Counts grouped as amounts are: 1.027, 100.020 (no decimals).
QString formatCount(long long n, const QLocale& locale = QLocale());

// The form of a noun (or adjective) that agrees with a count in Serbian: one for 1, 21, 31, …;
// few for 2–4, 22–24, …; many for the rest, 11–14 included (1 ček, 3 čeka, 12 čekova).
enum class Broj { Jednina, Paukal, Mnozina };
Broj brojniOblik(long long n);
QString poBroju(long long n, const QString& one, const QString& few, const QString& many);

} // namespace store
