// The cheque import: headers, lookups, dates and amounts of the template's rows, the summary, the
// insert of the checked rows and the empty template itself.
#include "exchange/uvoz.h"

#include "exchange/exportcommon.h"

#include "store/database.h"
#include "store/dates.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <algorithm>
#include <cerrno>
#include <array>
#include <cmath>
#include <filesystem>
#include <memory>
#include <string_view>
#include <unordered_map>
#include <xlsxwriter.h>

namespace exchange {

namespace {

const QString kNedostajuKolone = QStringLiteral(
    "Nedostaju obavezne kolone. Koristite dugme \u201ESačuvaj šablon\u201C za ispravan raspored.");

// The template: sheet name, then per column the header and the hint under it.
const char* const kSablonList = "Cekovi";
struct SablonKolona {
    const char* zaglavlje;
    const char* uputstvo; // empty: the cell stays empty
};
const SablonKolona kSablon[] = {
    {"Firma", "Naziv firme"},  {"Jedinica", "Oznaka jedinice"}, {"Banka", "Naziv banke"},
    {"Serijski broj", ""},     {"Broj računa", ""},             {"Datum prijema", "dd.mm.yyyy."},
    {"Datum dospeća", "dd.mm.yyyy."}, {"Iznos", "0,00"},        {"Realizovano", "NE"},
};

// The headers each column is recognised by, normalised.
struct Zaglavlje {
    const char16_t* tekst;
    UvozKolona kolona;
};
const Zaglavlje kZaglavlja[] = {
    {u"firma", UvozKolona::Firma},
    {u"nazivfirme", UvozKolona::Firma},
    {u"jedinica", UvozKolona::Jedinica},
    {u"poslovnajedinica", UvozKolona::Jedinica},
    {u"banka", UvozKolona::Banka},
    {u"nazivbanke", UvozKolona::Banka},
    {u"serijskibroj", UvozKolona::SerijskiBroj},
    {u"serbroj", UvozKolona::SerijskiBroj},
    {u"brojracuna", UvozKolona::BrojRacuna},
    {u"brracuna", UvozKolona::BrojRacuna},
    {u"datumprijema", UvozKolona::DatumPrijema},
    {u"datumdospeca", UvozKolona::DatumDospeca},
    {u"iznos", UvozKolona::Iznos},
    {u"realizovano", UvozKolona::Realizovano},
    {u"realizovan", UvozKolona::Realizovano},
};

constexpr UvozKolona kObavezne[] = {UvozKolona::Firma, UvozKolona::Banka, UvozKolona::SerijskiBroj,
                                    UvozKolona::DatumDospeca, UvozKolona::Iznos};

// What lower() of SQLite does: A-Z only.
QString asciiLower(QString s) {
    for (QChar& c : s)
        if (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))
            c = QChar(c.unicode() + 32);
    return s;
}

// The lookups the import makes. Table and column always come from here, never from a workbook.
std::string lookupSql(const char* table, const char* column) {
    static const std::pair<std::string_view, std::string_view> allowed[] = {
        {"firme", "naziv"}, {"banke", "naziv"}, {"radnje", "oznaka"}, {"cekovi", "ser_br"}};
    const std::string_view t(table ? table : ""), c(column ? column : "");
    for (const auto& [at, ac] : allowed)
        if (t == at && c == ac)
            return "select id from " + std::string(t) + " where lower(trim(" + std::string(c)
                   + "))=lower(trim(:v)) limit 1";
    throw std::invalid_argument("Nepoznata pretraga: " + std::string(t) + "." + std::string(c));
}

// NadjiId for many rows: the statement prepared once, the answer kept per text as the database
// compares it (blanks trimmed, A-Z lowered), so a name that repeats costs one query.
class Lookup {
public:
    Lookup(store::Database& db, const char* table, const char* column)
        : db_(db), sql_(lookupSql(table, column)) {}

    int find(const QString& text) {
        // Names repeat as they were typed: the same text again costs one hash lookup.
        if (const auto it = asTyped_.constFind(text); it != asTyped_.cend())
            return *it;
        const int id = findTrimmed(trimBlanks(text));
        asTyped_.insert(text, id);
        return id;
    }

private:
    int findTrimmed(const QString& trimmed) {
        if (trimmed.isEmpty())
            return 0;
        const QString key = asciiLower(trimmed);
        if (const auto it = cache_.constFind(key); it != cache_.cend())
            return *it;
        if (!st_)
            st_ = std::make_unique<SQLite::Statement>(db_.conn(), sql_);
        st_->reset();
        st_->bind(":v", trimmed.toStdString());
        const int id = st_->executeStep() ? st_->getColumn(0).getInt() : 0;
        st_->reset();
        cache_.insert(key, id);
        return id;
    }

    store::Database& db_;
    std::string sql_;
    std::unique_ptr<SQLite::Statement> st_;
    QHash<QString, int> cache_;   // by the text as the database compares it
    QHash<QString, int> asTyped_; // by the text as the workbook holds it
};

// The serial-number check of many rows in one pass over the register: NadjiId("cekovi", "ser_br", …)
// answers with the first row (in id order) whose lower(trim(ser_br)) equals the serial so treated.
// That expression cannot use an index, so one query per row would scan the whole table each time.
class SerialCheck {
public:
    void add(size_t row, const QString& serial) {
        const QString trimmed = trimBlanks(serial);
        if (!trimmed.isEmpty())
            wanted_[asciiLower(trimmed).toStdString()].rows.push_back(row);
    }

    // The rows whose serial number the register already holds, in the order they were added.
    std::vector<size_t> existing(store::Database& db) {
        std::vector<size_t> out;
        if (wanted_.empty())
            return out;
        SQLite::Statement st(db.conn(), "select id, lower(trim(ser_br)) from cekovi where ser_br is not null order by id");
        while (st.executeStep()) {
            const SQLite::Column key = st.getColumn(1);
            const char* text = key.getText(); // before getBytes(), which then counts the text's bytes
            const auto it = wanted_.find(std::string_view(text, static_cast<size_t>(key.getBytes())));
            if (it != wanted_.end() && !it->second.seen) {
                it->second.seen = true;
                if (st.getColumn(0).getInt() > 0)
                    out.insert(out.end(), it->second.rows.begin(), it->second.rows.end());
            }
        }
        std::sort(out.begin(), out.end());
        return out;
    }

private:
    struct Hash {
        using is_transparent = void;
        size_t operator()(std::string_view s) const { return std::hash<std::string_view>()(s); }
    };
    struct Wanted {
        std::vector<size_t> rows;
        bool seen = false;
    };
    std::unordered_map<std::string, Wanted, Hash, std::equal_to<>> wanted_;
};

const XlsxCell* cellAt(const XlsxRow& row, int column) {
    if (column < 0)
        return nullptr;
    const auto c = std::lower_bound(row.cells.begin(), row.cells.end(), column,
                                    [](const XlsxCell& x, int i) { return x.column < i; });
    return c != row.cells.end() && c->column == column ? &*c : nullptr;
}

// Digits from i on; their count.
int digits(const QString& t, qsizetype& i) {
    const qsizetype from = i;
    while (i < t.size() && t[i] >= QLatin1Char('0') && t[i] <= QLatin1Char('9'))
        ++i;
    return static_cast<int>(i - from);
}

// [+-] digits [. digits] [e [+-] digits], with at least one digit before the exponent.
bool isPlainNumber(const QString& t) {
    qsizetype i = 0;
    if (i < t.size() && (t[i] == QLatin1Char('+') || t[i] == QLatin1Char('-')))
        ++i;
    int mantissa = digits(t, i);
    if (i < t.size() && t[i] == QLatin1Char('.')) {
        ++i;
        mantissa += digits(t, i);
    }
    if (mantissa == 0)
        return false;
    if (i < t.size() && (t[i] == QLatin1Char('e') || t[i] == QLatin1Char('E'))) {
        ++i;
        if (i < t.size() && (t[i] == QLatin1Char('+') || t[i] == QLatin1Char('-')))
            ++i;
        if (digits(t, i) == 0)
            return false;
    }
    return i == t.size();
}

// d.m.yyyy with one or two digits of day and month, a trailing point allowed; invalid otherwise.
QDate dayMonthYear(const QString& t) {
    qsizetype i = 0;
    auto number = [&t, &i](int minDigits, int maxDigits, int* value) {
        const qsizetype from = i;
        const int n = digits(t, i);
        if (n < minDigits || n > maxDigits)
            return false;
        *value = t.mid(from, n).toInt();
        return true;
    };
    auto point = [&t, &i] { return i < t.size() && t[i++] == QLatin1Char('.'); };
    int d = 0, m = 0, y = 0;
    if (!number(1, 2, &d) || !point() || !number(1, 2, &m) || !point() || !number(4, 4, &y))
        return {};
    if (i < t.size() && t[i] == QLatin1Char('.'))
        ++i;
    return i == t.size() ? QDate(y, m, d) : QDate();
}

std::optional<QDate> datumIzCelije(const XlsxCell* cell, const QLocale& system) {
    if (!cell)
        return std::nullopt;
    if (cell->kind == XlsxCellKind::Date && cell->date.isValid())
        return cell->date;
    return datumIzTeksta(cell->text, system);
}

// Two-digit years of a short date format: the year within 50 years of today.
QDate withCentury(const QDate& d) {
    const int base = QDate::currentDate().year() - 50;
    int year = base - base % 100 + d.year() % 100;
    if (year < base)
        year += 100;
    return QDate(year, d.month(), d.day());
}

bool oneOf(const QString& s, std::initializer_list<const char*> values) {
    for (const char* v : values)
        if (s == QLatin1String(v))
            return true;
    return false;
}

std::string fileError(const QString& path, const QString& reason) {
    return QStringLiteral("Šablon nije moguće sačuvati u „%1“: %2")
        .arg(QDir::toNativeSeparators(path), reason)
        .toStdString();
}

struct WorkbookFree {
    void operator()(lxw_workbook* wb) const { lxw_workbook_free(wb); }
};

void check(lxw_error err, const QString& path) {
    if (err != LXW_NO_ERROR)
        throw std::runtime_error(fileError(path, detail::workbookErrorText(err, errno, path)));
}

} // namespace

QString trimBlanks(const QString& text) {
    qsizetype begin = 0, end = text.size();
    while (begin < end && text[begin].unicode() <= 0x20)
        ++begin;
    while (end > begin && text[end - 1].unicode() <= 0x20)
        --end;
    return begin == 0 && end == text.size() ? text : text.mid(begin, end - begin);
}

QString NormalizujTekst(const QString& text) {
    const QString t = trimBlanks(text);
    QString out;
    out.reserve(t.size());
    for (const QChar c : t) {
        char16_t u = c.unicode();
        switch (u) {
        case u' ':
        case u'.':
        case u'_':
            continue;
        case u'č':
        case u'ć':
            u = u'c';
            break;
        case u'š':
            u = u's';
            break;
        case u'đ':
            u = u'd';
            break;
        case u'ž':
            u = u'z';
            break;
        default:
            if (u >= u'A' && u <= u'Z')
                u = static_cast<char16_t>(u + 32);
        }
        out += QChar(u);
    }
    return out;
}

std::optional<UvozKolona> kolonaZaZaglavlje(const QString& normalized) {
    for (const Zaglavlje& z : kZaglavlja)
        if (normalized == QStringView(z.tekst))
            return z.kolona;
    return std::nullopt;
}

int NadjiId(store::Database& db, const char* table, const char* column, const QString& text) {
    Lookup lookup(db, table, column);
    return lookup.find(text);
}

std::optional<QDate> datumIzTeksta(const QString& text, const QLocale& system) {
    const QString t = trimBlanks(text);
    if (t.isEmpty())
        return std::nullopt;
    if (const QDate d = dayMonthYear(t); d.isValid())
        return d;
    const QString format = system.dateFormat(QLocale::ShortFormat);
    QDate d = system.toDate(t, format);
    if (d.isValid() && !format.contains(QLatin1String("yyyy")) && format.contains(QLatin1String("yy")))
        d = withCentury(d);
    if (d.isValid())
        return d;
    return std::nullopt;
}

std::optional<QDate> ProcitajDatum(const XlsxSheet& sheet, int row, int column) {
    return datumIzCelije(sheet.find(row, column), QLocale::system());
}

std::optional<double> procitajIznos(const QString& text) {
    QString t = trimBlanks(text);
    const qsizetype comma = t.indexOf(QLatin1Char(',')), point = t.indexOf(QLatin1Char('.'));
    if (comma < 0 || point < 0) {
        t.replace(QLatin1Char(','), QLatin1Char('.'));
    } else if (comma < point) {
        t.remove(QLatin1Char(',')); // the comma grouped the thousands
    } else {
        t.remove(QLatin1Char('.'));
        t.replace(QLatin1Char(','), QLatin1Char('.'));
    }
    // A plain decimal number: no grouping, no "inf" or "nan"; an exponent as a number cell shows
    // a large value ("1e+20").
    if (!isPlainNumber(t))
        return std::nullopt;
    bool ok = false;
    const double v = t.toDouble(&ok);
    if (!ok || !std::isfinite(v))
        return std::nullopt;
    return v;
}

TUvozRedovi ProveriRedove(store::Database& db, const XlsxSheet& sheet, const UvozProgress& progress) {
    // Headers: the first row; of two columns with the same header the one further right counts.
    std::array<int, kUvozKolona> kolona;
    kolona.fill(-1);
    if (!sheet.rows.empty() && sheet.rows.front().index == 0)
        for (const XlsxCell& c : sheet.rows.front().cells)
            if (const auto k = kolonaZaZaglavlje(NormalizujTekst(c.text)))
                kolona[static_cast<size_t>(*k)] = c.column;
    for (const UvozKolona k : kObavezne)
        if (kolona[static_cast<size_t>(k)] < 0)
            throw UvozError(kNedostajuKolone);
    auto col = [&kolona](UvozKolona k) { return kolona[static_cast<size_t>(k)]; };

    Lookup firme(db, "firme", "naziv"), banke(db, "banke", "naziv"), radnje(db, "radnje", "oznaka");
    SerialCheck serije;
    const QLocale system = QLocale::system();

    const int total = static_cast<int>(sheet.rows.size());
    constexpr int kStep = 500;
    if (progress)
        progress(0, total);

    TUvozRedovi rows;
    int done = 0;
    for (const XlsxRow& r : sheet.rows) {
        if (progress && ++done % kStep == 0)
            progress(done, total);
        if (r.index < 1)
            continue;
        auto text = [&r](int column) {
            const XlsxCell* c = cellAt(r, column);
            return c ? c->text : QString();
        };
        // Rows without a serial number are left out: the template's hint row is one of them.
        QString serial = text(col(UvozKolona::SerijskiBroj));
        if (trimBlanks(serial).isEmpty())
            continue;

        TUvozRed& red = rows.emplace_back();
        red.SerijskiBroj = std::move(serial);
        red.Firma = text(col(UvozKolona::Firma));
        red.Jedinica = text(col(UvozKolona::Jedinica));
        red.Banka = text(col(UvozKolona::Banka));
        red.BrojRacuna = text(col(UvozKolona::BrojRacuna));

        // Every failing check replaces the problem found before it: the last one is shown.
        red.IdFirme = firme.find(red.Firma);
        red.IdBanke = banke.find(red.Banka);
        if (red.IdFirme == 0)
            red.Greska = QStringLiteral("Firma ne postoji");
        else if (red.IdBanke == 0)
            red.Greska = QStringLiteral("Banka ne postoji");

        // The unit by its mark, from any firm.
        if (col(UvozKolona::Jedinica) >= 0 && !trimBlanks(red.Jedinica).isEmpty()) {
            red.IdRadnje = radnje.find(red.Jedinica);
            if (red.IdRadnje == 0)
                red.Greska = QStringLiteral("Jedinica ne postoji");
        }

        if (const auto d = datumIzCelije(cellAt(r, col(UvozKolona::DatumDospeca)), system))
            red.DatumDospeca = *d;
        else
            red.Greska = QStringLiteral("Neispravan datum dospeća");

        if (col(UvozKolona::DatumPrijema) >= 0) {
            if (const auto d = datumIzCelije(cellAt(r, col(UvozKolona::DatumPrijema)), system))
                red.DatumPrijema = *d;
            else
                red.Greska = QStringLiteral("Neispravan datum prijema");
        } else {
            red.DatumPrijema = red.DatumDospeca;
        }

        if (const auto iznos = procitajIznos(text(col(UvozKolona::Iznos)))) {
            red.Iznos = *iznos;
            if (!(red.Iznos > 0))
                red.Greska = QStringLiteral("Iznos mora biti veći od nule");
        } else {
            red.Greska = QStringLiteral("Neispravan iznos");
        }

        if (col(UvozKolona::Realizovano) >= 0)
            red.Realizovano = oneOf(NormalizujTekst(text(col(UvozKolona::Realizovano))), {"da", "1", "true", "x"});

        // Only the register is searched: equal serial numbers within the workbook do not clash.
        if (red.IdFirme > 0 && !red.SerijskiBroj.isEmpty())
            serije.add(rows.size() - 1, red.SerijskiBroj);
    }
    // The last check of a row, so its text replaces any found before.
    for (const size_t i : serije.existing(db))
        rows[i].Greska = QStringLiteral("Serijski broj već postoji");
    if (progress)
        progress(total, total);
    return rows;
}

TUvozRedovi UcitajExcel(store::Database& db, const QString& path) {
    return ProveriRedove(db, readFirstSheet(path));
}

UvozSazetak sazetakRedova(const TUvozRedovi& rows) {
    const int n = static_cast<int>(rows.size());
    const int e = static_cast<int>(std::count_if(rows.begin(), rows.end(), [](const TUvozRed& r) {
        return !r.Greska.isEmpty();
    }));
    if (e == 0)
        return {QStringLiteral("Učitano redova: %1 | Ispravnih: %2 | Grešaka: %3").arg(n).arg(n).arg(0), n > 0};
    return {QStringLiteral("Učitano redova: %1 | Grešaka: %2 \u2014 uvoz nije dozvoljen dok se greške ne isprave.")
                .arg(n)
                .arg(e),
            false};
}

void UpisiCekove(store::Database& db, const TUvozRedovi& rows) {
    for (const TUvozRed& r : rows)
        if (!r.Greska.isEmpty())
            throw UvozError(QStringLiteral("Uvoz nije dozvoljen dok se greške ne isprave."));
    db.change([&rows](SQLite::Database& conn) {
        SQLite::Statement st(conn, "insert into cekovi (id_firme,id_radnje,id_banke,iznos,d_prijema,d_dospeca,"
                                   "ser_br,br_rn,realizovano) values (:f,:j,:b,:i,:dp,:dd,:s,:r,:real)");
        const int f = st.getIndex(":f"), j = st.getIndex(":j"), b = st.getIndex(":b"), i = st.getIndex(":i"),
                  dp = st.getIndex(":dp"), dd = st.getIndex(":dd"), s = st.getIndex(":s"), rn = st.getIndex(":r"),
                  real = st.getIndex(":real");
        for (const TUvozRed& r : rows) {
            st.bind(f, r.IdFirme);
            st.bind(j, r.IdRadnje);
            st.bind(b, r.IdBanke);
            st.bind(i, r.Iznos);
            st.bind(dp, store::toStored(r.DatumPrijema));
            st.bind(dd, store::toStored(r.DatumDospeca));
            st.bind(s, r.SerijskiBroj.toStdString());
            st.bind(rn, r.BrojRacuna.toStdString());
            st.bind(real, r.Realizovano ? 1 : 0);
            st.exec();
            st.reset();
        }
    });
}

void SacuvajSablon(const QString& path) {
    // Built under a temporary name beside the target and renamed over it only when complete; the
    // temporary file goes away on every other way out.
    detail::TemporaryTarget tmp(path, [&path](const QString& reason) { return fileError(path, reason); });

    std::unique_ptr<lxw_workbook, WorkbookFree> wb(workbook_new(tmp.name().constData()));
    if (!wb)
        throw std::runtime_error(fileError(path, QStringLiteral("radnu svesku nije moguće napraviti")));
    lxw_worksheet* ws = workbook_add_worksheet(wb.get(), kSablonList);
    if (!ws)
        throw std::runtime_error(fileError(path, QStringLiteral("radnu svesku nije moguće napraviti")));
    lxw_col_t col = 0;
    for (const SablonKolona& k : kSablon) {
        check(worksheet_write_string(ws, 0, col, k.zaglavlje, nullptr), path);
        if (*k.uputstvo)
            check(worksheet_write_string(ws, 1, col, k.uputstvo, nullptr), path);
        ++col;
    }
    errno = 0; // what the close leaves there tells a full disk from other failures
    check(workbook_close(wb.release()), path); // writes the file and frees the workbook

    tmp.commit();
}

} // namespace exchange
