#include "app/pocetna.h"
#include "platform/options.h"
#include "platform/platform.h"
#include "support/diskfaults.h"
#include "support/fixture.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QScreen>
#include <QTemporaryDir>
#include <climits>
#include <csignal>
#include <functional>
#include <gtest/gtest.h>
#ifndef _WIN32
#include <sys/resource.h>
#endif

using platform::IniFile;
using platform::Options;

namespace {

QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

std::string text(const QRect& r) {
    return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height()).toStdString();
}

} // namespace

TEST(Options, DefaultsOfAFirstStart) {
    const Options o = platform::readOptions(IniFile::parse(QByteArray()));
    EXPECT_EQ(o.IdFirmeDef, -1);
    EXPECT_EQ(o.DashboardFirmaId, -1);
    EXPECT_EQ(o.IdJediniceDef, 1);
    EXPECT_EQ(o.idBankaPMDef, 0);
    EXPECT_EQ(o.Height, 600);
    EXPECT_EQ(o.Width, 840);
    EXPECT_EQ(o.BrKopija, 2);
    EXPECT_TRUE(o.AutoFil);
    EXPECT_FALSE(o.WS);
    EXPECT_EQ(o.CekLimitMax, 5000);
    EXPECT_EQ(o.CekLimitMin, 500);
    EXPECT_EQ(o.Printer, 0);
    EXPECT_EQ(o.PrinterVir, 0);
    EXPECT_EQ(o.PrinterVirTip, 1);
    EXPECT_TRUE(o.BrSpecUPozivu);
    EXPECT_FALSE(o.OznakaUPozivu);
    EXPECT_TRUE(o.KorekcijaDRealizacije);
    EXPECT_FALSE(o.ProveraBanke);
    EXPECT_TRUE(o.GrupisanjeSpec);
    EXPECT_EQ(o.DesnaMarigina, 0);
    EXPECT_EQ(o.LevaMarigina, 0);
    EXPECT_EQ(o.Papir, 0);
    EXPECT_EQ(o.MaxBkpBaza, 20);
    EXPECT_EQ(o.DaniUpozorenja, 7);
    // 25 bytes, the sixth letter the Cyrillic А (D0 90).
    EXPECT_EQ(o.SvrhaPl.toUtf8(), QByteArray("NAPLAT\xD0\x90 \xC4\x8C" "EKOVA GRA\xC4\x90" "ANA"));
    EXPECT_EQ(o.SvrhaPl.toUtf8().size(), 25);
}

TEST(Options, ValuesAsTheFileHasThem) {
    struct Case {
        const char* line;
        std::function<void(const Options&)> check;
    };
    const std::vector<Case> cases = {
        {"[Opcije]\nDaniUpozorenja=0", [](const Options& o) { EXPECT_EQ(o.DaniUpozorenja, 7); }},
        {"[Opcije]\nDaniUpozorenja=-3", [](const Options& o) { EXPECT_EQ(o.DaniUpozorenja, 7); }},
        {"[Opcije]\nDaniUpozorenja=1", [](const Options& o) { EXPECT_EQ(o.DaniUpozorenja, 1); }},
        {"[Opcije]\nMaxBkpBaza=pet", [](const Options& o) { EXPECT_EQ(o.MaxBkpBaza, 20); }},
        {"[Opcije]\nCekLimitMax=12,5", [](const Options& o) { EXPECT_EQ(o.CekLimitMax, 12.5); }},
        {"[Opcije]\nCekLimitMax=12.5", [](const Options& o) { EXPECT_EQ(o.CekLimitMax, 12.5); }},
        {"[Opcije]\nCekLimitMin=abc", [](const Options& o) { EXPECT_EQ(o.CekLimitMin, 500); }},
        {"[Opcije]\nProveraBanke=1", [](const Options& o) { EXPECT_TRUE(o.ProveraBanke); }},
        {"[Opcije]\nProveraBanke=10", [](const Options& o) { EXPECT_TRUE(o.ProveraBanke); }},
        {"[Opcije]\nGrupisanjeSpec=true", [](const Options& o) { EXPECT_FALSE(o.GrupisanjeSpec); }},
        {"[Opcije]\nGrupisanjeSpec=0", [](const Options& o) { EXPECT_FALSE(o.GrupisanjeSpec); }},
        {"[Opcije]\nGrupisanjeSpec=", [](const Options& o) { EXPECT_TRUE(o.GrupisanjeSpec); }},
        {"[Program]\nWS=1\r\nWidth=1000\r\n", [](const Options& o) {
             EXPECT_TRUE(o.WS);
             EXPECT_EQ(o.Width, 1000);
         }},
        {"[Program]\nActivePage=3", [](const Options& o) { EXPECT_EQ(o.ActivePage, 0); }},
        {"[Opcije]\nSvrhaPl=a=b; \"c\", d", [](const Options& o) { EXPECT_EQ(o.SvrhaPl, "a=b; \"c\", d"); }},
        {"[Program]\nCekLimitMax=1", [](const Options& o) { EXPECT_EQ(o.CekLimitMax, 5000); }},
        // A window size no screen has is the default; a large real one is kept (the window fits it
        // to its screen).
        {"[Program]\nWidth=2000000000\nHeight=2000000000", [](const Options& o) {
             EXPECT_EQ(o.Width, 840);
             EXPECT_EQ(o.Height, 600);
         }},
        {"[Program]\nWidth=2e9\nHeight=99999999999", [](const Options& o) {
             EXPECT_EQ(o.Width, 840);
             EXPECT_EQ(o.Height, 600);
         }},
        {"[Program]\nWidth=0\nHeight=-600", [](const Options& o) {
             EXPECT_EQ(o.Width, 840);
             EXPECT_EQ(o.Height, 600);
         }},
        {"[Program]\nWidth=3840\nHeight=2100", [](const Options& o) {
             EXPECT_EQ(o.Width, 3840);
             EXPECT_EQ(o.Height, 2100);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        c.check(platform::readOptions(IniFile::parse(c.line)));
    }
}

TEST(Options, WrittenInOrderAndReadBackByteForByte) {
    Options o;
    o.SvrhaPl = QStringLiteral("  Naplata, \"čekova\"; [x] = ĐŽ ");
    o.CekLimitMax = 12345.75;
    o.DesnaMarigina = 3;
    o.IdFirmeDef = 42;
    IniFile ini;
    const QLocale sr(QLocale::Serbian, QLocale::LatinScript, QLocale::Serbia);
    platform::writeOptions(ini, o, sr);
    const QByteArray text = ini.serialize();
    EXPECT_TRUE(text.startsWith("[Program]\r\nActivePage=0\r\nIdFirmeDef=42\r\nDashboardFirmaId=-1\r\n"
                                "IdJediniceDef=1\r\nidBankaPMDef=0\r\nWidth=840\r\nHeight=600\r\nBrKopija=2\r\n"
                                "AutoFil=1\r\nWS=0\r\n\r\n[Opcije]\r\nCekLimitMax=12345,75\r\nCekLimitMin=500\r\n"
                                "Printer=0\r\nPrinterVir=0\r\nPrinterVirTip=1\r\nPapir=0\r\n"))
        << text.toStdString();
    EXPECT_TRUE(text.endsWith("DesnaMarigina=3\r\nLevaMarigina=0\r\nMaxBkpBaza=20\r\nDaniUpozorenja=7\r\n"));

    const Options back = platform::readOptions(IniFile::parse(text));
    EXPECT_EQ(back.SvrhaPl, o.SvrhaPl);
    EXPECT_EQ(back.CekLimitMax, 12345.75);
    EXPECT_EQ(back.IdFirmeDef, 42);

    // The default purpose, Cyrillic letter included, survives a file.
    IniFile fresh;
    platform::writeOptions(fresh, Options(), QLocale::c());
    EXPECT_TRUE(fresh.serialize().contains("SvrhaPl=NAPLAT\xD0\x90 \xC4\x8C"));
    EXPECT_EQ(platform::readOptions(IniFile::parse(fresh.serialize())).SvrhaPl, Options::defaultSvrhaPl());
}

TEST(Options, RewritingWritesTheProgramsOrderAndKeepsForeignKeysAfterTheKnownOnes) {
    IniFile ini = IniFile::parse("\xEF\xBB\xBF; komentar\r\n[opcije]\r\nNepoznat=x\r\nDaniUpozorenja=3\r\nMaxBkpBaza=5\r\n"
                                 "CekLimitMax=1\r\n[Drugo]\r\nk=v\r\n[Program]\r\nWS=1\r\nStaro=y\r\nActivePage=2\r\n");
    Options o;
    o.MaxBkpBaza = 9;
    platform::writeOptions(ini, o, QLocale::c());
    const QByteArray text = ini.serialize();
    EXPECT_TRUE(text.startsWith("; komentar\r\n\r\n[Program]\r\nActivePage=0\r\nIdFirmeDef=-1\r\n")) << text.toStdString();
    EXPECT_TRUE(text.contains("AutoFil=1\r\nWS=0\r\nStaro=y\r\n\r\n[opcije]\r\nCekLimitMax=5000\r\nCekLimitMin=500\r\n"))
        << text.toStdString();
    EXPECT_TRUE(text.contains("MaxBkpBaza=9\r\nDaniUpozorenja=7\r\nNepoznat=x\r\n\r\n[Drugo]\r\nk=v\r\n"))
        << text.toStdString();
    EXPECT_EQ(text.count("MaxBkpBaza="), 1);
    EXPECT_EQ(text.count("ActivePage="), 1);

    // Written twice, the file stays the same.
    IniFile again = IniFile::parse(text);
    platform::writeOptions(again, o, QLocale::c());
    EXPECT_EQ(again.serialize(), text);
}

TEST(Options, DecimalsArePlainNumbersWithTheRegionalSeparator) {
    const QLocale sr(QLocale::Serbian, QLocale::LatinScript, QLocale::Serbia);
    struct Case {
        double value;
        const char* serbian;
        const char* c;
    };
    for (const Case& c : {Case{100000, "100000", "100000"}, Case{1000000, "1000000", "1000000"},
                          Case{0.5, "0,5", "0.5"}, Case{1234567.89, "1234567,89", "1234567.89"},
                          Case{5000, "5000", "5000"}, Case{3.5, "3,5", "3.5"}, Case{-12.25, "-12,25", "-12.25"},
                          Case{1e15, "1000000000000000", "1000000000000000"}}) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(platform::formatDecimal(c.value, sr), c.serbian);
        EXPECT_EQ(platform::formatDecimal(c.value, QLocale::c()), c.c);
        for (const QLocale& locale : {sr, QLocale::c()}) {
            Options o;
            o.CekLimitMax = c.value;
            o.LevaMarigina = c.value;
            IniFile ini;
            platform::writeOptions(ini, o, locale);
            const Options back = platform::readOptions(IniFile::parse(ini.serialize()));
            EXPECT_EQ(back.CekLimitMax, c.value);
            EXPECT_EQ(back.LevaMarigina, c.value);
        }
    }
}

#ifndef _WIN32 // a file size limit stands in for a full disk: Linux only
// A full disk at exit must not cost a firm its options (its limits and payment purpose) to the
// defaults: the file stays byte for byte as it was, and save says it failed; whether nothing at
// all or only a part of the new file fits.
TEST(Options, AFullDiskLeavesTheFileAsItWas) {
    QTemporaryDir dir;
    const QString path = dir.filePath("Opcije.ini");
    const QByteArray good = "[Opcije]\r\nCekLimitMax=250000\r\nSvrhaPl=Naplata čekova firme\r\n";
    writeFile(path, good);
    IniFile ini = IniFile::load(path);
    platform::writeOptions(ini, platform::readOptions(ini));
    ASSERT_GT(ini.serialize().size(), 200);

    for (rlim_t limit : {rlim_t(0), rlim_t(100)}) {
        SCOPED_TRACE(limit);
        bool saved = true;
        testing_support::withFileSizeLimit(static_cast<long long>(limit), [&] { saved = ini.save(path); });

        EXPECT_FALSE(saved);
        EXPECT_EQ(readAll(path), good);
        const QStringList files = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden);
        EXPECT_EQ(files.join(" ").toStdString(), "Opcije.ini"); // no temporary file left
    }

    // With room on the disk the same file is written.
    EXPECT_TRUE(ini.save(path));
    EXPECT_EQ(readAll(path), ini.serialize());
}
#endif

// The window's geometry on the screen's free area: a size saved on a larger monitor shrinks to
// this one, the window is centred and its corner (and so its title bar) is always on the screen.
TEST(WindowGeometry, FitsTheFreeAreaOfTheScreen) {
    const QSize minimum(840, 600);
    struct Case {
        const char* what;
        QSize wanted;
        QRect area;
        QRect expected;
    };
    const Case cases[] = {
        {"saved on a 4K monitor, opened on 1366x900 with a task bar",
         {3840, 2100},
         {0, 0, 1366, 860},
         {0, 0, 1366, 860}},
        {"absurd", {20000, 20000}, {0, 0, 1366, 860}, {0, 0, 1366, 860}},
        {"the largest int", {INT_MAX, INT_MAX}, {0, 0, 1920, 1040}, {0, 0, 1920, 1040}},
        {"smaller than the area: centred", {1000, 700}, {0, 0, 1366, 860}, {183, 80, 1000, 700}},
        {"below the minimum", {300, 200}, {0, 0, 1366, 860}, {263, 130, 840, 600}},
        {"a monitor right of the primary one, task bar on top",
         {1000, 700},
         {1920, 40, 1280, 984},
         {2060, 182, 1000, 700}},
        {"a monitor left of the primary one",
         {3840, 2100},
         {-1280, -200, 1280, 1024},
         {-1280, -200, 1280, 1024}},
        {"a screen smaller than the minimum", {840, 600}, {0, 0, 800, 600}, {0, 0, 840, 600}},
        {"the same with a task bar on the left", {3840, 2100}, {60, 0, 740, 600}, {60, 0, 840, 600}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QRect fit = platform::fitWindow(c.wanted, minimum, c.area);
        EXPECT_EQ(text(fit), text(c.expected));
        EXPECT_TRUE(c.area.contains(fit.topLeft()));
    }

    // A size of 2e9 in the file is read as the default and opens centred.
    const Options o =
        platform::readOptions(IniFile::parse("[Program]\r\nWidth=2000000000\r\nHeight=2000000000\r\n"));
    EXPECT_EQ(text(platform::fitWindow(QSize(o.Width, o.Height), minimum, {0, 0, 1366, 860})),
              "263,130 840x600");
}

// Through the main window: a size saved on a larger monitor opens within the test screen (whose
// 800 pixels of width are less than the window's minimum of 840: there the minimum, from the
// screen's left edge), and that size is what is written back at exit.
TEST(WindowGeometry, TheMainWindowOpensOnTheScreen) {
    const QScreen* screen = QGuiApplication::primaryScreen();
    ASSERT_NE(screen, nullptr);
    const QRect area = screen->availableGeometry();
    testing_support::MainWindowFixture f;
    writeFile(f.app.dir().options(), "[Program]\r\nWidth=3840\r\nHeight=2100\r\n");
    f.window.reset();
    f.window = std::make_unique<app::TPocetna>(f.app.dir(), f.ui, f.printers);
    ASSERT_TRUE(f.w().startup());
    const QSize size = f.w().size();
    EXPECT_LE(size.width(), std::max(area.width(), 840));
    EXPECT_LE(size.height(), std::max(area.height(), 600));
    EXPECT_TRUE(area.contains(f.w().pos())) << f.w().pos().x() << "," << f.w().pos().y();

    f.w().Shutdown();
    const Options back = platform::readOptions(IniFile::load(f.app.dir().options()));
    EXPECT_EQ(QSize(back.Width, back.Height), size);
}

// [Kolone]: the widths the person dragged, per list and column. A key or width that cannot be
// used is left out (its column keeps the program's width), and the section written back holds
// just the widths remembered, after the program's own sections and before the others.
TEST(Options, ColumnWidthsReadBackAndBrokenOnesAreLeftOut) {
    const Options o = platform::readOptions(IniFile::parse(
        "[Kolone]\r\nListaCekovi.3=250\r\nListaCekovi.5=abc\r\nListaCekovi.6=0\r\nListaCekovi.7=5001\r\n"
        "ListaCekovi.8=5000\r\nListaCekovi.9=-40\r\nListaCekovi.x=100\r\nListaCekovi.-1=100\r\n.2=50\r\n"
        "ListaCekovi=100\r\nListaBanke.1= 300 \r\nDash.Lista.1=1\r\nListaFirme.2=12.5\r\nListaFirme.3=\r\n"));
    const platform::ColumnWidths expected = {
        {"Dash.Lista", {{1, 1}}}, {"ListaBanke", {{1, 300}}}, {"ListaCekovi", {{3, 250}, {8, 5000}}}};
    EXPECT_EQ(o.Kolone, expected);
    EXPECT_TRUE(platform::readOptions(IniFile::parse("")).Kolone.empty());

    IniFile ini = IniFile::parse("[Tuđe]\r\nx=1\r\n[Kolone]\r\nListaCekovi.5=abc\r\nStara.1=10\r\n[Program]\r\nWidth=900\r\n");
    platform::writeOptions(ini, o);
    const QByteArray bytes = ini.serialize();
    EXPECT_TRUE(bytes.contains("\r\n[Kolone]\r\nDash.Lista.1=1\r\nListaBanke.1=300\r\nListaCekovi.3=250\r\n"
                               "ListaCekovi.8=5000\r\n\r\n[Tuđe]\r\n"))
        << bytes.toStdString();
    EXPECT_FALSE(bytes.contains("abc"));
    EXPECT_FALSE(bytes.contains("Stara"));
    EXPECT_EQ(platform::readOptions(IniFile::parse(bytes)).Kolone, expected);

    // Nothing remembered: no section.
    IniFile none = IniFile::parse("[Kolone]\r\nListaCekovi.3=250\r\n");
    platform::writeOptions(none, platform::readOptions(IniFile::parse("")));
    EXPECT_FALSE(none.serialize().contains("Kolone"));
}
