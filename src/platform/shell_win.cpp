/*
 * Opens files and web addresses through ShellExecuteW's open verb, converting file paths to native
 * backslash separators first.
 */
#include "platform/shell.h"

#include <QDir>
#include <string>
#include <windows.h>
#include <shellapi.h>

namespace platform {

namespace {

bool shellOpen(const std::wstring& target) {
    // ShellExecuteW reports success with a value above 32.
    const auto result = reinterpret_cast<INT_PTR>(
        ShellExecuteW(nullptr, L"open", target.c_str(), nullptr, nullptr, SW_SHOWNORMAL));
    return result > 32;
}

} // namespace

bool openWithAssociatedProgram(const QString& path) {
    return shellOpen(QDir::toNativeSeparators(path).toStdWString());
}

// A web address is passed unchanged, and the shell chooses the handler from its scheme.
bool openWebAddress(const QString& address) { return shellOpen(address.toStdWString()); }

} // namespace platform
