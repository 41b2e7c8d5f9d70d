/*
 * Times the overview's refresh against the bare SQL behind it, then times repeated start-ups of a
 * second main window on the same register. benchOverview prepares the dashboard-figures and
 * due-bars statements once, with the dates the page itself uses. Each run then times
 * OsveziPregled, the paint that follows, and stepping both statements. benchStartup releases the
 * first window's register lock, builds, shows and waits for a fresh window each run, then takes
 * the lock back. Both make runs+1 passes and drop pass 0 as a warm-up.
 */
#include "overviewbench.h"

#include "app/duechart.h"
#include "app/pocetna.h"
#include "overview/dashboard.h"
#include "store/backup.h"
#include "store/dates.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QComboBox>
#include <QDateEdit>
#include <QSpinBox>
#include <QTabWidget>
#include <QTreeWidget>
#include <memory>

namespace bench {

namespace {

using Statement = std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt*)>;

// sqlite3_bind_parameter_index returns 0 when the statement lacks the name, so such a date is
// skipped and left unbound rather than bound to a wrong slot.
void bindDate(sqlite3_stmt* st, const char* name, const QDate& d) {
    if (const int i = sqlite3_bind_parameter_index(st, name); i > 0)
        sqlite3_bind_double(st, i, store::toStored(d));
}

} // namespace

void benchOverview(app::TPocetna& w, const store::AppDir& dir, app::Printers& printers, Bare& bare,
                   int runs) {
    // 1. OsveziPregled of the busiest firm, with the chart, against the same two statements.
    {
        w.Stranice->setCurrentIndex(0);
        PaintWatch::settle();
        const int firm = w.DashFirma->itemData(0).toInt();
        w.DashFirma->setCurrentIndex(0);
        const QDate today = QDate::currentDate();
        const QDate od = w.DashPeriodFrom->date(), do_ = w.DashPeriodTo->date();
        // The figures take today+7 and the period read from the date edits; the bars below span
        // today to today+56.
        Statement figuresSt(bare.prepare(overview::dashboardSql(firm)), &sqlite3_finalize);
        bindDate(figuresSt.get(), ":do7", today.addDays(7));
        bindDate(figuresSt.get(), ":periodod", od);
        bindDate(figuresSt.get(), ":perioddo", do_);
        Statement bars(bare.prepare(overview::dueBarsSql(firm)), &sqlite3_finalize);
        bindDate(bars.get(), ":danas", today);
        bindDate(bars.get(), ":kraj", today.addDays(56));
        PaintWatch paint(w.DashLista->viewport());
        std::vector<double> appT, withPaint, bareT;
        for (int i = 0; i <= runs; ++i) {
            PaintWatch::settle();
            QElapsedTimer t;
            t.start();
            w.OsveziPregled();
            // a stops when OsveziPregled returns; p keeps the same timer running through the next
            // paint of DashLista's viewport, so p is always at least a.
            const double a = static_cast<double>(t.nsecsElapsed()) / 1e6;
            paint.waitForPaint();
            const double p = static_cast<double>(t.nsecsElapsed()) / 1e6;
            const double b = ms([&] {
                stepAll(figuresSt.get());
                stepAll(bars.get());
            });
            // Pass 0 only warms caches and the statements, so its numbers are discarded.
            if (i > 0) {
                appT.push_back(a);
                withPaint.push_back(p);
                bareT.push_back(b);
            }
        }
        row(QStringLiteral("OsveziPregled with the chart, one firm"), median(appT), median(bareT), 1.5);
        info(QStringLiteral("  the same and the next paint"), median(withPaint), "no budget");
    }

    benchStartup(w, dir, printers, runs, 0);
}

void benchStartup(app::TPocetna& first, const store::AppDir& dir, app::Printers& printers, int runs, int cheques) {
    std::vector<double> shown, checked, backup, written;
    BenchUi startupUi; // the due warning each start shows on this register goes here
    first.registerLock().release();
    for (int i = 0; i <= runs; ++i) {
        // The backup is timed outside t. Pass 0's entry is cleared in the else branch, so backup
        // ends with runs entries like the other vectors.
        backup.push_back(ms([&] { store::BackupDatabase(first.db(), dir, 20); }));
        std::unique_ptr<app::TPocetna> second;
        QElapsedTimer t;
        t.start();
        second = std::make_unique<app::TPocetna>(dir, startupUi, printers);
        if (!second->startup())
            throw std::runtime_error("start-up failed");
        second->resize(1024, 720);
        {
            PaintWatch paint(second.get());
            second->show();
            second->FormShow();
            paint.waitForPaint();
        }
        const double s = static_cast<double>(t.nsecsElapsed()) / 1e6;
        // A change saved at once, while the check still reads the register: it stops the
        // check instead of waiting for it.
        const double w = ms([&] {
            second->db().change([](SQLite::Database& c) { c.exec("insert into banke (naziv) values ('bench')"); });
        });
        // c is read from the same timer as s, so it covers the whole start and not the check
        // alone.
        second->waitForStartupCheck();
        const double c = static_cast<double>(t.nsecsElapsed()) / 1e6;
        second->db().change([](SQLite::Database& conn) { conn.exec("delete from banke where naziv='bench'"); });
        // Destroying the window before the next pass means only one second window exists at a
        // time; settle drains its pending events.
        second.reset();
        PaintWatch::settle();
        if (i > 0) {
            shown.push_back(s);
            checked.push_back(c);
            written.push_back(w);
        } else {
            backup.clear();
        }
    }
    first.registerLock().acquire(dir.databaseLock());
    // With cheques 0 the label reads "these" instead of a count.
    const QString n = cheques > 0 ? QString::number(cheques) : QStringLiteral("these");
    limit(QStringLiteral("Start-up to the main window shown, %1 cheques").arg(n), median(shown), 2000);
    info(QStringLiteral("  of it: BackupDatabase"), median(backup), "the checked copy made at every start");
    info(QStringLiteral("  a change saved while the check runs"), median(written), "no budget");
    info(QStringLiteral("  the automatic check's boxes shown (in the background)"), median(checked),
         "from the start; no budget");
}

} // namespace bench
