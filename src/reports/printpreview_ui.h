// The print preview TPrintPreview, the printer behind it, and the sequence every report takes
// from the prepared pages to paper: preview, pages and copies, print.
#pragma once
#include <QAbstractScrollArea>
#include <QDialog>
#include <QImage>
#include <list>
#include <memory>

#include "reports/engine.h"

class QLabel;
class QLineEdit;
class QPrinter;
class QPushButton;
class QSlider;
class QSpinBox;

namespace app {
class Ui;
}

namespace reports {

// The pages of a report one under another, as large as the paper at the zoom. Only the pages
// in sight are painted (and kept, a few of them, until the zoom changes): a report of
// thousands of pages opens as fast as one of two.
class PagesView : public QAbstractScrollArea {
    Q_OBJECT
public:
    explicit PagesView(const PreparedReport& report, QWidget* parent = nullptr);

    int pageCount() const { return m_report.pageCount(); }
    double zoomFactor() const { return m_zoom; }
    void setZoomFactor(double zoom); // keeps the middle of the view where it was
    // The page (1-based) at the middle of the view; scrolling to one puts its top at the top.
    int currentPage() const;
    void setCurrentPage(int page);
    // How many times a page has been painted since the view was made (a page kept is not
    // painted again).
    int pagesPainted() const { return m_painted; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QSize pageSize() const; // one page in pixels at the zoom
    int pitch() const;      // a page and the gap under it
    void updateScrollBars();
    const QImage& page(int index0);

    const PreparedReport& m_report;
    double m_zoom = 1;
    int m_painted = 0;
    std::list<std::pair<int, QImage>> m_kept; // the pages painted last, the latest first
};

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
    QPushButton* SacuvajPDF = nullptr; // closes the preview with kSavePdf
    static constexpr int kSavePdf = 2;
    PagesView* frPreview1 = nullptr;

    void TrackBar1Change();

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void applyZoom();
    void showTopOfFirstPage();

    const PreparedReport& m_report;
};

// Prints on an installed printer through QPrinter ("" = the system's default printer).
class QtReportPrinter : public ReportPrinter {
public:
    void print(const PreparedReport& report, const QString& printerName, const std::vector<int>& pages,
               int copies) override;
};

// Shows the report in TPrintPreview with the pages "1-N" and initialCopies (1 to 1000); on
// "Štampaj" prints the chosen pages as many times as asked; on "Sačuvaj PDF…" writes the chosen
// pages, once, into a PDF file the person names (proposed in pdfFolder), whatever printers there
// are. A page text that names no page is refused with a warning. Returns true when something was
// printed or saved.
bool previewAndPrint(app::Ui& ui, QWidget* parent, const PreparedReport& report, ReportPrinter& printer,
                     const QString& printerName, int initialCopies, const QString& pdfFolder = QString());

} // namespace reports
