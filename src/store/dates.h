#pragma once
#include <QDate>
#include <QString>
#include <optional>

namespace SQLite {
class Column;
class Statement;
} // namespace SQLite

namespace store {

// A point in time as the program holds it: days since 30.12.1899, the time of day
// as the fraction (0 means "no date").
using DateTime = double;

// Stored form of a date: the Julian day number, DateTime + kJulianOffset.
inline constexpr double kJulianOffset = 2415018.5;

DateTime fromQDate(const QDate& d);
QDate toQDate(DateTime t);
double toStored(const QDate& d);

// Reads a date column in any of the forms found in registers: REAL Julian day numbers,
// small numbers as day counts, ISO text with an optional time, a time alone, NULL.
DateTime readDate(const SQLite::Column& c);
DateTime dateFromNumber(double v);
DateTime dateFromText(const QString& text);

void bindDate(SQLite::Statement& st, const char* name, const QDate& d);

// "dd.mm.yyyy."
QString formatDate(DateTime t);
QString formatDate(const QDate& d);

// A date as a person types it: day, month and year separated by points (or '/' or '-'), with
// or without the closing point, day and month with one or two digits, the year with four or
// with two (20yy); or the digits alone, ddmmyyyy or ddmmyy. None for anything else, a day the
// month does not have included: a typed date is never turned into another one.
std::optional<QDate> parseTypedDate(const QString& text);
// Whether a text is the start of such a date (or the whole of one): typing on may complete it.
bool canBecomeTypedDate(const QString& text);

} // namespace store
