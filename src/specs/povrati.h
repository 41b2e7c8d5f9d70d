// Cheques the collecting bank sent back unpaid: recording a return, deciding what happens to a
// returned cheque, and its history.
#pragma once
#include <QDate>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

#include "store/dates.h"

namespace store {
class Database;
}

namespace specs {

// cekovi.vracen
enum class Vracen { Ne = 0, Vracen = 1, Utuzen = 2 };

// "", "vraćen", "utužen": the cheque list's last column.
QString vracenText(int vracen);

// The reasons offered in the return dialog; any other text may be typed.
QStringList returnReasons();

// What the person enters for a return.
struct Povrat {
    QDate datum;
    QString razlog;
    double troskovi = 0; // the bank's charges
    QString napomena;
};

// One row of povrati.
struct PovratRow {
    int id = 0;
    int idCeka = 0;
    int idSpec = 0;
    int brSpec = 0;
    store::DateTime datum = 0;
    QString razlog;
    double troskovi = 0;
    QString napomena;
};

// Records that the bank returned these cheques of specification idSpec. One transaction: a
// povrati row per cheque (with the specification's id and number), the cheques taken off the
// specification (on none, unrealized) and held (vracen=1), the specification's value lowered by
// their amounts. Cheques that are not on idSpec are left alone. Returns the sum taken off.
double recordReturn(store::Database& db, int idSpec, const std::vector<int>& chequeIds, const Povrat& p);

// "Ponovo u naplatu" (Vracen::Ne: the next run may take the cheque) or "Predaj na utuženje"
// (Vracen::Utuzen). Only returned cheques change; one transaction. Returns how many changed.
int setReturnState(store::Database& db, const std::vector<int>& chequeIds, Vracen state);

// A cheque's returns, the latest first.
std::vector<PovratRow> returnHistory(store::Database& db, int idCeka);

// "Vraćen 05.03.2024.: Nema pokrića (specifikacija br. 12)": the status line of a returned cheque.
QString lastReturnText(const PovratRow& r);

} // namespace specs
