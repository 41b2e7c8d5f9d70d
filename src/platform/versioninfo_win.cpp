/*
 * Reads the running executable's version resource. It finds the executable's path, then the
 * resource, then the first language and code page pair in the translation table. That pair selects
 * the StringFileInfo block the four strings are read from. Any failure returns an empty block.
 */
#include "platform/versioninfo.h"

#include <vector>
#include <windows.h>

namespace platform {

namespace {

// One string of the block's first translation, empty when it is missing.
QString blockString(const std::vector<char>& block, WORD language, WORD codePage, const wchar_t* name) {
    wchar_t path[128];
    // Writes each word as four hex digits: language 0x0409 with code page 0x04b0 gives
    // \StringFileInfo\040904b0\CompanyName.
    swprintf(path, 128, L"\\StringFileInfo\\%04x%04x\\%ls", language, codePage, name);
    void* value = nullptr;
    UINT length = 0;
    if (!VerQueryValueW(block.data(), path, &value, &length) || !value || length == 0)
        return {};
    return QString::fromWCharArray(static_cast<const wchar_t*>(value)).trimmed();
}

} // namespace

VersionBlock readVersionBlock() {
    std::vector<wchar_t> exe(32768);
    const DWORD n = GetModuleFileNameW(nullptr, exe.data(), static_cast<DWORD>(exe.size()));
    // A result equal to the buffer size means the path was cut off, so it counts as a failure.
    if (n == 0 || n >= exe.size())
        return {};
    DWORD ignored = 0;
    const DWORD size = GetFileVersionInfoSizeW(exe.data(), &ignored);
    if (size == 0)
        return {};
    std::vector<char> block(size);
    if (!GetFileVersionInfoW(exe.data(), 0, size, block.data()))
        return {};
    struct Translation {
        WORD language;
        WORD codePage;
    };
    Translation* t = nullptr;
    UINT length = 0;
    if (!VerQueryValueW(block.data(), L"\\VarFileInfo\\Translation", reinterpret_cast<void**>(&t), &length) || !t ||
        length < sizeof(Translation))
        return {};
    return {blockString(block, t->language, t->codePage, L"CompanyName"),
            blockString(block, t->language, t->codePage, L"ProductName"),
            blockString(block, t->language, t->codePage, L"FileVersion"),
            blockString(block, t->language, t->codePage, L"LegalCopyright")};
}

} // namespace platform
