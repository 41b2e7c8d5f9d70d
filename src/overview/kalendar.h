#pragma once
#include <QDate>
#include <QLocale>
#include <QString>
#include <QStringList>
#include <string>
#include <vector>

#include "register/entries.h"
#include "store/dates.h"

namespace store {
class Database;
}

namespace overview {

// The modes of the due-date calendar, in the order of its list.
enum class KalendarPrikaz { IzabraniDan = 0, Narednih7Dana = 1, Narednih30Dana = 2 };

// "Izabrani dan", "Narednih 7 dana", "Narednih 30 dana"
const QStringList& kalendarPrikazi();

// The shown period, both days included.
struct KalendarPeriod {
    QDate od;
    QDate dodat;
    bool operator==(const KalendarPeriod&) const = default;
};

// The chosen day alone, or today to today plus 7 or 30 days.
KalendarPeriod kalendarPeriod(KalendarPrikaz prikaz, const QDate& izabraniDan, const QDate& today);

// The select of the calendar (parameters :firma, :od, :dodat): the cheques due in the period
// and the unrealized ones due before it; with samoNerealizovani only unrealized ones.
std::string kalendarSql(bool samoNerealizovani);

// A listed cheque.
struct KalendarCek {
    store::DateTime dospece = 0;
    QString firma; // empty when the cheque has no firm
    QString serBr;
    double iznos = 0;
    bool realizovano = false;
};

// idFirme 0 means every firm.
std::vector<KalendarCek> loadKalendar(store::Database& db, int idFirme, const KalendarPeriod& period,
                                      bool samoNerealizovani);

// The status of a cheque, always judged against today (not against the shown period).
enum class KalendarStatus { Realizovan, Kasni, Danas, Predstoji };
KalendarStatus kalendarStatus(const KalendarCek& c, const QDate& today);
// "Realizovan", "Kasni", "Danas", "Predstoji"
QString statusText(KalendarStatus s);

// The count and the sum of the listed cheques.
struct KalendarZbir {
    int broj = 0;
    double suma = 0;
};
KalendarZbir sumKalendar(const std::vector<KalendarCek>& rows);

// "Prikazano čekova: N\r\nUkupna vrednost: S RSD"
QString kalendarInfoText(const KalendarZbir& z, const QLocale& locale = QLocale());
// "Ukupno čekova: N"
QString ukupnoCekovaText(const KalendarZbir& z);
// "Ukupna vrednost: S RSD"
QString ukupnaVrednostText(const KalendarZbir& z, const QLocale& locale = QLocale());

// "<sve firme>" carrying 0, then every firm by naziv with its id.
inline const QString kSveFirme = QStringLiteral("<sve firme>");
std::vector<reg::ComboEntry> kalendarFirme(store::Database& db);

} // namespace overview
