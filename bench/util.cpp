/*
 * Holds what the benchmark's jobs share. BenchUi fills and confirms cheque dialogs itself. ms and
 * median produce the timings. Bare wraps a raw SQLite connection and turns every failure into
 * std::runtime_error. PaintWatch blocks until a widget paints. row, limit and within print a
 * checked line and update the global counters figures and over, while info prints an unchecked
 * one.
 */
#include "util.h"

#include "dialogs/addcek.h"
#include "store/dates.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDoubleSpinBox>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QWidget>
#include <algorithm>
#include <cstdio>
#include <stdexcept>

namespace bench {

// Only TAddCek dialogs are filled here. Any other dialog goes to onDialog, or is rejected when
// onDialog is empty.
int BenchUi::run(QDialog& d) {
    auto* dlg = qobject_cast<dialogs::TAddCek*>(&d);
    if (!dlg)
        return onDialog ? onDialog(d) : QDialog::Rejected;
    dlg->cbFirma->setCurrentIndex(1);
    if (dlg->cbJedinica->count() > 1)
        dlg->cbJedinica->setCurrentIndex(1);
    dlg->cbBanke->setCurrentIndex(1);
    dlg->iznos->setValue(1500);
    // Incremented before use, so serials run BENCH1, BENCH2, and so on, and each call gets a new
    // one.
    lastSerial = QStringLiteral("BENCH%1").arg(++entered);
    dlg->ser_br->setText(lastSerial);
    dlg->br_rn->setText(QStringLiteral("160-0000000123456-54"));
    dlg->pPonovo->setChecked(false);
    // Confirms through the dialog's OK handler; the dialog's own result is returned.
    dlg->BitBtn1Click();
    return dlg->result();
}

// Wall time in milliseconds with a fractional part; 2,500,000 ns gives 2.5.
double ms(const std::function<void()>& job) {
    QElapsedTimer t;
    t.start();
    job();
    return static_cast<double>(t.nsecsElapsed()) / 1e6;
}

// Takes v by value, so sorting leaves the caller's vector alone. An empty vector gives 0, and an
// even count averages the middle pair: {1,3,5,9} gives 4.
double median(std::vector<double> v) {
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

Bare::Bare(const QString& path) {
    // Opened without SQLITE_OPEN_CREATE, so a missing file throws instead of creating an empty
    // register.
    if (sqlite3_open_v2(path.toUtf8().constData(), &db_, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
        throw std::runtime_error("bare open");
    // Waits up to 5 s on a lock held by another connection instead of failing at once with
    // SQLITE_BUSY.
    sqlite3_busy_timeout(db_, 5000);
}

Bare::~Bare() { sqlite3_close(db_); }

sqlite3_stmt* Bare::prepare(const std::string& sql) {
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &st, nullptr) != SQLITE_OK)
        throw std::runtime_error(std::string("bare prepare: ") + sqlite3_errmsg(db_));
    return st;
}

void Bare::exec(const std::string& sql) {
    if (sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK)
        throw std::runtime_error(std::string("bare exec: ") + sqlite3_errmsg(db_));
}

// ROW and DONE both count as success, so the call works for writes and for reading one row.
void Bare::step(sqlite3_stmt* st) {
    const int rc = sqlite3_step(st);
    if (rc != SQLITE_DONE && rc != SQLITE_ROW)
        throw std::runtime_error(std::string("bare step: ") + sqlite3_errmsg(db_));
}

// Binds by name, with the date in the stored numeric form from store::toStored.
void Bare::bindDate(sqlite3_stmt* st, const char* name, const QDate& d) {
    sqlite3_bind_double(st, sqlite3_bind_parameter_index(st, name), store::toStored(d));
}

// Steps every row and reads every column.
long long stepAll(sqlite3_stmt* st) {
    // Each value is read through the call that matches its column type; for text the byte count is
    // read too.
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
    // Reset so the same statement can be stepped again on the next pass.
    sqlite3_reset(st);
    return sink > 0 ? rows : rows;
}

// Copies a register page by page (SQLite's backup), synced to disk when it returns, so no later
// commit pays for writing the copy.
void copyRegister(const QString& from, const QString& to) {
    sqlite3* src = nullptr;
    sqlite3* dst = nullptr;
    sqlite3_open_v2(from.toUtf8().constData(), &src, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_open_v2(to.toUtf8().constData(), &dst, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    sqlite3_busy_timeout(dst, 5000);
    // -1 copies every page in a single step.
    sqlite3_backup* b = sqlite3_backup_init(dst, "main", src, "main");
    const int rc = b ? sqlite3_backup_step(b, -1) : SQLITE_ERROR;
    // Finish runs on every path and releases the backup. The message is read before the handles
    // close, because it comes from dst.
    sqlite3_backup_finish(b);
    const std::string err = sqlite3_errmsg(dst);
    sqlite3_close(src);
    sqlite3_close(dst);
    if (rc != SQLITE_DONE)
        throw std::runtime_error("copy of the register: " + err);
}

// Reads VmRSS from Linux /proc, which reports kB: "VmRSS: 204800 kB" gives 200 MiB. Returns 0 when
// the file can't be opened or has no such line.
double residentMiB() {
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').front().toDouble() / 1024.0;
    return 0;
}

// The filter stays on the widget for the watch's whole lifetime; the destructor removes it.
PaintWatch::PaintWatch(QWidget* w) : w_(w) { w_->installEventFilter(this); }

PaintWatch::~PaintWatch() { w_->removeEventFilter(this); }

// Clears the flag first, so only a paint after this call counts. Events are processed for up to
// 2000 ms, and then it throws if no paint came.
void PaintWatch::waitForPaint() {
    painted_ = false;
    QElapsedTimer t;
    t.start();
    while (!painted_ && t.elapsed() < 2000)
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    QCoreApplication::processEvents(QEventLoop::AllEvents); // the rest of that paint's work
    if (!painted_)
        throw std::runtime_error("the list was not painted");
}

// A fixed five passes, enough for events that post further events in turn.
void PaintWatch::settle() {
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents);
}

bool PaintWatch::eventFilter(QObject*, QEvent* e) {
    if (e->type() == QEvent::Paint)
        painted_ = true;
    // Returns false, so the paint is still delivered to the widget.
    return false;
}

// over counts the failed checks and figures counts all checks from row, limit and within.
int over = 0;
int figures = 0;

void row(const QString& job, double app, double base, double budget, const char* baseName) {
    // app 30 ms and base 20 ms give a ratio of 1.5, which a budget of 1.5 still accepts.
    const double ratio = app / base;
    const bool ok = ratio <= budget;
    ++figures;
    over += !ok;
    std::printf("%-60s %9.2f ms %9.2f ms %-6s %6.2fx  <= %.2fx  %s\n", qPrintable(job), app, base, baseName,
                ratio, budget, ok ? "ok" : "OVER");
}

void limit(const QString& job, double app, double limitMs) {
    // A strict limit: exactly limitMs prints OVER.
    const bool ok = app < limitMs;
    ++figures;
    over += !ok;
    std::printf("%-60s %9.2f ms   %-27s < %.0f ms  %s\n", qPrintable(job), app, "", limitMs, ok ? "ok" : "OVER");
}

// The ratio is only printed; the pass or fail comes from the fixed limit alone.
void within(const QString& job, double app, double base, double limitMs, const char* baseName) {
    const bool ok = app < limitMs;
    ++figures;
    over += !ok;
    std::printf("%-60s %9.2f ms %9.2f ms %-6s %6.2fx  < %.0f ms  %s\n", qPrintable(job), app, base, baseName,
                app / base, limitMs, ok ? "ok" : "OVER");
}

void info(const QString& job, double app, const char* note) {
    std::printf("%-60s %9.2f ms   (%s)\n", qPrintable(job), app, note);
}

} // namespace bench
