#pragma once
#include <QDialog>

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

void ShowWaitWindow(Tucitavanje* window);
void CloseWaitWindow(Tucitavanje* window);

} // namespace app
