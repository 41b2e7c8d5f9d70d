#include "exchange/uvoz_ui.h"
#include "store/errors.h"

#include "app/application.h"
#include "app/listview.h"
#include "app/ucitavanje.h"
#include "app/ui.h"
#include "dialogs/formkeys.h"
#include "store/database.h"
#include "store/dates.h"
#include "store/format.h"

#include <QAbstractTableModel>
#include <QEventLoop>
#include <QFont>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QProgressDialog>
#include <QPushButton>
#include <QScreen>
#include <QTableView>
#include <algorithm>
#include <exception>
#include <numeric>
#include <optional>
#include <thread>

namespace exchange {

namespace {

// The window's size as laid out; what it grows by goes to the grid. The grid holds all its
// columns beside its vertical scroll bar, and the window is as wide as that grid asks.
constexpr int kWidth = 1000, kHeight = 540;
const QRect kGrid(16, 56, 960, 370);
constexpr int kButtonY = 450;

struct Column {
    const char* caption;
    int width;
};
// "Firma" and "Banka" hold names of 30 characters.
const Column kColumns[] = {{"Firma", 185},         {"Jedinica", 110}, {"Banka", 170}, {"Serijski broj", 115},
                           {"Datum dospeća", 100}, {"Iznos", 90},     {"Status", 170}};
constexpr int kColumnCount = static_cast<int>(std::size(kColumns));
constexpr int kIznosColumn = 5, kStatusColumn = 6;

const QColor kGreskaTekst(160, 0, 0);

} // namespace

// The grid's rows: the texts are made when a cell is painted, so ten thousand rows cost nothing
// until they are scrolled to. A click on a header orders what is shown; the rows themselves stay
// in the workbook's order, the order they are written in.
class UvozModel : public app::ListModel {
public:
    using app::ListModel::ListModel;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override {
        return parent.isValid() ? 0 : static_cast<int>(rows_.size());
    }
    int columnCount(const QModelIndex& parent = QModelIndex()) const override {
        return parent.isValid() ? 0 : kColumnCount;
    }
    QVariant data(const QModelIndex& index, int role) const override {
        if (!index.isValid() || index.row() >= rowCount() || index.column() >= kColumnCount)
            return {};
        const TUvozRed& r = shown(index.row());
        switch (role) {
        case Qt::DisplayRole:
            return cellText(index.row(), index.column());
        case Qt::ToolTipRole: // the problem, also where the "Status" column is scrolled away
            if (!r.Greska.isEmpty())
                return r.Greska;
            return {};
        case Qt::BackgroundRole:
            if (!r.Greska.isEmpty())
                return QColor::fromRgb(kUvozGreskaPozadina);
            return {};
        case Qt::ForegroundRole:
            if (!r.Greska.isEmpty() && index.column() == kStatusColumn)
                return kGreskaTekst;
            return {};
        case Qt::FontRole:
            if (!r.Greska.isEmpty() && index.column() == kStatusColumn) {
                QFont f;
                f.setBold(true);
                return f;
            }
            return {};
        case Qt::TextAlignmentRole:
            if (index.column() == kIznosColumn)
                return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
            return {};
        }
        return {};
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
        if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= kColumnCount)
            return {};
        return QString::fromUtf8(kColumns[section].caption);
    }

    QString cellText(int row, int column) const override {
        const TUvozRed& r = shown(row);
        switch (column) {
        case 0:
            return r.Firma;
        case 1:
            return r.Jedinica;
        case 2:
            return r.Banka;
        case 3:
            return r.SerijskiBroj;
        case 4:
            return r.DatumDospeca.isValid() ? store::formatDate(r.DatumDospeca) : QString();
        case kIznosColumn:
            return store::formatAmount(r.Iznos, locale_);
        case kStatusColumn:
            return r.Greska;
        }
        return QString();
    }

    void setRows(TUvozRedovi rows) {
        beginResetModel();
        ownOrder();
        rows_ = std::move(rows);
        order_.resize(rows_.size());
        std::iota(order_.begin(), order_.end(), 0);
        endResetModel();
    }
    // In the workbook's order.
    const TUvozRedovi& rows() const { return rows_; }

protected:
    std::vector<int> sortedRows(int column, Qt::SortOrder order) const override {
        std::vector<QString> texts;
        texts.reserve(order_.size());
        for (int row = 0; row < rowCount(); ++row)
            texts.push_back(cellText(row, column));
        return app::shownTextsOrder(texts, order);
    }
    void permuteRows(const std::vector<int>& order) override {
        std::vector<int> shownOrder;
        shownOrder.reserve(order.size());
        for (int i : order)
            shownOrder.push_back(order_[static_cast<size_t>(i)]);
        order_.swap(shownOrder);
    }

private:
    const TUvozRed& shown(int row) const { return rows_[static_cast<size_t>(order_[static_cast<size_t>(row)])]; }

    TUvozRedovi rows_;
    std::vector<int> order_; // the row of rows_ shown at each place
    QLocale locale_;
};

TUvozForm::TUvozForm(store::Database& db, app::Ui& ui, QWidget* owner) : QDialog(owner), db_(db), ui_(ui) {
    setObjectName(QStringLiteral("TUvozForm"));
    setWindowTitle(QStringLiteral("Uvoz čekova iz Excel-a"));
    setSizeGripEnabled(true);
    resize(kWidth, kHeight);
    QPalette white = palette();
    white.setColor(QPalette::Window, Qt::white);
    setPalette(white);
    setAutoFillBackground(true);

    Sazetak = new QLabel(this);
    Sazetak->setObjectName(QStringLiteral("Sazetak"));
    {
        QFont f = Sazetak->font();
        f.setBold(true);
        Sazetak->setFont(f);
    }
    Sazetak->setGeometry(16, 18, kGrid.width(), Sazetak->sizeHint().height() + 4);

    Pregled = new QTableView(this);
    Pregled->setObjectName(QStringLiteral("Pregled"));
    model_ = new UvozModel(Pregled);
    Pregled->setModel(model_);
    Pregled->setSelectionBehavior(QAbstractItemView::SelectRows);
    Pregled->setSelectionMode(QAbstractItemView::ExtendedSelection); // rows to copy (Ctrl+C)
    Pregled->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Pregled->setWordWrap(false);
    Pregled->setTabKeyNavigation(false); // Tab goes on to the buttons
    Pregled->verticalHeader()->hide();
    Pregled->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    Pregled->verticalHeader()->setDefaultSectionSize(22);
    QHeaderView* header = Pregled->horizontalHeader();
    header->setHighlightSections(false);
    header->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    for (int i = 0; i < kColumnCount; ++i)
        header->resizeSection(i, kColumns[i].width);
    app::addListTools(Pregled); // sorting by a header, Ctrl+C, remembered widths
    Pregled->setGeometry(kGrid);

    auto button = [this](const QString& text, const char* name, int x, int width) {
        auto* b = new QPushButton(text, this);
        b->setObjectName(QLatin1String(name));
        b->setAutoDefault(false); // Enter in the grid starts nothing
        b->setGeometry(x, kButtonY, width, 28);
        return b;
    };
    SacuvajSablonBtn = button(QStringLiteral("Sačuvaj šablon"), "SacuvajSablon", 16, 150);
    Uvezi = button(QStringLiteral("Uvezi"), "Uvezi", kWidth - 240, 100);
    Uvezi->setEnabled(false);
    Otkazi = button(QStringLiteral("Otkaži"), "Otkazi", kWidth - 130, 100);

    setTabOrder(Pregled, SacuvajSablonBtn);
    setTabOrder(SacuvajSablonBtn, Uvezi);
    setTabOrder(Uvezi, Otkazi);

    // Centred on the screen, not on the owner.
    if (QScreen* screen = owner ? owner->screen() : QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        move(area.center() - QPoint(kWidth / 2, kHeight / 2));
    }

    using app::guarded;
    connect(SacuvajSablonBtn, &QPushButton::clicked, this, guarded([this] { SacuvajSablonClick(); }));
    connect(Uvezi, &QPushButton::clicked, this, guarded([this] { UveziClick(); }));
    connect(Otkazi, &QPushButton::clicked, this, &QDialog::reject);
    dialogs::useFormKeys(this); // Enter on a focused button presses it
}

void TUvozForm::setRedovi(TUvozRedovi redovi) {
    model_->setRows(std::move(redovi));
}

const TUvozRedovi& TUvozForm::Redovi() const {
    return model_->rows();
}

void TUvozForm::PrikaziRedove() {
    const UvozSazetak s = sazetakRedova(Redovi());
    Sazetak->setText(s.tekst);
    Uvezi->setEnabled(s.uvoziDozvoljen);
}

void TUvozForm::SacuvajSablonClick() {
    const auto path = ui_.saveFile(QStringLiteral("Sačuvaj šablon"), QStringLiteral("sablon-za-uvoz-cekova.xlsx"),
                                   QStringLiteral("Excel fajl (*.xlsx)"), QStringLiteral("xlsx"));
    if (!path)
        return;
    // A failure goes to the general error box with its message; the window stays open.
    SacuvajSablon(*path);
    ui_.message(QStringLiteral("Šablon je sačuvan."));
}

void TUvozForm::UveziClick() {
    if (!sazetakRedova(Redovi()).uvoziDozvoljen)
        return;
    const auto n = static_cast<int>(Redovi().size());
    if (ui_.ask(QStringLiteral("Uvoz čekova"), QStringLiteral("Biće %1 %2. Nastaviti?")
                                                          .arg(store::poBroju(n, QStringLiteral("upisan"),
                                                                              QStringLiteral("upisana"),
                                                                              QStringLiteral("upisano")),
                                                               QString::number(n) + QLatin1Char(' ') +
                                                                   store::poBroju(n, QStringLiteral("ček"),
                                                                                  QStringLiteral("čeka"),
                                                                                  QStringLiteral("čekova"))),
                QMessageBox::Yes | QMessageBox::No, QMessageBox::Question) != QMessageBox::Yes)
        return;
    try {
        const app::Hourglass wait;
        UpisiCekove(db_, Redovi());
    } catch (const std::exception& e) {
        // Nothing was written: the insert is one transaction. The window stays open.
        ui_.error(QStringLiteral("Uvoz čekova"),
                  QStringLiteral("Uvoz nije uspeo, ništa nije upisano: ") + store::errorText(e));
        return;
    }
    accept();
}

void TUvozForm::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    if (!Otkazi)
        return;
    // The grid grows with the window; the buttons stay under it, "Uvezi" and "Otkaži" at the right.
    const int dw = width() - kWidth, dh = height() - kHeight;
    Pregled->setGeometry(kGrid.x(), kGrid.y(), std::max(0, kGrid.width() + dw), std::max(0, kGrid.height() + dh));
    Sazetak->resize(std::max(0, kGrid.width() + dw), Sazetak->height());
    SacuvajSablonBtn->move(16, kButtonY + dh);
    Uvezi->move(kWidth - 240 + dw, kButtonY + dh);
    Otkazi->move(kWidth - 130 + dw, kButtonY + dh);
}

namespace {

// Reads and checks the workbook behind a progress window: the sheet is read on a thread of its
// own while this thread keeps painting, then the rows are checked here, where the database is
// used, with the bar following them.
TUvozRedovi ucitajSaNapretkom(QWidget* owner, store::Database& db, const QString& path) {
    const app::Hourglass wait;
    QProgressDialog progress(QStringLiteral("Učitavanje Excel fajla…"), QString(), 0, 0, owner);
    progress.setWindowTitle(QStringLiteral("Uvoz čekova"));
    progress.setWindowModality(Qt::WindowModal);
    progress.setCancelButton(nullptr);
    progress.setMinimumDuration(400);
    progress.setAutoReset(false);
    progress.setAutoClose(false);

    std::optional<XlsxSheet> sheet;
    std::exception_ptr failure;
    {
        QEventLoop loop;
        std::thread reader([&] {
            try {
                sheet = readFirstSheet(path);
            } catch (...) {
                failure = std::current_exception();
            }
            // Queued to the loop's thread: it ends the loop even if it comes before the loop runs.
            QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
        });
        // Painting goes on meanwhile; input waits, as the person waits for the workbook.
        loop.exec(QEventLoop::ExcludeUserInputEvents);
        reader.join();
    }
    if (failure)
        std::rethrow_exception(failure);

    progress.setLabelText(QStringLiteral("Provera redova…"));
    int shown = -1;
    TUvozRedovi rows = ProveriRedove(db, *sheet, [&](int done, int total) {
        // A step of the bar at most once per percent: every step lets the window paint.
        const int percent = total > 0 ? static_cast<int>(100LL * done / total) : 100;
        if (percent != shown) {
            if (progress.maximum() != 100)
                progress.setRange(0, 100);
            shown = percent;
            progress.setValue(percent);
        }
    });
    progress.close();
    return rows;
}

} // namespace

bool UvozCekova(QWidget* owner, store::Database& db, app::Ui& ui) {
    const auto path = ui.openFile(QStringLiteral("Izaberite Excel fajl za uvoz"), QString(),
                                  QStringLiteral("Excel fajl (*.xlsx *.xls)"));
    if (!path)
        return false;
    TUvozForm form(db, ui, owner);
    try {
        db.conn();
        TUvozRedovi rows = ucitajSaNapretkom(owner, db, *path);
        if (rows.empty()) {
            ui.message(QStringLiteral("Excel fajl nema podatke za uvoz."));
            return false;
        }
        form.setRedovi(std::move(rows));
        form.PrikaziRedove();
    } catch (const std::exception& e) {
        ui.error(QStringLiteral("Uvoz nije moguć"), store::errorText(e));
        return false;
    }
    return ui.exec(form) == QDialog::Accepted;
}

} // namespace exchange
