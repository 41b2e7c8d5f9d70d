#pragma once
#include <QDate>
#include <QLocale>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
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
    int id_spec = 0; // filled only in a specification's cheque list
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

// The select of the cheque list (parameters :ser_br when a serial is given, :dpOD, :dpDO,
// and :ddOD, :ddDO unless only returned cheques are asked for).
std::string chequeListSql(const ChequeFilter& f);
// Runs it: the rows in the query's order (latest due date first).
std::vector<TCekovi> loadCheques(store::Database& db, const ChequeFilter& f);
// Runs it and hands every row to onRow, in the query's order, without keeping the rows: the
// object handed over is reused for the next row. Rows of the same firm share one firma text,
// rows of the same unit one oznaka text; every blank oznaka and br_rn is the same " ".
void loadCheques(store::Database& db, const ChequeFilter& f,
                 const std::function<void(const TCekovi&)>& onRow);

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
// Writes the edited columns of cheque c.id and reads firma and oznaka back into c.
void updateCheque(store::Database& db, TCekovi& c);

// Decimal ids joined by "," without blanks.
QString idList(const std::vector<int>& ids);
// "DELETE from cekovi where id in (…)" and the cheques' rows of returns and decisions, in one
// transaction; nothing happens for an empty list.
void deleteCheques(store::Database& db, const std::vector<int>& ids);
// How many of these cheques the bank ever returned (have rows in povrati).
int chequesWithReturns(store::Database& db, const std::vector<int>& ids);

// What deleting the selected rows (in list order) does: the ids to delete and one refusal
// message per realized cheque.
struct ChequeDeletion {
    std::vector<int> ids;
    QStringList refusals;
};
ChequeDeletion planChequeDeletion(const std::vector<const TCekovi*>& selected);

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
