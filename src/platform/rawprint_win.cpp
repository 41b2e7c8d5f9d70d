/*
 * Sends raw bytes to the Windows spooler. A PrinterHandle keeps the printer open for one job, and
 * printRawJob wraps the data in one document and one page of type RAW. A failure at any step
 * deletes the job before the document is closed. printsThroughFile is false here, so QPrinter
 * prints straight to the spooler and submitPrintFile only throws.
 */
#include "platform/rawprint.h"

#include <algorithm>
#include <stdexcept>
#include <string>
#include <windows.h>
#include <winspool.h>

namespace platform {

namespace {

// The system's text for the last error of this thread, or its number.
QString lastError() {
    const DWORD code = GetLastError();
    wchar_t* text = nullptr;
    const DWORD n = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                                       FORMAT_MESSAGE_IGNORE_INSERTS,
                                   nullptr, code, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    // The system text is trimmed to drop trailing line breaks; a failed or empty lookup falls back
    // to the error number.
    QString reason = n && text ? QString::fromWCharArray(text, static_cast<qsizetype>(n)).trimmed()
                               : QStringLiteral("greška %1").arg(code);
    if (text)
        LocalFree(text);
    return reason.isEmpty() ? QStringLiteral("greška %1").arg(code) : reason;
}

class PrinterHandle {
public:
    // Owns the printer handle for one scope. A failed open throws through printerRefused, so a
    // constructed object always holds a handle, and the destructor closes it.
    explicit PrinterHandle(const QString& printer) {
        std::wstring name = printer.toStdWString();
        if (!OpenPrinterW(name.data(), &h_, nullptr))
            printerRefused(printer, lastError());
    }
    ~PrinterHandle() { ClosePrinter(h_); }
    PrinterHandle(const PrinterHandle&) = delete;
    PrinterHandle& operator=(const PrinterHandle&) = delete;
    HANDLE get() const { return h_; }

private:
    HANDLE h_ = nullptr;
};

} // namespace

void printRawJob(const QString& printer, const QString& title, const QByteArray& data) {
    PrinterHandle h(printer);
    std::wstring docName = title.toStdWString();
    wchar_t datatype[] = L"RAW";
    DOC_INFO_1W doc{};
    doc.pDocName = docName.data();
    doc.pOutputFile = nullptr;
    doc.pDatatype = datatype;
    const DWORD job = StartDocPrinterW(h.get(), 1, reinterpret_cast<LPBYTE>(&doc));
    if (job == 0)
        printerRefused(printer, lastError());
    bool ok = StartPagePrinter(h.get()) != 0;
    qsizetype done = 0;
    while (ok && done < data.size()) {
        DWORD written = 0;
        // Writes in chunks of at most 1 MiB (1 << 20 bytes), so a 3 MiB payload takes three calls.
        // A call that writes nothing ends the loop as a failure.
        const DWORD chunk = static_cast<DWORD>(std::min<qsizetype>(data.size() - done, 1 << 20));
        ok = WritePrinter(h.get(), const_cast<char*>(data.constData() + done), chunk, &written) != 0 && written > 0;
        done += written;
    }
    if (ok)
        ok = EndPagePrinter(h.get()) != 0;
    if (!ok) {
        // Half a payment order must not reach the paper: the job is deleted before it is closed.
        const QString reason = lastError();
        SetJobW(h.get(), job, 0, nullptr, JOB_CONTROL_DELETE);
        EndDocPrinter(h.get());
        printerRefused(printer, reason);
    }
    if (EndDocPrinter(h.get()) == 0)
        printerRefused(printer, lastError());
}

bool printsThroughFile() { return false; }

void submitPrintFile(const QString&, const QString&, const QString&, const QString&, bool) {
    throw std::logic_error("the Windows spooler takes QPrinter's pages itself");
}

} // namespace platform
