/*
 * Records cheques that the bank sent back unpaid, records the decisions taken on them, and reads
 * their history and what the drawer still owes. recordReturn and decide each run their statements
 * inside one db.change callback. They write povrati or povrati_odluke rows, then change the
 * cheques in cekovi. recordReturn also lowers the specification's value. The SQL builders return
 * parenthesized fragments on a caller-given alias, so the same claim condition can be spliced into
 * any query. Amounts are summed as integer paras so totals come out exact. The readers turn rows
 * into structs, and the word functions map the numeric vracen state to list and history text.
 */
#include "specs/povrati.h"

#include <SQLiteCpp/Statement.h>
#include <cmath>
#include <stdexcept>

#include "register/cekovi.h"
#include "store/database.h"
#include "store/format.h"

namespace specs {

// The cases follow the Vracen values 0 to 4; any other number gives a fallback word rather than an
// error.
QString stanjeText(int vracen) {
    switch (vracen) {
    case 0:
        return QStringLiteral("ponovo u naplati");
    case 1:
        return QStringLiteral("vraćen");
    case 2:
        return QStringLiteral("utužen");
    case 3:
        return QStringLiteral("naplaćen direktno");
    case 4:
        return QStringLiteral("otpisan");
    default:
        return QStringLiteral("nepoznato stanje");
    }
}

QString vracenText(int vracen, int povrata, bool realizovano) {
    // State 0 with no returns is a cheque never returned, so its cell stays empty; a cheque in
    // another state still shows a word even with povrata 0.
    if (povrata <= 0 && vracen == 0)
        return QString();
    // Short words, so that the list's column holds them: the state and how many times the bank
    // returned the cheque.
    QString word;
    switch (vracen) {
    case 0:
        // In state 0 a cheque with returns that is realized went through a later specification, so
        // it reads "vraćen"; an unrealized one is back in collection.
        word = realizovano ? QStringLiteral("vraćen") : QStringLiteral("u naplati");
        break;
    case 3:
        word = QStringLiteral("naplaćen");
        break;
    default:
        word = stanjeText(vracen);
    }
    // The count is at least 1, so vracen=2 with povrata=0 gives "utužen 1×".
    return word + QLatin1Char(' ') + QString::number(std::max(povrata, 1)) + QStringLiteral("×");
}

QStringList returnReasons() {
    return {QStringLiteral("Nema pokrića"), QStringLiteral("Račun ugašen"), QStringLiteral("Ček opozvan"),
            QStringLiteral("Formalna greška"), QStringLiteral("Ostalo")};
}

std::vector<double> splitCharges(double total, int n) {
    if (n <= 0)
        return {};
    // The total is first rounded to whole paras, so a total of 100.00 becomes 10000 however the
    // double stores it.
    const long long paras = std::llround(total * 100);
    // With 10000 paras and n=3: share 3333, odd 1, so the shares are 33.34, 33.33 and 33.33.
    const long long share = paras / n, odd = paras % n;
    std::vector<double> out;
    out.reserve(static_cast<size_t>(n));
    for (int k = 0; k < n; ++k)
        out.push_back(static_cast<double>(share + (k < odd ? 1 : 0)) / 100.0);
    return out;
}

double recordReturn(store::Database& db, int idSpec, const std::vector<int>& chequeIds, const Povrat& p) {
    // An empty list returns 0 without opening a transaction.
    if (chequeIds.empty())
        return 0;
    const std::string ids = reg::idList(chequeIds).toStdString();
    return db.change([&](SQLite::Database& conn) {
        // Only the cheques that are on the specification, with their amounts from the register.
        const std::string onSpec = "from cekovi where id in (" + ids + ") and id_spec=:spec";
        std::vector<int> returned;
        double total = 0;
        {
            // This select must run before the update below, which sets id_spec to 0 and would
            // leave onSpec matching nothing. Its scope also ends the select before the writes.
            SQLite::Statement st(conn, "select id,iznos " + onSpec + " order by id");
            st.bind(":spec", idSpec);
            while (st.executeStep()) {
                returned.push_back(st.getColumn(0).getInt());
                total += st.getColumn(1).getDouble();
            }
        }
        // When none of the ids is on the specification, nothing is written.
        if (returned.empty())
            return 0.0;

        // The shares follow `returned`, which is in id order, so the lowest ids take the odd
        // paras.
        const std::vector<double> shares = splitCharges(p.troskovi, static_cast<int>(returned.size()));
        // The insert copies the cheque's current d_dospeca and the specification's number, so the
        // row keeps them after the cheque leaves the specification.
        SQLite::Statement insert(conn,
                                 "insert into povrati (id_ceka,id_spec,br_spec,datum,razlog,troskovi,napomena,"
                                 "d_dospeca)\n"
                                 "select id,:spec,(select br from specifikacije where id=:spec),:datum,:razlog,"
                                 ":troskovi,:napomena,d_dospeca from cekovi where id=:id");
        insert.bind(":spec", idSpec);
        store::bindDate(insert, ":datum", p.datum);
        insert.bind(":razlog", p.razlog.toStdString());
        insert.bind(":napomena", p.napomena.toStdString());
        for (size_t i = 0; i < returned.size(); ++i) {
            insert.bind(":troskovi", shares[i]);
            insert.bind(":id", returned[i]);
            insert.exec();
            // Reset lets the same prepared insert run again; only :troskovi and :id are rebound
            // per cheque.
            insert.reset();
        }

        // The same id and id_spec condition as the select, so exactly the cheques in `returned`
        // are taken off and held.
        SQLite::Statement off(conn, "update cekovi set id_spec=0,realizovano=false,vracen=1\n"
                                    "where id in (" + ids + ") and id_spec=:spec");
        off.bind(":spec", idSpec);
        off.exec();

        // The value drops by the register amounts summed above, which is also the value returned.
        SQLite::Statement value(conn, "update specifikacije set vrednost=(vrednost-:izn)\nwhere id=:id");
        value.bind(":izn", total);
        value.bind(":id", idSpec);
        value.exec();
        return total;
    });
}

// Null realizovano or vracen counts as 0. A cheque in state 0 is claimable only if it has at least
// one povrati row, so a cheque never returned owes nothing.
std::string claimableSql(const std::string& alias) {
    const std::string c = alias + ".";
    return "(coalesce(" + c + "realizovano,0)=0 and (coalesce(" + c + "vracen,0) in (1,2) or (coalesce(" + c +
           "vracen,0)=0 and exists (select 1 from povrati PV where PV.id_ceka=" + c + "id))))";
}

std::string chargesParasSql(const std::string& alias) {
    // Each return's charge is rounded to paras before summing, so the shares 33.34+33.33+33.33 add
    // back to 10000. With no returns, the outer coalesce gives 0.
    return "(select coalesce(sum(cast(round(coalesce(PT.troskovi,0)*100) as integer)),0)\n"
           "from povrati PT where PT.id_ceka=" + alias + ".id)";
}

std::string claimParasSql(const std::string& alias) {
    // The amount is rounded to paras and added to all the charges, only while the case is open.
    return "(case when " + claimableSql(alias) + " then cast(round(coalesce(" + alias +
           ".iznos,0)*100) as integer)+" + chargesParasSql(alias) + " else 0 end)";
}

std::string returnClaimParasSql(const std::string& returnAlias, const std::string& chequeAlias) {
    const std::string p = returnAlias + ".";
    // The latest return is picked by datum desc and then id desc, so on a tie in date the higher
    // id counts. Only that row adds the cheque's amount.
    return "(case when " + claimableSql(chequeAlias) + " then cast(round(coalesce(" + p +
           "troskovi,0)*100) as integer)+(case when " + p +
           "id=(select PL.id from povrati PL where PL.id_ceka=" + chequeAlias +
           ".id order by PL.datum desc,PL.id desc limit 1) then cast(round(coalesce(" + chequeAlias +
           ".iznos,0)*100) as integer) else 0 end) else 0 end)";
}

std::string decisionAllowedSql(Vracen stanje, const std::string& alias) {
    // Reopening accepts only unrealized cheques paid directly or written off; every other decision
    // uses the open-case condition.
    if (stanje == Vracen::Vracen)
        return "(coalesce(" + alias + ".realizovano,0)=0 and coalesce(" + alias + ".vracen,0) in (3,4))";
    return claimableSql(alias);
}

namespace {

// The cheques of the list that may take the decision: the tail of a statement on cekovi C.
std::string allowedCheques(const std::vector<int>& chequeIds, Vracen stanje) {
    // The ids are spliced into the text, so one string can serve as the tail of both a select and
    // a subselect.
    return " from cekovi C where C.id in (" + reg::idList(chequeIds).toStdString() + ") and " +
           decisionAllowedSql(stanje, "C");
}

} // namespace

std::vector<int> decidable(store::Database& db, const std::vector<int>& chequeIds, Vracen stanje) {
    std::vector<int> out;
    if (chequeIds.empty())
        return out;
    // The query reads through db.conn() outside any transaction.
    SQLite::Statement st(db.conn(), "select C.id" + allowedCheques(chequeIds, stanje) + " order by C.id");
    while (st.executeStep())
        out.push_back(st.getColumn(0).getInt());
    return out;
}

int decide(store::Database& db, const std::vector<int>& chequeIds, const Odluka& o) {
    if (chequeIds.empty())
        return 0;
    // Only a redeposit stores the old due date and the new one, which is the decision's date;
    // other decisions store nulls there.
    const bool redeposit = o.stanje == Vracen::Ne;
    const std::string which = allowedCheques(chequeIds, o.stanje);
    return db.change([&](SQLite::Database& conn) {
        SQLite::Statement record(
            conn, "insert into povrati_odluke (id_ceka,datum,stanje,napomena,d_dospeca_ranije,"
                  "d_dospeca)\nselect C.id,:datum,:stanje,:napomena," +
                      std::string(redeposit ? "C.d_dospeca,:datum" : "null,null") + which + " order by C.id");
        store::bindDate(record, ":datum", o.datum);
        record.bind(":stanje", static_cast<int>(o.stanje));
        record.bind(":napomena", o.napomena.toStdString());
        // exec on the insert-select gives the number of rows inserted, one per allowed cheque.
        const int n = record.exec();

        // (The same cheques as recorded: the insert changed none of them.)
        SQLite::Statement change(conn, "update cekovi set vracen=:stanje" +
                                           std::string(redeposit ? ",d_dospeca=:datum" : "") +
                                           " where id in (select C.id" + which + ")");
        change.bind(":stanje", static_cast<int>(o.stanje));
        if (redeposit)
            store::bindDate(change, ":datum", o.datum);
        // A count that differs from the recorded decisions throws from inside the change callback
        // instead of returning.
        if (change.exec() != n)
            throw std::runtime_error("Broj promenjenih čekova ne odgovara broju zapisanih odluka.");
        return n;
    });
}

std::vector<PovratRow> returnHistory(store::Database& db, int idCeka) {
    // Rows are ordered latest first; returns on the same day come highest id first.
    SQLite::Statement st(db.conn(), "select * from povrati where id_ceka=:id order by datum desc, id desc");
    st.bind(":id", idCeka);
    std::vector<PovratRow> out;
    while (st.executeStep()) {
        PovratRow r;
        r.id = st.getColumn("id").getInt();
        r.idCeka = st.getColumn("id_ceka").getInt();
        r.idSpec = st.getColumn("id_spec").getInt();
        r.brSpec = st.getColumn("br_spec").getInt();
        r.datum = store::readDate(st.getColumn("datum"));
        r.razlog = QString::fromStdString(st.getColumn("razlog").getString());
        r.troskovi = st.getColumn("troskovi").getDouble();
        r.napomena = QString::fromStdString(st.getColumn("napomena").getString());
        r.dDospeca = store::readDate(st.getColumn("d_dospeca"));
        out.push_back(std::move(r));
    }
    return out;
}

QString lastReturnText(const PovratRow& r) {
    // The first arg call fills %1 and %2 and the second fills %3; an empty reason reads "bez
    // razloga".
    return QStringLiteral("Vraćen %1: %2 (specifikacija br. %3)")
        .arg(store::formatDate(r.datum), r.razlog.isEmpty() ? QStringLiteral("bez razloga") : r.razlog)
        .arg(r.brSpec);
}

Claim chequeClaim(store::Database& db, int idCeka) {
    // One query yields the charges, the claim in paras and the open flag; the paras are divided by
    // 100 into RSD.
    SQLite::Statement st(db.conn(), "select " + chargesParasSql("C") + " as troskovi_para," +
                                        claimParasSql("C") + " as za_naplatu_para," + claimableSql("C") +
                                        " as otvoren from cekovi C where C.id=:id");
    st.bind(":id", idCeka);
    Claim c;
    // An unknown id leaves the Claim at zero and closed.
    if (st.executeStep()) {
        c.troskovi = static_cast<double>(st.getColumn("troskovi_para").getInt64()) / 100.0;
        c.zaNaplatu = static_cast<double>(st.getColumn("za_naplatu_para").getInt64()) / 100.0;
        c.otvoren = st.getColumn("otvoren").getInt() != 0;
    }
    return c;
}

QString claimText(const Claim& c) {
    QString text = QStringLiteral("troškovi banke %1, za naplatu od izdavaoca %2 RSD")
                       .arg(store::formatAmount(c.troskovi), store::formatAmount(c.zaNaplatu));
    if (!c.otvoren)
        text += QStringLiteral(" (slučaj je zatvoren)");
    return text;
}

QString caseText(int vracen, int povrata, bool realizovano) {
    // For example, vracen 0, realized, povrata 2 gives "realizovan 2×"; any other case uses
    // vracenText's words.
    if (vracen == 0 && realizovano && povrata > 0)
        return QStringLiteral("realizovan ") + QString::number(povrata) + QStringLiteral("×");
    return vracenText(vracen, povrata, realizovano);
}

namespace {

QString decisionText(int stanje) {
    switch (stanje) {
    case 0:
        return QStringLiteral("Ponovo u naplatu");
    // These are names of decisions, so they differ from stanjeText's state words.
    case 1: // a closed case put back among the held ones
        return QStringLiteral("Ponovo otvoren");
    case 2:
        return QStringLiteral("Predat na utuženje");
    case 3:
        return QStringLiteral("Naplaćen direktno");
    case 4:
        return QStringLiteral("Otpisan");
    default:
        return QStringLiteral("Nepoznata odluka");
    }
}

} // namespace

std::vector<HistoryEvent> chequeHistory(store::Database& db, int idCeka) {
    // Returns and decisions in the order they happened, and the realization of a cheque that
    // went through a specification after its returns; on the same day a return comes before
    // the decisions it led to.
    SQLite::Statement st(db.conn(),
                         "select 0 as vrsta,id,datum,razlog,br_spec,troskovi,napomena,d_dospeca,null as stanje "
                         "from povrati where id_ceka=:id\n"
                         "union all select 1,id,datum,null,null,null,napomena,d_dospeca,stanje "
                         "from povrati_odluke where id_ceka=:id\n"
                         "union all select 2,id,d_realizacije,null,(select br from specifikacije where id=C.id_spec),"
                         "null,null,null,null from cekovi C where id=:id and coalesce(realizovano,0)<>0 and "
                         "id_spec>0 and exists (select 1 from povrati where id_ceka=C.id)\n"
                         "order by datum,vrsta,id");
    // The one bound :id serves all three branches of the union.
    st.bind(":id", idCeka);
    std::vector<HistoryEvent> out;
    while (st.executeStep()) {
        HistoryEvent e;
        e.datum = store::readDate(st.getColumn("datum"));
        e.napomena = QString::fromStdString(st.getColumn("napomena").getString());
        const store::DateTime due = store::readDate(st.getColumn("d_dospeca"));
        // vrsta is 0 for a return, 1 for a decision and 2 for the realization; the union's null
        // columns let one loop read all three.
        const int vrsta = st.getColumn("vrsta").getInt();
        if (vrsta == 2) {
            e.dogadjaj = QStringLiteral("Realizovan");
            e.detalji = QStringLiteral("specifikacija br. %1").arg(st.getColumn("br_spec").getInt());
        } else if (vrsta == 0) {
            const QString razlog = QString::fromStdString(st.getColumn("razlog").getString());
            e.dogadjaj = QStringLiteral("Vraćen od banke");
            e.detalji = QStringLiteral("%1, specifikacija br. %2")
                            .arg(razlog.isEmpty() ? QStringLiteral("bez razloga") : razlog)
                            .arg(st.getColumn("br_spec").getInt());
            // A due date read as 0 is left out of the details.
            if (due != 0)
                e.detalji += QStringLiteral(", dospeće ") + store::formatDate(due);
            e.troskovi = store::formatAmount(st.getColumn("troskovi").getDouble());
        } else {
            const int stanje = st.getColumn("stanje").getInt();
            e.dogadjaj = decisionText(stanje);
            // Only a redeposit decision carries a new due date to show.
            if (stanje == 0 && due != 0)
                e.detalji = QStringLiteral("novo dospeće ") + store::formatDate(due);
        }
        out.push_back(std::move(e));
    }
    return out;
}

} // namespace specs
