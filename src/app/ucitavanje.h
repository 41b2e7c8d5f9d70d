#pragma once
#include <QDialog>
#include <QPointer>

class QLabel;

namespace app {

// The small "please wait" window shown while a long list load runs.
class Tucitavanje : public QDialog {
    Q_OBJECT
public:
    explicit Tucitavanje(QWidget* parent = nullptr);
    QLabel* JLabel1 = nullptr;
};

// Shows the wait window and the hourglass for as long as the outermost guard lives;
// guards nest, so a loader that calls another shows the window once.
class WaitGuard {
public:
    explicit WaitGuard(Tucitavanje* window);
    ~WaitGuard();
    WaitGuard(const WaitGuard&) = delete;
    WaitGuard& operator=(const WaitGuard&) = delete;

    static int depth();

private:
    Tucitavanje* window_;
};

// The hourglass alone, for as long as it lives (a short wait that needs no wait window).
class Hourglass {
public:
    Hourglass();
    ~Hourglass();
    Hourglass(const Hourglass&) = delete;
    Hourglass& operator=(const Hourglass&) = delete;
};

// While it lives, a shown wait window steps aside and the cursor is the normal arrow, so that a
// question, a message or a dialog shown meanwhile can be read and clicked; both come back when
// it ends (the wait window only if it is still meant to be shown). Pauses nest.
class WaitPause {
public:
    WaitPause();
    ~WaitPause();
    WaitPause(const WaitPause&) = delete;
    WaitPause& operator=(const WaitPause&) = delete;

private:
    QPointer<Tucitavanje> hidden_;
    bool arrow_ = false;
};

void ShowWaitWindow(Tucitavanje* window);
void CloseWaitWindow(Tucitavanje* window);
// Whether the wait window is up (shown and not stepped aside).
bool WaitWindowVisible();

} // namespace app
