/*
 * Runs a print job on a thread of its own while the window's thread waits in a local event loop,
 * and shows a modal progress window only if the job outlasts a quarter second. That window reads
 * the shared PrintProgress every 50 ms. Its stop button only sets the stop flag, and the job's own
 * end quits the loop.
 */
#include "reports/printprogress_ui.h"

#include <QEventLoop>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QThread>
#include <QTimer>
#include <QVBoxLayout>
#include <exception>
#include <memory>

namespace reports {

PrintProgressWindow::PrintProgressWindow(PrintProgress& progress, QWidget* parent)
    : QDialog(parent), m_progress(progress) {
    setObjectName(QStringLiteral("PrintProgressWindow"));
    setWindowTitle(QStringLiteral("Štampa"));
    setWindowModality(Qt::ApplicationModal);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);

    Stanje = new QLabel(this);
    Stanje->setObjectName(QStringLiteral("Stanje"));
    Traka = new QProgressBar(this);
    Traka->setObjectName(QStringLiteral("Traka"));
    Traka->setTextVisible(false);
    Prekini = new QPushButton(QStringLiteral("Prekini"), this);
    Prekini->setObjectName(QStringLiteral("Prekini"));
    Prekini->setDefault(true);
    connect(Prekini, &QPushButton::clicked, this, &PrintProgressWindow::reject);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(Prekini);
    auto* main = new QVBoxLayout(this);
    main->addWidget(Stanje);
    main->addWidget(Traka);
    main->addLayout(buttons);
    // Room for the longest text, "Štampa: strana 99.999 od 99.999".
    Stanje->setMinimumWidth(Stanje->fontMetrics().horizontalAdvance(QStringLiteral("Štampa: strana 99.999 od 99.999")) + 40);
    refresh();
}

void PrintProgressWindow::refresh() {
    // With a total of 10 and 3 pages done, the label reads page 4 of 10. The total has a floor of
    // 1, so an unset total still gives a valid range, and the page never passes the total after
    // the last page.
    const int total = std::max(1, m_progress.total());
    const int page = std::min(total, m_progress.done() + 1);
    if (m_progress.stopped())
        Stanje->setText(QStringLiteral("Štampa se prekida…"));
    else
        Stanje->setText(QStringLiteral("Štampa: strana %1 od %2").arg(page).arg(total));
    Traka->setRange(0, total);
    Traka->setValue(std::min(total, m_progress.done()));
}

// Does not close the window: it sets the stop flag and disables the button, and the window goes
// only when the job's thread finishes and runPrintJob's loop returns.
void PrintProgressWindow::reject() {
    m_progress.stop();
    Prekini->setEnabled(false);
    refresh();
}

bool runPrintJob(QWidget* parent, PrintProgress& progress, const std::function<bool(PrintProgress&)>& job) {
    bool result = false;
    std::exception_ptr error;
    std::unique_ptr<QThread> thread(QThread::create([&] {
        try {
            result = job(progress);
        } catch (...) {
            error = std::current_exception();
        }
    }));
    QEventLoop loop;
    // Set only by the finished handler, which runs on this thread, so it tells the end of the job
    // from the timer's quit.
    bool ended = false; // the job's end has reached this thread
    QObject::connect(thread.get(), &QThread::finished, &loop, [&] {
        ended = true;
        loop.quit();
    });
    thread->start();
    // A short print ends before the window would only flash: until the window shows, the
    // program's window paints but its input waits.
    QTimer showAt;
    showAt.setSingleShot(true);
    QObject::connect(&showAt, &QTimer::timeout, &loop, &QEventLoop::quit);
    showAt.start(250);
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    if (!ended) {
        PrintProgressWindow window(progress, parent);
        QTimer tick;
        QObject::connect(&tick, &QTimer::timeout, &window, &PrintProgressWindow::refresh);
        tick.start(50);
        window.show();
        loop.exec();
    }
    // The lambda writes result and error, which live on this stack, so the thread must be joined
    // before they are read or the thread object is destroyed.
    thread->wait();
    if (error)
        std::rethrow_exception(error);
    return result;
}

} // namespace reports
