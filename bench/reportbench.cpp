#include "reportbench.h"

#include "app/cekovimodel.h"
#include "app/pocetna.h"
#include "reports/commands.h"
#include "reports/engine.h"
#include "reports/printpreview_ui.h"

#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QTableView>
#include <QTemporaryDir>
#include <cstdio>
#include <memory>
#include <stdexcept>

namespace bench {

namespace {

using Statement = std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt*)>;

// The busiest firm on the cheque page with every receipt date, and its first n rows selected.
std::vector<int> selectFirstRows(app::TPocetna& w, int n) {
    const int rows = w.ListaCekovi->model()->rowCount();
    if (rows < n)
        throw std::runtime_error("the busiest firm has fewer cheques than the report needs");
    auto* m = w.ListaCekovi->model();
    w.ListaCekovi->selectionModel()->select(
        QItemSelection(m->index(0, 0), m->index(n - 1, m->columnCount() - 1)), QItemSelectionModel::ClearAndSelect);
    return w.selectedChequeIds();
}

} // namespace

void benchReports(app::TPocetna& w, BenchUi& ui, Bare& bare, int runs) {
    std::printf("\nPrinting: the cheque list (\"Lista unetih čekova\") from the menu command\n");
    for (const QFileInfo& f : QDir(QStringLiteral(KVARTON_TEMPLATES_DIR)).entryInfoList({QStringLiteral("*.html")}))
        QFile::copy(f.filePath(), w.appDir().file(f.fileName()));
    w.cbFirma->setCurrentIndex(1); // the first firm draws the most cheques
    w.dpOD->setDate(QDate(1990, 1, 1));
    w.dpDO->setDate(QDate(2100, 12, 31));
    w.RefreshChequeList();

    QTemporaryDir tmp;
    double prepared10 = 0, prepared20 = 0;
    for (int n : {10000, 20000}) {
        const std::vector<int> ids = selectFirstRows(w, n);
        std::vector<double> toPreview, printing, bareT, lastJump;
        int pages = 0;
        double rssPreview = 0;
        for (int i = 0; i < runs; ++i) {
            reports::PdfReportPrinter pdf(tmp.filePath(QStringLiteral("lista.pdf")));
            w.setReportPrinter(&pdf);
            QElapsedTimer t;
            double atPreview = 0;
            ui.onDialog = [&](QDialog& d) {
                auto* p = qobject_cast<reports::TPrintPreview*>(&d);
                if (!p)
                    return int(QDialog::Rejected);
                // The window shown and its first page painted, as the person sees it.
                {
                    PaintWatch paint(p->frPreview1->viewport());
                    p->show();
                    paint.waitForPaint();
                }
                atPreview = static_cast<double>(t.nsecsElapsed()) / 1e6;
                pages = p->PageNumber->text().section('-', 1).toInt();
                lastJump.push_back(ms([&] {
                    PaintWatch paint(p->frPreview1->viewport());
                    p->frPreview1->setCurrentPage(pages);
                    paint.waitForPaint();
                }));
                rssPreview = std::max(rssPreview, residentMiB());
                p->hide();
                return int(QDialog::Accepted); // prints every page once
            };
            t.start();
            w.PrintChequeList();
            if (qEnvironmentVariableIsSet("KVARTON_BENCH_TRACE"))
                std::fprintf(stderr, "run %d: %.0f ms to the preview\n", i, atPreview);
            const double total = static_cast<double>(t.nsecsElapsed()) / 1e6;
            toPreview.push_back(atPreview);
            printing.push_back(total - atPreview);
            w.setReportPrinter(nullptr);

            const std::string sql = reports::chequeListSql(ids);
            bareT.push_back(ms([&] {
                Statement st(bare.prepare(sql), &sqlite3_finalize);
                Bare::bindDate(st.get(), ":dod", QDate(1990, 1, 1));
                Bare::bindDate(st.get(), ":ddo", QDate(2100, 12, 31));
                stepAll(st.get());
            }));
        }
        ui.onDialog = nullptr;
        if (!ui.errors.isEmpty())
            throw std::runtime_error("the cheque list was not printed: " + ui.errors.front().toStdString());
        const double prep = median(toPreview);
        (n == 10000 ? prepared10 : prepared20) = prep;
        info(QStringLiteral("  bare statement of the %1 cheques").arg(n), median(bareT), "the query alone");
        if (n == 10000) {
            ++figures;
            const bool ok = prep < 1000;
            over += !ok;
            std::printf("%-60s %9.2f ms   %d pages   < 1000 ms  %s\n",
                        qPrintable(QStringLiteral("Cheque list of 10,000: command to page 1 shown")), prep, pages,
                        ok ? "ok" : "OVER");
            limit(QStringLiteral("  jumping to the last page in the preview"), median(lastJump), 300);
        } else {
            std::printf("%-60s %9.2f ms   %d pages\n",
                        qPrintable(QStringLiteral("Cheque list of 20,000: command to page 1 shown")), prep, pages);
            info(QStringLiteral("  jumping to the last page in the preview"), median(lastJump), "no budget");
        }
        std::printf("  resident memory with the preview open: %.1f MiB\n", rssPreview);
        info(QStringLiteral("  printing its %1 pages into a PDF file").arg(pages), median(printing),
             "after \"Štampaj\"; no budget");
    }
    row(QStringLiteral("Cheque list: 20,000 against 10,000 cheques"), prepared20, prepared10, 2.2, "10,000");
    w.ListaCekovi->clearSelection();
}

} // namespace bench
