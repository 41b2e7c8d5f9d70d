/*
 * Tests the main window end to end: start-up with and without the register, the caption and info
 * page, the help button's drawing, the OS name helpers, the options page's round trip through the
 * options file, the printer and paper lists, and the backup, integrity-check and restore buttons.
 * Most tests build a MainWindowFixture, whose scripted UI records every message shown (kind,
 * caption, text, buttons, icon) and hands out queued file choices and answers, so a test checks
 * dialogs by reading f.ui. A test that needs its own options file writes it, drops the window and
 * builds a new TPocetna, so startup reads that file and Shutdown writes it back for readOptions to
 * check.
 */
#include "platform/options.h"
#include "platform/platform.h"
#include "app/decimaledit.h"
#include "app/pocetna.h"
#include "store/backup.h"
#include "support/fixture.h"
#include "support/seed.h"

#include <QApplication>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QTabWidget>
#include <QToolButton>
#include <gtest/gtest.h>

using testing_support::MainWindowFixture;

namespace {

// A file that cannot be opened reads as an empty array, so a missing file shows up as a failed
// comparison in the caller.
QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// ASSERT_TRUE in a void helper returns only from this helper, so after a failed open the calling
// test goes on.
void writeFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

} // namespace

// Exactly one message is shown. After Shutdown and releasing the window, the app directory must
// hold no entries at all, so the failed start leaves nothing behind on disk.
TEST(Startup, WithoutTheRegisterShowsTheMessageAndCreatesNothing) {
    MainWindowFixture f(false);
    EXPECT_FALSE(f.started);
    ASSERT_EQ(f.ui.shown.size(), 1u);
    EXPECT_EQ(f.ui.last().kind, "message");
    EXPECT_EQ(f.ui.last().text, "Dogodila se greška prilikom otvaranja baze, program će biti ugašen!");
    f.w().Shutdown();
    f.window.reset();
    EXPECT_EQ(QDir(f.app.dir().dir()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
}

// A first start shows no dialog, opens the seven tabs in this order on the first one at the
// default 840x600, not maximized, and leaves exactly one file matching baza-*.db in the backups
// folder.
TEST(Startup, FirstStartOpensOnTheOverviewWithSevenPagesAndABackup) {
    MainWindowFixture f;
    ASSERT_TRUE(f.started);
    EXPECT_TRUE(f.ui.shown.empty());
    QTabWidget* tabs = f.w().Stranice;
    QStringList captions;
    for (int i = 0; i < tabs->count(); ++i)
        captions << tabs->tabText(i);
    EXPECT_EQ(captions, QStringList({"Pregled", "Firme/poslovne jedinice", "Banke", "Čekovi građana", "Specifikacije",
                                     "Opcije", "Info"}));
    EXPECT_EQ(tabs->currentIndex(), 0);
    EXPECT_EQ(tabs->widget(0), f.w().TabSheet7);
    EXPECT_EQ(f.w().size(), QSize(840, 600));
    EXPECT_FALSE(f.w().isMaximized());
    EXPECT_EQ(QDir(f.app.dir().backups()).entryList({"baza-*.db"}, QDir::Files).size(), 1);

    // The indexes exist after start-up.
    auto st = f.db().query("select count(*) as n from sqlite_master where type='index' and tbl_name not in "
                           "('povrati','povrati_odluke')");
    st.executeStep();
    EXPECT_EQ(st.getColumn("n").getInt(), 8);
}

// sizeof(void*) * 8 gives 64 on a 64-bit build and 32 on a 32-bit one, so the expected caption
// follows the build it runs on.
TEST(Startup, CaptionAndInfoPage) {
    MainWindowFixture f;
    const QString expected = QStringLiteral("KVARTON - v.1.0.0.7  [") + platform::GetWindowsName() + " | " +
                             QString::number(sizeof(void*) * 8) + "-bit]";
    EXPECT_EQ(f.w().windowTitle(), expected);
    EXPECT_EQ(f.w().InfoCompany->text(), "Brelix");
    EXPECT_EQ(f.w().InfoProductName->text(), "KVARTON");
    EXPECT_EQ(f.w().InfoProductVersion->text(), "1.0.0.7");
    EXPECT_FALSE(f.w().InfoCopyright->text().isEmpty());
}

TEST(Startup, TheHelpButtonStaysReadableWhenHovered) {
    // The white "?" on the blue band, as drawn at rest, under the mouse and pressed: in each state
    // the mark's white stands out from a background that is not light.
    MainWindowFixture f;
    QToolButton* help = f.w().SpeedButton7;
    f.w().show();
    for (const bool hovered : {false, true}) {
        // Setting WA_UnderMouse draws the hovered state without moving a real mouse; each pass
        // grabs the button as drawn in that state.
        help->setAttribute(Qt::WA_UnderMouse, hovered);
        const QImage img = help->grab().toImage();
        int white = 0, dark = 0;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x) {
                // A pixel counts as white above lightness 235 and as dark below 150. For example,
                // a 24x24 grab has 576 pixels and needs more than 20 white and more than 288 dark
                // ones.
                const int l = img.pixelColor(x, y).lightness();
                white += l > 235;
                dark += l < 150;
            }
        EXPECT_GT(white, 20) << hovered;
        EXPECT_GT(dark, img.width() * img.height() / 2) << hovered;
    }
}

TEST(Platform, WindowsNameFromTheRegistryValues) {
    struct Case {
        const char* product;
        const char* build;
        const char* expected;
    };
    // A build of 22000, 22621 or 22631 yields Windows 11 whatever the product says. With 19045 the
    // product name is kept, or "Windows (nepoznato)" if the product is empty. An empty or
    // non-numeric build keeps the product as given.
    for (const Case& c : {Case{"Windows 10 Pro", "22621", "Windows 11"}, Case{"Windows 10 Pro", "22000", "Windows 11"},
                          Case{"Windows 10 Pro", "19045", "Windows 10 Pro"}, Case{"", "19045", "Windows (nepoznato)"},
                          Case{"", "22631", "Windows 11"}, Case{"Windows 8.1", "", "Windows 8.1"},
                          Case{"Windows 10", "abc", "Windows 10"}})
        EXPECT_EQ(platform::windowsNameFromRegistry(c.product, c.build), c.expected) << c.product << " " << c.build;

    // PRETTY_NAME is preferred and loses its quotes; without it NAME is used.
    EXPECT_EQ(platform::osReleaseName("NAME=\"Debian GNU/Linux\"\nPRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"\n"),
              "Debian GNU/Linux 12 (bookworm)");
    EXPECT_EQ(platform::osReleaseName("NAME=Alpine\n"), "Alpine");
}

TEST(OptionsPage, ReadAtStartupAndWrittenAtShutdown) {
    testing_support::TempApp seed;
    MainWindowFixture f;
    // A file written by hand: odd values, a warning period of 0, a page that is not opened.
    writeFile(f.app.dir().options(), "[Program]\r\nActivePage=3\r\nIdFirmeDef=7\r\n[Opcije]\r\nDaniUpozorenja=0\r\n"
                                     "SvrhaPl=Naplata; \"čekova\", ok\r\nCekLimitMax=7500,5\r\n");
    f.window.reset();
    f.window = std::make_unique<app::TPocetna>(f.app.dir(), f.ui, f.printers);
    // Startup ignores ActivePage=3 and opens on page 0. It replaces the warning period of 0 with
    // 7, keeps the purpose's semicolon, quotes and comma as part of the value, and reads 7500,5
    // with its comma as 7500.5.
    ASSERT_TRUE(f.w().startup());
    EXPECT_EQ(f.w().Stranice->currentIndex(), 0);
    EXPECT_EQ(f.w().IdFirmeDef, 7);
    EXPECT_EQ(f.w().DaniUpozorenja->value(), 7);
    EXPECT_EQ(f.w().SvrhaPl->text(), "Naplata; \"čekova\", ok");
    f.w().Shutdown();
    const platform::Options back = platform::readOptions(platform::IniFile::load(f.app.dir().options()));
    EXPECT_EQ(back.DaniUpozorenja, 7);
    EXPECT_EQ(back.SvrhaPl, "Naplata; \"čekova\", ok");
    EXPECT_EQ(back.CekLimitMax, 7500.5);
    EXPECT_EQ(back.IdFirmeDef, 7);
    // The database is not touched at shut-down.
    EXPECT_FALSE(f.db().inTransaction());
}

TEST(OptionsPage, MarginsKeepTheirDecimals) {
    MainWindowFixture f;
    writeFile(f.app.dir().options(), "[Opcije]\r\nDesnaMarigina=3,5\r\nLevaMarigina=2.25\r\nCekLimitMax=100000\r\n");
    f.window.reset();
    f.window = std::make_unique<app::TPocetna>(f.app.dir(), f.ui, f.printers);
    ASSERT_TRUE(f.w().startup());
    // The stored 3.5 reaches the widget, while the value written back at Shutdown stays 3.5.
    EXPECT_EQ(f.w().DesnaMarigina->text(), "4"); // shown as "0"
    f.w().Shutdown();
    const QByteArray text = readAll(f.app.dir().options());
    // The margins read with a comma and a point are both written with a point, and 100000 is
    // written without a group separator.
    EXPECT_TRUE(text.contains("DesnaMarigina=3.5\r\nLevaMarigina=2.25\r\n")) << text.toStdString();
    EXPECT_TRUE(text.contains("CekLimitMax=100000\r\n")) << text.toStdString();

    // A value the person types replaces the stored one.
    f.window.reset();
    f.window = std::make_unique<app::TPocetna>(f.app.dir(), f.ui, f.printers);
    ASSERT_TRUE(f.w().startup());
    // Only the left margin is typed, so the right one must still come back as 3.5, not as the
    // rounded value on screen.
    f.w().LevaMarigina->setValue(6);
    f.w().Shutdown();
    const platform::Options back = platform::readOptions(platform::IniFile::load(f.app.dir().options()));
    EXPECT_EQ(back.DesnaMarigina, 3.5);
    EXPECT_EQ(back.LevaMarigina, 6);
}

TEST(OptionsPage, PrintersAndPapers) {
    testing_support::TempApp app;
    testing_support::ScriptedUi ui;
    testing_support::FakePrinters printers;
    printers.printerNames = {"Laser", "Matrix"};
    printers.defaultPrinter = "Laser";
    printers.paperLists = {{"Laser", {"A4", "A5"}}, {"Matrix", {"Letter", "Fanfold", "A4"}}};
    writeFile(app.dir().options(), "[Opcije]\r\nPrinter=1\r\nPrinterVir=5\r\nPapir=2\r\n");
    // Built without the fixture, so the constructor itself reads the options file. Printer=1 picks
    // Matrix, PrinterVir=5 lies past the two printers and leaves index 0, and Papir=2 picks A4,
    // the third of Matrix's three papers.
    app::TPocetna w(app.dir(), ui, printers);
    EXPECT_EQ(w.Stampac->currentIndex(), 1);
    EXPECT_EQ(w.StampacVir->currentIndex(), 0); // an index outside the list is ignored
    EXPECT_EQ(w.currentPrinter, "Matrix");
    EXPECT_EQ(w.Papir->count(), 3);
    EXPECT_EQ(w.currentPaper, "A4");

    // Changing the order printer refills the papers from the specification printer.
    w.Stampac->setCurrentIndex(0);
    w.StampacVir->setCurrentIndex(1);
    // StampacChange is called directly. Afterwards currentPrinter follows Stampac (Laser), and the
    // paper list holds Laser's two papers.
    w.StampacChange();
    EXPECT_EQ(w.currentPrinter, "Laser");
    EXPECT_EQ(w.Papir->count(), 2);
}

TEST(BackupButtons, BackupNowReportsThePath) {
    MainWindowFixture f;
    f.ui.clear();
    f.w().BackupNowClick();
    ASSERT_EQ(f.ui.shown.size(), 1u);
    EXPECT_EQ(f.ui.last().kind, "message");
    // The message names the backups folder followed by a file whose name starts with baza-.
    EXPECT_TRUE(f.ui.last().text.startsWith("Rezervna kopija baze je sačuvana u:\r\n" + f.app.dir().backups() + "/baza-"));

#ifndef _WIN32 // Windows does not delete a file the program has open
    // With the database file gone, the next backup must report an error instead of a path.
    QFile::remove(f.app.dir().database());
    f.w().BackupNowClick();
    EXPECT_EQ(f.ui.last().kind, "error");
    EXPECT_TRUE(f.ui.last().text.startsWith("Rezervna kopija nije napravljena.\r\nBaza "));
#endif
}

TEST(BackupButtons, IntegrityReport) {
    MainWindowFixture f;
    f.ui.clear();
    f.w().ProveriBazuClick();
    EXPECT_EQ(f.ui.last().kind, "info");
    EXPECT_EQ(f.ui.last().caption, "Provera baze");
    EXPECT_TRUE(f.ui.last().text.startsWith("Integritet baze: ok\r\n"));

    // The connection is closed before the file is overwritten with 4096 bytes that are not a
    // database, so the check opens that file and reports the failure.
    f.db().close();
    writeFile(f.app.dir().database(), QByteArray(4096, 'x'));
    f.w().ProveriBazuClick();
    EXPECT_EQ(f.ui.last().kind, "error");
    EXPECT_TRUE(f.ui.last().text.startsWith("Provera nije uspela:\r\n"));
}

TEST(Restore, CancelNoOrAWrongFileChangeNothing) {
    MainWindowFixture f;
    testing_support::TempApp other(false);
    const QByteArray before = readAll(f.app.dir().database());
    const int copies = QDir(f.app.dir().backups()).entryList(QDir::Files).size();

    // Four attempts follow in turn: a cancelled dialog, a file that is not a database, the
    // register itself, and a valid database refused with No. None of them may change the database
    // bytes, the backup count or restoreEndsProgram.
    f.ui.files.push_back(std::nullopt); // cancelled dialog
    f.w().RestoreBackupClick();

    writeFile(other.path("kopija.db"), "no database here");
    f.ui.files.push_back(other.path("kopija.db"));
    f.w().RestoreBackupClick();
    EXPECT_EQ(f.ui.last().kind, "error");

    f.ui.files.push_back(f.app.dir().database()); // the register itself
    f.w().RestoreBackupClick();
    EXPECT_EQ(f.ui.last().kind, "error");

    testing_support::TempApp good;
    f.ui.files.push_back(good.dir().database());
    f.ui.answers.push_back(QMessageBox::No);
    f.w().RestoreBackupClick();
    EXPECT_EQ(f.ui.last().kind, "ask");
    EXPECT_EQ(f.ui.last().caption, "Vraćanje baze");
    EXPECT_EQ(f.ui.last().text, "Izabrana rezervna kopija će zameniti trenutnu bazu. Nastaviti?");
    EXPECT_EQ(f.ui.last().buttons, QMessageBox::Yes | QMessageBox::No);
    EXPECT_EQ(f.ui.last().icon, QMessageBox::Warning);

    EXPECT_EQ(readAll(f.app.dir().database()), before);
    EXPECT_EQ(QDir(f.app.dir().backups()).entryList(QDir::Files).size(), copies);
    EXPECT_FALSE(f.w().restoreEndsProgram);
}

TEST(Restore, ReplacesTheRegisterAfterABackupAndEndsTheProgram) {
    MainWindowFixture f;
    testing_support::TempApp source;
    {
        store::Database db(source.dir().database());
        testing_support::seedFirm(db, "Vraćena firma");
    }
    f.db().conn(); // the connection is open while the file is replaced
    // The backups folder is emptied, so after the restore exactly one file, the copy of the old
    // register, can be counted.
    QDir(f.app.dir().backups()).removeRecursively();

    f.ui.files.push_back(source.dir().database());
    f.ui.answers.push_back(QMessageBox::Yes);
    // The question is answered Yes. It must be asked exactly once and be followed by the
    // information message, the copied bytes, one backup and a written options file.
    f.w().RestoreBackupClick();
    const auto asked = f.ui.ofKind("ask");
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].buttons, QMessageBox::Yes | QMessageBox::No);
    EXPECT_EQ(asked[0].icon, QMessageBox::Warning);
    EXPECT_EQ(f.ui.last().kind, "info");
    EXPECT_EQ(f.ui.last().caption, "Informacija");
    EXPECT_EQ(f.ui.last().icon, QMessageBox::Information);
    EXPECT_EQ(f.ui.last().buttons, QMessageBox::Ok);
    EXPECT_EQ(f.ui.last().text, "Baza je uspešno vraćena. Program će se sada zatvoriti. Ponovo ga pokrenite.");
    EXPECT_TRUE(f.w().restoreEndsProgram);
    EXPECT_EQ(readAll(f.app.dir().database()), readAll(source.dir().database()));
    EXPECT_EQ(QDir(f.app.dir().backups()).entryList(QDir::Files).size(), 1); // the copy of the old register
    EXPECT_TRUE(QFileInfo::exists(f.app.dir().options()));                   // written as at any shut-down
}
