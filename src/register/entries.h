#pragma once
#include <QString>

namespace reg {

// An entry of a firm, unit or bank list: the shown naziv and the carried id.
// "<sve>" carries -1 and means all records in a filter and no choice in a dialog.
struct ComboEntry {
    QString text;
    int id = -1;
    bool operator==(const ComboEntry&) const = default;
};

inline const QString kSve = QStringLiteral("<sve>");

} // namespace reg
