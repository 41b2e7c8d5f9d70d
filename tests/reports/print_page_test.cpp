// The print commands of both lists through the main window: the warnings, "all" and
// "selected", what reaches the PDF printer, and payment orders on both printer kinds.
#include "app/cekovimodel.h"
#include "app/pocetna.h"
#include "app/specmodel.h"
#include "app/ucitavanje.h"
#include "dialogs/combos.h"
#include "reports/engine.h"
#include "reports/printpreview_ui.h"
#include "reports/rawprinter.h"
#include "store/format.h"
#include "support/fixture.h"
#include "support/seed.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFile>
#include <QLineEdit>
#include <QSpinBox>
#include <QTableView>
#include <QTemporaryDir>
#include "support/hosttools.h"
#include <gtest/gtest.h>

using namespace testing_support;

namespace {

// Returns the text the support helper extracts from the PDF at the given path; the tests search
// this text for names, serials and amounts.
QString pdfText(const QString& path) {
    return testing_support::pdfToText(path);
}

// Counts form-feed characters, one per page in the extracted text, so two one-page specifications
// give 2.
int pdfPages(const QString& text) { return static_cast<int>(text.count(QLatin1Char('\f'))); }

// Stands in for the raw printer: each job is stored with whether the wait window was up at that
// moment, so tests can check the count, order and content of dot-matrix copies.
class RecordingRawPrinter : public reports::RawPrinter {
public:
    struct Job {
        QString printer, title;
        QByteArray data;
        bool waitWindow = false; // the wait window was up while the job went out
    };
    // In call order; tests clear it before each command they count.
    std::vector<Job> jobs;
    void printRaw(const QString& printer, const QString& title, const QByteArray& data) override {
        jobs.push_back({printer, title, data, app::WaitWindowVisible()});
    }
};

// Bundles the main window, a PDF printer writing into a temporary folder and a recording raw
// printer; members are built in declaration order, so `w` needs `f` above it, `pdf` needs `out`
// above it, and the seeds need the fixture's database.
struct Page {
    MainWindowFixture f;
    app::TPocetna& w = f.w();
    QTemporaryDir out;
    reports::PdfReportPrinter pdf{out.path()};
    RecordingRawPrinter raw;
    int firm = seedFirm(f.db(), "Prva d.o.o.", "160-1-11");
    int unitA = seedUnit(f.db(), firm, "Radnja A", "A");
    int unitB = seedUnit(f.db(), firm, "Radnja B", "B");
    int bank = seedBank(f.db(), "Banka Intesa", "160-2-22", "Čačak");
    int pm = seedBank(f.db(), "Prijemna", "170-3-33", "Beograd");
    int pm2 = seedBank(f.db(), "Druga prijemna", "170-4-44", "Niš");
    // March 20 of the current year, inside the ±30-day windows that `chequePage` sets around it.
    QDate day = QDate(QDate::currentDate().year(), 3, 20);
    // Feeds the serials SB1, SB2, …; each `spec` call seeds one cheque, so specifications 7, 8 and
    // 9 carry SB1, SB2 and SB3.
    int serial = 0;

    // Both printers must be set before any command is triggered, or output would not reach these
    // recorders.
    Page() {
        w.setReportPrinter(&pdf);
        w.setRawPrinter(&raw);
    }
    // Seeds a specification dated `day` and due a day later, plus one cheque of the same value in
    // unit A linked to it, and returns the specification id.
    int spec(int br, int prijemno, double value) {
        const int id = seedSpec(f.db(), br, firm, bank, prijemno, value, day, day.addDays(1));
        cheque(value, unitA, id);
        return id;
    }
    // `idSpec` defaults to 0, which the loose cheques of the cheque-list test use.
    int cheque(double iznos, int unit, int idSpec = 0) {
        return seedCheque(f.db(), {.idFirme = firm, .idRadnje = unit, .idBanke = bank, .iznos = iznos,
                                   .prijem = day, .dospece = day, .serBr = QStringLiteral("SB%1").arg(++serial),
                                   .idSpec = idSpec});
    }
    // Opens the specifications tab with the firm chosen; `std::nullopt` leaves the bank combo at
    // index 0, which the tests treat as no bank chosen.
    void specPage(std::optional<int> prijemno) {
        w.Stranice->setCurrentWidget(w.TabSheet4);
        dialogs::selectComboId(w.cbFirmaSpec, firm);
        // Resetting first matters because the tab is reused between cases; without it a bank from
        // the previous case would stay chosen.
        dialogs::selectComboIndex(w.cbBankePM, 0);
        if (prijemno)
            dialogs::selectComboId(w.cbBankePM, *prijemno);
        w.RefreshSpecList();
    }
    // Opens the cheque tab showing unrealized cheques received or due within 30 days of `day`;
    // with `withFirm` false the firm combo stays at index 0, meaning no firm.
    void chequePage(bool withFirm) {
        w.Stranice->setCurrentWidget(w.TabSheet3);
        w.Realizovani->setChecked(false);
        w.dpOD->setDate(day.addDays(-30));
        w.ddOD->setDate(day.addDays(-30));
        w.ddDO->setDate(day.addDays(30));
        dialogs::selectComboIndex(w.cbFirma, 0);
        if (withFirm)
            dialogs::selectComboId(w.cbFirma, firm);
        w.RefreshChequeList();
    }
    // The preview of the next document: what it opened with, then "Štampaj" or closing it.
    QString pages;
    int copies = 0;
    // Queues a handler for the next dialog the fixture runs: it records the preview's page range
    // and copies, optionally overwrites them, and returns Accepted to print or Rejected to close.
    void answerPreview(bool print, const QString& setPages = QString(), int setCopies = 0) {
        // Captures by copy because the handler runs later, inside the command, after `setPages` as
        // a reference parameter would be gone.
        f.ui.dialogs.push_back([=, this](QDialog& d) {
            // Casting to a reference throws `std::bad_cast` if the next dialog is not a print
            // preview, so a wrong dialog fails the test.
            auto& p = dynamic_cast<reports::TPrintPreview&>(d);
            pages = p.PageNumber->text();
            copies = p.Copies->value();
            if (!setPages.isEmpty())
                p.PageNumber->setText(setPages);
            if (setCopies > 0)
                p.Copies->setValue(setCopies);
            return int(print ? QDialog::Accepted : QDialog::Rejected);
        });
    }
    // Text of the last file the PDF printer wrote; call it only after a job went out.
    QString printed() const { return pdfText(pdf.lastFile()); }
};

} // namespace

// Each print command whose filter lacks a firm, or for the summary also a bank, shows exactly one
// warning and sends nothing to either printer.
TEST(PrintCommands, PreconditionsWarnAndPrintNothing) {
    Page p;
    p.spec(1, p.pm, 100);
    struct Case {
        bool firm;      // a firm chosen in the filter
        bool prijemno;  // a collecting bank chosen
        QAction* app::TPocetna::*action;
        const char* warning;
    };
    const char* const summary = "U koliko želite zbirnu specifikaciju, morate izabrati firmu i prijemnu mesto (banku)!";
    const Case cases[] = {
        {false, true, &app::TPocetna::SpecStampajSelekt, "U koliko želte štampati specifikacije, morate izabrati firmu!"},
        {false, true, &app::TPocetna::ZbirnaStampajSve, summary}, // a bank, but no firm
        {true, false, &app::TPocetna::ZbirnaStampajSelekt, summary}, // a firm, but no bank
        {false, false, &app::TPocetna::ZbirnaStampajSelekt, summary},
        {false, true, &app::TPocetna::RekapStampajSelekt,
         "U koliko želite rekapitulaciju po jedinicama, morate izabrati firmu!"},
        {false, true, &app::TPocetna::VirmaniStampajSve, "U koliko želte štampati virmane, morate izabrati firmu!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.warning);
        p.specPage(c.prijemno ? std::optional<int>(p.pm) : std::nullopt);
        // `specPage` always picks the firm, so the firm-less cases clear it back to index 0 here.
        if (!c.firm)
            p.w.cbFirmaSpec->setCurrentIndex(0);
        // Guards that the filter matches the case before the command runs.
        ASSERT_EQ(p.w.cbFirmaSpec->currentIndex() > 0, c.firm);
        ASSERT_EQ(p.w.cbBankePM->currentIndex() > 0, c.prijemno);
        // Clearing the recorded messages makes the count of 1 below belong to this command alone.
        p.f.ui.clear();
        (p.w.*c.action)->trigger();
        ASSERT_EQ(p.f.ui.shown.size(), 1u);
        EXPECT_EQ(p.f.ui.last().kind, "warning");
        EXPECT_EQ(p.f.ui.last().text, c.warning);
    }
    // Without a firm, all four cheque-list commands must stop at their warning.
    p.chequePage(false);
    const std::pair<QAction*, const char*> chequeCases[] = {
        {p.w.CekListaSve, "U koliko želite specifikaciju čekova, morate izabrati firmu!"},
        {p.w.CekListaSelekt, "U koliko želite specifikaciju čekova, morate izabrati firmu!"},
        {p.w.RekapCekSelekt, "U koliko želite rekapitulaciju po jedinicama, morate izabrati firmu!"},
        {p.w.RekapCekSve, "U koliko želite rekapitulaciju po jedinicama, morate izabrati firmu!"},
    };
    for (const auto& [action, warning] : chequeCases) {
        SCOPED_TRACE(warning);
        p.f.ui.clear();
        action->trigger();
        ASSERT_EQ(p.f.ui.shown.size(), 1u);
        EXPECT_EQ(p.f.ui.last().kind, "warning");
        EXPECT_EQ(p.f.ui.last().text, warning);
    }
    EXPECT_EQ(p.pdf.jobCount(), 0);
    EXPECT_TRUE(p.raw.jobs.empty());
}

TEST(PrintCommands, AllPrintsWhatTheFilterShowsAndLeavesItSelected) {
    Page p;
    p.spec(7, p.pm, 100);
    p.spec(8, p.pm, 250);
    p.spec(9, p.pm2, 999); // another collecting bank: not in the list, not printed
    p.specPage(p.pm);
    // Only the two specifications with bank `pm` pass the filter.
    ASSERT_EQ(p.w.ListaSpecifikacijaModel->rowCount(), 2);

    p.answerPreview(true);
    p.w.SpecStampajSve->trigger();
    // Printing "all" also leaves every listed row selected.
    EXPECT_EQ(p.w.selectedSpecIds().size(), 2u);
    ASSERT_EQ(p.pdf.jobCount(), 1);
    EXPECT_EQ(p.pages, "1-2"); // one specification per page
    EXPECT_EQ(p.copies, 1);
    const QString text = p.printed();
    EXPECT_EQ(pdfPages(text), 2);
    EXPECT_TRUE(text.contains("Prva d.o.o."));
    EXPECT_TRUE(text.contains("SB1") && text.contains("SB2"));
    EXPECT_FALSE(text.contains("SB3"));
    EXPECT_TRUE(text.contains("Strana 2 od 2"));

    // The summary: one line per specification with its cheques; pages and copies as set.
    p.answerPreview(true, "1-1", 3);
    p.w.ZbirnaStampajSve->trigger();
    ASSERT_EQ(p.pdf.jobCount(), 2);
    const QString summary = p.printed();
    EXPECT_EQ(pdfPages(summary), 3);
    EXPECT_TRUE(summary.contains("Prijemna"));

    // Closing the preview prints nothing.
    p.answerPreview(false);
    p.w.RekapStampajSve->trigger();
    // The recap's preview opened with "1-1", then was closed.
    EXPECT_EQ(p.pages, "1-1");
    EXPECT_EQ(p.pdf.jobCount(), 2);
}

TEST(PrintCommands, ChequeListAndReceivedRecapitulation) {
    Page p;
    // Unit A totals 100 + 200 + 300 + 400 = 1000, the amount the recap must show; unit B adds one
    // cheque of 70.
    for (double v : {100.0, 200.0, 300.0, 400.0})
        p.cheque(v, p.unitA);
    p.cheque(70, p.unitB);
    p.chequePage(true);
    ASSERT_EQ(p.w.ListaCekoviModel->rowCount(), 5);

    p.answerPreview(true);
    p.w.RekapCekSve->trigger();
    // As with specifications, "all" selects every listed cheque.
    EXPECT_EQ(p.w.selectedChequeIds().size(), 5u);
    const QString recap = p.printed();
    EXPECT_TRUE(recap.contains("REKAPITULACIJA PRIMLJENIH ČEKOVA PO POSLOVNIM JEDINICAMA"));
    // The heading spans the received-date filter, from `dpOD` to `dpDO`.
    EXPECT_TRUE(recap.contains("za primljene čekove (datum prijema) od " +
                               p.w.dpOD->date().toString("dd.MM.yyyy") + " do " +
                               p.w.dpDO->date().toString("dd.MM.yyyy")));
    EXPECT_TRUE(recap.contains(store::formatAmount(1000)));

    // Only the selected cheque.
    p.w.ListaCekovi->selectRow(0);
    p.answerPreview(true);
    p.w.CekListaSelekt->trigger();
    const QString list = p.printed();
    EXPECT_EQ(list.count("SB"), 1) << list.toStdString();
}

TEST(PrintCommands, AMissingTemplateIsNamedAndNothingIsPrinted) {
    Page p;
    p.spec(1, p.pm, 100);
    p.specPage(p.pm);
    // Removing the template from the application folder makes loading fail for the specification
    // print.
    ASSERT_TRUE(QFile::remove(p.f.app.path("spec.html")));
    p.f.ui.clear();
    p.w.SpecStampajSve->trigger();
    ASSERT_EQ(p.f.ui.ofKind("error").size(), 1u);
    EXPECT_TRUE(p.f.ui.last().text.contains(p.f.app.path("spec.html"))) << p.f.ui.last().text.toStdString();
    EXPECT_EQ(p.pdf.jobCount(), 0);
    // No dialog was run, so the preview never opened.
    EXPECT_EQ(p.f.ui.ofKind("exec").size(), 0u);

    // The payment orders' template: its error box is not under the wait window of the command.
    ASSERT_TRUE(QFile::remove(p.f.app.path("nalog_prenos.html")));
    // Index 1 is the printer kind that goes through the preview, not the raw printer.
    p.w.StampacVirTip->setCurrentIndex(1);
    p.f.ui.clear();
    // Answers the copies prompt, which comes before the template error.
    p.f.ui.inputs.push_back(QStringLiteral("1"));
    p.w.VirmaniStampajSve->trigger();
    ASSERT_EQ(p.f.ui.ofKind("error").size(), 1u);
    EXPECT_TRUE(p.f.ui.last().text.contains("nalog_prenos.html")) << p.f.ui.last().text.toStdString();
    EXPECT_FALSE(p.f.ui.last().waitWindow);
    EXPECT_FALSE(p.f.ui.last().hourglass);
    EXPECT_FALSE(app::WaitWindowVisible());
    EXPECT_EQ(p.pdf.jobCount(), 0);
}

TEST(PaymentOrders, DotMatrixCopiesPerOrderInTurn) {
    Page p;
    p.spec(1, p.pm, 100);
    p.spec(2, p.pm, 200);
    p.spec(3, p.pm, 300);
    // Index 0 sends each order to the raw printer as its own job.
    p.w.StampacVirTip->setCurrentIndex(0);
    // The fallback copies: invalid or cancelled input gives 12 jobs, three orders times 4.
    p.w.BrKopijaVir->setValue(4);
    p.specPage(p.pm);

    // From the table: "2" gives 3 × 2 = 6 jobs, " 1 " is read after trimming as 1, "0" and "-1"
    // print nothing, "1000" gives 3000, while "1001", "2000", "dva" and cancel fall back to 4
    // copies.
    struct Case {
        std::optional<QString> typed;
        size_t jobs;
    };
    // Up to 1000 like the preview's copies; a larger number is no valid number.
    for (const Case& c : {Case{"2", 6}, Case{"0", 0}, Case{"-1", 0}, Case{" 1 ", 3}, Case{"dva", 12},
                          Case{std::nullopt, 12}, Case{"1000", 3000}, Case{"1001", 12}, Case{"2000", 12}}) {
        SCOPED_TRACE(c.typed ? c.typed->toStdString() : "cancel");
        p.raw.jobs.clear();
        p.f.ui.clear();
        // `std::nullopt` answers the prompt as cancelled.
        p.f.ui.inputs.push_back(c.typed);
        p.w.VirmaniStampajSve->trigger();
        ASSERT_EQ(p.f.ui.ofKind("input").size(), 1u);
        const auto prompt = p.f.ui.ofKind("input")[0];
        EXPECT_EQ(prompt.caption, "Broj kopija");
        EXPECT_EQ(prompt.text, "Unesite broj kopija virmana:");
        // The prompt is not under the wait window, and the arrow is back for it; the wait window
        // is up again while the orders go out.
        EXPECT_FALSE(prompt.waitWindow);
        EXPECT_FALSE(prompt.hourglass);
        ASSERT_EQ(p.raw.jobs.size(), c.jobs);
        if (!p.raw.jobs.empty()) {
            // Only the first job's state is checked; the window must be up when output starts.
            EXPECT_TRUE(p.raw.jobs.front().waitWindow);
        }
        // The command takes the wait window down again before returning.
        EXPECT_FALSE(app::WaitWindowVisible());
    }
    // Three orders, two copies each: the first order twice, then the second, then the third.
    p.raw.jobs.clear();
    p.f.ui.inputs.push_back(QStringLiteral("2"));
    p.w.VirmaniStampajSve->trigger();
    ASSERT_EQ(p.raw.jobs.size(), 6u);
    // Copies of one order go out together before the next order starts.
    EXPECT_EQ(p.raw.jobs[0].data, p.raw.jobs[1].data);
    EXPECT_NE(p.raw.jobs[1].data, p.raw.jobs[2].data);
    // Job 4 is the first copy of the third order; the amount may use either decimal separator.
    EXPECT_TRUE(p.raw.jobs[4].data.contains("300,00") || p.raw.jobs[4].data.contains("300.00"));
    EXPECT_TRUE(p.raw.jobs[0].data.contains("Cacak")); // the place without its Serbian letters
    // Each job opens with ESC @, the ESC/P printer reset.
    EXPECT_TRUE(p.raw.jobs[0].data.startsWith("\x1b@"));
}

TEST(PaymentOrders, LaserGoesThroughThePreviewWithTheChosenCopies) {
    Page p;
    // A large amount with a fractional part, printed on one page.
    p.spec(12, p.pm, 1234567.5);
    p.w.StampacVirTip->setCurrentIndex(1);
    // With this checked, the specification number appears on the order as "spec.br. 12".
    p.w.BrSpecUPozivu->setChecked(true);
    p.w.SvrhaPl->setText(QStringLiteral("Naplata čekova građana"));
    p.specPage(p.pm);
    p.f.ui.inputs.push_back(QStringLiteral("3"));
    p.answerPreview(true);
    p.w.VirmaniStampajSve->trigger();
    // The number typed at the prompt becomes the preview's starting copies.
    EXPECT_EQ(p.copies, 3);
    // The preview itself is not run under the wait window.
    EXPECT_FALSE(p.f.ui.ofKind("exec").at(0).waitWindow);
    ASSERT_EQ(p.pdf.jobCount(), 1);
    const QString text = p.printed();
    EXPECT_EQ(pdfPages(text), 3); // one page, three copies
    EXPECT_TRUE(text.contains("Naplata čekova građana"));
    EXPECT_TRUE(text.contains("spec.br. 12"));
    // The laser path sends nothing to the raw printer.
    EXPECT_TRUE(p.raw.jobs.empty());

    // Unchecking it drops the specification number from the next order.
    p.w.BrSpecUPozivu->setChecked(false);
    p.f.ui.inputs.push_back(QStringLiteral("1"));
    p.answerPreview(true);
    p.w.VirmaniStampajSve->trigger();
    EXPECT_FALSE(p.printed().contains("spec.br. 12"));
}
