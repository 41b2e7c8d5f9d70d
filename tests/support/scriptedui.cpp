/*
 * Stands in for the app's message boxes, question and file dialogs and modal dialogs during tests.
 * Each override first calls record, which logs a Shown entry and notes whether the wait window and
 * the wait cursor were on at that moment. It then takes the next scripted reply from the matching
 * queue. An empty queue yields No, nullopt or Rejected, so a run never blocks. ofKind and texts
 * read the log back.
 */
#include "scriptedui.h"

#include <QApplication>
#include <QCursor>
#include <QStringList>

#include "app/ucitavanje.h"

namespace testing_support {

void ScriptedUi::record(Shown s) {
    s.waitWindow = app::WaitWindowVisible();
    const QCursor* c = QApplication::overrideCursor();
    // Without an override cursor there is no hourglass, so a null pointer gives false.
    s.hourglass = c && c->shape() == Qt::WaitCursor;
    shown.push_back(std::move(s));
}

void ScriptedUi::showBox(Box kind, const QString& caption, const QString& text) {
    static const std::pair<const char*, QMessageBox::Icon> kinds[] = {{"message", QMessageBox::NoIcon},
                                                                      {"info", QMessageBox::Information},
                                                                      {"warning", QMessageBox::Warning},
                                                                      {"error", QMessageBox::Critical}};
    // The table is indexed by Box's numeric value, so its rows must keep the enum's order.
    const auto& [name, icon] = kinds[static_cast<int>(kind)];
    record({QString::fromLatin1(name), app::captionOr(icon, caption), text, QMessageBox::Ok, icon});
}

QMessageBox::StandardButton ScriptedUi::showQuestion(const QString& caption, const QString& text,
                                                     QMessageBox::StandardButtons buttons, QMessageBox::Icon icon) {
    record({"ask", app::captionOr(icon, caption), text, buttons, icon});
    // No is returned even when the question's buttons do not include No.
    if (answers.empty())
        return QMessageBox::No;
    const auto a = answers.front();
    answers.pop_front();
    return a;
}

std::optional<QString> ScriptedUi::showInput(const QString& caption, const QString& prompt, const QString&) {
    record({"input", caption, prompt});
    if (inputs.empty())
        return std::nullopt;
    auto v = inputs.front();
    inputs.pop_front();
    return v;
}

// Open and save dialogs draw from one shared files queue, so the test must queue paths in the
// order the dialogs appear.
std::optional<QString> ScriptedUi::showOpenFile(const QString& caption, const QString&, const QString&) {
    record({"open", caption, QString()});
    if (files.empty())
        return std::nullopt;
    auto v = files.front();
    files.pop_front();
    return v;
}

std::optional<QString> ScriptedUi::showSaveFile(const QString& caption, const QString& proposed,
                                                const QString& filter, const QString& defaultSuffix) {
    record({"save", caption, QString()});
    // The proposal, filter and suffix are kept before the queue is checked, so a test can inspect
    // them even when the dialog is answered with nothing.
    saveProposed = proposed;
    saveFilter = filter;
    saveSuffix = defaultSuffix;
    if (files.empty())
        return std::nullopt;
    auto v = files.front();
    files.pop_front();
    return v;
}

int ScriptedUi::run(QDialog& dialog) {
    record({"exec", dialog.windowTitle(), dialog.objectName()});
    if (dialogs.empty())
        return QDialog::Rejected;
    // The callback is moved out and popped before it runs, so one that queues further dialog
    // answers does not disturb the front of the queue.
    auto f = std::move(dialogs.front());
    dialogs.pop_front();
    // The dialog is never shown; whatever the callback returns is used as the dialog's result
    // code.
    return f(dialog);
}

std::vector<ScriptedUi::Shown> ScriptedUi::ofKind(const QString& kind) const {
    std::vector<Shown> out;
    for (const Shown& s : shown)
        if (s.kind == kind)
            out.push_back(s);
    return out;
}

QStringList ScriptedUi::texts(const QString& kind) const {
    QStringList out;
    for (const Shown& s : shown)
        if (kind.isEmpty() || s.kind == kind)
            out << s.text;
    return out;
}

} // namespace testing_support
