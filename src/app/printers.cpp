#include "app/printers.h"

#include <QPageSize>
#include <QPrinterInfo>

namespace app {

QStringList SystemPrinters::names() const { return QPrinterInfo::availablePrinterNames(); }

QString SystemPrinters::defaultName() const { return QPrinterInfo::defaultPrinterName(); }

QStringList SystemPrinters::papers(const QString& printer) const {
    QStringList out;
    const QPrinterInfo info = QPrinterInfo::printerInfo(printer);
    if (info.isNull())
        return out;
    for (const QPageSize& size : info.supportedPageSizes())
        out << size.name();
    return out;
}

} // namespace app
