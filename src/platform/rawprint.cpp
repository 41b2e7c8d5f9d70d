/*
 * Builds the error thrown when a printer refuses a job, naming the printer and the system's
 * reason.
 */
#include "platform/rawprint.h"

#include <stdexcept>

namespace platform {

void printerRefused(const QString& printer, const QString& reason) {
    throw std::runtime_error(
        QStringLiteral("Štampač „%1“ nije prihvatio nalog: %2").arg(printer, reason).toStdString());
}

} // namespace platform
