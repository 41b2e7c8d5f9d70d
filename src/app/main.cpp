#include "app/application.h"
#include "app/pocetna.h"
#include "app/printers.h"
#include "app/ui.h"

#include <QIcon>
#include <QScreen>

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
    if (QScreen* screen = QGuiApplication::primaryScreen(); screen && !w.isMaximized())
        w.move(screen->availableGeometry().center() - w.rect().center());
    w.show();
    w.FormShow();
    return a.exec();
}
