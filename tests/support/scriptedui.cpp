#include "scriptedui.h"

#include <QStringList>

namespace testing_support {

void ScriptedUi::message(const QString& text) { shown.push_back({"message", QString(), text}); }
void ScriptedUi::info(const QString& c, const QString& t) { shown.push_back({"info", c, t}); }
void ScriptedUi::warning(const QString& c, const QString& t) { shown.push_back({"warning", c, t}); }
void ScriptedUi::error(const QString& c, const QString& t) { shown.push_back({"error", c, t}); }

QMessageBox::StandardButton ScriptedUi::ask(const QString& caption, const QString& text,
                                            QMessageBox::StandardButtons, QMessageBox::Icon) {
    shown.push_back({"ask", caption, text});
    if (answers.empty())
        return QMessageBox::No;
    const auto a = answers.front();
    answers.pop_front();
    return a;
}

std::optional<QString> ScriptedUi::input(const QString& caption, const QString& prompt, const QString&) {
    shown.push_back({"input", caption, prompt});
    if (inputs.empty())
        return std::nullopt;
    auto v = inputs.front();
    inputs.pop_front();
    return v;
}

std::optional<QString> ScriptedUi::openFile(const QString& caption, const QString&, const QString&) {
    shown.push_back({"open", caption, QString()});
    if (files.empty())
        return std::nullopt;
    auto v = files.front();
    files.pop_front();
    return v;
}

std::optional<QString> ScriptedUi::saveFile(const QString& caption, const QString&, const QString&) {
    shown.push_back({"save", caption, QString()});
    if (files.empty())
        return std::nullopt;
    auto v = files.front();
    files.pop_front();
    return v;
}

int ScriptedUi::exec(QDialog& dialog) {
    shown.push_back({"exec", dialog.windowTitle(), dialog.objectName()});
    if (dialogs.empty())
        return QDialog::Rejected;
    auto f = std::move(dialogs.front());
    dialogs.pop_front();
    return f(dialog);
}

QStringList ScriptedUi::texts(const QString& kind) const {
    QStringList out;
    for (const Shown& s : shown)
        if (kind.isEmpty() || s.kind == kind)
            out << s.text;
    return out;
}

} // namespace testing_support
