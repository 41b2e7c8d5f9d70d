#include "app/application.h"
#include "app/pocetna.h"
#include "app/printers.h"
#include "app/ui.h"
#include "platform/platform.h"

#include <QIcon>
#include <QScreen>
#include <QWindow>

int main(int argc, char** argv) {
    app::KvartonApplication a(argc, argv);
    QApplication::setApplicationName(QStringLiteral("KVARTON"));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/kvarton.png")));

    const store::AppDir dir(QCoreApplication::applicationDirPath());
    app::installQtTranslation(dir.qtTranslation());
    app::QtUi ui;
    app::SystemPrinters printers;
    app::TPocetna w(dir, ui, printers);
    ui.setParent(&w);
    if (!w.startup())
        return 1;
    if (QScreen* screen = QGuiApplication::primaryScreen(); screen && !w.isMaximized()) {
        // Centred on the screen's free area and within it, with its frame where the system tells
        // the frame's size before the window is shown (Windows does, once the native window is
        // made; elsewhere it counts as none). move() places the frame's corner.
        w.winId();
        const QMargins m = w.windowHandle() ? w.windowHandle()->frameMargins() : QMargins();
        const QRect area = screen->availableGeometry();
        const QRect fit = platform::fitWindow(
            w.size(), w.minimumSize(),
            QRect(area.topLeft(), area.size() - QSize(m.left() + m.right(), m.top() + m.bottom())));
        w.resize(fit.size());
        w.move(fit.topLeft());
    }
    w.show();
    w.FormShow();
    return a.exec();
}
