// Pages of uniform rows that are only counted at first, and painted from a stencil or laid out
// when painted, must be exactly the pages laid out all at once: the same texts at the same places
// in columns of the same widths. Random cheque lists, with values too wide for their cells at
// random places, are painted both ways and compared item by item: every text, line and rectangle
// at its place, in whatever order they are painted.
#include "reports/engine.h"
#include "reports/rowset.h"

#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>
#include <QPainter>
#include <QPaintEngine>
#include <QPainterPath>
#include <QPolygonF>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <gtest/gtest.h>
#include <numeric>
#include <random>

using reports::PreparedReport;
using reports::RowSet;

namespace {

// An item of a page: what it is (and its text), and its place: x, y, width, height.
struct PaperItem {
    QString what;
    double at[4] = {};
};

// What painting a page puts on the paper: each text with the place of its baseline, each line and
// rectangle of the table, in points. What the page's clip hides (the next page's first line,
// drawn by a document that goes on) is left out.
class PaperRecorder : public QPaintDevice, public QPaintEngine {
public:
    PaperRecorder(const QRectF& visible) : QPaintEngine(AllFeatures), m_visible(visible) {}
    std::vector<PaperItem> items;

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
        items.push_back({what, {r.left(), r.top(), r.width(), r.height()}});
    }
    QRectF m_visible;
    QTransform m_transform;
};

bool paperOrder(const PaperItem& a, const PaperItem& b) {
    return a.what != b.what ? a.what < b.what : a.at[1] < b.at[1];
}

QString describe(const PaperItem& item) {
    return QStringLiteral("%1 %2 %3 %4 %5")
        .arg(item.what)
        .arg(item.at[0], 0, 'f', 2)
        .arg(item.at[1], 0, 'f', 2)
        .arg(item.at[2], 0, 'f', 2)
        .arg(item.at[3], 0, 'f', 2);
}

// Two pages alike: the same items, each within a quarter of a point, in whatever order they are
// painted (a page painted from a stencil paints the lines of one colour together). (Qt places a
// table's repeated header up to 0.2 pt higher on the later pages of a document than on its
// first, and a page is the first of its document in one way of laying out and a later one in
// the other.) When they differ, *first is an item of a that b lacks.
bool samePaper(std::vector<PaperItem> x, std::vector<PaperItem> y, QString* first = nullptr) {
    std::sort(x.begin(), x.end(), paperOrder);
    std::sort(y.begin(), y.end(), paperOrder);
    std::vector<bool> taken(y.size(), false);
    for (const PaperItem& item : x) {
        PaperItem from = item;
        from.at[1] -= 0.3;
        auto it = std::lower_bound(y.begin(), y.end(), from, paperOrder);
        bool found = false;
        for (; it != y.end() && it->what == item.what && it->at[1] <= item.at[1] + 0.3 && !found; ++it) {
            const size_t k = static_cast<size_t>(it - y.begin());
            if (taken[k])
                continue;
            found = true;
            for (int n = 0; n < 4; ++n)
                found &= std::abs(item.at[n] - it->at[n]) <= 0.25;
            taken[k] = found;
        }
        if (!found) {
            if (first)
                *first = describe(item);
            return false;
        }
    }
    return x.size() == y.size();
}

std::vector<PaperItem> pagePaint(const PreparedReport& r, int index0) {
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

// An amount as the program prints it: thousands set apart, "1.234,00".
std::string money(int value) {
    std::string s = std::to_string(value % 1000);
    if (value >= 1000)
        s = std::to_string(value / 1000) + "." + std::string(3 - s.size(), '0') + s;
    return s + ",00";
}

// A cheque list of n rows; about one row in `wideEvery` has a value too wide for its cell: a
// long serial number, a long unit mark, an account number with blanks that wraps, a large amount.
// About one row in `oddEvery` has a unit mark that the document shows otherwise than the
// value's bytes say: two blanks, a no-break space, right-to-left letters.
std::shared_ptr<RowSet> chequeRows(std::mt19937& rng, int n, int wideEvery, int oddEvery = 0) {
    auto set = std::make_shared<RowSet>(std::vector<std::string>{"oznaka", "ser_br", "br_rn", "d_prijema",
                                                                 "d_dospeca", "realizovano", "iznos"});
    for (int i = 0; i < n; ++i) {
        const bool wide = wideEvery > 0 && static_cast<int>(rng() % wideEvery) == 0;
        const bool odd = oddEvery > 0 && static_cast<int>(rng() % oddEvery) == 0;
        const int which = static_cast<int>(rng() % 4);
        auto add = [&](const std::string& v) {
            set->text() += v;
            set->endValue();
        };
        const char* oddMarks[] = {"P  7", "P\u00a07", "P \u05e9\u05dc"};
        add(odd    ? oddMarks[which % 3]
            : wide && which == 0 ? "PJ-ČAČAK-CENTAR-" + digits(rng, 6)
                                 : "P" + digits(rng, 2));
        add(wide && which == 1 ? digits(rng, 18 + static_cast<int>(rng() % 20)) : digits(rng, 7));
        add(wide && which == 2 ? "205 " + digits(rng, 13) + " 67 " + digits(rng, 12) + " dodatak"
                               : "205-" + digits(rng, 13) + "-" + digits(rng, 2));
        add("0" + std::to_string(1 + rng() % 9) + ".0" + std::to_string(1 + rng() % 9) + ".2026.");
        add("1" + std::to_string(rng() % 10) + ".1" + std::to_string(rng() % 3) + ".2026.");
        add(rng() % 3 ? "NE" : "DA");
        add(wide && which == 3 ? "1.234.567.890,50" : money(500 + static_cast<int>(rng() % 50000)));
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

// Paper as wide as A4 and 70 mm high: pages of few rows, so that short lists have many.
QPageLayout lowPaper() {
    QPageLayout low = reports::defaultPageLayout();
    low.setPageSize(QPageSize(QSizeF(210, 70), QPageSize::Millimeter));
    return low;
}

// A report prepared both ways and painted page by page.
struct Comparison {
    std::string difference; // empty when every page is alike; else what differs first
    int pagesLeftForLater = 0; // pages not laid out when prepared
    int pagesFromStencils = 0;
};

Comparison compareWaysOfLayingOut(const QString& templatePath, const reports::ReportValues& values,
                                  const QPageLayout& paper) {
    const PreparedReport lazy = PreparedReport::prepare(reports::renderTemplate(templatePath, values), paper);
    const PreparedReport now = PreparedReport::prepare(reports::renderTemplate(templatePath, values.expanded()),
                                                       paper, QString(), PreparedReport::Pages::AllNow);
    Comparison c;
    c.pagesLeftForLater = lazy.pageCount() - lazy.pagesLaidOut();
    if (lazy.pageCount() != now.pageCount()) {
        c.difference = std::to_string(lazy.pageCount()) + " pages against " + std::to_string(now.pageCount());
        return c;
    }
    for (int p = 0; p < lazy.pageCount(); ++p) {
        const std::vector<PaperItem> a = pagePaint(lazy, p), b = pagePaint(now, p);
        QString lazyOnly, fullOnly;
        const bool same = samePaper(a, b, &lazyOnly);
        if (samePaper(b, a, &fullOnly) && same)
            continue;
        c.difference = "page " + std::to_string(p + 1) + " of " + std::to_string(lazy.pageCount()) + " differs (" +
                       std::to_string(a.size()) + " items against " + std::to_string(b.size()) +
                       "); painted only lazily: " + lazyOnly.toStdString() + "; only at once: " +
                       fullOnly.toStdString();
        break;
    }
    c.pagesFromStencils = lazy.pagesPaintedFromStencils();
    return c;
}

} // namespace

TEST(LazyPages, AreExactlyThePagesLaidOutAtOnce) {
    const QString path = QStringLiteral(KVARTON_TEMPLATES_DIR "/spec-cekova-lista.html");
    const QPageLayout low = lowPaper();
    const int lists = qEnvironmentVariableIntValue("KVARTON_LAZY_LISTS") > 0
                          ? qEnvironmentVariableIntValue("KVARTON_LAZY_LISTS")
                          : 200;
    int lazyPages = 0, stencilled = 0, differing = 0;
    const int only = qEnvironmentVariableIntValue("KVARTON_LAZY_SEED"); // one list, to look at it
    for (int seed = only > 0 ? only : 1; seed <= (only > 0 ? only : lists); ++seed) {
        std::mt19937 rng(static_cast<unsigned>(seed));
        const int n = 250 + static_cast<int>(rng() % 350);
        const int wideEvery = seed % 4 == 0 ? 0 : 15 + static_cast<int>(rng() % 300);
        const Comparison c = compareWaysOfLayingOut(path, listValues(chequeRows(rng, n, wideEvery)), low);
        if (!c.difference.empty()) {
            ADD_FAILURE() << "seed " << seed << ": " << c.difference;
            ++differing;
        }
        lazyPages += c.pagesLeftForLater;
        stencilled += c.pagesFromStencils;
        if (only > 0)
            std::printf("%d pages left for later, %d of them painted from stencils\n", c.pagesLeftForLater,
                        c.pagesFromStencils);
    }
    EXPECT_EQ(differing, 0) << "of " << lists << " lists";
    if (only == 0) {
        EXPECT_GT(lazyPages, lists) << "the pages of uniform rows were not left for later";
        EXPECT_GT(stencilled, lazyPages / 2) << "the pages of uniform rows were not painted from stencils";
    }
}

// A stencil paints a page only where it is sure to be right; elsewhere the part is laid out. Either
// way the pages are those of laying out everything at once.
TEST(LazyPages, AreStencilledOnlyWhereAStencilIsSureToBeRight) {
    QFile file(QStringLiteral(KVARTON_TEMPLATES_DIR "/spec-cekova-lista.html"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString shipped = QString::fromUtf8(file.readAll());
    struct Variant {
        const char* what;
        QString from, to;
        int oddEvery; // a row in about so many with a unit mark the document shows otherwise
        bool stencils;
    };
    const Variant variants[] = {
        {"as shipped", {}, {}, 0, true},
        {"a column centred", QStringLiteral("<td>{{realizovano}}</td>"),
         QStringLiteral("<td align=\"center\">{{realizovano}}</td>"), 0, true},
        {"dotted lines", QStringLiteral("width=\"100%\">"),
         QStringLiteral("width=\"100%\" style=\"border-style: dotted\">"), 0, true},
        {"texts underlined", QStringLiteral("td { padding: 1px 3px; }"),
         QStringLiteral("td { padding: 1px 3px; text-decoration: underline; }"), 0, false},
        {"shares over the whole", QStringLiteral("<th width=\"25%\">"), QStringLiteral("<th width=\"45%\">"), 0,
         false},
        {"unit marks with blanks and right-to-left letters", {}, {}, 40, true},
    };
    QTemporaryDir dir;
    for (const Variant& v : variants) {
        SCOPED_TRACE(v.what);
        QString html = shipped;
        if (!v.from.isEmpty()) {
            ASSERT_TRUE(html.contains(v.from));
            html.replace(v.from, v.to);
        }
        const QString path = dir.filePath(QStringLiteral("lista.html"));
        QFile out(path);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        out.write(html.toUtf8());
        out.close();
        std::mt19937 rng(7);
        const Comparison c = compareWaysOfLayingOut(path, listValues(chequeRows(rng, 400, 0, v.oddEvery)), lowPaper());
        EXPECT_EQ(c.difference, "");
        ASSERT_GT(c.pagesLeftForLater, 10);
        if (!v.stencils)
            EXPECT_EQ(c.pagesFromStencils, 0);
        else if (v.oddEvery == 0)
            EXPECT_EQ(c.pagesFromStencils, c.pagesLeftForLater);
        else
            EXPECT_TRUE(c.pagesFromStencils > 0 && c.pagesFromStencils < c.pagesLeftForLater) << c.pagesFromStencils;
    }
}
