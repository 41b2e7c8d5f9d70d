// "Povrati u periodu": the cheques the collecting bank sent back within a period, counted per
// drawee bank and reason, with each bank's subtotal, the totals per reason across the banks and
// the grand total; printed through its template and written as a CSV file for Excel.
//
// Every return (a povrati row) counts once: a cheque returned twice in the period counts twice,
// with its amount each time. What is still to be claimed ("Za naplatu") is each return's share
// of its cheque's claim (specs::returnClaimParasSql): nothing for a closed case, the return's
// charges for an open one and, with the cheque's latest return only, its amount, so that no
// cheque is claimed twice. Sums are kept in whole paras, so the totals agree with the lines to
// the para.
#pragma once
#include <QByteArray>
#include <QDate>
#include <QLocale>
#include <QString>
#include <kainjow/mustache.hpp>
#include <optional>
#include <vector>

namespace store {
class Database;
}

namespace reports {

using Data = kainjow::mustache::data;

inline constexpr const char* kReturnsPeriodTemplate = "povrati-u-periodu.html";

// "Povrati u periodu"
QString returnsPeriodTitle();

// The returns of one drawee bank for one reason. A bank missing from the register (or without a
// name) is "nepoznata banka", an empty reason "bez razloga".
struct ReturnsPeriodLine {
    QString banka;
    QString razlog;
    long long broj = 0;  // returned cheques
    double iznos = 0;    // their amounts
    double troskovi = 0; // the bank's charges on them
    double zaNaplatu = 0; // what their drawers still owe for them
};

// A bank's subtotal.
struct ReturnsPeriodBank {
    QString banka;
    long long broj = 0;
    double iznos = 0;
    double troskovi = 0;
    double zaNaplatu = 0;
};

// One reason across all the banks.
struct ReturnsPeriodReason {
    QString razlog;
    long long broj = 0;
    double iznos = 0;
    double troskovi = 0;
    double zaNaplatu = 0;
};

struct ReturnsPeriodTotal {
    long long broj = 0;
    double iznos = 0;
    double troskovi = 0;
    double zaNaplatu = 0;
};

struct ReturnsPeriod {
    std::vector<ReturnsPeriodLine> lines;     // by bank name, then reason
    std::vector<ReturnsPeriodBank> banks;     // in the order of the lines
    std::vector<ReturnsPeriodReason> reasons; // by reason, in the same order as the lines' reasons
    ReturnsPeriodTotal total;
    bool empty() const { return lines.empty(); }
};

// The returns dated od to do_, both days whole, of the cheques still in the register; only the
// cheques of firm idFirme when it is greater than 0 (none, 0 or less: every firm, as the
// exports take it). Names are ordered as SQLite's "collate nocase" orders them (the letters A-Z
// without regard to case), names differing only in case as stored.
ReturnsPeriod loadReturnsPeriod(store::Database& db, std::optional<int> idFirme, const QDate& od,
                                const QDate& do_);

// The template's values: naslov, danas, period ("od 01.03.2024. do 31.03.2024."), firma (its
// name, none: "Sve firme"), prazno; banke (naziv, razlozi, ukupno_*), po_razlozima and the grand
// totals ukupno_broj, ukupno_iznos, ukupno_troskovi, ukupno_za_naplatu. A reason row holds
// razlog, broj, iznos, troskovi and za_naplatu (what is still claimed). Amounts are formatted.
Data returnsPeriodData(const ReturnsPeriod& r, std::optional<QString> firma, const QDate& od,
                       const QDate& do_, const QDate& today);

// The same figures for Excel: the UTF-8 mark, "sep=;", the header, a line per bank and reason,
// the bank's "Ukupno za banku" after its lines, a "Sve banke" line per reason and the closing
// "Ukupno". Fields quoted, lines ended by CR LF, amounts with the locale's separators.
QByteArray returnsPeriodCsv(const ReturnsPeriod& r, const QLocale& locale = QLocale());

// Writes the bytes under a temporary name beside path and puts them in place only when all of
// them are written; a failure leaves whatever was at path as it was. Throws std::runtime_error
// whose message is whole as it is meant for the person: "CSV fajl nije moguće sačuvati:", the
// file and the reason, on lines of their own.
void saveReturnsPeriodCsv(const QByteArray& bytes, const QString& path);

} // namespace reports
