#pragma once
#include <QString>
#include <vector>

class QComboBox;
class QEvent;

namespace dialogs {

// An entry of a firm, unit or bank list: the shown naziv and the carried id.
// "<sve>" carries -1 and means all records in a filter and no choice in a dialog.
struct ComboEntry {
    QString text;
    int id = -1;
    bool operator==(const ComboEntry&) const = default;
};

inline const QString kSve = QStringLiteral("<sve>");

// Replaces the entries of combo with "<sve>" (-1) followed by entries; selects nothing.
// Change signals are blocked while it fills.
void fillCombo(QComboBox* combo, const std::vector<ComboEntry>& entries, bool withSve = true);
std::vector<ComboEntry> comboEntries(const QComboBox* combo);

// The id carried by the selected entry; -1 with no selection.
int comboId(const QComboBox* combo);

// Selects the first entry that carries id, or nothing when none does; without running the
// combo's change handling. Returns whether an entry was found.
bool selectComboId(QComboBox* combo, int id);

// Selects index without running the combo's change handling.
void selectComboIndex(QComboBox* combo, int index);

// The Enter key going down: in an entry field of a dialog it moves the focus to the next
// control in tab order and goes no further.
bool isEnterPress(const QEvent* event);

} // namespace dialogs
