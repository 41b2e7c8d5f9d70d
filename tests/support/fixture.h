#pragma once
#include <QTemporaryDir>
#include <memory>

#include "app/printers.h"
#include "scriptedui.h"
#include "store/appdir.h"
#include "store/database.h"

namespace app {
class TPocetna;
}

namespace testing_support {

// A temporary application directory; unless asked otherwise with a fresh empty baza.db and
// the report templates.
class TempApp {
public:
    explicit TempApp(bool withDatabase = true);
    const store::AppDir& dir() const { return dir_; }
    QString path(const QString& name) const { return dir_.file(name); }

private:
    QTemporaryDir tmp_;
    store::AppDir dir_;
};

// Fixed printers and papers for the option tests.
class FakePrinters : public app::Printers {
public:
    QStringList printerNames;
    QString defaultPrinter;
    QMap<QString, QStringList> paperLists;
    QStringList names() const override { return printerNames; }
    QString defaultName() const override { return defaultPrinter; }
    QStringList papers(const QString& p) const override { return paperLists.value(p); }
};

// The program started on an application directory the test prepared (a second program on the
// same folder, a register of an older version), ended as the program ends: the options are
// written when it started, and the window goes.
struct Program {
    explicit Program(const store::AppDir& dir);
    ~Program();
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    ScriptedUi ui;
    FakePrinters printers;
    std::unique_ptr<app::TPocetna> w;
    bool started = false;
};

// The main window on a temporary application directory, started up, with a scripted Ui.
class MainWindowFixture {
public:
    explicit MainWindowFixture(bool withDatabase = true);
    ~MainWindowFixture();
    app::TPocetna& w() { return *window; }
    store::Database& db();

    TempApp app;
    ScriptedUi ui;
    FakePrinters printers;
    std::unique_ptr<app::TPocetna> window;
    bool started = false;
};

} // namespace testing_support
