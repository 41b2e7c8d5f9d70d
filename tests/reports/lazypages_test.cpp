// Pages of uniform rows laid out only when they are painted must be exactly the pages laid out all
// at once: the same texts at the same places in columns of the same widths. Random cheque lists,
// with values too wide for their cells at random places, are painted both ways and compared
// paint command by paint command.
#include "reports/engine.h"
#include "reports/rowset.h"

#include <QBuffer>
#include <QPainter>
#include <QPaintEngine>
#include <QPainterPath>
#include <QPolygonF>
#include <gtest/gtest.h>
#include <random>

using reports::PreparedReport;
using reports::RowSet;

namespace {

// What painting a page puts on the paper: each text with the place of its baseline, each line and
// rectangle of the table, in points, rounded to a hundredth. What the page's clip hides (the
// next page's first line, drawn by a document that goes on) is left out.
class PaperRecorder : public QPaintDevice, public QPaintEngine {
public:
    PaperRecorder(const QRectF& visible) : QPaintEngine(AllFeatures), m_visible(visible) {}
    QStringList items;

    QPaintEngine* paintEngine() const override { return const_cast<PaperRecorder*>(this); }
    bool begin(QPaintDevice*) override { return true; }
    bool end() override { return true; }
    Type type() const override { return User; }
    void updateState(const QPaintEngineState& changed) override {
        if (changed.state() & DirtyTransform)
            m_transform = changed.transform();
    }
    void drawTextItem(const QPointF& p, const QTextItem& item) override {
        add(QStringLiteral("text %1 %2").arg(item.text(), item.font().family()), QRectF(p, QSizeF(0, 0)));
    }
    void drawRects(const QRectF* rects, int count) override {
        for (int i = 0; i < count; ++i)
            add(QStringLiteral("rect"), rects[i]);
    }
    void drawLines(const QLineF* lines, int count) override {
        for (int i = 0; i < count; ++i)
            add(QStringLiteral("line"), QRectF(lines[i].p1(), lines[i].p2()).normalized());
    }
    void drawPath(const QPainterPath& path) override { add(QStringLiteral("path"), path.boundingRect()); }
    void drawPolygon(const QPointF* points, int count, PolygonDrawMode) override {
        add(QStringLiteral("polygon"), QPolygonF(QList<QPointF>(points, points + count)).boundingRect());
    }
    void drawPixmap(const QRectF& r, const QPixmap&, const QRectF&) override { add(QStringLiteral("pixmap"), r); }

protected:
    int metric(PaintDeviceMetric m) const override {
        switch (m) {
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY:
            return 72;
        case PdmWidth:
            return 1000;
        case PdmHeight:
            return 1000;
        case PdmDepth:
            return 32;
        case PdmDevicePixelRatioScaled:
            return static_cast<int>(QPaintDevice::devicePixelRatioFScale());
        default:
            return 1;
        }
    }

private:
    void add(const QString& what, const QRectF& local) {
        const QRectF r = m_transform.mapRect(local);
        if (r.bottom() < m_visible.top() + 0.1 || r.top() > m_visible.bottom() - 0.1)
            return; // hidden by the page's clip
        items << QStringLiteral("%1 %2 %3 %4 %5")
                     .arg(what)
                     .arg(r.left(), 0, 'f', 2)
                     .arg(r.top(), 0, 'f', 2)
                     .arg(r.width(), 0, 'f', 2)
                     .arg(r.height(), 0, 'f', 2);
    }
    QRectF m_visible;
    QTransform m_transform;
};

// Two pages alike: the same items, each within a quarter of a point. (Qt places a table's
// repeated header up to 0.2 pt higher on the later pages of a document than on its first, and a
// page is the first of its document in one way of laying out and a later one in the other.)
bool samePaper(const QStringList& a, const QStringList& b) {
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        QStringList x = a[i].split(u' '), y = b[i].split(u' ');
        if (x.size() != y.size() || x.size() < 4)
            return false;
        for (qsizetype k = x.size() - 4; k < x.size(); ++k)
            if (std::abs(x[k].toDouble() - y[k].toDouble()) > 0.25)
                return false;
        x.resize(x.size() - 4);
        y.resize(y.size() - 4);
        if (x != y)
            return false;
    }
    return true;
}

QStringList pagePaint(const PreparedReport& r, int index0) {
    const QRectF content = r.layout().paintRect(QPageLayout::Point);
    PaperRecorder paper(content);
    QPainter painter(&paper);
    r.paintPage(painter, index0);
    painter.end();
    return paper.items;
}

std::string digits(std::mt19937& rng, int n) {
    std::string s;
    for (int i = 0; i < n; ++i)
        s += static_cast<char>('0' + rng() % 10);
    return s;
}

// A cheque list of n rows; about one row in `wideEvery` has a value too wide for its cell: a
// long serial number, a long unit mark, an account number with blanks that wraps, a large amount.
std::shared_ptr<RowSet> chequeRows(std::mt19937& rng, int n, int wideEvery) {
    auto set = std::make_shared<RowSet>(std::vector<std::string>{"oznaka", "ser_br", "br_rn", "d_prijema",
                                                                 "d_dospeca", "realizovano", "iznos"});
    for (int i = 0; i < n; ++i) {
        const bool wide = wideEvery > 0 && static_cast<int>(rng() % wideEvery) == 0;
        const int which = static_cast<int>(rng() % 4);
        auto add = [&](const std::string& v) {
            set->text() += v;
            set->endValue();
        };
        add(wide && which == 0 ? "PJ-ČAČAK-CENTAR-" + digits(rng, 6) : "P" + digits(rng, 2));
        add(wide && which == 1 ? digits(rng, 18 + static_cast<int>(rng() % 20)) : digits(rng, 7));
        add(wide && which == 2 ? "205 " + digits(rng, 13) + " 67 " + digits(rng, 12) + " dodatak"
                               : "205-" + digits(rng, 13) + "-" + digits(rng, 2));
        add("0" + std::to_string(1 + rng() % 9) + ".0" + std::to_string(1 + rng() % 9) + ".2026.");
        add("1" + std::to_string(rng() % 10) + ".1" + std::to_string(rng() % 3) + ".2026.");
        add(rng() % 3 ? "NE" : "DA");
        add(wide && which == 3 ? "1.234.567.890,50" : std::to_string(500 + rng() % 50000) + ",00");
    }
    std::vector<int> order(static_cast<size_t>(n));
    std::iota(order.begin(), order.end(), 0);
    set->orderAndNumber(order, "rb");
    return set;
}

reports::ReportValues listValues(std::shared_ptr<RowSet> rows) {
    reports::ReportValues v;
    v.data.set("naslov", std::string("Lista unetih čekova"));
    v.data.set("danas", std::string("17.12.2026."));
    v.data.set("Memo7", std::string("od 01.01.2026. do 31.12.2026."));
    v.data.set("ukupno_kol", std::to_string(rows->rowCount()));
    v.data.set("ukupno_iznos", std::string("1.234,00"));
    reports::Data firma;
    firma.set("naziv", std::string("Firma d.o.o."));
    firma.set("adresa", std::string("Glavna 1"));
    firma.set("mesto", std::string("Čačak"));
    firma.set("br_rn", std::string("160-0000000054321-89"));
    reports::Data firme = reports::Data::type::list;
    firme.push_back(firma);
    v.data.set("frDBDataSet1", firme);
    v.listName = "frDBDataSet2";
    v.list = std::move(rows);
    return v;
}

} // namespace

TEST(LazyPages, AreExactlyThePagesLaidOutAtOnce) {
    const QString path = QStringLiteral(KVARTON_TEMPLATES_DIR "/spec-cekova-lista.html");
    // Paper as wide as A4 and 70 mm high: pages of few rows, so that short lists have many.
    QPageLayout low = reports::defaultPageLayout();
    low.setPageSize(QPageSize(QSizeF(210, 70), QPageSize::Millimeter));
    const int lists = qEnvironmentVariableIntValue("KVARTON_LAZY_LISTS") > 0
                          ? qEnvironmentVariableIntValue("KVARTON_LAZY_LISTS")
                          : 200;
    int lazyPages = 0, differing = 0;
    const int only = qEnvironmentVariableIntValue("KVARTON_LAZY_SEED"); // one list, to look at it
    for (int seed = only > 0 ? only : 1; seed <= (only > 0 ? only : lists); ++seed) {
        std::mt19937 rng(static_cast<unsigned>(seed));
        const int n = 250 + static_cast<int>(rng() % 350);
        const int wideEvery = seed % 4 == 0 ? 0 : 15 + static_cast<int>(rng() % 300);
        const reports::ReportValues values = listValues(chequeRows(rng, n, wideEvery));
        const PreparedReport lazy = PreparedReport::prepare(reports::renderTemplate(path, values), low);
        const PreparedReport now = PreparedReport::prepare(reports::renderTemplate(path, values.expanded()), low,
                                                           QString(), PreparedReport::Pages::AllNow);
        lazyPages += lazy.pageCount() - lazy.pagesLaidOut();
        if (lazy.pageCount() != now.pageCount()) {
            ADD_FAILURE() << "seed " << seed << ": " << lazy.pageCount() << " pages against " << now.pageCount();
            ++differing;
            continue;
        }
        for (int p = 0; p < lazy.pageCount(); ++p) {
            const QStringList a = pagePaint(lazy, p), b = pagePaint(now, p);
            if (samePaper(a, b))
                continue;
            qsizetype i = 0;
            while (i < std::min(a.size(), b.size()) && samePaper({a[i]}, {b[i]}))
                ++i;
            ADD_FAILURE() << "seed " << seed << ": page " << p + 1 << " of " << lazy.pageCount()
                          << " differs; first:\n  " << a.value(i).toStdString() << "\n  " << b.value(i).toStdString();
            ++differing;
            break;
        }
    }
    EXPECT_EQ(differing, 0) << "of " << lists << " lists";
    if (only == 0) {
        EXPECT_GT(lazyPages, lists) << "the pages of uniform rows were not left for later";
    }
}
