/*
 * Creates specifications from a firm's unrealized, unreturned cheques due in a period, one per
 * bank or one per bank and unit. It also deletes specifications or takes cheques off one.
 * createSpecifications does everything in one db.change: it reads the groups, then for each group
 * takes the firm's next number, inserts the specification and moves the group's cheques onto it.
 * Key and bindKey carry each group's bank and unit values with their SQLite type, so the update's
 * "is" comparison finds the same cheques again, null keys included.
 */
#include "specs/specs.h"

#include "register/cekovi.h"
#include "store/database.h"
#include "store/dates.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <cstdint>
#include <sqlite3.h>
#include <string>

namespace specs {

namespace {

// A group key exactly as the grouping query returned it. A register written by another
// program may hold a bank or unit id as text ('7') or as a fraction (7.5); the group's cheques
// are found again only by a value of the same type, so the key keeps its type.
struct Key {
    // Holds one of the SQLITE_* type codes, and is null by default; only the field matching the
    // type is used.
    int type = SQLITE_NULL;
    std::int64_t integer = 0;
    double real = 0;
    std::string bytes; // text or blob
};

Key key(const SQLite::Column& c) {
    Key k;
    k.type = c.getType();
    switch (k.type) {
    case SQLITE_INTEGER:
        k.integer = c.getInt64();
        break;
    case SQLITE_FLOAT:
        k.real = c.getDouble();
        break;
    case SQLITE_TEXT:
    case SQLITE_BLOB:
        // Text is copied as its bytes with their count, so the value is kept exactly.
        k.bytes.assign(static_cast<const char*>(c.getBlob()), static_cast<size_t>(c.getBytes()));
        break;
    default:
        break;
    }
    return k;
}

void bindKey(SQLite::Statement& st, const char* name, const Key& k) {
    switch (k.type) {
    case SQLITE_INTEGER:
        st.bind(name, k.integer);
        break;
    case SQLITE_FLOAT:
        st.bind(name, k.real);
        break;
    case SQLITE_TEXT:
        st.bind(name, k.bytes);
        break;
    case SQLITE_BLOB:
        st.bind(name, k.bytes.data(), static_cast<int>(k.bytes.size()));
        break;
    default:
        // A null key binds NULL, which "is" matches, though "=" would not.
        st.bind(name);
    }
}

} // namespace

// The period runs from seven days back up to today.
std::pair<QDate, QDate> defaultRunPeriod(const QDate& today) { return {today.addDays(-7), today}; }

const char* groupingSql(bool grupisanje) {
    if (grupisanje)
        return "select id_banke,sum(iznos) as vrednost from Cekovi C\n"
               "where realizovano=false and coalesce(vracen,0)=0 and (d_dospeca>=:dod and d_dospeca<=:ddo) and id_firme=:id_firme\n"
               "GROUP BY ID_BANKE\n"
               "ORDER BY ID_BANKE";
    return "select id_banke,id_radnje,sum(iznos) as vrednost from Cekovi C\n"
           "where realizovano=false and coalesce(vracen,0)=0 and (d_dospeca>=:dod and d_dospeca<=:ddo) and id_firme=:id_firme\n"
           "GROUP BY ID_BANKE,ID_RADNJE\n"
           "ORDER BY ID_BANKE,ID_RADNJE";
}

std::string chequeUpdateSql(bool grupisanje, bool korekcija) {
    // The realization date and, with korekcija, the new due date both take the run's valuta.
    std::string sql = "UPDATE cekovi SET id_spec=:id_spec,realizovano=true,d_realizacije=:dr";
    if (korekcija)
        sql += ",d_dospeca=:d_dospeca";
    // These conditions repeat groupingSql's, so each update takes exactly the cheques whose sum
    // became the group's vrednost.
    sql += "\nwhere realizovano=false and coalesce(vracen,0)=0 and (d_dospeca >=:dod and d_dospeca <=:ddo)\n";
    if (grupisanje)
        sql += "and id_firme=:id_firme and id_banke is :id_banke";
    else
        sql += "and id_firme=:id_firme and id_banke is :id_banke and id_radnje is :id_radnje";
    return sql;
}

std::vector<int> createSpecifications(store::Database& db, const SpecRun& run) {
    return db.change([&](SQLite::Database& conn) {
        struct Group {
            Key banka, radnja;
            double vrednost = 0;
        };
        std::vector<Group> groups;
        {
            SQLite::Statement st(conn, groupingSql(run.grupisanje));
            store::bindDate(st, ":dod", run.dospeceOd);
            store::bindDate(st, ":ddo", run.dospeceDo);
            st.bind(":id_firme", run.idFirme);
            while (st.executeStep())
                groups.push_back({key(st.getColumn("id_banke")),
                                  run.grupisanje ? Key{} : key(st.getColumn("id_radnje")),
                                  st.getColumn("vrednost").getDouble()});
        }

        // The maximum is read again for each group inside the transaction, so each new
        // specification sees the one inserted before it.
        SQLite::Statement maxBr(conn, "select MAX(br) as broj from specifikacije where id_firme=:id_firme");
        SQLite::Statement insert(conn,
                                 "INSERT INTO specifikacije (br,id_trasata,id_firme,id_prijemno,datum,vrednost,dospece)\n"
                                 "VALUES (:br,:id_trasata,:id_firme,:id_prijemno,:datum,:vrednost,:dospece)");
        SQLite::Statement update(conn, chequeUpdateSql(run.grupisanje, run.korekcija));
        std::vector<int> ids;
        for (const Group& g : groups) {
            maxBr.reset();
            maxBr.bind(":id_firme", run.idFirme);
            maxBr.executeStep();
            const SQLite::Column broj = maxBr.getColumn("broj");
            // A firm with no specifications yet starts at 1.
            const int br = broj.isNull() ? 1 : broj.getInt() + 1;

            insert.reset();
            insert.bind(":br", br);
            bindKey(insert, ":id_trasata", g.banka);
            insert.bind(":id_firme", run.idFirme);
            insert.bind(":id_prijemno", run.idPrijemno);
            store::bindDate(insert, ":datum", run.datum);
            insert.bind(":vrednost", g.vrednost);
            store::bindDate(insert, ":dospece", run.valuta);
            insert.exec();
            // The new row's rowid becomes the specification id that the cheques are given.
            const int id = static_cast<int>(conn.getLastInsertRowid());

            update.reset();
            update.bind(":id_spec", id);
            store::bindDate(update, ":dr", run.valuta);
            if (run.korekcija)
                store::bindDate(update, ":d_dospeca", run.valuta);
            store::bindDate(update, ":dod", run.dospeceOd);
            store::bindDate(update, ":ddo", run.dospeceDo);
            update.bind(":id_firme", run.idFirme);
            bindKey(update, ":id_banke", g.banka);
            if (!run.grupisanje)
                bindKey(update, ":id_radnje", g.radnja);
            update.exec();
            ids.push_back(id);
        }
        return ids;
    });
}

void deleteSpecifications(store::Database& db, const std::vector<int>& ids) {
    if (ids.empty())
        return;
    const std::string list = reg::idList(ids).toStdString();
    db.change([&](SQLite::Database& conn) {
        // The cheques are unlinked and unrealized before their specifications are deleted; vracen
        // is left as it is.
        conn.exec("update cekovi set id_spec=0,realizovano=false\nwhere id_spec in (" + list + ")");
        conn.exec("DELETE FROM specifikacije\nwhere id in (" + list + ")");
    });
}

void takeChequesOff(store::Database& db, const std::vector<int>& chequeIds, int idSpec, double sum) {
    if (chequeIds.empty())
        return;
    const std::string list = reg::idList(chequeIds).toStdString();
    db.change([&](SQLite::Database& conn) {
        conn.exec("update cekovi set id_spec=0,realizovano=false\nwhere id in (" + list + ")");
        // The value drops by the sum the caller passes; it is not recomputed from the cheques.
        SQLite::Statement st(conn, "update specifikacije set vrednost=(vrednost-:izn)\nwhere id=:id");
        st.bind(":izn", sum);
        st.bind(":id", idSpec);
        st.exec();
    });
}

} // namespace specs
