#pragma once
#include <QDialog>
#include <optional>
#include <vector>

#include "dialogs/combos.h"

class QComboBox;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace app {
class Ui;
}

namespace dialogs {

// Indices of the entries whose text contains text, ignoring letter case, in their order.
std::vector<int> filterEntries(const std::vector<reg::ComboEntry>& entries, const QString& text);

// The search-and-pick dialog: narrows a copy of a drop-down list by typed text and hands
// back the id of the chosen entry.
class TFindObj : public QDialog {
    Q_OBJECT
public:
    explicit TFindObj(QWidget* parent = nullptr);

    QLineEdit* FilterText = nullptr;
    QListWidget* Lista = nullptr;
    QPushButton* BitBtn1 = nullptr; // OK
    QPushButton* BitBtn2 = nullptr; // Cancel

    // Copies entries into Lista.
    void setEntries(const std::vector<reg::ComboEntry>& entries);
    // Removes the first entry of Lista (the "<sve>" entry).
    void removeFirst();
    // Binds the filter again: its full entry set becomes the current content of Lista.
    void bindFilter();

    void FormShow();
    void BitBtn1Click();
    void ListaKeyDown(int key);
    void FilterTextChange(const QString& text);

    // The carried id of the selected entry; nullopt with no selection.
    std::optional<int> selectedId() const;
    // Selects the entry of Lista that carries id (for callers and tests).
    bool selectId(int id);

protected:
    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::vector<reg::ComboEntry> all_;
};

// The whole contract of a search button: copies combo into a new TFindObj titled title,
// drops "<sve>" when removeSve, runs it through ui, and on OK selects the picked entry in
// combo without running its change handling. Returns true when an entry was picked.
bool pickIntoCombo(app::Ui& ui, QWidget* parent, QComboBox* combo, const QString& title, bool removeSve = true);

} // namespace dialogs
