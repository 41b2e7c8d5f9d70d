#include "overview/dashboard.h"

#include "specs/povrati.h"
#include "store/collation.h"
#include "store/database.h"
#include "store/dates.h"
#include "store/format.h"

#include <SQLiteCpp/Statement.h>
#include <algorithm>
#include <cmath>

namespace overview {

// The firm list for the combo. The SQL orders by id only so the scan is stable; the final order
// comes from sortByName.
std::vector<reg::ComboEntry> dashboardFirms(store::Database& db) {
    SQLite::Statement st(db.conn(), "select id,naziv from firme order by id");
    std::vector<reg::ComboEntry> out;
    while (st.executeStep())
        out.push_back({QString::fromUtf8(st.getColumn("naziv").getText()), st.getColumn("id").getInt()});
    // By name in the order of the Serbian alphabet (č after c, dž, lj, nj as letters), not by bytes.
    store::sortByName(out.begin(), out.end());
    // An empty table still yields one entry. Its id -1 is not above zero, so dashboardSql and
    // dueBarsSql then add no firm condition.
    if (out.empty())
        out.push_back({QStringLiteral("<nema unetih firmi>"), -1});
    return out;
}

// Position of the remembered firm id in the list, else the first entry, or -1 for an empty list.
// Example: ids {4,2,7} with remembered 7 give 2; remembered 9 gives 0.
int dashboardFirmIndex(const std::vector<reg::ComboEntry>& firms, int remembered) {
    for (size_t i = 0; i < firms.size(); ++i)
        if (firms[i].id == remembered)
            return static_cast<int>(i);
    return firms.empty() ? -1 : 0;
}

std::string dashboardSql(int firmId) {
    // One pass over the firm's cheques (or all of them) gives every figure of the cheques; the
    // charges come from the returns, joined to their cheques. Each figure is what a separate
    // count or sum over the same condition gives; a sum over no rows is 0.
    const std::string firm = firmId > 0 ? "id_firme=" + std::to_string(firmId) : std::string();
    // With what = "1" a figure is a count, with "iznos" a sum of amounts. Example:
    // figure("vracen=1","1","vraceni") gives "coalesce(sum(case when vracen=1 then 1 else 0
    // end),0) as vraceni".
    auto figure = [](const std::string& cond, const char* what, const char* name) {
        return std::string("coalesce(sum(case when ") + cond + " then " + what + " else 0 end),0) as " + name;
    };
    // Unrealized cheques not closed (vracen 3 or 4) due by today + 7 days. There is no lower
    // bound, so the overdue ones are counted as well.
    const std::string due7 = "coalesce(realizovano,0)=0 and coalesce(vracen,0)<3 and d_dospeca<=:do7";
    const std::string period = "d_dospeca>=:periodod and d_dospeca<=:perioddo";
    // Cheques whose case is back at state 0 and unrealized, yet with at least one row in povrati:
    // put back into collection after a return.
    const std::string again = "vracen=0 and coalesce(realizovano,0)=0 and id in (select id_ceka from povrati)";
    std::string sql = "select " + figure(due7, "1", "nerealizovani7") + ", " +
                      figure(due7, "iznos", "suma_nerealizovanih7") + ", " + figure(period, "1", "period_cekovi") +
                      ", " + figure(period, "iznos", "period_vrednost") + ", " +
                      figure(period + " and coalesce(realizovano,0)=0", "1", "period_nerealizovani") + ", " +
                      figure(period + " and coalesce(realizovano,0)=0", "iznos", "period_suma_nerealizovani") +
                      ", " + figure(period + " and coalesce(realizovano,0)<>0", "1", "period_realizovani") + ", " +
                      figure(period + " and coalesce(realizovano,0)<>0", "iznos", "period_suma_realizovani") + ", " +
                      // Returned cheques, whatever their dates, by the state of their case.
                      figure("vracen=1", "1", "vraceni") + ", " + figure("vracen=1", "iznos", "suma_vracenih") + ", " +
                      figure(again, "1", "ponovo") + ", " + figure(again, "iznos", "suma_ponovo") + ", " +
                      figure("vracen=2", "1", "utuzeni") + ", " + figure("vracen=2", "iznos", "suma_utuzenih") + ", " +
                      figure("vracen=3", "1", "naplaceni") + ", " + figure("vracen=4", "1", "otpisani") + ",\n" +
                      // What the drawers of the open cases owe, amount and charges, in paras: the
                      // claim of the cheque page, the history and the printed lists.
                      "coalesce(sum(" + specs::claimParasSql("cekovi") + "),0) as za_naplatu_para,\n";
    // The charges of the open cases and of every return.
    const std::string joined = "from povrati P join cekovi C on C.id=P.id_ceka" + (firm.empty() ? "" : " and C." + firm);
    // Both charge figures are scalar subqueries, independent of the outer aggregate over cekovi.
    // They get the firm condition through the join in joined, not through the outer where.
    sql += "(select coalesce(sum(P.troskovi),0) " + joined + " where " + specs::claimableSql("C") +
           ") as troskovi_otvorenih, "
           "(select coalesce(sum(P.troskovi),0) " + joined + ") as troskovi\n"
           "from cekovi";
    // This filters only the outer pass; the subqueries above already carry the same firm
    // condition.
    if (!firm.empty())
        sql += " where " + firm;
    return sql;
}

// Binds :do7 as today + 7 and the period bounds as given, then copies each named column. An
// aggregate without group by returns one row, so the early return only leaves the zeroed defaults.
DashboardFigures loadDashboard(store::Database& db, int firmId, const QDate& today, const QDate& od,
                               const QDate& do_) {
    SQLite::Statement st(db.conn(), dashboardSql(firmId));
    store::bindDate(st, ":do7", today.addDays(7));
    store::bindDate(st, ":periodod", od);
    store::bindDate(st, ":perioddo", do_);
    DashboardFigures f;
    if (!st.executeStep())
        return f;
    f.nerealizovani7 = st.getColumn("nerealizovani7").getInt64();
    f.sumaNerealizovanih7 = st.getColumn("suma_nerealizovanih7").getDouble();
    f.periodCekovi = st.getColumn("period_cekovi").getInt64();
    f.periodVrednost = st.getColumn("period_vrednost").getDouble();
    f.periodNerealizovani = st.getColumn("period_nerealizovani").getInt64();
    f.periodSumaNerealizovani = st.getColumn("period_suma_nerealizovani").getDouble();
    f.periodRealizovani = st.getColumn("period_realizovani").getInt64();
    f.periodSumaRealizovani = st.getColumn("period_suma_realizovani").getDouble();
    f.vraceni = st.getColumn("vraceni").getInt64();
    f.sumaVracenih = st.getColumn("suma_vracenih").getDouble();
    f.ponovo = st.getColumn("ponovo").getInt64();
    f.sumaPonovo = st.getColumn("suma_ponovo").getDouble();
    f.utuzeni = st.getColumn("utuzeni").getInt64();
    f.sumaUtuzenih = st.getColumn("suma_utuzenih").getDouble();
    f.naplaceni = st.getColumn("naplaceni").getInt64();
    f.otpisani = st.getColumn("otpisani").getInt64();
    f.troskoviOtvorenih = st.getColumn("troskovi_otvorenih").getDouble();
    // The claim is summed in whole paras and divided here, e.g. 123456 paras become 1234.56.
    f.zaNaplatu = static_cast<double>(st.getColumn("za_naplatu_para").getInt64()) / 100.0;
    f.troskovi = st.getColumn("troskovi").getDouble();
    return f;
}

// An amount formatted by the locale with the currency appended.
QString money(double v, const QLocale& locale) { return store::formatAmount(v, locale) + QStringLiteral(" RSD"); }

// The first row is a heading with an empty value; the rest pair each label with a count, an amount
// or "count / amount".
std::vector<std::pair<QString, QString>> dashboardRows(const DashboardFigures& f, const QDate& od,
                                                       const QDate& do_, const QLocale& locale) {
    const QString dash = QStringLiteral(" \u2014 ");
    auto n = [&locale](long long v) { return store::formatCount(v, locale); };
    return {
        {QStringLiteral("Statistika za period ") + store::formatDate(od) + dash + store::formatDate(do_), QString()},
        {QStringLiteral("Čekovi u periodu"), n(f.periodCekovi)},
        {QStringLiteral("Vrednost čekova u periodu"), money(f.periodVrednost, locale)},
        {QStringLiteral("Nerealizovani u periodu"), n(f.periodNerealizovani)},
        {QStringLiteral("Realizovani u periodu"), n(f.periodRealizovani)},
        {QStringLiteral("Suma nerealizovanih u periodu"), money(f.periodSumaNerealizovani, locale)},
        {QStringLiteral("Suma realizovanih u periodu"), money(f.periodSumaRealizovani, locale)},
        {QStringLiteral("Nerealizovani čekovi") + dash + QStringLiteral("do narednih 7 dana"), n(f.nerealizovani7)},
        {QStringLiteral("Suma nerealizovanih čekova") + dash + QStringLiteral("do narednih 7 dana"),
         money(f.sumaNerealizovanih7, locale)},
        {QStringLiteral("Vraćeni čekovi") + dash + QStringLiteral("čekaju odluku"),
         n(f.vraceni) + QStringLiteral(" / ") + money(f.sumaVracenih, locale)},
        {QStringLiteral("Vraćeni čekovi") + dash + QStringLiteral("ponovo u naplati"),
         n(f.ponovo) + QStringLiteral(" / ") + money(f.sumaPonovo, locale)},
        {QStringLiteral("Čekovi na utuženju"), n(f.utuzeni) + QStringLiteral(" / ") + money(f.sumaUtuzenih, locale)},
        {QStringLiteral("Za naplatu od izdavalaca (iznos + troškovi)"),
         money(f.zaNaplatu, locale)},
        {QStringLiteral("Zatvoreni povrati") + dash + QStringLiteral("naplaćeni direktno / otpisani"),
         n(f.naplaceni) + QStringLiteral(" / ") + n(f.otpisani)},
        {QStringLiteral("Troškovi banke za sve povrate"), money(f.troskovi, locale)},
    };
}

// Counts firms, units and banks. For cheques it only asks whether any exist, so s.cekovi is 0 or
// 1.
FirstSteps loadFirstSteps(store::Database& db) {
    SQLite::Statement st(db.conn(), "select (select count(*) from firme),(select count(*) from radnje),"
                                    "(select count(*) from banke),exists (select 1 from cekovi)"); // never counts the cheques
    FirstSteps s;
    if (st.executeStep()) {
        s.firme = st.getColumn(0).getInt64();
        s.jedinice = st.getColumn(1).getInt64();
        s.banke = st.getColumn(2).getInt64();
        s.cekovi = st.getColumn(3).getInt64();
    }
    return s;
}

// Returns no rows once any cheque exists. Step 4 is never done, so it can show as next only after
// the first three are done.
std::vector<std::pair<QString, QString>> firstStepsRows(const FirstSteps& s) {
    if (s.cekovi > 0)
        return {};
    // The step and where it is done; the value says whether it is done or comes next.
    const std::pair<QString, bool> steps[] = {
        {QStringLiteral("1. Firma: „Firme/poslovne jedinice“ → gornji „Novi unos“"), s.firme > 0},
        {QStringLiteral("2. Jedinice: „Firme/poslovne jedinice“ → donji „Novi unos“"), s.jedinice > 0},
        {QStringLiteral("3. Banke: „Banke“ → „Novi unos“"), s.banke > 0},
        {QStringLiteral("4. Čekovi: „Čekovi građana“ → „Novi“ ili „Uvoz Excel“"), false},
    };
    std::vector<std::pair<QString, QString>> rows{
        {QStringLiteral("Prvi koraci (uputstvo: dugme „?“ gore desno)"), QString()}};
    // next stays true only while every earlier step is done, so only the first undone step gets
    // "sledeći korak". Later undone steps get no status. Example: firms done, units not, banks
    // done gives "urađeno", "sledeći korak", "urađeno", "".
    bool next = true;
    for (const auto& [step, done] : steps) {
        QString status;
        if (done)
            status = QStringLiteral("urađeno");
        else if (next)
            status = QStringLiteral("sledeći korak");
        next = next && done;
        rows.push_back({step, status});
    }
    return rows;
}

// The moment of the last refresh, as day.month.year. hours:minutes.
QString refreshedText(const QDateTime& when) {
    return QStringLiteral("Podaci su osveženi: ") + when.toString(QStringLiteral("dd.MM.yyyy. HH:mm"));
}

// The difference of d_dospeca and :danas, divided by 7 and cast to an integer, is the bucket. With
// :kraj bound 56 days ahead and a difference in days, the buckets run 0 to 7. Closed cheques
// (vracen 3 or 4) and realized ones are left out.
std::string dueBarsSql(int firmId) {
    // One grouped pass: week -1 holds what is overdue; weeks 0–7 what falls due from today on.
    std::string sql = "select case when d_dospeca<:danas then -1 else cast((d_dospeca-:danas)/7 as integer) end "
                      "as nedelja, coalesce(sum(iznos),0) as suma from cekovi where coalesce(realizovano,0)=0 "
                      "and coalesce(vracen,0)<3 "
                      "and d_dospeca<:kraj";
    if (firmId > 0)
        sql += " and id_firme=" + std::to_string(firmId);
    return sql + " group by nedelja";
}

// Everything overdue, however old, is added to one figure. The week < 8 guard keeps the index to
// 0–7 even if a row falls outside those buckets.
DueBars loadDueBars(store::Database& db, int firmId, const QDate& today) {
    SQLite::Statement st(db.conn(), dueBarsSql(firmId));
    store::bindDate(st, ":danas", today);
    store::bindDate(st, ":kraj", today.addDays(56));
    DueBars bars;
    while (st.executeStep()) {
        const int week = st.getColumn("nedelja").getInt();
        const double sum = st.getColumn("suma").getDouble();
        if (week < 0)
            bars.overdue += sum;
        else if (week < 8)
            bars.weeks[static_cast<size_t>(week)] += sum;
    }
    return bars;
}

QString checkFirstLine(SQLite::Database& conn, const char* pragma) {
    SQLite::Statement st(conn, pragma);
    QString text;
    if (st.executeStep())
        text = QString::fromUtf8(st.getColumn(0).getText());
    // Blanks and control characters off both ends; A–Z in lower case.
    qsizetype from = 0, to = text.size();
    while (from < to && text[from].unicode() <= 32)
        ++from;
    while (to > from && text[to - 1].unicode() <= 32)
        --to;
    text = text.mid(from, to - from);
    for (QChar& ch : text)
        if (ch >= QLatin1Char('A') && ch <= QLatin1Char('Z'))
            ch = QChar(ch.unicode() + 32);
    return text;
}

// integrity_check is the full check; quick_check below skips some of its work.
QString integrityFirstLine(SQLite::Database& conn) { return checkFirstLine(conn, "PRAGMA integrity_check"); }
QString integrityFirstLine(store::Database& db) { return integrityFirstLine(db.conn()); }
QString quickCheckFirstLine(store::Database& db) { return checkFirstLine(db.conn(), "PRAGMA quick_check"); }

// Cheques whose firm or bank row is missing, including a null id_firme or id_banke. A cheque
// missing both is counted twice.
long long orphanCount(SQLite::Database& conn) {
    SQLite::Statement st(conn,
                         "select (select count(*) from cekovi c left join firme f on f.id=c.id_firme where f.id is "
                         "null) + (select count(*) from cekovi c left join banke b on b.id=c.id_banke where b.id is "
                         "null) as orphani");
    // A select of scalar subqueries always yields one row, so the step result is not checked.
    st.executeStep();
    return st.getColumn("orphani").getInt64();
}
long long orphanCount(store::Database& db) { return orphanCount(db.conn()); }

// Rows in povrati and povrati_odluke whose cheque no longer exists, added together.
long long orphanReturnCount(SQLite::Database& conn) {
    SQLite::Statement st(conn,
                         "select (select count(*) from povrati p left join cekovi c on c.id=p.id_ceka where c.id is "
                         "null) + (select count(*) from povrati_odluke o left join cekovi c on c.id=o.id_ceka where "
                         "c.id is null)");
    st.executeStep();
    return st.getColumn(0).getInt64();
}
long long orphanReturnCount(store::Database& db) { return orphanReturnCount(db.conn()); }

// Takes every firm, with no firm filter. A cheque due before today counts as overdue; one due from
// today through today + days counts as due soon.
DueWarning loadDueWarning(store::Database& db, const QDate& today, int days) {
    // One pass over the unrealized cheques due up to the last day of the warning.
    SQLite::Statement st(
        db.conn(),
        "select coalesce(sum(case when d_dospeca<:danas then 1 else 0 end),0) as neizmireno, "
        "coalesce(sum(case when d_dospeca<:danas then iznos else 0 end),0) as suma_neizmireno, "
        "coalesce(sum(case when d_dospeca>=:danas then 1 else 0 end),0) as uskoro, "
        "coalesce(sum(case when d_dospeca>=:danas then iznos else 0 end),0) as suma_uskoro "
        "from cekovi where coalesce(realizovano,0)=0 and coalesce(vracen,0)<3 and d_dospeca<=:do");
    store::bindDate(st, ":danas", today);
    store::bindDate(st, ":do", today.addDays(days));
    DueWarning w;
    if (!st.executeStep())
        return w;
    w.neizmireno = st.getColumn("neizmireno").getInt64();
    w.sumaNeizmireno = st.getColumn("suma_neizmireno").getDouble();
    w.uskoro = st.getColumn("uskoro").getInt64();
    w.sumaUskoro = st.getColumn("suma_uskoro").getDouble();
    return w;
}

// Stays empty when neither figure is above zero. poBroju picks among three word forms by the
// number, as in the examples below.
QString dueWarningText(const DueWarning& w, int days, const QLocale& locale) {
    // "5 nerealizovanih čekova", "2 nerealizovana čeka", "1 nerealizovan ček".
    const auto cekovi = [&locale](long long n) {
        return store::formatCount(n, locale) + store::poBroju(n, QStringLiteral(" nerealizovan ček"),
                                                   QStringLiteral(" nerealizovana čeka"),
                                                   QStringLiteral(" nerealizovanih čekova"));
    };
    QString msg;
    if (w.neizmireno > 0)
        msg = store::poBroju(w.neizmireno, QStringLiteral("Istekao je "), QStringLiteral("Istekla su "),
                             QStringLiteral("Isteklo je ")) +
              cekovi(w.neizmireno) + QStringLiteral(" u ukupnom iznosu ") +
              store::formatAmount(w.sumaNeizmireno, locale) + QStringLiteral(" RSD.");
    if (w.uskoro > 0) {
        // A blank line, written as CRLF twice, separates the overdue sentence from the due-soon
        // one only when both are present.
        if (!msg.isEmpty())
            msg += QStringLiteral("\r\n\r\n");
        // The form of "day" follows days, and the count is put in through %1.
        msg += store::poBroju(days, QStringLiteral("U narednom %1 danu"), QStringLiteral("U naredna %1 dana"),
                              QStringLiteral("U narednih %1 dana"))
                   .arg(days) +
               store::poBroju(w.uskoro, QStringLiteral(" dospeva "), QStringLiteral(" dospevaju "),
                              QStringLiteral(" dospeva ")) +
               cekovi(w.uskoro) + QStringLiteral(" u ukupnom iznosu ") + store::formatAmount(w.sumaUskoro, locale) +
               QStringLiteral(" RSD.");
    }
    return msg;
}

// Returns the axis top, the step and the count of tick marks, which is one more than the steps.
// Zero, a negative or NaN gives the fixed axis {1000, 250, 5}.
AmountAxis amountAxis(double highest) {
    if (!(highest > 0))
        return {1000, 250, 5};
    // The smallest round step that covers the highest bar in at most five steps.
    const double magnitude = std::pow(10.0, std::floor(std::log10(highest / 5)));
    // If no multiplier fits, the step is ten times the magnitude. Example: 3700 gives magnitude
    // 100; 500, 1000, 1250 and 2500 all fall short, so the step is 1000 and the axis is {4000,
    // 1000, 5}. With 1200 the step is 250 and the axis is {1250, 250, 6}.
    double step = 10 * magnitude;
    for (const double m : {1.0, 2.0, 2.5, 5.0}) {
        if (m * magnitude * 5 >= highest) {
            step = m * magnitude;
            break;
        }
    }
    // Small highs give a magnitude below 1. For 3 the loop ends with 1.0 anyway, giving {3, 1, 4};
    // the clamp keeps any step from being below 1.
    step = std::max(step, 1.0); // whole dinars at least
    // The 1e-9 keeps an exact multiple from being rounded up by floating error. Example: highest
    // 1000 with step 200 gives 5 steps, not 6.
    const int steps = std::max(1, static_cast<int>(std::ceil(highest / step - 1e-9)));
    return {steps * step, step, steps + 1};
}

} // namespace overview
