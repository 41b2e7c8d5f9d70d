#pragma once
// Firms with their account lists, business units and banks: the rows the lists and combos
// show, and the inserts, updates and deletes behind the buttons of their pages.
#include <QString>
#include <QStringList>
#include <vector>

#include "register/entries.h"

namespace store {
class Database;
}

namespace reg {

// ---- a firm's account list ----

// The accounts of a firm in list order and the position of the chosen one (-1: none).
struct AccountList {
    QStringList accounts;
    int chosen = -1;

    // The chosen account's text; empty when none is chosen.
    QString chosenText() const;
    bool operator==(const AccountList&) const = default;
};

// Appends text as typed; with nothing chosen the first account becomes the chosen one.
void addAccount(AccountList& list, const QString& text);
// Replaces the chosen account's text; position and choice stay. False with nothing chosen.
bool correctAccount(AccountList& list, const QString& text);
// Removes the chosen account and chooses the one that moved into its place, or the new last
// one when the last was removed; nothing when the list is now empty. False with nothing chosen.
bool deleteChosenAccount(AccountList& list);

// Stored form of the list (firme.lista_rn): every account followed by CR LF.
QString formatListaRn(const QStringList& accounts);
// Reads lista_rn back, split at CR LF, a lone LF or a lone CR; a break at the very end adds
// no empty account, an empty line in the middle is an empty account.
QStringList parseListaRn(const QString& text);
// The account list of a stored firm: lista_rn with id_rn chosen; a position outside the
// list chooses nothing.
AccountList accountListFrom(const QString& listaRn, int idRn);

// ---- rows ----

struct FirmData {
    int id = 0;
    QString naziv, adresa, mesto;
    AccountList accounts;
};

// A row of the firm list: the chosen account as stored (br_rn).
struct FirmRow {
    int id = 0;
    QString naziv, adresa, mesto, brRn;
};

struct UnitData {
    int id = 0;
    int idFirme = 0;
    QString naziv, adresa, mesto, oznaka, oznWings;
};

struct BankData {
    int id = 0;
    QString naziv, mesto, brRn;
};

// "select * from firme", "select * from radnje where id_firme=:id_firme", "select * from banke":
// one query each, rows in the order the database returns them.
std::vector<FirmRow> loadFirms(store::Database& db);
std::vector<UnitData> loadUnitsOfFirm(store::Database& db, int idFirme);
std::vector<BankData> loadBanks(store::Database& db);

// Combo entries (naziv, id) of the same queries, without "<sve>".
std::vector<ComboEntry> firmEntries(store::Database& db);
std::vector<ComboEntry> unitEntries(store::Database& db, int idFirme);
std::vector<ComboEntry> bankEntries(store::Database& db);
template <class Row> std::vector<ComboEntry> toEntries(const std::vector<Row>& rows) {
    std::vector<ComboEntry> out;
    out.reserve(rows.size());
    for (const Row& r : rows)
        out.push_back({r.naziv, r.id});
    return out;
}

// ---- changes; each runs in one transaction ----

// The account list of a stored firm ("select * from firme where id=:id_firme"); a null id_rn
// reads as 0. An unknown firm gives an empty list.
AccountList loadFirmAccounts(store::Database& db, int idFirme);

// Insert returns the new id.
int insertFirm(store::Database& db, const FirmData& f);
void updateFirm(store::Database& db, const FirmData& f);
int insertUnit(store::Database& db, const UnitData& u);
void updateUnit(store::Database& db, const UnitData& u); // never moves a unit to another firm
int insertBank(store::Database& db, const BankData& b);
void updateBank(store::Database& db, const BankData& b);

// Deletes run their checks and the delete in one transaction. They return an empty string
// when the record was deleted, otherwise the message why it was not.
QString deleteFirm(store::Database& db, int id); // the firm's units go with it
QString deleteUnit(store::Database& db, int id);
QString deleteBank(store::Database& db, int id);

} // namespace reg
