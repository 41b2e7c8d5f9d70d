// The print preview TPrintPreview, the printer behind it, and the sequence every report takes
// from the prepared pages to paper: preview, pages and copies, print.
#pragma once
#include <QAbstractScrollArea>
#include <QDialog>
#include <QImage>
#include <list>
#include <memory>
#include <vector>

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
// in sight are painted (and kept, as many as kKeptBytes holds, until the zoom changes): a report
// of thousands of pages opens as fast as one of two. A page whose image would be larger than
// kWholePageBytes (a large zoom) is painted and kept in tiles, only those in sight.
class PagesView : public QAbstractScrollArea {
    Q_OBJECT
public:
    explicit PagesView(const PreparedReport& report, QWidget* parent = nullptr);

    // What the kept images may take together; those painted for the view in sight are kept
    // even when they alone take more.
    static constexpr qsizetype kKeptBytes = 64 * 1024 * 1024;
    // A larger page is painted in tiles of kTile x kTile pixels of the view.
    static constexpr qsizetype kWholePageBytes = 16 * 1024 * 1024;
    static constexpr int kTile = 512;

    int pageCount() const { return m_report.pageCount(); }
    double zoomFactor() const { return m_zoom; }
    void setZoomFactor(double zoom); // keeps the middle of the view where it was
    // The page (1-based) at the middle of the view; scrolling to one puts its top at the top.
    int currentPage() const;
    void setCurrentPage(int page);
    QSize pageSize() const; // one page in pixels at the zoom
    // Where page index0 (0-based) is drawn, in the viewport's coordinates.
    QRect pageRect(int index0) const;
    // How many times a page, or a tile of one, has been painted since the view was made (what
    // is kept is not painted again).
    int pagesPainted() const { return m_painted; }
    // The bytes of the images kept.
    qsizetype keptBytes() const { return m_keptBytes; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // How a page's image is cut: the edges of its columns and rows of tiles in the image's
    // pixels, from 0 to its width and height (one tile: the whole page).
    struct Grid {
        QSize page;
        qreal ratio = 0;
        std::vector<int> xs, ys;
    };
    struct Kept {
        int page = 0, column = 0, row = 0;
        QImage image;
        quint64 paint = 0; // the paint event that used it last
    };

    int pitch() const; // a page and the gap under it
    void updateScrollBars();
    const Grid& grid();
    // Where a tile of the page drawn at `page` lies in the viewport.
    QRectF tileRect(const QRect& page, int column, int row) const;
    QImage tile(int index0, int column, int row);
    void forget();

    const PreparedReport& m_report;
    double m_zoom = 1;
    int m_painted = 0;
    Grid m_grid;
    quint64 m_paint = 0;
    std::list<Kept> m_kept; // the images used last first
    qsizetype m_keptBytes = 0;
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
    using ReportPrinter::print;
    // Refuses a printer that is not installed (here, on the window's thread, where Qt's printer
    // support is loaded).
    bool prepareJob(const PreparedReport& report, const QString& printerName) override;
    bool print(const PreparedReport& report, const QString& printerName, const std::vector<int>& pages, int copies,
               PrintProgress& progress) override;
};

// Shows the report in TPrintPreview with the pages "1-N" and initialCopies (1 to 1000); on
// "Štampaj" prints the chosen pages as many times as asked; on "Sačuvaj PDF…" writes the chosen
// pages, once, into a PDF file the person names (proposed in pdfFolder), whatever printers there
// are. Either runs behind the progress window (runPrintJob). A page text that names no page is
// refused with a warning. Returns true when something was printed or saved, false also when the
// person stopped it.
bool previewAndPrint(app::Ui& ui, QWidget* parent, const PreparedReport& report, ReportPrinter& printer,
                     const QString& printerName, int initialCopies, const QString& pdfFolder = QString());

} // namespace reports
