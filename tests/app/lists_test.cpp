// What every list of the main window does, through the real lists: a click on a column header
// sorts (dates, amounts and numbers by value, names in the Serbian alphabet's order), "Br."
// numbers the rows as shown, a reload brings the list's own order back, Ctrl+C copies the
// selected rows for a spreadsheet, and dragged column widths are kept in Opcije.ini.
#include "app/cekovimodel.h"
#include "app/listview.h"
#include "app/pocetna.h"
#include "app/specmodel.h"
#include "platform/options.h"
#include "platform/platform.h"
#include "support/fixture.h"
#include "support/seed.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QDateEdit>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>
#include <gtest/gtest.h>

using namespace testing_support;

namespace {

// Amounts as a Serbian machine shows them, for the test's duration.
struct SerbianLocale {
    SerbianLocale() { QLocale::setDefault(platform::programLocale()); }
    ~SerbianLocale() { QLocale::setDefault(QLocale::c()); }
};

QHeaderView* headerOf(QAbstractItemView* v) {
    if (auto* t = qobject_cast<QTableView*>(v))
        return t->horizontalHeader();
    return qobject_cast<QTreeView*>(v)->header();
}

// A click on the middle of a column's caption, as the person clicks it.
void clickHeader(QAbstractItemView* v, int section) {
    QHeaderView* h = headerOf(v);
    const QPoint at(h->sectionViewportPosition(section) + h->sectionSize(section) / 2, h->height() / 2);
    QTest::mouseClick(h->viewport(), Qt::LeftButton, Qt::NoModifier, at);
}

QStringList column(const QAbstractItemModel* m, int c) {
    QStringList out;
    for (int r = 0; r < m->rowCount(); ++r)
        out << m->index(r, c).data().toString();
    return out;
}

QStringList numbers(int n) {
    QStringList out;
    for (int i = 1; i <= n; ++i)
        out << QString::number(i) + QLatin1Char('.');
    return out;
}

// The main window shown, so that its headers are laid out as on the screen.
struct Window {
    MainWindowFixture f;
    app::TPocetna& w = f.w();
    Window() {
        w.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&w));
    }
};

// Seven cheques whose amounts, dates and firms sort differently as values and as texts.
struct ChequePage : Window {
    struct Row {
        const char* serial;
        const char* firm;
        double amount;
        QDate due, received;
    };
    const std::vector<Row> rows = {
        {"S1", "Zora", 1500.50, {2025, 2, 1}, {2024, 3, 1}},
        {"S2", "Čačak", 200, {2024, 1, 15}, {2024, 2, 10}},
        {"S3", "Cvet", 99999.99, {2024, 12, 5}, {2024, 1, 20}},
        {"S4", "Ćuprija", 1000.25, {2024, 6, 30}, {2024, 3, 5}},
        {"S5", "Džep", 30, {2023, 11, 11}, {2023, 10, 1}},
        {"S6", "Đak", 15000, {2024, 2, 2}, {2024, 1, 1}},
        {"S7", "Dunav", 5.5, {2024, 7, 7}, {2024, 5, 5}},
    };
    int bank = seedBank(f.db(), "Banka");

    ChequePage() {
        for (const Row& r : rows) {
            ChequeSeed c;
            c.idFirme = seedFirm(f.db(), QString::fromUtf8(r.firm));
            c.idBanke = bank;
            c.iznos = r.amount;
            c.dospece = r.due;
            c.prijem = r.received;
            c.serBr = QString::fromLatin1(r.serial);
            seedCheque(f.db(), c);
        }
        w.Stranice->setCurrentWidget(w.TabSheet3);
        w.AutoFil->setChecked(false);
        w.dpOD->setDate(QDate(2000, 1, 1));
        w.dpDO->setDate(QDate(2100, 1, 1));
        w.ddOD->setDate(QDate(2000, 1, 1));
        w.ddDO->setDate(QDate(2100, 1, 1));
        w.Realizovani->setChecked(false);
        w.LoadChequeFilters();
    }
    QStringList serials() { return column(w.ListaCekoviModel, 1); }
    QStringList selectedSerials() {
        QStringList out;
        for (int r : w.selectedChequeRows())
            out << w.ListaCekoviModel->cellText(r, 1);
        return out;
    }
};

} // namespace

TEST(ListSorting, TheChequeListSortsByAClickOnAHeader) {
    SerbianLocale serbian;
    ChequePage p;
    const QStringList own = {"S1", "S3", "S7", "S4", "S6", "S2", "S5"}; // latest due date first
    ASSERT_EQ(p.serials(), own);
    QHeaderView* header = p.w.ListaCekovi->horizontalHeader();
    EXPECT_EQ(header->sortIndicatorSection(), -1);

    // The person picks one cheque, then sorts: it stays picked, wherever it goes.
    p.w.ListaCekovi->selectionModel()->setCurrentIndex(
        p.w.ListaCekoviModel->index(4, 0), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    ASSERT_EQ(p.selectedSerials(), QStringList{"S6"});
    const QString status = p.w.StatusCekoviPanel->text();

    struct Click {
        const char* what;
        int section;
        Qt::SortOrder order;
        QStringList serials;
    };
    const Click clicks[] = {
        {"IZNOS: by value, not as text", 7, Qt::AscendingOrder, {"S7", "S5", "S2", "S4", "S1", "S6", "S3"}},
        {"IZNOS again: descending", 7, Qt::DescendingOrder, {"S3", "S6", "S1", "S4", "S2", "S5", "S7"}},
        {"FIRMA: C, Č, Ć, D, Dž, Đ, Z", 3, Qt::AscendingOrder, {"S3", "S2", "S4", "S7", "S5", "S6", "S1"}},
        {"D.DOSPEĆA: by date, not as text",
         6,
         Qt::AscendingOrder,
         {"S5", "S2", "S6", "S4", "S7", "S3", "S1"}},
        {"D.PRIJEMA", 5, Qt::AscendingOrder, {"S5", "S6", "S3", "S2", "S1", "S4", "S7"}},
        {"D.PRIJEMA again", 5, Qt::DescendingOrder, {"S7", "S4", "S1", "S2", "S3", "S6", "S5"}},
        {"Br.: the order the rows were loaded in", 0, Qt::AscendingOrder, own},
    };
    for (const Click& c : clicks) {
        SCOPED_TRACE(c.what);
        clickHeader(p.w.ListaCekovi, c.section);
        EXPECT_EQ(p.serials(), c.serials);
        EXPECT_EQ(column(p.w.ListaCekoviModel, 0), numbers(7)); // "Br." in the order shown
        EXPECT_EQ(header->sortIndicatorSection(), c.section);
        EXPECT_EQ(header->sortIndicatorOrder(), c.order);
        EXPECT_EQ(p.selectedSerials(), QStringList{"S6"});
        EXPECT_EQ(p.w.ListaCekoviModel->cellText(p.w.ListaCekovi->currentIndex().row(), 1), "S6");
        EXPECT_EQ(p.w.StatusCekoviPanel->text(), status);
    }

    // The handlers act on the rows as shown: the first row after sorting by IZNOS is deleted.
    clickHeader(p.w.ListaCekovi, 7);
    clickHeader(p.w.ListaCekovi, 7);
    ASSERT_EQ(p.serials().front(), "S3");
    p.w.ListaCekovi->selectionModel()->setCurrentIndex(
        p.w.ListaCekoviModel->index(0, 0), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    p.f.ui.answers.push_back(QMessageBox::Yes);
    p.w.BitBtn11Click();
    EXPECT_EQ(p.serials(), QStringList({"S6", "S1", "S4", "S2", "S5", "S7"}));
    EXPECT_EQ(column(p.w.ListaCekoviModel, 0), numbers(6));
    EXPECT_EQ(count(p.f.db(), "cekovi"), 6);
    EXPECT_EQ(header->sortIndicatorSection(), 7); // what stays is still in that order

    // "Filter" reads the list again in its own order.
    p.w.SpeedButton1->click();
    EXPECT_EQ(p.serials(), QStringList({"S1", "S7", "S4", "S6", "S2", "S5"}));
    EXPECT_EQ(header->sortIndicatorSection(), -1);
    // And so does showing the page again.
    clickHeader(p.w.ListaCekovi, 3);
    p.w.Stranice->setCurrentWidget(p.w.TabSheet1);
    p.w.Stranice->setCurrentWidget(p.w.TabSheet3);
    EXPECT_EQ(header->sortIndicatorSection(), -1);
}

TEST(ListSorting, TheSpecificationListAndItsCheques) {
    Window win;
    auto& w = win.w;
    store::Database& db = win.f.db();
    const int firm = seedFirm(db, "Prva");
    const int zora = seedBank(db, "Zora banka");
    const int cacak = seedBank(db, "Čačanska banka");
    const int cvet = seedBank(db, "Cvet banka");
    const int year = QDate::currentDate().year();
    // br, trasat, value, date: BR.SPEC. 9 < 10 < 100 by value
    const int s10 = seedSpec(db, 10, firm, zora, zora, 2000, QDate(year, 1, 20));
    seedSpec(db, 100, firm, cacak, zora, 300.5, QDate(year, 1, 10));
    seedSpec(db, 9, firm, cvet, zora, 15000, QDate(year, 1, 30));
    for (double amount : {50.0, 7.5, 600.0})
        seedCheque(db, {.idFirme = firm, .idBanke = zora, .iznos = amount, .idSpec = s10});
    w.Stranice->setCurrentWidget(w.TabSheet4);
    const QAbstractItemModel* specs = w.ListaSpecifikacijaModel;
    ASSERT_EQ(column(specs, 2), QStringList({"9", "10", "100"})); // latest date first

    clickHeader(w.ListaSpecifikacija, 2);
    EXPECT_EQ(column(specs, 2), QStringList({"9", "10", "100"}));
    clickHeader(w.ListaSpecifikacija, 2);
    EXPECT_EQ(column(specs, 2), QStringList({"100", "10", "9"}));
    clickHeader(w.ListaSpecifikacija, 4); // TRASAT
    EXPECT_EQ(column(specs, 4), QStringList({"Cvet banka", "Čačanska banka", "Zora banka"}));
    clickHeader(w.ListaSpecifikacija, 1); // DATUM
    EXPECT_EQ(column(specs, 2), QStringList({"100", "10", "9"}));
    clickHeader(w.ListaSpecifikacija, 6); // IZNOS
    EXPECT_EQ(column(specs, 2), QStringList({"100", "10", "9"}));
    clickHeader(w.ListaSpecifikacija, 6);
    EXPECT_EQ(column(specs, 2), QStringList({"9", "10", "100"}));
    EXPECT_EQ(column(specs, 0), numbers(3));

    // The cheques of the selected specification sort on their own.
    w.ListaSpecifikacija->selectionModel()->setCurrentIndex(
        specs->index(1, 0), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    const QAbstractItemModel* cheques = w.ListaSpecifikacijaCekoviModel;
    ASSERT_EQ(cheques->rowCount(), 3);
    clickHeader(w.ListaSpecifikacijaCekovi, 5);
    clickHeader(w.ListaSpecifikacijaCekovi, 5);
    EXPECT_EQ(column(cheques, 5), QStringList({"600.00", "50.00", "7.50"}));
    EXPECT_EQ(column(cheques, 0), numbers(3));
    // Sorting the upper list did not reload the lower one.
    clickHeader(w.ListaSpecifikacija, 3);
    EXPECT_EQ(column(cheques, 5), QStringList({"600.00", "50.00", "7.50"}));

    // "Filter" brings the list's own order back.
    w.SpeedButton5->click();
    EXPECT_EQ(column(specs, 2), QStringList({"9", "10", "100"}));
    EXPECT_EQ(w.ListaSpecifikacija->horizontalHeader()->sortIndicatorSection(), -1);
}

TEST(ListSorting, MasterListsSortAndNumberTheirRowsAsShown) {
    Window win;
    auto& w = win.w;
    store::Database& db = win.f.db();
    for (const char* name : {"Zora", "Čačak", "Cvet", "Đak", "Džep", "Dunav"})
        seedFirm(db, QString::fromUtf8(name), QStringLiteral("160-1"));
    w.Stranice->setCurrentWidget(w.TabSheet1);
    QTreeWidget* list = w.ListaFirme;
    const QStringList own = {"Zora", "Čačak", "Cvet", "Đak", "Džep", "Dunav"};
    auto names = [list] { return column(list->model(), 1); };
    ASSERT_EQ(names(), own);
    list->setCurrentItem(list->topLevelItem(1)); // Čačak

    clickHeader(list, 1);
    EXPECT_EQ(names(), QStringList({"Cvet", "Čačak", "Dunav", "Džep", "Đak", "Zora"}));
    EXPECT_EQ(column(list->model(), 0), numbers(6));
    ASSERT_EQ(list->selectedItems().size(), 1);
    EXPECT_EQ(list->selectedItems().front()->text(1), "Čačak");
    EXPECT_EQ(list->currentItem()->text(1), "Čačak");
    clickHeader(list, 1);
    EXPECT_EQ(names(), QStringList({"Zora", "Đak", "Džep", "Dunav", "Čačak", "Cvet"}));
    clickHeader(list, 0); // Br.: as loaded
    EXPECT_EQ(names(), own);
    clickHeader(list, 0);
    EXPECT_EQ(names(), QStringList({"Dunav", "Džep", "Đak", "Cvet", "Čačak", "Zora"}));
    EXPECT_EQ(column(list->model(), 0), numbers(6));

    // A deleted row: the others are numbered on without a gap.
    list->setCurrentItem(list->topLevelItem(1)); // Džep
    win.f.ui.answers.push_back(QMessageBox::Yes);
    w.BitBtn2Click();
    EXPECT_EQ(names(), QStringList({"Dunav", "Đak", "Cvet", "Čačak", "Zora"}));
    EXPECT_EQ(column(list->model(), 0), numbers(5));

    // Shown again: the list's own order.
    w.Stranice->setCurrentWidget(w.TabSheet2);
    w.Stranice->setCurrentWidget(w.TabSheet1);
    EXPECT_EQ(names(), QStringList({"Zora", "Čačak", "Cvet", "Đak", "Dunav"}));
    EXPECT_EQ(list->header()->sortIndicatorSection(), -1);
}

TEST(ListCopy, CtrlCCopiesTheSelectedRowsForASpreadsheet) {
    SerbianLocale serbian;
    ChequePage p;
    seedCheque(p.f.db(), {.idFirme = seedFirm(p.f.db(), QStringLiteral("Tab\tFirma\r\nu dva reda")),
                          .idBanke = p.bank,
                          .iznos = 1234567.8,
                          .prijem = QDate(2026, 12, 1),
                          .dospece = QDate(2026, 12, 17),
                          .serBr = QStringLiteral("S8")});
    p.w.SpeedButton1->click();
    QApplication::clipboard()->setText(QStringLiteral("before"));

    // Nothing selected: the clipboard keeps what it had.
    p.w.ListaCekovi->selectionModel()->clear();
    QTest::keyClick(p.w.ListaCekovi, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text(), "before");

    // Sorted by IZNOS descending; the first and the third row selected.
    clickHeader(p.w.ListaCekovi, 7);
    clickHeader(p.w.ListaCekovi, 7);
    auto* sm = p.w.ListaCekovi->selectionModel();
    sm->select(p.w.ListaCekoviModel->index(2, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    sm->select(p.w.ListaCekoviModel->index(0, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    p.w.ListaCekovi->setFocus();
    QTest::keyClick(p.w.ListaCekovi, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text(),
              "Br.\tSER.BROJ\tBR.RAČUNA\tFIRMA\tOZN.\tD.PRIJEMA\tD.DOSPEĆA\tIZNOS\tR\tVRAĆEN\n"
              "1.\tS8\t160-0000000123456-54\tTab Firma  u dva reda\t "
              "\t01.12.2026.\t17.12.2026.\t1.234.567,80\t(  )\t\n"
              "3.\tS6\t160-0000000123456-54\tĐak\t \t01.01.2024.\t02.02.2024.\t15.000,00\t(  )\t\n");

    // A tree list: its shown columns only (the hidden "OZNAKA WWINGS" stays out).
    const int firm = seedFirm(p.f.db(), QStringLiteral("Jedinice"));
    seedUnit(p.f.db(), firm, QStringLiteral("Radnja 1"), QStringLiteral("R1"), QStringLiteral("W1"));
    p.w.LoadUnitsOfFirm(firm);
    p.w.ListaJedinice->setCurrentItem(p.w.ListaJedinice->topLevelItem(0));
    QTest::keyClick(p.w.ListaJedinice, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text(),
              "Br.\tNAZIV JEDINICE\tADRESA\tMESTO\tOZNAKA\n1.\tRadnja 1\t\t\tR1\n");
}

TEST(ListWidths, DraggedWidthsAreKeptInOpcijeIniAndBrokenOnesFallBack) {
    Window win;
    MainWindowFixture& f = win.f;
    {
        QFile ini(f.app.dir().options());
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        ini.write("[Kolone]\r\nListaCekovi.3=250\r\nListaCekovi.5=abc\r\nListaCekovi.6=-5\r\nListaCekovi.7="
                  "99999\r\n"
                  "ListaCekovi.x=100\r\nListaBanke.1=300\r\nNemaTakveListe.1=70\r\n");
    }
    auto reopen = [&f] {
        f.window.reset();
        f.window = std::make_unique<app::TPocetna>(f.app.dir(), f.ui, f.printers);
        EXPECT_TRUE(f.w().startup());
        f.w().show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&f.w()));
    };
    reopen();
    QHeaderView* cheques = f.w().ListaCekovi->horizontalHeader();
    EXPECT_EQ(cheques->sectionSize(3), 250);
    EXPECT_EQ(cheques->sectionSize(5), 75); // the program's widths where the file's cannot be used
    EXPECT_EQ(cheques->sectionSize(6), 75);
    EXPECT_EQ(cheques->sectionSize(7), 80);
    EXPECT_EQ(f.w().ListaBanke->header()->sectionSize(1), 300);

    // The person drags the right edge of IZNOS 40 pixels to the right.
    const int edge = cheques->sectionViewportPosition(7) + cheques->sectionSize(7) - 1;
    const int y = cheques->height() / 2;
    QTest::mousePress(cheques->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(edge, y));
    QTest::mouseMove(cheques->viewport(), QPoint(edge + 20, y));
    QTest::mouseMove(cheques->viewport(), QPoint(edge + 40, y));
    QTest::mouseRelease(cheques->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(edge + 40, y));
    ASSERT_EQ(cheques->sectionSize(7), 120);
    // Widths the program sets are not remembered.
    cheques->resizeSection(1, 90);

    f.w().Shutdown();
    const platform::Options o = platform::readOptions(platform::IniFile::load(f.app.dir().options()));
    const platform::ColumnWidths expected = {
        {"ListaBanke", {{1, 300}}}, {"ListaCekovi", {{3, 250}, {7, 120}}}, {"NemaTakveListe", {{1, 70}}}};
    EXPECT_EQ(o.Kolone, expected);

    reopen();
    EXPECT_EQ(f.w().ListaCekovi->horizontalHeader()->sectionSize(7), 120);
    EXPECT_EQ(f.w().ListaCekovi->horizontalHeader()->sectionSize(1), 80);
    EXPECT_EQ(f.w().ListaBanke->header()->sectionSize(1), 300);
    app::setRememberedWidths({});
}
