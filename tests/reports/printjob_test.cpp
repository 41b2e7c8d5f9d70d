// Printing behind the progress window: the job on a thread of its own, the count of its pages,
// and a stop that leaves nothing behind.
#include "reports/engine.h"
#include "reports/printprogress_ui.h"
#include "reports/printpreview_ui.h"
#include "support/hosttools.h"
#include "support/scriptedui.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <atomic>
#include <gtest/gtest.h>
#include <thread>

using reports::PreparedReport;
using reports::PrintProgress;

namespace {

// Builds a report of exactly n pages. The first paragraph opens page 1 and each later one forces a
// page break, so pages(3) gives "strana 1", "strana 2" and "strana 3" on three pages.
PreparedReport pages(int n) {
    QString html = QStringLiteral("<p>strana 1</p>");
    for (int i = 2; i <= n; ++i)
        html += QStringLiteral("<p style=\"page-break-before: always\">strana %1</p>").arg(i);
    return PreparedReport::prepare(html, reports::defaultPageLayout(), QStringLiteral("Proba"));
}

// Lists the page numbers 1..pageCount in order, so a 12-page report gives {1, 2, …, 12}.
std::vector<int> allPages(const PreparedReport& r) {
    std::vector<int> all;
    for (int p = 1; p <= r.pageCount(); ++p)
        all.push_back(p);
    return all;
}

// Returns the visible progress window among the top-level widgets, or nullptr when none is
// showing, so tests can tell whether it opened and whether it closed.
reports::PrintProgressWindow* progressWindow() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* p = qobject_cast<reports::PrintProgressWindow*>(w); p && p->isVisible())
            return p;
    return nullptr;
}

} // namespace

// Runs three stopped writes into one temporary folder: one stopped before its first page, one
// stopped from this thread while another thread writes, and one over a file that already exists.
// After the first two, the folder must hold no file at all, hidden ones included, so a partial PDF
// or a leftover temporary file fails the test.
TEST(PrintJob, AStoppedPdfLeavesNeitherTheFileNorATemporaryOne) {
    const PreparedReport r = pages(12);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("lista.pdf"));
    // Stopped before the first page, and stopped half way from another thread.
    {
        PrintProgress progress;
        // Stopped before the call, so writePdf must fail without counting a single page.
        progress.stop();
        EXPECT_FALSE(reports::PdfReportPrinter::writePdf(r, path, allPages(r), 1, &progress));
        EXPECT_EQ(progress.done(), 0);
    }
    {
        PrintProgress progress;
        bool written = true;
        // 12 pages in 3 copies make 36 page steps; the writer runs on its own thread while this
        // thread watches the shared counter.
        std::thread job([&] { written = reports::PdfReportPrinter::writePdf(r, path, allPages(r), 3, &progress); });
        // Spins until the writer has reported two pages, so the stop lands in the middle of the
        // job rather than before it.
        while (progress.done() < 2)
            std::this_thread::yield();
        progress.stop();
        job.join();
        EXPECT_FALSE(written);
        // Fewer than 36 pages proves the stop cut the job short instead of letting every copy
        // finish.
        EXPECT_LT(progress.done(), 36);
    }
    // QDir::Hidden also lists dot-files, so a hidden temporary file left behind is caught too.
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).isEmpty());
    // An existing file of that name is left as it was.
    {
        // The inner scope closes the file, so "stari" is on disk before the stopped write runs.
        QFile old(path);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("stari");
    }
    PrintProgress progress;
    progress.stop();
    EXPECT_FALSE(reports::PdfReportPrinter::writePdf(r, path, allPages(r), 1, &progress));
    QFile old(path);
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    EXPECT_EQ(old.readAll(), QByteArray("stari"));
    // Exactly one entry: the old file, with no temporary file left beside it.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 1);
}

// Pages {1, 3} of a 3-page report in 2 copies make 2 × 2 = 4 counted pages, and page 3's text
// appears twice in the written file.
TEST(PrintJob, CountsEveryPageOfEveryCopy) {
    const PreparedReport r = pages(3);
    QTemporaryDir dir;
    reports::PdfReportPrinter pdf(dir.filePath(QStringLiteral("a.pdf")));
    PrintProgress progress;
    EXPECT_TRUE(pdf.print(r, QString(), {1, 3}, 2, progress));
    EXPECT_EQ(progress.done(), 4);
    EXPECT_EQ(testing_support::pdfToText(pdf.lastFile()).count(QStringLiteral("strana 3")), 2);
}

// The window shows the page being printed and stops the job with "Prekini"; the program's
// window meanwhile keeps taking its events.
TEST(PrintJob, TheWindowShowsThePageAndPrekiniStopsTheJob) {
    // A shown parent window whose thread must keep handling events while the job runs.
    QWidget main;
    main.resize(300, 200);
    main.show();
    PrintProgress progress;
    // With 340 in total and two pages done, the window should read "strana 3 od 340", the page now
    // being printed.
    progress.setTotal(340);
    std::atomic<bool> reachedEnd{false};
    // Events of the window's thread: the longest time between two ticks of a 10 ms timer.
    QElapsedTimer sinceTick;
    qint64 longestGap = 0;
    QTimer ticks;
    // Each tick records the largest gap since the previous one; a job that blocked this thread
    // would push the gap past 100 ms.
    QObject::connect(&ticks, &QTimer::timeout, [&] {
        longestGap = std::max(longestGap, sinceTick.restart());
    });
    QString shown;
    bool clicked = false;
    QTimer look;
    // Waits for a visible window and two finished pages, then reads the label and clicks "Prekini"
    // once; `clicked` keeps later ticks from clicking again.
    QObject::connect(&look, &QTimer::timeout, [&] {
        reports::PrintProgressWindow* w = progressWindow();
        if (!w || clicked || progress.done() < 2)
            return;
        // qWait keeps handling events for 120 ms, so the label has refreshed to the latest count
        // before it is read.
        QTest::qWait(120); // at least two refreshes
        shown = w->Stanje->text();
        QTest::mouseClick(w->Prekini, Qt::LeftButton);
        clicked = true;
    });
    sinceTick.start();
    ticks.start(10);
    look.start(20);
    // The job counts only its first two pages (1 ms each), then sleeps 20 ms per page without
    // counting. The count stays at 2, and the remaining 338 pages would take about 6.8 s, which
    // leaves time for the click. The stop is checked before each page.
    const bool printed = reports::runPrintJob(&main, progress, [&](PrintProgress& p) {
        for (int page = 0; page < p.total(); ++page) {
            if (p.stopped())
                return false;
            if (page < 2)
                p.pageDone();
            std::this_thread::sleep_for(std::chrono::milliseconds(page < 2 ? 1 : 20));
        }
        reachedEnd = true;
        return true;
    });
    EXPECT_FALSE(printed);
    EXPECT_FALSE(reachedEnd);
    EXPECT_TRUE(progress.stopped());
    EXPECT_EQ(shown, QStringLiteral("Štampa: strana 3 od 340"));
    EXPECT_EQ(progressWindow(), nullptr);
    EXPECT_LT(longestGap, 100) << "the window's thread waited";
}

// An immediate job must finish before the 5 ms watcher ever sees a window; a ReportError thrown
// inside a job must reach the caller with its message unchanged.
TEST(PrintJob, AShortJobShowsNoWindowAndAFailureReachesTheCaller) {
    PrintProgress progress;
    bool seen = false;
    QTimer look;
    QObject::connect(&look, &QTimer::timeout, [&] { seen |= progressWindow() != nullptr; });
    look.start(5);
    EXPECT_TRUE(reports::runPrintJob(nullptr, progress, [](PrintProgress&) { return true; }));
    EXPECT_FALSE(seen);
    try {
        reports::runPrintJob(nullptr, progress, [](PrintProgress&) -> bool {
            throw reports::ReportError(QStringLiteral("Štampač „X“ nije instaliran."));
        });
        ADD_FAILURE() << "no error";
    } catch (const reports::ReportError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Štampač „X“ nije instaliran."));
    }
}

namespace {
// A plain function can't capture state, so the handler appends through this pointer; while it is
// null, messages are dropped.
QStringList* caughtWarnings = nullptr;
void catchWarning(QtMsgType, const QMessageLogContext&, const QString& text) {
    if (caughtWarnings)
        caughtWarnings->append(text);
}
} // namespace

// The documents the printing thread lays out (pages of uniform rows, laid out when printed) go
// with that thread: none is left for the window's thread, whose destroying it would stop the
// layout's timers of another thread.
TEST(PrintJob, TheDocumentsLaidOutWhilePrintingGoWithThePrintingThread) {
    // 1500 table rows under a repeated header, enough that prepare leaves many pages unlaid until
    // they are printed.
    QString html = QStringLiteral("<html><body><table border=\"1\" width=\"100%\"><thead><tr><th width=\"20%\">Rb.</th>"
                                  "<th width=\"80%\">Naziv</th></tr></thead><tbody>");
    for (int i = 1; i <= 1500; ++i)
        html += QStringLiteral("<tr><td>%1.</td><td>Naziv %1</td></tr>").arg(i);
    html += QStringLiteral("</tbody></table></body></html>");
    QStringList warnings;
    caughtWarnings = &warnings;
    // The old handler is kept and restored after the report and its printing are destroyed.
    const QtMessageHandler old = qInstallMessageHandler(catchWarning);
    {
        const PreparedReport r = PreparedReport::prepare(html);
        const int laidOut = r.pagesLaidOut();
        // At least 9 pages must still be unlaid, so printing really has to lay pages out on its
        // own thread.
        EXPECT_LT(laidOut, r.pageCount() - 8) << "no pages left to lay out when printed";
        testing_support::ScriptedUi ui;
        // The scripted UI accepts the preview dialog, which sends the report to the PDF printer.
        ui.dialogs.push_back([](QDialog&) { return int(QDialog::Accepted); });
        QTemporaryDir dir;
        reports::PdfReportPrinter pdf(dir.path());
        EXPECT_TRUE(reports::previewAndPrint(ui, nullptr, r, pdf, QString(), 1));
        // An unchanged count shows the pages laid out while printing were not stored back into the
        // report.
        EXPECT_EQ(r.pagesLaidOut(), laidOut) << "the printing thread's documents were kept";
    }
    // Runs pending events while the handler is still installed, so any warning they raise is
    // caught.
    QCoreApplication::processEvents();
    qInstallMessageHandler(old);
    caughtWarnings = nullptr;
    // Any message that mentions "thread" fails the test, and all messages are shown.
    EXPECT_TRUE(warnings.filter(QStringLiteral("thread")).isEmpty()) << warnings.join(u'\n').toStdString();
}
