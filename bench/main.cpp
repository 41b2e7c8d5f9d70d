// Times the main jobs of the cheque page on a generated register and sets each beside the
// bare SQLite work of the same rows (the same statements through the C library alone), or,
// for the cost of a list's size, beside the same job on a short list. Every time is the median
// of several runs; every figure is printed with its ratio, its budget and "ok" or "OVER".
//
// kvarton-bench [cheques]    the benchmark (100,000 cheques unless given)
// kvarton-bench --generate <path> <cheques>    only writes the register (run by the benchmark
//                                              in a process of its own, so the memory it takes
//                                              is not counted against the program)
#include "exportbench.h"
#include "generator.h"
#include "importbench.h"
#include "listbench.h"
#include "overviewbench.h"
#include "reportbench.h"
#include "specbench.h"
#include "util.h"

#include "app/cekovimodel.h"
#include "app/pocetna.h"
#include "app/printers.h"
#include "app/ui.h"
#include "dialogs/addcek.h"
#include "dialogs/combos.h"
#include "platform/platform.h"
#include "register/cekovi.h"
#include "store/backup.h"
#include "store/dates.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDateEdit>
#include <QDoubleSpinBox>
#include <QElapsedTimer>
#include <QFile>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QLocale>
#include <QProcess>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <sqlite3.h>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using namespace bench;

int generateOnly(const QString& path, int cheques) {
    bench::RegisterSize size;
    size.cheques = cheques;
    const bench::GeneratedRegister g = bench::generateRegister(path, size);
    std::printf("%d %d %d %d %.3f %d %.3f %.3f\n", g.cheques, g.realized, g.oldUnrealized, g.specifications,
                g.chequesPerSpec, g.typicalSpec, g.amountsInLimits, g.topBanks);
    return 0;
}

// The cheque page's filter set to every cheque received from `from` on.
void listFrom(app::TPocetna& w, const QDate& from) {
    w.dpOD->setDate(from);
    w.RefreshChequeList();
}

std::string deleteSql(const std::vector<int>& ids) {
    return "DELETE from cekovi where id in (" + reg::idList(ids).toStdString() + ")";
}

// The offscreen platform cannot raise a window and says so each time the wait window shows;
// that line would bury the report.
void quietRaise(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    if (text.contains(QLatin1String("does not support raise()")))
        return;
    std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, context, text)));
}

int run(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    qInstallMessageHandler(quietRaise);
    QApplication qapp(argc, argv);
    QApplication::setApplicationName(QStringLiteral("KVARTON"));
    QLocale::setDefault(platform::programLocale()); // as the program runs
    QApplication::setFont(platform::uiFont());

    bench::RegisterSize size;
    if (argc > 1)
        size.cheques = std::max(20000, std::atoi(argv[1]));
    const bool large = size.cheques > 200000;
    const int shortList = 1000;
    const int runs = 7;
    const int entryRuns = 30;

    QTemporaryDir tmp;
    const store::AppDir dir(tmp.path());
    {
        QProcess gen;
        QElapsedTimer t;
        t.start();
        gen.start(QCoreApplication::applicationFilePath(),
                  {QStringLiteral("--generate"), dir.database(), QString::number(size.cheques)});
        if (!gen.waitForFinished(600000) || gen.exitCode() != 0) {
            std::fprintf(stderr, "generating the register failed\n%s",
                         gen.readAllStandardError().constData());
            return 2;
        }
        const QList<QByteArray> g = gen.readAllStandardOutput().trimmed().split(' ');
        if (g.size() < 8)
            return 2;
        std::printf(
            "KVARTON benchmark: a register of %s cheques (%s realized, %s unrealized and due over ten days "
            "ago)\n  %d firms x %d units, %d banks (the five busiest draw %.0f%% of the cheques), amounts "
            "500-5000 in %.1f%%,\n  %s specifications of %.1f cheques on average (half of the realized "
            "cheques on specifications of %d or more); generated in %.1f s\n",
            g[0].constData(), g[1].constData(), g[2].constData(), size.firms, size.unitsPerFirm, size.banks,
            100 * g[7].toDouble(), 100 * g[6].toDouble(), g[3].constData(), g[4].toDouble(), g[5].toInt(),
            static_cast<double>(t.elapsed()) / 1000);
    }

    BenchUi ui;
    NoPrinters printers;
    app::TPocetna w(dir, ui, printers);
    if (!w.startup())
        return 1;
    w.waitForStartupCheck();
    // The generated register has overdue cheques: the due warning at start-up is expected.
    // From here on every warning or error counts as a failed job.
    ui.errors.clear();
    w.resize(1024, 720);
    w.show();
    w.Stranice->setCurrentWidget(w.TabSheet3); // the cheque page with its default filter
    QApplication::processEvents();
    const double rssPage = residentMiB();
    PaintWatch paint(w.ListaCekovi->viewport());
    auto& model = *w.ListaCekoviModel;

    // The whole register in the list.
    w.AutoFil->setChecked(false);
    w.dpOD->setDate(QDate(1990, 1, 1));
    w.dpDO->setDate(QDate(2100, 12, 31));
    w.ddOD->setDate(QDate(1990, 1, 1));
    w.ddDO->setDate(QDate(2100, 12, 31));
    w.Realizovani->setChecked(false);

    Bare bare(dir.database());
    // The received date from which the list holds the short list's rows.
    QDate shortFrom;
    {
        sqlite3_stmt* st =
            bare.prepare("select d_prijema from cekovi order by d_prijema desc limit 1 offset " +
                         std::to_string(shortList - 1));
        if (sqlite3_step(st) == SQLITE_ROW)
            shortFrom = store::toQDate(sqlite3_column_double(st, 0) - store::kJulianOffset);
        sqlite3_finalize(st);
    }

    std::printf("\n%-60s %12s %12s %-6s %7s  %s\n",
                qPrintable(QStringLiteral("job (medians of %1 runs, entering %2)").arg(runs).arg(entryRuns)),
                "program", "compared", "with", "ratio", "budget");

    // KVARTON_BENCH_ONLY=reports, =import, =exports or =lists runs that job alone (for working on it).
    if (const QByteArray only = qgetenv("KVARTON_BENCH_ONLY"); !only.isEmpty()) {
        if (only == "reports")
            benchReports(w, ui, bare, 5);
        else if (only == "import")
            benchImport(w.db(), bare, runs);
        else if (only == "exports")
            benchExports(w, ui, bare, runs);
        else if (only == "lists")
            benchLists(w, runs);
        return 0;
    }

    // The list's query for the whole register, as the program runs it.
    reg::ChequeFilter all;
    all.samoNerealizovani = false;
    all.prijemOd = w.dpOD->date();
    all.prijemDo = w.dpDO->date();
    all.dospeceOd = w.ddOD->date();
    all.dospeceDo = w.ddDO->date();
    auto listStatement = [&all](Bare& b) {
        std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt*)> st(b.prepare(reg::chequePageSql(all)),
                                                                 &sqlite3_finalize);
        Bare::bindDate(st.get(), ":dpOD", all.prijemOd);
        Bare::bindDate(st.get(), ":dpDO", all.prijemDo);
        Bare::bindDate(st.get(), ":ddOD", all.dospeceOd);
        Bare::bindDate(st.get(), ":ddDO", all.dospeceDo);
        return st;
    };

    // 1. RefreshChequeList over the whole register: the query and the list filled.
    {
        auto list = listStatement(bare);
        sqlite3_stmt* st = list.get();
        std::vector<double> appT, bareT;
        w.RefreshChequeList(); // warms the page cache
        stepAll(st);
        for (int i = 0; i < runs; ++i) {
            appT.push_back(ms([&] { w.RefreshChequeList(); }));
            bareT.push_back(ms([&] { stepAll(st); }));
        }
        row(QStringLiteral("RefreshChequeList, %1 rows").arg(model.rowCount()), median(appT), median(bareT),
            large ? 1.2 : 1.5);
    }
    PaintWatch::settle();
    const double rssList = residentMiB();

    // A register of a chain's ten years: the list, start-up and memory only.
    if (large) {
        benchStartup(w, dir, printers, 5, size.cheques);
        ++figures;
        const bool memoryOk = rssList <= 250;
        over += !memoryOk;
        std::printf("\nResident memory: %.1f MiB with all %d cheques listed   <= 250 MiB  %s\n", rssList,
                    size.cheques, memoryOk ? "ok" : "OVER");
        std::printf("%s\n", over ? qPrintable(QStringLiteral("%1 of %2 figures over budget").arg(over).arg(figures))
                                  : qPrintable(QStringLiteral("All %1 figures within budget").arg(figures)));
        return 0;
    }

    // 2. Entering a cheque through its handler: the dialog (filled in by the Ui service), the
    // insert and read-back, the new row appended, selected and scrolled to; then the next paint.
    {
        sqlite3_stmt* ins = bare.prepare(
            "INSERT INTO cekovi (id_firme,id_radnje,id_banke,iznos,d_prijema,d_dospeca,ser_br,br_rn)\n"
            "VALUES (:id_firme,:id_radnje,:id_banke,:iznos,:d_prijema,:d_dospeca,:ser_br,:br_rn)");
        sqlite3_stmt* back =
            bare.prepare("select id,(select naziv from firme where id=C.id_firme) as firma,\n"
                         "(select oznaka from radnje where id=C.id_radnje) as oznaka\n"
                         "from cekovi C order by ID DESC limit 1");
        int bareSerial = 0;
        auto bareEntry = [&] {
            const std::string ser = "BARE" + std::to_string(++bareSerial);
            bare.exec("BEGIN IMMEDIATE");
            sqlite3_bind_int(ins, 1, 1);
            sqlite3_bind_int(ins, 2, 1);
            sqlite3_bind_int(ins, 3, 1);
            sqlite3_bind_double(ins, 4, 1500);
            sqlite3_bind_double(ins, 5, store::toStored(QDate::currentDate()));
            sqlite3_bind_double(ins, 6, store::toStored(QDate::currentDate()));
            sqlite3_bind_text(ins, 7, ser.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(ins, 8, "160-0000000123456-54", -1, SQLITE_STATIC);
            bare.step(ins);
            sqlite3_reset(ins);
            stepAll(back);
            bare.exec("COMMIT");
        };
        struct Entry {
            std::vector<double> handler, withPaint;
        } longList, shortListT;
        std::vector<double> bareT;
        int longRows = 0, shortRows = 0;
        auto enter = [&](Entry& e) {
            QElapsedTimer t;
            t.start();
            w.BitBtn10Click();
            e.handler.push_back(static_cast<double>(t.nsecsElapsed()) / 1e6);
            paint.waitForPaint();
            e.withPaint.push_back(static_cast<double>(t.nsecsElapsed()) / 1e6);
        };
        // The dialog alone, made, filled in and closed as the handler does, nothing stored.
        std::vector<double> dialogT;
        const dialogs::TAddCek::Settings settings{w.ProveraBanke->isChecked(), w.LimitCekaMin->value(),
                                                  w.LimitCekaMax->value()};
        for (int i = 0; i <= entryRuns; ++i) {
            const double t = ms([&] {
                dialogs::TAddCek dlg(w.db(), ui, settings, &w);
                dlg.setWindowTitle(QStringLiteral("Unos novog čeka"));
                dlg.setEntries(dialogs::comboEntries(w.cbFirma), dialogs::comboEntries(w.cbBanke));
                dlg.preselectNew(w.IdFirmeDef, w.IdJediniceDef, w.pPonovoDef, QDate::currentDate());
                ui.exec(dlg);
                (void)dlg.values();
            });
            if (i > 0) // the first one makes what Qt keeps for later dialogs
                dialogT.push_back(t);
        }
        // Rounds that alternate the long and the short list, so a drift of the disk's speed
        // falls on both.
        const int rounds = 5, perRound = entryRuns / rounds;
        for (int round = 0; round < rounds; ++round) {
            listFrom(w, QDate(1990, 1, 1));
            PaintWatch::settle();
            longRows = model.rowCount();
            enter(longList); // not counted: the first entry after a reload
            longList.handler.pop_back();
            longList.withPaint.pop_back();
            bareEntry();
            for (int i = 0; i < perRound; ++i) {
                enter(longList);
                bareT.push_back(ms(bareEntry));
            }
            listFrom(w, shortFrom);
            PaintWatch::settle();
            shortRows = model.rowCount();
            enter(shortListT);
            shortListT.handler.pop_back();
            shortListT.withPaint.pop_back();
            for (int i = 0; i < perRound; ++i)
                enter(shortListT);
        }
        sqlite3_finalize(ins);
        sqlite3_finalize(back);
        if (model.cellText(model.rowCount() - 1, 1) != ui.lastSerial)
            throw std::runtime_error("the entered cheque is not the list's last row");
        row(QStringLiteral("Entering a cheque: BitBtn10Click, %1 rows").arg(longRows),
            median(longList.handler), median(bareT), 1.5);
        row(QStringLiteral("  the same and the next paint: %1 rows / %2 rows").arg(longRows).arg(shortRows),
            median(longList.withPaint), median(shortListT.withPaint), 1.25, "short");
        info(QStringLiteral("  BitBtn10Click alone, %1 rows").arg(shortRows), median(shortListT.handler),
             "for reading the line above; no budget");
        info(QStringLiteral("  of the handler: the cheque dialog made and closed"), median(dialogT),
             "TAddCek's own work; no budget");
    }

    // 3. Deleting 1,000 unrealized cheques (after the confirmation and the backup copy): the
    // program on its register, the bare statement on a copy of the same register, the same ids.
    {
        listFrom(w, QDate(1990, 1, 1));
        const QString original = dir.file(QStringLiteral("original.db"));
        const QString bareCopy = dir.file(QStringLiteral("bare.db"));
        copyRegister(dir.database(), original);
        copyRegister(original, bareCopy);
        Bare bareDel(bareCopy);

        struct Kind {
            const char* name;
            std::function<std::vector<int>()> rows; // rows of the list to delete
        };
        auto unrealizedRows = [&] {
            std::vector<int> rows;
            for (int r = 0; r < model.rowCount(); ++r)
                if (!model.realized(r))
                    rows.push_back(r);
            return rows;
        };
        const Kind kinds[] = {
            {"contiguous",
             [&] {
                 // The first 1,000 adjacent unrealized rows.
                 std::vector<int> run;
                 for (int r = 0; r < model.rowCount() && run.size() < 1000; ++r) {
                     if (model.realized(r))
                         run.clear();
                     else
                         run.push_back(r);
                 }
                 return run;
             }},
            {"scattered",
             [&] {
                 // One unrealized row near each thousandth of the list.
                 const std::vector<int> candidates = unrealizedRows();
                 std::vector<int> picked;
                 const int n = model.rowCount();
                 auto it = candidates.begin();
                 for (int i = 0; i < 1000 && it != candidates.end(); ++i) {
                     it = std::lower_bound(it, candidates.end(),
                                           static_cast<int>(static_cast<long long>(i) * n / 1000));
                     if (it == candidates.end())
                         break;
                     picked.push_back(*it++);
                 }
                 return picked;
             }},
        };
        std::vector<double> backupT;
        for (const Kind& kind : kinds) {
            std::vector<double> appT, bareT;
            int runsOfRows = 0, listRows = 0;
            for (int i = 0; i < runs; ++i) {
                copyRegister(original, dir.database());
                copyRegister(original, bareCopy);
                listFrom(w, QDate(1990, 1, 1));
                PaintWatch::settle();
                listRows = model.rowCount();
                const std::vector<int> rows = kind.rows();
                if (rows.size() != 1000)
                    throw std::runtime_error("fewer than 1,000 unrealized cheques to delete");
                std::vector<int> ids;
                QItemSelection sel;
                runsOfRows = 0;
                for (size_t k = 0; k < rows.size(); ++k) {
                    ids.push_back(model.chequeId(rows[k]));
                    if (k == 0 || rows[k] != rows[k - 1] + 1) {
                        ++runsOfRows;
                        sel.append(QItemSelectionRange(model.index(rows[k], 0), model.index(rows[k], 8)));
                    } else {
                        sel.last() = QItemSelectionRange(sel.last().topLeft(), model.index(rows[k], 8));
                    }
                }
                w.ListaCekovi->selectionModel()->select(sel, QItemSelectionModel::ClearAndSelect);
                // The bare side reads the same list first, as the program has.
                stepAll(listStatement(bareDel).get());
                PaintWatch::settle();

                backupT.push_back(ms([&] { store::BackupDatabase(w.db(), dir, 3); }));
                appT.push_back(ms([&] {
                    w.DeleteSelectedCheques();
                    paint.waitForPaint();
                }));
                if (model.rowCount() != listRows - 1000 || !ui.errors.isEmpty())
                    throw std::runtime_error("the program did not delete the 1,000 cheques");
                const std::string sql = deleteSql(ids);
                bareT.push_back(ms([&] {
                    bareDel.exec("BEGIN IMMEDIATE");
                    bareDel.exec(sql);
                    bareDel.exec("COMMIT");
                }));
                if (sqlite3_changes(bareDel.db_) != 1000)
                    throw std::runtime_error("the bare statement did not delete the 1,000 cheques");
            }
            row(QStringLiteral("Deleting 1,000 cheques %1 (%2 %3) + next paint")
                    .arg(QString::fromLatin1(kind.name))
                    .arg(runsOfRows)
                    .arg(runsOfRows == 1 ? QStringLiteral("range") : QStringLiteral("ranges")),
                median(appT), median(bareT), 1.5);
        }
        info(QStringLiteral("  BackupDatabase before each delete"), median(backupT),
             "the copy every deletion starts with; no budget");
    }

    // Sorting the whole list by a header, and copying it.
    benchLists(w, runs);

    // 4. The specification page.
    benchSpecifications(w, ui, bare, runs);

    // The overview and start-up.
    benchOverview(w, dir, printers, bare, runs);

    benchImport(w.db(), bare, runs);

    benchExports(w, ui, bare, runs);

    benchReports(w, ui, bare, 5);

    // 5. Memory.
    ++figures;
    const bool memoryOk = rssList <= 90;
    over += !memoryOk;
    std::printf(
        "\nResident memory: %.1f MiB on the cheque page with the default filter, %.1f MiB with all %d "
        "cheques listed   <= 90 MiB  %s\n",
        rssPage, rssList, size.cheques, memoryOk ? "ok" : "OVER");
    if (!ui.errors.isEmpty())
        std::printf("Unexpected messages shown: %lld, first: %s\n", static_cast<long long>(ui.errors.size()),
                    qPrintable(ui.errors.front()));
    std::printf("%s\n",
                over ? qPrintable(QStringLiteral("%1 of %2 figures over budget").arg(over).arg(figures))
                     : qPrintable(QStringLiteral("All %1 figures within budget").arg(figures)));
    return 0; // a report, not a gate: the budgets are read from the figures above
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 4 && std::string(argv[1]) == "--generate")
        return generateOnly(QString::fromLocal8Bit(argv[2]), std::atoi(argv[3]));
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    try {
        return run(argc, argv);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "kvarton-bench: %s\n", e.what());
        return 2;
    }
}
