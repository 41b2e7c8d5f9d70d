#include "app/listview.h"

#include <QEvent>
#include <QHeaderView>
#include <QScrollBar>
#include <QStyle>
#include <QTableView>
#include <algorithm>

namespace app {

namespace {

// Keeps the named columns of a list as wide as the list allows (shareSpareWidth).
class SpareWidth : public QObject {
public:
    SpareWidth(QTableView* view, std::vector<int> columns) : QObject(view), view_(view), columns_(std::move(columns)) {
        for (int c : columns_)
            least_.push_back(view->horizontalHeader()->sectionSize(c));
        view->viewport()->installEventFilter(this);
        connect(view->horizontalHeader(), &QHeaderView::sectionResized, this, [this](int section, int, int size) {
            if (adjusting_)
                return;
            for (size_t i = 0; i < columns_.size(); ++i)
                if (columns_[i] == section)
                    least_[i] = size;
        });
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Resize)
            share();
        return QObject::eventFilter(watched, event);
    }

private:
    void share() {
        QHeaderView* header = view_->horizontalHeader();
        int width = view_->viewport()->width();
        if (!view_->verticalScrollBar()->isVisible())
            width -= view_->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, view_);
        int others = 0;
        for (int c = 0; c < header->count(); ++c)
            if (!header->isSectionHidden(c) &&
                std::find(columns_.begin(), columns_.end(), c) == columns_.end())
                others += header->sectionSize(c);
        int least = 0;
        for (int w : least_)
            least += w;
        const int spare = std::max(0, width - others - least);
        adjusting_ = true;
        const int n = static_cast<int>(columns_.size());
        for (int i = 0; i < n; ++i) {
            const int part = spare / n + (i == 0 ? spare % n : 0); // the first takes the odd pixels
            header->resizeSection(columns_[static_cast<size_t>(i)], least_[static_cast<size_t>(i)] + part);
        }
        adjusting_ = false;
    }

    QTableView* view_;
    std::vector<int> columns_;
    std::vector<int> least_;
    bool adjusting_ = false;
};

} // namespace

int defaultColumnWidth(const QWidget* view) {
    // The item delegate keeps a focus margin and one pixel on either side of the text.
    const int margin = view->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view) + 1;
    return view->fontMetrics().horizontalAdvance(QStringLiteral("99999.")) + 2 * margin + 1;
}

void shareSpareWidth(QTableView* view, std::vector<int> columns) { new SpareWidth(view, std::move(columns)); }

void setUpList(QTableView* view, bool gridLines) {
    view->setShowGrid(gridLines);
    view->setWordWrap(false);
    view->setTabKeyNavigation(false);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setSelectionMode(QAbstractItemView::ExtendedSelection);
    view->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    QHeaderView* rows = view->verticalHeader();
    rows->hide();
    rows->setSectionResizeMode(QHeaderView::Fixed);
    const int rowHeight = view->fontMetrics().height() + 4;
    rows->setMinimumSectionSize(rowHeight);
    rows->setDefaultSectionSize(rowHeight);
    QHeaderView* columns = view->horizontalHeader();
    columns->setHighlightSections(false);
    columns->setStretchLastSection(false);
    columns->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    columns->setMinimumSectionSize(12);
    columns->setDefaultSectionSize(defaultColumnWidth(view));
}

} // namespace app
