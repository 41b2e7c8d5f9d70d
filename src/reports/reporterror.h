// The error of the report engine, its templates and its printers.
#pragma once
#include <QString>
#include <stdexcept>

namespace reports {

// A failure of the engine or of a printer; message() is meant for the person.
class ReportError : public std::runtime_error {
public:
    explicit ReportError(const QString& message)
        : std::runtime_error(message.toStdString()), m_message(message) {}
    QString message() const { return m_message; }

private:
    QString m_message;
};

} // namespace reports
