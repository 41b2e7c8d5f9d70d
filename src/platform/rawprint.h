#pragma once
#include <QByteArray>
#include <QString>

namespace platform {

// Hands bytes unchanged to the named printer as one print job of their own: through the CUPS
// scheduler that the environment names (CUPS_SERVER, client.conf, read again for every job), or
// through the Windows spooler with the RAW data type. Throws std::runtime_error with a Serbian
// message when the printer does not take the job.
void printRawJob(const QString& printer, const QString& title, const QByteArray& data);

// The error of a job the printer did not take, with the system's reason.
[[noreturn]] void printerRefused(const QString& printer, const QString& reason);

} // namespace platform
