/*
 * Lists the installed printers and their paper names through QPrinterInfo and turns a paper name
 * into its QPageSize; the base Printers class supplies the A4 answer that SystemPrinters falls
 * back on whenever its lookup fails.
 */
#include "app/printers.h"

#include <QPageSize>
#include <QPrinterInfo>

namespace app {

QPageSize Printers::paperSize(const QString&, const QString&) const { return QPageSize(QPageSize::A4); }

QPageSize SystemPrinters::paperSize(const QString& printer, const QString& paper) const {
    const QPrinterInfo info = QPrinterInfo::printerInfo(printer);
    // A printer name QPrinterInfo does not know gives a null info; then, as when no supported size
    // has exactly this name, the base class answers A4.
    if (!info.isNull())
        for (const QPageSize& size : info.supportedPageSizes())
            if (size.name() == paper)
                return size;
    return Printers::paperSize(printer, paper);
}

QStringList SystemPrinters::names() const { return QPrinterInfo::availablePrinterNames(); }

QString SystemPrinters::defaultName() const { return QPrinterInfo::defaultPrinterName(); }

QStringList SystemPrinters::papers(const QString& printer) const {
    QStringList out;
    const QPrinterInfo info = QPrinterInfo::printerInfo(printer);
    // An unknown printer yields an empty paper list rather than an error.
    if (info.isNull())
        return out;
    for (const QPageSize& size : info.supportedPageSizes())
        out << size.name();
    return out;
}

} // namespace app
