/*
 * Builds test environments on a temporary directory. TempApp makes the application directory and,
 * unless told otherwise, a new database with the report templates copied beside it.
 * MainWindowFixture and Program each construct the main window on a directory, run its startup and
 * wait for its startup check before the test goes on.
 */
#include "fixture.h"

#include "app/pocetna.h"
#include "store/newdb.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <stdexcept>

namespace testing_support {

TempApp::TempApp(bool withDatabase) {
    if (!tmp_.isValid())
        throw std::runtime_error("no temporary directory");
    dir_ = store::AppDir(tmp_.path());
    // Without a database the directory is left empty, with no templates either.
    if (!withDatabase)
        return;
    store::createDatabase(dir_.database());
    // The report templates, as they are installed beside the program.
    for (const QFileInfo& t : QDir(QStringLiteral(KVARTON_TEMPLATES_DIR)).entryInfoList({QStringLiteral("*.html")}))
        QFile::copy(t.filePath(), dir_.file(t.fileName()));
}

MainWindowFixture::MainWindowFixture(bool withDatabase) : app(withDatabase) {
    window = std::make_unique<app::TPocetna>(app.dir(), ui, printers);
    started = window->startup();
    window->waitForStartupCheck(); // its boxes, if any, are shown before the test goes on
}

MainWindowFixture::~MainWindowFixture() = default;

Program::Program(const store::AppDir& dir) {
    w = std::make_unique<app::TPocetna>(dir, ui, printers);
    started = w->startup();
    w->waitForStartupCheck();
}

Program::~Program() {
    // Shutdown runs while the window still exists, before it is destroyed.
    w->Shutdown();
    w.reset();
}

store::Database& MainWindowFixture::db() { return window->db(); }

} // namespace testing_support
