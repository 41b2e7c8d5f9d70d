#pragma once
#include <QDate>
#include <QString>
#include <vector>

#include "register/entries.h"

class QComboBox;
class QDateEdit;
class QDialog;
class QEvent;
class QHBoxLayout;
class QPushButton;
class QToolButton;
class QWidget;

namespace dialogs {

// Replaces the entries of combo with "<sve>" (-1) followed by entries; selects nothing.
// Change signals are blocked while it fills.
void fillCombo(QComboBox* combo, const std::vector<reg::ComboEntry>& entries, bool withSve = true);
std::vector<reg::ComboEntry> comboEntries(const QComboBox* combo);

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

// The small search button ("...") beside a list; it is not a stop of the Enter and Tab chain.
QToolButton* searchButton(QWidget* parent, const char* name, const QString& hint);
// The OK and "Zatvori" buttons of a dialog. Neither is a default button: only the OK handler
// closes with OK, Enter in a field moves between the fields, and Enter on a focused button
// presses that button (useFormKeys).
void okCloseButtons(QDialog* dialog, QPushButton*& ok, QPushButton*& close);
// The row that holds them at the right.
QHBoxLayout* buttonRow(QPushButton* ok, QPushButton* close);

// A date picker with a calendar, shown "dd.mm.yyyy.".
// The program's date field (DateEdit), named, showing `date` when one is given.
QDateEdit* datePicker(QWidget* parent, const char* name, const QDate& date = QDate());

} // namespace dialogs
