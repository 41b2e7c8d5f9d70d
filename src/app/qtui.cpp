/*
 * Turns the program's dialog requests into Qt dialogs. Each public Ui call holds a WaitPause for
 * as long as its dialog runs, so a visible wait window is hidden and a busy override cursor
 * becomes an arrow, both restored afterwards. It then hands off to a show member or run, which
 * QtUi carries out over parent_. Message and question boxes share makeMessageBox, which widens the
 * box to fit its caption, and the optional results are empty when the person cancels.
 */
#include "app/ui.h"

#include "app/savefiledialog.h"
#include "app/ucitavanje.h"

#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QFontMetrics>
#include <QGridLayout>
#include <QInputDialog>

namespace app {

// Gives a fixed caption for the Critical, Warning and Information icons, and the application name
// for any other icon, NoIcon included.
QString defaultCaption(QMessageBox::Icon icon) {
    switch (icon) {
    case QMessageBox::Critical:
        return QStringLiteral("Greška");
    case QMessageBox::Warning:
        return QStringLiteral("Upozorenje");
    case QMessageBox::Information:
        return QStringLiteral("Informacija");
    default:
        return QApplication::applicationName();
    }
}

void Ui::message(const QString& text) {
    WaitPause pause;
    showBox(Box::Message, QString(), text);
}
void Ui::info(const QString& caption, const QString& text) {
    WaitPause pause;
    showBox(Box::Info, caption, text);
}
void Ui::warning(const QString& caption, const QString& text) {
    WaitPause pause;
    showBox(Box::Warning, caption, text);
}
void Ui::error(const QString& caption, const QString& text) {
    WaitPause pause;
    showBox(Box::Error, caption, text);
}
QMessageBox::StandardButton Ui::ask(const QString& caption, const QString& text,
                                    QMessageBox::StandardButtons buttons, QMessageBox::Icon icon) {
    WaitPause pause;
    return showQuestion(caption, text, buttons, icon);
}
std::optional<QString> Ui::input(const QString& caption, const QString& prompt, const QString& initial) {
    WaitPause pause;
    return showInput(caption, prompt, initial);
}
std::optional<QString> Ui::openFile(const QString& caption, const QString& dir, const QString& filter) {
    WaitPause pause;
    return showOpenFile(caption, dir, filter);
}
std::optional<QString> Ui::saveFile(const QString& caption, const QString& proposed, const QString& filter,
                                    const QString& defaultSuffix) {
    WaitPause pause;
    return showSaveFile(caption, proposed, filter, defaultSuffix);
}
int Ui::exec(QDialog& dialog) {
    WaitPause pause;
    return run(dialog);
}

// Measures the caption in a bold copy of the box's font and adds a fixed 150; a caption 200 wide
// in bold asks for 350.
int captionWidth(const QString& caption, const QFont& font) {
    QFont title = font;
    title.setBold(true); // title bars often draw their caption bold
    return QFontMetrics(title).horizontalAdvance(caption) + 150;
}

std::unique_ptr<QMessageBox> makeMessageBox(QMessageBox::Icon icon, const QString& caption, const QString& text,
                                            QMessageBox::StandardButtons buttons, QWidget* parent) {
    auto box = std::make_unique<QMessageBox>(icon, captionOr(icon, caption), text, buttons, parent);
    // The box sizes itself to its text and buttons; a spacer across its grid keeps it as wide
    // as its caption needs.
    if (auto* grid = qobject_cast<QGridLayout*>(box->layout()))
        grid->addItem(new QSpacerItem(captionWidth(box->windowTitle(), box->font()), 0, QSizePolicy::Minimum,
                                      QSizePolicy::Minimum),
                      grid->rowCount(), 0, 1, grid->columnCount());
    return box;
}

void QtUi::showBox(Box kind, const QString& caption, const QString& text) {
    // Box::Message leaves NoIcon, so the plain message shows no icon; every kind gets only an Ok
    // button.
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    switch (kind) {
    case Box::Info:
        icon = QMessageBox::Information;
        break;
    case Box::Warning:
        icon = QMessageBox::Warning;
        break;
    case Box::Error:
        icon = QMessageBox::Critical;
        break;
    case Box::Message:
        break;
    }
    makeMessageBox(icon, caption, text, QMessageBox::Ok, parent_)->exec();
}

QMessageBox::StandardButton QtUi::showQuestion(const QString& caption, const QString& text,
                                               QMessageBox::StandardButtons buttons, QMessageBox::Icon icon) {
    // exec() of a box with standard buttons returns the clicked button's value as an int, which
    // the cast turns back into the enum.
    return static_cast<QMessageBox::StandardButton>(makeMessageBox(icon, caption, text, buttons, parent_)->exec());
}

std::optional<QString> QtUi::showInput(const QString& caption, const QString& prompt, const QString& initial) {
    bool ok = false;
    // ok is false when the dialog is cancelled, giving nullopt; an accepted empty text still comes
    // back as an empty string, so callers can tell the two apart.
    const QString s = QInputDialog::getText(parent_, caption, prompt, QLineEdit::Normal, initial, &ok);
    if (!ok)
        return std::nullopt;
    return s;
}

std::optional<QString> QtUi::showOpenFile(const QString& caption, const QString& dir, const QString& filter) {
    const QString s = QFileDialog::getOpenFileName(parent_, caption, dir, filter);
    // The open dialog reports a cancel only as an empty name, so empty maps to nullopt.
    if (s.isEmpty())
        return std::nullopt;
    return s;
}

std::optional<QString> QtUi::showSaveFile(const QString& caption, const QString& proposed, const QString& filter,
                                          const QString& defaultSuffix) {
    // SaveFileDialog stays open on a name in a missing folder, so a returned path's folder existed
    // when it was accepted; only the first selected file is returned.
    SaveFileDialog dlg(parent_, caption, proposed, filter, defaultSuffix);
    if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty())
        return std::nullopt;
    return dlg.selectedFiles().front();
}

// Kept apart from exec() so the WaitPause there wraps the dialog's whole modal run.
int QtUi::run(QDialog& dialog) { return dialog.exec(); }

} // namespace app
