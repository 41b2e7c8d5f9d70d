/*
 * Implements RegisterLock on Windows with no separate lock call: the open handle itself is the
 * lock, shared for reading only and deleted on close. When acquire gets that handle, it writes the
 * owner into the file. When the open is refused, acquire reads the file through a second, fully
 * shared handle to learn who holds it. release only closes the handle.
 */
#include "platform/registerlock.h"

#include <windows.h>

namespace platform {

QString currentUserName() {
    wchar_t buf[256];
    DWORD n = 256;
    if (GetUserNameW(buf, &n) && n > 0)
        return QString::fromWCharArray(buf, static_cast<int>(n) - 1);
    return qEnvironmentVariable("USERNAME");
}

namespace {

QString lastErrorText(DWORD e) {
    wchar_t* text = nullptr;
    FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                   e, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    QString out = text ? QString::fromWCharArray(text).trimmed() : QStringLiteral("Greška %1").arg(e);
    LocalFree(text);
    return out;
}

} // namespace

RegisterLock::Result RegisterLock::acquire(const QString& path, const LockOwner& me) {
    release();
    error_.clear();
    owner_ = {};
    const std::wstring name = path.toStdWString();
    // Held open for the whole run: readable by others, never writable, and removed by Windows when
    // the handle closes, also when the program dies. Another program's open for writing fails
    // with a sharing violation for as long as this one runs.
    HANDLE h = CreateFileW(name.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_ALWAYS,
                           FILE_ATTRIBUTE_NORMAL | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        const DWORD e = GetLastError();
        // These errors mean another program may hold the file; a readable file confirms it and
        // names the owner.
        if (e == ERROR_SHARING_VIOLATION || e == ERROR_LOCK_VIOLATION || e == ERROR_ACCESS_DENIED) {
            HANDLE r = CreateFileW(name.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                   nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
            if (r != INVALID_HANDLE_VALUE) {
                char buf[1024];
                DWORD got = 0;
                if (ReadFile(r, buf, sizeof buf, &got, nullptr))
                    owner_ = parseLockFile(QByteArray(buf, static_cast<qsizetype>(got)));
                CloseHandle(r);
                return Result::HeldByOther;
            }
            // For the two sharing errors an unreadable file still counts as held; access denied
            // alone is then reported as a failure.
            if (e == ERROR_SHARING_VIOLATION || e == ERROR_LOCK_VIOLATION)
                return Result::HeldByOther;
        }
        error_ = lastErrorText(e);
        return Result::Failed;
    }
    const QByteArray bytes = lockFileContent(me);
    DWORD written = 0;
    // Truncating first keeps a longer text left in a reused file from trailing the new owner's
    // lines.
    if (SetFilePointer(h, 0, nullptr, FILE_BEGIN) == INVALID_SET_FILE_POINTER || !SetEndOfFile(h) ||
        !WriteFile(h, bytes.constData(), static_cast<DWORD>(bytes.size()), &written, nullptr) ||
        written != static_cast<DWORD>(bytes.size())) {
        error_ = lastErrorText(GetLastError());
        CloseHandle(h);
        return Result::Failed;
    }
    // A failed flush is ignored, because the handle holds the lock whatever reaches the disk.
    FlushFileBuffers(h);
    handle_ = reinterpret_cast<std::intptr_t>(h);
    path_ = path;
    owner_ = me;
    return Result::Taken;
}

void RegisterLock::release() {
    if (handle_ == kNone)
        return;
    CloseHandle(reinterpret_cast<HANDLE>(handle_)); // delete-on-close removes the file
    handle_ = kNone;
}

} // namespace platform
