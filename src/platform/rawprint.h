#pragma once
#include <QByteArray>
#include <QString>

namespace platform {

// Hands bytes unchanged to the named printer as one print job of their own: through the CUPS
// scheduler that the environment names (CUPS_SERVER, client.conf, read again for every job), or
// through the Windows spooler with the RAW data type. Throws std::runtime_error with a Serbian
// message when the printer does not take the job.
void printRawJob(const QString& printer, const QString& title, const QByteArray& data);

// A document printed through QPrinter on an installed printer, and given up half way, must not
// reach the printer. The Windows spooler drops a job QPrinter::abort() gives up. CUPS's engine of
// Qt hands whatever it has to the scheduler when its painter ends, given up or not: there the
// pages are written into a file of the program's own (QPrinter::setOutputFileName, which keeps
// the printer's paper sizes) and handed to the printer by submitPrintFile only when complete.
bool printsThroughFile();
// Hands the finished file to the printer as one job on paper of the media (a QPageSize key such as
// "A4"). Linux only; throws std::runtime_error with a Serbian message when the printer does not
// take the job.
void submitPrintFile(const QString& printer, const QString& title, const QString& path, const QString& media,
                     bool landscape);

// The error of a job the printer did not take, with the system's reason.
[[noreturn]] void printerRefused(const QString& printer, const QString& reason);

} // namespace platform
