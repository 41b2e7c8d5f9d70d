#pragma once
#include <QPageSize>
#include <QStringList>

namespace app {

// The installed printers and their papers (QPrinterInfo in the program, a fixed list in tests).
class Printers {
public:
    virtual ~Printers() = default;
    virtual QStringList names() const = 0;
    virtual QString defaultName() const = 0;
    virtual QStringList papers(const QString& printer) const = 0;
    // The size of a paper named in papers(); A4 when the printer has no paper of that name.
    virtual QPageSize paperSize(const QString& printer, const QString& paper) const;
};

class SystemPrinters : public Printers {
public:
    QStringList names() const override;
    QString defaultName() const override;
    QStringList papers(const QString& printer) const override;
    QPageSize paperSize(const QString& printer, const QString& paper) const override;
};

} // namespace app
