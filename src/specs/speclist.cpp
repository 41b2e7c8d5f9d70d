/*
 * Loads the specification list and the cheques of one specification, and builds the list's
 * selection summary. specListSql turns the filter into a select, and loadSpecs binds its date
 * range and fills SpecRow values. A Names instance, one per load, keeps one shared QString per
 * distinct firm, bank or unit name, so thousands of rows reuse a few texts.
 */
#include "specs/speclist.h"

#include "store/database.h"
#include "store/format.h"

#include <QHash>

namespace specs {

namespace {

QString text(const SQLite::Column& c) { return QString::fromUtf8(c.getText()); }

// One shared text per distinct name: a list of thousands of rows names a few firms and banks.
class Names {
public:
    // The value stored on the first sight of a name is returned, so equal names share one
    // QString's data.
    QString operator()(const SQLite::Column& c) {
        const QString s = text(c);
        auto it = seen_.constFind(s);
        if (it == seen_.cend())
            it = seen_.insert(s, s);
        return *it;
    }

private:
    QHash<QString, QString> seen_;
};

} // namespace

std::string specListSql(const SpecFilter& f) {
    std::string extra;
    // Each filter is an integer formatted with to_string; only the ids that are set add a
    // condition.
    if (f.idFirme)
        extra += " and ID_FIRME=" + std::to_string(*f.idFirme);
    if (f.idTrasata)
        extra += " and ID_TRASATA=" + std::to_string(*f.idTrasata);
    if (f.idPrijemno)
        extra += " and ID_PRIJEMNO=" + std::to_string(*f.idPrijemno);
    std::string sql = "select *,\n"
                      "(select naziv from firme where ID=S.ID_FIRME) as firma,\n"
                      "(select naziv from banke where ID=S.ID_TRASATA) as trasat,\n"
                      "(select naziv from banke where ID=S.ID_PRIJEMNO) as pm_banka\n"
                      "from specifikacije S where 1=1\n";
    if (!extra.empty())
        sql += extra + "\n";
    // Both ends of the date range are inclusive; the caller binds :dod and :ddo.
    sql += "and (datum >=:dod and datum<=:ddo)\n"
           "order by DATUM DESC";
    return sql;
}

std::vector<SpecRow> loadSpecs(store::Database& db, const SpecFilter& f) {
    SQLite::Statement st(db.conn(), specListSql(f));
    store::bindDate(st, ":dod", f.od);
    store::bindDate(st, ":ddo", f.do_);
    std::vector<SpecRow> rows;
    // The first row is fetched before the column indexes are looked up, and the do-while then
    // consumes that row; an empty result returns an empty list.
    if (!st.executeStep())
        return rows;
    // Columns are looked up by name once, and each row is then read by index.
    const int cId = st.getColumnIndex("id"), cVrednost = st.getColumnIndex("vrednost"),
              cDatum = st.getColumnIndex("datum"), cBr = st.getColumnIndex("br"),
              cFirma = st.getColumnIndex("firma"), cTrasat = st.getColumnIndex("trasat"),
              cPm = st.getColumnIndex("pm_banka");
    Names names;
    do {
        SpecRow& r = rows.emplace_back();
        r.spec.id = st.getColumn(cId).getInt();
        r.spec.vrednost = st.getColumn(cVrednost).getDouble();
        r.datum = store::readDate(st.getColumn(cDatum));
        r.br = st.getColumn(cBr).getInt();
        r.firma = names(st.getColumn(cFirma));
        r.trasat = names(st.getColumn(cTrasat));
        r.pmBanka = names(st.getColumn(cPm));
    } while (st.executeStep());
    return rows;
}

std::vector<reg::TCekovi> loadSpecCheques(store::Database& db, int idSpec) {
    // The unit's mark comes from radnje through a subselect named ozn.
    SQLite::Statement st(db.conn(),
                         "select *,(select oznaka from radnje where id=C.id_radnje) as ozn from cekovi C "
                         "where id_spec=:id_spec");
    st.bind(":id_spec", idSpec);
    std::vector<reg::TCekovi> rows;
    Names names;
    while (st.executeStep()) {
        reg::TCekovi& c = rows.emplace_back();
        c.id = st.getColumn("id").getInt();
        c.iznos = st.getColumn("iznos").getDouble();
        c.id_spec = st.getColumn("id_spec").getInt();
        c.oznaka = names(st.getColumn("ozn"));
        c.ser_br = text(st.getColumn("ser_br"));
        c.br_rn = text(st.getColumn("br_rn"));
        c.d_prijema = store::readDate(st.getColumn("d_prijema"));
    }
    return rows;
}

// For example, 2 of 10 selected reads "[2/10]", followed by the selected and total values as
// amounts in the given locale.
QString specSelectionSummary(int selected, int rows, double selectedSum, double total, const QLocale& locale) {
    return QStringLiteral("Broj selektovanih specifikacija = [") + store::formatCount(selected, locale) +
           QLatin1Char('/') + store::formatCount(rows, locale) + QStringLiteral("]       vrednost = [ ") + store::formatAmount(selectedSum, locale) +
           QStringLiteral(" / ") + store::formatAmount(total, locale) + QStringLiteral(" rsd ]");
}

} // namespace specs
