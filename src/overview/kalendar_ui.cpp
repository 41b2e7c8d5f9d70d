/*
 * Shows the due-date calendar window. A firm list, a mode list, a filter box and a month calendar
 * decide which cheques the grid lists, and an info text and a summary panel show their count and
 * total. Each of these controls ends in Refresh, which loads the rows, hands them to KalendarModel
 * and rewrites the three totals. KalendarModel keeps the cheques and their cell texts side by
 * side, so sorting by a header moves both together. KalendarDelegate colours every cell by the
 * status text in the row's "Status" column.
 */
#include "overview/kalendar_ui.h"

#include "app/application.h"
#include "app/listview.h"
#include "dialogs/combos.h"
#include "dialogs/formkeys.h"
#include "store/dates.h"
#include "store/format.h"

#include <QAbstractTableModel>
#include <QCalendarWidget>
#include <QToolButton>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGuiApplication>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QSignalBlocker>
#include <QTableView>
#include <algorithm>
#include <array>

namespace overview {

namespace {

// The window's size as laid out; what it grows by goes to the grid.
constexpr int kWidth = 960, kHeight = 650;

// The delegate reads a row's status from this column, so it must match the position of "Status" in
// kColumns.
constexpr int kStatusColumn = 4;
struct Column {
    const char* caption;
    int width;
};
// The widths add up to 614 px of the grid's 630, which leaves 16 px for the vertical scroll bar
// that is always shown.
const Column kColumns[] = {
    // "Firma" gives up 6 px so that the columns fit beside the grid's vertical scroll bar.
    {"Datum", 95}, {"Firma", 199}, {"Serijski broj", 130}, {"Iznos", 100}, {"Status", 90}};
constexpr int kColumnCount = static_cast<int>(std::size(kColumns));

const QColor kNavy(0, 0, 128);
const QColor kRed(255, 0, 0);
const QColor kBlue(0, 0, 255);
const QColor kGreen(0, 128, 0);
const QColor kTeal(0, 128, 128);

struct StatusColours {
    QColor background; // of the row's other cells
    QColor text;       // of the row's other cells; the background of its "Status" cell
};

// Matched on the shown status text, so it depends on statusText's wording; any other text,
// including "Predstoji", gets the teal pair.
StatusColours statusColours(const QString& status) {
    if (status == QLatin1String("Kasni"))
        return {QColor(255, 232, 232), kRed};
    if (status == QLatin1String("Danas"))
        return {QColor(255, 255, 229), kBlue};
    if (status == QLatin1String("Realizovan"))
        return {QColor(233, 245, 232), kGreen};
    return {QColor(252, 248, 238), kTeal};
}

void setTextColour(QWidget* w, const QColor& c) {
    QPalette p = w->palette();
    p.setColor(QPalette::WindowText, c);
    w->setPalette(p);
}

// The label is sized to its text after the font and colour are set, so a bold label gets the width
// it needs. It is then placed at x, y inside parent, which owns it.
QLabel* label(QWidget* parent, const QString& text, int x, int y, bool bold = false,
              const QColor& colour = QColor()) {
    auto* l = new QLabel(text, parent);
    if (bold) {
        QFont f = l->font();
        f.setBold(true);
        l->setFont(f);
    }
    if (colour.isValid())
        setTextColour(l, colour);
    l->adjustSize();
    l->move(x, y);
    return l;
}

} // namespace

// The grid's rows: the loaded cheques and the texts of their five cells. A click on a header
// sorts them (ListModel).
class KalendarModel : public app::ListModel {
public:
    using app::ListModel::ListModel;

    // A flat table: only the invisible root has rows and columns.
    int rowCount(const QModelIndex& parent = QModelIndex()) const override {
        return parent.isValid() ? 0 : static_cast<int>(texts_.size());
    }
    int columnCount(const QModelIndex& parent = QModelIndex()) const override {
        return parent.isValid() ? 0 : kColumnCount;
    }
    // Only the display text comes from the model; all colouring is done by the delegate.
    QVariant data(const QModelIndex& index, int role) const override {
        if (role != Qt::DisplayRole || !index.isValid() || index.row() >= rowCount() ||
            index.column() >= kColumnCount)
            return {};
        return cellText(index.row(), index.column());
    }
    // Expects a row below rowCount and a column below kColumnCount; no bounds are checked here.
    QString cellText(int row, int column) const override {
        return texts_[static_cast<size_t>(row)][static_cast<size_t>(column)];
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
        if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 ||
            section >= kColumnCount)
            return {};
        return QString::fromUtf8(kColumns[section].caption);
    }

    // Each cell text is built once here with the default locale. The status is judged against the
    // given today and stored as text, so it stays as it is until the next call, even past
    // midnight.
    void setRows(std::vector<KalendarCek> rows, const QDate& today) {
        beginResetModel();
        ownOrder();
        const QLocale locale;
        texts_.clear();
        texts_.reserve(rows.size());
        for (const KalendarCek& c : rows)
            texts_.push_back({store::formatDate(c.dospece), c.firma, c.serBr,
                              store::formatAmount(c.iznos, locale), statusText(kalendarStatus(c, today))});
        rows_ = std::move(rows);
        endResetModel();
    }
    const std::vector<KalendarCek>& rows() const { return rows_; }

protected:
    // Orders by the shown text of the column and returns positions into the current rows;
    // permuteRows then applies that order.
    std::vector<int> sortedRows(int column, Qt::SortOrder order) const override {
        std::vector<QString> texts;
        texts.reserve(texts_.size());
        for (const auto& row : texts_)
            texts.push_back(row[static_cast<size_t>(column)]);
        return app::shownTextsOrder(texts, order);
    }
    // Both vectors are rebuilt in the new order so that a cheque keeps the same index in rows_ and
    // texts_. order must name each current index exactly once, since its entries are moved out.
    void permuteRows(const std::vector<int>& order) override {
        std::vector<KalendarCek> rows;
        std::vector<std::array<QString, kColumnCount>> texts;
        rows.reserve(order.size());
        texts.reserve(order.size());
        for (int i : order) {
            rows.push_back(std::move(rows_[static_cast<size_t>(i)]));
            texts.push_back(std::move(texts_[static_cast<size_t>(i)]));
        }
        rows_.swap(rows);
        texts_.swap(texts);
    }

private:
    std::vector<KalendarCek> rows_;
    std::vector<std::array<QString, kColumnCount>> texts_;
};

// The Status cell always shows white bold text on the status colour, even when selected. The other
// cells of a selected row turn peach with navy text; otherwise they use the status's pale
// background with the status colour as text. A late cheque, for example, gets red text on (255,
// 232, 232) and a red Status cell.
KalendarCellStyle kalendarCellStyle(const QString& status, int column, bool selected) {
    const StatusColours c = statusColours(status);
    if (column == kStatusColumn)
        return {c.text, Qt::white, true};
    if (selected)
        return {QColor(255, 230, 205), kNavy, false};
    return {c.background, c.text, false};
}

// The status is read through the model from the same row's "Status" cell, so the style works for
// any cell and still holds after sorting.
KalendarCellStyle KalendarDelegate::styleFor(const QModelIndex& index, bool selected) {
    return kalendarCellStyle(index.siblingAtColumn(kStatusColumn).data().toString(), index.column(),
                             selected);
}

// The text colours are set in all three palette groups, so a row looks the same whether or not the
// window is active.
void KalendarDelegate::initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const {
    QStyledItemDelegate::initStyleOption(option, index);
    const KalendarCellStyle s = styleFor(index, option->state.testFlag(QStyle::State_Selected));
    option->backgroundBrush = s.background;
    for (const auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        option->palette.setColor(group, QPalette::Text, s.text);
        option->palette.setColor(group, QPalette::HighlightedText, s.text);
    }
    option->font.setBold(s.bold);
    // The colours above mark the selection; the style draws no highlight or focus frame of its own.
    option->state &= ~(QStyle::State_Selected | QStyle::State_HasFocus);
}

// today supplies the date for the calendar's start, the periods and the statuses; an empty
// function falls back to the system date.
TKalendarForm::TKalendarForm(store::Database& db, QWidget* owner, std::function<QDate()> today)
    : QDialog(owner), db_(db), today_(std::move(today)) {
    if (!today_)
        today_ = [] { return QDate::currentDate(); };
    setObjectName(QStringLiteral("TKalendarForm"));
    setWindowTitle(QStringLiteral("Kalendar dospeća čekova"));
    setSizeGripEnabled(true);
    resize(kWidth, kHeight);
    QPalette white = palette();
    white.setColor(QPalette::Window, Qt::white);
    setPalette(white);
    setAutoFillBackground(true);

    label(this, QStringLiteral("Firma:"), 20, 18, true);
    cbFirma = new QComboBox(this);
    cbFirma->setObjectName(QStringLiteral("cbFirma"));
    cbFirma->setGeometry(75, 14, 290, cbFirma->sizeHint().height());

    label(this, QStringLiteral("Prikaz:"), 390, 18, true);
    cbPrikaz = new QComboBox(this);
    cbPrikaz->setObjectName(QStringLiteral("cbPrikaz"));
    cbPrikaz->addItems(kalendarPrikazi());
    cbPrikaz->setCurrentIndex(0);
    cbPrikaz->setGeometry(450, 14, 230, cbPrikaz->sizeHint().height());

    SamoNerealizovani = new QCheckBox(QStringLiteral("Prikaži samo nerealizovane"), this);
    SamoNerealizovani->setObjectName(QStringLiteral("SamoNerealizovani"));
    SamoNerealizovani->setChecked(true);
    SamoNerealizovani->setGeometry(705, 16, 220, 22);

    Kalendar = new QCalendarWidget(this);
    // The month arrows are Qt's buttons without a word: they say what they do.
    for (const auto& [name, hint] : {std::pair{"qt_calendar_prevmonth", "Prethodni mesec"},
                                     std::pair{"qt_calendar_nextmonth", "Sledeći mesec"}})
        if (auto* arrow = Kalendar->findChild<QToolButton*>(QLatin1String(name)))
            arrow->setToolTip(QString::fromUtf8(hint));
    Kalendar->setObjectName(QStringLiteral("Kalendar"));
    Kalendar->setFirstDayOfWeek(Qt::Monday);
    Kalendar->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    // The calendar starts on today, so the default mode, the chosen day, covers today once a
    // refresh runs.
    Kalendar->setSelectedDate(today_());
    Kalendar->setGeometry(20, 55, 270, 235);

    Danas = new QPushButton(QStringLiteral("Danas"), this);
    Danas->setObjectName(QStringLiteral("Danas"));
    Danas->setAutoDefault(false);
    Danas->setGeometry(20, 300, 120, 28);

    Info = new QLabel(this);
    Info->setObjectName(QStringLiteral("Info"));
    Info->setWordWrap(true);
    Info->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    {
        QFont f = Info->font();
        f.setBold(true);
        Info->setFont(f);
    }
    setTextColour(Info, kNavy);
    Info->setGeometry(20, 340, 280, 100); // ends left of the grid

    Grid = new QTableView(this);
    Grid->setObjectName(QStringLiteral("Grid"));
    // The model and the delegate are children of the grid and are deleted with it.
    model_ = new KalendarModel(Grid);
    Grid->setModel(model_);
    Grid->setItemDelegate(new KalendarDelegate(Grid));
    Grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    Grid->setSelectionMode(QAbstractItemView::SingleSelection);
    Grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Grid->setShowGrid(true);
    Grid->setWordWrap(false);
    Grid->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Grid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Grid->verticalHeader()->hide();
    Grid->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    Grid->verticalHeader()->setDefaultSectionSize(24);
    QHeaderView* header = Grid->horizontalHeader();
    header->setHighlightSections(false);
    header->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    header->setFixedHeight(24);
    header->setStyleSheet(
        QStringLiteral("QHeaderView { background-color: white; } QHeaderView::section { background-color: "
                       "%1; color: %2; "
                       "font-weight: bold; padding-left: 3px; border: none; "
                       "border-right: 1px solid #d0d0d0; border-bottom: 1px solid #d0d0d0; }")
            .arg(kKalendarHeaderBackground.name(), kKalendarHeaderText.name()));
    for (int i = 0; i < kColumnCount; ++i)
        header->resizeSection(i, kColumns[i].width);
    app::addListTools(Grid); // sorting by a header, Ctrl+C, remembered widths
    Grid->setGeometry(305, 55, 630, 390);

    Rekapitulacija = new QFrame(this);
    Rekapitulacija->setObjectName(QStringLiteral("Rekapitulacija"));
    Rekapitulacija->setFrameShape(QFrame::NoFrame);
    {
        QPalette p = Rekapitulacija->palette();
        p.setColor(QPalette::Window, QColor(255, 244, 234));
        Rekapitulacija->setPalette(p);
    }
    Rekapitulacija->setAutoFillBackground(true);
    Rekapitulacija->setGeometry(305, 455, 630, 68);
    RekapitulacijaNaslov =
        label(Rekapitulacija, QStringLiteral("REKAPITULACIJA PRIKAZA"), 18, 9, true, kNavy);
    // The two totals share the line at y 32 with a 14 px font and fixed widths, so longer totals
    // do not shift their neighbours.
    auto panelLabel = [this](const QString& text, int x, int width, const QColor& colour) {
        QLabel* l = label(Rekapitulacija, text, x, 32, true, colour);
        QFont f = l->font();
        f.setPixelSize(14);
        l->setFont(f);
        l->setGeometry(x, 32, width, l->sizeHint().height());
        return l;
    };
    UkupnoCekova = panelLabel(QStringLiteral("Ukupno čekova: 0"), 18, 260, kNavy);
    UkupnaVrednost = panelLabel(QStringLiteral("Ukupna vrednost: 0,00 RSD"), 330, 280, kGreen);
    UkupnoCekova->setObjectName(QStringLiteral("UkupnoCekova"));
    UkupnaVrednost->setObjectName(QStringLiteral("UkupnaVrednost"));

    // Kept in Legenda so that resizeEvent can move them down as the grid grows.
    Legenda[0] = label(this, QStringLiteral("Legenda:"), 20, 535, true);
    Legenda[1] = label(this, QStringLiteral("Kasni"), 105, 535, false, kRed);
    Legenda[2] = label(this, QStringLiteral("Danas"), 180, 535, false, kBlue);
    Legenda[3] = label(this, QStringLiteral("Predstoji"), 260, 535, false, kTeal);
    Legenda[4] = label(this, QStringLiteral("Realizovan"), 360, 535, false, kGreen);

    Uputstvo = label(
        this, QStringLiteral("Izaberite datum ili period. Crveno označava dospele nerealizovane čekove."), 20,
        570, false, palette().color(QPalette::Disabled, QPalette::WindowText));

    // Centred on the screen, not on the owner.
    if (QScreen* screen = owner ? owner->screen() : QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        move(area.center() - QPoint(kWidth / 2, kHeight / 2));
    }

    using app::guarded;
    // Connected only after every control is set up, so the index, check state and date set above
    // cause no Refresh.
    connect(cbFirma, &QComboBox::currentIndexChanged, this, guarded([this] { cbFirmaChange(); }));
    connect(cbPrikaz, &QComboBox::currentIndexChanged, this, guarded([this] { cbPrikazChange(); }));
    connect(SamoNerealizovani, &QCheckBox::toggled, this, guarded([this] { SamoNerealizovaniClick(); }));
    connect(Kalendar, &QCalendarWidget::selectionChanged, this, guarded([this] { KalendarChange(); }));
    connect(Danas, &QPushButton::clicked, this, guarded([this] { DanasClick(); }));
    dialogs::useFormKeys(this); // Enter on a focused button presses it
}

void TKalendarForm::setToday(std::function<QDate()> today) {
    // Changes the date for later refreshes only; the calendar's selected date stays as it is.
    today_ = today ? std::move(today) : [] { return QDate::currentDate(); };
}

QDate TKalendarForm::today() const {
    return today_();
}

// Index 0 is "<sve firme>" from kalendarFirme, so filling the list selects every firm.
void TKalendarForm::FillFirms() {
    dialogs::fillCombo(cbFirma, kalendarFirme(db_), false);
    dialogs::selectComboIndex(cbFirma, 0);
}

int TKalendarForm::firmId() const {
    // With no list filled (or nothing chosen) every firm is shown, as for "<sve firme>".
    return cbFirma->currentIndex() < 0 ? 0 : dialogs::comboId(cbFirma);
}

// Maps the list row to a mode by position, in the order of kalendarPrikazi; an index of -1 (no
// item) counts as the chosen day.
KalendarPrikaz TKalendarForm::prikaz() const {
    switch (cbPrikaz->currentIndex()) {
    case 1:
        return KalendarPrikaz::Narednih7Dana;
    case 2:
        return KalendarPrikaz::Narednih30Dana;
    default:
        return KalendarPrikaz::IzabraniDan;
    }
}

KalendarPeriod TKalendarForm::period() const {
    return kalendarPeriod(prikaz(), Kalendar->selectedDate(), today());
}

void TKalendarForm::Refresh() {
    // Read once so that the period and every status use the same date, even if midnight passes
    // during the call.
    const QDate danas = today();
    // Loaded before the grid is touched: a failing read leaves the last listing and its totals.
    std::vector<KalendarCek> rows =
        loadKalendar(db_, firmId(), kalendarPeriod(prikaz(), Kalendar->selectedDate(), danas),
                     SamoNerealizovani->isChecked());
    const KalendarZbir zbir = sumKalendar(rows);
    // Repainting is held off while the model resets, then resumed.
    Grid->setUpdatesEnabled(false);
    model_->setRows(std::move(rows), danas);
    Grid->setUpdatesEnabled(true);
    Info->setText(kalendarInfoText(zbir));
    UkupnoCekova->setText(ukupnoCekovaText(zbir));
    UkupnaVrednost->setText(ukupnaVrednostText(zbir));
}

// The calendar's and the mode list's signals are blocked while both change. The two changes then
// cause the single Refresh below instead of up to two.
void TKalendarForm::setDay(const QDate& day) {
    {
        const QSignalBlocker blockCalendar(Kalendar), blockMode(cbPrikaz);
        Kalendar->setSelectedDate(day);
        cbPrikaz->setCurrentIndex(static_cast<int>(KalendarPrikaz::IzabraniDan));
    }
    Refresh();
}

void TKalendarForm::cbFirmaChange() {
    Refresh();
}

void TKalendarForm::cbPrikazChange() {
    Refresh();
}

void TKalendarForm::SamoNerealizovaniClick() {
    Refresh();
}

// In the 7- and 30-day modes the period starts at today and ignores the calendar, so picking a
// date there needs no reload.
void TKalendarForm::KalendarChange() {
    if (prikaz() == KalendarPrikaz::IzabraniDan)
        Refresh();
}

// setDay also switches the mode to the chosen day.
void TKalendarForm::DanasClick() {
    setDay(today());
}

const std::vector<KalendarCek>& TKalendarForm::rows() const {
    return model_->rows();
}

// Returns the style the delegate would use for this cell, with the selection state taken from the
// grid's selection model.
KalendarCellStyle TKalendarForm::cellStyle(int row, int column) const {
    const QModelIndex index = model_->index(row, column);
    return KalendarDelegate::styleFor(index, Grid->selectionModel()->isSelected(index));
}

void TKalendarForm::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    // Returns until Uputstvo is set, that is, before the constructor has built the controls moved
    // here.
    if (!Uputstvo)
        return;
    // The grid grows with the window; the summary panel, the legend and the hint stay below it.
    const int dw = width() - kWidth, dh = height() - kHeight;
    Grid->setGeometry(305, 55, std::max(0, 630 + dw), std::max(0, 390 + dh));
    Rekapitulacija->setGeometry(305, 455 + dh, std::max(0, 630 + dw), 68);
    for (QLabel* l : Legenda)
        l->move(l->x(), 535 + dh);
    Uputstvo->move(20, 570 + dh);
}

} // namespace overview
