#pragma once

class QWidget;

namespace dialogs {

// The keyboard of the program's dialogs, one set of rules for all of them. Each dialog calls
// useFormKeys(this) once its controls exist:
// - Enter (either key) on a focused push or tool button presses it. No button becomes the
//   dialog's default by this: Enter in a field keeps moving to the next control (each dialog's
//   own rule), and Enter elsewhere presses nothing.
// - A text field (a line edit, a drop-down that can be typed into, a number or date field)
//   selects its whole text when it gets the focus by Tab, Shift+Tab or Enter, from the program,
//   or as the first field of a dialog just opened, so that typing replaces what it shows. A
//   click places the cursor as usual; the amount and date fields select on a click as well.
void useFormKeys(QWidget* form);

// The focus to a field with its whole text selected: where a refused OK sends the person, so
// that what is typed next replaces the refused value.
void focusField(QWidget* field);

// Selects the whole text of a field, whatever kind of text field it is; nothing for others.
void selectFieldText(QWidget* field);

} // namespace dialogs
