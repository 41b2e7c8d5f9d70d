// The due-date calendar: its period, listing, status and totals, and the window through its handlers.
#include "overview/kalendar.h"
#include "overview/kalendar_ui.h"
#include "support/fixture.h"
#include "support/seed.h"

#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <algorithm>
#include <gtest/gtest.h>

using namespace testing_support;
using overview::KalendarPrikaz;

namespace {

// A Wednesday; every date of these tests is counted from it.
const QDate kToday(2024, 6, 12);

struct Register {
    TempApp app;
    store::Database db{app.dir().database()};
    int prva = seedFirm(db, "Prva");
    int druga = seedFirm(db, "Druga");

    int cheque(int firm, int dueInDays, const QString& serBr, double iznos = 1000, bool realizovano = false) {
        return seedCheque(db, {.idFirme = firm,
                               .iznos = iznos,
                               .dospece = kToday.addDays(dueInDays),
                               .serBr = serBr,
                               .realizovano = realizovano,
                               .idSpec = realizovano ? 1 : 0});
    }
    void exec(const std::string& sql) { db.conn().exec(sql); }

    // "serial status" of each listed cheque, in list order.
    QStringList listing(KalendarPrikaz prikaz, const QDate& day, bool samoNerealizovani, int idFirme = 0) {
        QStringList out;
        const auto period = overview::kalendarPeriod(prikaz, day, kToday);
        for (const auto& c : overview::loadKalendar(db, idFirme, period, samoNerealizovani))
            out << c.serBr + QLatin1Char(' ') + overview::statusText(overview::kalendarStatus(c, kToday));
        return out;
    }
};

QStringList rowTexts(const QAbstractItemModel* m, int row) {
    QStringList out;
    for (int c = 0; c < m->columnCount(); ++c)
        out << m->index(row, c).data().toString();
    return out;
}

QStringList column(const QAbstractItemModel* m, int col) {
    QStringList out;
    for (int r = 0; r < m->rowCount(); ++r)
        out << m->index(r, col).data().toString();
    return out;
}

} // namespace

TEST(KalendarLogic, PeriodByMode) {
    const QDate past(2023, 2, 1);
    const QDate yearEnd(2024, 12, 28);
    struct Case {
        KalendarPrikaz prikaz;
        QDate day, today, od, dodat;
    } cases[] = {
        {KalendarPrikaz::IzabraniDan, past, kToday, past, past},
        {KalendarPrikaz::Narednih7Dana, past, kToday, kToday, QDate(2024, 6, 19)},
        {KalendarPrikaz::Narednih30Dana, past, kToday, kToday, QDate(2024, 7, 12)},
        {KalendarPrikaz::Narednih7Dana, past, yearEnd, yearEnd, QDate(2025, 1, 4)},
    };
    // Each case is traced by its mode's enum value, so a failing row shows which mode it was.
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.prikaz));
        EXPECT_EQ(overview::kalendarPeriod(c.prikaz, c.day, c.today),
                  (overview::KalendarPeriod{c.od, c.dodat}));
    }
}

// With the box checked, realized cheques are dropped, and unrealized ones due before the period
// are still listed as late. With the box cleared, realized cheques show only when their due date
// falls inside the period. That is why E (+3) shows on kToday+3 and B (-30) never shows.
TEST(KalendarLogic, WhatIsListedInEachModeAndWithTheCheckBox) {
    Register r;
    r.cheque(r.prva, -400, "A-lani");                         // unrealized, due last year
    r.cheque(r.prva, -30, "B-realizovan-ranije", 1000, true); // realized, before every period
    r.cheque(r.prva, -5, "C-pre-5");                          // unrealized, five days late
    r.cheque(r.prva, 0, "D-danas");
    r.cheque(r.prva, 3, "E-realizovan", 1000, true);
    r.cheque(r.prva, 7, "F-plus7");
    r.cheque(r.prva, 8, "G-plus8");
    r.cheque(r.prva, 31, "H-plus31");

    // 2024-06-07 is C's own due date, so C is late against kToday, while D, due after that day, is
    // left out.
    const QDate pastDay = kToday.addDays(-5);
    struct Case {
        KalendarPrikaz prikaz;
        QDate day;
        bool samoNerealizovani;
        QStringList expected;
    } cases[] = {
        {KalendarPrikaz::IzabraniDan, kToday, true, {"A-lani Kasni", "C-pre-5 Kasni", "D-danas Danas"}},
        // A past day: its still unrealized cheque is late, judged against today.
        {KalendarPrikaz::IzabraniDan, pastDay, true, {"A-lani Kasni", "C-pre-5 Kasni"}},
        {KalendarPrikaz::IzabraniDan, pastDay, false, {"A-lani Kasni", "C-pre-5 Kasni"}},
        // A day long ago: only what was due by then.
        {KalendarPrikaz::IzabraniDan, kToday.addDays(-200), true, {"A-lani Kasni"}},
        {KalendarPrikaz::IzabraniDan,
         kToday.addDays(3),
         false,
         {"A-lani Kasni", "C-pre-5 Kasni", "D-danas Danas", "E-realizovan Realizovan"}},
        {KalendarPrikaz::Narednih7Dana,
         pastDay,
         true,
         {"A-lani Kasni", "C-pre-5 Kasni", "D-danas Danas", "F-plus7 Predstoji"}},
        // Cleared: realized cheques inside the period appear, those before it do not.
        {KalendarPrikaz::Narednih7Dana,
         pastDay,
         false,
         {"A-lani Kasni", "C-pre-5 Kasni", "D-danas Danas", "E-realizovan Realizovan", "F-plus7 Predstoji"}},
        {KalendarPrikaz::Narednih30Dana,
         pastDay,
         true,
         {"A-lani Kasni", "C-pre-5 Kasni", "D-danas Danas", "F-plus7 Predstoji", "G-plus8 Predstoji"}},
    };
    // The trace joins mode, day and box state, so a failing case can be told apart among cases
    // that share a mode.
    for (const Case& c : cases) {
        SCOPED_TRACE(QStringLiteral("mode %1, day %2, only unrealized %3")
                         .arg(static_cast<int>(c.prikaz))
                         .arg(c.day.toString(Qt::ISODate))
                         .arg(c.samoNerealizovani)
                         .toStdString());
        EXPECT_EQ(r.listing(c.prikaz, c.day, c.samoNerealizovani), c.expected);
    }
}

// Cheques due on the same date are ordered by serial as text, so "10" < "20" < "3" < "5". A cheque
// whose firm row has been deleted still appears under all firms.
TEST(KalendarLogic, FirmFilterOrderAndChequesWithoutAFirm) {
    Register r;
    r.cheque(r.druga, 1, "20");
    r.cheque(r.prva, 1, "3");
    r.cheque(r.prva, 1, "10");
    r.cheque(r.prva, 0, "99");
    // The firm is seeded and then deleted after its cheque exists. This leaves cheque "5" pointing
    // at a firm id with no row.
    const int treca = seedFirm(r.db, "Treća");
    r.cheque(treca, 1, "5");
    r.exec("delete from firme where id=" + std::to_string(treca));

    // Equal due dates by serial number (as text), earlier dates first.
    EXPECT_EQ(r.listing(KalendarPrikaz::Narednih7Dana, kToday, true),
              (QStringList{"99 Danas", "10 Predstoji", "20 Predstoji", "3 Predstoji", "5 Predstoji"}));
    // A firm id keeps only that firm's cheques. The firmless "5" appears only when idFirme is 0.
    EXPECT_EQ(r.listing(KalendarPrikaz::Narednih7Dana, kToday, true, r.prva),
              (QStringList{"99 Danas", "10 Predstoji", "3 Predstoji"}));
    EXPECT_EQ(r.listing(KalendarPrikaz::Narednih7Dana, kToday, true, r.druga), (QStringList{"20 Predstoji"}));

    // The period is tomorrow alone, so "99" (due today, unrealized) comes first as late and the
    // order is 99, 10, 20, 3, 5. That puts Druga's "20" at index 2 and the firmless "5" at index
    // 4.
    const auto rows = overview::loadKalendar(r.db, 0, {kToday.addDays(1), kToday.addDays(1)}, true);
    ASSERT_EQ(rows.size(), 5u); // "99" is late by then
    EXPECT_EQ(rows[2].firma, "Druga");
    EXPECT_EQ(rows[4].serBr, "5");
    EXPECT_EQ(rows[4].firma, "");
}

// Rows are altered after seeding to hold values the seed helper never writes. A null flag must
// read as unrealized, a flag of 2 as realized, and a due value moved within its day must keep its
// date.
TEST(KalendarLogic, StoredValuesOfOtherToolsAreReadAsTheProgramReadsThem) {
    Register r;
    const int nullFlag = r.cheque(r.prva, 2, "null-flag");
    const int two = r.cheque(r.prva, 2, "flag-2", 1000, true);
    const int late = r.cheque(r.prva, 0, "danas-u-podne");
    // With realizovano null, the cheque counts as unrealized, so it stays listed while the box is
    // checked.
    r.exec("update cekovi set realizovano=null where id=" + std::to_string(nullFlag));
    // The seed writes the realized flag; this overwrites it with 2, which the listing must still
    // treat as realized.
    r.exec("update cekovi set realizovano=2 where id=" + std::to_string(two));
    // Due today at noon: still today's date, so "Danas".
    r.exec("update cekovi set d_dospeca=d_dospeca+0.5 where id=" + std::to_string(late));

    // Both listings are ordered by due date. "flag-2" and "null-flag" share +2, so they fall in
    // serial text order.
    EXPECT_EQ(r.listing(KalendarPrikaz::Narednih7Dana, kToday, true),
              (QStringList{"danas-u-podne Danas", "null-flag Predstoji"}));
    EXPECT_EQ(r.listing(KalendarPrikaz::Narednih7Dana, kToday, false),
              (QStringList{"danas-u-podne Danas", "flag-2 Realizovan", "null-flag Predstoji"}));
}

// Due values are store::DateTime counts of days, so fractions are times within a day. A realized
// cheque is "Realizovan" whatever its date. Anything before the start of kToday, including 0 and
// danas-0.01, is "Kasni". From danas up to but not including danas+1 it is "Danas", and from
// danas+1 on it is "Predstoji".
TEST(KalendarLogic, StatusAgainstToday) {
    const store::DateTime danas = store::fromQDate(kToday);
    struct Case {
        store::DateTime dospece;
        bool realizovano;
        const char* status;
    } cases[] = {
        {danas - 400, true, "Realizovan"},
        {danas + 5, true, "Realizovan"},
        {danas - 400, false, "Kasni"},
        {danas - 0.01, false, "Kasni"},
        {0, false, "Kasni"},
        {danas, false, "Danas"},
        {danas + 0.75, false, "Danas"},
        {danas + 1, false, "Predstoji"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dospece);
        overview::KalendarCek cek;
        cek.dospece = c.dospece;
        cek.realizovano = c.realizovano;
        EXPECT_EQ(overview::statusText(overview::kalendarStatus(cek, kToday)), c.status);
    }
}

// 1234.5 + 0.1 + 0.2 sums to 1234.8, printed with two decimals as "1,234.80" in the C locale and
// "1.234,80" in the Serbian one. The info text joins its two lines with "\r\n".
TEST(KalendarLogic, SummaryTexts) {
    const QLocale c = QLocale::c();
    const QLocale sr(QLocale::Serbian, QLocale::LatinScript, QLocale::Serbia);
    overview::KalendarCek a, b, d;
    a.iznos = 1234.5;
    b.iznos = 0.1;
    d.iznos = 0.2;
    const auto zero = overview::sumKalendar({});
    const auto three = overview::sumKalendar({a, b, d});
    EXPECT_EQ(three.broj, 3);

    EXPECT_EQ(overview::kalendarInfoText(zero, c), "Prikazano čekova: 0\r\nUkupna vrednost: 0.00 RSD");
    EXPECT_EQ(overview::ukupnoCekovaText(zero), "Ukupno čekova: 0");
    EXPECT_EQ(overview::ukupnaVrednostText(zero, c), "Ukupna vrednost: 0.00 RSD");
    EXPECT_EQ(overview::kalendarInfoText(three, c), "Prikazano čekova: 3\r\nUkupna vrednost: 1,234.80 RSD");
    EXPECT_EQ(overview::ukupnaVrednostText(three, sr), "Ukupna vrednost: 1.234,80 RSD");
}

// The list opens with "<sve firme>" at id 0, which loadKalendar reads as every firm. The firms
// follow by name, with Č placed between Alfa and Druga, and Dž after Druga.
TEST(KalendarLogic, FirmEntries) {
    Register r; // "Prva" and "Druga"
    const int aaa = seedFirm(r.db, "Alfa");
    const int cc = seedFirm(r.db, "Čačak");
    const int dz = seedFirm(r.db, "Džervin");
    EXPECT_EQ(overview::kalendarFirme(r.db),
              (std::vector<reg::ComboEntry>{{"<sve firme>", 0},
                                            {"Alfa", aaa},
                                            {"Čačak", cc},
                                            {"Druga", r.druga},
                                            {"Džervin", dz},
                                            {"Prva", r.prva}}));
}

// The file's bytes and the connection's total change count are taken before the window works. Both
// must be unchanged after filling firms, refreshing and switching the box and mode.
TEST(KalendarLogic, ReadingWritesNothing) {
    Register r;
    r.cheque(r.prva, -3, "1");
    r.cheque(r.prva, 2, "2", 500, true);
    // The database is closed before the file is read, so its bytes on disk are complete when they
    // are copied.
    r.db.close();
    QFile file(r.app.dir().database());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray before = file.readAll();
    file.close();

    const int changes = r.db.conn().getTotalChanges();
    // The third argument supplies the window's notion of today, fixed here to kToday.
    overview::TKalendarForm w(r.db, nullptr, [] { return kToday; });
    w.FillFirms();
    w.Refresh();
    w.SamoNerealizovani->setChecked(false);
    // Index 2 is "Narednih 30 dana". With the box cleared, it lists the late "1" and the realized
    // "2" (+2).
    w.cbPrikaz->setCurrentIndex(2);
    EXPECT_EQ(w.rows().size(), 2u);
    EXPECT_EQ(r.db.conn().getTotalChanges(), changes);
    r.db.close();

    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), before);
}

namespace {

// Amounts double from cheque to cheque (100, 200, ... 3200), so every total names exactly which
// cheques were summed. For example, 700 is 100+200+400.
struct Window {
    Register r;
    overview::TKalendarForm w{r.db, nullptr, [] { return kToday; }};
    Window() {
        r.cheque(r.prva, -400, "lani", 100);
        r.cheque(r.prva, -10, "kasni", 200);
        r.cheque(r.druga, 0, "danas", 400);
        r.cheque(r.prva, 2, "realizovan", 800, true);
        r.cheque(r.druga, 7, "za-nedelju", 1600);
        r.cheque(r.prva, 20, "za-20", 3200);
        w.FillFirms();
        w.Refresh();
    }
    QStringList serials() const { return column(w.Grid->model(), 2); }
};

} // namespace

// The firm combo holds three entries: the all-firms entry plus the two seeded firms. Only lani,
// kasni and danas are unrealized and due by kToday.
TEST(KalendarWindow, StartsOnTodayWithEveryFirmAndOnlyUnrealized) {
    Window t;
    auto& w = t.w;
    EXPECT_EQ(w.windowTitle(), "Kalendar dospeća čekova");
    EXPECT_EQ(w.size(), QSize(960, 650));
    EXPECT_EQ(w.cbFirma->currentText(), "<sve firme>");
    EXPECT_EQ(w.cbFirma->count(), 3);
    EXPECT_EQ(w.cbPrikaz->currentText(), "Izabrani dan");
    EXPECT_TRUE(w.SamoNerealizovani->isChecked());
    EXPECT_EQ(w.Kalendar->selectedDate(), kToday);
    EXPECT_EQ(w.Kalendar->firstDayOfWeek(), Qt::Monday);

    const QAbstractItemModel* m = w.Grid->model();
    ASSERT_EQ(m->rowCount(), 3);
    QStringList headers;
    for (int c = 0; c < m->columnCount(); ++c)
        headers << m->headerData(c, Qt::Horizontal).toString();
    EXPECT_EQ(headers, (QStringList{"Datum", "Firma", "Serijski broj", "Iznos", "Status"}));
    // 09.05.2023 is kToday minus 400 days. Counting back 366 days across the leap day gives
    // 2023-06-12, and 34 more days gives 9 May.
    EXPECT_EQ(rowTexts(m, 0), (QStringList{"09.05.2023.", "Prva", "lani", "100.00", "Kasni"}));
    EXPECT_EQ(rowTexts(m, 2), (QStringList{"12.06.2024.", "Druga", "danas", "400.00", "Danas"}));
    EXPECT_EQ(w.Info->text(), "Prikazano čekova: 3\r\nUkupna vrednost: 700.00 RSD");
    EXPECT_EQ(w.UkupnoCekova->text(), "Ukupno čekova: 3");
    EXPECT_EQ(w.UkupnaVrednost->text(), "Ukupna vrednost: 700.00 RSD");
}

// Each handler refreshes the grid as soon as its control changes, except a picked day outside
// "Izabrani dan".
TEST(KalendarWindow, HandlersOfModesDayFirmCheckBoxAndDanas) {
    Window t;
    auto& w = t.w;

    w.cbPrikaz->setCurrentIndex(1); // Narednih 7 dana
    EXPECT_EQ(t.serials(), (QStringList{"lani", "kasni", "danas", "za-nedelju"}));
    w.SamoNerealizovani->setChecked(false);
    EXPECT_EQ(t.serials(), (QStringList{"lani", "kasni", "danas", "realizovan", "za-nedelju"}));
    // 3,100.00 = 100 + 200 + 400 + 800 + 1600: every cheque except za-20, whose +20 days lies past
    // the 7-day period.
    EXPECT_EQ(w.UkupnaVrednost->text(), "Ukupna vrednost: 3,100.00 RSD");
    w.cbPrikaz->setCurrentIndex(2); // Narednih 30 dana
    EXPECT_EQ(t.serials().size(), 6);

    // A day picked outside "Izabrani dan" changes nothing until the mode is set back.
    w.Kalendar->setSelectedDate(kToday.addDays(-10));
    EXPECT_EQ(t.serials().size(), 6);
    EXPECT_EQ(w.cbPrikaz->currentIndex(), 2);
    // Going back to "Izabrani dan" uses the day picked earlier (kToday-10). Only lani and kasni
    // are due by then, and both are late against kToday.
    w.cbPrikaz->setCurrentIndex(0);
    EXPECT_EQ(t.serials(), (QStringList{"lani", "kasni"}));
    EXPECT_EQ(column(w.Grid->model(), 4), (QStringList{"Kasni", "Kasni"}));
    // In "Izabrani dan" a picked day refreshes at once.
    w.Kalendar->setSelectedDate(kToday.addDays(2));
    // The box is still cleared, so the realized cheque due on +2 shows too.
    EXPECT_EQ(t.serials(), (QStringList{"lani", "kasni", "danas", "realizovan"}));

    // Druga owns danas and za-nedelju, but za-nedelju (+7) lies after the picked day.
    w.cbFirma->setCurrentIndex(w.cbFirma->findText("Druga"));
    EXPECT_EQ(t.serials(), (QStringList{"danas"}));
    w.cbFirma->setCurrentIndex(0);

    w.cbPrikaz->setCurrentIndex(1);
    w.Kalendar->setSelectedDate(kToday.addDays(-200));
    // "Danas" resets both the picked day and the mode to "Izabrani dan" before refreshing.
    w.Danas->click();
    EXPECT_EQ(w.Kalendar->selectedDate(), kToday);
    EXPECT_EQ(w.cbPrikaz->currentIndex(), 0);
    EXPECT_EQ(t.serials(), (QStringList{"lani", "kasni", "danas"}));

    // setDay behaves like a pick in "Izabrani dan" and switches the mode to it; +7 adds
    // za-nedelju.
    w.setDay(kToday.addDays(7));
    EXPECT_EQ(w.cbPrikaz->currentText(), "Izabrani dan");
    EXPECT_EQ(w.Kalendar->selectedDate(), kToday.addDays(7));
    EXPECT_EQ(t.serials(), (QStringList{"lani", "kasni", "danas", "za-nedelju"}));
}

// Before any Refresh, the totals label shows "0,00", a different number form than the "0.00" that
// Refresh writes. An empty result still keeps all five header columns.
TEST(KalendarWindow, NothingToShowLeavesTheHeaderAndZeroTotals) {
    Register r;
    r.cheque(r.prva, 5, "kasnije");
    overview::TKalendarForm w(r.db, nullptr, [] { return kToday; });
    EXPECT_EQ(w.UkupnoCekova->text(), "Ukupno čekova: 0");
    EXPECT_EQ(w.UkupnaVrednost->text(), "Ukupna vrednost: 0,00 RSD");
    w.FillFirms();
    w.Refresh();
    EXPECT_EQ(w.Grid->model()->rowCount(), 0);
    EXPECT_EQ(w.Grid->model()->columnCount(), 5);
    EXPECT_EQ(w.Info->text(), "Prikazano čekova: 0\r\nUkupna vrednost: 0.00 RSD");
    EXPECT_EQ(w.UkupnoCekova->text(), "Ukupno čekova: 0");
    EXPECT_EQ(w.UkupnaVrednost->text(), "Ukupna vrednost: 0.00 RSD");
}

namespace {

// Shows what the grid's delegate hands to the style.
struct ProbeDelegate : overview::KalendarDelegate {
    using overview::KalendarDelegate::initStyleOption;
};

} // namespace

// Rows are lani (Kasni), kasni, danas (Danas), realizovan (Realizovan) and za-nedelju (Predstoji).
// Ordinary cells pair a light background with text in the status colour. The status column uses
// that colour as its background, with white bold text.
TEST(KalendarWindow, CellColoursByStatusAndSelection) {
    Window t;
    auto& w = t.w;
    w.SamoNerealizovani->setChecked(false);
    w.cbPrikaz->setCurrentIndex(1); // lani, kasni, danas, realizovan, za-nedelju
    using Style = overview::KalendarCellStyle;
    const QColor navy(0, 0, 128), white(Qt::white);
    struct Case {
        int row, column;
        Style style;
    } cases[] = {
        {0, 0, {QColor(255, 232, 232), QColor(255, 0, 0), false}},
        {0, 4, {QColor(255, 0, 0), white, true}},
        {2, 1, {QColor(255, 255, 229), QColor(0, 0, 255), false}},
        {2, 4, {QColor(0, 0, 255), white, true}},
        {3, 3, {QColor(233, 245, 232), QColor(0, 128, 0), false}},
        {3, 4, {QColor(0, 128, 0), white, true}},
        {4, 2, {QColor(252, 248, 238), QColor(0, 128, 128), false}},
        {4, 4, {QColor(0, 128, 128), white, true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "row " << c.row << ", column " << c.column);
        EXPECT_EQ(w.cellStyle(c.row, c.column), c.style);
    }

    // The selected row: every cell but "Status" in the selection colours.
    w.Grid->selectRow(3);
    // In the selected row, columns 0 to 3 take the selection colours; column 4 and the other rows
    // keep their status styles.
    for (int col = 0; col < 4; ++col)
        EXPECT_EQ(w.cellStyle(3, col), (Style{QColor(255, 230, 205), navy, false})) << col;
    EXPECT_EQ(w.cellStyle(3, 4), (Style{QColor(0, 128, 0), white, true}));
    EXPECT_EQ(w.cellStyle(2, 1), (Style{QColor(255, 255, 229), QColor(0, 0, 255), false}));

    // The delegate paints these colours instead of the style's selection highlight.
    ProbeDelegate probe;
    // The option starts selected and focused. After initStyleOption those flags must be gone and
    // the delegate's colours set, so the style paints no highlight of its own.
    QStyleOptionViewItem opt;
    opt.initFrom(w.Grid);
    opt.state |= QStyle::State_Selected | QStyle::State_HasFocus;
    probe.initStyleOption(&opt, w.Grid->model()->index(3, 1));
    EXPECT_EQ(opt.backgroundBrush.color(), QColor(255, 230, 205));
    EXPECT_EQ(opt.palette.color(QPalette::Text), navy);
    EXPECT_FALSE(opt.state & (QStyle::State_Selected | QStyle::State_HasFocus));
    QStyleOptionViewItem status;
    status.initFrom(w.Grid);
    // The status cell of row 0 gets the Kasni colour as its background, with white bold text.
    probe.initStyleOption(&status, w.Grid->model()->index(0, 4));
    EXPECT_EQ(status.backgroundBrush.color(), QColor(255, 0, 0));
    EXPECT_EQ(status.palette.color(QPalette::Text), white);
    EXPECT_TRUE(status.font.bold());
}

// Rows are 24 pixels high and whole rows are selected. Growing the window by 100 by 100 grows the
// grid by the same amounts and moves the recap, legend and instructions down by 100. The calendar
// keeps its place and size.
TEST(KalendarWindow, GridRowsAndGrowingWithTheWindow) {
    Window t;
    auto& w = t.w;
    EXPECT_EQ(w.Grid->verticalHeader()->defaultSectionSize(), 24);
    EXPECT_EQ(w.Grid->selectionBehavior(), QAbstractItemView::SelectRows);
    for (int c = 0; const int width : {95, 199, 130, 100, 90})
        EXPECT_EQ(w.Grid->columnWidth(c++), width);

    w.show();
    w.resize(1060, 750);
    EXPECT_EQ(w.Grid->geometry(), QRect(305, 55, 730, 490));
    EXPECT_EQ(w.Rekapitulacija->geometry(), QRect(305, 555, 730, 68));
    EXPECT_EQ(w.Uputstvo->pos(), QPoint(20, 670));
    EXPECT_EQ(w.Legenda[0]->y(), 635);
    EXPECT_EQ(w.Kalendar->geometry(), QRect(20, 55, 270, 235));
}

// A click on a header sorts the grid: amounts by value, the rest as the other lists sort.
TEST(KalendarWindow, TheGridSortsByAClickOnAHeader) {
    Window t;
    auto& w = t.w;
    w.show();
    // Clicks go to the header's viewport, so the window must be on screen before they are sent.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    w.SamoNerealizovani->setChecked(false);
    w.cbPrikaz->setCurrentIndex(2);
    const QAbstractItemModel* m = w.Grid->model();
    // At least three rows are needed, so that an ascending order and a descending one can differ.
    ASSERT_GE(m->rowCount(), 3);
    QHeaderView* h = w.Grid->horizontalHeader();
    // Clicks at the middle of a section, measured in viewport coordinates.
    auto click = [h](int section) {
        QTest::mouseClick(h->viewport(), Qt::LeftButton, Qt::NoModifier,
                          QPoint(h->sectionViewportPosition(section) + h->sectionSize(section) / 2, h->height() / 2));
    };
    auto amounts = [m] {
        std::vector<double> out;
        for (int r = 0; r < m->rowCount(); ++r)
            out.push_back(m->index(r, 3).data().toString().remove(QLatin1Char(',')).toDouble()); // "1,600.00"
        return out;
    };
    // The first click on the amount header must give ascending amounts; a second click on it must
    // reverse them.
    click(3);
    std::vector<double> ascending = amounts();
    EXPECT_TRUE(std::is_sorted(ascending.begin(), ascending.end()));
    click(3);
    std::vector<double> descending = amounts();
    EXPECT_TRUE(std::is_sorted(descending.rbegin(), descending.rend()));
    EXPECT_NE(ascending, descending);
    // The rows the window reads go with them.
    for (int r = 0; r < m->rowCount(); ++r)
        EXPECT_EQ(w.rows()[static_cast<size_t>(r)].serBr, m->index(r, 2).data().toString());
    // Another period: the order of the query again.
    w.cbPrikaz->setCurrentIndex(1);
    // A change of period reloads the rows in the query's order and clears the sort indicator to
    // -1.
    EXPECT_EQ(h->sortIndicatorSection(), -1);
}
