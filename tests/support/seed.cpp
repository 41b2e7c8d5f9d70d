/*
 * Writes test rows straight into the register tables with named-parameter inserts and returns
 * lastInsertId, so ids can be chained. A firm id feeds seedUnit, seedCheque and seedSpec, a bank
 * id feeds seedCheque, and a spec id becomes a cheque's idSpec. Text goes in through toStdString,
 * which gives UTF-8, and dates go through store::bindDate. count reads one table's row count back
 * for assertions.
 */
#include "seed.h"

#include "store/dates.h"

namespace testing_support {

int seedFirm(store::Database& db, const QString& naziv, const QString& brRn, const QString& listaRn, int idRn) {
    // Address and place are stored as empty strings rather than left unset.
    auto st = db.query("insert into firme (naziv, adresa, mesto, br_rn, lista_rn, id_rn) "
                       "values (:naziv, '', '', :br_rn, :lista_rn, :id_rn)");
    st.bind(":naziv", naziv.toStdString());
    st.bind(":br_rn", brRn.toStdString());
    st.bind(":lista_rn", listaRn.toStdString());
    st.bind(":id_rn", idRn);
    st.exec();
    // The id is read right after exec on the same database, before any other insert can change it.
    return db.lastInsertId();
}

int seedUnit(store::Database& db, int idFirme, const QString& naziv, const QString& oznaka, const QString& oznWings) {
    auto st = db.query("insert into radnje (naziv, adresa, mesto, oznaka, id_firme, ozn_wings) "
                       "values (:naziv, '', '', :oznaka, :id_firme, :ozn_wings)");
    st.bind(":naziv", naziv.toStdString());
    st.bind(":oznaka", oznaka.toStdString());
    st.bind(":id_firme", idFirme);
    st.bind(":ozn_wings", oznWings.toStdString());
    st.exec();
    return db.lastInsertId();
}

int seedBank(store::Database& db, const QString& naziv, const QString& brRn, const QString& mesto) {
    auto st = db.query("insert into banke (naziv, mesto, br_rn) values (:naziv, :mesto, :br_rn)");
    st.bind(":naziv", naziv.toStdString());
    st.bind(":mesto", mesto.toStdString());
    st.bind(":br_rn", brRn.toStdString());
    st.exec();
    return db.lastInsertId();
}

int seedCheque(store::Database& db, const ChequeSeed& c) {
    auto st = db.query("insert into cekovi (id_firme, id_radnje, id_banke, iznos, d_prijema, d_dospeca, ser_br, "
                       "br_rn, realizovano, id_spec) values (:id_firme, :id_radnje, :id_banke, :iznos, "
                       ":d_prijema, :d_dospeca, :ser_br, :br_rn, :realizovano, :id_spec)");
    st.bind(":id_firme", c.idFirme);
    st.bind(":id_radnje", c.idRadnje);
    st.bind(":id_banke", c.idBanke);
    st.bind(":iznos", c.iznos);
    store::bindDate(st, ":d_prijema", c.prijem);
    store::bindDate(st, ":d_dospeca", c.dospece);
    st.bind(":ser_br", c.serBr.toStdString());
    st.bind(":br_rn", c.brRn.toStdString());
    // The flag is stored as the integer 1 or 0.
    st.bind(":realizovano", c.realizovano ? 1 : 0);
    st.bind(":id_spec", c.idSpec);
    st.exec();
    return db.lastInsertId();
}

// The parameters come in a different order from the columns, but every value is bound by name, so
// the mismatch does no harm.
int seedSpec(store::Database& db, int br, int idFirme, int idTrasata, int idPrijemno, double vrednost,
             const QDate& datum, const QDate& dospece) {
    auto st = db.query("insert into specifikacije (br, id_trasata, id_firme, id_prijemno, datum, vrednost, dospece) "
                       "values (:br, :id_trasata, :id_firme, :id_prijemno, :datum, :vrednost, :dospece)");
    st.bind(":br", br);
    st.bind(":id_trasata", idTrasata);
    st.bind(":id_firme", idFirme);
    st.bind(":id_prijemno", idPrijemno);
    store::bindDate(st, ":datum", datum);
    st.bind(":vrednost", vrednost);
    store::bindDate(st, ":dospece", dospece);
    st.exec();
    return db.lastInsertId();
}

int count(store::Database& db, const char* table) {
    // The table name is pasted into the SQL text, so it must be a plain table name.
    auto st = db.query(std::string("select count(*) as n from ") + table);
    // A count(*) query returns exactly one row, so one step is enough before reading n.
    st.executeStep();
    return st.getColumn("n").getInt();
}

} // namespace testing_support
