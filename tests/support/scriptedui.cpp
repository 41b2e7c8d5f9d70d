#include "scriptedui.h"

#include <QStringList>

namespace testing_support {

namespace {
ScriptedUi::Shown box(const char* kind, QMessageBox::Icon icon, const QString& caption, const QString& text) {
    return {QString::fromLatin1(kind), app::captionOr(icon, caption), text, QMessageBox::Ok, icon};
}
} // namespace

void ScriptedUi::message(const QString& t) { shown.push_back(box("message", QMessageBox::NoIcon, QString(), t)); }
void ScriptedUi::info(const QString& c, const QString& t) { shown.push_back(box("info", QMessageBox::Information, c, t)); }
void ScriptedUi::warning(const QString& c, const QString& t) { shown.push_back(box("warning", QMessageBox::Warning, c, t)); }
void ScriptedUi::error(const QString& c, const QString& t) { shown.push_back(box("error", QMessageBox::Critical, c, t)); }

QMessageBox::StandardButton ScriptedUi::ask(const QString& caption, const QString& text,
                                            QMessageBox::StandardButtons buttons, QMessageBox::Icon icon) {
    shown.push_back({"ask", app::captionOr(icon, caption), text, buttons, icon});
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

std::optional<QString> ScriptedUi::saveFile(const QString& caption, const QString& proposed, const QString& filter,
                                            const QString& defaultSuffix) {
    shown.push_back({"save", caption, QString()});
    saveProposed = proposed;
    saveFilter = filter;
    saveSuffix = defaultSuffix;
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
