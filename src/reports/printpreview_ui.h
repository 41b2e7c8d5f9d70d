// The print preview TPrintPreview, the printer behind it, and the sequence every report takes
// from the prepared pages to paper: preview, pages and copies, print.
#pragma once
#include <QDialog>
#include <memory>

#include "reports/engine.h"

class QLabel;
class QLineEdit;
class QPrintPreviewWidget;
class QPrinter;
class QPushButton;
class QSlider;
class QSpinBox;

namespace app {
class Ui;
}

namespace reports {

class TPrintPreview : public QDialog {
    Q_OBJECT
public:
    TPrintPreview(const PreparedReport& report, QWidget* parent = nullptr);
    ~TPrintPreview() override;

    QLineEdit* PageNumber = nullptr;
    QSpinBox* Copies = nullptr;
    QSlider* TrackBar1 = nullptr;
    QLabel* Label4 = nullptr;
    QPushButton* bip = nullptr;
    QPrintPreviewWidget* frPreview1 = nullptr;

    void TrackBar1Change();

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void paintPages(QPrinter* printer);
    void applyZoom();
    void showTopOfFirstPage();

    const PreparedReport& m_report;
    std::unique_ptr<QPrinter> m_printer; // the preview's page geometry; never prints
};

// Prints on an installed printer through QPrinter ("" = the system's default printer).
class QtReportPrinter : public ReportPrinter {
public:
    void print(const PreparedReport& report, const QString& printerName, const std::vector<int>& pages,
               int copies) override;
};

// Shows the report in TPrintPreview with the pages "1-N" and initialCopies (1 to 1000); on
// "Štampaj" prints the chosen pages as many times as asked. A page text that names no page is
// refused with a warning. Returns true when something was printed.
bool previewAndPrint(app::Ui& ui, QWidget* parent, const PreparedReport& report, ReportPrinter& printer,
                     const QString& printerName, int initialCopies);

} // namespace reports
