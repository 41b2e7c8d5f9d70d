#include "platform/shell.h"

#include <QDesktopServices>
#include <QUrl>

namespace platform {

bool openWithAssociatedProgram(const QString& path) { return QDesktopServices::openUrl(QUrl::fromLocalFile(path)); }

bool openWebAddress(const QString& address) { return QDesktopServices::openUrl(QUrl(address)); }

} // namespace platform
