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
        stopping_ = true;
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
    ++interrupts_;
    if (running_)
        sqlite3_interrupt(running_);
}

void StartupCheck::wait() {
    if (worker_.joinable())
        worker_.join();
}

bool StartupCheck::runOnce(StartupCheckResult& r) {
    SQLite::Database conn(path_.toStdString(), SQLite::OPEN_READONLY);
    // Behind a writer that is committing (or another program holding the register) the check
    // waits up to a minute, in short steps that look whether it was stopped or interrupted
    // meanwhile: sqlite3_interrupt does not end a wait for a lock.
    busyInterruptsBefore_ = interrupts_;
    sqlite3_busy_handler(conn.getHandle(), &StartupCheck::busyHandler, this);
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
        if (e.getErrorCode() == SQLITE_INTERRUPT || (e.getErrorCode() == SQLITE_BUSY && gaveWay()))
            return false;
        throw;
    }
    return true;
}

bool StartupCheck::gaveWay() const { return stopping_ || interrupts_ != busyInterruptsBefore_; }

int StartupCheck::busyHandler(void* self, int count) {
    const auto* check = static_cast<const StartupCheck*>(self);
    constexpr int kStepMs = 10, kMaxWaitMs = 60000;
    if (check->gaveWay() || count >= kMaxWaitMs / kStepMs)
        return 0; // SQLITE_BUSY: stopped, interrupted, or a minute has passed
    sqlite3_sleep(kStepMs);
    return 1;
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
