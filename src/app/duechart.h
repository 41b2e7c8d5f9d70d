#pragma once
#include <QDate>
#include <QtCharts/QChartView>

#include "overview/dashboard.h"

class QBarSet;
class QBarCategoryAxis;
class QValueAxis;

namespace app {

// The bar chart under the overview's list: the unrealized amount already overdue, then what
// falls due in each of the next eight weeks. Hovering a bar shows its amount; clicking it
// asks for the calendar on that week's first day (today for the overdue bar).
class DueChart : public QChartView {
    Q_OBJECT
public:
    explicit DueChart(QWidget* parent = nullptr);
    void setBars(const overview::DueBars& bars, const QDate& today);
    // The first day a bar stands for.
    QDate dayOf(int bar) const;
    // The amount a bar shows, as its tooltip writes it.
    QString amountText(int bar) const;
    QBarSet* set() const { return set_; }

signals:
    void barClicked(const QDate& day);

private:
    QBarSet* set_ = nullptr;
    QBarCategoryAxis* axisX_ = nullptr;
    QValueAxis* axisY_ = nullptr;
    QDate today_;
};

} // namespace app
