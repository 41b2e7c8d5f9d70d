/*
 * Sends a job's bytes unchanged to the named printer through the platform's raw printing, and
 * refuses an empty printer name.
 */
#include "reports/rawprinter.h"

#include "platform/rawprint.h"

#include <stdexcept>

namespace reports {

void SystemRawPrinter::printRaw(const QString& printer, const QString& title, const QByteArray& data) {
    if (printer.isEmpty())
        throw std::runtime_error("Štampač za virmane nije izabran.");
    platform::printRawJob(printer, title, data);
}

} // namespace reports
