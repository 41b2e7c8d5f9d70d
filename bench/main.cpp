// Times the main jobs of the cheque page on a generated register and sets each beside the
// bare SQLite work underneath (the same statements through the C library alone).
#include "generator.h"

#include "app/cekovimodel.h"
#include "app/pocetna.h"
#include "app/printers.h"
#include "app/ui.h"
#include "register/cekovi.h"
#include "store/backup.h"
#include "store/dates.h"

#include <QApplication>
#include <QCheckBox>
#include <QDateEdit>
#include <QElapsedTimer>
#include <QFile>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTreeView>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <sqlite3.h>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// Answers every question with Yes and runs no dialog.
class BenchUi : public app::Ui {
public:
    void message(const QString&) override {}
    void info(const QString&, const QString&) override {}
    void warning(const QString&, const QString&) override {}
    void error(const QString&, const QString& text) override { errors << text; }
    QMessageBox::StandardButton ask(const QString&, const QString&, QMessageBox::StandardButtons,
                                    QMessageBox::Icon) override {
        return QMessageBox::Yes;
    }
    std::optional<QString> input(const QString&, const QString&, const QString&) override { return {}; }
    std::optional<QString> openFile(const QString&, const QString&, const QString&) override { return {}; }
    std::optional<QString> saveFile(const QString&, const QString&, const QString&) override { return {}; }
    int exec(QDialog&) override { return 0; }
    QStringList errors;
};

class NoPrinters : public app::Printers {
public:
    QStringList names() const override { return {}; }
    QString defaultName() const override { return {}; }
    QStringList papers(const QString&) const override { return {}; }
};

double ms(const std::function<void()>& job) {
    QElapsedTimer t;
    t.start();
    job();
    return static_cast<double>(t.nsecsElapsed()) / 1e6;
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// Bare SQLite through the C library.
class Bare {
public:
    explicit Bare(const QString& path) {
        if (sqlite3_open_v2(path.toUtf8().constData(), &db_, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
            throw std::runtime_error("bare open");
        sqlite3_busy_timeout(db_, 5000);
    }
    ~Bare() { sqlite3_close(db_); }
    sqlite3_stmt* prepare(const std::string& sql) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &st, nullptr) != SQLITE_OK)
            throw std::runtime_error(std::string("bare prepare: ") + sqlite3_errmsg(db_));
        return st;
    }
    void exec(const char* sql) {
        if (sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) != SQLITE_OK)
            throw std::runtime_error(std::string("bare exec: ") + sqlite3_errmsg(db_));
    }
    void bindDate(sqlite3_stmt* st, const char* name, const QDate& d) {
        sqlite3_bind_double(st, sqlite3_bind_parameter_index(st, name), store::toStored(d));
    }
    sqlite3* db_ = nullptr;
};

// Steps every row and reads every column.
long long stepAll(sqlite3_stmt* st) {
    long long rows = 0;
    double sink = 0;
    const int n = sqlite3_column_count(st);
    while (sqlite3_step(st) == SQLITE_ROW) {
        ++rows;
        for (int i = 0; i < n; ++i) {
            switch (sqlite3_column_type(st, i)) {
            case SQLITE_INTEGER:
                sink += static_cast<double>(sqlite3_column_int64(st, i));
                break;
            case SQLITE_FLOAT:
                sink += sqlite3_column_double(st, i);
                break;
            case SQLITE_TEXT:
                sink += sqlite3_column_bytes(st, i) + (sqlite3_column_text(st, i) != nullptr);
                break;
            default:
                break;
            }
        }
    }
    sqlite3_reset(st);
    return sink > 0 ? rows : rows;
}

QString residentMemory() {
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return QStringLiteral("n/a");
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith("VmRSS:")) {
            const double kb = line.mid(6).trimmed().split(' ').front().toDouble();
            return QString::number(kb / 1024.0, 'f', 1) + QStringLiteral(" MiB");
        }
    return QStringLiteral("n/a");
}

void row(const char* job, double app, double bare, double budget) {
    const double ratio = app / bare;
    std::printf("%-44s %10.2f ms %10.2f ms %7.2fx   <= %.1fx  %s\n", job, app, bare, ratio, budget,
                ratio <= budget ? "ok" : "OVER");
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication qapp(argc, argv);
    QApplication::setApplicationName(QStringLiteral("KVARTON"));

    bench::RegisterSize size;
    if (argc > 1)
        size.cheques = std::max(2000, std::atoi(argv[1]));
    const int runs = 7;

    QTemporaryDir tmp;
    const store::AppDir dir(tmp.path());
    bench::GeneratedRegister gen;
    const double genMs = ms([&] { gen = bench::generateRegister(dir.database(), size); });
    std::printf(
        "KVARTON benchmark: register of %d cheques (%d realized, %d specifications), %d firms x %d units, "
        "%d banks; generated in %.0f ms\n",
        gen.cheques, gen.realized, gen.specifications, size.firms, size.unitsPerFirm, size.banks, genMs);

    BenchUi ui;
    NoPrinters printers;
    app::TPocetna w(dir, ui, printers);
    if (!w.startup())
        return 1;
    w.show();
    w.Stranice->setCurrentWidget(w.TabSheet3); // the cheque page with its default filter
    QApplication::processEvents();
    const QString rssBefore = residentMemory();

    // The whole register in the list.
    w.AutoFil->setChecked(false);
    w.dpOD->setDate(QDate(1990, 1, 1));
    w.dpDO->setDate(QDate(2100, 12, 31));
    w.ddOD->setDate(QDate(1990, 1, 1));
    w.ddDO->setDate(QDate(2100, 12, 31));
    w.Realizovani->setChecked(false);

    Bare bare(dir.database());
    std::printf("\n%-44s %13s %13s %8s   %s\n", "job (median of 7)", "program", "bare SQLite", "ratio",
                "budget");

    // 1. RefreshChequeList over the whole register: query + model fill.
    {
        reg::ChequeFilter f;
        f.samoNerealizovani = false;
        f.prijemOd = w.dpOD->date();
        f.prijemDo = w.dpDO->date();
        f.dospeceOd = w.ddOD->date();
        f.dospeceDo = w.ddDO->date();
        sqlite3_stmt* st = bare.prepare(reg::chequeListSql(f));
        bare.bindDate(st, ":dpOD", f.prijemOd);
        bare.bindDate(st, ":dpDO", f.prijemDo);
        bare.bindDate(st, ":ddOD", f.dospeceOd);
        bare.bindDate(st, ":ddDO", f.dospeceDo);
        std::vector<double> appT, bareT;
        w.RefreshChequeList(); // warm the page cache
        stepAll(st);
        for (int i = 0; i < runs; ++i) {
            appT.push_back(ms([&] { w.RefreshChequeList(); }));
            bareT.push_back(ms([&] { stepAll(st); }));
        }
        sqlite3_finalize(st);
        char label[64];
        std::snprintf(label, sizeof label, "RefreshChequeList, %d rows", w.ListaCekoviModel->rowCount());
        row(label, median(appT), median(bareT), 2.0);
    }
    QApplication::processEvents();
    const QString rssList = residentMemory();

    // 2. Entering one cheque: insert + read-back + row append.
    {
        reg::TCekovi proto;
        proto.id_firme = 1;
        proto.id_radnje = 1;
        proto.id_banke = 1;
        proto.iznos = 1500;
        proto.d_prijema = proto.d_dospeca = store::fromQDate(QDate::currentDate());
        proto.ser_br = QStringLiteral("BENCH");
        proto.br_rn = QStringLiteral("160-0000000123456-54");
        sqlite3_stmt* ins = bare.prepare(
            "INSERT INTO cekovi (id_firme,id_radnje,id_banke,iznos,d_prijema,d_dospeca,ser_br,br_rn)\n"
            "VALUES (:id_firme,:id_radnje,:id_banke,:iznos,:d_prijema,:d_dospeca,:ser_br,:br_rn)");
        sqlite3_stmt* back =
            bare.prepare("select id,(select naziv from firme where id=C.id_firme) as firma,\n"
                         "(select oznaka from radnje where id=C.id_radnje) as oznaka\n"
                         "from cekovi C order by ID DESC limit 1");
        std::vector<double> appT, bareT;
        for (int i = 0; i < 3 * runs; ++i) {
            appT.push_back(ms([&] {
                reg::TCekovi c = proto;
                reg::insertCheque(w.db(), c);
                w.ListaCekoviModel->append(c);
            }));
            bareT.push_back(ms([&] {
                bare.exec("BEGIN IMMEDIATE");
                sqlite3_bind_int(ins, 1, 1);
                sqlite3_bind_int(ins, 2, 1);
                sqlite3_bind_int(ins, 3, 1);
                sqlite3_bind_double(ins, 4, 1500);
                sqlite3_bind_double(ins, 5, store::toStored(QDate::currentDate()));
                sqlite3_bind_double(ins, 6, store::toStored(QDate::currentDate()));
                sqlite3_bind_text(ins, 7, "BENCH", -1, SQLITE_STATIC);
                sqlite3_bind_text(ins, 8, "160-0000000123456-54", -1, SQLITE_STATIC);
                sqlite3_step(ins);
                sqlite3_reset(ins);
                bare.exec("COMMIT");
                stepAll(back);
            }));
        }
        sqlite3_finalize(ins);
        sqlite3_finalize(back);
        row("Entering a cheque (insert, read-back, row)", median(appT), median(bareT), 1.5);
        // The view lays its rows out again at the next paint, after the handler has returned.
        std::vector<double> paint;
        for (int i = 0; i < runs; ++i) {
            reg::TCekovi c = proto;
            reg::insertCheque(w.db(), c);
            w.ListaCekoviModel->append(c);
            paint.push_back(ms([] { QApplication::processEvents(); }));
        }
        std::printf("%-44s %10.2f ms   (list view relayout and paint after the handler; no budget)\n",
                    "  Next paint of the list after an append", median(paint));
    }

    // 3. Deleting 1,000 selected cheques (after the confirmation and the backup copy).
    {
        auto& model = *w.ListaCekoviModel;
        auto* sm = w.ListaCekovi->selectionModel();
        // The program deletes unrealized rows from the top of the list; the bare statements delete realized
        // rows from the bottom of the list, which the program refuses to delete; the work of the statement is
        // the same.
        std::vector<int> realizedIds;
        int unrealized = 0;
        for (int r = 0; r < model.rowCount(); ++r) {
            if (model.cheque(r).realizovano)
                realizedIds.push_back(model.cheque(r).id);
            else
                ++unrealized;
        }
        const int deleteRuns = std::min(runs, unrealized / 1000);
        std::vector<double> appT, bareT;
        std::vector<double> backupT;
        size_t bareFrom = realizedIds.size();
        for (int i = 0; i < deleteRuns && bareFrom >= 1000; ++i) {
            std::vector<int> rows;
            for (int r = 0; r < model.rowCount() && rows.size() < 1000; ++r)
                if (!model.cheque(r).realizovano)
                    rows.push_back(r);
            QItemSelection sel;
            for (int r : rows)
                sel.merge(QItemSelection(model.index(r, 0), model.index(r, 0)), QItemSelectionModel::Select);
            sm->select(sel, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
            backupT.push_back(ms([&] { store::BackupDatabase(dir, 3); }));
            appT.push_back(ms([&] { w.DeleteSelectedCheques(); }));

            bareFrom -= 1000;
            std::string sql = "DELETE from cekovi where id in (";
            for (size_t k = bareFrom; k < bareFrom + 1000; ++k) {
                if (k > bareFrom)
                    sql += ',';
                sql += std::to_string(realizedIds[k]);
            }
            sql += ")";
            bareT.push_back(ms([&] {
                bare.exec("BEGIN IMMEDIATE");
                bare.exec(sql.c_str());
                bare.exec("COMMIT");
            }));
        }
        if (appT.empty()) {
            std::printf(
                "Deleting 1,000 selected cheques: fewer than 1,000 unrealized cheques in the register\n");
        } else {
            char label[64];
            std::snprintf(label, sizeof label, "Deleting 1,000 selected cheques (median of %d)",
                          static_cast<int>(appT.size()));
            row(label, median(appT), median(bareT), 1.5);
        }
        if (!backupT.empty())
            std::printf("%-44s %10.2f ms   (the backup copy made before every delete; no budget)\n",
                        "  BackupDatabase before the delete", median(backupT));
    }

    std::printf("\nResident memory: %s on the cheque page with the default filter, %s with all %d cheques "
                "in the list\n",
                qPrintable(rssBefore), qPrintable(rssList), gen.cheques);
    if (!ui.errors.isEmpty())
        std::printf("Unexpected messages shown: %lld, first: %s\n", static_cast<long long>(ui.errors.size()),
                    qPrintable(ui.errors.front()));
    return 0;
}
