#include "platform/options.h"

#include <gtest/gtest.h>

using platform::IniFile;
using platform::Options;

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
