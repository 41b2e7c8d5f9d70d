#include "fixture.h"

#include "app/pocetna.h"
#include "store/newdb.h"

#include <stdexcept>

namespace testing_support {

TempApp::TempApp(bool withDatabase) {
    if (!tmp_.isValid())
        throw std::runtime_error("no temporary directory");
    dir_ = store::AppDir(tmp_.path());
    if (withDatabase)
        store::createDatabase(dir_.database());
}

MainWindowFixture::MainWindowFixture(bool withDatabase) : app(withDatabase) {
    window = std::make_unique<app::TPocetna>(app.dir(), ui, printers);
    started = window->startup();
}

MainWindowFixture::~MainWindowFixture() = default;

store::Database& MainWindowFixture::db() { return window->db(); }

} // namespace testing_support
