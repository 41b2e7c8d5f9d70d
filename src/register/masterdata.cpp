/*
 * Reads firms, units and banks into plain rows and combo entries, and writes them back through
 * statements with named parameters. A firm's accounts are stored as one text column of CR LF
 * terminated lines, plus the chosen position and that account's text; AccountList holds them in
 * memory, and the account helpers keep chosen either inside the list or at -1. Every change runs
 * inside db.change, so an insert's new id and a delete's reference counts are read in the same
 * transaction as the write. Deletes return an empty string on success and otherwise the message
 * saying which rows block them.
 */
#include "register/masterdata.h"

#include "store/database.h"

#include <SQLiteCpp/Statement.h>

namespace reg {

namespace {

// Converts a text for binding; every text parameter in this file goes through it.
std::string s(const QString& v) { return v.toStdString(); }
// Reads a column by its name, so the select * queries do not depend on the table's column order.
QString text(SQLite::Statement& st, const char* column) {
    return QString::fromStdString(st.getColumn(column).getString());
}

// The SQL must alias its count as broj. A count query always yields one row, so the result of
// executeStep is not checked.
int countOf(SQLite::Database& c, const char* sql, int id) {
    SQLite::Statement st(c, sql);
    st.bind(":id", id);
    st.executeStep();
    return st.getColumn("broj").getInt();
}

} // namespace

// ---- account list ----

QString AccountList::chosenText() const {
    // Out-of-range positions also give an empty text: with accounts {A, B}, chosen 2 gives "".
    return chosen >= 0 && chosen < accounts.size() ? accounts[chosen] : QString();
}

// Only the first add into a list with nothing chosen sets the choice: adding X to an empty list
// makes chosen 0, and later adds leave it where it is.
void addAccount(AccountList& list, const QString& t) {
    list.accounts.append(t);
    if (list.chosen < 0)
        list.chosen = 0;
}

bool correctAccount(AccountList& list, const QString& t) {
    if (list.chosen < 0 || list.chosen >= list.accounts.size())
        return false;
    list.accounts[list.chosen] = t;
    return true;
}

// The account after the removed one shifts into its position: with {A, B, C}, chosen 0 removes A
// and B is chosen at 0; chosen 2 removes C and the choice moves back to 1 (B).
bool deleteChosenAccount(AccountList& list) {
    if (list.chosen < 0 || list.chosen >= list.accounts.size())
        return false;
    list.accounts.removeAt(list.chosen);
    if (list.accounts.isEmpty())
        list.chosen = -1;
    else if (list.chosen >= list.accounts.size())
        list.chosen = list.accounts.size() - 1;
    return true;
}

// The last account also gets its CR LF, and an empty list gives "". Because parseListaRn adds
// nothing for a final break, {A, ""} becomes "A\r\n\r\n" and reads back as {A, ""}.
QString formatListaRn(const QStringList& accounts) {
    QString out;
    for (const QString& a : accounts)
        out += a + QStringLiteral("\r\n");
    return out;
}

QStringList parseListaRn(const QString& t) {
    QStringList out;
    QString line;
    // Tells text left after the last break (to be kept) from a final break (which adds nothing).
    bool open = false; // a line has started that no break has ended yet
    for (int i = 0; i < t.size(); ++i) {
        const QChar ch = t[i];
        if (ch == u'\r' || ch == u'\n') {
            out.append(line);
            line.clear();
            open = false;
            // Consumes CR LF as one break, while two CRs are two: "A\r\rB" gives {A, "", B}.
            if (ch == u'\r' && i + 1 < t.size() && t[i + 1] == u'\n')
                ++i;
        } else {
            line += ch;
            open = true;
        }
    }
    // "A\r\nB" still appends B here; "A\r\n" appends nothing more.
    if (open)
        out.append(line);
    return out;
}

AccountList accountListFrom(const QString& listaRn, int idRn) {
    AccountList list;
    list.accounts = parseListaRn(listaRn);
    // A stored position past the end chooses nothing: with three accounts, idRn 3 gives -1.
    list.chosen = idRn >= 0 && idRn < list.accounts.size() ? idRn : -1;
    return list;
}

// ---- rows ----

std::vector<FirmRow> loadFirms(store::Database& db) {
    std::vector<FirmRow> out;
    // Every firm row is read, with no filter or order clause.
    auto st = db.query("select * from firme");
    while (st.executeStep())
        out.push_back({st.getColumn("id").getInt(), text(st, "naziv"), text(st, "adresa"), text(st, "mesto"),
                       text(st, "br_rn")});
    return out;
}

std::vector<UnitData> loadUnitsOfFirm(store::Database& db, int idFirme) {
    std::vector<UnitData> out;
    auto st = db.query("select * from radnje where id_firme=:id_firme");
    st.bind(":id_firme", idFirme);
    while (st.executeStep())
        out.push_back({st.getColumn("id").getInt(), st.getColumn("id_firme").getInt(), text(st, "naziv"),
                       text(st, "adresa"), text(st, "mesto"), text(st, "oznaka"), text(st, "ozn_wings")});
    return out;
}

std::vector<BankData> loadBanks(store::Database& db) {
    std::vector<BankData> out;
    auto st = db.query("select * from banke");
    while (st.executeStep())
        out.push_back({st.getColumn("id").getInt(), text(st, "naziv"), text(st, "mesto"), text(st, "br_rn")});
    return out;
}

std::vector<ComboEntry> firmEntries(store::Database& db) { return toEntries(loadFirms(db)); }
std::vector<ComboEntry> unitEntries(store::Database& db, int idFirme) {
    return toEntries(loadUnitsOfFirm(db, idFirme));
}
std::vector<ComboEntry> bankEntries(store::Database& db) { return toEntries(loadBanks(db)); }

// ---- firms ----

AccountList loadFirmAccounts(store::Database& db, int idFirme) {
    auto st = db.query("select * from firme where id=:id_firme");
    st.bind(":id_firme", idFirme);
    // A missing firm gives a default AccountList: no accounts and chosen -1.
    if (!st.executeStep())
        return {};
    // A null id_rn reads as 0.
    return accountListFrom(text(st, "lista_rn"), st.getColumn("id_rn").getInt());
}

namespace {
// Shared by insert and update. br_rn stores the chosen account's text so the firm list can show it
// without parsing lista_rn. id_rn stores -1 when nothing is chosen, which accountListFrom reads
// back as no choice.
void bindFirm(SQLite::Statement& st, const FirmData& f) {
    st.bind(":naziv", s(f.naziv));
    st.bind(":adresa", s(f.adresa));
    st.bind(":mesto", s(f.mesto));
    st.bind(":br_rn", s(f.accounts.chosenText()));
    st.bind(":lista_rn", s(formatListaRn(f.accounts.accounts)));
    st.bind(":id_rn", f.accounts.chosen >= 0 && f.accounts.chosen < f.accounts.accounts.size() ? f.accounts.chosen : -1);
}
} // namespace

int insertFirm(store::Database& db, const FirmData& f) {
    // The new id is read inside the same change callback as the insert.
    return db.change([&](SQLite::Database& c) {
        SQLite::Statement st(c, "INSERT INTO firme (naziv,adresa,mesto,br_rn,lista_rn,id_rn)\n"
                                "VALUES (:naziv,:adresa,:mesto,:br_rn,:lista_rn,:id_rn)");
        bindFirm(st, f);
        st.exec();
        return db.lastInsertId();
    });
}

// All three account columns are rewritten from f.accounts, so a list with nothing chosen stores an
// empty br_rn and id_rn -1.
void updateFirm(store::Database& db, const FirmData& f) {
    db.change([&](SQLite::Database& c) {
        SQLite::Statement st(c, "UPDATE firme SET\n"
                                "naziv=:naziv,adresa=:adresa,mesto=:mesto,br_rn=:br_rn,id_rn=:id_rn,lista_rn=:lista_rn\n"
                                "where id=:id");
        bindFirm(st, f);
        st.bind(":id", f.id);
        st.exec();
    });
}

QString deleteFirm(store::Database& db, int id) {
    return db.change([&](SQLite::Database& c) -> QString {
        // The cheque check runs first, so a firm with both cheques and specifications gets the
        // cheque message.
        if (countOf(c, "select count(*) as broj from cekovi where id_firme=:id", id) >= 1)
            return QStringLiteral("Firmu nije moguće obrisati jer ima povezane čekove.");
        if (countOf(c, "select count(*) as broj from specifikacije where id_firme=:id", id) >= 1)
            return QStringLiteral("Firmu nije moguće obrisati jer ima povezane specifikacije.");
        // The firm row and then its units are deleted, both only after the two counts came out
        // zero.
        for (const char* sql : {"DELETE from firme where id=:id", "DELETE from radnje where id_firme=:id"}) {
            SQLite::Statement st(c, sql);
            st.bind(":id", id);
            st.exec();
        }
        return QString();
    });
}

// ---- units ----

namespace {
void bindUnitTexts(SQLite::Statement& st, const UnitData& u) {
    st.bind(":naziv", s(u.naziv));
    st.bind(":adresa", s(u.adresa));
    st.bind(":mesto", s(u.mesto));
    st.bind(":oznaka", s(u.oznaka));
    st.bind(":ozn_wings", s(u.oznWings));
}
} // namespace

// id_firme is bound only here; the update's SQL has no id_firme, so a unit keeps the firm it was
// inserted under.
int insertUnit(store::Database& db, const UnitData& u) {
    return db.change([&](SQLite::Database& c) {
        SQLite::Statement st(c, "INSERT INTO radnje (naziv,adresa,mesto,oznaka,id_firme,ozn_wings)\n"
                                "VALUES (:naziv,:adresa,:mesto,:oznaka,:id_firme,:ozn_wings)");
        bindUnitTexts(st, u);
        st.bind(":id_firme", u.idFirme);
        st.exec();
        return db.lastInsertId();
    });
}

void updateUnit(store::Database& db, const UnitData& u) {
    db.change([&](SQLite::Database& c) {
        SQLite::Statement st(c, "UPDATE radnje SET\n"
                                "naziv=:naziv,adresa=:adresa,mesto=:mesto,oznaka=:oznaka,ozn_wings=:ozn_wings\n"
                                "where id=:id");
        bindUnitTexts(st, u);
        st.bind(":id", u.id);
        st.exec();
    });
}

QString deleteUnit(store::Database& db, int id) {
    return db.change([&](SQLite::Database& c) -> QString {
        // Only cheques of the unit block its deletion.
        if (countOf(c, "select count(*) as broj from cekovi where id_radnje=:id", id) >= 1)
            return QStringLiteral("Poslovnu jedinicu nije moguće obrisati jer ima povezane čekove.");
        SQLite::Statement st(c, "DELETE from radnje where id=:id");
        st.bind(":id", id);
        st.exec();
        return QString();
    });
}

// ---- banks ----

int insertBank(store::Database& db, const BankData& b) {
    // Same pattern as insertFirm: bind, execute, then read the new id within the change.
    return db.change([&](SQLite::Database& c) {
        SQLite::Statement st(c, "INSERT INTO banke (naziv,mesto,br_rn)\n"
                                "VALUES (:naziv,:mesto,:br_rn)");
        st.bind(":naziv", s(b.naziv));
        st.bind(":mesto", s(b.mesto));
        st.bind(":br_rn", s(b.brRn));
        st.exec();
        return db.lastInsertId();
    });
}

// The bank is matched by b.id; if no row has that id, nothing changes and no error is raised.
void updateBank(store::Database& db, const BankData& b) {
    db.change([&](SQLite::Database& c) {
        SQLite::Statement st(c, "UPDATE banke SET\n"
                                "naziv=:naziv,mesto=:mesto,br_rn=:br_rn\n"
                                "where id=:id");
        st.bind(":naziv", s(b.naziv));
        st.bind(":mesto", s(b.mesto));
        st.bind(":br_rn", s(b.brRn));
        st.bind(":id", b.id);
        st.exec();
    });
}

QString deleteBank(store::Database& db, int id) {
    return db.change([&](SQLite::Database& c) -> QString {
        // A bank is blocked by its cheques first, then by any specification naming it on either
        // side.
        if (countOf(c, "select count(*) as broj from cekovi where id_banke=:id", id) >= 1)
            return QStringLiteral("Banku nije moguće obrisati jer ima povezane čekove.");
        // One parameter, used twice.
        if (countOf(c, "select count(*) as broj from specifikacije where id_trasata=:id or id_prijemno=:id", id) >= 1)
            return QStringLiteral("Banku nije moguće obrisati jer ima povezane specifikacije.");
        // Reached only when both counts were zero; the bank row alone is deleted.
        SQLite::Statement st(c, "DELETE from banke where id=:id");
        st.bind(":id", id);
        st.exec();
        return QString();
    });
}

} // namespace reg
