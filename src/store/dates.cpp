/*
 * Converts between QDate and DateTime day counts, reads date columns stored as numbers or text,
 * and checks dates as a person types them. readDate picks dateFromNumber or dateFromText by the
 * column's type; both give a DateTime and return 0, the "no date" value, for anything they cannot
 * read. Dates are written through bindDate as toStored, the Julian form that dateFromNumber turns
 * back into a day count.
 */
#include "store/dates.h"

#include <QRegularExpression>
#include <SQLiteCpp/Column.h>
#include <SQLiteCpp/Statement.h>
#include <cmath>

namespace store {

namespace {
// Day zero of DateTime: fromQDate counts whole days from it, so the day after it is 1.
const QDate kEpoch(1899, 12, 30);
// Numbers above this are Julian day numbers; smaller ones are day counts.
constexpr double kJulianThreshold = 1721059.5;
} // namespace

DateTime fromQDate(const QDate& d) {
    // An invalid QDate becomes 0, the program's "no date", instead of a day count.
    if (!d.isValid())
        return 0;
    return static_cast<double>(kEpoch.daysTo(d));
}

QDate toQDate(DateTime t) {
    // floor drops the time of day and, for a negative value, moves to the earlier day rather than
    // toward zero.
    return kEpoch.addDays(static_cast<qint64>(std::floor(t)));
}

double toStored(const QDate& d) { return fromQDate(d) + kJulianOffset; }

DateTime dateFromNumber(double v) {
    // Values above the threshold are stored Julian numbers and lose the offset; smaller ones are
    // already day counts and pass unchanged.
    if (v > kJulianThreshold)
        return v - kJulianOffset;
    return v;
}

DateTime dateFromText(const QString& text) {
    static const QRegularExpression dateRe(
        QStringLiteral(R"(^\s*(\d{1,4})-(\d{1,2})-(\d{1,2})(?:[ T](.*))?$)"));
    static const QRegularExpression timeRe(
        QStringLiteral(R"(^\s*(\d{1,2}):(\d{1,2})(?::(\d{1,2})(?:\.(\d{1,3})\d*)?)?\s*$)"));

    // Fraction of a day from h:m[:s[.ms]]: "12:00" gives 43200000 / 86400000 = 0.5. Missing
    // seconds capture as empty text and read as 0.
    auto timeFraction = [](const QRegularExpressionMatch& m, bool* ok) -> double {
        const int h = m.captured(1).toInt(), mi = m.captured(2).toInt(), s = m.captured(3).toInt();
        QString msText = m.captured(4);
        // Pads the milliseconds on the right, so ".5" means 500 ms and not 5; digits past the
        // third are left out by the pattern.
        while (!msText.isEmpty() && msText.size() < 3)
            msText += '0';
        const int ms = msText.toInt();
        *ok = h < 24 && mi < 60 && s < 60;
        return (((h * 60.0 + mi) * 60.0 + s) * 1000.0 + ms) / 86400000.0;
    };

    if (const auto m = dateRe.match(text); m.hasMatch()) {
        const QDate d(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
        // A day the calendar lacks, such as month 13, gives 0 rather than a shifted date.
        if (!d.isValid())
            return 0;
        double frac = 0;
        if (m.hasCaptured(4) && !m.captured(4).trimmed().isEmpty()) {
            const auto t = timeRe.match(m.captured(4));
            bool ok = false;
            // The comma operator stores the fraction first and then tests ok; a time part that
            // does not match or is out of range makes the whole text 0.
            if (!t.hasMatch() || (frac = timeFraction(t, &ok), !ok))
                return 0;
        }
        return fromQDate(d) + frac;
    }
    // A time with no date gives only the fraction, a value below 1.
    if (const auto t = timeRe.match(text); t.hasMatch()) {
        bool ok = false;
        const double frac = timeFraction(t, &ok);
        return ok ? frac : 0;
    }
    return 0;
}

DateTime readDate(const SQLite::Column& c) {
    if (c.isInteger() || c.isFloat())
        return dateFromNumber(c.getDouble());
    if (c.isText())
        return dateFromText(QString::fromUtf8(c.getText()));
    return 0;
}

void bindDate(SQLite::Statement& st, const char* name, const QDate& d) { st.bind(name, toStored(d)); }

QString formatDate(DateTime t) { return formatDate(toQDate(t)); }
QString formatDate(const QDate& d) { return d.toString(QStringLiteral("dd.MM.yyyy.")); }

std::optional<QDate> parseTypedDate(const QString& text) {
    static const QRegularExpression withSeparators(
        QStringLiteral(R"(^(\d{1,2})[./-](\d{1,2})[./-](\d{4}|\d{2})\.?$)"));
    static const QRegularExpression digitsOnly(QStringLiteral(R"(^(\d{2})(\d{2})(\d{4}|\d{2})$)"));
    const QString t = text.trimmed();
    // The separated form is tried first, then the run of eight or six digits.
    QRegularExpressionMatch m = withSeparators.match(t);
    if (!m.hasMatch())
        m = digitsOnly.match(t);
    if (!m.hasMatch())
        return std::nullopt;
    int year = m.captured(3).toInt();
    // A two-digit year always lands in 2000–2099.
    if (m.capturedLength(3) == 2)
        year += 2000;
    const QDate d(year, m.captured(2).toInt(), m.captured(1).toInt());
    if (!d.isValid())
        return std::nullopt;
    return d;
}

bool canBecomeTypedDate(const QString& text) {
    static const QRegularExpression prefix(QStringLiteral(
        R"(^(\d{0,8}|\d{1,2}[./-](\d{0,2}|\d{1,2}[./-](\d{0,4}|\d{2}\.|\d{4}\.)))$)"));
    // An empty text matches as well, since the first alternative allows zero digits.
    return prefix.match(text.trimmed()).hasMatch();
}

} // namespace store
