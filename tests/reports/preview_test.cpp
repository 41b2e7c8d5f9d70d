// The print preview, the print sequence behind it, and the five templates printed to PDF.
#include "reports/engine.h"
#include "reports/printpreview_ui.h"
#include "support/scriptedui.h"

#include <QApplication>
#include <QFile>
#include <QPageLayout>
#include <QPainter>
#include <QGraphicsItem>
#include <QGraphicsView>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QPrinterInfo>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QDir>
#include <QTemporaryDir>
#include <QTest>
#include "support/hosttools.h"
#include <gtest/gtest.h>

using reports::PreparedReport;
using Data = kainjow::mustache::data;
using testing_support::ScriptedUi;

namespace {

// Unlike the returns test, the PDF text is searched here without normalisation.
QString pdfText(const QString& path) {
    return testing_support::pdfToText(path);
}

// Each paragraph after the first starts a new page, so the report has n pages holding "strana 1"
// to "strana n". "Proba" is the report title, later used for the proposed PDF name.
PreparedReport pages(int n) {
    QString html = QStringLiteral("<p>strana 1</p>");
    for (int i = 2; i <= n; ++i)
        html += QStringLiteral("<p style=\"page-break-before: always\">strana %1</p>").arg(i);
    return PreparedReport::prepare(html, reports::defaultPageLayout(), QStringLiteral("Proba"));
}

// Records what it was asked to print.
struct RecordingPrinter : reports::ReportPrinter {
    struct Job {
        QString printer;
        std::vector<int> pages;
        int copies = 0;
    };
    std::vector<Job> jobs;
    using reports::ReportPrinter::print;
    bool print(const PreparedReport&, const QString& printerName, const std::vector<int>& p, int copies,
               reports::PrintProgress&) override {
        jobs.push_back({printerName, p, copies});
        return true;
    }
};

// Every value is set as a string, as the templates receive formatted text.
Data row(std::initializer_list<std::pair<const char*, const char*>> values) {
    Data d;
    for (const auto& [k, v] : values)
        d.set(k, v);
    return d;
}

Data list(std::initializer_list<Data> rows) {
    // Starts an empty mustache list, so that a list of no rows still renders as a list.
    Data l = Data::type::list;
    for (const Data& r : rows)
        l.push_back(r);
    return l;
}

// Renders a template of the program, prints every page into a PDF and returns its text (and,
// when asked, the rendered HTML).
QString printTemplate(const char* name, const Data& ctx, int* pageCount = nullptr,
                      const QPageLayout& layout = reports::defaultPageLayout(), QString* rendered = nullptr) {
    // The template is rendered from the program's template folder with the given context.
    const QString html = reports::renderTemplate(QStringLiteral(KVARTON_TEMPLATES_DIR "/") + name, ctx);
    if (rendered)
        *rendered = html;
    const PreparedReport r = PreparedReport::prepare(html, layout);
    // pageCount and rendered are optional outputs, written only when given.
    if (pageCount)
        *pageCount = r.pageCount();
    QTemporaryDir dir;
    // The PDF goes into a temporary folder. Its text is read back through lastFile() before the
    // folder is removed at return.
    reports::PdfReportPrinter pdf(dir.filePath("t.pdf"));
    std::vector<int> all;
    for (int i = 1; i <= r.pageCount(); ++i)
        all.push_back(i);
    pdf.print(r, QString(), all, 1);
    return pdfText(pdf.lastFile());
}

Data firmRow() {
    return row({{"id", "1"}, {"naziv", "Trgovina Jug d.o.o."}, {"adresa", "Glavna 5"}, {"mesto", "Čačak"},
                {"br_rn", "160-0000000012345-67"}, {"lista_rn", ""}, {"id_rn", "0"}});
}

Data cheque(const char* rb, const char* ser, const char* iznos) {
    // rb is used for both rb and id. oznaka is given in both cases, since templates may use either
    // key.
    return row({{"rb", rb}, {"id", rb}, {"oznaka", "P01"}, {"OZNAKA", "P01"}, {"ser_br", ser},
                {"br_rn", "205-111-22"}, {"iznos", iznos}, {"d_prijema", "01.03.2024."},
                {"d_dospeca", "15.03.2024."}, {"realizovano", "NE"}, {"d_realizacije", ""}});
}

Data specRow(const char* br, const char* vrednost) {
    return row({{"id", br}, {"br", br}, {"datum", "02.04.2024."}, {"dospece", "03.04.2024."}, {"vrednost", vrednost},
                {"firma", "Trgovina Jug d.o.o."}, {"br_rn", "160-0000000012345-67"}, {"mesto", "Čačak"},
                {"fadresa", "Glavna 5"}, {"oznaka", "P01"}, {"trasat", "Komercijalna banka"}, {"bmesto", "Kraljevo"},
                {"bbr_rn", "205-0000000000001-11"}, {"pm_banka", "Banka Intesa"}, {"pm_mesto", "Beograd"},
                {"pm_br_rn", "160-0000000000002-22"}, {"sifra", "283"}, {"valuta", "RSD"}, {"BrojC", "2"},
                {"broj_cekova", "2"}, {"ukupno", vrednost}});
}

} // namespace

TEST(Preview, InitialStateAndZoom) {
    // Three pages, so that the page range and page count can be told apart.
    const PreparedReport r = pages(3);
    reports::TPrintPreview dlg(r, nullptr);
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Pregled štampe"));
    EXPECT_EQ(dlg.minimumSize(), QSize(896, 662));
    EXPECT_EQ(dlg.size(), QSize(896, 662));
    // A dialog built directly shows "1-1". previewAndPrint fills in the full range instead, as the
    // printing test expects "1-3".
    EXPECT_EQ(dlg.PageNumber->text(), QStringLiteral("1-1"));
    EXPECT_EQ(dlg.Copies->minimum(), 1);
    EXPECT_EQ(dlg.Copies->maximum(), 1000);
    EXPECT_EQ(dlg.Copies->value(), 1);
    EXPECT_EQ(dlg.TrackBar1->minimum(), 25);
    EXPECT_EQ(dlg.TrackBar1->maximum(), 500);
    EXPECT_EQ(dlg.TrackBar1->singleStep(), 25);
    EXPECT_EQ(dlg.TrackBar1->pageStep(), 25);
    EXPECT_EQ(dlg.bip->text(), QStringLiteral("Štampaj"));

    // A value set before show() is not kept: showing the dialog resets the zoom to 100%.
    dlg.TrackBar1->setValue(250);
    dlg.show();
    EXPECT_EQ(dlg.TrackBar1->value(), 100); // opens at 100%
    EXPECT_EQ(dlg.Label4->text(), QStringLiteral("100%"));
    EXPECT_EQ(dlg.frPreview1->zoomFactor(), 1.0);
    EXPECT_EQ(dlg.frPreview1->pageCount(), 3);

    // One step of 25 moves 100% to 125%. The label and the view's zoom factor follow the slider.
    dlg.TrackBar1->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    EXPECT_EQ(dlg.Label4->text(), QStringLiteral("125%"));
    EXPECT_DOUBLE_EQ(dlg.frPreview1->zoomFactor(), 1.25);
    // The resize event is delivered by processEvents(). The zoom must not be refitted to the new
    // size.
    dlg.resize(1000, 700); // keeps the slider's zoom
    QApplication::processEvents();
    EXPECT_DOUBLE_EQ(dlg.frPreview1->zoomFactor(), 1.25);
    // The spin box clamps to its range, 1 to 1000.
    dlg.Copies->setValue(0);
    EXPECT_EQ(dlg.Copies->value(), 1);
    dlg.Copies->setValue(5000);
    EXPECT_EQ(dlg.Copies->value(), 1000);

    // "Štampaj" accepts the dialog.
    dlg.bip->click();
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
}

TEST(Preview, OpensOnTheTopOfPageOne) {
    const PreparedReport r = pages(3);
    reports::TPrintPreview dlg(r, nullptr);
    // The view is scrolled far down before show(). Showing it must return to the top of page one.
    dlg.frPreview1->verticalScrollBar()->setValue(10000); // wherever it was
    dlg.show();
    QApplication::processEvents();
    EXPECT_EQ(dlg.frPreview1->verticalScrollBar()->value(), 0);
    EXPECT_EQ(dlg.frPreview1->currentPage(), 1);
}

TEST(Preview, PaintsOnlyThePagesInSight) {
    const PreparedReport r = pages(200);
    ASSERT_GE(r.pageCount(), 200);
    reports::TPrintPreview dlg(r, nullptr);
    dlg.show();
    QApplication::processEvents();
    // repaint() paints synchronously, so pagesPainted() counts what this paint needed.
    dlg.frPreview1->viewport()->repaint();
    // At most three of the 200 pages fit the opening view. Painting more would mean pages out of
    // sight are rendered.
    const int opened = dlg.frPreview1->pagesPainted();
    EXPECT_GE(opened, 1);
    EXPECT_LE(opened, 3);

    // The last page: painted when it comes in sight, and its neighbour at most.
    dlg.frPreview1->setCurrentPage(r.pageCount());
    dlg.frPreview1->viewport()->repaint();
    EXPECT_EQ(dlg.frPreview1->currentPage(), r.pageCount());
    EXPECT_LE(dlg.frPreview1->pagesPainted(), opened + 2);

    // Back to a page in sight before: kept, not painted again; a new zoom paints anew.
    const int before = dlg.frPreview1->pagesPainted();
    // The page already in sight is asked for again. Its painted image is reused, so the count must
    // not change.
    dlg.frPreview1->setCurrentPage(r.pageCount());
    dlg.frPreview1->viewport()->repaint();
    EXPECT_EQ(dlg.frPreview1->pagesPainted(), before);
    // A new zoom makes the kept images unusable, so pages are painted again. The current page
    // stays the same.
    dlg.TrackBar1->setValue(50);
    dlg.frPreview1->viewport()->repaint();
    EXPECT_GT(dlg.frPreview1->pagesPainted(), before);
    EXPECT_EQ(dlg.frPreview1->currentPage(), r.pageCount()); // the zoom keeps the place
}

TEST(Preview, TilesOfALargeZoomLookLikeTheWholePage) {
    // Text and ruled rows across the whole page: the seams of the tiles cross them.
    QString html = QStringLiteral("<h2>Lista unetih čekova</h2><p>");
    for (int i = 0; i < 40; ++i)
        html += QStringLiteral("Čačak Šabac Žabalj Đakovica 1.234.567,89 ");
    html += QStringLiteral("</p><table border=\"1\" cellspacing=\"0\" width=\"100%\">");
    for (int i = 1; i <= 60; ++i)
        html += QStringLiteral("<tr><td>%1</td><td>SB%1 Trgovina Jug d.o.o.</td><td align=\"right\">%1.000,00</td></tr>")
                    .arg(i);
    html += QStringLiteral("</table>");
    const PreparedReport r = PreparedReport::prepare(html, reports::defaultPageLayout());
    // At 1.0 the page may be drawn whole. At 2.5 it is drawn in tiles, and both must match a
    // single paint of the page.
    for (const double zoom : {1.0, 2.5}) {
        reports::PagesView view(r);
        view.resize(900, 640);
        view.show();
        view.setZoomFactor(zoom);
        // The view is scrolled into the page, so the grabbed area crosses tile seams.
        view.horizontalScrollBar()->setValue(600);
        view.verticalScrollBar()->setValue(700);
        const QImage shown = view.viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);

        // The reference is the whole first page, painted once at the same zoom.
        QImage page(view.pageSize(), QImage::Format_RGB32);
        // Dots per metre from the view's logical DPI times the zoom, divided by 0.0254 metres per
        // inch. At 96 dpi and zoom 2.5 that is qRound(240 / 0.0254) = 9449.
        const int dotsPerMeter = qRound(view.logicalDpiX() * zoom / 0.0254);
        page.setDotsPerMeterX(dotsPerMeter);
        page.setDotsPerMeterY(dotsPerMeter);
        page.fill(Qt::white);
        {
            // The painter is scoped so that it finishes painting before the image is compared.
            QPainter painter(&page);
            painter.setRenderHint(QPainter::Antialiasing);
            painter.setRenderHint(QPainter::TextAntialiasing);
            r.paintPage(painter, 0);
        }
        // The page in sight within its frame, pixel by pixel.
        const QRect where = view.pageRect(0);
        // The page's rectangle in the viewport, clipped to what is shown and shrunk by a pixel on
        // each side to leave out the frame.
        const QRect inSight = (where & shown.rect()).adjusted(1, 1, -1, -1);
        ASSERT_GT(inSight.width(), 400) << zoom;
        ASSERT_GT(inSight.height(), 400) << zoom;
        // The same region is cut from the reference by shifting it to page coordinates. Every
        // pixel must be equal.
        EXPECT_TRUE(shown.copy(inSight) == page.copy(inSight.translated(-where.topLeft()))) << zoom;
        if (zoom > 2) {
            // At 2.5 the view keeps less than half the bytes of the whole page image, so it holds
            // only the tiles in sight.
            EXPECT_LT(view.keptBytes(), page.sizeInBytes() / 2) << "only the tiles in sight";
        }
    }
}

TEST(Preview, KeepsNoMoreThanItsBytesAtALargeZoom) {
    const PreparedReport r = pages(40);
    using reports::PagesView;
    {
        // Thirty pages paged through at 500 %: what is kept stays within its bytes, the oldest go.
        PagesView view(r);
        view.resize(880, 620);
        view.show();
        // The view must be exposed before painting for the counts and sizes to mean anything.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
        view.setZoomFactor(5.0);
        for (int p = 1; p <= 30; ++p) {
            view.setCurrentPage(p);
            view.viewport()->repaint();
            EXPECT_EQ(view.currentPage(), p);
            EXPECT_GT(view.keptBytes(), 0);
            // After each page the kept bytes stay within the cap. Older tiles are dropped to make
            // room.
            EXPECT_LE(view.keptBytes(), PagesView::kKeptBytes) << p;
        }
        const int painted = view.pagesPainted();
        // Page 29 was seen recently and is still kept, so nothing is painted.
        view.setCurrentPage(29);
        view.viewport()->repaint();
        EXPECT_EQ(view.pagesPainted(), painted); // kept
        // Page 1 was dropped long ago and must be painted again.
        view.setCurrentPage(1);
        view.viewport()->repaint();
        EXPECT_GT(view.pagesPainted(), painted); // long gone
    }
    {
        // A view whose tiles in sight alone take more: they are kept, and nothing besides them.
        PagesView view(r);
        // A viewport this large at 500% needs more bytes for the tiles in sight than the cap
        // allows.
        view.resize(4200, 5000);
        view.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
        view.setZoomFactor(5.0);
        view.setCurrentPage(1);
        view.viewport()->repaint();
        const qsizetype inSight = view.keptBytes();
        // The tiles in sight are kept even above the cap rather than being dropped and painted
        // again.
        EXPECT_GT(inSight, PagesView::kKeptBytes);
        view.setCurrentPage(3);
        view.viewport()->repaint();
        // After moving to page 3, the kept bytes equal those of one view in sight, so page 1's
        // tiles are gone.
        EXPECT_EQ(view.keptBytes(), inSight);
        const int painted = view.pagesPainted();
        // A repaint with nothing changed must reuse the kept tiles.
        view.viewport()->repaint();
        EXPECT_EQ(view.pagesPainted(), painted);
    }
}

TEST(Preview, PrintsThePagesAndCopiesChosen) {
    const PreparedReport r = pages(3);
    // ScriptedUi answers each dialog with the next handler in its queue, and it records the
    // messages shown.
    ScriptedUi ui;
    RecordingPrinter printer;

    // The pages "1-3" and the copies given; then 2-2 and 4 copies typed in.
    ui.dialogs.push_back([](QDialog& d) {
        auto& p = static_cast<reports::TPrintPreview&>(d);
        EXPECT_EQ(p.PageNumber->text(), QStringLiteral("1-3"));
        EXPECT_EQ(p.Copies->value(), 3);
        p.PageNumber->setText(QStringLiteral("2-2"));
        p.Copies->setValue(4);
        p.bip->click();
        return p.result();
    });
    // The report, the printer, the printer name "Laser" and 3 copies. It returns true once
    // something is printed.
    EXPECT_TRUE(reports::previewAndPrint(ui, nullptr, r, printer, QStringLiteral("Laser"), 3));
    ASSERT_EQ(printer.jobs.size(), 1u);
    EXPECT_EQ(printer.jobs[0].printer, QStringLiteral("Laser"));
    // The range "2-2" is turned into the single page 2.
    EXPECT_EQ(printer.jobs[0].pages, std::vector<int>{2});
    EXPECT_EQ(printer.jobs[0].copies, 4);

    // Closed without "Štampaj": nothing printed, nothing said.
    ui.dialogs.push_back([](QDialog&) { return int(QDialog::Rejected); });
    // A rejected preview returns false and shows no message.
    EXPECT_FALSE(reports::previewAndPrint(ui, nullptr, r, printer, QString(), 1));
    // Pages that name no page: a warning, nothing printed.
    ui.dialogs.push_back([](QDialog& d) {
        // The range starts past the third and last page.
        static_cast<reports::TPrintPreview&>(d).PageNumber->setText(QStringLiteral("7-9"));
        return int(QDialog::Accepted);
    });
    EXPECT_FALSE(reports::previewAndPrint(ui, nullptr, r, printer, QString(), 1));
    // The job count is still the one from the first print, and exactly one warning was shown.
    EXPECT_EQ(printer.jobs.size(), 1u);
    ASSERT_EQ(ui.ofKind("warning").size(), 1u);
    EXPECT_EQ(ui.ofKind("warning")[0].text, QStringLiteral("Neispravno zadate stranice: 7-9"));

    // Copies beyond the field's range start at its bounds.
    ui.dialogs.push_back([](QDialog& d) {
        EXPECT_EQ(static_cast<reports::TPrintPreview&>(d).Copies->value(), 1);
        return int(QDialog::Rejected);
    });
    reports::previewAndPrint(ui, nullptr, r, printer, QString(), 0);
}

TEST(Preview, PrintsThroughPdfPrinter) {
    const PreparedReport r = pages(3);
    ScriptedUi ui;
    QTemporaryDir dir;
    // The printer is given a folder, not a file name. lastFile() reports the PDF it wrote.
    reports::PdfReportPrinter pdf(dir.path());
    ui.dialogs.push_back([](QDialog& d) {
        auto& p = static_cast<reports::TPrintPreview&>(d);
        p.PageNumber->setText(QStringLiteral("2-2"));
        p.Copies->setValue(4);
        return int(QDialog::Accepted);
    });
    ASSERT_TRUE(reports::previewAndPrint(ui, nullptr, r, pdf, QString(), 1));
    const QString text = pdfText(pdf.lastFile());
    // Four copies of page 2 give its text four times. The footer keeps the page's place in the
    // whole report, "2 od 3".
    EXPECT_EQ(text.count(QStringLiteral("strana 2")), 4);
    EXPECT_EQ(text.count(QStringLiteral("Strana 2 od 3")), 4);
    EXPECT_FALSE(text.contains(QStringLiteral("strana 1")));
}

TEST(Preview, SavesThePagesChosenAsAPdfWhateverThePrinters) {
    // "Sačuvaj PDF…" beside "Štampaj": the pages chosen, once, into the file named, written under
    // a temporary name and renamed; the printer gets nothing.
    const PreparedReport r = pages(3);
    ScriptedUi ui;
    RecordingPrinter printer;
    QTemporaryDir dir;
    const QString path = dir.filePath("izvestaj.pdf");
    // ui.files answers the save dialog: a path is a chosen file, and std::nullopt is a cancel.
    ui.files.push_back(path);
    ui.dialogs.push_back([](QDialog& d) {
        auto& p = static_cast<reports::TPrintPreview&>(d);
        EXPECT_EQ(p.SacuvajPDF->text(), QStringLiteral("Sačuvaj PDF…"));
        p.PageNumber->setText(QStringLiteral("2-3"));
        p.Copies->setValue(4);
        p.SacuvajPDF->click();
        return p.result();
    });
    // The last argument is the folder proposed for saving. The proposed name is the report title
    // with ".pdf", here "Proba.pdf", or "KVARTON.pdf" when the title is empty.
    EXPECT_TRUE(reports::previewAndPrint(ui, nullptr, r, printer, QStringLiteral("Laser"), 1, dir.path()));
    EXPECT_TRUE(printer.jobs.empty());
    EXPECT_EQ(ui.saveProposed, dir.filePath(r.title().isEmpty() ? "KVARTON.pdf" : r.title() + ".pdf"));
    const QString text = pdfText(path);
    // Copies do not apply to the saved PDF: pages 2 and 3 each appear once.
    EXPECT_EQ(text.count(QStringLiteral("Strana 2 od 3")), 1);
    EXPECT_EQ(text.count(QStringLiteral("Strana 3 od 3")), 1);
    EXPECT_FALSE(text.contains(QStringLiteral("strana 1")));
    // Hidden files are listed too. No temporary file may remain beside the renamed PDF.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList({"izvestaj.pdf"}));

    // Enter in the pages' field still prints.
    ui.dialogs.push_back([](QDialog& d) {
        auto& p = static_cast<reports::TPrintPreview&>(d);
        p.show();
        p.PageNumber->setFocus();
        // Return in the pages field acts as "Štampaj", and the recording printer gets one job.
        QTest::keyClick(p.PageNumber, Qt::Key_Return);
        return p.result();
    });
    EXPECT_TRUE(reports::previewAndPrint(ui, nullptr, r, printer, QString(), 1, dir.path()));
    EXPECT_EQ(printer.jobs.size(), 1u);
    printer.jobs.clear();

    // The save dialog cancelled: nothing written, nothing printed.
    ui.files.push_back(std::nullopt);
    ui.dialogs.push_back([](QDialog& d) {
        static_cast<reports::TPrintPreview&>(d).SacuvajPDF->click();
        return d.result();
    });
    EXPECT_FALSE(reports::previewAndPrint(ui, nullptr, r, printer, QString(), 1, dir.path()));
    EXPECT_TRUE(printer.jobs.empty());
}

TEST(Preview, NoPrinterInstalledIsAnError) {
    // Only a host with no printers can check the error, so the test is skipped elsewhere.
    if (!QPrinterInfo::availablePrinters().isEmpty())
        GTEST_SKIP() << "a printer is installed";
    reports::QtReportPrinter printer;
    try {
        // The overload without a progress argument. It must throw ReportError before printing
        // anything.
        printer.print(pages(1), QString(), {1}, 1);
        ADD_FAILURE();
    } catch (const reports::ReportError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Nije instaliran nijedan štampač."));
    }
}

TEST(Template, Specification) {
    Data spec1 = specRow("12", "1.234,50");
    // A serial number with "<", "&" and ">" must come through the template as that text in the
    // PDF, not as markup.
    spec1.set("frDBDataSet2", list({cheque("1", "AB1001", "1.000,00"), cheque("2", "AB<&>2", "234,50")}));
    Data empty = specRow("13", "0,00");
    // The second specification has no cheques, yet still gets its own page with a total of 0,00
    // RSD.
    empty.set("broj_cekova", "0");
    empty.set("frDBDataSet2", list({}));
    Data ctx = row({{"naslov", "Specifikacija cekova"}, {"danas", "05.04.2024."}});
    ctx.set("frDBDataSet1", list({spec1, empty}));
    int pageCount = 0;
    const QString text = printTemplate("spec.html", ctx, &pageCount);
    EXPECT_EQ(pageCount, 2); // one specification per page, an empty one too
    for (const char* s : {"SPECIFIKACIJA ČEKOVA br. 12", "SPECIFIKACIJA ČEKOVA br. 13", "Trgovina Jug d.o.o.",
                          "Komercijalna banka", "Banka Intesa", "AB1001", "AB<&>2", "1.234,50 RSD", "Strana 2 od 2"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(s))) << s;
    // The extracted text separates pages with form feeds, so index 1 is the second specification's
    // page.
    const QStringList pagesText = text.split(QLatin1Char('\f'));
    ASSERT_GE(pagesText.size(), 2);
    EXPECT_TRUE(pagesText[1].contains(QStringLiteral("0,00 RSD")));
    EXPECT_FALSE(pagesText[1].contains(QStringLiteral("AB1001")));
}

TEST(Template, SummarySpecification) {
    Data ctx = row({{"naslov", "Zbirna specifikacija čekova"}, {"danas", "05.04.2024."},
                    {"firma", "Trgovina Jug d.o.o."}, {"br_rn", "160-0000000012345-67"}, {"mesto", "Čačak"},
                    {"pm_banka", "Banka Intesa"}, {"pm_mesto", "Beograd"}, {"pm_br_rn", "160-0000000000002-22"},
                    {"ukupno_vrednost", "1.234,50"}, {"ukupno_cekova", "2"}, {"broj_specifikacija", "2"},
                    {"period_od", "01.04.2024."}, {"period_do", "30.04.2024."}});
    Data none = specRow("13", "0,00");
    none.set("BrojC", "0");
    ctx.set("frDBDataSet1", list({specRow("12", "1.234,50"), none}));
    const QString text = printTemplate("zbirna-spec.html", ctx);
    for (const char* s : {"ZBIRNA SPECIFIKACIJA ČEKOVA", "za period od 01.04.2024. do 30.04.2024.", "Banka Intesa",
                          "Komercijalna banka", "UKUPNO (2 spec.)", "1.234,50"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(s))) << s;
}

TEST(Template, PaymentOrders) {
    for (const bool poziv : {true, false}) {
        Data ctx = row({{"naslov", "Virmani"}, {"danas", "05.04.2024."}, {"svrha", "Naplata čekova građana"}});
        // poziv_o is a real mustache boolean. It decides whether the order refers to "spec.br."
        // with the specification number.
        ctx.set("poziv_o", poziv ? Data::type::bool_true : Data::type::bool_false);
        ctx.set("frDBDataSetNalog", list({specRow("12", "1.234,50"), specRow("14", "99,00")}));
        int pageCount = 0;
        const QString text = printTemplate("nalog_prenos.html", ctx, &pageCount);
        // Two orders, one page each.
        EXPECT_EQ(pageCount, 2);
        for (const char* s : {"NALOG ZA PRENOS", "Naplata čekova građana", "Komercijalna banka", "Glavna 5", "283",
                              "RSD", "=1.234,50", "=99,00", "205-0000000000001-11", "160-0000000012345-67",
                              "Čačak, 02.04.2024.", "03.04.2024."})
            EXPECT_TRUE(text.contains(QString::fromUtf8(s))) << s;
        EXPECT_EQ(text.contains(QStringLiteral("spec.br. 12")), poziv);
        EXPECT_EQ(text.contains(QStringLiteral("spec.br. 14")), poziv);
    }
}

TEST(Template, RecapitulationByUnit) {
    Data ctx = row({{"naslov", "Rekapitulacija čekova po prodavnicama"}, {"danas", "05.04.2024."},
                    {"Memo16", "REKAPITULACIJA PRIMLJENIH ČEKOVA PO POSLOVNIM JEDINICAMA"},
                    {"Memo7", "za primljene čekove (datum prijema) od 01.03.2024 do 31.03.2024"},
                    {"ukupno_kol", "5"}, {"ukupno_vrednost", "1.500,00"}});
    ctx.set("frDBDataSet1", list({firmRow()}));
    // The cheque's own amount "0" is not what the recapitulation prints: it shows the unit's kol
    // and vrednost added here.
    Data a = cheque("1", "X", "0");
    a.set("jedinica", "Radnja Centar");
    a.set("kol", "4");
    a.set("vrednost", "1.000,00");
    Data b = cheque("2", "Y", "0");
    b.set("jedinica", "Radnja Pijaca");
    b.set("kol", "1");
    b.set("vrednost", "500,00");
    ctx.set("frDBDataSet2", list({a, b}));
    const QString text = printTemplate("zbirna-spec-po-jedinicama.html", ctx);
    for (const char* s : {"REKAPITULACIJA PRIMLJENIH ČEKOVA PO POSLOVNIM JEDINICAMA",
                          "za primljene čekove (datum prijema) od 01.03.2024 do 31.03.2024", "Trgovina Jug d.o.o.",
                          "Radnja Centar", "Radnja Pijaca", "1.000,00", "UKUPNO", "1.500,00"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(s))) << s;
}

TEST(Template, ChequeListRepeatsItsHeader) {
    Data ctx = row({{"naslov", "Lista unetih čekova"}, {"danas", "05.04.2024."},
                    {"Memo7", "za primljene čekove (datum prijema) od 01.03.2024 do 31.03.2024"},
                    {"ukupno_kol", "150"}, {"ukupno_iznos", "150.000,00"}});
    ctx.set("frDBDataSet1", list({firmRow()}));
    Data rows = Data::type::list;
    std::vector<std::string> numbers;
    for (int i = 1; i <= 150; ++i)
        numbers.push_back(std::to_string(i));
    // Each cheque's serial is "SB" plus its number.
    for (const std::string& n : numbers)
        rows.push_back(cheque(n.c_str(), ("SB" + n).c_str(), "1.000,00"));
    ctx.set("frDBDataSet2", rows);
    int pageCount = 0;
    const QString text = printTemplate("spec-cekova-lista.html", ctx, &pageCount);
    // 150 rows must run onto at least three pages, and every page must repeat the column header
    // "Serijski broj".
    ASSERT_GE(pageCount, 3);
    const QStringList pagesText = text.split(QLatin1Char('\f'));
    for (int p = 0; p < pageCount; ++p)
        EXPECT_TRUE(pagesText.value(p).contains(QStringLiteral("Serijski broj"))) << p;
    // "SB1 " has a trailing space so that it cannot match inside SB10 or SB150.
    for (const char* s : {"LISTA UNETIH ČEKOVA", "Trgovina Jug d.o.o.", "SB1 ", "SB150",
                          "Ukupno čekova: 150", "150.000,00 RSD"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(s))) << s;
}


TEST(Template, ValuesStayWholeOnA4AndA5) {
    // Every template on A4 and A5 with two registers. The longest real values: names of 60
    // letters, amounts to 99.999.999,99, 20-character accounts, 12-digit serial numbers. And
    // four specifications (cheques, returns) whose bank names wrap to two to nine lines beside
    // amounts of one leading digit (1.234.567,50, 1.075,00, 5,00), which the line breaking took
    // for two words at the start of a cell ("1." over "234.567,50"). A date, an amount, an
    // account or a serial number never breaks inside itself: the PDF holds it whole as many times
    // as the document prints it, however long the names beside it.
    struct Register {
        const char* what;
        Data ctx;
        // Values that must stay whole, each as often as the document prints it; a value named by
        // its key must also be printed by every template that has the key.
        std::vector<std::pair<std::string, std::string>> whole;
    };
    // Keys that get long names. They are set under every name any template might use, because one
    // register serves all seven templates.
    const char* names[] = {"firma", "naziv", "trasat", "pm_banka", "banka", "jedinica", "razlog", "fadresa",
                           "adresa", "mesto", "bmesto", "pm_mesto", "svrha", "naslov", "Memo7", "Memo16"};
    const char* counts[] = {"br", "rb", "BrojC", "broj_cekova", "kol", "ukupno_kol", "broj_specifikacija",
                            "ukupno_cekova", "br_spec", "id", "broj", "ukupno_broj"};
    const char* amounts[] = {"vrednost", "iznos", "troskovi", "za_naplatu"};
    const char* totals[] = {"ukupno", "ukupno_vrednost", "ukupno_iznos", "ukupno_troskovi", "ukupno_za_naplatu"};
    // A register whose every list (specifications, their cheques, orders, returns, banks and
    // reasons) holds the rows given, its own values those of ctx.
    auto lists = [](Data ctx, const std::vector<Data>& rows) {
        Data inner = list({});
        for (const Data& r : rows)
            inner.push_back(r);
        Data outer = list({});
        for (Data r : rows) {
            r.set("frDBDataSet2", inner);
            r.set("razlozi", inner);
            outer.push_back(r);
        }
        for (const char* key : {"frDBDataSet1", "frDBDataSetNalog", "banke"})
            ctx.set(key, outer);
        ctx.set("frDBDataSet2", inner);
        ctx.set("po_razlozima", inner);
        // Both booleans are set so that the optional sections (the order's reference, the report
        // with returns) are printed rather than skipped.
        ctx.set("poziv_o", Data::type::bool_true);
        ctx.set("prazno", Data::type::bool_false);
        return ctx;
    };
    std::vector<Register> registers;
    {
        std::string name;
        // Grows in steps of 11 characters to 66, "Wwwwwwwwww " six times with its trailing space.
        while (name.size() < 60)
            name += "Wwwwwwwwww "; // words of ten letters, as names have
        const std::vector<std::pair<const char*, const char*>> values = {
            {"datum", "05.03.2026."},         {"dospece", "06.03.2026."},       {"d_prijema", "07.03.2026."},
            {"d_dospeca", "08.03.2026."},     {"danas", "09.03.2026."},         {"datum_povrata", "10.03.2026."},
            {"dospece_izvorno", "11.03.2026."}, {"vrednost", "99.999.999,99"},  {"iznos", "88.888.888,88"},
            {"ukupno", "77.777.777,77"},      {"ukupno_vrednost", "66.666.666,66"}, {"ukupno_iznos", "55.555.555,55"},
            {"troskovi", "44.444.444,44"},    {"ukupno_troskovi", "33.333.333,33"}, {"za_naplatu", "22.222.222,22"},
            {"ukupno_za_naplatu", "11.111.111,11"}, {"br_rn", "160-0000000012345-67"}, {"bbr_rn", "205-0000000000001-11"},
            {"pm_br_rn", "170-0000000000002-22"}, {"ser_br", "123456789012"},
        };
        Data r;
        for (const char* key : names)
            r.set(key, name);
        for (const char* key : counts)
            r.set(key, "9999");
        for (const char* key : {"oznaka", "OZNAKA", "sifra", "valuta", "realizovano", "vracen", "stanje"})
            r.set(key, "P0001");
        for (const auto& [key, value] : values)
            r.set(key, value);
        // Two outer rows, each holding the same two rows, so every value is printed several times
        // and on more than one row.
        Register longest{"the longest values", lists(r, {r, r}), {}};
        // Each value is keyed by its field, so a template that uses the field must print it at
        // least once.
        for (const auto& [key, value] : values)
            longest.whole.emplace_back(key, value);
        registers.push_back(std::move(longest));
    }
    {
        // Bank names of two to fourteen words, amounts of one leading digit in every column.
        const std::vector<std::pair<std::string, std::string>> specs = {
            {"Komercijalna banka", "1.234.567,50"},
            {"Banka Poštanska štedionica akcionarsko društvo Beograd", "1.075,00"},
            {"Jugobanka Jubmes banka akcionarsko društvo za poslove kreditiranja i platnog prometa", "5,00"},
            {"UniCredit Bank Srbija akcionarsko društvo Beograd Novi Beograd Rajićeva ulica Knez Mihailova",
             "9.805,91"},
        };
        Data top = row({{"danas", "05.04.2024."}, {"datum", "02.04.2024."}, {"period", "od 01.03.2024. do 31.03.2024."},
                        {"period_od", "01.03.2024."}, {"period_do", "31.03.2024."}, {"br_rn", "160-0000000012345-67"},
                        {"pm_br_rn", "170-0000000000002-22"}, {"ser_br", "123456789012"}});
        for (const char* key : names)
            top.set(key, "Trgovina Jug d.o.o.");
        // pm_banka alone gets a long bank name at the top level, beside the rows that set their
        // own.
        top.set("pm_banka", specs[1].first);
        for (const char* key : counts)
            top.set(key, "4");
        for (const char* key : {"ukupno", "ukupno_vrednost", "ukupno_iznos"})
            top.set(key, "1.247.373,41");
        top.set("ukupno_troskovi", "7,50");
        top.set("ukupno_za_naplatu", "1.247.380,91");
        std::vector<Data> rows;
        int n = 0;
        for (const auto& [bank, amount] : specs) {
            Data r = top;
            ++n;
            for (const char* key : {"trasat", "banka", "pm_banka", "jedinica", "razlog", "naziv"})
                r.set(key, bank);
            r.set("bmesto", "Beograd");
            // The counts are 1 to 4 per row, so each row's numbers differ.
            for (const char* key : counts)
                r.set(key, std::to_string(n));
            for (const char* key : amounts)
                r.set(key, amount);
            for (const char* key : totals)
                r.set(key, amount);
            r.set("troskovi", "1,50");
            // The row with 5,00 gets 6,50. Every other row gets 1.076,50.
            r.set("za_naplatu", amount == "5,00" ? "6,50" : "1.076,50");
            r.set("dospece", "03.04.2024.");
            r.set("d_dospeca", "03.04.2024.");
            r.set("dospece_izvorno", "03.04.2024.");
            r.set("datum_povrata", "04.04.2024.");
            for (const char* key : {"oznaka", "OZNAKA", "sifra", "valuta", "realizovano", "vracen", "stanje"})
                r.set(key, "P1");
            rows.push_back(r);
        }
        Register oneDigit{"amounts of one leading digit beside long bank names", lists(top, rows), {}};
        for (const auto& [bank, amount] : specs)
            oneDigit.whole.emplace_back(std::string(), amount);
        for (const char* v : {"1.247.373,41", "7,50", "1.247.380,91", "1,50", "6,50", "1.076,50", "02.04.2024.",
                              "03.04.2024.", "04.04.2024.", "05.04.2024.", "01.03.2024.", "31.03.2024.",
                              "160-0000000012345-67", "170-0000000000002-22", "123456789012"})
            oneDigit.whole.emplace_back(std::string(), v);
        registers.push_back(std::move(oneDigit));
    }

    for (const Register& reg : registers) {
        for (const char* tpl : {"spec.html", "zbirna-spec.html", "nalog_prenos.html", "zbirna-spec-po-jedinicama.html",
                                "spec-cekova-lista.html", "vraceni-cekovi.html", "povrati-u-periodu.html"}) {
            // The raw template source is read to learn which {{key}} placeholders it holds.
            QFile f(QStringLiteral(KVARTON_TEMPLATES_DIR "/") + tpl);
            ASSERT_TRUE(f.open(QIODevice::ReadOnly));
            const QString source = QString::fromUtf8(f.readAll());
            for (const QPageSize::PageSizeId paper : {QPageSize::A4, QPageSize::A5}) {
                QPageLayout layout = reports::defaultPageLayout();
                layout.setPageSize(QPageSize(paper));
                QString html;
                const QString text = printTemplate(tpl, reg.ctx, nullptr, layout, &html);
                // Only what follows "<body" is counted, so the title in the head does not add
                // occurrences that the PDF does not print.
                const QString body = html.mid(html.indexOf(QLatin1String("<body")));
                const std::string where = std::string(reg.what) + ": " + tpl + (paper == QPageSize::A4 ? " A4 " : " A5 ");
                for (const auto& [key, value] : reg.whole) {
                    const QString v = QString::fromStdString(value);
                    // How often the rendered page holds the value. This is the count the PDF text
                    // must reach.
                    const qsizetype printed = body.count(v);
                    if (!key.empty() && source.contains(QStringLiteral("{{%1}}").arg(QString::fromStdString(key)))) {
                        EXPECT_GT(printed, 0) << where << key;
                    }
                    // A value broken across lines is split in the extracted text and counted fewer
                    // times. Equal counts show every occurrence stayed whole.
                    EXPECT_EQ(text.count(v), printed) << where << value << "\n" << text.toStdString();
                }
            }
        }
    }
}
