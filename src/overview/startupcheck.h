// The automatic database check of every start, in the background: the integrity check and the
// counts of rows without their firm, bank or cheque, on a read-only connection of its own in
// one worker thread, so that the window is usable while a large register is checked.
//
// The check only reads. When the program's own connection must write while the check holds
// its read lock, the program calls interrupt(): the check stops at once, waits until the
// register has been quiet for a moment, and starts again from the beginning.
#pragma once
#include <QString>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

struct sqlite3;

namespace overview {

struct StartupCheckResult {
    QString integrity;            // first line of the integrity check, trimmed, lower case ("ok")
    long long orphans = 0;        // cheques without a firm plus cheques without a bank
    long long orphanReturns = 0;  // rows of returns and decisions without a cheque
    QString failure;              // set when the check could not run: the reason
};

class StartupCheck {
public:
    using Done = std::function<void(const StartupCheckResult&)>;

    // Starts checking the register at path; done is called once, on the worker thread, with the
    // result (not called when the check is stopped by the destructor). quiet: how long the
    // register must stay unwritten after an interrupt before the check starts again.
    StartupCheck(QString path, Done done, std::chrono::milliseconds quiet = std::chrono::milliseconds(1500));
    ~StartupCheck(); // stops the check and waits for the worker

    StartupCheck(const StartupCheck&) = delete;
    StartupCheck& operator=(const StartupCheck&) = delete;

    // Thread-safe: stops the statement that runs now; the check starts again once quiet.
    void interrupt();
    // Waits until the worker has finished (done has been called).
    void wait();
    bool finished() const { return finished_; }
    int restarts() const { return restarts_; }

private:
    void run();
    bool runOnce(StartupCheckResult& r); // false when interrupted
    static int busyHandler(void* self, int count);
    bool gaveWay() const; // stopped, or interrupted since the statement began

    QString path_;
    Done done_;
    std::chrono::milliseconds quiet_;
    std::mutex mutex_;
    std::condition_variable wake_;
    sqlite3* running_ = nullptr; // the connection while a statement may run; under mutex_
    std::chrono::steady_clock::time_point lastInterrupt_{};
    bool stop_ = false;
    std::atomic<bool> stopping_{false};  // stop_, read by the wait for a lock without the mutex
    std::atomic<int> interrupts_{0};
    int busyInterruptsBefore_ = 0; // interrupts_ when the current pass began; the worker's own
    std::atomic<bool> finished_{false};
    std::atomic<int> restarts_{0};
    std::thread worker_;
};

} // namespace overview
