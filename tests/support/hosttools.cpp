/*
 * Runs the host machine's command-line tools and reads their output. On Linux, runHostTool starts
 * the program directly with QProcess. In the Windows build it asks Wine for Unix paths, launches
 * the tool through /bin/sh and collects its results from files. pdfToText and pdfPageTexts use it
 * to run pdftotext.
 */
#include "hosttools.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#ifdef _WIN32
#include <windows.h>
#endif

namespace testing_support {

namespace {

QString hostProgram(const QString& name) {
    // A bare name is looked for in /usr/bin; an absolute path is kept as it is.
    return name.startsWith('/') ? name : QStringLiteral("/usr/bin/") + name;
}

} // namespace

#ifdef _WIN32

QString hostPath(const QString& path) {
    using ToUnix = char*(__cdecl*)(const wchar_t*);
    // The lookup happens once per process; where the export is absent, paths are returned
    // unchanged.
    static const auto toUnix =
        reinterpret_cast<ToUnix>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "wine_get_unix_file_name"));
    if (!toUnix)
        return path;
    const std::wstring native = QDir::toNativeSeparators(QDir(path).absolutePath()).toStdWString();
    char* unixName = toUnix(native.c_str());
    if (!unixName)
        return path;
    const QString result = QString::fromUtf8(unixName);
    // The returned name is released with HeapFree once it has been copied into the QString.
    HeapFree(GetProcessHeap(), 0, unixName);
    return result;
}

QString fromHostPath(const QString& unixPath) {
    // Wine shows the Linux file system as drive Z:.
    return unixPath.startsWith('/') ? QStringLiteral("Z:") + unixPath : unixPath;
}

// Wine starts a Linux program without a Windows process to wait on or pipes to read: the tool
// runs under /bin/sh, which writes its output and, last, its exit code to files that are polled.
ToolRun runHostTool(const QString& name, const QStringList& args) {
    ToolRun r;
    QTemporaryDir dir;
    if (!dir.isValid())
        return r;
    const QString d = hostPath(dir.path());
    // $0 is the tool and $@ its arguments. The exit code goes to rc.tmp and is then moved to rc,
    // so the poll below sees rc only once the code is fully written.
    const QString script = QStringLiteral("\"$0\" \"$@\" >'%1/out' 2>'%1/err'; echo $? >'%1/rc.tmp'; mv '%1/rc.tmp' '%1/rc'")
                               .arg(d);
    QStringList shArgs{QStringLiteral("-c"), script, hostProgram(name)};
    shArgs += args;
    // The trailing dot keeps Windows from looking for "sh.exe".
    if (!QProcess::startDetached(QStringLiteral("Z:/bin/sh."), shArgs))
        return r;
    QElapsedTimer t;
    t.start();
    // The loop polls every 20 ms for up to 60 s; on timeout rc is missing and exitCode stays -1.
    while (!QFile::exists(dir.filePath(QStringLiteral("rc"))) && t.elapsed() < 60000)
        QThread::msleep(20);
    QFile rc(dir.filePath(QStringLiteral("rc"))), out(dir.filePath(QStringLiteral("out"))),
        err(dir.filePath(QStringLiteral("err")));
    if (!rc.open(QIODevice::ReadOnly))
        return r;
    bool ok = false;
    const int code = rc.readAll().trimmed().toInt(&ok);
    if (out.open(QIODevice::ReadOnly))
        r.out = out.readAll();
    if (err.open(QIODevice::ReadOnly))
        r.err = err.readAll();
    // An rc whose content is not a number also gives -1.
    r.exitCode = ok ? code : -1;
    return r;
}

#else

QString hostPath(const QString& path) { return path; }
QString fromHostPath(const QString& unixPath) { return unixPath; }

ToolRun runHostTool(const QString& name, const QStringList& args) {
    ToolRun r;
    QProcess p;
    p.start(hostProgram(name), args);
    // A timeout or a crash leaves exitCode at -1, but any output read so far is still returned.
    if (p.waitForFinished(60000) && p.exitStatus() == QProcess::NormalExit)
        r.exitCode = p.exitCode();
    r.out = p.readAllStandardOutput();
    r.err = p.readAllStandardError();
    return r;
}

#endif

QString pdfToText(const QString& path) {
    return QString::fromUtf8(
        runHostTool(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), hostPath(path), QStringLiteral("-")}).out);
}

QStringList pdfPageTexts(const QString& path) {
    // "A\fB\f" splits into "A", "B" and a trailing empty piece, which is dropped.
    QStringList pages = pdfToText(path).split(QLatin1Char('\f'));
    if (!pages.isEmpty() && pages.last().trimmed().isEmpty())
        pages.removeLast();
    return pages;
}

} // namespace testing_support
