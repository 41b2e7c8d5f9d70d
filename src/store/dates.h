#pragma once
#include <QDate>
#include <QString>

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

} // namespace store
