// Printing: the specification list's print commands, the cheque list's context menu, payment
// orders on either printer kind.
#include <QAction>
#include "store/errors.h"
#include <QGuiApplication>
#include <QItemSelectionModel>
#include <QMenu>
#include <QPageLayout>
#include <QPageSize>
#include <QTableView>
#include <functional>

#include "app/application.h"
#include "app/cekovimodel.h"
#include "app/decimaledit.h"
#include "app/pocetna.h"
#include "app/printers.h"
#include "app/ucitavanje.h"
#include "app/ui.h"
#include "dialogs/combos.h"
#include "dialogs/periodpovrata.h"
#include "reports/commands.h"
#include "reports/povratiperiod.h"
#include "reports/engine.h"
#include "reports/nalog.h"
#include "reports/printpreview_ui.h"
#include "reports/rawprinter.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QDateEdit>
#include <QLineEdit>
#include <QSpinBox>

namespace app {

namespace {

// Where no printer is installed, a document is printed into a PDF file the person names.
class PdfFallbackPrinter : public reports::ReportPrinter {
public:
    // Keeps a reference to the Ui, so the Ui must outlive this printer; the folder is only the
    // starting place the save dialog proposes.
    explicit PdfFallbackPrinter(Ui& ui, QString folder) : ui_(ui), folder_(std::move(folder)) {}
    // Proposes "<folder>/<report title>.pdf" and returns false when saveFile yields no path,
    // leaving path_ empty; otherwise the chosen path is stored for print().
    bool prepareJob(const reports::PreparedReport& report, const QString&) override {
        const std::optional<QString> path =
            ui_.saveFile(QStringLiteral("Nije instaliran nijedan štampač – sačuvaj kao PDF"),
                         folder_ + '/' + report.title() + QStringLiteral(".pdf"),
                         QStringLiteral("PDF fajl (*.pdf)"), QStringLiteral("pdf"));
        path_ = path.value_or(QString());
        return path.has_value();
    }
    // Writes the chosen pages and copies into the file picked in prepareJob, so prepareJob must
    // have succeeded first or path_ is empty.
    bool print(const reports::PreparedReport& report, const QString&, const std::vector<int>& pages, int copies,
               reports::PrintProgress& progress) override {
        return reports::PdfReportPrinter::writePdf(report, path_, pages, copies, &progress);
    }

private:
    Ui& ui_;
    QString folder_;
    QString path_; // chosen in prepareJob
};

} // namespace

// A combo at index 0 or with no selection (-1) leaves its field unset, so the filter does not
// narrow by it; the two dates are always set. Example: firm at index 0 and drawee bank at index 3
// give a filter with only idTrasata and the dates.
specs::SpecFilter TPocetna::specFilter() const {
    specs::SpecFilter f;
    if (cbFirmaSpec->currentIndex() > 0)
        f.idFirme = dialogs::comboId(cbFirmaSpec);
    if (cbBankeSpec->currentIndex() > 0)
        f.idTrasata = dialogs::comboId(cbBankeSpec);
    if (cbBankePM->currentIndex() > 0)
        f.idPrijemno = dialogs::comboId(cbBankePM);
    f.od = dODSpec->date();
    f.do_ = dDOSpec->date();
    return f;
}

// Ids come out in the order selectedChequeRows gives the rows.
std::vector<int> TPocetna::selectedChequeIds() const {
    std::vector<int> ids;
    for (int r : selectedChequeRows())
        ids.push_back(ListaCekoviModel->chequeId(r));
    return ids;
}

// The menu is parented to ListaCekovi and lives as long as the list. Each print group gets a
// submenu with two actions calling the same print method: one uses the current selection, the
// other first selects the whole list. This works because every print method reads the selection
// itself.
void TPocetna::buildChequeMenu() {
    PopupMenu2 = new QMenu(ListaCekovi);
    PopupMenu2->setObjectName(QStringLiteral("PopupMenu2"));
    auto group = [&](const QString& title, const QString& selectedText, QAction*& selected, QAction*& all,
                     void (TPocetna::*print)()) {
        QMenu* m = PopupMenu2->addMenu(title);
        selected = m->addAction(selectedText);
        all = m->addAction(QStringLiteral("Štampa cele liste"));
        connect(selected, &QAction::triggered, this, guarded([this, print] { (this->*print)(); }));
        // selectAll must come before the call, because the print method reads selectedChequeIds
        // and would otherwise see only the old selection.
        connect(all, &QAction::triggered, this, guarded([this, print] {
                    ListaCekovi->selectAll();
                    (this->*print)();
                }));
    };
    group(QStringLiteral("Specifikacija čekova"), QStringLiteral("Štampa selektovanog"), CekListaSelekt,
          CekListaSve, &TPocetna::PrintChequeList);
    group(QStringLiteral("Rekapitulacija po poslovnim jedinicama"), QStringLiteral("Štampa selktovanog"),
          RekapCekSelekt, RekapCekSve, &TPocetna::PrintReceivedRecapitulation);
    // Returned cheques: the decisions and their printed list.
    PopupMenu2->addSeparator();
    // These five actions record a decision on the returned cheques selected in the list; three of
    // them share DecideOnSelected and differ only in the status they pass.
    PonovoUNaplatu = PopupMenu2->addAction(QStringLiteral("Ponovo u naplatu…"));
    PredajNaUtuzenje = PopupMenu2->addAction(QStringLiteral("Predaj na utuženje…"));
    NaplacenDirektno = PopupMenu2->addAction(QStringLiteral("Naplaćen direktno…"));
    Otpisan = PopupMenu2->addAction(QStringLiteral("Otpisan…"));
    PonovoOtvoren = PopupMenu2->addAction(QStringLiteral("Ponovo otvoren…"));
    PopupMenu2->addSeparator();
    IstorijaPovrata = PopupMenu2->addAction(QStringLiteral("Istorija povrata…"));
    ListaVracenih = PopupMenu2->addAction(QStringLiteral("Lista vraćenih čekova"));
    PovratiUPeriodu = PopupMenu2->addAction(QStringLiteral("Povrati u periodu…"));
    connect(PonovoUNaplatu, &QAction::triggered, this, guarded([this] { PonovoUNaplatuClick(); }));
    connect(PredajNaUtuzenje, &QAction::triggered, this, guarded([this] { PredajNaUtuzenjeClick(); }));
    connect(NaplacenDirektno, &QAction::triggered, this,
            guarded([this] { DecideOnSelected(specs::Vracen::NaplacenDirektno); }));
    connect(Otpisan, &QAction::triggered, this, guarded([this] { DecideOnSelected(specs::Vracen::Otpisan); }));
    // Reopening passes the plain returned status back to DecideOnSelected.
    connect(PonovoOtvoren, &QAction::triggered, this,
            guarded([this] { DecideOnSelected(specs::Vracen::Vracen); }));
    connect(IstorijaPovrata, &QAction::triggered, this, guarded([this] { ShowChequeHistory(); }));
    connect(ListaVracenih, &QAction::triggered, this, guarded([this] { PrintReturnedList(); }));
    connect(PovratiUPeriodu, &QAction::triggered, this, guarded([this] { ReturnsInPeriod(); }));
    // With CustomContextMenu the list emits customContextMenuRequested with a position in viewport
    // coordinates, which is why mapping to global goes through viewport().
    ListaCekovi->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(ListaCekovi, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) { PopupMenu2->popup(ListaCekovi->viewport()->mapToGlobal(pos)); });
}

// Starts from the default page layout; with usePaper the page size becomes the printer's size for
// currentPaper, while payment orders pass false and keep the default. An injected reportPrinter_
// wins. Otherwise a new printer is made on each call and replaces any earlier ownReportPrinter_.
// The result is whatever previewAndPrint returns.
bool TPocetna::showReport(const reports::RenderedReport& rendered, const QString& title, const QString& printer,
                          bool usePaper, int copies) {
    QPageLayout layout = reports::defaultPageLayout();
    if (usePaper)
        layout.setPageSize(printers_.paperSize(printer, currentPaper));
    const reports::PreparedReport report = reports::PreparedReport::prepare(rendered, layout, title);
    reports::ReportPrinter* target = reportPrinter_;
    if (!target) {
        // With no installed printer names, the output goes to a PDF file instead of a device.
        if (printers_.names().isEmpty())
            ownReportPrinter_ = std::make_unique<PdfFallbackPrinter>(ui(), dir_.dir());
        else
            ownReportPrinter_ = std::make_unique<reports::QtReportPrinter>();
        target = ownReportPrinter_.get();
    }
    return reports::previewAndPrint(ui(), this, report, *target, printer, copies, dir_.dir());
}

namespace {

// Reads a document's values and renders its template of the program's folder under the
// hourglass; a missing or broken template is told to the person and nothing is printed.
std::optional<reports::RenderedReport> renderReport(Ui& ui, const store::AppDir& dir, const char* file,
                                                    const std::function<reports::ReportValues()>& values) {
    // The hourglass covers both reading the values and rendering, because values() is only called
    // here.
    Hourglass h;
    // values() runs inside the try, so a ReportError thrown while the data is read is handled the
    // same as a template error; other exception types pass on to the caller.
    try {
        return reports::renderTemplate(dir.file(QString::fromLatin1(file)), values());
    } catch (const reports::ReportError& e) {
        ui.error(QString(), e.message());
        // nullopt makes every caller skip showReport, so nothing is previewed or printed.
        return std::nullopt;
    }
}

} // namespace

// Needs a firm (index above 0). It prints the specifications selected in the list, and the "print
// all" menu entry selects the whole list first. The report uses the printer's paper and one copy.
void TPocetna::PrintSpecifications() {
    if (cbFirmaSpec->currentIndex() <= 0) {
        ui().warning(QString(),
                     QStringLiteral("U koliko želte štampati specifikacije, morate izabrati firmu!"));
        return;
    }
    // The lambda captures by reference and runs inside renderReport, so selection and filter are
    // read under the hourglass.
    if (const auto html = renderReport(ui(), dir_, reports::kSpecTemplate, [&] {
            return reports::specReportData(db(), selectedSpecIds(), specFilter(), QDate::currentDate());
        }))
        showReport(*html, reports::specTitle(), currentPrinter, true, 1);
}

// Both the firm and the collecting bank (cbBankePM) must be chosen; either at index 0 stops with a
// warning.
void TPocetna::PrintSummarySpecification() {
    if (cbFirmaSpec->currentIndex() <= 0 || cbBankePM->currentIndex() <= 0) {
        ui().warning(QString(),
                     QStringLiteral("U koliko želite zbirnu specifikaciju, morate izabrati firmu i "
                                    "prijemnu mesto (banku)!"));
        return;
    }
    if (const auto html = renderReport(ui(), dir_, reports::kSummaryTemplate, [&] {
            return reports::summaryReportData(db(), selectedSpecIds(), specFilter(), QDate::currentDate());
        }))
        showReport(*html, reports::summaryTitle(), currentPrinter, true, 1);
}

namespace {
// Shared by both recapitulations, since both require only a firm.
const QString kRecapWarning =
    QStringLiteral("U koliko želite rekapitulaciju po jedinicama, morate izabrati firmu!");
}

// Uses the specification page's firm and dates. PrintReceivedRecapitulation uses the same template
// with the cheque page's firm and dates and different data and title.
void TPocetna::PrintRecapitulation() {
    if (cbFirmaSpec->currentIndex() <= 0) {
        ui().warning(QString(), kRecapWarning);
        return;
    }
    if (const auto html = renderReport(ui(), dir_, reports::kRecapTemplate, [&] {
            return reports::realizedRecapData(db(), dialogs::comboId(cbFirmaSpec), selectedSpecIds(),
                                              dODSpec->date(), dDOSpec->date(), QDate::currentDate());
        }))
        showReport(*html, reports::realizedRecapTitle(), currentPrinter, true, 1);
}

// Reads the cheque page (cbFirma, dpOD, dpDO) and the selected cheques, not the specifications.
void TPocetna::PrintReceivedRecapitulation() {
    if (cbFirma->currentIndex() <= 0) {
        ui().warning(QString(), kRecapWarning);
        return;
    }
    if (const auto html = renderReport(ui(), dir_, reports::kRecapTemplate, [&] {
            return reports::receivedRecapData(db(), dialogs::comboId(cbFirma), selectedChequeIds(),
                                              dpOD->date(), dpDO->date(), QDate::currentDate());
        }))
        showReport(*html, reports::receivedRecapTitle(), currentPrinter, true, 1);
}

void TPocetna::PrintChequeList() {
    if (cbFirma->currentIndex() <= 0) {
        ui().warning(QString(),
                     QStringLiteral("U koliko želite specifikaciju čekova, morate izabrati firmu!"));
        return;
    }
    // comboId cannot be empty here in the usual case, because index 0 was ruled out above; it is
    // read once before rendering.
    const std::optional<int> firm = dialogs::comboId(cbFirma);
    if (const auto html = renderReport(ui(), dir_, reports::kChequeListTemplate, [&] {
            return reports::chequeListValues(
                db(), firm, selectedChequeIds(), dpOD->date(), dpDO->date(), QDate::currentDate(),
                reports::templateNames(dir_.file(QString::fromLatin1(reports::kChequeListTemplate))));
        }))
        showReport(*html, reports::chequeListTitle(), currentPrinter, true, 1);
}

// Keeps only selected rows with a positive returns count or a non-zero returned flag. Example:
// three selected cheques of which one has returns 2 give one id. If none qualify, it warns and
// prints nothing.
void TPocetna::PrintReturnedList() {
    std::vector<int> ids;
    for (int r : selectedChequeRows())
        if (ListaCekoviModel->returns(r) > 0 || ListaCekoviModel->returned(r) != 0)
            ids.push_back(ListaCekoviModel->chequeId(r));
    if (ids.empty()) {
        ui().warning(QString(), QStringLiteral("Među selektovanim čekovima nema vraćenih od banke."));
        return;
    }
    if (const auto html = renderReport(ui(), dir_, reports::kReturnedTemplate, [&] {
            return reports::returnedListData(db(), ids, QDate::currentDate());
        }))
        showReport(*html, reports::returnedListTitle(), currentPrinter, true, 1);
}

// A firm at index 0 means all firms: firm and firma stay empty and the dialog shows "sve firme".
// Print and CSV load the same rows with the same firm and dates; any other dialog result ends
// without action.
void TPocetna::ReturnsInPeriod() {
    const std::optional<int> firm =
        cbFirma->currentIndex() > 0 ? std::optional<int>(dialogs::comboId(cbFirma)) : std::nullopt;
    const std::optional<QString> firma = firm ? std::optional<QString>(cbFirma->currentText()) : std::nullopt;
    dialogs::TPeriodPovrata dlg(this);
    dlg.prepare(firma.value_or(QStringLiteral("sve firme")), QDate::currentDate());
    const int choice = ui().exec(dlg);
    if (choice != dialogs::TPeriodPovrata::Stampaj && choice != dialogs::TPeriodPovrata::Csv)
        return;
    // Both dates are read once, so printing and the CSV name use the same period.
    const QDate od = dlg.Od->date(), do_ = dlg.Do->date();
    if (choice == dialogs::TPeriodPovrata::Stampaj) {
        if (const auto html = renderReport(ui(), dir_, reports::kReturnsPeriodTemplate, [&] {
                return reports::returnsPeriodData(reports::loadReturnsPeriod(db(), firm, od, do_), firma, od, do_,
                                                  QDate::currentDate());
            }))
            showReport(*html, reports::returnsPeriodTitle(), currentPrinter, true, 1);
        return;
    }
    // The proposed name is "povrati-<from>-<to>.csv" in the program folder, each date written as
    // yyyyMMdd.
    const QString proposed = dir_.dir() + QStringLiteral("/povrati-") + od.toString(QStringLiteral("yyyyMMdd")) +
                             QLatin1Char('-') + do_.toString(QStringLiteral("yyyyMMdd")) + QStringLiteral(".csv");
    const auto path = ui().saveFile(QStringLiteral("Sačuvaj povrate u periodu"), proposed,
                                    QStringLiteral("CSV za Excel (*.csv)"), QStringLiteral("csv"));
    if (!path)
        return;
    // Only std::runtime_error is caught and shown through store::errorText; the success message
    // appears only when saving did not throw.
    try {
        reports::saveReturnsPeriodCsv(reports::returnsPeriodCsv(reports::loadReturnsPeriod(db(), firm, od, do_)),
                                      *path);
    } catch (const std::runtime_error& e) {
        ui().error(QString(), store::errorText(e));
        return;
    }
    // The path is shown with the platform's native separators.
    ui().info(QStringLiteral("Izvoz"), QStringLiteral("Povrati u periodu su sačuvani u fajl:\r\n") +
                                           QDir::toNativeSeparators(*path));
}

// Needs a firm. The wait window stays up for the whole method, including the copies prompt and
// printing. Cancelling the prompt keeps the spin box value. Otherwise the typed text goes through
// copiesTyped with that value as its second argument.
void TPocetna::PrintPaymentOrders() {
    if (cbFirmaSpec->currentIndex() <= 0) {
        ui().warning(QString(), QStringLiteral("U koliko želte štampati virmane, morate izabrati firmu!"));
        return;
    }
    WaitGuard wait(waitWindow());
    const std::vector<reports::OrderRow> rows = reports::loadOrders(db(), selectedSpecIds(), specFilter());
    int copies = BrKopijaVir->value();
    if (const std::optional<QString> typed =
            ui().input(QStringLiteral("Broj kopija"), QStringLiteral("Unesite broj kopija virmana:"),
                       QString::number(copies)))
        copies = reports::copiesTyped(*typed, copies);
    // With nothing chosen in StampacVir (-1), the system default printer name is used.
    const QString printer =
        StampacVir->currentIndex() < 0 ? printers_.defaultName() : StampacVir->currentText();
    // Printer kind index 0 sends raw jobs. Any other index renders the HTML template and shows it
    // without the printer's paper size, using the requested copies.
    if (StampacVirTip->currentIndex() == 0) {
        printOrdersRaw(rows, printer, copies);
        return;
    }
    if (const auto html = renderReport(ui(), dir_, reports::kOrderTemplate, [&] {
            return reports::ordersData(rows, SvrhaPl->text(), BrSpecUPozivu->isChecked(),
                                       QDate::currentDate());
        }))
        showReport(*html, reports::ordersTitle(), printer, false, copies);
}

// Makes one TNalogVirman per row. Row fields are copied, and values shared by every order come
// from the form: purpose, the reference built from oznaka and br under the two checkboxes, the
// printer name and index, and the margins.
void TPocetna::printOrdersRaw(const std::vector<reports::OrderRow>& rows, const QString& printer,
                              int copies) {
    std::vector<reports::TNalogVirman> orders;
    orders.reserve(rows.size());
    for (const reports::OrderRow& r : rows) {
        reports::TNalogVirman n;
        n.trasat = r.trasat;
        n.bmesto = r.bmesto;
        n.bbr_rn = r.bbrRn;
        n.svrha = SvrhaPl->text();
        n.firma = r.firma;
        n.fadresa = r.fadresa;
        n.mesto = r.mesto;
        n.br_rn = r.brRn;
        n.vrednost = r.vrednost;
        n.poziv =
            reports::pozivNaBroj(r.oznaka, r.br, OznakaUPozivu->isChecked(), BrSpecUPozivu->isChecked());
        n.datum = r.datum;
        n.dospece = r.dospece;
        n.printer = printer;
        n.printerIndex = StampacVir->currentIndex();
        // The margins are truncated to whole numbers, e.g. 12.7 becomes 12.
        n.L = static_cast<int>(LevaMarigina->exactValue());
        n.R = static_cast<int>(DesnaMarigina->exactValue());
        orders.push_back(std::move(n));
    }
    // An injected raw printer wins; otherwise a new system raw printer replaces any earlier
    // ownRawPrinter_ on each call.
    reports::RawPrinter* target = rawPrinter_;
    if (!target) {
        ownRawPrinter_ = std::make_unique<reports::SystemRawPrinter>();
        target = ownRawPrinter_.get();
    }
    // nalogJobs turns the orders and copies into byte jobs. Each job is sent to the same printer
    // under the orders title.
    for (const QByteArray& job : reports::nalogJobs(orders, copies))
        target->printRaw(printer, reports::ordersTitle(), job);
}

} // namespace app
