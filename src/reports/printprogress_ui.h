// The window a print shows while its pages are painted on a thread of their own: "Štampa:
// strana N od M" and "Prekini". The program's window keeps painting and answering meanwhile.
#pragma once
#include <QDialog>
#include <functional>

#include "reports/printprogress.h"

class QLabel;
class QProgressBar;
class QPushButton;

namespace reports {

class PrintProgressWindow : public QDialog {
    Q_OBJECT
public:
    PrintProgressWindow(PrintProgress& progress, QWidget* parent = nullptr);

    QLabel* Stanje = nullptr;
    QProgressBar* Traka = nullptr;
    QPushButton* Prekini = nullptr;

    // Reads the progress again.
    void refresh();

    // Esc and the title bar's close button stop the print too; the window goes when the job has
    // stopped.
    void reject() override;

private:
    PrintProgress& m_progress;
};

// Runs job on a thread of its own and returns what it returned (false: stopped). From a quarter of a
// second on, the progress window stands over parent, modal, and its "Prekini" asks the job to
// stop; until then the program's window paints but takes no input. An exception of the job is
// thrown again here, on the window's thread.
bool runPrintJob(QWidget* parent, PrintProgress& progress, const std::function<bool(PrintProgress&)>& job);

} // namespace reports
