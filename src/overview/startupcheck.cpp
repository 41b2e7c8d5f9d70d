#include "overview/startupcheck.h"

#include "overview/dashboard.h"

#include <SQLiteCpp/Database.h>
#include <sqlite3.h>

namespace overview {

StartupCheck::StartupCheck(QString path, Done done, std::chrono::milliseconds quiet)
    : path_(std::move(path)), done_(std::move(done)), quiet_(quiet) {
    worker_ = std::thread([this] { run(); });
}

StartupCheck::~StartupCheck() {
    {
        std::lock_guard lock(mutex_);
        stop_ = true;
        if (running_)
            sqlite3_interrupt(running_);
    }
    wake_.notify_all();
    if (worker_.joinable())
        worker_.join();
}

void StartupCheck::interrupt() {
    std::lock_guard lock(mutex_);
    lastInterrupt_ = std::chrono::steady_clock::now();
    if (running_)
        sqlite3_interrupt(running_);
}

void StartupCheck::wait() {
    if (worker_.joinable())
        worker_.join();
}

bool StartupCheck::runOnce(StartupCheckResult& r) {
    SQLite::Database conn(path_.toStdString(), SQLite::OPEN_READONLY);
    conn.setBusyTimeout(60000); // behind a writer that is committing
    {
        std::lock_guard lock(mutex_);
        if (stop_)
            return false;
        running_ = conn.getHandle();
    }
    struct Release {
        StartupCheck& c;
        ~Release() {
            std::lock_guard lock(c.mutex_);
            c.running_ = nullptr;
        }
    } release{*this};
    try {
        r.integrity = integrityFirstLine(conn);
        r.orphans = orphanCount(conn);
        r.orphanReturns = orphanReturnCount(conn);
    } catch (const SQLite::Exception& e) {
        if (e.getErrorCode() == SQLITE_INTERRUPT)
            return false;
        throw;
    }
    return true;
}

void StartupCheck::run() {
    StartupCheckResult r;
    for (;;) {
        bool complete = false;
        try {
            complete = runOnce(r);
        } catch (const std::exception& e) {
            r = StartupCheckResult{};
            r.failure = QString::fromUtf8(e.what());
            complete = true;
        }
        std::unique_lock lock(mutex_);
        if (stop_)
            return;
        if (complete)
            break;
        // Interrupted by a write: start again once the register has been quiet for a while.
        ++restarts_;
        while (!stop_ && std::chrono::steady_clock::now() - lastInterrupt_ < quiet_)
            wake_.wait_until(lock, lastInterrupt_ + quiet_);
        if (stop_)
            return;
    }
    if (done_)
        done_(r);
    finished_ = true;
}

} // namespace overview
