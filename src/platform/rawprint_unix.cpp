/*
 * Sends print jobs to CUPS. printRawJob streams bytes as one raw document over the default
 * connection, and submitPrintFile hands over a finished file with media and orientation options.
 * Both first reset the remembered server and port, and both turn a refusal into printerRefused
 * with the last CUPS error text. printsThroughFile is true here, so QPrinter output goes to a file
 * and is submitted only when complete.
 */
#include "platform/rawprint.h"

#include <QFile>
#include <cups/cups.h>
#include <stdexcept>

namespace platform {

namespace {

// Falls back to a fixed Serbian text when libcups has no message, so the thrown error never ends
// in an empty reason.
QString lastCupsError() {
    const char* text = cupsLastErrorString();
    return text && *text ? QString::fromUtf8(text) : QStringLiteral("nepoznata greška");
}

} // namespace

void printRawJob(const QString& printer, const QString& title, const QByteArray& data) {
    // libcups remembers the server and port of its first request in this thread; forget both so
    // every job goes where the environment points now (this also closes the remembered connection).
    cupsSetServer(nullptr);
    ippSetPort(0);

    const QByteArray name = printer.toUtf8(), jobTitle = title.toUtf8();
    const int job = cupsCreateJob(CUPS_HTTP_DEFAULT, name.constData(), jobTitle.constData(), 0, nullptr);
    if (job == 0)
        printerRefused(printer, lastCupsError());

    http_status_t status =
        cupsStartDocument(CUPS_HTTP_DEFAULT, name.constData(), job, jobTitle.constData(), CUPS_FORMAT_RAW, 1);
    if (status == HTTP_STATUS_CONTINUE)
        status = cupsWriteRequestData(CUPS_HTTP_DEFAULT, data.constData(), static_cast<size_t>(data.size()));
    // Reached when the document could not be started or its data not written. The reason is read
    // before the cleanup calls, which can replace the last CUPS error, and the job is cancelled so
    // partial data is not printed.
    if (status != HTTP_STATUS_CONTINUE) {
        const QString reason = lastCupsError();
        cupsFinishDocument(CUPS_HTTP_DEFAULT, name.constData());
        cupsCancelJob2(CUPS_HTTP_DEFAULT, name.constData(), job, 0);
        printerRefused(printer, reason);
    }
    // Statuses above IPP_STATUS_OK_CONFLICTING are errors; the OK statuses up to it count as
    // accepted.
    if (cupsFinishDocument(CUPS_HTTP_DEFAULT, name.constData()) > IPP_STATUS_OK_CONFLICTING) {
        const QString reason = lastCupsError();
        cupsCancelJob2(CUPS_HTTP_DEFAULT, name.constData(), job, 0);
        printerRefused(printer, reason);
    }
}

bool printsThroughFile() { return true; }

void submitPrintFile(const QString& printer, const QString& title, const QString& path, const QString& media,
                     bool landscape) {
    cupsSetServer(nullptr);
    ippSetPort(0);
    cups_option_t* options = nullptr;
    int count = cupsAddOption("media", media.toUtf8().constData(), 0, &options);
    if (landscape)
        count = cupsAddOption("landscape", "", count, &options);
    // CUPS knows a printer by its name without the instance ("Laser/dvostrano").
    const QByteArray name = printer.section(QLatin1Char('/'), 0, 0).toUtf8();
    const int job = cupsPrintFile(name.constData(), QFile::encodeName(path).constData(), title.toUtf8().constData(),
                                  count, options);
    // Options are freed before the result is checked, because printerRefused throws.
    cupsFreeOptions(count, options);
    if (job == 0)
        printerRefused(printer, lastCupsError());
}

} // namespace platform
