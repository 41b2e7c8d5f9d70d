#pragma once
#include <QFileDialog>
#include <functional>

namespace app {

// The save dialog of the program: asks before overwriting, and refuses a name in a folder that
// does not exist (it says so and stays open), so that a file is never written to nowhere.
class SaveFileDialog : public QFileDialog {
    Q_OBJECT
public:
    SaveFileDialog(QWidget* parent, const QString& caption, const QString& proposed, const QString& filter,
                   const QString& defaultSuffix);

    // How the refusal is told; a warning box over the dialog unless set otherwise.
    std::function<void(const QString& text)> refuse;

    void accept() override;
};

// The refusal of a name whose folder does not exist, or an empty text when the folder is there.
QString missingFolderText(const QString& path);

} // namespace app
