/*
 * Loads and summarizes the cheques of the due-date calendar. kalendarPeriod turns the chosen mode
 * into a range of days, and loadKalendar runs the select from kalendarSql with the firm and that
 * range bound. kalendarStatus, sumKalendar and the text helpers then turn the loaded rows into
 * what the window shows. kalendarFirme builds the firm list; its first entry carries 0, which the
 * select's :firma=0 test reads as every firm.
 */
#include "overview/kalendar.h"

#include "store/collation.h"
#include "store/database.h"
#include "store/format.h"

#include <cmath>

namespace overview {

const QStringList& kalendarPrikazi() {
    static const QStringList prikazi{QStringLiteral("Izabrani dan"), QStringLiteral("Narednih 7 dana"),
                                     QStringLiteral("Narednih 30 dana")};
    return prikazi;
}

// Both ends are included, so seven-day mode spans eight days: on 10 March it shows 10 to 17 March.
// A value outside the three modes falls through to the chosen day.
KalendarPeriod kalendarPeriod(KalendarPrikaz prikaz, const QDate& izabraniDan, const QDate& today) {
    switch (prikaz) {
    case KalendarPrikaz::Narednih7Dana:
        return {today, today.addDays(7)};
    case KalendarPrikaz::Narednih30Dana:
        return {today, today.addDays(30)};
    case KalendarPrikaz::IzabraniDan:
        break;
    }
    return {izabraniDan, izabraniDan};
}

// Besides the cheques due in the period, the select adds every unrealized cheque with vracen below
// 3 that fell due before :od. Such cheques stay listed whatever period is chosen, and
// kalendarStatus marks them Kasni. The filter appended for samoNerealizovani also removes realized
// cheques from the period part.
std::string kalendarSql(bool samoNerealizovani) {
    std::string sql =
        "select c.d_dospeca,c.ser_br,c.iznos,c.realizovano,coalesce(f.naziv,'') firma from cekovi c "
        "left join firme f on f.id=c.id_firme where (:firma=0 or c.id_firme=:firma) and "
        "((c.d_dospeca>=:od and c.d_dospeca<=:dodat) or (coalesce(c.realizovano,0)=0 and "
        "coalesce(c.vracen,0)<3 and c.d_dospeca<:od))";
    if (samoNerealizovani)
        sql += " and coalesce(c.realizovano,0)=0";
    sql += " order by c.d_dospeca,c.ser_br";
    return sql;
}

std::vector<KalendarCek> loadKalendar(store::Database& db, int idFirme, const KalendarPeriod& period,
                                      bool samoNerealizovani) {
    SQLite::Statement st(db.conn(), kalendarSql(samoNerealizovani));
    st.bind(":firma", idFirme);
    store::bindDate(st, ":od", period.od);
    store::bindDate(st, ":dodat", period.dodat);
    std::vector<KalendarCek> rows;
    // An empty result returns an empty list; column indexes are looked up only once a first row
    // exists.
    if (!st.executeStep())
        return rows;
    const int cDospece = st.getColumnIndex("d_dospeca"), cSerBr = st.getColumnIndex("ser_br"),
              cIznos = st.getColumnIndex("iznos"), cRealizovano = st.getColumnIndex("realizovano"),
              cFirma = st.getColumnIndex("firma");
    do {
        KalendarCek& c = rows.emplace_back();
        c.dospece = store::readDate(st.getColumn(cDospece));
        c.firma = QString::fromUtf8(st.getColumn(cFirma).getText());
        c.serBr = QString::fromUtf8(st.getColumn(cSerBr).getText());
        c.iznos = st.getColumn(cIznos).getDouble();
        c.realizovano = st.getColumn(cRealizovano).getDouble() != 0; // any non-zero value; null is false
    } while (st.executeStep());
    return rows;
}

KalendarStatus kalendarStatus(const KalendarCek& c, const QDate& today) {
    if (c.realizovano)
        return KalendarStatus::Realizovan;
    const store::DateTime danas = store::fromQDate(today);
    // Compared as numbers against the start of today, so only a due date on an earlier day is
    // late.
    if (c.dospece < danas)
        return KalendarStatus::Kasni;
    if (std::floor(c.dospece) == danas) // a time of day on today's date is still today
        return KalendarStatus::Danas;
    return KalendarStatus::Predstoji;
}

QString statusText(KalendarStatus s) {
    switch (s) {
    case KalendarStatus::Realizovan:
        return QStringLiteral("Realizovan");
    case KalendarStatus::Kasni:
        return QStringLiteral("Kasni");
    case KalendarStatus::Danas:
        return QStringLiteral("Danas");
    case KalendarStatus::Predstoji:
        break;
    }
    return QStringLiteral("Predstoji");
}

// Counts every listed row, realized or not, so the totals match the grid.
KalendarZbir sumKalendar(const std::vector<KalendarCek>& rows) {
    KalendarZbir z;
    for (const KalendarCek& c : rows) {
        ++z.broj;
        z.suma += c.iznos;
    }
    return z;
}

// The \r\n puts the count and the value on two lines of the label.
QString kalendarInfoText(const KalendarZbir& z, const QLocale& locale) {
    return QStringLiteral("Prikazano čekova: %1\r\nUkupna vrednost: %2 RSD")
        .arg(store::formatCount(z.broj, locale), store::formatAmount(z.suma, locale));
}

QString ukupnoCekovaText(const KalendarZbir& z) {
    return QStringLiteral("Ukupno čekova: ") + store::formatCount(z.broj);
}

QString ukupnaVrednostText(const KalendarZbir& z, const QLocale& locale) {
    return QStringLiteral("Ukupna vrednost: ") + store::formatAmount(z.suma, locale) + QStringLiteral(" RSD");
}

// "<sve firme>" goes in first and stays out of the sort, so it remains at the top with id 0.
std::vector<reg::ComboEntry> kalendarFirme(store::Database& db) {
    std::vector<reg::ComboEntry> out{{kSveFirme, 0}};
    SQLite::Statement st(db.conn(), "select id,naziv from firme order by id");
    while (st.executeStep())
        out.push_back({QString::fromUtf8(st.getColumn("naziv").getText()), st.getColumn("id").getInt()});
    // By name in the order of the Serbian alphabet (č after c, dž, lj, nj as letters), not by bytes.
    store::sortByName(out.begin() + 1, out.end());
    return out;
}

} // namespace overview
