#include "reports/commands.h"

#include <SQLiteCpp/Exception.h>
#include <SQLiteCpp/Statement.h>
#include <sqlite3.h>

#include <cmath>
#include <algorithm>
#include <cstring>
#include <limits>
#include <unordered_map>
#include <memory>

#include "exchange/exportcommon.h"
#include "register/cekovi.h"
#include "reports/columnvalues.h"
#include "specs/povrati.h"
#include "store/database.h"
#include "store/dates.h"
#include "store/format.h"

namespace reports {

namespace {

std::string utf8(const QString& s) { return s.toStdString(); }

double amountOf(SQLite::Statement& st, const char* column) {
    const SQLite::Column c = st.getColumn(column);
    return c.isNull() ? 0.0 : c.getDouble();
}

void bindPeriod(SQLite::Statement& st, const QDate& from, const QDate& to) {
    store::bindDate(st, ":dod", from);
    store::bindDate(st, ":ddo", to);
}

Data baseData(const QString& title, const QDate& today) {
    Data d{Data::type::object};
    d.set("naslov", utf8(title));
    d.set("danas", utf8(store::formatDate(today)));
    return d;
}

std::string text(const Data& row, const char* key) {
    const Data* v = row.get(key);
    return v && v->is_string() ? v->string_value() : std::string();
}

// The firm's row as a one-row list, for the templates' frDBDataSet1.
Data firmList(store::Database& db, int idFirme) {
    SQLite::Statement st = db.query(kFirmSql);
    st.bind(":id", idFirme);
    Data list{Data::type::list};
    while (st.executeStep())
        list.push_back(rowValues(st));
    return list;
}

std::string specSelect(bool withChequeCount, bool forOrders) {
    std::string sql = "select *,\n"
                      "(select naziv from firme where ID=S.ID_FIRME) as firma,\n";
    if (forOrders)
        sql += "(select oznaka from radnje where ID_firme=S.ID_FIRME) as oznaka,\n"
               "(select adresa from firme where ID=S.ID_FIRME) as fadresa,\n";
    sql += "(select br_rn from firme where ID=S.ID_FIRME) as br_rn,\n"
           "(select mesto from firme where ID=S.ID_FIRME) as mesto,\n"
           "(select naziv from banke where ID=S.ID_TRASATA) as trasat,\n"
           "(select mesto from banke where ID=S.ID_TRASATA) as bmesto,\n"
           "(select br_rn from banke where ID=S.ID_TRASATA) as bbr_rn,\n"
           "(select mesto from banke where ID=S.ID_PRIJEMNO) as pm_mesto,\n"
           "(select br_rn from banke where ID=S.ID_PRIJEMNO) as pm_br_rn,\n";
    if (withChequeCount)
        sql += "(select COUNT(*) from cekovi where id_spec=S.ID) as BrojC,\n";
    sql += "(select naziv from banke where ID=S.ID_PRIJEMNO) as pm_banka\n";
    return sql;
}

std::string specWhere(const std::vector<int>& specIds, const specs::SpecFilter& f) {
    return "from specifikacije S where id in (" + idList(specIds) + ")\n" + specFilterLine(f) +
           "\nand (datum >=:dod and datum<=:ddo)\norder by ID";
}

} // namespace

QString specTitle() { return QStringLiteral("Specifikacija cekova"); }
QString summaryTitle() { return QStringLiteral("Zbirna specifikacija čekova"); }
QString ordersTitle() { return QStringLiteral("Virmani"); }
QString receivedRecapTitle() { return QStringLiteral("Rekapitulacija čekova po prodavnicama"); }
QString realizedRecapTitle() { return QStringLiteral("Rekapitulacija realizovanih čekova po prodavnicama"); }
QString chequeListTitle() { return QStringLiteral("Lista unetih čekova"); }
QString returnedListTitle() { return QStringLiteral("Lista vraćenih čekova"); }

std::string idList(const std::vector<int>& ids) { return reg::idList(ids).toStdString(); }

std::string specFilterLine(const specs::SpecFilter& f) {
    std::string line;
    if (f.idFirme)
        line += " and ID_FIRME=" + std::to_string(*f.idFirme);
    if (f.idTrasata)
        line += " and ID_TRASATA=" + std::to_string(*f.idTrasata);
    if (f.idPrijemno)
        line += " and ID_PRIJEMNO=" + std::to_string(*f.idPrijemno);
    return line;
}

std::string specReportSql(const std::vector<int>& specIds, const specs::SpecFilter& f, bool withChequeCount) {
    return specSelect(withChequeCount, false) + specWhere(specIds, f);
}

std::string ordersSql(const std::vector<int>& specIds, const specs::SpecFilter& f) {
    return specSelect(false, true) + specWhere(specIds, f);
}

namespace {
std::string recapSelect(bool withFirmName) {
    std::string sql = "select *,\n";
    if (withFirmName)
        sql += "(select naziv from firme where ID=:id_fir) as naziv,\n";
    sql += "(select naziv from radnje where ID=S.ID_RADNJE) as jedinica,\n"
           "(select oznaka from radnje where ID=S.ID_RADNJE) as oznaka,\n"
           "count(*) as kol,\n"
           "sum(iznos) as vrednost\n";
    return sql;
}
} // namespace

std::string receivedRecapSql(const std::vector<int>& chequeIds) {
    return recapSelect(true) + "from cekovi S where id in (" + idList(chequeIds) +
           ")\nand (d_prijema >=:dod and d_prijema<=:ddo)\ngroup by ID_RADNJE order by ID_RADNJE";
}

std::string realizedRecapSql(const std::vector<int>& specIds) {
    return recapSelect(false) + "from cekovi S where id_spec in (" + idList(specIds) +
           ")\ngroup by ID_RADNJE order by ID_RADNJE";
}

std::string printedChequesSql(const std::vector<int>& chequeIds) {
    return "select *,\n(select oznaka from radnje where ID=S.ID_RADNJE) as oznaka\nfrom cekovi S where id in (" +
           idList(chequeIds) + ")\nand (d_prijema >=:dod and d_prijema<=:ddo)\norder by ID_RADNJE ASC";
}

QString receivedPeriodText(const QDate& from, const QDate& to) {
    return QStringLiteral("za primljene čekove (datum prijema) od ") + from.toString(QStringLiteral("dd.MM.yyyy")) +
           QStringLiteral(" do ") + to.toString(QStringLiteral("dd.MM.yyyy"));
}

QString realizedPeriodText(const QDate& from, const QDate& to) {
    return QStringLiteral("za realizovane čekove - sa datumom prometa od ") +
           from.toString(QStringLiteral("dd.MM.yyyy")) + QStringLiteral(" do ") +
           to.toString(QStringLiteral("dd.MM.yyyy"));
}

Data specReportData(store::Database& db, const std::vector<int>& specIds, const specs::SpecFilter& f,
                    const QDate& today) {
    Data d = baseData(specTitle(), today);
    SQLite::Statement st = db.query(specReportSql(specIds, f, false));
    bindPeriod(st, f.od, f.do_);
    SQLite::Statement cheques = db.query(kSpecChequesSql);
    Data specsList{Data::type::list};
    while (st.executeStep()) {
        Data spec = rowValues(st);
        cheques.reset();
        cheques.bind(":id", st.getColumn("id").getInt());
        Data list{Data::type::list};
        double sum = 0;
        int n = 0;
        while (cheques.executeStep()) {
            Data c = rowValues(cheques);
            c.set("rb", std::to_string(++n));
            sum += amountOf(cheques, "iznos");
            list.push_back(c);
        }
        spec.set("frDBDataSet2", list);
        spec.set("broj_cekova", std::to_string(n));
        spec.set("ukupno", utf8(store::formatAmount(sum)));
        specsList.push_back(spec);
    }
    d.set("frDBDataSet1", specsList);
    return d;
}

Data summaryReportData(store::Database& db, const std::vector<int>& specIds, const specs::SpecFilter& f,
                       const QDate& today) {
    Data d = baseData(summaryTitle(), today);
    SQLite::Statement st = db.query(specReportSql(specIds, f, true));
    bindPeriod(st, f.od, f.do_);
    Data list{Data::type::list};
    double total = 0;
    long long cheques = 0;
    int n = 0;
    for (const char* k : {"firma", "br_rn", "mesto", "pm_banka", "pm_mesto", "pm_br_rn"})
        d.set(k, std::string());
    while (st.executeStep()) {
        Data row = rowValues(st);
        row.set("rb", std::to_string(++n));
        if (n == 1)
            for (const char* k : {"firma", "br_rn", "mesto", "pm_banka", "pm_mesto", "pm_br_rn"})
                d.set(k, text(row, k));
        total += amountOf(st, "vrednost");
        cheques += st.getColumn("BrojC").getInt64();
        list.push_back(row);
    }
    d.set("frDBDataSet1", list);
    d.set("ukupno_vrednost", utf8(store::formatAmount(total)));
    d.set("ukupno_cekova", std::to_string(cheques));
    d.set("broj_specifikacija", std::to_string(n));
    d.set("period_od", utf8(store::formatDate(f.od)));
    d.set("period_do", utf8(store::formatDate(f.do_)));
    return d;
}

namespace {

// The recapitulations: the firm, then the rows of the command's statement, numbered, with their
// count and sum.
Data unitReport(store::Database& db, const QString& title, std::optional<int> idFirme, SQLite::Statement& st,
                const char* amount, const char* countColumn, const QDate& today) {
    Data d = baseData(title, today);
    d.set("frDBDataSet1", idFirme ? firmList(db, *idFirme) : Data(Data::type::list));
    Data list{Data::type::list};
    double total = 0;
    long long count = 0;
    int n = 0;
    while (st.executeStep()) {
        Data row = rowValues(st);
        row.set("rb", std::to_string(++n));
        total += amountOf(st, amount);
        count += countColumn ? st.getColumn(countColumn).getInt64() : 1;
        list.push_back(row);
    }
    d.set("frDBDataSet2", list);
    d.set("ukupno_kol", std::to_string(count));
    d.set(std::strcmp(amount, "iznos") == 0 ? "ukupno_iznos" : "ukupno_vrednost",
          utf8(store::formatAmount(total)));
    return d;
}

} // namespace

Data receivedRecapData(store::Database& db, int idFirme, const std::vector<int>& chequeIds, const QDate& from,
                       const QDate& to, const QDate& today) {
    SQLite::Statement st = db.query(receivedRecapSql(chequeIds));
    st.bind(":id_fir", idFirme);
    bindPeriod(st, from, to);
    Data d = unitReport(db, receivedRecapTitle(), idFirme, st, "vrednost", "kol", today);
    d.set("Memo16", std::string("REKAPITULACIJA PRIMLJENIH ČEKOVA PO POSLOVNIM JEDINICAMA"));
    d.set("Memo7", utf8(receivedPeriodText(from, to)));
    return d;
}

Data realizedRecapData(store::Database& db, int idFirme, const std::vector<int>& specIds, const QDate& specFrom,
                       const QDate& specTo, const QDate& today) {
    SQLite::Statement st = db.query(realizedRecapSql(specIds));
    Data d = unitReport(db, realizedRecapTitle(), idFirme, st, "vrednost", "kol", today);
    d.set("Memo16", std::string("REKAPITULACIJA REALIZOVANIH ČEKOVA PO POSLOVNIM JEDINICAMA"));
    d.set("Memo7", utf8(realizedPeriodText(specFrom, specTo)));
    return d;
}

namespace {

// The printed cheque list reads its rows straight through the C library into a RowSet, with
// only the columns the template prints written out: a list of all the register's cheques is
// read in a fraction of the time that one object per row takes.

using RawStatement = std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt*)>;

RawStatement prepareRaw(sqlite3* conn, const std::string& sql) {
    sqlite3_stmt* raw = nullptr;
    if (sqlite3_prepare_v2(conn, sql.c_str(), static_cast<int>(sql.size()), &raw, nullptr) != SQLITE_OK)
        throw SQLite::Exception(conn, sqlite3_errcode(conn));
    return RawStatement(raw, &sqlite3_finalize);
}

// The chosen ids and how the list's statement finds them. Where they are at least half of the
// ids between the lowest and the highest (a whole list, "Štampaj sve"), the rows between them
// are read in the table's order and the others passed over here, without SQLite making an index
// of the ids and looking up every row through it; otherwise the ids are bound as one JSON array,
// which SQLite reads faster than as many numbers written into the statement.
class ChosenIds {
public:
    explicit ChosenIds(const std::vector<int>& chequeIds) : m_ids(chequeIds) {
        std::sort(m_ids.begin(), m_ids.end());
        m_ids.erase(std::unique(m_ids.begin(), m_ids.end()), m_ids.end());
        const long long span = m_ids.empty() ? 0 : static_cast<long long>(m_ids.back()) - m_ids.front() + 1;
        m_range = !m_ids.empty() && 2 * static_cast<long long>(m_ids.size()) >= span;
        if (m_range) {
            m_chosen.assign(static_cast<size_t>(m_ids.back() - m_ids.front() + 1), false);
            for (const int i : m_ids)
                m_chosen[static_cast<size_t>(i - m_ids.front())] = true;
        } else {
            m_json = "[" + idList(m_ids) + "]";
        }
    }

    // The statement's condition on the id, and its parameters bound. The statement keeps a
    // pointer to the ids' text: it must not outlive this.
    const char* condition() const {
        return m_range ? "id between :lo and :hi" : "id in (select value from json_each(:ids))";
    }
    void bind(sqlite3_stmt* st) const {
        if (m_range) {
            sqlite3_bind_int(st, sqlite3_bind_parameter_index(st, ":lo"), m_ids.front());
            sqlite3_bind_int(st, sqlite3_bind_parameter_index(st, ":hi"), m_ids.back());
        } else {
            const int at = sqlite3_bind_parameter_index(st, ":ids");
            sqlite3_bind_text(st, at, m_json.data(), static_cast<int>(m_json.size()), SQLITE_STATIC);
        }
    }

    // Whether the row st stands on lies between the lowest and the highest without being chosen.
    bool passesOver(sqlite3_stmt* st, int idColumn) const {
        return m_range && !m_chosen[static_cast<size_t>(sqlite3_column_int64(st, idColumn) - m_ids.front())];
    }

private:
    std::vector<int> m_ids;     // sorted, each once
    bool m_range = false;       // read as the range between the lowest and the highest
    std::vector<bool> m_chosen; // of a range, by id - the lowest
    std::string m_json;         // otherwise, "[12,13,20]"
};

// The chosen cheques received in the period, in no order and without the unit's mark: SQLite
// would sort every column of every row, which takes most of the time on a list of the whole
// register, and printedChequesSql's mark is a subquery for every row. listOrder and UnitMarks
// give the rows the statement's order and marks.
RawStatement listStatement(sqlite3* conn, const ChosenIds& ids, const QDate& from, const QDate& to) {
    RawStatement statement = prepareRaw(conn, std::string("select * from cekovi S where ") + ids.condition() +
                                                  "\nand (d_prijema >=:dod and d_prijema<=:ddo)");
    sqlite3_stmt* st = statement.get();
    sqlite3_bind_double(st, sqlite3_bind_parameter_index(st, ":dod"), store::toStored(from));
    sqlite3_bind_double(st, sqlite3_bind_parameter_index(st, ":ddo"), store::toStored(to));
    ids.bind(st);
    return statement;
}

// The list's columns: the statement's columns the template prints (the unit's mark after them),
// how each column is printed, and where the columns the list is ordered and summed by are.
struct ListColumns {
    std::vector<std::string> names; // the RowSet's
    std::vector<ColumnKind> kinds;  // of every column of the statement
    int iznos = -1, unit = -1, id = -1;
    bool printMark = false;
    bool nonePrinted = false; // a template that prints none of them: rows without values
};

ListColumns listColumns(sqlite3_stmt* st, const std::optional<std::set<std::string>>& used) {
    ListColumns c;
    for (int i = 0; i < sqlite3_column_count(st); ++i) {
        const std::string name = sqlite3_column_name(st, i);
        const bool printed = !used || used->count(name);
        c.kinds.push_back(printed ? columnKind(name.c_str()) : ColumnKind::Unused);
        if (printed)
            c.names.push_back(name);
        if (name == "iznos")
            c.iznos = i;
        else if (name == "id_radnje")
            c.unit = i;
        else if (name == "id")
            c.id = i;
    }
    c.printMark = !used || used->count("oznaka");
    if (c.printMark)
        c.names.emplace_back("oznaka");
    c.nonePrinted = c.names.empty();
    if (c.nonePrinted)
        c.names.emplace_back("id");
    if (c.iznos < 0 || c.unit < 0 || c.id < 0)
        throw SQLite::Exception("the cheque list's statement lacks a column it is ordered or summed by");
    return c;
}

// The units' marks, read once and each row's looked up among them, which halves the reading of
// a long list. A unit stored as other than a whole number is looked up as the statement compares
// it.
class UnitMarks {
public:
    explicit UnitMarks(store::Database& db)
        : m_conn(db.conn().getHandle()), m_marks(readMarks(db)),
          m_lookup(prepareRaw(m_conn, "select oznaka from radnje where ID=?")) {}

    // Appends the mark of the unit in column `unit` of the row st stands on.
    void append(std::string& text, sqlite3_stmt* st, int unit) {
        const int type = sqlite3_column_type(st, unit);
        if (type == SQLITE_INTEGER) {
            const auto it = m_marks.find(sqlite3_column_int64(st, unit));
            if (it != m_marks.end() && it->second)
                text += *it->second;
        } else if (type != SQLITE_NULL) {
            sqlite3_stmt* m = m_lookup.get();
            sqlite3_reset(m);
            sqlite3_bind_value(m, 1, sqlite3_column_value(st, unit));
            const int found = sqlite3_step(m);
            if (found == SQLITE_ROW) {
                if (const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(m, 0)))
                    text.append(t, static_cast<size_t>(sqlite3_column_bytes(m, 0)));
            } else if (found != SQLITE_DONE) {
                throw SQLite::Exception(m_conn, found);
            }
        }
    }

private:
    using Marks = std::unordered_map<long long, std::optional<std::string>>; // by the unit's id

    static Marks readMarks(store::Database& db) {
        Marks marks;
        SQLite::Statement u = db.query("select ID, oznaka from radnje");
        while (u.executeStep()) {
            const SQLite::Column m = u.getColumn(1);
            marks.emplace(u.getColumn(0).getInt64(),
                          m.isNull() ? std::nullopt : std::optional<std::string>(m.getString()));
        }
        return marks;
    }

    sqlite3* m_conn;
    Marks m_marks;
    RawStatement m_lookup;
};

// Where a row goes in the list: by its unit (NULL first, as SQLite orders it), then by id.
struct OrderKey {
    long long unit;
    long long id;
    int row;
};

// The rows as the statement gives them.
struct ListRows {
    std::shared_ptr<RowSet> rows;
    std::vector<OrderKey> keys;
    bool sortable = true; // every unit NULL or a whole number
    double total = 0;     // of iznos
};

// Appends the printed values of the row st stands on.
void appendRow(RowSet& rows, sqlite3_stmt* st, const ListColumns& c, UnitMarks* marks,
               const exchange::detail::AmountFormatter& amount) {
    for (size_t i = 0; i < c.kinds.size(); ++i) {
        if (c.kinds[i] != ColumnKind::Unused) {
            appendRawColumnValue(rows.text(), st, static_cast<int>(i), c.kinds[i], amount);
            rows.endValue();
        }
    }
    if (marks) {
        marks->append(rows.text(), st, c.unit);
        rows.endValue();
    }
    if (c.nonePrinted)
        rows.endValue();
}

ListRows readRows(store::Database& db, sqlite3_stmt* st, const ChosenIds& ids, const ListColumns& c) {
    std::optional<UnitMarks> marks;
    if (c.printMark)
        marks.emplace(db);
    ListRows read;
    read.rows = std::make_shared<RowSet>(c.names);
    const exchange::detail::AmountFormatter& amount = amountFormatter();
    for (;;) {
        const int rc = sqlite3_step(st);
        if (rc == SQLITE_DONE)
            break;
        if (rc != SQLITE_ROW)
            throw SQLite::Exception(db.conn().getHandle(), rc);
        if (ids.passesOver(st, c.id))
            continue;
        appendRow(*read.rows, st, c, marks ? &*marks : nullptr, amount);
        const int unitType = sqlite3_column_type(st, c.unit);
        read.sortable &= unitType == SQLITE_NULL || unitType == SQLITE_INTEGER;
        read.keys.push_back({unitType == SQLITE_NULL ? std::numeric_limits<long long>::min()
                                                     : sqlite3_column_int64(st, c.unit),
                             sqlite3_column_int64(st, c.id), static_cast<int>(read.keys.size())});
        read.total += sqlite3_column_double(st, c.iznos); // (NULL reads as 0)
    }
    return read;
}

// The rows' order, that of printedChequesSql: by unit, a cheque without one first, and the
// cheques of a unit by id, as SQLite's sort leaves them. When a unit is stored as other than a
// whole number, the statement itself gives the order.
std::vector<int> listOrder(store::Database& db, std::vector<OrderKey> keys, bool sortable,
                           const std::vector<int>& chequeIds, const QDate& from, const QDate& to) {
    std::vector<int> order;
    order.reserve(keys.size());
    if (sortable) {
        std::sort(keys.begin(), keys.end(), [](const OrderKey& a, const OrderKey& b) {
            return a.unit != b.unit ? a.unit < b.unit : a.id < b.id;
        });
        for (const OrderKey& k : keys)
            order.push_back(k.row);
        return order;
    }
    SQLite::Statement ordered = db.query(printedChequesSql(chequeIds));
    bindPeriod(ordered, from, to);
    std::unordered_map<long long, int> rowOf;
    for (const OrderKey& k : keys)
        rowOf.emplace(k.id, k.row);
    while (ordered.executeStep())
        order.push_back(rowOf.at(ordered.getColumn("id").getInt64()));
    return order;
}

} // namespace

ReportValues chequeListValues(store::Database& db, std::optional<int> idFirme, const std::vector<int>& chequeIds,
                              const QDate& from, const QDate& to, const QDate& today,
                              const std::optional<std::set<std::string>>& used) {
    ReportValues v(baseData(chequeListTitle(), today));
    v.data.set("frDBDataSet1", idFirme ? firmList(db, *idFirme) : Data(Data::type::list));
    v.data.set("Memo7", utf8(receivedPeriodText(from, to)));
    const ChosenIds ids(chequeIds);
    const RawStatement statement = listStatement(db.conn().getHandle(), ids, from, to);
    const ListColumns columns = listColumns(statement.get(), used);
    ListRows read = readRows(db, statement.get(), ids, columns);
    read.rows->orderAndNumber(listOrder(db, std::move(read.keys), read.sortable, chequeIds, from, to), "rb");
    v.data.set("ukupno_kol", std::to_string(read.rows->rowCount()));
    v.data.set("ukupno_iznos", utf8(store::formatAmount(read.total)));
    v.listName = "frDBDataSet2";
    v.list = std::move(read.rows);
    return v;
}

Data chequeListData(store::Database& db, std::optional<int> idFirme, const std::vector<int>& chequeIds,
                    const QDate& from, const QDate& to, const QDate& today) {
    return chequeListValues(db, idFirme, chequeIds, from, to, today).expanded();
}

std::string returnedListSql(const std::vector<int>& chequeIds) {
    return "select C.*,(select naziv from banke where ID=C.ID_BANKE) as banka,\n"
           "(select naziv from firme where ID=C.ID_FIRME) as firma,\n"
           "P.datum as datum_povrata,P.razlog,P.br_spec,P.napomena,\n"
           "(select d_dospeca from povrati where id_ceka=C.id order by datum,id limit 1) as dospece_izvorno,\n"
           "(select count(*) from povrati where id_ceka=C.id) as povrata,\n"
           "(select coalesce(sum(troskovi),0) from povrati where id_ceka=C.id) as troskovi,\n" +
           // What the drawer still owes: nothing for a closed case.
           specs::claimParasSql("C") + " as za_naplatu_para\n"
           "from cekovi C join povrati P on P.id=(select id from povrati where id_ceka=C.id "
           "order by datum desc,id desc limit 1)\n"
           "where C.id in (" + idList(chequeIds) + ")\n"
           "order by P.datum,C.id";
}

Data returnedListData(store::Database& db, const std::vector<int>& chequeIds, const QDate& today) {
    Data d = baseData(returnedListTitle(), today);
    SQLite::Statement st = db.query(returnedListSql(chequeIds));
    Data list{Data::type::list};
    // Totals in paras, so that amount plus charges is exact.
    long long total = 0, charges = 0, claims = 0;
    int n = 0;
    auto paras = [](double v) { return std::llround(v * 100); };
    auto money = [](long long p) { return utf8(store::formatAmount(static_cast<double>(p) / 100.0)); };
    while (st.executeStep()) {
        Data row = rowValues(st);
        row.set("rb", std::to_string(++n));
        const int vracen = st.getColumn("vracen").getInt(), povrata = st.getColumn("povrata").getInt();
        const bool realizovano = st.getColumn("realizovano").getInt() != 0;
        row.set("vracen", utf8(specs::vracenText(vracen, povrata, realizovano)));
        row.set("stanje", utf8(specs::caseText(vracen, povrata, realizovano)));
        const long long iznos = paras(amountOf(st, "iznos")), troskovi = paras(amountOf(st, "troskovi"));
        const long long claim = st.getColumn("za_naplatu_para").getInt64();
        row.set("za_naplatu", money(claim));
        total += iznos;
        charges += troskovi;
        claims += claim;
        list.push_back(row);
    }
    d.set("frDBDataSet1", list);
    d.set("ukupno_kol", std::to_string(n));
    d.set("ukupno_iznos", money(total));
    d.set("ukupno_troskovi", money(charges));
    d.set("ukupno_za_naplatu", money(claims));
    return d;
}

std::vector<OrderRow> loadOrders(store::Database& db, const std::vector<int>& specIds, const specs::SpecFilter& f) {
    SQLite::Statement st = db.query(ordersSql(specIds, f));
    bindPeriod(st, f.od, f.do_);
    std::vector<OrderRow> rows;
    auto str = [&](const char* column) { return QString::fromStdString(st.getColumn(column).getString()); };
    while (st.executeStep()) {
        OrderRow r;
        r.id = st.getColumn("id").getInt();
        r.br = st.getColumn("br").getInt();
        r.vrednost = amountOf(st, "vrednost");
        r.datum = store::readDate(st.getColumn("datum"));
        r.dospece = store::readDate(st.getColumn("dospece"));
        r.firma = str("firma");
        r.oznaka = str("oznaka");
        r.fadresa = str("fadresa");
        r.brRn = str("br_rn");
        r.mesto = str("mesto");
        r.trasat = str("trasat");
        r.bmesto = str("bmesto");
        r.bbrRn = str("bbr_rn");
        r.pmMesto = str("pm_mesto");
        r.pmBrRn = str("pm_br_rn");
        r.pmBanka = str("pm_banka");
        r.values = rowValues(st);
        r.values.set("sifra", std::string("283"));
        r.values.set("valuta", std::string("RSD"));
        rows.push_back(std::move(r));
    }
    return rows;
}

Data ordersData(const std::vector<OrderRow>& rows, const QString& svrha, bool pozivO, const QDate& today) {
    Data d = baseData(ordersTitle(), today);
    Data list{Data::type::list};
    for (const OrderRow& r : rows)
        list.push_back(r.values);
    d.set("frDBDataSetNalog", list);
    d.set("svrha", utf8(svrha));
    d.set("poziv_o", Data(pozivO ? Data::type::bool_true : Data::type::bool_false));
    return d;
}

} // namespace reports
