#pragma once
#include <QDialog>
#include <QString>
#include <deque>
#include <functional>
#include <optional>
#include <vector>

#include "app/ui.h"

namespace testing_support {

// Records every message and answers every question from queues filled by the test.
// Nothing ever blocks: an unanswered question gets No / Cancel / nothing.
class ScriptedUi : public app::Ui {
public:
    struct Shown {
        QString kind;    // "message", "info", "warning", "error", "ask", "input", "open", "save", "exec"
        QString caption; // as the person sees it (the Ui's caption rule applied)
        QString text;
        QMessageBox::StandardButtons buttons = QMessageBox::NoButton; // boxes: Ok, or the question's
        QMessageBox::Icon icon = QMessageBox::NoIcon;
        // Whether the wait window was up, or the hourglass on, while it was shown.
        bool waitWindow = false, hourglass = false;
    };
    std::vector<Shown> shown;

    std::deque<QMessageBox::StandardButton> answers;
    std::deque<std::optional<QString>> inputs;
    std::deque<std::optional<QString>> files;
    // Called with the dialog instead of running it; returns the result code.
    std::deque<std::function<int(QDialog&)>> dialogs;

    // What the last save dialog was opened with.
    QString saveProposed, saveFilter, saveSuffix;

    // Texts of the shown messages of one kind ("" = every kind).
    QStringList texts(const QString& kind = QString()) const;
    const Shown& last() const { return shown.back(); }
    // The shown entries of one kind.
    std::vector<Shown> ofKind(const QString& kind) const;
    void clear() { shown.clear(); }

protected:
    void showBox(Box kind, const QString& caption, const QString& text) override;
    QMessageBox::StandardButton showQuestion(const QString& caption, const QString& text,
                                             QMessageBox::StandardButtons buttons, QMessageBox::Icon icon) override;
    std::optional<QString> showInput(const QString& caption, const QString& prompt, const QString& initial) override;
    std::optional<QString> showOpenFile(const QString& caption, const QString& dir, const QString& filter) override;
    std::optional<QString> showSaveFile(const QString& caption, const QString& proposed, const QString& filter,
                                        const QString& defaultSuffix) override;
    int run(QDialog& dialog) override;

private:
    void record(Shown s);
};

} // namespace testing_support
