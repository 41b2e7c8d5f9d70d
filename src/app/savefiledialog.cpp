/*
 * Sets QFileDialog up for saving any file name with a default suffix, and makes accept() veto a
 * name whose folder is missing, telling the person through refuse and leaving the dialog open.
 */
#include "app/savefiledialog.h"

#include "app/ui.h"

#include <QDir>
#include <QFileInfo>
#include <QMessageBox>

namespace app {

SaveFileDialog::SaveFileDialog(QWidget* parent, const QString& caption, const QString& proposed,
                               const QString& filter, const QString& defaultSuffix)
    : QFileDialog(parent, caption, proposed, filter) {
    setAcceptMode(QFileDialog::AcceptSave);
    setFileMode(QFileDialog::AnyFile);
    setDefaultSuffix(defaultSuffix);
    refuse = [this](const QString& text) {
        QMessageBox box(QMessageBox::Warning, defaultCaption(QMessageBox::Warning), text, QMessageBox::Ok, this);
        box.exec();
    };
}

QString missingFolderText(const QString& path) {
    const QDir folder = QFileInfo(path).absoluteDir();
    // An empty path also gives an empty text, so accept lets it through; for "D:/nope/a.txt" with
    // no D:/nope, the text names the folder with native separators, D:\nope on Windows.
    if (path.isEmpty() || folder.exists())
        return QString();
    return QStringLiteral("Folder „%1“ ne postoji.\r\nIzaberite postojeći folder.")
        .arg(QDir::toNativeSeparators(folder.absolutePath()));
}

void SaveFileDialog::accept() {
    const QStringList files = selectedFiles();
    if (!files.isEmpty()) {
        if (const QString text = missingFolderText(files.front()); !text.isEmpty()) {
            refuse(text);
            return;
        }
    }
    QFileDialog::accept();
}

} // namespace app
