/*
 * Builds the "returns in a period" report from the database and turns it into template values, CSV
 * text and a saved file. loadReturnsPeriod runs one grouped query, which yields a line per bank
 * and reason with its count and sums already in whole paras. It sorts those lines by bank and then
 * reason, and walks them once to build the bank subtotals, the reason totals and the grand total.
 * returnsPeriodData and returnsPeriodCsv then walk the lines with one cursor shared by all the
 * banks. That cursor works only because the lines come grouped by bank, in the same order as
 * r.banks.
 */
#include "reports/povratiperiod.h"

#include "exchange/exportcommon.h"
#include "exchange/exports.h"
#include "specs/povrati.h"
#include "store/database.h"
#include "store/collation.h"
#include "store/dates.h"
#include "store/format.h"

#include <QSaveFile>
#include <SQLiteCpp/Statement.h>
#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>

namespace reports {

namespace {

// Amounts are added up as whole paras; a double holds such a sum exactly.
long long paras(double v) {
    // Rounds to the nearest para, which absorbs the float error of the multiplication: 12.34 * 100
    // gives 1233.999…, and llround turns that into 1234.
    return std::llround(v * 100);
}
double fromParas(long long p) {
    // 1234 paras become the double nearest to 12.34.
    return static_cast<double>(p) / 100;
}

// One grouped statement: the lines per bank and reason with their counts and sums in paras.
// The firm's condition goes in only when a firm is chosen.
std::string returnsPeriodSql(bool oneFirm) {
    // Each row's amount is turned into whole paras before it is summed, so the sums are exact
    // integers. A null amount counts as 0. A null or blank bank or reason name is replaced by a
    // bound placeholder, so all such rows fall into one group. The inner join keeps only returns
    // whose cheque exists, and the left join keeps cheques that have no bank. The date range is
    // half-open.
    std::string sql = "select coalesce(nullif(trim(B.naziv),''),:nepoznata) as naziv_banke,\n"
                      "coalesce(nullif(trim(P.razlog),''),:bez_razloga) as naziv_razloga,\n"
                      "count(*) as broj,\n"
                      "sum(cast(round(coalesce(C.iznos,0)*100) as integer)) as iznos_para,\n"
                      "sum(cast(round(coalesce(P.troskovi,0)*100) as integer)) as troskovi_para,\n"
                      "sum(" + specs::returnClaimParasSql("P", "C") + ") as za_naplatu_para\n"
                      "from povrati P join cekovi C on C.id=P.id_ceka\n"
                      "left join banke B on B.id=C.id_banke\n"
                      "where P.datum>=:od and P.datum<:posle\n";
    // The same flag decides both this clause and the binding of :firma in loadReturnsPeriod, so
    // the parameter is bound exactly when it is present.
    if (oneFirm)
        sql += "and C.id_firme=:firma\n";
    // The lines are put in the alphabet's order by the program (store::serbianSortKey).
    sql += "group by naziv_banke,naziv_razloga";
    // The grouping is by the names after the placeholders are applied, so "nepoznata banka"
    // gathers both the null and the blank bank names.
    return sql;
}

std::string utf8(const QString& s) {
    // QString::toStdString yields UTF-8, which is what the template data and the CSV hold.
    return s.toStdString();
}
std::string amountText(long long p) {
    // Goes from paras to money, so a sum and a line print the same way.
    return utf8(store::formatAmount(fromParas(p)));
}

// broj, iznos, troskovi and za_naplatu, each under the prefix.
void setFigures(Data& d, const std::string& prefix, long long broj, double iznos, double troskovi,
                double zaNaplatu) {
    // Each amount is rounded to paras before formatting, so the text shows exactly the figure the
    // totals were built from.
    d.set(prefix + "broj", std::to_string(broj));
    d.set(prefix + "iznos", amountText(paras(iznos)));
    d.set(prefix + "troskovi", amountText(paras(troskovi)));
    d.set(prefix + "za_naplatu", amountText(paras(zaNaplatu)));
}

// One template reason row, used both for a bank's own lines and for the per-reason totals across
// banks.
Data reasonRow(const QString& razlog, long long broj, double iznos, double troskovi, double zaNaplatu) {
    Data row{Data::type::object};
    row.set("razlog", utf8(razlog));
    setFigures(row, "", broj, iznos, troskovi, zaNaplatu);
    return row;
}

} // namespace

QString returnsPeriodTitle() {
    return QStringLiteral("Povrati u periodu");
}

ReturnsPeriod loadReturnsPeriod(store::Database& db, std::optional<int> idFirme, const QDate& od,
                                const QDate& do_) {
    // None, 0 or a negative id all mean every firm.
    const bool oneFirm = idFirme && *idFirme > 0;
    SQLite::Statement st = db.query(returnsPeriodSql(oneFirm));
    st.bind(":nepoznata", "nepoznata banka");
    st.bind(":bez_razloga", "bez razloga");
    // Whole days: from the start of od to the start of the day after do_.
    store::bindDate(st, ":od", od);
    // The upper bound is the day after do_ and is exclusive, so a period ending on day D keeps
    // every return dated D.
    store::bindDate(st, ":posle", do_.addDays(1));
    if (oneFirm)
        st.bind(":firma", *idFirme);

    ReturnsPeriod r;
    // Integer sums in paras. bankSums and reasonSums are kept parallel by index to r.banks and
    // r.reasons.
    struct Sum {
        long long broj = 0, iznos = 0, troskovi = 0, zaNaplatu = 0;
        void add(long long b, long long i, long long t, long long z) {
            broj += b;
            iznos += i;
            troskovi += t;
            zaNaplatu += z;
        }
    };
    // Keeps the integer paras next to the line and computes each sort key once per row, not once
    // per comparison.
    struct Read {
        ReturnsPeriodLine line;
        long long iznos, troskovi, zaNaplatu; // paras
        QByteArray bankKey, reasonKey;
    };
    std::vector<Read> read;
    while (st.executeStep()) {
        Read x;
        x.line.banka = QString::fromStdString(st.getColumn("naziv_banke").getString());
        x.line.razlog = QString::fromStdString(st.getColumn("naziv_razloga").getString());
        x.line.broj = st.getColumn("broj").getInt64();
        x.iznos = st.getColumn("iznos_para").getInt64();
        x.troskovi = st.getColumn("troskovi_para").getInt64();
        x.zaNaplatu = st.getColumn("za_naplatu_para").getInt64();
        x.line.iznos = fromParas(x.iznos);
        x.line.troskovi = fromParas(x.troskovi);
        x.line.zaNaplatu = fromParas(x.zaNaplatu);
        x.bankKey = store::serbianSortKey(x.line.banka);
        x.reasonKey = store::serbianSortKey(x.line.razlog);
        read.push_back(std::move(x));
    }
    // The banks, and the reasons of each bank, in the alphabet's order.
    std::sort(read.begin(), read.end(), [](const Read& a, const Read& b) {
        return a.bankKey != b.bankKey ? a.bankKey < b.bankKey : a.reasonKey < b.reasonKey;
    });

    std::vector<Sum> bankSums, reasonSums;
    Sum total;
    for (Read& x : read) {
        ReturnsPeriodLine& line = x.line;
        // The lines come by bank: a new name starts the next bank.
        if (r.banks.empty() || r.banks.back().banka != line.banka) {
            r.banks.push_back({line.banka});
            bankSums.emplace_back();
        }
        bankSums.back().add(line.broj, x.iznos, x.troskovi, x.zaNaplatu);

        // This is a linear search over the reasons seen so far, so r.reasons lists them in order
        // of first appearance. Example: lines A/x, A/y, B/x give the reasons x, y, where x sums
        // both the A and the B line.
        const auto reason =
            std::find_if(r.reasons.begin(), r.reasons.end(),
                         [&](const ReturnsPeriodReason& y) { return y.razlog == line.razlog; });
        if (reason == r.reasons.end()) {
            r.reasons.push_back({line.razlog});
            reasonSums.emplace_back();
            reasonSums.back().add(line.broj, x.iznos, x.troskovi, x.zaNaplatu);
        } else {
            // The iterator's distance from the start is the reason's index in reasonSums, because
            // both vectors grew together.
            reasonSums[static_cast<size_t>(reason - r.reasons.begin())].add(line.broj, x.iznos, x.troskovi,
                                                                            x.zaNaplatu);
        }
        total.add(line.broj, x.iznos, x.troskovi, x.zaNaplatu);
        r.lines.push_back(std::move(line));
    }

    // Converts the integer subtotals back to money once, after all the adding is done.
    for (size_t i = 0; i < r.banks.size(); ++i) {
        r.banks[i].broj = bankSums[i].broj;
        r.banks[i].iznos = fromParas(bankSums[i].iznos);
        r.banks[i].troskovi = fromParas(bankSums[i].troskovi);
        r.banks[i].zaNaplatu = fromParas(bankSums[i].zaNaplatu);
    }
    for (size_t i = 0; i < r.reasons.size(); ++i) {
        r.reasons[i].broj = reasonSums[i].broj;
        r.reasons[i].iznos = fromParas(reasonSums[i].iznos);
        r.reasons[i].troskovi = fromParas(reasonSums[i].troskovi);
        r.reasons[i].zaNaplatu = fromParas(reasonSums[i].zaNaplatu);
    }
    // The reasons are sorted only after their sums are copied in. Sorting earlier would break the
    // index link with reasonSums.
    std::sort(r.reasons.begin(), r.reasons.end(),
              [](const ReturnsPeriodReason& a, const ReturnsPeriodReason& b) {
                  return store::serbianLess(a.razlog, b.razlog);
              });
    r.total = {total.broj, fromParas(total.iznos), fromParas(total.troskovi), fromParas(total.zaNaplatu)};
    return r;
}

Data returnsPeriodData(const ReturnsPeriod& r, std::optional<QString> firma, const QDate& od,
                       const QDate& do_, const QDate& today) {
    Data d{Data::type::object};
    d.set("naslov", utf8(returnsPeriodTitle()));
    d.set("danas", utf8(store::formatDate(today)));
    d.set("period", utf8(QStringLiteral("od %1 do %2").arg(store::formatDate(od), store::formatDate(do_))));
    d.set("firma", utf8(firma ? *firma : QStringLiteral("Sve firme")));
    // Lets the template tell an empty period apart from one with lines.
    d.set("prazno", Data(r.empty() ? Data::type::bool_true : Data::type::bool_false));

    Data banks{Data::type::list};
    size_t next = 0;
    for (const ReturnsPeriodBank& b : r.banks) {
        Data bank{Data::type::object};
        bank.set("naziv", utf8(b.banka));
        Data reasons{Data::type::list};
        for (; next < r.lines.size() && r.lines[next].banka == b.banka; ++next) {
            const ReturnsPeriodLine& l = r.lines[next];
            reasons.push_back(reasonRow(l.razlog, l.broj, l.iznos, l.troskovi, l.zaNaplatu));
        }
        bank.set("razlozi", reasons);
        // A bank's subtotal sits under the ukupno_ prefix, the same names the grand totals use at
        // the top level.
        setFigures(bank, "ukupno_", b.broj, b.iznos, b.troskovi, b.zaNaplatu);
        banks.push_back(bank);
    }
    d.set("banke", banks);

    Data reasons{Data::type::list};
    for (const ReturnsPeriodReason& x : r.reasons)
        reasons.push_back(reasonRow(x.razlog, x.broj, x.iznos, x.troskovi, x.zaNaplatu));
    d.set("po_razlozima", reasons);
    setFigures(d, "ukupno_", r.total.broj, r.total.iznos, r.total.troskovi, r.total.zaNaplatu);
    return d;
}

QByteArray returnsPeriodCsv(const ReturnsPeriod& r, const QLocale& locale) {
    const exchange::detail::AmountFormatter amounts(locale);
    // The UTF-8 byte-order mark and the header row come first, with every line ended by CR LF.
    std::string out = "\xEF\xBB\xBF"
                      "sep=;\r\n"
                      "Banka;Razlog;Broj čekova;Iznos;Troškovi;Za naplatu\r\n";
    // Writes one CSV line. The count and the amounts are quoted, so a separator the locale puts
    // inside a number stays within its field. Amounts are rounded to paras first.
    const auto line = [&](const QString& banka, const QString& razlog, long long broj, double iznos,
                          double troskovi, double zaNaplatu) {
        const long long i = paras(iznos), t = paras(troskovi), z = paras(zaNaplatu);
        out += exchange::csvPolje(utf8(banka));
        out += ';';
        out += exchange::csvPolje(utf8(razlog));
        out += ";\"";
        exchange::detail::appendInt(out, broj);
        out += "\";\"";
        amounts.append(out, fromParas(i));
        out += "\";\"";
        amounts.append(out, fromParas(t));
        out += "\";\"";
        amounts.append(out, fromParas(z));
        out += "\"\r\n";
    };

    // Uses the same bank cursor as returnsPeriodData, and relies on the same grouping of the
    // lines.
    size_t next = 0;
    for (const ReturnsPeriodBank& b : r.banks) {
        for (; next < r.lines.size() && r.lines[next].banka == b.banka; ++next) {
            const ReturnsPeriodLine& l = r.lines[next];
            line(l.banka, l.razlog, l.broj, l.iznos, l.troskovi, l.zaNaplatu);
        }
        // A bank's subtotal line follows its last reason line.
        line(b.banka, QStringLiteral("Ukupno za banku"), b.broj, b.iznos, b.troskovi, b.zaNaplatu);
    }
    for (const ReturnsPeriodReason& x : r.reasons)
        line(QStringLiteral("Sve banke"), x.razlog, x.broj, x.iznos, x.troskovi, x.zaNaplatu);
    // The grand total line has an empty reason field.
    line(QStringLiteral("Ukupno"), QString(), r.total.broj, r.total.iznos, r.total.troskovi,
         r.total.zaNaplatu);
    return QByteArray::fromStdString(out);
}

void saveReturnsPeriodCsv(const QByteArray& bytes, const QString& path) {
    try {
        // Written under a temporary name and put in place by the commit; dropped otherwise.
        QSaveFile f(path);
        exchange::detail::openTarget(f);
        const qint64 n = bytes.size();
        exchange::detail::writeAll(f, bytes.constData(), n);
        exchange::detail::commitTarget(f, n);
    } catch (const std::runtime_error& e) {
        // The message is rebuilt with a Serbian heading on its own CR LF line, followed by the
        // original reason.
        throw std::runtime_error(std::string("CSV fajl nije moguće sačuvati:\r\n") + e.what());
    }
}

} // namespace reports
