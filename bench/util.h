// What the benchmark's jobs share: a Ui that answers by itself, timing, the bare SQLite
// connection, waiting for a paint, and the printed report lines.
#pragma once
#include "app/printers.h"
#include "app/ui.h"

#include <QDate>
#include <QObject>
#include <QStringList>
#include <functional>
#include <sqlite3.h>
#include <string>
#include <vector>

class QWidget;

namespace bench {

// Answers every question with Yes; a cheque dialog is filled in with a new cheque and
// confirmed with its OK button, as a person would; any other dialog goes to onDialog.
class BenchUi : public app::Ui {
public:
    QStringList errors;
    int entered = 0;
    QString lastSerial;
    std::function<int(QDialog&)> onDialog;

protected:
    void showBox(Box kind, const QString&, const QString& text) override {
        if (kind == Box::Warning || kind == Box::Error)
            errors << text;
    }
    QMessageBox::StandardButton showQuestion(const QString&, const QString&, QMessageBox::StandardButtons,
                                             QMessageBox::Icon) override {
        return QMessageBox::Yes;
    }
    std::optional<QString> showInput(const QString&, const QString&, const QString&) override { return {}; }
    std::optional<QString> showOpenFile(const QString&, const QString&, const QString&) override { return {}; }
    std::optional<QString> showSaveFile(const QString&, const QString&, const QString&, const QString&) override {
        return {};
    }
    int run(QDialog& d) override;
};

class NoPrinters : public app::Printers {
public:
    QStringList names() const override { return {}; }
    QString defaultName() const override { return {}; }
    QStringList papers(const QString&) const override { return {}; }
};

double ms(const std::function<void()>& job);
double median(std::vector<double> v);

// Bare SQLite through the C library.
class Bare {
public:
    explicit Bare(const QString& path);
    ~Bare();
    Bare(const Bare&) = delete;
    Bare& operator=(const Bare&) = delete;
    sqlite3_stmt* prepare(const std::string& sql);
    void exec(const std::string& sql);
    void step(sqlite3_stmt* st);
    static void bindDate(sqlite3_stmt* st, const char* name, const QDate& d);
    sqlite3* db_ = nullptr;
};

// Steps every row and reads every column.
long long stepAll(sqlite3_stmt* st);
// Copies a register page by page (SQLite's backup), synced to disk when it returns.
void copyRegister(const QString& from, const QString& to);
double residentMiB();

// Waits for the next paint of a widget: processes events until a paint event has been handled.
class PaintWatch : public QObject {
public:
    explicit PaintWatch(QWidget* w);
    ~PaintWatch() override;
    void waitForPaint();
    // Lets every pending event, layout and paint run (not timed).
    static void settle();

protected:
    bool eventFilter(QObject*, QEvent* e) override;

private:
    QWidget* w_;
    bool painted_ = false;
};

// The report: a timed job beside its comparison, with its budget; a figure without one.
extern int over;
extern int figures;
void row(const QString& job, double app, double base, double budget, const char* baseName = "bare");
void info(const QString& job, double app, const char* note);
// A timed job against a fixed limit in milliseconds.
void limit(const QString& job, double app, double limitMs);
// A timed job against a fixed limit, with the comparison beside it for reading.
void within(const QString& job, double app, double base, double limitMs, const char* baseName);

} // namespace bench
