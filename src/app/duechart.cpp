#include "app/duechart.h"

#include "overview/dashboard.h"
#include "store/format.h"

#include <QGraphicsLayout>
#include <QToolTip>
#include <QtCharts/QBarCategoryAxis>
#include <QtCharts/QBarSeries>
#include <QtCharts/QBarSet>
#include <QtCharts/QChart>
#include <QtCharts/QValueAxis>
#include <algorithm>

namespace app {

DueChart::DueChart(QWidget* parent) : QChartView(parent) {
    setObjectName(QStringLiteral("DashChart"));
    QChart* chart = this->chart(); // the view's own chart: one set in its place would leak this one
    chart->setTitle(QStringLiteral("Nerealizovani čekovi po nedeljama dospeća"));
    chart->legend()->hide();
    // Small margins and labels: the chart stands beside the overview's list and its nine
    // week labels must fit in about 320 px.
    chart->setMargins(QMargins(0, 0, 0, 0));
    chart->layout()->setContentsMargins(0, 0, 0, 0);
    QFont small = font();
    small.setPointSizeF(7);
    QFont titleFont = small;
    titleFont.setPointSizeF(8);
    chart->setTitleFont(titleFont);
    chart->setBackgroundRoundness(0);
    set_ = new QBarSet(QStringLiteral("Iznos"));
    set_->setColor(QColor(0, 82, 164));
    for (int i = 0; i < 9; ++i)
        set_->append(0);
    auto* series = new QBarSeries;
    series->append(set_);
    chart->addSeries(series);
    axisX_ = new QBarCategoryAxis;
    axisY_ = new QValueAxis;
    axisY_->setLabelFormat(QStringLiteral("%.0f"));
    chart->setLocalizeNumbers(true); // the program's locale: 10.000, 20.000 …
    axisX_->setLabelsFont(small);
    axisX_->setLabelsAngle(-90); // upright, the nine dates fit the width whole
    axisY_->setLabelsFont(small);
    chart->addAxis(axisX_, Qt::AlignBottom);
    chart->addAxis(axisY_, Qt::AlignLeft);
    series->attachAxis(axisX_);
    series->attachAxis(axisY_);
    setRenderHint(QPainter::Antialiasing);
    setMinimumHeight(170);
    setToolTip(QStringLiteral("Klik na stubac otvara kalendar dospeća za tu nedelju"));

    connect(set_, &QBarSet::hovered, this, [this](bool on, int index) {
        if (on)
            QToolTip::showText(QCursor::pos(), amountText(index) + QStringLiteral(" RSD"), this);
        else
            QToolTip::hideText();
    });
    connect(set_, &QBarSet::clicked, this, [this](int index) { emit barClicked(dayOf(index)); });
}

void DueChart::setBars(const overview::DueBars& bars, const QDate& today) {
    today_ = today;
    QStringList categories{QStringLiteral("Kasni")};
    for (int w = 0; w < 8; ++w)
        categories << today.addDays(7 * w).toString(QStringLiteral("dd.MM."));
    // New labels only when the day changed: rebuilding the axis costs more than the values.
    if (axisX_->categories() != categories) {
        axisX_->clear();
        axisX_->append(categories);
    }
    double top = bars.overdue;
    set_->replace(0, bars.overdue);
    for (int w = 0; w < 8; ++w) {
        set_->replace(w + 1, bars.weeks[static_cast<size_t>(w)]);
        top = std::max(top, bars.weeks[static_cast<size_t>(w)]);
    }
    const overview::AmountAxis axis = overview::amountAxis(top);
    axisY_->setRange(0, axis.top);
    axisY_->setTickCount(axis.ticks);
}

QDate DueChart::dayOf(int bar) const { return bar <= 0 ? today_ : today_.addDays(7 * (bar - 1)); }

QString DueChart::amountText(int bar) const { return store::formatAmount(set_->at(bar)); }

} // namespace app
