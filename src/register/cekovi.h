#pragma once
#include <QDate>
#include <QLocale>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <stdexcept>
#include <vector>

#include "register/entries.h"
#include "store/dates.h"

namespace store {
class Database;
}

namespace reg {

// The item object of a cheque row: the cheque's columns plus the display texts firma and oznaka.
struct TCekovi {
    int id = 0;
    store::DateTime d_realizacije = 0; // 0 when null
    store::DateTime d_prijema = 0;
    store::DateTime d_dospeca = 0;
    double iznos = 0;
    int id_firme = 0;
    int id_spec = 0; // the specification it is on, 0 for none
    int id_radnje = -1;
    int id_banke = 0;
    QString ser_br;
    QString firma;
    QString oznaka; // a single blank when the unit has none
    QString br_rn;  // a single blank when empty
    bool realizovano = false;
    int vracen = 0;  // specs::Vracen: 1 returned by the bank and held, 2 in collection, …
    int povrata = 0; // how many times the bank returned it (the cheque lists only)
};

// The cheque-list filter as the controls stand. An id is set only when its combo has an
// entry above "<sve>" selected.
struct ChequeFilter {
    QString serBr; // contained in ser_br; % and _ act as wildcards
    std::optional<int> idFirme;
    std::optional<int> idRadnje;
    std::optional<int> idBanke;
    bool samoNerealizovani = true;
    bool samoVraceni = false; // only cheques the bank ever returned, whatever their due date
    QDate prijemOd, prijemDo;   // received, inclusive
    QDate dospeceOd, dospeceDo; // due, inclusive
};

// Which date ranges the filter applies: a serial typed finds its cheque whatever its dates, so
// with one neither range applies; the due-date range neither when only returned cheques are
// asked for (they wait for a decision whatever their due date).
bool usesReceivedRange(const ChequeFilter& f);
bool usesDueRange(const ChequeFilter& f);

// The select of the cheque page's list for a filter (parameters :ser_br when a serial is given,
// :dpOD, :dpDO and :ddOD, :ddDO when their ranges apply).
std::string chequePageSql(const ChequeFilter& f);
// Runs it: the rows in the query's order (latest due date first).
std::vector<TCekovi> loadCheques(store::Database& db, const ChequeFilter& f);
// Runs it and hands every row to onRow, in the query's order, without keeping the rows: the
// object handed over is reused for the next row. Rows of the same firm share one firma text,
// rows of the same unit one oznaka text; every blank oznaka and br_rn is the same " ".
void loadCheques(store::Database& db, const ChequeFilter& f,
                 const std::function<void(const TCekovi&)>& onRow);
// These cheques as the list shows them (with firma, oznaka and povrata), by id; a cheque no
// longer in the register is missing.
std::vector<TCekovi> loadChequesById(store::Database& db, const std::vector<int>& ids);

// The status text right after a load.
QString zeroSelectionSummary();
// "Broj selektovanih čekova = [s/n]       vrednost = [ … / … rsd ]       realizovano/nerealizovano = [ … / …
// ]"
QString chequeSelectionSummary(int selected, int rows, double realized, double unrealized, double total,
                               const QLocale& locale = QLocale());

// " Realizovano (DA) na dan dd.mm.yyyy." or " Realizovano (NE)".
QString realizedInfo(const TCekovi& c);

// Inserts the cheque (id_firme … br_rn), reads the new row back and fills c.id, c.firma and
// c.oznaka. One transaction.
void insertCheque(store::Database& db, TCekovi& c);
// A change refused because the cheque is no longer what the list showed: another program, a
// specification made meanwhile, … changed or deleted it. what() is the message for the person
// (UTF-8): which cheque, what changed, and that the list is to be refreshed and the change redone.
class StaleRow : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Writes the edited columns (id_firme … br_rn) of cheque c.id and reads firma and oznaka back
// into c. shown is the row as the list showed it (c.id == shown.id): in the same transaction the
// stored row is read again and, when it is gone or any column the list shows or the correction
// writes differs from shown (realized, put on or taken off a specification, returned, another
// amount, firm, unit, bank, date, serial or account), StaleRow is thrown and nothing is written.
void updateCheque(store::Database& db, const TCekovi& shown, TCekovi& c);

// Decimal ids joined by "," without blanks.
QString idList(const std::vector<int>& ids);
// Deletes the cheques shown (unrealized rows, as the list showed them): "DELETE from cekovi
// where id in (…)" and the cheques' rows of returns and decisions, in one transaction; nothing
// happens for an empty list. When any of them is now gone, realized, on a specification or of
// another amount than shown, StaleRow is thrown and nothing is deleted.
void deleteCheques(store::Database& db, const std::vector<TCekovi>& shown);
// How many of these cheques the bank ever returned (have rows in povrati).
int chequesWithReturns(store::Database& db, const std::vector<int>& ids);

// What deleting the selected rows (in list order) does: the ids to delete, their rows as given
// (for deleteCheques), and the realized cheques it refuses, named in one message.
struct ChequeDeletion {
    std::vector<int> ids;
    std::vector<TCekovi> rows;
    QStringList refusedSerials; // in list order
    QString refusal;            // empty when nothing is refused
};
ChequeDeletion planChequeDeletion(const std::vector<const TCekovi*>& selected);

// The one message for the realized cheques a deletion refuses: for one cheque
// "Ček sa ser.brojem: "S2" je realizovan, brisanje nije dozvoljeno!!!"; for more, their count
// and the first ten serial numbers.
QString deletionRefusalText(const QStringList& serials);

// The checks of the cheque dialog's OK, in their order.
enum class ChequeField { Firma, Banka, Iznos, SerBr, BrRn };
struct ChequeEntryInput {
    int firmIndex = -1; // selected index in the firm list (-1 none, 0 "<sve>")
    int bankIndex = -1;
    double iznos = 0;
    QString serBr;
    QString brRn;
};
struct ChequeCheckFailure {
    ChequeField field;
    QString message;
};
std::optional<ChequeCheckFailure> checkChequeEntry(const ChequeEntryInput& in, double limitMin,
                                                   double limitMax, const QLocale& locale = QLocale());

} // namespace reg
