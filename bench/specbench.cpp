/*
 * Times the specification page's jobs against the same SQL issued straight through SQLite, and
 * prints each median through row or info. Every job runs runs+1 times and drops the first pass.
 * addRunCheques seeds the due cheques and the bench_run snapshot. undoRun restores the register
 * from that snapshot after each app run and each bare run, so both start from the same rows.
 * bareRun builds its statements with the specs SQL builders and runs them in one transaction. The
 * list and Wings jobs read the specifications that addSpecifications and the earlier runs leave in
 * the register.
 */
#include "specbench.h"

#include "app/pocetna.h"
#include "app/specmodel.h"
#include "dialogs/addspec.h"
#include "dialogs/combos.h"
#include "specs/speclist.h"
#include "specs/specs.h"
#include "store/dates.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QItemSelectionModel>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <cmath>
#include <memory>
#include <random>
#include <unordered_map>

namespace bench {

namespace {

using Statement = std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt*)>;

// Ties sqlite3_finalize to the handle, so each statement is finalized when it leaves scope,
// including when a later Bare call throws.
Statement prepared(Bare& bare, const std::string& sql) { return Statement(bare.prepare(sql), &sqlite3_finalize); }

// Returns column 0 of the first row as a double, or 0 when the query yields no row;
// sqlite3_column_double also reads a NULL as 0.
double scalar(Bare& bare, const std::string& sql) {
    Statement st = prepared(bare, sql);
    return sqlite3_step(st.get()) == SQLITE_ROW ? sqlite3_column_double(st.get(), 0) : 0;
}

// The run's cheques: 10,000 unrealized cheques of one firm due in a window of their own, drawn
// on the banks as skewed as the register's (a few banks draw most).
struct RunData {
    // The firm whose cheques the run seeds and groups.
    int firm = 1;
    // Overwritten by addRunCheques with the lowest bank id, then passed to the run as idPrijemno.
    int pm = 1;
    // The due window: od is 400 days after today and do_ is 30 days after od.
    QDate od, do_;
    int banks = 0;
};

// Seeds `cheques` rows in one transaction and snapshots their ids and due dates in bench_run for
// undoRun.
RunData addRunCheques(Bare& bare, int cheques) {
    RunData d;
    d.od = QDate::currentDate().addDays(400);
    d.do_ = d.od.addDays(30);
    d.banks = static_cast<int>(scalar(bare, "select count(*) from banke"));
    d.pm = static_cast<int>(scalar(bare, "select min(id) from banke"));
    const int firstBank = d.pm;
    // A fixed seed, so every process draws the same banks and amounts.
    std::mt19937 rng(20261216);
    std::uniform_real_distribution<double> u(0, 1);
    bare.exec("BEGIN");
    Statement ins = prepared(bare, "insert into cekovi (id_firme,id_radnje,id_banke,iznos,d_prijema,d_dospeca,"
                                   "ser_br,br_rn,realizovano,id_spec) values (?,?,?,?,?,?,?,?,0,0)");
    // Cheques cycle over ten consecutive unit ids starting at the firm's lowest one (unit + i %
    // 10).
    const int unit = static_cast<int>(scalar(bare, "select min(id) from radnje where id_firme=" + std::to_string(d.firm)));
    for (int i = 0; i < cheques; ++i) {
        // Cubing u pushes draws toward the low bank ids. With 20 banks, u=0.5 gives 2.5 and offset
        // 2, while u=0.9 gives 14.58 and offset 14. The min caps the offset at banks-1.
        const int bank = firstBank + std::min(d.banks - 1, static_cast<int>(d.banks * std::pow(u(rng), 3)));
        const std::string ser = "RUN" + std::to_string(i);
        sqlite3_bind_int(ins.get(), 1, d.firm);
        sqlite3_bind_int(ins.get(), 2, unit + i % 10);
        sqlite3_bind_int(ins.get(), 3, bank);
        // Amounts run from 500 to 5000 and lean low; u=0.5 gives 500+1125=1625.
        sqlite3_bind_double(ins.get(), 4, std::round(500 + 4500 * std::pow(u(rng), 2)));
        sqlite3_bind_double(ins.get(), 5, store::toStored(d.od.addDays(-30)));
        // Due dates cycle over od..od+30, which is exactly the window up to do_; i=45 falls on
        // od+14.
        sqlite3_bind_double(ins.get(), 6, store::toStored(d.od.addDays(i % 31)));
        // TRANSIENT makes SQLite copy the text, because `ser` is destroyed at the end of each
        // iteration.
        sqlite3_bind_text(ins.get(), 7, ser.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(ins.get(), 8, "160-0000000123456-54", -1, SQLITE_STATIC);
        bare.step(ins.get());
        // Reset lets the statement be stepped again; every parameter is rebound on the next pass.
        sqlite3_reset(ins.get());
    }
    // What a run changes, kept to undo it between the timed runs.
    bare.exec("create table bench_run as select id, d_dospeca from cekovi where ser_br like 'RUN%'");
    // The snapshot is created inside the same transaction as the seeding, so both commit together.
    // A second call on the same register fails, because bench_run already exists.
    bare.exec("COMMIT");
    return d;
}

// Undoes a run: its cheques unrealized with their due dates back, its specifications gone.
void undoRun(Bare& bare, int lastSpecBefore) {
    // Returns each seeded cheque to unrealized with no specification. It also restores the due
    // date from bench_run, because the cheque update binds :d_dospeca.
    bare.exec("BEGIN");
    bare.exec("update cekovi set id_spec=0, realizovano=0, d_realizacije=NULL, d_dospeca=(select d_dospeca from "
              "bench_run where bench_run.id=cekovi.id) where id in (select id from bench_run)");
    // Removes specifications by id, which relies on every run's specifications getting ids above
    // lastSpecBefore.
    bare.exec("delete from specifikacije where id>" + std::to_string(lastSpecBefore));
    bare.exec("COMMIT");
}

// The run's statements through the C library: the grouping, and per group the number, the
// insert, the new id and the cheque update, in one transaction.
void bareRun(Bare& bare, const specs::SpecRun& run) {
    // IMMEDIATE takes the write lock at BEGIN rather than at the first write.
    bare.exec("BEGIN IMMEDIATE");
    // Each grouping row gives a bank id in column 0 and that group's total in column 1.
    Statement group = prepared(bare, specs::groupingSql(run.grupisanje));
    Bare::bindDate(group.get(), ":dod", run.dospeceOd);
    Bare::bindDate(group.get(), ":ddo", run.dospeceDo);
    sqlite3_bind_int(group.get(), sqlite3_bind_parameter_index(group.get(), ":id_firme"), run.idFirme);
    std::vector<std::pair<int, double>> groups;
    // All groups are read before any insert, so no grouping cursor is open while the loop writes.
    while (sqlite3_step(group.get()) == SQLITE_ROW)
        groups.emplace_back(sqlite3_column_int(group.get(), 0), sqlite3_column_double(group.get(), 1));
    // The next number per firm is MAX(br)+1. With no rows MAX is NULL and reads as 0, so the first
    // number is 1.
    Statement maxBr = prepared(bare, "select MAX(br) as broj from specifikacije where id_firme=:id_firme");
    Statement insert = prepared(bare, "INSERT INTO specifikacije (br,id_trasata,id_firme,id_prijemno,datum,vrednost,"
                                      "dospece)\nVALUES (:br,:id_trasata,:id_firme,:id_prijemno,:datum,:vrednost,:dospece)");
    // Gives the id of the specification just inserted; it becomes the cheques' :id_spec.
    Statement lastId = prepared(bare, "select last_insert_rowid() as broj");
    Statement update = prepared(bare, specs::chequeUpdateSql(run.grupisanje, run.korekcija));
    // Resolves a named parameter to the index that the sqlite3_bind_* calls take.
    auto idx = [](const Statement& st, const char* name) { return sqlite3_bind_parameter_index(st.get(), name); };
    for (const auto& [bank, value] : groups) {
        sqlite3_bind_int(maxBr.get(), 1, run.idFirme);
        sqlite3_step(maxBr.get());
        const int br = sqlite3_column_int(maxBr.get(), 0) + 1;
        sqlite3_reset(maxBr.get());
        sqlite3_bind_int(insert.get(), idx(insert, ":br"), br);
        sqlite3_bind_int(insert.get(), idx(insert, ":id_trasata"), bank);
        sqlite3_bind_int(insert.get(), idx(insert, ":id_firme"), run.idFirme);
        sqlite3_bind_int(insert.get(), idx(insert, ":id_prijemno"), run.idPrijemno);
        Bare::bindDate(insert.get(), ":datum", run.datum);
        sqlite3_bind_double(insert.get(), idx(insert, ":vrednost"), value);
        Bare::bindDate(insert.get(), ":dospece", run.valuta);
        bare.step(insert.get());
        sqlite3_reset(insert.get());
        sqlite3_step(lastId.get());
        const int id = sqlite3_column_int(lastId.get(), 0);
        sqlite3_reset(lastId.get());
        sqlite3_bind_int(update.get(), idx(update, ":id_spec"), id);
        // Both :dr and :d_dospeca receive the order's value date.
        Bare::bindDate(update.get(), ":dr", run.valuta);
        Bare::bindDate(update.get(), ":d_dospeca", run.valuta);
        Bare::bindDate(update.get(), ":dod", run.dospeceOd);
        Bare::bindDate(update.get(), ":ddo", run.dospeceDo);
        sqlite3_bind_int(update.get(), idx(update, ":id_firme"), run.idFirme);
        sqlite3_bind_int(update.get(), idx(update, ":id_banke"), bank);
        bare.step(update.get());
        sqlite3_reset(update.get());
    }
    bare.exec("COMMIT");
}

// Tops the register up to `total` specifications with rows of its own firms and banks.
void addSpecifications(Bare& bare, int total) {
    // The loop starts at the current count, so a register that already holds `total` or more gets
    // nothing.
    const int have = static_cast<int>(scalar(bare, "select count(*) from specifikacije"));
    const int firms = static_cast<int>(scalar(bare, "select count(*) from firme"));
    const int banks = static_cast<int>(scalar(bare, "select count(*) from banke"));
    // A fixed seed, so the added rows are the same on every run.
    std::mt19937 rng(7);
    bare.exec("BEGIN");
    Statement ins = prepared(bare, "insert into specifikacije (br,id_trasata,id_firme,id_prijemno,datum,vrednost,"
                                   "dospece) values (?,?,?,?,?,?,?)");
    // Dates fall between today minus five years and 1799 days later.
    const QDate from = QDate::currentDate().addYears(-5);
    for (int i = have; i < total; ++i) {
        const QDate datum = from.addDays(static_cast<int>(rng() % 1800));
        // Numbers start at 100000 + i, so each added row gets a different number.
        sqlite3_bind_int(ins.get(), 1, 100000 + i);
        sqlite3_bind_int(ins.get(), 2, 1 + static_cast<int>(rng() % banks));
        sqlite3_bind_int(ins.get(), 3, 1 + static_cast<int>(rng() % firms));
        sqlite3_bind_int(ins.get(), 4, 1 + static_cast<int>(rng() % 5));
        sqlite3_bind_double(ins.get(), 5, store::toStored(datum));
        // Values are multiples of 500, from 500 to 30000.
        sqlite3_bind_double(ins.get(), 6, 500.0 * (1 + rng() % 60));
        // The due date is the day after the specification date.
        sqlite3_bind_double(ins.get(), 7, store::toStored(datum.addDays(1)));
        bare.step(ins.get());
        sqlite3_reset(ins.get());
    }
    bare.exec("COMMIT");
}

} // namespace

void benchSpecifications(app::TPocetna& w, BenchUi& ui, Bare& bare, int runs) {
    w.Stranice->setCurrentWidget(w.TabSheet4);
    w.AutoFil->setChecked(false);
    // Pending events are drained before the watch exists, so no earlier paint is counted.
    PaintWatch::settle();
    // Every timed app job below waits for the next paint of this list's viewport.
    PaintWatch paint(w.ListaSpecifikacija->viewport());

    // 1. An automatic run over 10,000 due cheques of one firm, through its handler.
    {
        // Seeded once; each iteration restores these cheques through undoRun.
        const RunData d = addRunCheques(bare, 10000);
        specs::SpecRun run;
        run.idFirme = d.firm;
        run.dospeceOd = d.od;
        run.dospeceDo = d.do_;
        run.idPrijemno = d.pm;
        run.datum = QDate::currentDate();
        // The value date is the day after the specification date.
        run.valuta = run.datum.addDays(1);
        run.grupisanje = w.GrupisanjeSpec->isChecked();
        run.korekcija = w.KorekcijaDRealizacije->isChecked();
        // The handler's TAddSpec dialog is filled with the same inputs bareRun uses, then
        // confirmed through its OK handler. Any other dialog is rejected.
        ui.onDialog = [&run](QDialog& dialog) {
            auto* dlg = qobject_cast<dialogs::TAddSpec*>(&dialog);
            if (!dlg)
                return static_cast<int>(QDialog::Rejected);
            dialogs::selectComboId(dlg->cbFirmaSpec, run.idFirme);
            dialogs::selectComboId(dlg->cbBankeSpec, run.idPrijemno);
            dlg->dODSpec->setDate(run.dospeceOd);
            dlg->dDOSpec->setDate(run.dospeceDo);
            dlg->dDOSpec1->setDate(run.datum);
            dlg->ValutaNaloga->setDate(run.valuta);
            dlg->BitBtn1Click();
            return dlg->result();
        };
        // coalesce gives 0 on an empty table, so undoRun then deletes every specification.
        const int lastSpec = static_cast<int>(scalar(bare, "select coalesce(max(id),0) from specifikacije"));
        std::vector<double> appT, bareT;
        int groups = 0;
        // runs+1 passes; pass 0 is timed but not kept.
        for (int i = 0; i <= runs; ++i) {
            PaintWatch::settle();
            const double a = ms([&] {
                w.BitBtn13Click();
                paint.waitForPaint();
            });
            // Groups are counted before the undo removes them; the label uses the last pass's
            // count.
            groups = static_cast<int>(scalar(bare, "select count(*) from specifikacije where id>" +
                                                       std::to_string(lastSpec)));
            // The undo comes before the bare run, so it groups the same unrealized cheques the app
            // did.
            undoRun(bare, lastSpec);
            const double b = ms([&] { bareRun(bare, run); });
            // The second undo leaves the register ready for the next app pass.
            undoRun(bare, lastSpec);
            if (i > 0) { // the first of each warms the caches
                appT.push_back(a);
                bareT.push_back(b);
            }
        }
        ui.onDialog = nullptr;
        // The app median may be at most 1.5 times the bare median. For example, 30 ms against 25
        // ms gives 1.2 and prints ok.
        row(QStringLiteral("Automatic run: BitBtn13Click, 10000 cheques, %1 groups").arg(groups), median(appT),
            median(bareT), 1.5);
    }

    // 2. RefreshSpecList over 20,000 specifications, with the first paint of the list.
    {
        // Tops the register up to 20,000 specifications for the list.
        addSpecifications(bare, 20000);
        dialogs::selectComboIndex(w.cbFirmaSpec, 0);
        dialogs::selectComboIndex(w.cbBankeSpec, 0);
        dialogs::selectComboIndex(w.cbBankePM, 0);
        // The widest dates, so the date filter excludes none of the specifications.
        w.dODSpec->setDate(QDate(1990, 1, 1));
        w.dDOSpec->setDate(QDate(2100, 12, 31));
        // Only the dates are set; the other filter fields keep their defaults.
        specs::SpecFilter all;
        all.od = w.dODSpec->date();
        all.do_ = w.dDOSpec->date();
        // Prepared once; stepAll resets the statement after each pass so it can run again.
        Statement st = prepared(bare, specs::specListSql(all));
        Bare::bindDate(st.get(), ":dod", all.od);
        Bare::bindDate(st.get(), ":ddo", all.do_);
        std::vector<double> appT, bareT;
        for (int i = 0; i <= runs; ++i) {
            PaintWatch::settle();
            const double a = ms([&] {
                w.RefreshSpecList();
                paint.waitForPaint();
            });
            // The bare side steps every row and reads every column, with no widget work.
            const double b = ms([&] { stepAll(st.get()); });
            if (i > 0) {
                appT.push_back(a);
                bareT.push_back(b);
            }
        }
        // The label shows the rows the model actually holds after the last refresh.
        row(QStringLiteral("RefreshSpecList + first paint, %1 specifications").arg(w.ListaSpecifikacijaModel->rowCount()),
            median(appT), median(bareT), 1.5);
    }

    // 3. The Wings text of 5,000 cheques: the specifications from the top of the list until
    // their cheques reach 5,000.
    {
        // Cheque count per specification; id_spec 0 marks a cheque with no specification, so those
        // are left out.
        Statement counts = prepared(bare, "select id_spec, count(*) from cekovi where id_spec>0 group by id_spec");
        std::unordered_map<int, int> perSpec;
        while (sqlite3_step(counts.get()) == SQLITE_ROW)
            perSpec[sqlite3_column_int(counts.get(), 0)] = sqlite3_column_int(counts.get(), 1);
        auto* model = w.ListaSpecifikacijaModel;
        QItemSelection sel;
        int cheques = 0;
        // Walks the list in display order and skips specifications that have no cheques. It stops
        // once the total reaches 5000, so it can overshoot: 4900 + 300 selects 5200.
        for (int r = 0; r < model->rowCount() && cheques < 5000; ++r) {
            const auto it = perSpec.find(model->spec(r).id);
            if (it == perSpec.end())
                continue;
            cheques += it->second;
            sel.select(model->index(r, 0), model->index(r, 0));
        }
        // Replaces any earlier selection with whole rows.
        w.ListaSpecifikacija->selectionModel()->select(sel, QItemSelectionModel::ClearAndSelect |
                                                                 QItemSelectionModel::Rows);
        std::vector<double> appT;
        for (int i = 0; i <= runs; ++i) {
            // There is no paint wait and no bare comparison; info prints the figure without
            // counting it in figures or over.
            const double a = ms([&] { w.WingsTransferClick(); });
            if (i > 0)
                appT.push_back(a);
        }
        info(QStringLiteral("Wings transfer to the clipboard, %1 cheques").arg(cheques), median(appT), "no budget");
    }
}

} // namespace bench
