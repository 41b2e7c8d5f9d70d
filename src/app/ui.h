#pragma once
#include <QMessageBox>
#include <QString>
#include <memory>
#include <optional>

class QDialog;
class QWidget;

namespace app {

// Captions of message boxes, one rule for the whole program: errors "Greška", warnings
// "Upozorenje", information "Informacija", a plain message the program's name. A caller names
// another caption only where the box has one of its own ("Provera", "Vraćanje baze",
// "Provera baze"); an empty caption means the rule.
QString defaultCaption(QMessageBox::Icon icon);
inline QString captionOr(QMessageBox::Icon icon, const QString& caption) {
    return caption.isEmpty() ? defaultCaption(icon) : caption;
}

// Every message box, input box, file dialog and modal run goes through this, so that
// tests can answer them from a script instead of blocking on a window.
//
// One rule holds for all of them, whoever implements the showing: while one is up, the
// always-on-top wait window steps aside and the cursor is the normal arrow, so that nothing
// modal lies under the wait window where its buttons cannot be clicked (see WaitPause).
class Ui {
public:
    virtual ~Ui() = default;

    void message(const QString& text);
    void info(const QString& caption, const QString& text);
    void warning(const QString& caption, const QString& text);
    void error(const QString& caption, const QString& text);
    QMessageBox::StandardButton ask(const QString& caption, const QString& text, QMessageBox::StandardButtons buttons,
                                    QMessageBox::Icon icon = QMessageBox::Warning);
    std::optional<QString> input(const QString& caption, const QString& prompt, const QString& initial);
    std::optional<QString> openFile(const QString& caption, const QString& dir, const QString& filter);
    // A file name to save under: the dialog opens on `proposed` (a folder and a file name),
    // asks before overwriting, refuses a folder that does not exist, and appends defaultSuffix
    // when the name has none.
    std::optional<QString> saveFile(const QString& caption, const QString& proposed, const QString& filter,
                                    const QString& defaultSuffix);
    int exec(QDialog& dialog);

protected:
    // The showing itself, one per call above; the caption rule is the implementation's.
    enum class Box { Message, Info, Warning, Error };
    virtual void showBox(Box kind, const QString& caption, const QString& text) = 0;
    virtual QMessageBox::StandardButton showQuestion(const QString& caption, const QString& text,
                                                     QMessageBox::StandardButtons buttons, QMessageBox::Icon icon) = 0;
    virtual std::optional<QString> showInput(const QString& caption, const QString& prompt,
                                             const QString& initial) = 0;
    virtual std::optional<QString> showOpenFile(const QString& caption, const QString& dir,
                                                const QString& filter) = 0;
    virtual std::optional<QString> showSaveFile(const QString& caption, const QString& proposed,
                                                const QString& filter, const QString& defaultSuffix) = 0;
    virtual int run(QDialog& dialog) = 0;
};

// A message box of the program: wide enough that its caption shows whole in the title bar,
// beside the title bar's icon and buttons.
std::unique_ptr<QMessageBox> makeMessageBox(QMessageBox::Icon icon, const QString& caption, const QString& text,
                                            QMessageBox::StandardButtons buttons, QWidget* parent);
// The width a title bar needs for a caption: its text in the title font and room for the
// window's icon and its buttons.
int captionWidth(const QString& caption, const QFont& font);

// The real thing: QMessageBox, QInputDialog, QFileDialog, QDialog::exec.
class QtUi : public Ui {
public:
    explicit QtUi(QWidget* parent = nullptr) : parent_(parent) {}
    void setParent(QWidget* parent) { parent_ = parent; }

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
    QWidget* parent_ = nullptr;
};

} // namespace app
