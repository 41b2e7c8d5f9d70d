#include "app/ucitavanje.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QHBoxLayout>
#include <QLabel>
#include <QThread>
#include <QWindow>

namespace app {

Tucitavanje::Tucitavanje(QWidget* parent)
    : QDialog(parent, Qt::Tool | Qt::WindowStaysOnTopHint | Qt::FramelessWindowHint) {
    setObjectName(QStringLiteral("Tucitavanje"));
    setFixedSize(320, 62);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);
    JLabel1 = new QLabel(QStringLiteral("MOLIMO PRIČEKAJTE..."), this);
    JLabel1->setObjectName(QStringLiteral("JLabel1"));
    QFont f(QStringLiteral("Segoe UI"));
    f.setPixelSize(20);
    f.setBold(true);
    JLabel1->setFont(f);
    JLabel1->setStyleSheet(QStringLiteral("color: red;"));
    JLabel1->setFrameStyle(QFrame::Panel | QFrame::Raised);
    JLabel1->setAlignment(Qt::AlignCenter);
    auto* lay = new QHBoxLayout(this);
    lay->setContentsMargins(4, 4, 4, 4);
    lay->addWidget(JLabel1);
}

namespace {
int g_depth = 0;
QPointer<Tucitavanje> g_shown; // the wait window that is meant to be up

// Shows the window and paints it before the work that follows blocks the thread. A new window is
// drawn only after the window system has mapped it and sent its expose, both events the thread
// must take: until then a repaint draws nothing (on X11 the window stays a black box). The
// window system's events are taken (not the person's input, timers or sockets) until the window
// is exposed, for half a second at most, and the window is painted then.
void showPainted(QWidget* w) {
    w->show();
    QWindow* handle = w->windowHandle();
    QElapsedTimer waited;
    waited.start();
    constexpr auto flags = QEventLoop::ExcludeUserInputEvents | QEventLoop::ExcludeSocketNotifiers |
                           QEventLoop::X11ExcludeTimers;
    while (handle && !handle->isExposed() && waited.elapsed() < 500) {
        QCoreApplication::processEvents(flags);
        if (!handle->isExposed())
            QThread::msleep(2);
    }
    w->repaint();
}
} // namespace

void ShowWaitWindow(Tucitavanje* window) {
    if (window) {
        if (QWidget* p = window->parentWidget(); p && p->isVisible())
            window->move(p->geometry().center() - window->rect().center());
        showPainted(window);
        g_shown = window;
    }
    QApplication::setOverrideCursor(Qt::WaitCursor);
}

void CloseWaitWindow(Tucitavanje* window) {
    if (window) {
        window->hide();
        if (g_shown == window)
            g_shown = nullptr;
    }
    QApplication::restoreOverrideCursor();
}

bool WaitWindowVisible() { return g_shown && g_shown->isVisible(); }

WaitPause::WaitPause() {
    if (WaitWindowVisible()) {
        hidden_ = g_shown;
        hidden_->hide();
    }
    if (const QCursor* c = QApplication::overrideCursor(); c && c->shape() != Qt::ArrowCursor) {
        QApplication::setOverrideCursor(Qt::ArrowCursor);
        arrow_ = true;
    }
}

WaitPause::~WaitPause() {
    if (arrow_)
        QApplication::restoreOverrideCursor();
    if (hidden_ && g_shown == hidden_)
        showPainted(hidden_);
}

WaitGuard::WaitGuard(Tucitavanje* window) : window_(window) {
    if (g_depth++ == 0)
        ShowWaitWindow(window_);
}

WaitGuard::~WaitGuard() {
    if (--g_depth == 0)
        CloseWaitWindow(window_);
}

int WaitGuard::depth() { return g_depth; }

Hourglass::Hourglass() { QApplication::setOverrideCursor(Qt::WaitCursor); }

Hourglass::~Hourglass() { QApplication::restoreOverrideCursor(); }

} // namespace app
