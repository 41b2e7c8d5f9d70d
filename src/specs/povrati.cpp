#include "specs/povrati.h"

#include <SQLiteCpp/Statement.h>

#include "register/cekovi.h"
#include "store/database.h"

namespace specs {

QString vracenText(int vracen) {
    switch (vracen) {
    case 1:
        return QStringLiteral("vraćen");
    case 2:
        return QStringLiteral("utužen");
    default:
        return QString();
    }
}

QStringList returnReasons() {
    return {QStringLiteral("Nema pokrića"), QStringLiteral("Račun ugašen"), QStringLiteral("Ček opozvan"),
            QStringLiteral("Formalna greška"), QStringLiteral("Ostalo")};
}

double recordReturn(store::Database& db, int idSpec, const std::vector<int>& chequeIds, const Povrat& p) {
    if (chequeIds.empty())
        return 0;
    const std::string ids = reg::idList(chequeIds).toStdString();
    return db.change([&](SQLite::Database& conn) {
        // Only the cheques that are on the specification; their sum from the register itself.
        const std::string onSpec = "from cekovi where id in (" + ids + ") and id_spec=:spec";
        SQLite::Statement sum(conn, "select coalesce(sum(iznos),0) " + onSpec);
        sum.bind(":spec", idSpec);
        sum.executeStep();
        const double total = sum.getColumn(0).getDouble();

        SQLite::Statement insert(conn,
                                 "insert into povrati (id_ceka,id_spec,br_spec,datum,razlog,troskovi,napomena)\n"
                                 "select id,:spec,(select br from specifikacije where id=:spec),:datum,:razlog,"
                                 ":troskovi,:napomena\n" +
                                     onSpec + " order by id");
        insert.bind(":spec", idSpec);
        store::bindDate(insert, ":datum", p.datum);
        insert.bind(":razlog", p.razlog.toStdString());
        insert.bind(":troskovi", p.troskovi);
        insert.bind(":napomena", p.napomena.toStdString());
        insert.exec();

        SQLite::Statement off(conn, "update cekovi set id_spec=0,realizovano=false,vracen=1\n"
                                    "where id in (" + ids + ") and id_spec=:spec");
        off.bind(":spec", idSpec);
        off.exec();

        SQLite::Statement value(conn, "update specifikacije set vrednost=(vrednost-:izn)\nwhere id=:id");
        value.bind(":izn", total);
        value.bind(":id", idSpec);
        value.exec();
        return total;
    });
}

int setReturnState(store::Database& db, const std::vector<int>& chequeIds, Vracen state) {
    if (chequeIds.empty())
        return 0;
    const std::string ids = reg::idList(chequeIds).toStdString();
    return db.change([&](SQLite::Database& conn) {
        SQLite::Statement st(conn, "update cekovi set vracen=:v where id in (" + ids +
                                       ") and coalesce(vracen,0)<>0 and realizovano=false");
        st.bind(":v", static_cast<int>(state));
        return st.exec();
    });
}

std::vector<PovratRow> returnHistory(store::Database& db, int idCeka) {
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
        out.push_back(std::move(r));
    }
    return out;
}

QString lastReturnText(const PovratRow& r) {
    return QStringLiteral("Vraćen %1: %2 (specifikacija br. %3)")
        .arg(store::formatDate(r.datum), r.razlog.isEmpty() ? QStringLiteral("bez razloga") : r.razlog)
        .arg(r.brSpec);
}

} // namespace specs
