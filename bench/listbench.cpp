/*
 * Benchmarks the cheque list while it holds every cheque received since 1990. Sorting is timed as
 * a real header click plus the next paint, against a second model with the same rows that no view
 * shows. Copying is timed as Ctrl+C sent to the table with every row selected. At the end the list
 * is reloaded so later jobs see its own order.
 */
#include "listbench.h"

#include "app/cekovimodel.h"
#include "app/pocetna.h"

#include <QApplication>
#include <QClipboard>
#include <QDateEdit>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTableView>
#include <stdexcept>

namespace bench {

namespace {

// A click on the middle of a column's caption, as the mouse makes it.
void clickHeader(QHeaderView* h, int section) {
    // The point is the section's horizontal middle at half the header's height. Press and release
    // are sent synchronously to the header's viewport.
    const QPointF at(h->sectionViewportPosition(section) + h->sectionSize(section) / 2.0, h->height() / 2.0);
    const QPointF global = h->viewport()->mapToGlobal(at);
    QMouseEvent press(QEvent::MouseButtonPress, at, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(h->viewport(), &press);
    QMouseEvent release(QEvent::MouseButtonRelease, at, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(h->viewport(), &release);
}

} // namespace

void benchLists(app::TPocetna& w, int runs) {
    w.dpOD->setDate(QDate(1990, 1, 1));
    w.RefreshChequeList();
    PaintWatch::settle();
    app::ChequeListModel& model = *w.ListaCekoviModel;
    const int rows = model.rowCount();
    QHeaderView* header = w.ListaCekovi->horizontalHeader();
    PaintWatch paint(w.ListaCekovi->viewport());

    // The same rows in a model no view shows.
    app::ChequeListModel alone(app::ChequeListModel::chequePageColumns());
    // The rows are copied from the shown model in its current order. Sorting this model costs only
    // the model's own work, with no view to update.
    alone.fill([&model, rows](const app::ChequeListModel::RowSink& add) {
        for (int r = 0; r < rows; ++r)
            add(model.cheque(r));
    });

    struct Column {
        int section;
        const char* name;
    };
    for (const Column c : {Column{7, "IZNOS"}, Column{3, "FIRMA"}, Column{1, "SER.BROJ"}}) {
        std::vector<double> clickT, aloneT;
        Qt::SortOrder order = Qt::AscendingOrder;
        // There are runs + 1 clicks per column because the first one is dropped below.
        for (int i = 0; i <= runs; ++i) {
            PaintWatch::settle();
            const double t = ms([&] {
                clickHeader(header, c.section);
                paint.waitForPaint();
            });
            // Both the header's indicator and the model have to name the clicked column; otherwise
            // the timing would not be of a sort.
            if (header->sortIndicatorSection() != c.section || model.sortedColumn() != c.section)
                throw std::runtime_error("the click on the header did not sort the list");
            // The lone model is sorted in whichever direction the click left the header.
            order = header->sortIndicatorOrder();
            const double a = ms([&] { alone.sort(c.section, order); });
            if (i > 0) { // the first click of a column may find the list in that order already
                clickT.push_back(t);
                aloneT.push_back(a);
            }
        }
        within(QStringLiteral("Sorting by %1 (header click + paint), %2 rows")
                   .arg(QString::fromUtf8(c.name))
                   .arg(rows),
               median(clickT), median(aloneT), 300, "model");
    }

    // Ctrl+C of every row: the text as a spreadsheet pastes it, on the clipboard.
    {
        w.ListaCekovi->selectAll();
        PaintWatch::settle();
        std::vector<double> copyT;
        qsizetype size = 0;
        for (int i = 0; i < runs; ++i) {
            // The clipboard is cleared first, so the text read afterwards can only come from this
            // copy.
            QApplication::clipboard()->clear();
            copyT.push_back(ms([&] {
                QKeyEvent key(QEvent::KeyPress, Qt::Key_C, Qt::ControlModifier, QStringLiteral("c"));
                QApplication::sendEvent(w.ListaCekovi, &key);
            }));
            // size counts QChars; the report doubles it to get bytes of UTF-16 text.
            size = QApplication::clipboard()->text().size();
        }
        // Fewer than ten characters per row means the selection was not copied.
        if (size < rows * 10)
            throw std::runtime_error("Ctrl+C did not copy the selected rows");
        limit(QStringLiteral("Ctrl+C of %1 selected rows (%2 MB of text)")
                  .arg(rows)
                  .arg(static_cast<double>(size) * 2 / 1e6, 0, 'f', 1),
              median(copyT), 1000);
        w.ListaCekovi->clearSelection();
    }
    w.RefreshChequeList(); // the list's own order for the jobs that follow
    PaintWatch::settle();
}

} // namespace bench
