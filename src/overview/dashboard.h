#pragma once
#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <QString>
#include <array>
#include <string>
#include <utility>
#include <vector>

#include "register/entries.h"

namespace store {
class Database;
}
namespace SQLite {
class Database;
}

namespace overview {

// The firms of the overview's list, by name ignoring case; "<nema unetih firmi>" (-1) alone
// when there is none.
std::vector<reg::ComboEntry> dashboardFirms(store::Database& db);

// The firm to select: the entry carrying `remembered`, else the first one.
int dashboardFirmIndex(const std::vector<reg::ComboEntry>& firms, int remembered);

// The one statement of the figures; a firm id of 0 or less means all firms.
std::string dashboardSql(int firmId);

struct DashboardFigures {
    long long nerealizovani7 = 0;
    double sumaNerealizovanih7 = 0;
    long long periodCekovi = 0;
    double periodVrednost = 0;
    long long periodNerealizovani = 0;
    double periodSumaNerealizovani = 0;
    long long periodRealizovani = 0;
    double periodSumaRealizovani = 0;
    long long vraceni = 0; // returned by the bank, held for a decision
    double sumaVracenih = 0;
    long long ponovo = 0; // returned and sent to collection again, not yet realized
    double sumaPonovo = 0;
    long long utuzeni = 0; // handed to collection
    double sumaUtuzenih = 0;
    long long naplaceni = 0; // paid to the firm directly
    long long otpisani = 0;  // written off
    // The open cases (specs::claimableSql: held, in collection, or sent again and not yet
    // realized): the bank's charges of their returns, and what their drawers owe (amounts and
    // charges).
    double troskoviOtvorenih = 0;
    double zaNaplatu = 0;
    double troskovi = 0;          // the bank's charges of every return
};

DashboardFigures loadDashboard(store::Database& db, int firmId, const QDate& today, const QDate& od,
                               const QDate& do_);

// The rows of the list: indicator and value (a returned row: count / sum).
std::vector<std::pair<QString, QString>> dashboardRows(const DashboardFigures& f, const QDate& od,
                                                       const QDate& do_, const QLocale& locale = QLocale());

// "#,##0.00 RSD"
QString money(double v, const QLocale& locale = QLocale());

// What the register holds of each kind, for the first steps of a new register.
struct FirstSteps {
    long long firme = 0, jedinice = 0, banke = 0;
    long long cekovi = 0; // 1 when there is any
};
FirstSteps loadFirstSteps(store::Database& db);
// The overview's guide while the register has no cheque: what to do first and where, in order
// (a firm, its units, the banks, then the cheques), each step marked done or the next one.
// Empty once a cheque is entered.
std::vector<std::pair<QString, QString>> firstStepsRows(const FirstSteps& s);

// "Podaci su osveženi: dd.mm.yyyy. hh:nn"
QString refreshedText(const QDateTime& when);

// What the due chart shows: the unrealized amount already overdue, then per week from today
// for eight weeks (week k: today + 7k up to today + 7k + 6).
struct DueBars {
    double overdue = 0;
    std::array<double, 8> weeks{};
};
// Its one grouped statement (parameters :danas, :kraj = today + 56 days).
std::string dueBarsSql(int firmId);

// The amount axis of the chart: from 0 to `top` in `ticks` - 1 round steps (1, 2, 2.5 or 5 times
// a power of ten), at least as high as the highest bar; 0 to 1.000 in steps of 250 when there is
// no bar at all.
struct AmountAxis {
    double top = 0;
    double step = 0;
    int ticks = 0;
};
AmountAxis amountAxis(double highest);
DueBars loadDueBars(store::Database& db, int firmId, const QDate& today);

// The automatic check at start-up: the first line of the integrity check (or of the quick
// check, which skips the indexes' agreement with their tables), trimmed and in lower case,
// and the cheques without a firm plus those without a bank. On the program's connection or
// on another one (the background check's).
QString integrityFirstLine(store::Database& db);
QString integrityFirstLine(SQLite::Database& conn);
QString quickCheckFirstLine(store::Database& db);
long long orphanCount(store::Database& db);
long long orphanCount(SQLite::Database& conn);
// Rows of returns and of decisions whose cheque is gone.
long long orphanReturnCount(store::Database& db);
long long orphanReturnCount(SQLite::Database& conn);

// The due warning: overdue (before today) and due soon (today up to today + days). Here, in the
// due chart and in "do narednih 7 dana" a cheque whose return case is closed (paid to the firm
// directly, written off) no longer counts as waiting.
struct DueWarning {
    long long neizmireno = 0;
    double sumaNeizmireno = 0;
    long long uskoro = 0;
    double sumaUskoro = 0;
};
DueWarning loadDueWarning(store::Database& db, const QDate& today, int days);
// Its message; empty when there is nothing to warn of.
QString dueWarningText(const DueWarning& w, int days, const QLocale& locale = QLocale());

} // namespace overview
