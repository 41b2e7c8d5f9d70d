#pragma once
#include <QString>

namespace platform {

// The strings of the program's version block.
struct VersionBlock {
    QString companyName;
    QString productName;
    QString fileVersion;
    QString legalCopyright;
};

// The version block of the running program: the executable's version resource on Windows (an
// unreadable resource gives empty strings), the same values compiled in elsewhere.
VersionBlock readVersionBlock();

} // namespace platform
