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
#include "specs/povrati.h"
#include "store/database.h"
#include "store/dates.h"
#include "store/format.h"

namespace reports {

namespace {

std::string utf8(const QString& s) { return s.toStdString(); }

bool isDateColumn(const char* n) {
    for (const char* d : {"datum", "dospece", "d_prijema", "d_dospeca", "d_realizacije", "datum_povrata",
                          "dospece_izvorno"})
        if (std::strcmp(n, d) == 0)
            return true;
    return false;
}

bool isAmountColumn(const char* n) {
    return std::strcmp(n, "vrednost") == 0 || std::strcmp(n, "iznos") == 0 || std::strcmp(n, "troskovi") == 0;
}

// Amounts as store::formatAmount writes them, without a QString per amount; made again when
// the program's number settings change.
const exchange::detail::AmountFormatter& amounts() {
    static QLocale locale;
    static std::unique_ptr<exchange::detail::AmountFormatter> formatter;
    if (!formatter || QLocale() != locale) {
        locale = QLocale();
        formatter = std::make_unique<exchange::detail::AmountFormatter>(locale);
    }
    return *formatter;
}

// How a column is printed, by its name.
enum class ColumnKind { Date, Amount, Realized, Returned, Text, Unused };

ColumnKind kindOf(const char* name) {
    if (isDateColumn(name))
        return ColumnKind::Date;
    if (isAmountColumn(name))
        return ColumnKind::Amount;
    if (std::strcmp(name, "realizovano") == 0)
        return ColumnKind::Realized;
    if (std::strcmp(name, "vracen") == 0)
        return ColumnKind::Returned;
    return ColumnKind::Text;
}

// Appends a column's value as the templates print it.
void appendValue(std::string& text, const SQLite::Column& c, ColumnKind kind,
                 const exchange::detail::AmountFormatter& amount) {
    switch (kind) {
    case ColumnKind::Date:
        if (const store::DateTime t = store::readDate(c); t != 0)
            exchange::detail::appendDate(text, t);
        break;
    case ColumnKind::Amount:
        if (!c.isNull())
            amount.append(text, c.getDouble());
        break;
    case ColumnKind::Realized:
        text += c.getInt() != 0 ? "DA" : "NE";
        break;
    case ColumnKind::Returned:
        if (c.getInt() != 0)
            text += utf8(specs::stanjeText(c.getInt()));
        break;
    case ColumnKind::Unused:
        break;
    case ColumnKind::Text:
        if (!c.isNull()) {
            const char* bytes = static_cast<const char*>(c.getBlob()); // (before its length)
            text.append(bytes, static_cast<size_t>(c.getBytes()));
        }
        break;
    }
}

// The same, read through the C library, with as few calls of it as the value needs (each
// takes the connection's lock).
void appendValue(std::string& text, sqlite3_stmt* st, int i, ColumnKind kind,
                 const exchange::detail::AmountFormatter& amount) {
    auto textOf = [&](std::string_view& out) {
        const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(st, i));
        if (!t)
            return false;
        out = std::string_view(t, static_cast<size_t>(sqlite3_column_bytes(st, i)));
        return true;
    };
    switch (kind) {
    case ColumnKind::Date: {
        store::DateTime t = 0;
        const int type = sqlite3_column_type(st, i);
        std::string_view b;
        if (type == SQLITE_INTEGER || type == SQLITE_FLOAT)
            t = store::dateFromNumber(sqlite3_column_double(st, i));
        else if (type == SQLITE_TEXT && textOf(b))
            t = store::dateFromText(QString::fromUtf8(b.data(), static_cast<qsizetype>(b.size())));
        if (t != 0)
            exchange::detail::appendDate(text, t);
        break;
    }
    case ColumnKind::Amount:
        if (sqlite3_column_type(st, i) != SQLITE_NULL)
            amount.append(text, sqlite3_column_double(st, i));
        break;
    case ColumnKind::Realized:
        text += sqlite3_column_int(st, i) != 0 ? "DA" : "NE";
        break;
    case ColumnKind::Returned:
        if (const int v = sqlite3_column_int(st, i); v != 0)
            text += utf8(specs::stanjeText(v));
        break;
    case ColumnKind::Unused:
        break;
    case ColumnKind::Text: {
        std::string_view b;
        if (textOf(b)) // (NULL gives no text)
            text += b;
        break;
    }
    }
}

// Every column of the current row by its name, formatted as the templates print it.
Data rowValues(SQLite::Statement& st) {
    Data row{Data::type::object};
    const int n = st.getColumnCount();
    const exchange::detail::AmountFormatter& amount = amounts();
    for (int i = 0; i < n; ++i) {
        std::string text;
        appendValue(text, st.getColumn(i), kindOf(st.getColumnName(i)), amount);
        row.set(st.getColumnName(i), Data(text));
    }
    return row;
}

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

std::string chequeListSql(const std::vector<int>& chequeIds) {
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

// The recapitulations and the cheque list: the firm, then the rows of the command's statement,
// numbered, with their count and sum.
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

ReportValues chequeListValues(store::Database& db, std::optional<int> idFirme, const std::vector<int>& chequeIds,
                              const QDate& from, const QDate& to, const QDate& today,
                              const std::optional<std::set<std::string>>& used) {
    // The statement without its order, and the rows put in it here: SQLite sorts every column of
    // every row, which takes most of the time on a list of the whole register. Its order is kept:
    // by the unit, a cheque without one first, and the cheques of a unit by id, as SQLite's sort
    // leaves them.
    // The ids: where they are at least half of the ids between the lowest and the highest (a
    // whole list, "Štampaj sve"), the rows between them are read in the table's order and the
    // others passed over here, without SQLite making an index of the ids and looking up every
    // row through it; otherwise the ids are bound as one JSON array, which SQLite reads faster
    // than as many numbers written into the statement.
    std::vector<int> wanted = chequeIds;
    std::sort(wanted.begin(), wanted.end());
    wanted.erase(std::unique(wanted.begin(), wanted.end()), wanted.end());
    const long long span = wanted.empty() ? 0 : static_cast<long long>(wanted.back()) - wanted.front() + 1;
    const bool range = !wanted.empty() && 2 * static_cast<long long>(wanted.size()) >= span;
    std::vector<bool> isWanted; // by id - the lowest
    if (range) {
        isWanted.assign(static_cast<size_t>(wanted.back() - wanted.front() + 1), false);
        for (const int i : wanted)
            isWanted[static_cast<size_t>(i - wanted.front())] = true;
    }
    // The unit's mark, the statement's last column, is a subquery for every row in the statement;
    // here the units are read once and each row's mark looked up among them, which halves the
    // reading of a long list.
    const std::string ofIds = range ? "id between :lo and :hi" : "id in (select value from json_each(:ids))";
    const std::string sql =
        "select * from cekovi S where " + ofIds + "\nand (d_prijema >=:dod and d_prijema<=:ddo)";
    ReportValues v(baseData(chequeListTitle(), today));
    v.data.set("frDBDataSet1", idFirme ? firmList(db, *idFirme) : Data(Data::type::list));
    v.data.set("Memo7", utf8(receivedPeriodText(from, to)));
    // The rows in a row set rather than one object each, only the columns the template prints
    // written out, read straight through the C library: a list of all the register's cheques is
    // read in a fraction of the time.
    sqlite3* conn = db.conn().getHandle();
    using RawStatement = std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt*)>;
    auto prepare = [&](const std::string& text) {
        sqlite3_stmt* raw = nullptr;
        if (sqlite3_prepare_v2(conn, text.c_str(), static_cast<int>(text.size()), &raw, nullptr) != SQLITE_OK)
            throw SQLite::Exception(conn, sqlite3_errcode(conn));
        return RawStatement(raw, &sqlite3_finalize);
    };
    const RawStatement statement = prepare(sql);
    sqlite3_stmt* st = statement.get();
    sqlite3_bind_double(st, sqlite3_bind_parameter_index(st, ":dod"), store::toStored(from));
    sqlite3_bind_double(st, sqlite3_bind_parameter_index(st, ":ddo"), store::toStored(to));
    const std::string ids = range ? std::string() : "[" + idList(wanted) + "]";
    if (range) {
        sqlite3_bind_int(st, sqlite3_bind_parameter_index(st, ":lo"), wanted.front());
        sqlite3_bind_int(st, sqlite3_bind_parameter_index(st, ":hi"), wanted.back());
    } else {
        const int at = sqlite3_bind_parameter_index(st, ":ids");
        sqlite3_bind_text(st, at, ids.data(), static_cast<int>(ids.size()), SQLITE_STATIC);
    }
    std::vector<std::string> columns; // those the template prints
    std::vector<ColumnKind> kinds;     // of every column of the statement
    int iznos = -1, unit = -1, id = -1;
    for (int i = 0; i < sqlite3_column_count(st); ++i) {
        const std::string name = sqlite3_column_name(st, i);
        const bool printed = !used || used->count(name);
        kinds.push_back(printed ? kindOf(name.c_str()) : ColumnKind::Unused);
        if (printed)
            columns.push_back(name);
        if (name == "iznos")
            iznos = i;
        else if (name == "id_radnje")
            unit = i;
        else if (name == "id")
            id = i;
    }
    const bool printMark = !used || used->count("oznaka");
    if (printMark)
        columns.emplace_back("oznaka");
    const bool nonePrinted = columns.empty();
    if (nonePrinted)
        columns.emplace_back("id"); // (a template that prints none of them: rows without values)
    if (iznos < 0 || unit < 0 || id < 0)
        throw SQLite::Exception("the cheque list's statement lacks a column it is ordered or summed by");
    std::unordered_map<long long, std::optional<std::string>> marks; // by the unit's id
    if (printMark) {
        SQLite::Statement u = db.query("select ID, oznaka from radnje");
        while (u.executeStep()) {
            const SQLite::Column m = u.getColumn(1);
            marks.emplace(u.getColumn(0).getInt64(),
                          m.isNull() ? std::nullopt : std::optional<std::string>(m.getString()));
        }
    }
    // A unit stored as other than a whole number is compared as the statement compares it.
    const RawStatement markOf = prepare("select oznaka from radnje where ID=?");
    auto rows = std::make_shared<RowSet>(columns);
    struct Key {
        long long unit;
        long long id;
        int row;
    };
    std::vector<Key> keys;
    const exchange::detail::AmountFormatter& amount = amounts();
    double total = 0;
    bool sortable = true;
    for (;;) {
        const int rc = sqlite3_step(st);
        if (rc == SQLITE_DONE)
            break;
        if (rc != SQLITE_ROW)
            throw SQLite::Exception(conn, rc);
        if (range && !isWanted[static_cast<size_t>(sqlite3_column_int64(st, id) - wanted.front())])
            continue;
        for (size_t i = 0; i < kinds.size(); ++i) {
            if (kinds[i] != ColumnKind::Unused) {
                appendValue(rows->text(), st, static_cast<int>(i), kinds[i], amount);
                rows->endValue();
            }
        }
        if (printMark) {
            const int type = sqlite3_column_type(st, unit);
            if (type == SQLITE_INTEGER) {
                const auto it = marks.find(sqlite3_column_int64(st, unit));
                if (it != marks.end() && it->second)
                    rows->text() += *it->second;
            } else if (type != SQLITE_NULL) {
                sqlite3_stmt* m = markOf.get();
                sqlite3_reset(m);
                sqlite3_bind_value(m, 1, sqlite3_column_value(st, unit));
                const int found = sqlite3_step(m);
                if (found == SQLITE_ROW) {
                    if (const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(m, 0)))
                        rows->text().append(t, static_cast<size_t>(sqlite3_column_bytes(m, 0)));
                } else if (found != SQLITE_DONE) {
                    throw SQLite::Exception(conn, found);
                }
            }
            rows->endValue();
        }
        if (nonePrinted)
            rows->endValue();
        // (NULL first, as SQLite orders it; a unit stored other than as a whole number is left
        // to SQLite's own order.)
        const int unitType = sqlite3_column_type(st, unit);
        sortable &= unitType == SQLITE_NULL || unitType == SQLITE_INTEGER;
        keys.push_back({unitType == SQLITE_NULL ? std::numeric_limits<long long>::min() : sqlite3_column_int64(st, unit),
                        sqlite3_column_int64(st, id), static_cast<int>(keys.size())});
        total += sqlite3_column_double(st, iznos); // (NULL reads as 0)
    }
    std::vector<int> order;
    order.reserve(keys.size());
    if (sortable) {
        std::sort(keys.begin(), keys.end(),
                  [](const Key& a, const Key& b) { return a.unit != b.unit ? a.unit < b.unit : a.id < b.id; });
        for (const Key& k : keys)
            order.push_back(k.row);
    } else {
        // The order as the statement gives it.
        SQLite::Statement ordered = db.query(chequeListSql(chequeIds));
        bindPeriod(ordered, from, to);
        std::unordered_map<long long, int> rowOf;
        for (const Key& k : keys)
            rowOf.emplace(k.id, k.row);
        while (ordered.executeStep())
            order.push_back(rowOf.at(ordered.getColumn("id").getInt64()));
    }
    rows->orderAndNumber(std::move(order), "rb");
    const long long rb = rows->rowCount();
    v.data.set("ukupno_kol", std::to_string(rb));
    v.data.set("ukupno_iznos", utf8(store::formatAmount(total)));
    v.listName = "frDBDataSet2";
    v.list = std::move(rows);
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
