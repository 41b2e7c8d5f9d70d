/*
 * Builds the version block from the strings compiled in through version.h, converting each from
 * UTF-8.
 */
#include "platform/versioninfo.h"

#include "version.h"

namespace platform {

VersionBlock readVersionBlock() {
    return {QString::fromUtf8(app::version::kCompanyName), QString::fromUtf8(app::version::kProductName),
            QString::fromUtf8(app::version::kFileVersion), QString::fromUtf8(app::version::kLegalCopyright)};
}

} // namespace platform
