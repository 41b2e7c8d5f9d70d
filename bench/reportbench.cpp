#include "reportbench.h"

#include "app/cekovimodel.h"
#include "app/pocetna.h"
#include "dialogs/combos.h"
#include "exchange/exports.h"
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
#include <QTimer>
#include <QPainter>
#include <QPdfWriter>
#include <algorithm>
#include <cstdio>
#include <functional>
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

// Shows the preview and waits until its pages are painted.
void showPainted(reports::TPrintPreview& p) {
    PaintWatch paint(p.frPreview1->viewport());
    p.show();
    paint.waitForPaint();
}

// What one report command cost the person: to page 1 painted, the jump to the last page,
// memory with the preview open and, when it prints, the printing after "Štampaj".
struct PreviewTimes {
    std::vector<double> toPreview, lastJump, printing;
    std::vector<double> printGap; // the longest the window's thread waited while printing
    int pages = 0;
    double rss = 0, rssAfterJump = 0;
};

// Runs the command `runs` times; the preview is shown (offscreen) and page 1 painted as the
// person sees it, then the last page; then "Štampaj" (every page once, into a PDF file) or
// closing the window.
PreviewTimes timePreview(app::TPocetna& w, BenchUi& ui, int runs, bool print, const QString& pdfPath,
                         const std::function<void()>& command) {
    PreviewTimes r;
    for (int i = 0; i < runs; ++i) {
        reports::PdfReportPrinter pdf(pdfPath);
        w.setReportPrinter(&pdf);
        QElapsedTimer t;
        double atPreview = 0;
        // While it prints: how long the window's thread goes without taking a timer's event.
        QElapsedTimer sinceTick;
        double longestGap = 0;
        QTimer ticks;
        QObject::connect(&ticks, &QTimer::timeout, [&] {
            if (sinceTick.isValid())
                longestGap = std::max(longestGap, static_cast<double>(sinceTick.nsecsElapsed()) / 1e6);
            sinceTick.restart();
        });
        ui.onDialog = [&](QDialog& d) {
            auto* p = qobject_cast<reports::TPrintPreview*>(&d);
            if (!p)
                return int(QDialog::Rejected);
            showPainted(*p);
            atPreview = static_cast<double>(t.nsecsElapsed()) / 1e6;
            r.rss = std::max(r.rss, residentMiB());
            r.pages = p->PageNumber->text().section('-', 1).toInt();
            r.lastJump.push_back(ms([&] {
                PaintWatch paint(p->frPreview1->viewport());
                p->frPreview1->setCurrentPage(r.pages);
                paint.waitForPaint();
            }));
            r.rssAfterJump = std::max(r.rssAfterJump, residentMiB());
            p->hide();
            sinceTick.start();
            ticks.start(10);
            return int(print ? QDialog::Accepted : QDialog::Rejected);
        };
        t.start();
        command();
        ticks.stop();
        if (print)
            r.printGap.push_back(longestGap);
        if (qEnvironmentVariableIsSet("KVARTON_BENCH_TRACE"))
            std::fprintf(stderr, "run %d: %.0f ms to the preview\n", i, atPreview);
        const double total = static_cast<double>(t.nsecsElapsed()) / 1e6;
        r.toPreview.push_back(atPreview);
        if (print)
            r.printing.push_back(total - atPreview);
        w.setReportPrinter(nullptr);
    }
    ui.onDialog = nullptr;
    if (!ui.errors.isEmpty())
        throw std::runtime_error("the cheque list was not printed: " + ui.errors.front().toStdString());
    return r;
}

// Printing the 10,000 cheques into a PDF file against SnimiPDF of the same firm (every cheque
// of it, the 10,000 among them), taken per row.
void benchPrintingAgainstExport(app::TPocetna& w, const std::vector<int>& ids, double printing,
                                const QString& dir) {
    const int firm = dialogs::comboId(w.cbFirma);
    const QString path = dir + QStringLiteral("/snimi.pdf");
    const exchange::Progress progress = [](int, int) { return true; };
    std::vector<double> t;
    const int rows = exchange::exportRowCount(w.db(), firm);
    for (int i = 0; i < 5; ++i)
        t.push_back(ms([&] { exchange::SnimiPDF(w.db(), firm, w.cbFirma->currentText(), path, progress); }));
    const double perRows = median(t) * static_cast<double>(ids.size()) / std::max(1, rows);
    info(QStringLiteral("  SnimiPDF of the firm, %1 cheques").arg(rows), median(t), "the export");
    row(QStringLiteral("  printing the 10,000 to PDF against SnimiPDF of as many"), printing, perRows, 1.5,
        "Snimi");
}

// Qt's bare drawing of the same cells: every value of the rows drawn with QPainter::drawText
// into a QPdfWriter, on as many A4 pages as the report has, with the header row and the page
// number on each; no layout and no lines of the table.
double bareDrawing(app::TPocetna& w, const std::vector<int>& ids, int pages, const QString& path) {
    const reports::ReportValues v = reports::chequeListValues(w.db(), dialogs::comboId(w.cbFirma), ids,
                                                              QDate(1990, 1, 1), QDate(2100, 12, 31), QDate::currentDate());
    const reports::RowSet& rows = *v.list;
    const char* names[] = {"rb", "oznaka", "ser_br", "br_rn", "d_prijema", "d_dospeca", "realizovano", "iznos"};
    const double widths[] = {7, 8, 14, 25, 12, 12, 6, 16};
    std::vector<int> columns;
    for (const char* name : names) {
        const auto& all = rows.columns();
        columns.push_back(static_cast<int>(std::find(all.begin(), all.end(), name) - all.begin()));
    }
    const int n = rows.rowCount();
    const int perPage = (n + pages - 1) / std::max(1, pages);
    return ms([&] {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            throw std::runtime_error("cannot write the bare PDF");
        QPdfWriter writer(&file);
        writer.setResolution(600);
        writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(0, 0, 0, 0)));
        QPainter painter(&writer);
        const double dot = 600 / 25.4; // dots per millimetre
        QFont font(QStringLiteral("DejaVu Sans"));
        font.setPointSizeF(8.5);
        painter.setFont(font);
        const double left = 12 * dot, top = 12 * dot, width = 186 * dot, height = 273 * dot;
        const double rowHeight = height / (perPage + 1);
        for (int page = 0; page < pages; ++page) {
            if (page > 0)
                writer.newPage();
            auto drawRow = [&](double y, auto text) {
                double x = left;
                for (size_t c = 0; c < columns.size(); ++c) {
                    const double cw = width * widths[c] / 100;
                    painter.drawText(QRectF(x, y, cw, rowHeight), Qt::AlignVCenter | (c == 0 || c == 7 ? Qt::AlignRight : Qt::AlignLeft), text(c));
                    x += cw;
                }
            };
            drawRow(top, [&](size_t c) { return QString::fromLatin1(names[c]); });
            for (int r = page * perPage; r < std::min(n, (page + 1) * perPage); ++r)
                drawRow(top + (r - page * perPage + 1) * rowHeight, [&](size_t c) {
                    const std::string_view value = rows.value(r, columns[c]);
                    return QString::fromUtf8(value.data(), static_cast<qsizetype>(value.size()));
                });
            painter.drawText(QRectF(left, top + height, width, 12 * dot), Qt::AlignCenter,
                             QStringLiteral("Strana %1 od %2").arg(page + 1).arg(pages));
        }
    });
}

double bareList(Bare& bare, const std::vector<int>& ids) {
    const std::string sql = reports::printedChequesSql(ids);
    return ms([&] {
        Statement st(bare.prepare(sql), &sqlite3_finalize);
        Bare::bindDate(st.get(), ":dod", QDate(1990, 1, 1));
        Bare::bindDate(st.get(), ":ddo", QDate(2100, 12, 31));
        stepAll(st.get());
    });
}

// The preview of the 10,000 cheques at its largest zoom, paged through from page 1 to 30 as a
// person reads it: the memory the program holds meanwhile.
void benchPreviewAtLargeZoom(app::TPocetna& w, BenchUi& ui) {
    selectFirstRows(w, 10000);
    double rss = 0;
    ui.onDialog = [&](QDialog& d) {
        auto* p = qobject_cast<reports::TPrintPreview*>(&d);
        if (!p)
            return int(QDialog::Rejected);
        showPainted(*p);
        PaintWatch paint(p->frPreview1->viewport());
        p->TrackBar1->setValue(500);
        paint.waitForPaint();
        for (int page = 1; page <= 30; ++page) {
            p->frPreview1->setCurrentPage(page);
            p->frPreview1->viewport()->update();
            paint.waitForPaint();
            rss = std::max(rss, residentMiB());
        }
        p->hide();
        return int(QDialog::Rejected);
    };
    w.CekListaSelekt->trigger();
    ui.onDialog = nullptr;
    w.ListaCekovi->clearSelection();
    if (!ui.errors.isEmpty())
        throw std::runtime_error("the cheque list was not shown: " + ui.errors.front().toStdString());
    ++figures;
    const bool ok = rss <= 200;
    over += !ok;
    std::printf("Resident memory, preview of 30 pages paged through at 500 %%: %.1f MiB   <= 200 MiB  %s\n", rss,
                ok ? "ok" : "OVER");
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
    const QString pdfPath = tmp.filePath(QStringLiteral("lista.pdf"));
    double prepared10 = 0;
    for (int n : {10000, 20000}) {
        const std::vector<int> ids = selectFirstRows(w, n);
        // "Štampa selektovanog" with the first n rows of the firm's list selected.
        const PreviewTimes r = timePreview(w, ui, runs, true, pdfPath, [&] { w.CekListaSelekt->trigger(); });
        std::vector<double> bareT;
        for (int i = 0; i < runs; ++i)
            bareT.push_back(bareList(bare, ids));
        const double prep = median(r.toPreview);
        info(QStringLiteral("  bare statement of the %1 cheques").arg(n), median(bareT), "the query alone");
        if (n == 10000) {
            prepared10 = prep;
            ++figures;
            const bool ok = prep < 1000;
            over += !ok;
            std::printf("%-60s %9.2f ms   %d pages   < 1000 ms  %s\n",
                        qPrintable(QStringLiteral("Cheque list of 10,000: command to page 1 shown")), prep, r.pages,
                        ok ? "ok" : "OVER");
            limit(QStringLiteral("  jumping to the last page in the preview"), median(r.lastJump), 300);
        } else {
            std::printf("%-60s %9.2f ms   %d pages\n",
                        qPrintable(QStringLiteral("Cheque list of 20,000: command to page 1 shown")), prep, r.pages);
            info(QStringLiteral("  jumping to the last page in the preview"), median(r.lastJump), "no budget");
            row(QStringLiteral("Cheque list: 20,000 against 10,000 cheques"), prep, prepared10, 2.2, "10,000");
        }
        std::printf("  resident memory with the preview open: %.1f MiB (%.1f MiB after the last page)\n", r.rss,
                    r.rssAfterJump);
        info(QStringLiteral("  printing its %1 pages into a PDF file").arg(r.pages), median(r.printing),
             "after \"Štampaj\"");
        if (n == 10000) {
            std::vector<double> bareDraw;
            for (int i = 0; i < runs; ++i)
                bareDraw.push_back(bareDrawing(w, ids, r.pages, tmp.filePath(QStringLiteral("bare.pdf"))));
            row(QStringLiteral("Printing the 10,000 into a PDF file against bare drawText"), median(r.printing),
                median(bareDraw), 3.0, "drawn");
            limit(QStringLiteral("Printing all %1 pages of the 10,000 into a PDF file").arg(r.pages), median(r.printing),
                  2500);
            benchPrintingAgainstExport(w, ids, median(r.printing), tmp.path());
        }
        limit(QStringLiteral("  the window's longest wait while printing"), median(r.printGap), 100);
    }

    // The whole register as one firm's list: the program prints a cheque list only for a chosen
    // firm, so for this case every cheque is lent to the first firm (and given back after), and
    // "Štampa cele liste" of the menu selects the whole list and prints it.
    const int firstFirm = dialogs::comboId(w.cbFirma);
    auto& conn = w.db().conn();
    conn.exec("create temp table bench_firme(id integer primary key, id_firme integer)");
    conn.exec("insert into bench_firme select id, id_firme from cekovi");
    conn.exec("update cekovi set id_firme=" + std::to_string(firstFirm));
    w.RefreshChequeList();
    const int all = w.ListaCekoviModel->rowCount();
    const PreviewTimes r = timePreview(w, ui, runs, false, pdfPath, [&] { w.CekListaSve->trigger(); });
    std::vector<double> bareT;
    for (int i = 0; i < runs; ++i)
        bareT.push_back(bareList(bare, w.selectedChequeIds()));
    info(QStringLiteral("  bare statement of the %1 cheques").arg(all), median(bareT), "the query alone");
    const double prepAll = median(r.toPreview);
    std::printf("%-60s %9.2f ms   %d pages   < 2000 ms  %s\n",
                qPrintable(QStringLiteral("Cheque list of all %1 (one firm's): to page 1 shown").arg(all)), prepAll,
                r.pages, prepAll < 2000 ? "ok" : "OVER");
    ++figures;
    over += prepAll >= 2000;
    row(QStringLiteral("Cheque list: all %1 against 10,000 cheques").arg(all), prepAll, prepared10, 2.0, "10,000");
    limit(QStringLiteral("  jumping to the last page in the preview"), median(r.lastJump), 300);
    ++figures;
    const bool memOk = r.rssAfterJump <= 150;
    over += !memOk;
    std::printf("Resident memory with the preview of all %d open: %.1f MiB, %.1f MiB after the last page   <= 150 "
                "MiB  %s\n",
                all, r.rss, r.rssAfterJump, memOk ? "ok" : "OVER");
    w.ListaCekovi->clearSelection();
    conn.exec("update cekovi set id_firme=(select b.id_firme from bench_firme b where b.id=cekovi.id)");
    conn.exec("drop table bench_firme");
    w.RefreshChequeList();

    benchPreviewAtLargeZoom(w, ui);
}

} // namespace bench
