#pragma once
#include <QDate>
#include <utility>
#include <vector>

namespace store {
class Database;
}

namespace specs {

// What one automatic run takes and writes.
struct SpecRun {
    int idFirme = -1;   // -1 (no firm chosen) finds nothing
    QDate dospeceOd;    // due-date period of the cheques, inclusive
    QDate dospeceDo;
    int idPrijemno = -1; // the collecting bank
    QDate datum;        // creation date of the specifications
    QDate valuta;       // due date of the payment orders; the cheques' realization date
    bool grupisanje = true; // one specification per drawee bank; false: per drawee bank and unit
    bool korekcija = true;  // the cheques' due date becomes the order due date
};

// The due-date period the run offers: the last seven days up to today, both included.
std::pair<QDate, QDate> defaultRunPeriod(const QDate& today);

// The select that groups a run's cheques; ordered by drawee bank (and unit) so the numbers a
// run gives are the same every time. A cheque the bank returned (vracen 1 or 2) waits for a
// decision and is never taken; the update below has the same condition, so a specification's
// value is always the sum of its cheques.
const char* groupingSql(bool grupisanje);
// The update that marks the cheques of one group. Its keys compare with "is", so a group
// whose drawee bank or unit is NULL marks its own cheques too.
std::string chequeUpdateSql(bool grupisanje, bool korekcija);

// Creates one specification per group of the firm's unrealized cheques due in the period,
// numbered on from the firm's highest number, and marks the cheques realized and linked to
// it. One transaction: an error anywhere leaves the register as it was. Returns the ids of
// the new specifications in number order (none when no cheque matched).
std::vector<int> createSpecifications(store::Database& db, const SpecRun& run);

// Deletes the specifications and returns all their cheques to the unrealized state. One
// transaction.
void deleteSpecifications(store::Database& db, const std::vector<int>& ids);

// Takes the cheques off specification idSpec: unrealized, on no specification; the
// specification's value is lowered by sum (the amounts as the list holds them). One
// transaction.
void takeChequesOff(store::Database& db, const std::vector<int>& chequeIds, int idSpec, double sum);

} // namespace specs
