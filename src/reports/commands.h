// What each printed document reads from the register, and the values its template sees.
//
// Every command names its rows by an id list taken from the list's selection, in list order;
// the ids come from the program's own lists and are written into the statement as decimal
// integers. Dates and amounts reach the templates already formatted ("dd.mm.yyyy.",
// "#,##0.00"); the totals a template prints are computed here.
#pragma once
#include <QDate>
#include <QString>
#include <kainjow/mustache.hpp>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "reports/rowset.h"
#include "specs/speclist.h"
#include "store/dates.h"

namespace store {
class Database;
}

namespace reports {

// Template files, beside the executable.
inline constexpr const char* kSpecTemplate = "spec.html";
inline constexpr const char* kSummaryTemplate = "zbirna-spec.html";
inline constexpr const char* kOrderTemplate = "nalog_prenos.html";
inline constexpr const char* kRecapTemplate = "zbirna-spec-po-jedinicama.html";
inline constexpr const char* kChequeListTemplate = "spec-cekova-lista.html";
inline constexpr const char* kReturnedTemplate = "vraceni-cekovi.html";

// The report titles.
QString specTitle();                // "Specifikacija cekova"
QString summaryTitle();             // "Zbirna specifikacija čekova"
QString ordersTitle();              // "Virmani"
QString receivedRecapTitle();       // "Rekapitulacija čekova po prodavnicama"
QString realizedRecapTitle();       // "Rekapitulacija realizovanih čekova po prodavnicama"
QString chequeListTitle();          // "Lista unetih čekova"
QString returnedListTitle();        // "Lista vraćenih čekova"

// "12,13,20": the ids as decimal numbers joined by "," without spaces.
std::string idList(const std::vector<int>& ids);

// The specification filter as one line of conditions (" and ID_FIRME=3 and ID_PRIJEMNO=7").
std::string specFilterLine(const specs::SpecFilter& f);

// The statements, line by line as the program has always built them.
std::string specReportSql(const std::vector<int>& specIds, const specs::SpecFilter& f, bool withChequeCount);
inline constexpr const char* kSpecChequesSql =
    "select *,(select oznaka from radnje where id=CEK.id_radnje) as OZNAKA from cekovi CEK where cek.id_spec=:id";
std::string ordersSql(const std::vector<int>& specIds, const specs::SpecFilter& f);
inline constexpr const char* kFirmSql = "select * from firme where id=:id";
std::string receivedRecapSql(const std::vector<int>& chequeIds);
std::string realizedRecapSql(const std::vector<int>& specIds);
// The printed cheque list: the chosen cheques received in the period, with their unit's mark,
// by unit.
std::string printedChequesSql(const std::vector<int>& chequeIds);

// "za primljene čekove (datum prijema) od 01.03.2024 do 31.03.2024"
QString receivedPeriodText(const QDate& from, const QDate& to);
// "za realizovane čekove - sa datumom prometa od … do …"
QString realizedPeriodText(const QDate& from, const QDate& to);

// The values of each template. `today` is printed as the date of the document.
// The specification must have its firm chosen (f.idFirme); the summary also its collecting bank.
Data specReportData(store::Database& db, const std::vector<int>& specIds, const specs::SpecFilter& f,
                    const QDate& today);
Data summaryReportData(store::Database& db, const std::vector<int>& specIds, const specs::SpecFilter& f,
                       const QDate& today);
Data receivedRecapData(store::Database& db, int idFirme, const std::vector<int>& chequeIds, const QDate& from,
                       const QDate& to, const QDate& today);
Data realizedRecapData(store::Database& db, int idFirme, const std::vector<int>& specIds, const QDate& specFrom,
                       const QDate& specTo, const QDate& today);
// Without a firm (the filter on "<sve>"), the cheques of every firm in one list, the heading's
// firm left out.
// used: the names the template prints (templateNames); the other columns are left empty.
ReportValues chequeListValues(store::Database& db, std::optional<int> idFirme, const std::vector<int>& chequeIds,
                              const QDate& from, const QDate& to, const QDate& today,
                              const std::optional<std::set<std::string>>& used = std::nullopt);
// The same values with the cheques among them.
Data chequeListData(store::Database& db, std::optional<int> idFirme, const std::vector<int>& chequeIds,
                    const QDate& from, const QDate& to, const QDate& today);

// The selected cheques that the bank ever returned, each with its last return, its original due
// date (as the first return found it), the charges of all its returns and what the drawer owes.
std::string returnedListSql(const std::vector<int>& chequeIds);
Data returnedListData(store::Database& db, const std::vector<int>& chequeIds, const QDate& today);

// One row of the order statement, as the payment orders use it.
struct OrderRow {
    int id = 0;
    int br = 0;
    double vrednost = 0;
    store::DateTime datum = 0;
    store::DateTime dospece = 0;
    QString firma, oznaka, fadresa, brRn, mesto;
    QString trasat, bmesto, bbrRn;
    QString pmMesto, pmBrRn, pmBanka;
    Data values; // every column of the row, formatted for the template
};
std::vector<OrderRow> loadOrders(store::Database& db, const std::vector<int>& specIds, const specs::SpecFilter& f);
// The laser order template's values: the orders, the purpose (svrha) and whether the reference
// object is shown (poziv_o).
Data ordersData(const std::vector<OrderRow>& rows, const QString& svrha, bool pozivO, const QDate& today);

} // namespace reports
