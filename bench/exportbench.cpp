#include "exportbench.h"

#include "app/pocetna.h"
#include "exchange/exports.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <unistd.h>
#include <QTemporaryDir>
#include <cstdio>
#include <memory>
#include <stdexcept>

namespace bench {

namespace {

using Statement = std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt*)>;

QByteArray fileBytes(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw std::runtime_error("cannot read " + path.toStdString());
    return f.readAll();
}

// The bare work under an export: the same statement stepped through the C library with every
// column read, and the same bytes written with C stdio to a new file.
// The query, and the bytes written as any safe save writes them: under a temporary name, synced
// to the disk, then renamed over the target (what the program's exports do through QSaveFile).
double bareExport(Bare& bare, const std::string& sql, const QByteArray& bytes, const QString& path) {
    return ms([&] {
        Statement st(bare.prepare(sql), &sqlite3_finalize);
        stepAll(st.get());
        const QByteArray target = QFile::encodeName(path), tmp = target + ".tmp";
        std::FILE* f = std::fopen(tmp.constData(), "wb");
        if (!f)
            throw std::runtime_error("cannot write " + path.toStdString());
        std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), f);
        std::fflush(f);
        ::fdatasync(::fileno(f));
        std::fclose(f);
        std::rename(tmp.constData(), target.constData());
    });
}

// Python's xlsxwriter on the same rows: the same query through Python's sqlite3, the same
// cells, formats and sheet name, rows streamed to disk as they come (constant_memory, as ours).
const char* const kPythonXlsx = R"(
import sqlite3, sys, xlsxwriter
db, out, sql = sys.argv[1], sys.argv[2], sys.argv[3]
con = sqlite3.connect(db)
wb = xlsxwriter.Workbook(out, {'constant_memory': True})
ws = wb.add_worksheet('Čekovi')
fd = wb.add_format({'num_format': 'dd.mm.yyyy.'})
fa = wb.add_format({'num_format': '0.00'})
for c, t in enumerate(['Firma', 'Serijski broj', 'Broj računa', 'Datum dospeća', 'Iznos (RSD)', 'Status']):
    ws.write_string(0, c, t)
r = 1
for firma, ser, rn, d, iznos, real in con.execute(sql):
    ws.write_string(r, 0, firma or '')
    ws.write_string(r, 1, ser or '')
    ws.write_string(r, 2, rn or '')
    if d is not None:
        ws.write_number(r, 3, d - 2415018.5 if d > 1721059.5 else d, fd)
    ws.write_number(r, 4, iznos or 0, fa)
    ws.write_string(r, 5, 'Realizovan' if real else 'Nerealizovan')
    r += 1
ws.write_string(r + 1, 0, 'Izvezeno: 01.01.2025. 12:00')
wb.close()
)";

} // namespace

void benchExports(app::TPocetna& w, BenchUi&, Bare& bare, int runs) {
    runs = std::max(runs, 5);
    store::Database& db = w.db();
    QTemporaryDir out;
    const QString csvPath = out.filePath("cekovi.csv"), pdfPath = out.filePath("pregled.pdf"),
                  xlsxPath = out.filePath("cekovi.xlsx"), barePath = out.filePath("bare.out");
    const QDateTime stamp(QDate(2025, 1, 1), QTime(12, 0));
    const int cheques = exchange::exportRowCount(db, std::nullopt);
    // The window drives a progress dialog; the callback (and the count it needs) is part of the job.
    const exchange::Progress progress = [](int, int) { return true; };

    struct Job {
        const char* name;
        std::function<void()> write;
        QString path;
        std::string sql;
    };
    const Job jobs[] = {
        {"CSV", [&] { exchange::SnimiCSV(db, std::nullopt, csvPath, progress); }, csvPath,
         exchange::exportSql(std::nullopt, exchange::ExportColumns::WithFirm)},
        {"PDF", [&] { exchange::SnimiPDF(db, std::nullopt, QString(), pdfPath, progress); }, pdfPath,
         exchange::exportSql(std::nullopt, exchange::ExportColumns::WithoutFirm)},
    };
    for (const Job& job : jobs) {
        job.write(); // warms the page cache and gives the bytes the bare side writes
        const QByteArray bytes = fileBytes(job.path);
        std::vector<double> appT, bareT;
        for (int i = 0; i < runs; ++i) {
            appT.push_back(ms(job.write));
            bareT.push_back(bareExport(bare, job.sql, bytes, barePath));
        }
        if (fileBytes(job.path) != bytes)
            throw std::runtime_error(std::string(job.name) + " export differs between runs");
        row(QStringLiteral("Snimi%1, %2 cheques (%3 MB)")
                .arg(QLatin1String(job.name))
                .arg(cheques)
                .arg(static_cast<double>(bytes.size()) / 1e6, 0, 'f', 1),
            median(appT), median(bareT), 1.5, "bare");
    }

    // XLSX: in-process call of SnimiXLSX against the whole Python process (start-up included).
    {
        std::vector<double> appT, pyT;
        exchange::SnimiXLSX(db, std::nullopt, xlsxPath, stamp, progress);
        const std::string sql = exchange::exportSql(std::nullopt, exchange::ExportColumns::WithFirm);
        const QString pyOut = out.filePath("python.xlsx");
        for (int i = 0; i < runs; ++i) {
            appT.push_back(ms([&] { exchange::SnimiXLSX(db, std::nullopt, xlsxPath, stamp, progress); }));
            pyT.push_back(ms([&] {
                QProcess py;
                py.start("/usr/bin/python3", {"-c", QString::fromUtf8(kPythonXlsx), db.path(), pyOut,
                                              QString::fromStdString(sql)});
                if (!py.waitForFinished(600000) || py.exitCode() != 0)
                    throw std::runtime_error("python xlsxwriter failed: " +
                                             py.readAllStandardError().toStdString());
            }));
        }
        row(QStringLiteral("SnimiXLSX in-process, %1 cheques (%2 MB; python %3 MB)")
                .arg(cheques)
                .arg(static_cast<double>(QFileInfo(xlsxPath).size()) / 1e6, 0, 'f', 1)
                .arg(static_cast<double>(QFileInfo(pyOut).size()) / 1e6, 0, 'f', 1),
            median(appT), median(pyT), 0.2, "python");
    }
}

} // namespace bench
