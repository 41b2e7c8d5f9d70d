#pragma once
#include <QByteArray>
#include <QString>

namespace reports {

// Sends bytes to a printer unchanged, as one print job of their own.
class RawPrinter {
public:
    virtual ~RawPrinter() = default;
    // Throws std::runtime_error with a Serbian message when the printer does not take the job.
    virtual void printRaw(const QString& printer, const QString& title, const QByteArray& data) = 0;
};

// Raw jobs through the system's printing: CUPS, or the Windows spooler.
class SystemRawPrinter : public RawPrinter {
public:
    void printRaw(const QString& printer, const QString& title, const QByteArray& data) override;
};

} // namespace reports
