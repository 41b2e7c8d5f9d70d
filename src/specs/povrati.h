// Cheques the collecting bank sent back unpaid: recording a return, the decisions on a returned
// cheque, and its history.
#pragma once
#include <QDate>
#include <QString>
#include <QStringList>
#include <string>
#include <vector>

#include "store/dates.h"

namespace store {
class Database;
}

namespace specs {

// cekovi.vracen. A cheque that was returned and sent to collection again is back at Ne (the
// run may take it); its rows in povrati tell it apart from a cheque never returned.
// NaplacenDirektno (the drawer paid the firm) and Otpisan (written off) close the case;
// "Ponovo otvoren" puts such a case back to Vracen.
enum class Vracen { Ne = 0, Vracen = 1, Utuzen = 2, NaplacenDirektno = 3, Otpisan = 4 };

// The state as a word: "vraćen", "utužen", "naplaćen direktno", "otpisan"; Ne gives
// "ponovo u naplati".
QString stanjeText(int vracen);

// The cheque list's VRAĆEN cell of a cheque with `povrata` returns: "" for a cheque never
// returned, else a short word of its state and the count: "vraćen 2×" (held, or realized
// through a later specification), "u naplati 1×" (sent to collection again), "utužen 1×",
// "naplaćen 1×" (paid to the firm directly), "otpisan 1×".
QString vracenText(int vracen, int povrata, bool realizovano);

// The reasons offered in the return dialog; any other text may be typed.
QStringList returnReasons();

// What the person enters for a return. troskovi are the bank's charges for the whole return.
struct Povrat {
    QDate datum;
    QString razlog;
    double troskovi = 0;
    QString napomena;
};

// The charges of a return split across its n cheques to the para: equal shares, the first
// cheques take the odd paras, and the shares add up to the total exactly.
std::vector<double> splitCharges(double total, int n);

// One row of povrati: one cheque in one return. troskovi is this cheque's share of the
// return's charges; d_dospeca the cheque's due date when it was returned.
struct PovratRow {
    int id = 0;
    int idCeka = 0;
    int idSpec = 0;
    int brSpec = 0;
    store::DateTime datum = 0;
    QString razlog;
    double troskovi = 0;
    QString napomena;
    store::DateTime dDospeca = 0;
};

// Records that the bank returned these cheques of specification idSpec. One transaction: a
// povrati row per cheque (with the specification's id and number, the cheque's due date and
// its share of the charges), the cheques taken off the specification (on none, unrealized) and
// held (vracen=1), the specification's value lowered by their amounts. Cheques that are not on
// idSpec are left alone. Returns the sum taken off.
double recordReturn(store::Database& db, int idSpec, const std::vector<int>& chequeIds, const Povrat& p);

// A decision on returned cheques. For Ne (sent to collection again) datum is the date of the
// new presentation, which becomes the cheque's due date; for the others the date of the
// decision. A decision for Vracen ("Ponovo otvoren") reopens a closed case: the cheque is held
// again and waits for a new decision; the records before it stay.
struct Odluka {
    Vracen stanje = Vracen::Ne;
    QDate datum;
    QString napomena;
};

// Which cheques are open cases, whose drawer still owes the firm: held (1), in collection (2),
// or sent to collection again (0 with returns) and not yet realized through a specification. A
// case paid directly (3), written off (4) or realized again is closed. The condition, as SQL,
// on the cheque of cekovi named `alias` (its alias, or "cekovi" when the statement has none).
// Every claim of the program — the overview, the status line, the history window and the
// printed documents — reads it from here.
std::string claimableSql(const std::string& alias);

// The bank's charges of all the cheque's returns, in paras.
std::string chargesParasSql(const std::string& alias);

// What the drawer still owes for the cheque, in paras: its amount and the charges of all its
// returns for an open case, 0 for a closed one (or a cheque never returned).
std::string claimParasSql(const std::string& alias);

// The share of one return (the povrati row `returnAlias` of the cheque `chequeAlias`) in its
// cheque's claim: its own charges, and the cheque's amount with the cheque's latest return
// only; 0 when the case is closed. Over all the returns of a cheque it adds up to
// claimParasSql, so a cheque returned twice is claimed once.
std::string returnClaimParasSql(const std::string& returnAlias, const std::string& chequeAlias);

// Which cheques may take a decision, as SQL on the cheque `alias`: an open case may be sent to
// collection again, handed to collection, paid directly or written off; "Ponovo otvoren"
// (Vracen) takes only a case closed by a decision (paid directly or written off, never
// realized). A cheque realized through a specification is reopened by recording its return
// from that specification, not by a decision.
std::string decisionAllowedSql(Vracen stanje, const std::string& alias);

// Those of the cheques that may take the decision now, by id.
std::vector<int> decidable(store::Database& db, const std::vector<int>& chequeIds, Vracen stanje);

// Applies the decision to those of the cheques that may take it (decisionAllowedSql): one
// transaction with a povrati_odluke row per cheque (date, the new state, note, and for Ne the
// due date before and after) and the cheque's new state. Returns how many changed.
int decide(store::Database& db, const std::vector<int>& chequeIds, const Odluka& o);

// A cheque's returns, the latest first.
std::vector<PovratRow> returnHistory(store::Database& db, int idCeka);

// "Vraćen 05.03.2024.: Nema pokrića (specifikacija br. 12)": the status line of a returned cheque.
QString lastReturnText(const PovratRow& r);

// What the drawer owes the firm for a returned cheque, as the register says now.
struct Claim {
    double troskovi = 0;  // the charges of all its returns
    double zaNaplatu = 0; // amount and charges for an open case, 0 for a closed one
    bool otvoren = false; // claimableSql
};
Claim chequeClaim(store::Database& db, int idCeka);

// "troškovi banke 150,00, za naplatu od izdavaoca 1.150,00 RSD"; a closed case: "troškovi banke
// 150,00, za naplatu od izdavaoca 0,00 RSD (slučaj je zatvoren)".
QString claimText(const Claim& c);

// The state of a returned cheque's case where no realized column stands beside it (the printed
// list, the history window): vracenText's words, but a cheque realized through a later
// specification reads "realizovan 1×".
QString caseText(int vracen, int povrata, bool realizovano);

// One line of a cheque's history window, oldest first: a return, a decision, or the
// realization through a specification that followed the returns.
struct HistoryEvent {
    store::DateTime datum = 0;
    // "Vraćen od banke", "Ponovo u naplatu", "Predat na utuženje", …, "Ponovo otvoren", "Realizovan"
    QString dogadjaj;
    QString detalji;  // the reason and specification, or the new due date
    QString troskovi; // the charges of a return, formatted; empty for decisions
    QString napomena;
};
std::vector<HistoryEvent> chequeHistory(store::Database& db, int idCeka);

} // namespace specs
