/*
 * Times the cheque import against Python's openpyxl and against bare SQLite inserts. A workbook is
 * written once by a Python process from the register's own firms, units and banks. The program
 * then reads and checks it, and the rows from its last read are reused for the writing half. After
 * each write, both the program's rows and the bare rows are deleted by id, so every run starts
 * from the same register.
 */
#include "importbench.h"

#include "exchange/uvoz.h"
#include "store/database.h"
#include "store/dates.h"

#include <QProcess>
#include <QTemporaryDir>
#include <memory>
#include <stdexcept>
#include <string>

namespace bench {

namespace {

using Statement = std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt*)>;

// This is the count the Python script is told to write and the exact count both the read and the
// write are checked against.
constexpr int kRows = 10000;

// The workbook a shop would fill in: the template's columns, names and marks as the register
// holds them, dates as date cells, amounts as numbers and some as text, new serial numbers.
const char* const kPythonWrite = R"(
import datetime, random, sqlite3, sys
from openpyxl import Workbook
db, out, n = sys.argv[1], sys.argv[2], int(sys.argv[3])
con = sqlite3.connect(db)
firms = [r[0] for r in con.execute('select naziv from firme order by id')]
banks = [r[0] for r in con.execute('select naziv from banke order by id')]
units = sorted({r[0] for r in con.execute('select oznaka from radnje')})
rnd = random.Random(20261216)
wb = Workbook()
ws = wb.active
ws.title = 'Cekovi'
ws.append(['Firma', 'Jedinica', 'Banka', 'Serijski broj', 'Broj računa', 'Datum prijema', 'Datum dospeća',
           'Iznos', 'Realizovano'])
ws.append(['Naziv firme', 'Oznaka jedinice', 'Naziv banke', None, None, 'dd.mm.yyyy.', 'dd.mm.yyyy.', '0,00', 'NE'])
start = datetime.date(2025, 1, 2)
for i in range(n):
    received = start + datetime.timedelta(days=rnd.randrange(0, 60))
    due = received + datetime.timedelta(days=rnd.randrange(0, 120))
    amount = round(rnd.uniform(500, 5000), 2)
    if i % 5 == 0:
        amount = '{:,.2f}'.format(amount).replace(',', ' ').replace('.', ',').replace(' ', '.')
    ws.append([rnd.choice(firms), rnd.choice(units), rnd.choice(banks), 'UV%07d' % i,
               '160-%013d-%02d' % (rnd.randrange(10**12), rnd.randrange(100)), received, due, amount,
               'NE'])
for row in ws.iter_rows(min_row=3, min_col=6, max_col=7):
    for cell in row:
        cell.number_format = 'dd.mm.yyyy'
wb.save(out)
)";

// openpyxl's fastest way through a workbook: read-only, cached values, every cell of every row.
const char* const kPythonRead = R"(
import sys, openpyxl
wb = openpyxl.load_workbook(sys.argv[1], read_only=True, data_only=True)
n = 0
for row in wb.worksheets[0].iter_rows(values_only=True):
    for v in row:
        n += v is not None
print(n)
)";

// The script is run through python3 -c with the given arguments. The wait is at most 600,000 ms. A
// timeout, a crash or a nonzero exit throws with the process's stderr.
void python(const char* script, const QStringList& args) {
    QProcess py;
    py.start(QStringLiteral("/usr/bin/python3"), QStringList{QStringLiteral("-c"), QString::fromUtf8(script)} + args);
    if (!py.waitForFinished(600000) || py.exitStatus() != QProcess::NormalExit || py.exitCode() != 0)
        throw std::runtime_error("python openpyxl failed: " + py.readAllStandardError().toStdString());
}

// coalesce gives 0 for an empty table, and so does a step that returns no row.
int maxChequeId(Bare& bare) {
    Statement st(bare.prepare("select coalesce(max(id),0) from cekovi"), &sqlite3_finalize);
    return sqlite3_step(st.get()) == SQLITE_ROW ? sqlite3_column_int(st.get(), 0) : 0;
}

// The same rows as the C library gets them: UTF-8 texts and stored dates made beforehand.
struct BareRow {
    // The fields follow the insert's nine parameters in order: firm, unit and bank ids, the
    // amount, the stored received and due dates, the serial and account as UTF-8, and realized as
    // 0 or 1.
    int f, j, b;
    double i, dp, dd;
    std::string s, r;
    int real;
};

} // namespace

void benchImport(store::Database& db, Bare& bare, int runs) {
    runs = std::max(runs, 5);
    QTemporaryDir out;
    const QString path = out.filePath(QStringLiteral("uvoz.xlsx"));
    // The workbook is written once per call, outside any timing.
    python(kPythonWrite, {db.path(), path, QString::number(kRows)});

    // Reading and checking.
    exchange::TUvozRedovi rows = exchange::UcitajExcel(db, path); // warms the page cache
    if (rows.size() != kRows)
        throw std::runtime_error("the import read " + std::to_string(rows.size()) + " rows");
    // Any row carrying a Greska message aborts the benchmark instead of timing an import that
    // would be refused.
    for (const auto& r : rows)
        if (!r.Greska.isEmpty())
            throw std::runtime_error("an imported row has a problem: " + r.Greska.toStdString());
    std::vector<double> readT, pyT;
    for (int k = 0; k < runs; ++k) {
        // rows is reassigned on each run, so the writing half below uses the rows of the last
        // read.
        readT.push_back(ms([&] { rows = exchange::UcitajExcel(db, path); }));
        pyT.push_back(ms([&] { python(kPythonRead, {path}); }));
    }
    row(QStringLiteral("UcitajExcel, %1 rows against %2 cheques").arg(kRows).arg(maxChequeId(bare)), median(readT),
        median(pyT), 0.2, "python");

    // Writing: the program's rows, then the same rows bare; each run's rows are taken out again.
    const int before = maxChequeId(bare);
    // The cleanup relies on new rows getting ids above the maximum taken just before the inserts.
    const std::string cleanup = "delete from cekovi where id > " + std::to_string(before);
    std::vector<BareRow> bareRows;
    bareRows.reserve(rows.size());
    // The conversion to UTF-8 and stored dates happens once, outside timing, so the bare side
    // times only binding and stepping.
    for (const auto& r : rows)
        bareRows.push_back({r.IdFirme, r.IdRadnje, r.IdBanke, r.Iznos, store::toStored(r.DatumPrijema),
                            store::toStored(r.DatumDospeca), r.SerijskiBroj.toStdString(), r.BrojRacuna.toStdString(),
                            r.Realizovano ? 1 : 0});
    auto bareInsert = [&] {
        // The whole batch runs in one transaction that takes the write lock at its start, as the
        // program's write does.
        bare.exec("BEGIN IMMEDIATE");
        Statement st(bare.prepare("insert into cekovi (id_firme,id_radnje,id_banke,iznos,d_prijema,d_dospeca,ser_br,"
                                  "br_rn,realizovano) values (?,?,?,?,?,?,?,?,?)"),
                     &sqlite3_finalize);
        for (const BareRow& r : bareRows) {
            sqlite3_bind_int(st.get(), 1, r.f);
            sqlite3_bind_int(st.get(), 2, r.j);
            sqlite3_bind_int(st.get(), 3, r.b);
            sqlite3_bind_double(st.get(), 4, r.i);
            sqlite3_bind_double(st.get(), 5, r.dp);
            sqlite3_bind_double(st.get(), 6, r.dd);
            // SQLITE_STATIC requires the strings to stay unchanged until the step. bareRows
            // outlives every use of the statement.
            sqlite3_bind_text(st.get(), 7, r.s.data(), static_cast<int>(r.s.size()), SQLITE_STATIC);
            sqlite3_bind_text(st.get(), 8, r.r.data(), static_cast<int>(r.r.size()), SQLITE_STATIC);
            sqlite3_bind_int(st.get(), 9, r.real);
            bare.step(st.get());
            sqlite3_reset(st.get());
        }
        bare.exec("COMMIT");
    };
    std::vector<double> writeT, bareT;
    for (int k = 0; k < runs; ++k) {
        writeT.push_back(ms([&] { exchange::UpisiCekove(db, rows); }));
        // The check counts new rows by the highest id: exactly kRows above the starting maximum.
        if (maxChequeId(bare) != before + kRows)
            throw std::runtime_error("UpisiCekove did not insert every row");
        // Deleting before the bare timing gives both sides the same starting register. The second
        // cleanup restores it for the next run.
        bare.exec(cleanup);
        bareT.push_back(ms(bareInsert));
        bare.exec(cleanup);
    }
    row(QStringLiteral("UpisiCekove, %1 rows in one transaction").arg(kRows), median(writeT), median(bareT), 1.5);
}

} // namespace bench
