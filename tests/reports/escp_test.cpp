// Payment orders for the dot-matrix printer: the reference number, code page 850 and the ESC/P
// bytes, byte for byte.
#include "reports/nalog.h"
#include "platform/options.h"
#include "reports/rawprinter.h"

#include "support/hosttools.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QThread>
#include <gtest/gtest.h>
#ifndef _WIN32
#include <iconv.h>
#endif

using reports::TNalogVirman;

namespace {

const QLocale kSrLatn(QLocale::Serbian, QLocale::LatinScript, QLocale::Serbia);

TNalogVirman order(int L, int R) {
    TNalogVirman n;
    n.trasat = QStringLiteral("Komercijalna banka");
    n.bmesto = QStringLiteral("Čačak");
    n.bbr_rn = QStringLiteral("205-0000000012345-67");
    n.svrha = QStringLiteral("Naplata čekova građana");
    n.firma = QStringLiteral("Đurđevak d.o.o.");
    n.fadresa = QStringLiteral("Žička 5");
    n.mesto = QStringLiteral("Užice");
    n.br_rn = QStringLiteral("160-0000000054321-89");
    n.vrednost = 1234567.5;
    n.poziv = reports::pozivNaBroj(QStringLiteral("P01"), 12, true, true);
    n.datum = store::fromQDate(QDate(2024, 3, 5));
    n.dospece = store::fromQDate(QDate(1999, 12, 31)); // before 2000: not printed
    n.printer = QStringLiteral("Matricni");
    n.L = L;
    n.R = R;
    return n;
}

// The second order of the reference: another bank and place, the unit's mark alone, a due date.
TNalogVirman secondOrder(int L, int R) {
    TNalogVirman n = order(L, R);
    n.trasat = QStringLiteral("Banka Poštanska štedionica");
    n.bmesto = QStringLiteral("Šabac");
    n.bbr_rn = QStringLiteral("200-0000000000001-11");
    n.vrednost = 0.5;
    n.poziv = reports::pozivNaBroj(QStringLiteral("Č02"), 13, true, false);
    n.datum = store::fromQDate(QDate(2024, 4, 2));
    n.dospece = store::fromQDate(QDate(2024, 4, 3));
    return n;
}

// The order's lines between the LF bytes; line 0 is the printer set-up.
QList<QByteArray> lines(const QByteArray& bytes) {
    return bytes.split('\n');
}

} // namespace

TEST(EscpPoziv, OptionsDecideWhatTheReferenceHolds) {
    struct Case {
        bool oznaka, brSpec;
        const char* expected;
    };
    for (const Case& c : {Case{false, false, ""}, Case{true, false, "P01"}, Case{false, true, " spec.br.12"},
                          Case{true, true, "P01 spec.br.12"}})
        EXPECT_EQ(reports::pozivNaBroj(QStringLiteral("P01"), 12, c.oznaka, c.brSpec),
                  QString::fromUtf8(c.expected))
            << c.oznaka << c.brSpec;
}

TEST(EscpCp850, OneBytePerLetterWithBaseLettersForTheMissingOnes) {
    struct Case {
        QString in;
        QByteArray out;
    };
    for (const Case& c : {
             Case{QStringLiteral("čćšžđ"), "ccszd"}, Case{QStringLiteral("ČĆŠŽĐ"), "CCSZD"},
             Case{QStringLiteral("éüÉÜ"), "\x82\x81\x90\x9a"}, // in the code page itself
             Case{QStringLiteral("ǅ ő"), "? o"},               // no canonical base letter; ő decomposes to o
             Case{QStringLiteral("a\u00a0b"), QByteArray("a\xff") + 'b'}, // no-break space
             Case{QStringLiteral("€中😀"), "???"},             // nothing near in the code page, one byte each
             Case{QStringLiteral("c\u030cacak"), "cacak"},    // č typed as c + combining caron: one column
             Case{QStringLiteral("A\x1b@\nB\x0c"), "A?@?B?"}, // control bytes never reach the printer
             // Serbian Cyrillic in Latin letters, then the rule above.
             Case{QStringLiteral("Ђурђевак Чачак"), "Durdevak Cacak"},
             Case{QStringLiteral("Љубовија, Њива, Џеп"), "Ljubovija, Njiva, Dzep"},
             Case{QStringLiteral("ЉУБОВИЈА ЏЕП Њ. ПАЉ"), "LJUBOVIJA DZEP Nj. PALJ"}, // a lone capital: Nj.
             Case{QStringLiteral("абвгдђежзијклљмнњопрстћуфхцчџш"), "abvgddezzijklljmnnjoprstcufhccdzs"},
             Case{QStringLiteral("АБВГДЂЕЖЗИЈКЛЉМНЊОПРСТЋУФХЦЧЏШ"), "ABVGDDEZZIJKLLJMNNJOPRSTCUFHCCDZS"},
             Case{QStringLiteral("Ыё"), "??"}, // not Serbian: nothing near in the code page
         })
        EXPECT_EQ(reports::toCp850(c.in), c.out) << c.in.toStdString();
}

#ifndef _WIN32
// The program's own table of the code page against the system's converter: every byte of the
// upper half comes back as itself.
TEST(EscpCp850, TheTableAgreesWithTheSystemConverterOnEveryUpperByte) {
    iconv_t cd = iconv_open("UTF-8", "CP850");
    ASSERT_NE(cd, reinterpret_cast<iconv_t>(-1));
    for (int b = 0x80; b <= 0xFF; ++b) {
        char in[1] = {static_cast<char>(b)}, out[8];
        char *inPtr = in, *outPtr = out;
        size_t inLeft = 1, outLeft = sizeof(out);
        ASSERT_NE(iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft), static_cast<size_t>(-1)) << b;
        const QString ch = QString::fromUtf8(out, outPtr - out);
        EXPECT_EQ(reports::toCp850(ch), QByteArray(1, static_cast<char>(b))) << b;
    }
    iconv_close(cd);
}
#endif

TEST(EscpNalog, TheDefaultPurposeAndACyrillicFirmPrintInLatinLetters) {
    TNalogVirman n = order(0, 0);
    n.svrha = platform::Options::defaultSvrhaPl(); // its sixth letter is a Cyrillic А
    n.firma = QStringLiteral("Љубица Ђорђевић Пр");
    const QList<QByteArray> l = lines(reports::nalogBytes(n, kSrLatn));
    EXPECT_EQ(l[6], "NAPLATA CEKOVA GRADANA");
    // Lj takes two columns, and the account still starts at column 50.
    EXPECT_EQ(l[11], "Ljubica Dordevic Pr" + QByteArray(31, ' ') + "160-0000000054321-89");
}

TEST(EscpNalog, TwoOrdersMatchTheReferenceBytes) {
    QFile ref(QStringLiteral(QT_TESTCASE_SOURCEDIR "/data/nalozi-L3-R5.prn"));
    ASSERT_TRUE(ref.open(QIODevice::ReadOnly));
    const QByteArray bytes =
        reports::nalogBytes(order(3, 5), kSrLatn) + reports::nalogBytes(secondOrder(3, 5), kSrLatn);
    EXPECT_EQ(bytes, ref.readAll());
    EXPECT_TRUE(bytes.contains("=1.234.567,50"));
}

TEST(EscpNalog, ColumnsCountLettersNotBytes) {
    for (const QString& place : {QStringLiteral("Čačak"), QStringLiteral("Cacak")}) {
        TNalogVirman n = order(0, 0);
        n.bmesto = place;
        const QList<QByteArray> l = lines(reports::nalogBytes(n, kSrLatn));
        EXPECT_EQ(l[2], "Cacak" + QByteArray(38, ' ') + "283    RSD     =1.234.567,50");
        EXPECT_EQ(l[5].indexOf("205-0000000012345-67"), 50);
        EXPECT_EQ(l[11].indexOf("160-0000000054321-89"), 50); // after "Durdevak d.o.o."
    }

    TNalogVirman n = order(2, 1);
    n.bmesto = QString(50, QLatin1Char('X')); // longer than R + 43: the code follows at once
    EXPECT_TRUE(
        lines(reports::nalogBytes(n, kSrLatn))[2].startsWith("  " + QByteArray(50, 'X') + "283    RSD"));
}

TEST(EscpNalog, DueDateOnlyAfterTheFirstOfJanuary2000) {
    struct Case {
        store::DateTime dospece;
        QByteArray tail;
    };
    for (const Case& c :
         {Case{0, "05.03.24." + QByteArray(10, ' ') + "\x0c"},
          Case{store::fromQDate(QDate(2000, 1, 1)), "05.03.24." + QByteArray(10, ' ') + "\x0c"},
          Case{store::fromQDate(QDate(2000, 1, 2)), QByteArray(10, ' ') + "02.01.00.\x0c"}}) {
        TNalogVirman n = order(0, 0);
        n.dospece = c.dospece;
        EXPECT_TRUE(reports::nalogBytes(n, kSrLatn).endsWith(c.tail)) << c.dospece;
    }
}

namespace {

struct RecordingPrinter : reports::RawPrinter {
    std::vector<std::pair<QString, QByteArray>> jobs;
    void printRaw(const QString& printer, const QString&, const QByteArray& data) override {
        jobs.emplace_back(printer, data);
    }
};

} // namespace

TEST(EscpNalog, EveryOrderItsCopiesBeforeTheNext) {
    std::vector<TNalogVirman> orders{order(0, 0), secondOrder(0, 0), order(1, 1)};
    orders[2].printer = QStringLiteral("Drugi");
    std::vector<QByteArray> expected;
    for (const TNalogVirman& n : orders)
        expected.insert(expected.end(), 2, reports::nalogBytes(n, kSrLatn));

    EXPECT_EQ(reports::nalogJobs(orders, 2, kSrLatn), expected);
    RecordingPrinter printer;
    reports::printNalozi(printer, orders, 2, kSrLatn);
    ASSERT_EQ(printer.jobs.size(), 6u);
    for (size_t i = 0; i < 6; ++i) {
        EXPECT_EQ(printer.jobs[i].second, expected[i]) << i;
        EXPECT_EQ(printer.jobs[i].first, orders[i / 2].printer) << i;
    }

    for (int copies : {0, -1}) {
        EXPECT_TRUE(reports::nalogJobs(orders, copies, kSrLatn).empty());
        RecordingPrinter none;
        reports::printNalozi(none, orders, copies, kSrLatn);
        EXPECT_TRUE(none.jobs.empty());
    }
}

// The orders through the system's own printing into a queue without a driver, as the program
// prints them: CUPS on Linux, the Windows spooler (under Wine, which hands its jobs to CUPS) on
// Windows. Each job must reach the printer as the bytes above, on both. The queue and the folder
// its device writes the jobs to come from scripts/private-cups.sh; without it the test is skipped.
TEST(EscpQueue, TheJobsReachTheSystemPrinterByteForByte) {
    const QString queue = qEnvironmentVariable("KVARTON_RAW_QUEUE");
    const QString jobsDir = testing_support::fromHostPath(qEnvironmentVariable("KVARTON_RAW_JOBS"));
    if (queue.isEmpty() || jobsDir.isEmpty())
        GTEST_SKIP() << "no private print queue (run through scripts/private-cups.sh)";
    std::vector<TNalogVirman> orders{order(3, 5), secondOrder(3, 5)};
    for (TNalogVirman& n : orders)
        n.printer = queue;
    reports::SystemRawPrinter printer;
    reports::printNalozi(printer, orders, 2, kSrLatn);

    const std::vector<QByteArray> expected = reports::nalogJobs(orders, 2, kSrLatn);
    ASSERT_EQ(expected.size(), 4u);
    QDir dir(jobsDir);
    QElapsedTimer waited;
    waited.start();
    while (dir.entryList({QStringLiteral("job-???")}, QDir::Files).size() < 4 && waited.elapsed() < 30000)
        QThread::msleep(50);
    const QStringList names = dir.entryList({QStringLiteral("job-???")}, QDir::Files, QDir::Name);
    ASSERT_EQ(names.size(), 4) << names.join(' ').toStdString();
    QByteArray firstCopies;
    for (int i = 0; i < 4; ++i) {
        QFile job(dir.filePath(names[i]));
        ASSERT_TRUE(job.open(QIODevice::ReadOnly)) << names[i].toStdString();
        const QByteArray bytes = job.readAll();
        EXPECT_EQ(bytes, expected[static_cast<size_t>(i)]) << names[i].toStdString();
        if (i % 2 == 0)
            firstCopies += bytes;
    }
    QFile ref(QStringLiteral(QT_TESTCASE_SOURCEDIR "/data/nalozi-L3-R5.prn"));
    ASSERT_TRUE(ref.open(QIODevice::ReadOnly));
    EXPECT_EQ(firstCopies, ref.readAll()); // the same reference bytes on both systems
}
