#include "app/ui.h"

#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QInputDialog>

namespace app {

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

namespace {
void box(QWidget* parent, QMessageBox::Icon icon, const QString& caption, const QString& text) {
    QMessageBox mb(icon, captionOr(icon, caption), text, QMessageBox::Ok, parent);
    mb.exec();
}
} // namespace

void QtUi::message(const QString& text) { box(parent_, QMessageBox::NoIcon, QString(), text); }
void QtUi::info(const QString& caption, const QString& text) { box(parent_, QMessageBox::Information, caption, text); }
void QtUi::warning(const QString& caption, const QString& text) { box(parent_, QMessageBox::Warning, caption, text); }
void QtUi::error(const QString& caption, const QString& text) { box(parent_, QMessageBox::Critical, caption, text); }

QMessageBox::StandardButton QtUi::ask(const QString& caption, const QString& text,
                                      QMessageBox::StandardButtons buttons, QMessageBox::Icon icon) {
    QMessageBox mb(icon, captionOr(icon, caption), text, buttons, parent_);
    return static_cast<QMessageBox::StandardButton>(mb.exec());
}

std::optional<QString> QtUi::input(const QString& caption, const QString& prompt, const QString& initial) {
    bool ok = false;
    const QString s = QInputDialog::getText(parent_, caption, prompt, QLineEdit::Normal, initial, &ok);
    if (!ok)
        return std::nullopt;
    return s;
}

std::optional<QString> QtUi::openFile(const QString& caption, const QString& dir, const QString& filter) {
    const QString s = QFileDialog::getOpenFileName(parent_, caption, dir, filter);
    if (s.isEmpty())
        return std::nullopt;
    return s;
}

std::optional<QString> QtUi::saveFile(const QString& caption, const QString& proposed, const QString& filter,
                                      const QString& defaultSuffix) {
    QFileDialog dlg(parent_, caption, proposed, filter);
    dlg.setAcceptMode(QFileDialog::AcceptSave);
    dlg.setFileMode(QFileDialog::AnyFile); // the folder must exist
    dlg.setDefaultSuffix(defaultSuffix);
    if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty())
        return std::nullopt;
    return dlg.selectedFiles().front();
}

int QtUi::exec(QDialog& dialog) { return dialog.exec(); }

} // namespace app
