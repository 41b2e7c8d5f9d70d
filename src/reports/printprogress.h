// How far a print job is, and the person's wish to stop it. The thread that paints the pages
// counts them; the window's thread reads the count to show it and asks for the stop.
#pragma once
#include <atomic>

namespace reports {

class PrintProgress {
public:
    // The pages the job paints in all (its pages times its copies).
    void setTotal(int pages) { m_total.store(pages); }
    int total() const { return m_total.load(); }
    // Pages painted so far.
    void pageDone() { m_done.fetch_add(1); }
    int done() const { return m_done.load(); }
    // Asked from any thread; the job stops before its next page.
    void stop() { m_stop.store(true); }
    bool stopped() const { return m_stop.load(); }

private:
    std::atomic<int> m_total{0};
    std::atomic<int> m_done{0};
    std::atomic<bool> m_stop{false};
};

} // namespace reports
