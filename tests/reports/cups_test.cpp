// Raw jobs through a real CUPS scheduler: a private cupsd on a free port with one raw queue whose
// device is a socket this test listens on.
#include "reports/engine.h"
#include "reports/nalog.h"
#include "reports/printpreview_ui.h"
#include "reports/rawprinter.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <arpa/inet.h>
#include <chrono>
#include <cups/cups.h>
#include <functional>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <optional>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

// A TCP socket on 127.0.0.1 with a port of the system's choice; listening when asked.
class Socket {
public:
    // Binds to port 0 on the loopback address so the system picks a free port, which getsockname
    // then reads back. If any step fails, port_ stays 0, and the tests check for that with
    // ASSERT_GT. A non-listening instance only holds a port that refuses connections.
    explicit Socket(bool listening) : fd_(::socket(AF_INET, SOCK_STREAM, 0)) {
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof(a);
        if (fd_ < 0 || ::bind(fd_, reinterpret_cast<sockaddr*>(&a), len) != 0 ||
            ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len) != 0 ||
            (listening && ::listen(fd_, 16) != 0))
            return;
        // Set only after socket, bind, getsockname and, when asked, listen have all succeeded.
        port_ = ntohs(a.sin_port);
    }
    ~Socket() { close(); }
    Socket(const Socket&) = delete;
    Socket& operator=(const Socket&) = delete;
    // Resetting fd_ to -1 makes a second call, such as the one in the destructor, do nothing.
    void close() {
        if (fd_ >= 0)
            ::close(fd_);
        fd_ = -1;
    }
    int port() const { return port_; }

    // One connection's bytes up to its end; nothing when none comes or ends before the deadline.
    std::optional<QByteArray> receive(Clock::time_point deadline) {
        // Waits for a pending connection until the deadline, so a missing job costs at most the
        // remaining time.
        if (!waitReadable(fd_, deadline))
            return std::nullopt;
        // Only one connection is taken per call, so each job the backend sends is returned
        // separately and in arrival order.
        const int conn = ::accept(fd_, nullptr, nullptr);
        if (conn < 0)
            return std::nullopt;
        QByteArray data;
        char buf[4096];
        bool ended = false;
        // A read of 0 (the peer closed) or a failed read ends the loop. Running out of time first
        // leaves ended false.
        while (!ended && waitReadable(conn, deadline)) {
            const ssize_t n = ::read(conn, buf, sizeof(buf));
            if (n > 0)
                data.append(buf, n);
            else
                ended = true;
        }
        ::close(conn);
        // Bytes read before the deadline passed without an end are dropped, so a partial job is
        // never mistaken for a whole one.
        return ended ? std::optional<QByteArray>(data) : std::nullopt;
    }

private:
    // The remaining time is truncated to whole milliseconds, so with 0.9 ms left, left is 0 and
    // poll is never called. A passed deadline therefore reads as not readable.
    static bool waitReadable(int fd, Clock::time_point deadline) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        pollfd p{fd, POLLIN, 0};
        return left > 0 && ::poll(&p, 1, static_cast<int>(left)) > 0;
    }

    // -1 when socket() failed or after close().
    int fd_;
    int port_ = 0;
};

// Tells whether something already listens on the loopback port by trying a connection.
// PrivateCupsd polls this until cupsd is up.
bool accepts(int port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(static_cast<uint16_t>(port));
    const bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof(a)) == 0;
    ::close(fd);
    return ok;
}

// A stand-in for the socket backend (Debian ships it in the package "cups", not in cups-daemon):
// sends the job's file, or its standard input, to host:port of the device URI.
const char* const kSocketBackend = R"(#!/bin/bash
[ $# -eq 0 ] && exit 0
a="${DEVICE_URI#socket://}"; a="${a%%/*}"; a="${a%%\?*}"
exec 3<>"/dev/tcp/${a%%:*}/${a##*:}" || exit 1
if [ $# -ge 6 ]; then cat "$6" >&3; else cat >&3; fi
)";

// No browsing, no authentication, nothing outside the temporary folder (%1: port or folder).
const char* const kCupsdConf = R"(Listen 127.0.0.1:%1
Browsing No
BrowseLocalProtocols none
WebInterface No
DefaultAuthType None
LogLevel warn
<Location />
  Order allow,deny
  Allow all
</Location>
<Policy default>
  <Limit All>
    Order deny,allow
    Allow all
  </Limit>
</Policy>
)";
// %1 is the temporary folder, so spool, cache, state, logs and binaries all stay inside it.
const char* const kCupsFilesConf = R"(ServerRoot %1
ServerBin %1/bin
RequestRoot %1/spool
CacheDir %1/cache
StateDir %1/state
TempDir %1/tmp
ErrorLog %1/log/error_log
AccessLog %1/log/access_log
PageLog %1/log/page_log
Printcap %1/printcap
Sandboxing Relaxed
)";

// cupsd in the foreground on 127.0.0.1 and a free port, everything it writes in a temporary folder.
class PrivateCupsd {
public:
    // Each step below runs only if all earlier ones succeeded. Any failure leaves running_ false
    // and a reason in why_, so the tests skip instead of failing.
    PrivateCupsd() {
        const QString d = dir_.path();
        {
            // The probe closes at the end of this block, which releases the port before cupsd is
            // told to listen on it.
            Socket probe(false);
            port_ = probe.port();
        }
        bool ok = dir_.isValid() && port_ > 0;
        for (const char* sub : {"spool", "spool/tmp", "cache", "state", "log", "tmp", "bin/backend"})
            ok = ok && QDir(d).mkpath(QString::fromLatin1(sub));
        // ServerBin points into the temporary folder, so the system's helper programs are reached
        // through this link under bin/daemon.
        ok = ok && QFile::link(QStringLiteral("/usr/lib/cups/daemon"), d + QStringLiteral("/bin/daemon"));
        ok = ok && write(d + QStringLiteral("/bin/backend/socket"), kSocketBackend) &&
             QFile::setPermissions(d + QStringLiteral("/bin/backend/socket"),
                                   QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        ok = ok &&
             write(d + QStringLiteral("/cupsd.conf"), QString::fromLatin1(kCupsdConf).arg(port_).toUtf8());
        ok = ok && write(d + QStringLiteral("/cups-files.conf"),
                         QString::fromLatin1(kCupsFilesConf).arg(d).toUtf8());
        if (!ok || !QFile::exists(QStringLiteral("/usr/sbin/cupsd"))) {
            why_ = "cannot prepare a private cupsd (is cups-daemon installed?)";
            return;
        }

        // Merging the channels lets one readAll report both the standard output and the error
        // output when startup fails.
        cupsd_.setProcessChannelMode(QProcess::MergedChannels);
        // -f keeps cupsd in the foreground, so QProcess owns the process and can stop it. -c and
        // -s point cupsd at the two generated files.
        cupsd_.start(QStringLiteral("/usr/sbin/cupsd"),
                     {QStringLiteral("-f"), QStringLiteral("-c"), d + QStringLiteral("/cupsd.conf"),
                      QStringLiteral("-s"), d + QStringLiteral("/cups-files.conf")});
        if (!cupsd_.waitForStarted(3000)) {
            why_ = "cupsd does not start: " + cupsd_.errorString().toStdString();
            return;
        }
        // Polls every 50 ms for up to 5 s, stopping early if cupsd exits.
        const auto deadline = Clock::now() + std::chrono::seconds(5);
        while (!accepts(port_) && cupsd_.state() == QProcess::Running && Clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        // Checks again because the loop also ends on the deadline. The short wait lets an exiting
        // cupsd flush its output before it is read.
        if (cupsd_.state() != QProcess::Running || !accepts(port_)) {
            cupsd_.waitForFinished(100);
            why_ = "cupsd does not listen: " + cupsd_.readAll().toStdString() + log();
            return;
        }
        running_ = true;
    }

    // Asks cupsd to stop, and kills it if it is still running after 3 s.
    ~PrivateCupsd() {
        if (cupsd_.state() == QProcess::NotRunning)
            return;
        cupsd_.terminate();
        if (!cupsd_.waitForFinished(3000)) {
            cupsd_.kill();
            cupsd_.waitForFinished(1000);
        }
    }

    bool running() const { return running_; }
    const std::string& why() const { return why_; }
    QString address() const { return QStringLiteral("127.0.0.1:%1").arg(port_); }

    // Runs an administration tool (lpadmin, lpstat) against this server; its output on failure.
    std::optional<std::string> admin(const QString& program, QStringList args) const {
        QProcess p;
        p.setProcessChannelMode(QProcess::MergedChannels);
        // -h and the address go first, so the tool talks to this server rather than the default
        // one.
        p.start(program, QStringList{QStringLiteral("-h"), address()} + args);
        // The result is inverted: no value means success, and a string carries the failure text.
        if (p.waitForFinished(5000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0)
            return std::nullopt;
        // Stops a tool that did not finish within 5 s before its output is read.
        p.kill();
        p.waitForFinished(1000);
        return program.toStdString() + " failed: " + p.readAll().toStdString() + log();
    }

    std::string log() const {
        QFile f(dir_.path() + QStringLiteral("/log/error_log"));
        // Only the last 2000 bytes, prefixed by a newline so they start on their own line. Empty
        // when the log does not exist yet.
        return f.open(QIODevice::ReadOnly) ? "\n" + f.readAll().right(2000).toStdString() : std::string();
    }

private:
    static bool write(const QString& path, const QByteArray& text) {
        QFile f(path);
        // True only when every byte was written.
        return f.open(QIODevice::WriteOnly) && f.write(text) == text.size();
    }

    // Declared first so it exists before the constructor body uses its path. The folder is removed
    // when the object is destroyed.
    QTemporaryDir dir_;
    QProcess cupsd_;
    int port_ = 0;
    // True only once cupsd has been seen accepting connections.
    bool running_ = false;
    std::string why_;
};

// CUPS_SERVER for one test; afterwards the old value, and libcups forgets the test's server.
class CupsServerEnv {
public:
    // Records both whether the variable was set and its value, so an empty value and an absent one
    // are restored differently.
    CupsServerEnv() : had_(qEnvironmentVariableIsSet("CUPS_SERVER")), old_(qgetenv("CUPS_SERVER")) {}
    ~CupsServerEnv() {
        if (had_)
            qputenv("CUPS_SERVER", old_);
        else
            qunsetenv("CUPS_SERVER");
        // Resets libcups' cached server and port in this process, which may have been taken from
        // the test's address.
        cupsSetServer(nullptr);
        ippSetPort(0);
    }
    CupsServerEnv(const CupsServerEnv&) = delete;
    CupsServerEnv& operator=(const CupsServerEnv&) = delete;
    void set(const QString& server) { qputenv("CUPS_SERVER", server.toUtf8()); }

private:
    bool had_;
    QByteArray old_;
};

// Builds a payment order with fixed bank details and dates. Only firma, vrednost and poziv vary
// between calls, so the resulting jobs differ. The printer name matches the queue created in the
// first test.
reports::TNalogVirman order(const QString& firma, double vrednost, const QString& poziv) {
    reports::TNalogVirman n;
    n.trasat = QStringLiteral("Banka");
    n.bmesto = QStringLiteral("Čačak");
    n.bbr_rn = QStringLiteral("205-0000000012345-67");
    n.firma = firma;
    n.mesto = QStringLiteral("Niš");
    n.br_rn = QStringLiteral("160-0000000054321-89");
    n.vrednost = vrednost;
    n.poziv = poziv;
    n.datum = store::fromQDate(QDate(2024, 3, 5));
    n.dospece = store::fromQDate(QDate(2024, 3, 20));
    n.printer = QStringLiteral("Matricni");
    n.L = 2;
    n.R = 4;
    return n;
}

// Returns the message of a thrown std::runtime_error, or an empty string when f returns normally.
// Other exceptions propagate.
std::string errorOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const std::runtime_error& e) {
        return e.what();
    }
    return {};
}

// A queue whose device is the listening socket. No driver: a queue without one passes the bytes
// through untouched. Its administration tool's output on failure.
std::optional<std::string> addSocketQueue(const PrivateCupsd& cups, const QString& name, const Socket& device,
                                          const QStringList& more = {}) {
    return cups.admin(QStringLiteral("/usr/sbin/lpadmin"),
                      QStringList{QStringLiteral("-p"), name, QStringLiteral("-E"), QStringLiteral("-v"),
                                  QStringLiteral("socket://127.0.0.1:%1").arg(device.port())} +
                          more);
}

} // namespace

TEST(SystemRawPrinter, SixJobsOfThreeOrdersReachTheQueueUnchangedAndInOrder) {
    PrivateCupsd cups;
    if (!cups.running())
        GTEST_SKIP() << cups.why();
    Socket device(true);
    ASSERT_GT(device.port(), 0);
    // With abort-job, a failing job is dropped and the queue keeps going instead of stopping.
    const auto added = addSocketQueue(cups, QStringLiteral("Matricni"), device,
                                      {QStringLiteral("-o"), QStringLiteral("printer-error-policy=abort-job")});
    ASSERT_FALSE(added) << *added;

    CupsServerEnv env;
    reports::SystemRawPrinter printer;
    // The orders are formatted with a Serbian Latin-script locale.
    const QLocale sr(QLocale::Serbian, QLocale::LatinScript, QLocale::Serbia);
    const std::vector<reports::TNalogVirman> orders{
        order(QStringLiteral("Prva"), 1234567.5, QStringLiteral("P01")),
        order(QStringLiteral("Druga"), 10, QStringLiteral(" spec.br.12")),
        order(QStringLiteral("Treća"), 0.5, QString())};

    // Where nothing listens the job is refused with the printer's name; the server comes from
    // CUPS_SERVER at the time of the job, not from an earlier one.
    {
        // Bound but not listening, so connections to its port are refused. Keeping it alive for
        // the block stops the port from being handed out again.
        Socket unused(false);
        env.set(QStringLiteral("127.0.0.1:%1").arg(unused.port()));
        // rfind with position 0 equals 0 only when the message starts with the prefix.
        EXPECT_EQ(errorOf([&] {
                      printer.printRaw(QStringLiteral("Matricni"), QStringLiteral("Virman"), "x");
                  }).rfind("Štampač „Matricni“ nije prihvatio nalog: ", 0),
                  0u);
    }
    // The real server with a queue name it does not have. Here the prefix only has to appear
    // somewhere in the message.
    env.set(cups.address());
    EXPECT_NE(errorOf([&] {
                  printer.printRaw(QStringLiteral("Nepostojeci"), QStringLiteral("Virman"), "x");
              }).find("Štampač „Nepostojeci“ nije prihvatio nalog: "),
              std::string::npos);

    // nalogJobs is called with the same orders, count and locale to get the bytes each job should
    // carry. Three orders give six jobs, as the next line asserts.
    reports::printNalozi(printer, orders, 2, sr);
    const std::vector<QByteArray> expected = reports::nalogJobs(orders, 2, sr);
    ASSERT_EQ(expected.size(), 6u);
    // One 15 s deadline is shared by all six receives, not granted to each.
    const auto deadline = Clock::now() + std::chrono::seconds(15);
    for (size_t i = 0; i < expected.size(); ++i) {
        // Each job arrives on its own connection, so the index matches the order the jobs left in.
        const std::optional<QByteArray> job = device.receive(deadline);
        ASSERT_TRUE(job) << "job " << i << " did not arrive" << cups.log();
        EXPECT_EQ(*job, expected[i]) << "job " << i;
    }
}

// A report printed through QPrinter reaches the queue as one job, once it is complete; a print
// stopped half way never reaches it, and the file the pages went into is gone.
TEST(SystemReportPrinter, AStoppedPrintNeverReachesTheQueue) {
    PrivateCupsd cups;
    if (!cups.running())
        GTEST_SKIP() << cups.why();
    Socket device(true);
    ASSERT_GT(device.port(), 0);
    const auto added = addSocketQueue(cups, QStringLiteral("Laser"), device);
    ASSERT_FALSE(added) << *added;
    CupsServerEnv env;
    env.set(cups.address());

    // Forty paragraphs, each after the first forced onto a new page.
    QString html = QStringLiteral("<p>strana 1</p>");
    for (int i = 2; i <= 40; ++i)
        html += QStringLiteral("<p style=\"page-break-before: always\">strana %1</p>").arg(i);
    const reports::PreparedReport report =
        reports::PreparedReport::prepare(html, reports::defaultPageLayout(), QStringLiteral("Proba"));
    std::vector<int> all;
    for (int p = 1; p <= report.pageCount(); ++p)
        all.push_back(p);
    // Snapshot of the spool folders, so the final check catches any that are created and left
    // behind.
    const QStringList spoolsBefore =
        QDir(QDir::tempPath()).entryList({QStringLiteral("kvarton-stampa-*")}, QDir::Dirs);

    reports::QtReportPrinter printer;
    ASSERT_TRUE(printer.prepareJob(report, QStringLiteral("Laser")));
    {
        reports::PrintProgress progress;
        bool printed = true;
        // printed starts true, so the later EXPECT_FALSE only passes if print itself returns
        // false.
        std::thread job([&] { printed = printer.print(report, QStringLiteral("Laser"), all, 1, progress); });
        // Busy-waits until two pages are done, so the stop lands part way through the forty.
        while (progress.done() < 2)
            std::this_thread::yield();
        progress.stop();
        job.join();
        EXPECT_FALSE(printed);
        // A stopped print must send nothing, so nothing may connect within 3 s.
        EXPECT_FALSE(device.receive(Clock::now() + std::chrono::seconds(3))) << "a stopped print reached the printer";
    }
    {
        reports::PrintProgress progress;
        // The same printer object is reused after the stopped run. Three pages must all be
        // reported done.
        EXPECT_TRUE(printer.print(report, QStringLiteral("Laser"), {1, 2, 3}, 1, progress));
        EXPECT_EQ(progress.done(), 3);
        const std::optional<QByteArray> job = device.receive(Clock::now() + std::chrono::seconds(15));
        ASSERT_TRUE(job) << "the print did not arrive" << cups.log();
        // The queue has no driver, so the device receives QPrinter's output as is, which is a PDF.
        EXPECT_TRUE(job->startsWith("%PDF"));
    }
    // Neither the stopped print nor the complete one may leave a spool folder behind.
    EXPECT_EQ(QDir(QDir::tempPath()).entryList({QStringLiteral("kvarton-stampa-*")}, QDir::Dirs), spoolsBefore);
}
