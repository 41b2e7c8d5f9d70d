#pragma once
#include <QLocale>
#include <QString>
#include <optional>

namespace store {

// Amounts as "#,##0.00" with the separators of the given (by default the machine's) locale.
QString formatAmount(double v, const QLocale& locale = QLocale());

// An amount as a person types it, to the para: digits with or without the locale's group
// separators and at most `decimals` digits after its decimal separator ("1.234,5", "1234,50",
// "-12"). With no decimal separator in the text, the other of '.' and ',' followed by one or
// two digits at the end is read as the decimal separator, as the numeric keypad and other
// programs type it: "850.5" is 850,50 while "1.234" stays 1.234,00. nullopt for anything else.
std::optional<double> parseAmount(const QString& text, const QLocale& locale = QLocale(), int decimals = 2);

// Counts grouped as amounts are: 1.027, 100.020 (no decimals).
QString formatCount(long long n, const QLocale& locale = QLocale());

// The form of a noun (or adjective) that agrees with a count in Serbian: one for 1, 21, 31, …;
// few for 2–4, 22–24, …; many for the rest, 11–14 included (1 ček, 3 čeka, 12 čekova).
enum class Broj { Jednina, Paukal, Mnozina };
Broj brojniOblik(long long n);
QString poBroju(long long n, const QString& one, const QString& few, const QString& many);

} // namespace store
