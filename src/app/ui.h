#pragma once
#include <QMessageBox>
#include <QString>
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
class Ui {
public:
    virtual ~Ui() = default;

    virtual void message(const QString& text) = 0;
    virtual void info(const QString& caption, const QString& text) = 0;
    virtual void warning(const QString& caption, const QString& text) = 0;
    virtual void error(const QString& caption, const QString& text) = 0;
    virtual QMessageBox::StandardButton ask(const QString& caption, const QString& text,
                                            QMessageBox::StandardButtons buttons,
                                            QMessageBox::Icon icon = QMessageBox::Warning) = 0;
    virtual std::optional<QString> input(const QString& caption, const QString& prompt,
                                         const QString& initial) = 0;
    virtual std::optional<QString> openFile(const QString& caption, const QString& dir,
                                            const QString& filter) = 0;
    // A file name to save under: the dialog opens on `proposed` (a folder and a file name),
    // asks before overwriting, and appends defaultSuffix when the name has none.
    virtual std::optional<QString> saveFile(const QString& caption, const QString& proposed, const QString& filter,
                                            const QString& defaultSuffix) = 0;
    virtual int exec(QDialog& dialog) = 0;
};

// The real thing: QMessageBox, QInputDialog, QFileDialog, QDialog::exec.
class QtUi : public Ui {
public:
    explicit QtUi(QWidget* parent = nullptr) : parent_(parent) {}
    void setParent(QWidget* parent) { parent_ = parent; }

    void message(const QString& text) override;
    void info(const QString& caption, const QString& text) override;
    void warning(const QString& caption, const QString& text) override;
    void error(const QString& caption, const QString& text) override;
    QMessageBox::StandardButton ask(const QString& caption, const QString& text,
                                    QMessageBox::StandardButtons buttons, QMessageBox::Icon icon) override;
    std::optional<QString> input(const QString& caption, const QString& prompt, const QString& initial) override;
    std::optional<QString> openFile(const QString& caption, const QString& dir, const QString& filter) override;
    std::optional<QString> saveFile(const QString& caption, const QString& proposed, const QString& filter,
                                    const QString& defaultSuffix) override;
    int exec(QDialog& dialog) override;

private:
    QWidget* parent_ = nullptr;
};

} // namespace app
