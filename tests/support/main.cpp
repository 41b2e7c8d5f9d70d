#include "platform/platform.h"
#include "reports/reportfonts.h"

#include <QApplication>
#include <QLocale>
#include <gtest/gtest.h>

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("KVARTON"));
    QLocale::setDefault(QLocale::c());
    QApplication::setFont(platform::uiFont()); // the windows are measured in the program's font
    // The reports' face, shipped beside the test programs as beside the program.
    reports::registerReportFonts(QCoreApplication::applicationDirPath() + QStringLiteral("/fonts"));
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
