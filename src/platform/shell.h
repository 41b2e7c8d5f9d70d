#pragma once
#include <QString>

namespace platform {

// Opens a file with the program the system associates with it (help.pdf with the PDF reader);
// false when the system could not start one.
bool openWithAssociatedProgram(const QString& path);

// Opens a web address in the default browser; false when the system could not start one.
bool openWebAddress(const QString& address);

} // namespace platform
