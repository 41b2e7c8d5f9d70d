// The page "Pregled" and the checks at start-up, through the main window.
#include "app/duechart.h"
#include "app/pocetna.h"
#include "support/fixture.h"
#include "support/seed.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QRegularExpression>
#include <QStatusBar>
#include <QTreeWidget>
#include <QtCharts/QBarSet>
#include <QDir>
#include <gtest/gtest.h>

using namespace testing_support;

namespace {

// A register seeded before the window opens, so start-up sees it.
struct Started {
    TempApp app;
    ScriptedUi ui;
    FakePrinters printers;
    // The window is built only in start(), so each test can seed the database file first and have
    // start-up read that data.
    std::unique_ptr<app::TPocetna> w;
    // Captured once, so the seeded due dates and the dates the assertions expect share the same
    // day.
    QDate today = QDate::currentDate();
    void start() {
        w = std::make_unique<app::TPocetna>(app.dir(), ui, printers);
        ASSERT_TRUE(w->startup());
        // Start-up hands part of its checking to the background, so the test must wait for it to
        // finish before it counts ui.shown.
        w->waitForStartupCheck();
    }
    // topLevelItem returns null for a row that does not exist, so callers must ask only for rows
    // the list holds.
    QString cell(int row, int column) const { return w->DashLista->topLevelItem(row)->text(column); }
};

} // namespace

TEST(StartupChecks, TheDueWarningThenTheBackgroundCheckInItsOrder) {
    Started s;
    {
        // The seeding connection lives only inside this block, so it is gone before start() opens
        // the same file.
        store::Database db(s.app.dir().database());
        const int firm = seedFirm(db, "Prva");
        const int bank = seedBank(db, "Banka");
        // Overdue by one day, it alone gives the first sentence of the due warning, with 100.
        seedCheque(db, {.idFirme = firm, .idBanke = bank, .iznos = 100, .dospece = s.today.addDays(-1)});
        // Bank 77 was never seeded, so this cheque has no matching bank and the background check
        // reports it.
        seedCheque(db, {.idFirme = firm, .idBanke = 77, .iznos = 200, .dospece = s.today}); // its bank is gone
        // No cheque 9999 exists, so this return row has no cheque and the check reports it in a
        // box of its own.
        db.conn().exec("insert into povrati (id_ceka,datum) values (9999,45400)");         // its cheque is gone
    }
    s.start();
    // The due warning comes at once; the check's boxes when the background check ends.
    ASSERT_EQ(s.ui.shown.size(), 3u);
    EXPECT_EQ(s.ui.shown[0].kind, "warning");
    EXPECT_EQ(s.ui.shown[0].caption, "Upozorenje o dospeću");
    // The cheque due today makes up the second sentence, "1" due within the next seven days.
    EXPECT_TRUE(s.ui.shown[0].text.startsWith("Istekao je 1 nerealizovan ček u ukupnom iznosu 100.00 RSD."
                                              "\r\n\r\nU narednih 7 dana dospeva 1 "));
    EXPECT_EQ(s.ui.shown[1].kind, "warning");
    EXPECT_EQ(s.ui.shown[1].caption, "Provera baze");
    EXPECT_EQ(s.ui.shown[1].text, QStringLiteral("Automatska provera je pronašla zapise bez povezane firme ili "
                                                 "banke.\r\nOtvorite Opcije \u2192 Proveri bazu za detaljan izveštaj."));
    EXPECT_EQ(s.ui.shown[2].text, QStringLiteral("Automatska provera je pronašla zapise povrata bez postojećeg čeka."
                                                 "\r\nOtvorite Opcije \u2192 Proveri bazu za detaljan izveštaj."));
}

TEST(StartupChecks, ARegisterThatIsNotADatabaseIsOneMessageNotOneBoxPerCheck) {
    TempApp app(false);
    QFile f(app.dir().database());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // This gives 200 copies of a plain text line, which is not a SQLite file and so cannot be
    // opened as the register.
    f.write(QByteArray("Ovo nije SQLite baza.\n").repeated(200));
    f.close();
    ScriptedUi ui;
    FakePrinters printers;
    app::TPocetna w(app.dir(), ui, printers);
    // A failed start-up is still waited on, to prove the background check adds no boxes of its
    // own.
    EXPECT_FALSE(w.startup());
    w.waitForStartupCheck();
    ASSERT_EQ(ui.shown.size(), 1u);
    EXPECT_TRUE(ui.last().text.startsWith("Bazu podataka nije moguće koristiti:\r\nFajl baze (baza.db) nije baza "
                                          "podataka ovog programa ili je oštećen"))
        << ui.last().text.toStdString();
}

TEST(DashboardPage, RememberedFirmPeriodCheckAndRefresh) {
    Started s;
    int alfa = 0, beta = 0;
    {
        store::Database db(s.app.dir().database());
        beta = seedFirm(db, "Beta");
        // Beta is seeded before alfa, so alfa coming first in the list shows the list is sorted by
        // name and not by id or case.
        alfa = seedFirm(db, "alfa");
        const int bank = seedBank(db, "Banka");
        seedCheque(db, {.idFirme = beta, .idBanke = bank, .iznos = 10, .dospece = s.today.addDays(10)});
    }
    // A remembered firm that is gone: the first by name, and it becomes the remembered one.
    QFile ini(s.app.dir().options());
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    // Firm 999 does not exist, so the firm list falls back to its first entry, and that entry's id
    // replaces the remembered one.
    ini.write("[Program]\r\nDashboardFirmaId=999\r\n");
    ini.close();
    s.start();
    EXPECT_EQ(s.w->DashFirma->currentText(), "alfa");
    EXPECT_EQ(s.w->DashboardFirmaId, alfa);
    // The firm's figures fill 15 rows.
    ASSERT_EQ(s.w->DashLista->topLevelItemCount(), 15);
    // At 840×600 every row of the list shows without scrolling, the chart below it, and the firm's
    // drop-down does not run under the period's label.
    s.w->resize(840, 600);
    s.w->show();
    QApplication::processEvents();
    const QRect viewport = s.w->DashLista->viewport()->rect();
    // Each of the 15 rows must lie fully inside the viewport, so that nothing needs scrolling at
    // this size.
    for (int r = 0; r < 15; ++r)
        EXPECT_TRUE(viewport.contains(s.w->DashLista->visualItemRect(s.w->DashLista->topLevelItem(r)))) << r;
    EXPECT_GE(s.w->DashChart->height(), 170);
    EXPECT_GE(s.w->DashChart->width(), 300);
    EXPECT_FALSE(s.w->DashChart->geometry().intersects(s.w->DashLista->geometry()));
    EXPECT_FALSE(s.w->DashChart->geometry().intersects(s.w->GroupBox14->geometry()));
    EXPECT_EQ(s.w->size(), QSize(840, 600));
    EXPECT_FALSE(s.w->DashFirma->geometry().intersects(s.w->DashPeriodLabel->geometry()));
    EXPECT_EQ(s.cell(1, 0), "Čekovi u periodu");
    // alfa has no cheques, so its count for the period is zero.
    EXPECT_EQ(s.cell(1, 1), "0");
    EXPECT_TRUE(s.w->DashBaze->text().startsWith("Podaci su osveženi: "));

    // Choosing a firm refreshes at once and is remembered.
    s.w->DashFirma->setCurrentIndex(1);
    // Index 1 is Beta, because the list is sorted by name; the change is saved with no separate
    // confirm.
    EXPECT_EQ(s.w->DashboardFirmaId, beta);
    EXPECT_EQ(s.cell(1, 1), "1");
    // From dayOf(0) and dayOf(3) below, bar 3 starts 14 days out, so a cheque due in 10 days falls
    // in bar 2 (days 7 to 13).
    EXPECT_EQ(s.w->DashChart->set()->at(2), 10); // due in ten days: the second week

    // A date after the other end warns at once and recomputes nothing.
    s.ui.clear();
    // The list is emptied by hand, so any recalculation would show up as rows; the count of 0
    // below proves none took place.
    s.w->DashLista->clear();
    s.w->DashPeriodTo->setDate(s.w->DashPeriodFrom->date().addDays(-1));
    ASSERT_EQ(s.ui.shown.size(), 1u);
    EXPECT_EQ(s.ui.last().kind, "warning");
    EXPECT_EQ(s.ui.last().caption, "Period");
    EXPECT_EQ(s.ui.last().text, "Početni datum ne može biti posle krajnjeg datuma.");
    EXPECT_EQ(s.w->DashLista->topLevelItemCount(), 0);
    // When From equals To the period is one day, which is valid, so the full 15 rows come back.
    s.w->DashPeriodTo->setDate(s.w->DashPeriodFrom->date()); // one day is a period
    EXPECT_EQ(s.w->DashLista->topLevelItemCount(), 15);
}

TEST(DashboardPage, AnEmptyRegisterShowsTheFirstStepsInPlaceOfTheFigures) {
    Started s;
    s.start();
    auto* list = s.w->DashLista;
    // An empty register shows the five-row guide in place of the figures.
    ASSERT_EQ(list->topLevelItemCount(), 5);
    EXPECT_TRUE(s.cell(0, 0).startsWith(QStringLiteral("Prvi koraci")));
    // Row 1 is the first step, marked as next because nothing has been entered yet.
    EXPECT_EQ(s.cell(1, 1), QStringLiteral("sledeći korak"));
    // The list keeps its place above the status group at the main window's size.
    s.w->resize(840, 600);
    s.w->show();
    QCoreApplication::processEvents();
    auto* status = s.w->findChild<QWidget*>(QStringLiteral("GroupBox14"));
    ASSERT_NE(status, nullptr);
    // The list's bottom edge, mapped into window coordinates, must not fall below the top of the
    // status group.
    EXPECT_LE(list->mapTo(s.w.get(), QPoint(0, list->height())).y(), status->mapTo(s.w.get(), QPoint(0, 0)).y());

    // The first cheque: the figures come back.
    {
        store::Database db(s.app.dir().database());
        seedCheque(db, {.idFirme = seedFirm(db, "Prva"), .idBanke = seedBank(db, "Banka")});
    }
    // Seeding behind the window's back changes nothing until an explicit refresh.
    s.w->DashRefreshClick();
    EXPECT_GT(list->topLevelItemCount(), 5);
    EXPECT_TRUE(s.cell(0, 0).startsWith(QStringLiteral("Statistika za period")));
}

TEST(DashboardPage, AChartBarOpensTheCalendarOnItsWeek) {
    Started s;
    s.start();
    s.ui.clear();
    // The scripted dialog checks the title and rejects, so exec returns at once and does not block
    // the test.
    s.ui.dialogs.push_back([](QDialog& d) {
        EXPECT_EQ(d.windowTitle(), "Kalendar dospeća čekova");
        return int(QDialog::Rejected);
    });
    // Emitting the bar set's signal copies a click on bar 3.
    emit s.w->DashChart->set()->clicked(3);
    ASSERT_EQ(s.ui.ofKind("exec").size(), 1u);
    EXPECT_EQ(s.w->DashChart->dayOf(3), s.today.addDays(14));
    EXPECT_EQ(s.w->DashChart->dayOf(0), s.today);
}

TEST(DashboardPage, ExportsThroughTheSaveDialog) {
    Started s;
    {
        store::Database db(s.app.dir().database());
        const int firm = seedFirm(db, "Prva");
        seedCheque(db, {.idFirme = firm, .idBanke = seedBank(db, "Banka"), .iznos = 1500});
    }
    s.start();
    TempApp out(false);
    struct Case {
        std::function<void()> run;
        QString prefix, filter, suffix, saved;
    };
    const std::vector<Case> cases = {
        {[&] { s.w->DashExportCSVClick(); }, "cekovi-", "CSV za Excel (*.csv)", "csv", "Lista čekova je sačuvana u:"},
        {[&] { s.w->DashExportXLSXClick(); }, "cekovi-", "Excel radna sveska (*.xlsx)", "xlsx",
         "Excel fajl je sačuvan u:"},
        {[&] { s.w->DashExportPDFClick(); }, "pregled-cekova-", "PDF dokument (*.pdf)", "pdf",
         "PDF pregled je sačuvan u:"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.suffix.toStdString());
        // Cancelled: nothing written, nothing said.
        s.ui.clear();
        // A nullopt answer is a cancelled save dialog.
        s.ui.files.push_back(std::nullopt);
        // The proposed name carries the moment of the command, "yyyymmdd-hhnn".
        const QDateTime before = QDateTime::currentDateTime();
        c.run();
        const QDateTime after = QDateTime::currentDateTime();
        EXPECT_EQ(s.ui.texts("info"), QStringList());
        const QRegularExpression name(QRegularExpression::anchoredPattern(
            QRegularExpression::escape(s.app.dir().dir() + "/" + c.prefix) + "([0-9]{8}-[0-9]{4})\\." + c.suffix));
        const QRegularExpressionMatch m = name.match(s.ui.saveProposed);
        ASSERT_TRUE(m.hasMatch()) << s.ui.saveProposed.toStdString();
        const QDateTime stamp = QDateTime::fromString(m.captured(1), QStringLiteral("yyyyMMdd-HHmm"));
        ASSERT_TRUE(stamp.isValid()) << m.captured(1).toStdString();
        const QTime b = before.time(), a = after.time();
        // Both bounds are cut to the minute, because the stamp has no seconds; for example, a call
        // at 10:41:59 allows a stamp of 10:41.
        EXPECT_GE(stamp, QDateTime(before.date(), QTime(b.hour(), b.minute())));
        EXPECT_LE(stamp, QDateTime(after.date(), QTime(a.hour(), a.minute())));
        EXPECT_EQ(s.ui.saveFilter, c.filter);
        EXPECT_EQ(s.ui.saveSuffix, c.suffix);
        EXPECT_EQ(s.ui.ofKind("save").front().caption, "Sačuvaj izvoz");

        const QString path = out.path("izvoz." + c.suffix);
        s.ui.files.push_back(path);
        c.run();
        EXPECT_EQ(s.ui.last().caption, "Izvoz");
        // The message shows the path with the platform's separators.
        EXPECT_EQ(s.ui.last().text, c.saved + "\r\n" + QDir::toNativeSeparators(path));
        EXPECT_GT(QFileInfo(path).size(), 0);

        // A folder that is not there: the error, and no file.
        const QString nowhere = out.path("nema/izvoz." + c.suffix);
        s.ui.files.push_back(nowhere);
        c.run();
        EXPECT_EQ(s.ui.last().kind, "error");
        EXPECT_EQ(s.ui.last().caption, "Izvoz");
        EXPECT_TRUE(s.ui.last().text.contains(" nije moguće sačuvati:\r\n")) << s.ui.last().text.toStdString();
        EXPECT_FALSE(QFileInfo::exists(nowhere));
    }

    // A text longer than an Excel cell holds: the workbook is saved, and the message says it was cut.
    {
        store::Database db(s.app.dir().database());
        // zeroblob(20000) gives 20000 zero bytes, and hex of those is 40000 '0' characters;
        // replace turns them into a 40000-character serial, over the 32,767 limit.
        db.conn().exec("update cekovi set ser_br=replace(hex(zeroblob(20000)),'0','7')");
    }
    const QString path = out.path("dugacko.xlsx");
    s.ui.files.push_back(path);
    s.w->DashExportXLSXClick();
    // Cutting the text to fit is not a failure, so the message stays an info box.
    EXPECT_EQ(s.ui.last().kind, "info");
    EXPECT_EQ(s.ui.last().text, "Excel fajl je sačuvan u:\r\n" + QDir::toNativeSeparators(path) +
                                    "\r\n\r\nNeki tekstovi su duži od 32.767 znakova, koliko Excel prima u jednoj "
                                    "ćeliji, pa su u fajlu skraćeni.");
}
