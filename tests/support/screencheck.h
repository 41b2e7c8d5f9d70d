#pragma once
#include <QString>
#include <QStringList>

class QWidget;

namespace testing_support {

// What a person would see cut or covered in a window as it is laid out now, one line per fault:
// - a text of a label, button, check box, field, drop-down entry, spin box or date field
//   wider than its control in the control's font, with the control's own frame and margins;
// - a cell of a list or grid (every row of its model, and "99999." in a "Br." column) or a
//   header caption wider than its column with the delegate's cell margins;
// - a column that lies, wholly or in part, beyond the right edge of its list;
// - two visible controls that cover each other, or a control that runs over its parent's edge;
// - a button without a word of its own ("…", "?", an icon) and without a tooltip.
QStringList layoutProblems(QWidget* window);

// Saves what the window shows now as <dir>/<name>.png when KVARTON_SCREENSHOTS names a folder;
// does nothing otherwise.
void saveScreenshot(QWidget* window, const QString& name);

} // namespace testing_support
