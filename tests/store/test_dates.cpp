/*
 * Tests the conversions between stored, displayed and typed dates, and the formatting and parsing
 * of amounts and counts. A DateTime counts days from 30.12.1899, with the time of day as the
 * fraction (0.25 is six hours). The register stores REAL Julian days, but readDate also accepts
 * day counts, ISO text and a bare time, and gives 0 for anything it cannot read. Typed input goes
 * through parseTypedDate, which must never shift an impossible date to a real one, and through
 * canBecomeTypedDate, which tells whether the text is still the start of a date.
 */
#include "store/dates.h"
#include "store/format.h"
#include "support/fixture.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <gtest/gtest.h>
#include <optional>

using store::DateTime;

namespace {

// Reads back one value stored in a DATE column by the program or by some other tool.
DateTime storedAndRead(const std::function<void(SQLite::Statement&)>& bindValue) {
    // A fresh in-memory database for each call, so no case sees another case's row.
    SQLite::Database db(":memory:", SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
    // A column declared DATE gets NUMERIC affinity: numbers stay numbers, and ISO text, which does
    // not look like a number, stays text.
    db.exec("create table t (d DATE)");
    SQLite::Statement ins(db, "insert into t (d) values (:d)");
    bindValue(ins);
    ins.exec();
    SQLite::Statement sel(db, "select d from t");
    sel.executeStep();
    return store::readDate(sel.getColumn("d"));
}

} // namespace

TEST(Dates, ReadFormsOfAStoredDate) {
    // 15.03.2024 as a day count; the cases read it from its Julian day 2460384.5 and from 45366,
    // which differ by 2415018.5, the Julian day of 30.12.1899.
    const DateTime march15 = store::fromQDate(QDate(2024, 3, 15));
    struct Case {
        const char* what;
        std::function<void(SQLite::Statement&)> bind;
        DateTime expected;
    };
    // Fractions are parts of a day: 12:00 adds 0.5 and 06:00:00.500 adds 21600.5 / 86400. A time
    // alone reads as that fraction with no date, and text in another layout, a 30 February or NULL
    // all read as 0.
    const std::vector<Case> cases = {
        {"REAL Julian day", [](auto& s) { s.bind(":d", 2460384.5); }, march15},
        {"small number as day count", [](auto& s) { s.bind(":d", 45366); }, march15},
        {"small REAL with time", [](auto& s) { s.bind(":d", 45366.25); }, march15 + 0.25},
        {"ISO text", [](auto& s) { s.bind(":d", "2024-03-15"); }, march15},
        {"ISO text with time", [](auto& s) { s.bind(":d", "2024-03-15 12:00:00"); }, march15 + 0.5},
        {"ISO text with T and ms", [](auto& s) { s.bind(":d", "2024-03-15T06:00:00.500"); },
         march15 + (6 * 3600 + 0.5) / 86400.0},
        {"time alone", [](auto& s) { s.bind(":d", "18:00:00"); }, 0.75},
        {"text that does not parse", [](auto& s) { s.bind(":d", "15.03.2024"); }, 0},
        {"impossible date", [](auto& s) { s.bind(":d", "2024-02-30"); }, 0},
        {"NULL", [](auto& s) { s.bind(":d"); }, 0},
    };
    // A tolerance of 1e-9 day is about 86 microseconds, fine enough to see the half second.
    for (const Case& c : cases)
        EXPECT_NEAR(storedAndRead(c.bind), c.expected, 1e-9) << c.what;
}

TEST(Dates, StoredFormAndDisplay) {
    EXPECT_DOUBLE_EQ(store::toStored(QDate(2024, 3, 15)), 2460384.5);
    // Only the whole day counts: 45366.99, late on 15 March, is still that day.
    EXPECT_EQ(store::toQDate(45366.99), QDate(2024, 3, 15));
    EXPECT_EQ(store::formatDate(45366.0), QStringLiteral("15.03.2024."));
    // Day 0 is the origin of the day count.
    EXPECT_EQ(store::formatDate(0.0), QStringLiteral("30.12.1899."));
}

TEST(Format, AmountsWithTheLocaleSeparators) {
    const QLocale sr(QLocale::Serbian, QLocale::LatinScript, QLocale::Serbia);
    // Two decimals, rounded, with the locale's grouping and decimal signs.
    EXPECT_EQ(store::formatAmount(1234567.891, sr), QStringLiteral("1.234.567,89"));
    EXPECT_EQ(store::formatAmount(5000, QLocale::c()), QStringLiteral("5,000.00"));
    // -0.001 rounds to zero and shows with no minus sign.
    EXPECT_EQ(store::formatAmount(-0.001, QLocale::c()), QStringLiteral("0.00"));
    EXPECT_EQ(store::formatAmount(-12.5, sr), QStringLiteral("-12,50"));
    // Counts are grouped by thousands and have no decimals.
    EXPECT_EQ(store::formatCount(1027, sr), QStringLiteral("1.027"));
    EXPECT_EQ(store::formatCount(100020, sr), QStringLiteral("100.020"));
    EXPECT_EQ(store::formatCount(999, sr), QStringLiteral("999"));
}

TEST(Format, TypedAmounts) {
    const QLocale sr(QLocale::Serbian, QLocale::LatinScript, QLocale::Serbia);
    // parseAmount gives nullopt for refused text, and because a para is a hundredth, at most two
    // decimals are accepted. Blanks around and inside the number are ignored, and "1.234.5" reads
    // as 1234.50 because its last point is taken as the decimal one.
    const std::pair<const char*, std::optional<double>> cases[] = {
        // A point before the last one or two digits, with no comma, is the decimal separator.
        {"850.5", 850.50},
        {"850.50", 850.50},
        {"1.234.5", 1234.50},
        {"1.234.567.89", 1234567.89},
        // Otherwise points group the thousands and the comma holds the decimals.
        {"1.234", 1234.00},
        {"1.234.567", 1234567.00},
        {"1.234,5", 1234.50},
        {"1.234,56", 1234.56},
        {"850,5", 850.50},
        {"8505", 8505.00},
        {",5", 0.50},
        {"-12,50", -12.50},
        {" 1 234,00 ", 1234.00},
        {"0,01", 0.01},
        {"99.999.999,99", 99999999.99},
        // Refused: more decimals than a para, two decimal separators, letters, nothing.
        {"1,234", std::nullopt},
        {"1,2,3", std::nullopt},
        {"1.234,5.6", std::nullopt},
        {"850.", std::nullopt},
        {".5", std::nullopt},
        {"12a", std::nullopt},
        {"", std::nullopt},
        {"-", std::nullopt},
    };
    for (const auto& [typed, want] : cases)
        EXPECT_EQ(store::parseAmount(QString::fromUtf8(typed), sr), want) << typed;
    // In a locale with the comma for thousands the roles swap.
    EXPECT_EQ(store::parseAmount(QStringLiteral("850,5"), QLocale::c()), 850.50);
    EXPECT_EQ(store::parseAmount(QStringLiteral("1,234"), QLocale::c()), 1234.00);
    EXPECT_EQ(store::parseAmount(QStringLiteral("1,234.5"), QLocale::c()), 1234.50);
}

TEST(Format, CountsAgreeInNumber) {
    using store::Broj;
    // A count ending in 1 takes Jednina and one ending in 2 to 4 takes Paukal, except 11 to 14,
    // which take Mnozina like everything else, 0 included; -1 goes as 1.
    const std::pair<long long, Broj> cases[] = {
        {0, Broj::Mnozina},   {1, Broj::Jednina},    {2, Broj::Paukal},    {4, Broj::Paukal},
        {5, Broj::Mnozina},   {10, Broj::Mnozina},   {11, Broj::Mnozina},  {12, Broj::Mnozina},
        {14, Broj::Mnozina},  {15, Broj::Mnozina},   {21, Broj::Jednina},  {22, Broj::Paukal},
        {24, Broj::Paukal},   {25, Broj::Mnozina},   {31, Broj::Jednina},  {101, Broj::Jednina},
        {111, Broj::Mnozina}, {112, Broj::Mnozina},  {1002, Broj::Paukal}, {-1, Broj::Jednina},
    };
    for (const auto& [n, form] : cases)
        EXPECT_EQ(store::brojniOblik(n), form) << n;
    // 21 ends in 1, so the first form is chosen; 13 is in the teens, so the third.
    EXPECT_EQ(store::poBroju(21, "ček", "čeka", "čekova"), "ček");
    EXPECT_EQ(store::poBroju(13, "ček", "čeka", "čekova"), "čekova");
}

TEST(Dates, TypedDates) {
    struct Case {
        const char* typed;
        QDate date; // invalid: refused
        bool partial; // the start of a typed date (or the whole of one)
    };
    const QDate jan30(2026, 1, 30), jan3(2026, 1, 3);
    // Dots, slashes, dashes or no separator at all are accepted, and the year 26 reads as 2026.
    // Six or eight bare digits are day, month and year, while 3012026 with seven digits is refused
    // but is still a possible start. A day or month out of range is refused, and text too long or
    // with stray signs can never become a date.
    const Case cases[] = {
        {"30.01.2026.", jan30, true},  {"30.01.2026", jan30, true}, {"30012026", jan30, true},
        {"30.1.26", jan30, true},      {"3.1.2026", jan3, true},    {" 30/01/2026 ", jan30, true},
        {"30-1-2026", jan30, true},    {"300126", jan30, true},     {"29.02.2024.", {2024, 2, 29}, true},
        // never turned into another date
        {"29.02.2026", {}, true},      {"31.04.2026", {}, true},    {"32.01.2026", {}, true},
        {"30.13.2026", {}, true},      {"00.01.2026", {}, true},    {"3012026", {}, true},
        {"30.01.202", {}, true},       {"30.01", {}, true},         {"3", {}, true},
        {"", {}, true},                {"30.01.20261", {}, false},  {"300120261", {}, false},
        {"30..01.2026", {}, false},    {"30.01.2026..", {}, false}, {"abc", {}, false},
        {"30.01.2026x", {}, false},    {"1.2.3.4", {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        const std::optional<QDate> d = store::parseTypedDate(QString::fromUtf8(c.typed));
        EXPECT_EQ(d.has_value(), c.date.isValid());
        // The dates are compared only when both exist, so a wrong result fails on the first check
        // alone.
        if (d && c.date.isValid()) {
            EXPECT_EQ(*d, c.date);
        }
        EXPECT_EQ(store::canBecomeTypedDate(QString::fromUtf8(c.typed)), c.partial);
    }
}
