#pragma once
#include <QByteArray>
#include <QString>
#include <QStringList>

namespace testing_support {

// The tests read what the program wrote with the tools of the Linux machine they run on
// (pdftotext, qpdf, pdfinfo, python3). Under Wine the Windows build reaches the same tools
// through Wine's Z: drive, and names its files to them by their Unix paths.
struct ToolRun {
    int exitCode = -1; // -1: the tool did not run or did not end within a minute
    QByteArray out;    // standard output
    QByteArray err;    // standard error
};
ToolRun runHostTool(const QString& name, const QStringList& args);

// A file name as the host's tools see it, and a host's file name as the program sees it.
QString hostPath(const QString& path);
QString fromHostPath(const QString& unixPath);

// The text of a PDF file (pdftotext -layout), pages ending in form feeds; empty when it fails.
QString pdfToText(const QString& path);
// The same split into its pages, without the empty piece after the last form feed.
QStringList pdfPageTexts(const QString& path);

} // namespace testing_support
