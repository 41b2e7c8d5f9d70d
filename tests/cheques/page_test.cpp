// The page "Čekovi građana" through its handlers.
#include "app/cekovimodel.h"
#include "app/pocetna.h"
#include "dialogs/addcek.h"
#include "dialogs/findobj.h"
#include "support/fixture.h"
#include "store/errors.h"
#include "store/format.h"
#include "support/seed.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDoubleSpinBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>
#include <sqlite3.h>

using namespace testing_support;
using dialogs::TAddCek;

namespace {

// Each Page builds a fresh main window and register, then seeds two firms, three units and two
// banks. Firm1 owns units 1 and 2, and firm2 owns unit 3. The unit-list checks further down rely
// on that split.
struct Page {
    MainWindowFixture f;
    app::TPocetna& w = f.w();
    store::Database& db = f.db();
    // Members are initialized in declaration order, so f, w and db must stay above the seeds, and
    // firm1 and firm2 must stay above the units that refer to them. Moving a seed up would hand it
    // a reference or an id that is not yet set.
    int firm1 = seedFirm(db, "Prva");
    int firm2 = seedFirm(db, "Druga");
    int unit1 = seedUnit(db, firm1, "Radnja 1", "R1");
    int unit2 = seedUnit(db, firm1, "Radnja 2", "R2");
    int unit3 = seedUnit(db, firm2, "Radnja 3", "R3");
    int bank1 = seedBank(db, "Banka 160", "908-16001-87");
    int bank2 = seedBank(db, "Banka 205", "908-20501-10");

    // Every cheque seeded here goes to firm1, unit1 and bank1. The return value is the new row's
    // id, which later tests compare against the model and query by. With the defaults the cheque
    // is 1000, open, and due on 15.03.2024.
    int cheque(const char* ser, double iznos = 1000, bool realized = false, QDate due = QDate(2024, 3, 15)) {
        ChequeSeed c;
        c.idFirme = firm1;
        c.idRadnje = unit1;
        c.idBanke = bank1;
        c.serBr = ser;
        c.iznos = iznos;
        c.realizovano = realized;
        c.dospece = due;
        return seedCheque(db, c);
    }
    // Cheques "C01", "C02", … in list order (due a day earlier each); those for which realized(n)
    // holds are realized. One transaction.
    void cheques(int n, const std::function<bool(int)>& realized = {}) {
        // The serials are zero-padded to two digits, so i = 5 gives "C05" and the list sorts the
        // same by text and by number. The due date runs back from 31.12.2024, so C01 is due
        // 30.12.2024. The list shows later due dates first, which puts row r on cheque r + 1. The
        // test `realized && realized(i)` skips the call when no predicate was given, because
        // calling an empty std::function would throw.
        db.change([&](SQLite::Database&) {
            for (int i = 1; i <= n; ++i)
                cheque(qPrintable(QStringLiteral("C%1").arg(i, 2, 10, QLatin1Char('0'))), 1000,
                       realized && realized(i), QDate(2024, 12, 31).addDays(-i));
        });
    }
    // Every cheque of the register, realized too.
    void loadAll() {
        // AutoFil is switched off first, so the date and check-box setters below do not each
        // trigger a reload. The single LoadChequeFilters call at the end then reads everything.
        // The page stays in manual filtering afterwards, which AutoFilterAndFilterButton relies
        // on.
        w.AutoFil->setChecked(false);
        w.dpOD->setDate(QDate(2000, 1, 1));
        w.dpDO->setDate(QDate(2100, 1, 1));
        w.ddOD->setDate(QDate(2000, 1, 1));
        w.ddDO->setDate(QDate(2100, 1, 1));
        w.Realizovani->setChecked(false);
        w.LoadChequeFilters();
    }
    app::ChequeListModel& model() { return *w.ListaCekoviModel; }
    QStringList column(int col) {
        QStringList out;
        for (int r = 0; r < model().rowCount(); ++r)
            out << model().cellText(r, col);
        return out;
    }
    // The old selection is cleared and whole rows are selected, but the current index is left
    // alone. Rows are selected in the order given; the Enter case in
    // CorrectionRefusedForRealizedRewritesOthers shows that this order does not decide which row
    // is corrected.
    void select(std::initializer_list<int> rows) {
        auto* sm = w.ListaCekovi->selectionModel();
        sm->clear();
        for (int r : rows)
            sm->select(model().index(r, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
    QString status() const { return w.StatusCekoviPanel->text(); }
    // The rows come from the page's own idea of what is selected, not straight from the selection
    // model. Each row is mapped to its serial number in column 1.
    QStringList selectedSerials() {
        QStringList out;
        for (int r : w.selectedChequeRows())
            out << model().cellText(r, 1);
        return out;
    }
};

// Picks an entry as a user would (change handling runs).
void pick(QComboBox* c, int id) {
    // findData returns -1 for an id that is not in the list, and that index clears the combo. A
    // mistyped id therefore shows up as an empty choice rather than as a stale one.
    c->setCurrentIndex(c->findData(id));
}

// A dynamic_cast to a reference throws std::bad_cast when the page opened some other dialog. The
// test then fails instead of driving the wrong widgets.
TAddCek& addCek(QDialog& d) {
    return dynamic_cast<TAddCek&>(d);
}

} // namespace

// The default filter is checked against the current date. The due range runs from 1 January of
// this year to today, and realized cheques are hidden. Of the four seeds, only "due-today" passes.
TEST(ChequePage, StartValuesAndDefaultFilter) {
    Page p;
    const QDate today = QDate::currentDate();
    // "due-last-year" falls on 31 December of last year, one day before the due range starts, so
    // it stays out even when the test runs on 1 January.
    p.cheque("due-today", 1000, false, today);
    p.cheque("due-tomorrow", 1000, false, today.addDays(1));
    p.cheque("due-last-year", 1000, false, QDate(today.year() - 1, 12, 31));
    p.cheque("realized-today", 1000, true, today);
    // Received dates of the seeds are in 2024; the received range starts in 2018.
    p.w.LoadChequeFilters();

    EXPECT_EQ(p.w.dpOD->date(), QDate(2018, 1, 1));
    EXPECT_EQ(p.w.dpDO->date(), QDate(today.year(), 12, 31));
    EXPECT_EQ(p.w.ddOD->date(), QDate(today.year(), 1, 1));
    EXPECT_EQ(p.w.ddDO->date(), today);
    EXPECT_TRUE(p.w.Realizovani->isChecked());
    // The firm list holds "<sve>" plus the two seeded firms. The unit list holds only "<sve>" and
    // stays disabled until a firm is chosen.
    EXPECT_EQ(p.w.cbFirma->count(), 3);
    EXPECT_EQ(p.w.cbFirma->currentIndex(), 0);
    EXPECT_EQ(p.w.cbBanke->itemText(0), "<sve>");
    EXPECT_EQ(p.w.cbJedinica->count(), 1);
    EXPECT_FALSE(p.w.cbJedinica->isEnabled());
    EXPECT_EQ(p.w.UveziExcel->geometry(), QRect(664, 80, 88, 25));
    EXPECT_EQ(p.w.UveziExcel->statusTip(), "Uvoz čekova iz kontrolisanog Excel šablona");

    // "due-tomorrow" is after ddDO and "realized-today" is hidden by Realizovani, so exactly one
    // row remains.
    EXPECT_EQ(p.column(1), QStringList({"due-today"}));
    EXPECT_TRUE(p.w.ListaCekovi->selectionModel()->isRowSelected(0, {})); // the first row selected
    // The sums are those of the list as shown, not the zero text of an empty one.
    EXPECT_TRUE(p.status().startsWith("Broj selektovanih čekova = [1/1]")) << p.status().toStdString();
}

// Cheque A is due 15.03 and cheque B 20.03, so B is shown first and A is row 1, numbered "2.".
TEST(ChequePage, RowsColumnsAndFirmChange) {
    Page p;
    p.cheque("A", 1234.5, true);
    p.cheque("B", 10, false, QDate(2024, 3, 20));
    p.loadAll();
    ASSERT_EQ(p.model().rowCount(), 2);
    EXPECT_EQ(p.model().columnCount(), 10);
    EXPECT_EQ(p.model().headerData(7, Qt::Horizontal).toString(), "IZNOS");
    EXPECT_EQ(p.model().headerData(9, Qt::Horizontal).toString(), "VRAĆEN");
    EXPECT_EQ(p.model().data(p.model().index(0, 7), Qt::TextAlignmentRole).value<Qt::Alignment>() &
                  Qt::AlignRight,
              Qt::AlignRight);
    QStringList row1;
    for (int c = 0; c < 10; ++c)
        row1 << p.model().cellText(1, c);
    // The amount is written with comma thousands and two decimals, so 1234.5 becomes "1,234.50".
    // Column 8 shows "(x)" for realized and "(  )" for open, and column 9 is empty for a cheque
    // that was not returned.
    EXPECT_EQ(row1, QStringList({"2.", "A", "160-0000000123456-54", "Prva", "R1", "01.03.2024.",
                                 "15.03.2024.", "1,234.50", "(x)", ""}));
    EXPECT_EQ(p.model().cellText(0, 8), "(  )");

    // Choosing a firm fills the unit list with its units only; "<sve>" empties and disables it.
    pick(p.w.cbFirma, p.firm1);
    EXPECT_TRUE(p.w.cbJedinica->isEnabled());
    EXPECT_EQ(
        dialogs::comboEntries(p.w.cbJedinica),
        (std::vector<reg::ComboEntry>{{"<sve>", -1}, {"Radnja 1", p.unit1}, {"Radnja 2", p.unit2}}));
    p.w.cbFirma->setCurrentIndex(0);
    EXPECT_EQ(p.w.cbJedinica->count(), 1);
    EXPECT_FALSE(p.w.cbJedinica->isEnabled());
}

// The page starts in manual filtering, so cheque B, seeded after the load, is invisible until the
// list is read again.
TEST(ChequePage, AutoFilterAndFilterButton) {
    Page p;
    p.cheque("A");
    p.loadAll(); // AutoFil off
    p.cheque("B");
    p.w.ser_br->setText("B");
    pick(p.w.cbBanke, p.bank1);
    // With AutoFil off, editing the serial field or the bank combo changes only the filter
    // widgets, not the list.
    EXPECT_EQ(p.column(1), QStringList({"A"})); // not reloaded
    p.w.SpeedButton1Click();
    // The filter button applies serial "B" and bank1 together, so only B is left.
    EXPECT_EQ(p.column(1), QStringList({"B"}));
    p.w.AutoFil->setChecked(true);
    p.w.ser_br->clear();
    // With AutoFil on, clearing the serial field reloads by itself. Both cheques match bank1
    // again.
    EXPECT_EQ(p.model().rowCount(), 2);
    pick(p.w.cbBanke, p.bank2);
    // Every seed uses bank1, so filtering by bank2 empties the list.
    EXPECT_EQ(p.model().rowCount(), 0);
}

// Four cheques share the default due date, and E is due earlier. Rows are therefore looked up by
// serial rather than assumed from their position.
TEST(ChequePage, SummaryFollowsTheListAndTheSelectionRealizedInfoOnClick) {
    Page p;
    p.cheque("A", 1000, true);
    for (const char* s : {"B", "C", "D"})
        p.cheque(s, 1000);
    p.cheque("E", 1000, false, QDate(2024, 1, 1));
    p.loadAll();
    auto* sm = p.w.ListaCekovi->selectionModel();
    // A, B, C and D tie on the due date, so their relative order is not fixed by the sort. indexOf
    // finds each one wherever it lands.
    const int rowA = p.column(1).indexOf("A"), rowB = p.column(1).indexOf("B"),
              rowC = p.column(1).indexOf("C");
    EXPECT_TRUE(p.status().startsWith("Broj selektovanih čekova = [1/5]")) << p.status().toStdString();
    // Selected with the mouse, no key pressed: the sums follow at once.
    p.select({rowA, rowB, rowC});
    // Three of five cheques are selected, worth 3,000.00 out of 5,000.00. Of the selected ones, A
    // is realized (1,000.00) and B and C are not (2,000.00).
    EXPECT_EQ(p.status(), "Broj selektovanih čekova = [3/5]       vrednost = [ 3,000.00 / 5,000.00 rsd ]"
                          "       realizovano/nerealizovano = [ 1,000.00 / 2,000.00 ]");
    // Correction is offered only for a single selected row, so three selected rows disable it.
    EXPECT_FALSE(p.w.BitBtn12->isEnabled());
    QTest::keyRelease(p.w.ListaCekovi, Qt::Key_Shift);
    EXPECT_TRUE(p.status().startsWith("Broj selektovanih čekova = [3/5]"));

    // A row rewritten in place (a correction) changes the sums without a new selection.
    reg::TCekovi b = p.model().cheque(rowB);
    b.iznos = 1500;
    // Raising B from 1000 to 1500 adds 500 to both sums, giving 3,500.00 selected and 5,500.00
    // listed.
    p.model().rewrite(rowB, b);
    EXPECT_TRUE(p.status().contains("vrednost = [ 3,500.00 / 5,500.00 rsd ]")) << p.status().toStdString();

    p.select({rowB});
    EXPECT_TRUE(p.w.BitBtn12->isEnabled());
    // Clicking the row reports, in the status bar, whether the current cheque is realized. B is
    // open, so the message says NE.
    p.w.ListaCekoviClick();
    EXPECT_EQ(p.w.StatusBar1->currentMessage(), " Realizovano (NE)");

    // Alt+A selects every row.
    QTest::keyClick(p.w.ListaCekovi, Qt::Key_A, Qt::AltModifier);
    EXPECT_EQ(sm->selectedRows().size(), 5);
    EXPECT_TRUE(p.status().startsWith("Broj selektovanih čekova = [5/5]"));
}

// The remembered firm and unit come from an earlier entry. This test checks that entering a cheque
// overwrites them and that a ticked repeat box opens the dialog again.
TEST(ChequePage, NewChequeRepeatedSeries) {
    Page p;
    p.loadAll();
    p.w.IdFirmeDef = p.firm2;
    p.w.IdJediniceDef = p.unit1; // not a unit of the remembered firm: no unit preselected
    int opened = 0;
    // Scripted dialogs are used in the order they were queued, one per dialog the page opens. Each
    // script returns the dialog's result as its exec value.
    p.f.ui.dialogs.push_back([&](QDialog& d) {
        ++opened;
        TAddCek& dlg = addCek(d);
        EXPECT_EQ(dlg.windowTitle(), "Unos novog čeka");
        EXPECT_EQ(TAddCek::selectedId(dlg.cbFirma), p.firm2);
        EXPECT_EQ(TAddCek::selectedIndex(dlg.cbJedinica), -1);
        EXPECT_EQ(dlg.cbBanke->currentIndex(), 0);
        EXPECT_FALSE(dlg.pPonovo->isChecked());
        EXPECT_EQ(dlg.dPrijema->date(), QDate::currentDate());
        pick(dlg.cbFirma, p.firm1);
        pick(dlg.cbJedinica, p.unit2);
        pick(dlg.cbBanke, p.bank1);
        dlg.iznos->setValue(700);
        dlg.ser_br->setText("N1");
        dlg.br_rn->setText("12345");
        dlg.pPonovo->setChecked(true);
        dlg.BitBtn1Click();
        return dlg.result();
    });
    // This second dialog exists only because the first one saved with pPonovo ticked. Rejecting it
    // ends the series, so the page opens the dialog exactly twice.
    p.f.ui.dialogs.push_back([&](QDialog& d) {
        ++opened;
        TAddCek& dlg = addCek(d);
        // The next of the series: same firm and unit, no bank, empty fields, the box ticked.
        EXPECT_EQ(TAddCek::selectedId(dlg.cbFirma), p.firm1);
        EXPECT_EQ(TAddCek::selectedId(dlg.cbJedinica), p.unit2);
        EXPECT_EQ(dlg.cbBanke->currentIndex(), 0);
        EXPECT_TRUE(dlg.pPonovo->isChecked());
        EXPECT_EQ(dlg.ser_br->text(), "");
        EXPECT_EQ(dlg.iznos->value(), 0);
        return int(QDialog::Rejected);
    });
    // One click runs the whole series: one cheque is stored and the list grows by one row.
    p.w.BitBtn10Click();
    EXPECT_EQ(opened, 2);
    EXPECT_EQ(count(p.db, "cekovi"), 1);
    ASSERT_EQ(p.model().rowCount(), 1);
    EXPECT_EQ(p.model().cellText(0, 0), "1.");
    EXPECT_EQ(p.model().cellText(0, 1), "N1");
    EXPECT_EQ(p.model().cellText(0, 3), "Prva");
    EXPECT_EQ(p.model().cellText(0, 4), "R2");
    EXPECT_EQ(p.model().cellText(0, 8), "(  )");
    EXPECT_GT(p.model().cheque(0).id, 0);
    // A saved new cheque replaces the remembered firm, unit and repeat flag with what was used in
    // the dialog.
    EXPECT_EQ(p.w.IdFirmeDef, p.firm1);
    EXPECT_EQ(p.w.IdJediniceDef, p.unit2);
    EXPECT_TRUE(p.w.pPonovoDef);

    // Closing the dialog stores and remembers nothing.
    p.w.BitBtn10Click(); // no scripted dialog: rejected
    EXPECT_EQ(count(p.db, "cekovi"), 1);
    EXPECT_TRUE(p.w.pPonovoDef);
}

// REAL is due one day after OPEN, so REAL is row 0 and OPEN is row 1.
TEST(ChequePage, CorrectionRefusedForRealizedRewritesOthers) {
    Page p;
    p.cheque("REAL", 1000, true, QDate(2024, 3, 16));
    const int id = p.cheque("OPEN", 1000, false, QDate(2024, 3, 15));
    p.loadAll();
    ASSERT_EQ(p.column(1), QStringList({"REAL", "OPEN"}));

    p.select({0});
    // A realized cheque is refused before any dialog opens, which is why no exec is recorded.
    p.w.BitBtn12Click();
    EXPECT_EQ(
        p.f.ui.texts("error"),
        QStringList({"Ček je realizovan, morate ga izbrisati sa specifikacije u koliko želite korekciju!"}));
    EXPECT_TRUE(p.f.ui.texts("exec").isEmpty());

    // Enter with two rows selected corrects the first selected row.
    p.select({1, 0});
    p.f.ui.clear();
    // The single error shows that Enter picked REAL in row 0, although row 1 was selected first.
    QTest::keyClick(p.w.ListaCekovi, Qt::Key_Return);
    EXPECT_EQ(p.f.ui.texts("error").size(), 1);

    p.select({1});
    p.f.ui.dialogs.push_back([&](QDialog& d) {
        TAddCek& dlg = addCek(d);
        EXPECT_EQ(dlg.windowTitle(), "Korekcija podataka");
        EXPECT_EQ(TAddCek::selectedId(dlg.cbFirma), p.firm1);
        EXPECT_EQ(TAddCek::selectedId(dlg.cbJedinica), p.unit1);
        EXPECT_FALSE(dlg.pPonovo->isEnabled());
        EXPECT_EQ(dlg.ser_br->text(), "OPEN");
        // Changing the firm drops unit1, which does not belong to firm2. The stored unit becomes
        // -1, and column 4 shows a blank mark.
        pick(dlg.cbFirma, p.firm2); // the unit list is refilled with "<sve>" selected
        dlg.iznos->setValue(2500);
        dlg.ser_br->setText("FIXED");
        dlg.BitBtn1Click();
        return dlg.result();
    });
    const int before = p.w.IdFirmeDef;
    p.w.BitBtn12Click();
    // A correction rewrites the row in place, so it keeps its position and its number "2.".
    EXPECT_EQ(p.model().cellText(1, 0), "2.");
    EXPECT_EQ(p.model().cellText(1, 1), "FIXED");
    EXPECT_EQ(p.model().cellText(1, 3), "Druga");
    EXPECT_EQ(p.model().cellText(1, 4), " ");
    EXPECT_EQ(p.model().cellText(1, 7), "2,500.00");
    // Unlike a new cheque, a correction leaves the remembered firm unchanged.
    EXPECT_EQ(p.w.IdFirmeDef, before);
    auto st = p.db.query("select ser_br, id_radnje, id_firme from cekovi where id=" + std::to_string(id));
    ASSERT_TRUE(st.executeStep());
    EXPECT_EQ(st.getColumn("ser_br").getString(), "FIXED");
    EXPECT_EQ(st.getColumn("id_radnje").getInt(), -1);
    EXPECT_EQ(st.getColumn("id_firme").getInt(), p.firm2);
}

TEST(ChequePage, AFailedSaveKeepsTheDialogOpenWithWhatWasTyped) {
    Page p;
    const int id = p.cheque("OPEN", 1000);
    p.loadAll();
    // The program's connection refuses every write, as a read-only register does.
    auto writable = [&](bool on) { p.db.conn().exec(on ? "PRAGMA query_only=0" : "PRAGMA query_only=1"); };
    const QString readOnly = store::sqliteErrorText(SQLITE_READONLY);
    struct Case {
        const char* what;
        std::function<void()> open;
        QString serBr; // typed; the stored rows with it after the dialog closes
    };
    const Case cases[] = {
        {"new", [&] { p.w.BitBtn10Click(); }, "TYPED"},
        {"correction",
         [&] {
             p.select({0});
             p.w.BitBtn12Click();
         },
         "FIXED"},
    };
    // Both cases share one register. After the new-cheque case there are two rows, and the
    // correction case then rewrites row 0.
    for (const Case& c : cases) {
        p.f.ui.clear();
        p.f.ui.dialogs.push_back([&](QDialog& d) {
            TAddCek& dlg = addCek(d);
            pick(dlg.cbFirma, p.firm2);
            pick(dlg.cbJedinica, p.unit3);
            pick(dlg.cbBanke, p.bank2);
            dlg.iznos->setValue(2500);
            dlg.dDospeca->setDate(QDate(2024, 4, 2));
            dlg.ser_br->setText(c.serBr);
            dlg.br_rn->setText("555");
            // Writes are refused only around the first OK, so that OK fails and the second one
            // succeeds on the same dialog.
            writable(false);
            dlg.BitBtn1Click();
            writable(true);
            EXPECT_EQ(p.f.ui.texts("error"), QStringList({readOnly})) << c.what;
            EXPECT_NE(dlg.result(), QDialog::Accepted) << c.what;
            // Everything as typed, nothing written.
            EXPECT_EQ(TAddCek::selectedId(dlg.cbFirma), p.firm2) << c.what;
            EXPECT_EQ(TAddCek::selectedId(dlg.cbJedinica), p.unit3) << c.what;
            EXPECT_EQ(TAddCek::selectedId(dlg.cbBanke), p.bank2) << c.what;
            EXPECT_EQ(dlg.iznos->value(), 2500) << c.what;
            EXPECT_EQ(dlg.dDospeca->date(), QDate(2024, 4, 2)) << c.what;
            EXPECT_EQ(dlg.ser_br->text(), c.serBr) << c.what;
            EXPECT_EQ(dlg.br_rn->text(), "555") << c.what;
            auto st = p.db.query("select count(*) from cekovi where ser_br='" + c.serBr.toStdString() + "'");
            st.executeStep();
            EXPECT_EQ(st.getColumn(0).getInt(), 0) << c.what;
            // The same OK once the register takes writes again stores what was typed.
            dlg.BitBtn1Click();
            return dlg.result();
        });
        c.open();
        // An empty queue proves the page opened the dialog and ran the script, instead of
        // returning early.
        EXPECT_TRUE(p.f.ui.dialogs.empty()) << c.what;
        EXPECT_EQ(p.column(1).count(c.serBr), 1) << c.what;
        auto st = p.db.query("select id_firme, iznos from cekovi where ser_br='" + c.serBr.toStdString() + "'");
        ASSERT_TRUE(st.executeStep()) << c.what;
        EXPECT_EQ(st.getColumn("id_firme").getInt(), p.firm2) << c.what;
        EXPECT_EQ(st.getColumn("iznos").getDouble(), 2500) << c.what;
    }
    // The new case added a row and the correction replaced one, giving two rows. "FIXED" keeps the
    // original id, so the correction updated the row rather than inserting a copy.
    EXPECT_EQ(count(p.db, "cekovi"), 2);
    EXPECT_EQ(p.model().cheque(p.column(1).indexOf("FIXED")).id, id);
}

// The update is written straight to the database, so the list and the dialog still hold the amount
// 1000.
TEST(ChequePage, CorrectionOfAChequeChangedMeanwhileIsRefused) {
    Page p;
    const int id = p.cheque("OPEN", 1000);
    p.loadAll();
    p.select({0});
    // Another program changes the amount after the list was read.
    p.db.conn().exec("update cekovi set iznos=1500 where id=" + std::to_string(id));
    // The refusal quotes the amount now stored, formatted as the page formats amounts.
    const QString refusal = "Ček sa ser.brojem \"OPEN\" je u međuvremenu promenjen (iznos je sada " +
                            store::formatAmount(1500) +
                            "): lista je osvežena, proverite podatke i ponovite ispravku.";
    p.f.ui.dialogs.push_back([&](QDialog& d) {
        TAddCek& dlg = addCek(d);
        EXPECT_EQ(dlg.iznos->value(), 1000); // as the list showed it
        dlg.iznos->setValue(2500);
        dlg.ser_br->setText("FIXED");
        dlg.BitBtn1Click();
        EXPECT_EQ(p.f.ui.texts("error"), QStringList({refusal}));
        EXPECT_NE(dlg.result(), QDialog::Accepted);
        EXPECT_EQ(dlg.ser_br->text(), "FIXED");
        // The list already shows the stored amount; OK again is refused again.
        EXPECT_EQ(p.model().amount(0), 1500);
        // The list has been reloaded, but OK on the same dialog is refused again. The edit does
        // not go through until the user starts the correction again.
        dlg.BitBtn1Click();
        EXPECT_EQ(p.f.ui.texts("error"), QStringList({refusal, refusal}));
        return int(QDialog::Rejected);
    });
    // After both refusals the stored serial is still "OPEN" and the amount is the outside value
    // 1500.
    p.w.BitBtn12Click();
    auto st = p.db.query("select ser_br, iznos from cekovi where id=" + std::to_string(id));
    ASSERT_TRUE(st.executeStep());
    EXPECT_EQ(st.getColumn("ser_br").getString(), "OPEN");
    EXPECT_EQ(st.getColumn("iznos").getDouble(), 1500);
    EXPECT_EQ(p.column(1), QStringList({"OPEN"}));
    EXPECT_EQ(p.model().cellText(0, 7), "1,500.00");
}

// S1 is due later, so it is row 0 and S2 is row 1. Both are open when the list is read.
TEST(ChequePage, DeletionOfAChequePutOnASpecificationMeanwhileIsRefused) {
    Page p;
    p.cheque("S1", 1000, false, QDate(2024, 3, 17));
    const int s2 = p.cheque("S2", 1000, false, QDate(2024, 3, 16));
    p.loadAll();
    p.select({0, 1});
    // A specification made elsewhere takes S2 after the list was read.
    const int spec = seedSpec(p.db, 804, p.firm1, p.bank1, p.bank2, 1000);
    // Here S2 is made realized on specification 804 behind the list's back.
    p.db.conn().exec("update cekovi set realizovano=1, id_spec=" + std::to_string(spec) +
                     ", d_realizacije=2460390.5 where id=" + std::to_string(s2));

    // The queued Yes answers the delete confirmation, so the refusal comes from the check against
    // the stored rows.
    p.f.ui.answers.push_back(QMessageBox::Yes);
    p.w.BitBtn11Click();
    EXPECT_EQ(p.f.ui.texts("error"),
              QStringList({"Ček sa ser.brojem \"S2\" je u međuvremenu promenjen (realizovan je na specifikaciji "
                           "br. 804): lista je osvežena, proverite podatke i ponovite brisanje. Ništa nije obrisano."}));
    // The refusal covers the whole selection: S1, which was still open, is not deleted either.
    EXPECT_EQ(count(p.db, "cekovi"), 2);
    // The list was read again: S2 shows as realized.
    EXPECT_EQ(p.column(1), QStringList({"S1", "S2"}));
    EXPECT_EQ(p.column(8), QStringList({"(  )", "(x)"}));
}

// Three rows are selected with S2 realized in the middle. S4 is not selected and must survive.
TEST(ChequePage, DeleteThreeWithTheMiddleRealized) {
    Page p;
    p.cheque("S1", 1000, false, QDate(2024, 3, 17));
    p.cheque("S2", 1000, true, QDate(2024, 3, 16));
    p.cheque("S3", 1000, false, QDate(2024, 3, 15));
    p.cheque("S4", 1000, false, QDate(2024, 3, 14));
    p.loadAll();
    ASSERT_EQ(p.column(1), QStringList({"S1", "S2", "S3", "S4"}));
    p.select({0, 1, 2});

    // No: nothing happens.
    p.w.BitBtn11Click();
    // No answer was queued, so the confirmation counts as No, and neither the register nor the
    // list changes.
    EXPECT_EQ(count(p.db, "cekovi"), 4);
    EXPECT_EQ(p.model().rowCount(), 4);

    p.f.ui.clear();
    p.f.ui.answers.push_back(QMessageBox::Yes);
    // The Delete key runs the same deletion as the button, including the question and its
    // "Provera" caption.
    QTest::keyClick(p.w.ListaCekovi, Qt::Key_Delete);
    EXPECT_EQ(p.f.ui.texts("ask"), QStringList({"Sigurno želite obrisati selektovanu stavku?"}));
    EXPECT_EQ(p.f.ui.shown.front().caption, "Provera");
    EXPECT_EQ(p.f.ui.texts("error"),
              QStringList({"Ček sa ser.brojem: \"S2\" je realizovan, brisanje nije dozvoljeno!!!"}));
    // S1 and S3 are deleted. S2 is refused and S4 was never selected, leaving two rows.
    EXPECT_EQ(count(p.db, "cekovi"), 2);
    EXPECT_EQ(p.column(1), QStringList({"S2", "S4"}));
    EXPECT_EQ(p.column(0), QStringList({"1.", "2."})); // "Br." numbers the rows as shown
    const auto selected = p.w.ListaCekovi->selectionModel()->selectedRows();
    ASSERT_EQ(selected.size(), 1);
    // S2 is now row 0, and it is still the only selected row.
    EXPECT_EQ(selected.front().row(), 0); // the refused row stays selected

    // Only realized rows selected: messages, nothing deleted.
    p.f.ui.clear();
    p.f.ui.answers.push_back(QMessageBox::Yes);
    p.w.BitBtn11Click();
    EXPECT_EQ(p.f.ui.texts("error").size(), 1);
    EXPECT_EQ(count(p.db, "cekovi"), 2);
}

// S1 is marked returned and gets one row in povrati and one in povrati_odluke. S2 has no history.
TEST(ChequePage, DeletingAChequeWithReturnsAsksAboutItsHistory) {
    Page p;
    const int returned = p.cheque("S1", 1000, false, QDate(2024, 3, 17));
    p.cheque("S2", 1000, false, QDate(2024, 3, 16));
    // Both the flag and the history rows go in through a single change call.
    p.db.change([&](SQLite::Database& c) {
        c.exec("update cekovi set vracen=1 where id=" + std::to_string(returned));
        c.exec("insert into povrati (id_ceka, id_spec, br_spec, datum, razlog) values (" + std::to_string(returned) +
               ", 3, 7, 45000, 'Nema pokrića')");
        c.exec("insert into povrati_odluke (id_ceka, datum, stanje) values (" + std::to_string(returned) +
               ", 45001, 2)");
    });
    p.loadAll();
    p.select({0, 1});
    // The question counts only selected cheques that have history, so selecting S1 and S2 gives
    // "1".
    const QString history = "1 od izabranih čekova ima istoriju povrata od banke. Brisanjem čeka briše se i ta "
                            "istorija. Obrisati čekove zajedno sa istorijom povrata?";

    // Yes to the deletion, No to the history: nothing is deleted.
    p.f.ui.answers = {QMessageBox::Yes, QMessageBox::No};
    // Answers are used in order: Yes confirms the deletion and No refuses the history. The No
    // cancels the whole deletion, including S2, which has no history.
    p.w.BitBtn11Click();
    EXPECT_EQ(p.f.ui.texts("ask"), QStringList({"Sigurno želite obrisati selektovanu stavku?", history}));
    EXPECT_EQ(count(p.db, "cekovi"), 2);
    EXPECT_EQ(count(p.db, "povrati"), 1);
    EXPECT_EQ(p.model().rowCount(), 2);

    // Yes to both: the cheques and the history go together.
    p.f.ui.clear();
    // With both answers Yes, the cheques and every history row go in the same deletion.
    p.f.ui.answers = {QMessageBox::Yes, QMessageBox::Yes};
    p.w.BitBtn11Click();
    EXPECT_EQ(count(p.db, "cekovi"), 0);
    EXPECT_EQ(count(p.db, "povrati"), 0);
    EXPECT_EQ(count(p.db, "povrati_odluke"), 0);
    EXPECT_EQ(p.model().rowCount(), 0);
}

// Ninety cheques, with C05, C15, …, C85 realized. With the list sorted by due date, row r holds
// cheque r + 1.
TEST(ChequePage, DeleteScatteredSelection) {
    Page p;
    p.cheques(90, [](int n) { return n % 10 == 5; });
    p.loadAll();
    ASSERT_EQ(p.model().rowCount(), 90);
    // Every third row, three of them realized; the current row is one that goes.
    auto* sm = p.w.ListaCekovi->selectionModel();
    // Rows 0, 3, …, 87 are selected, which are cheques C01, C04, …, C88, thirty in all. Each range
    // spans columns 0 to 8 only, not the whole row.
    QItemSelection every3rd;
    for (int r = 0; r < 90; r += 3)
        every3rd.select(p.model().index(r, 0), p.model().index(r, 8));
    sm->select(every3rd, QItemSelectionModel::ClearAndSelect);
    // Row 45 is C46. It is selected and open, so it gets deleted, which tests where the current
    // index goes next.
    sm->setCurrentIndex(p.model().index(45, 0), QItemSelectionModel::NoUpdate);
    QSignalSpy removals(&p.model(), &QAbstractItemModel::rowsAboutToBeRemoved);
    QSignalSpy resets(&p.model(), &QAbstractItemModel::modelAboutToBeReset);

    p.f.ui.answers.push_back(QMessageBox::Yes);
    p.w.BitBtn11Click();

    // One message for the three refused cheques, not one each.
    EXPECT_EQ(p.f.ui.texts("error"),
              QStringList({"3 selektovana čeka su realizovana, brisanje nije dozvoljeno!!!\r\n"
                           "Ser. brojevi: \"C25\", \"C55\", \"C85\"."}));
    // Of the thirty selected cheques, those with n ≡ 1 (mod 3) and n ≡ 5 (mod 10) are 25, 55 and
    // 85. That leaves 27 deleted and 90 − 27 = 63 stored.
    EXPECT_EQ(count(p.db, "cekovi"), 63);
    // The rows go in one change of the list, not one per run of adjacent rows.
    EXPECT_EQ(removals.count() + resets.count(), 1);
    QStringList serials, captions;
    // A cheque stays when it was not selected, (n − 1) % 3 != 0, or when it was refused, n % 10 ==
    // 5. The captions count the kept rows from 1.
    for (int n = 1; n <= 90; ++n)
        if ((n - 1) % 3 != 0 || n % 10 == 5) {
            serials << QStringLiteral("C%1").arg(n, 2, 10, QLatin1Char('0'));
            captions << QStringLiteral("%1.").arg(captions.size() + 1); // "Br.": the rows as shown
        }
    EXPECT_EQ(p.column(1), serials);
    EXPECT_EQ(p.column(0), captions);
    EXPECT_EQ(p.selectedSerials(), QStringList({"C25", "C55", "C85"}));
    // The current row went; the row above it is current now.
    EXPECT_EQ(p.model().cellText(sm->currentIndex().row(), 1), "C45");
    EXPECT_FALSE(p.w.BitBtn12->isEnabled()); // three rows selected
}

// With 120 rows the table is taller than the viewport. The test checks that the new cheque is
// scrolled into view, not just added.
TEST(ChequePage, NewChequeIsSelectedAndShown) {
    Page p;
    p.cheques(120);
    p.w.resize(900, 600);
    p.w.show();
    p.w.Stranice->setCurrentWidget(p.w.TabSheet3);
    p.loadAll();
    QApplication::processEvents();
    ASSERT_EQ(p.model().rowCount(), 120);
    auto* view = p.w.ListaCekovi;
    // The check is meaningful only if some rows are off screen, which the assertion guarantees.
    ASSERT_LT(view->viewport()->height(), 120 * view->verticalHeader()->defaultSectionSize());

    p.f.ui.dialogs.push_back([&](QDialog& d) {
        TAddCek& dlg = addCek(d);
        pick(dlg.cbFirma, p.firm1);
        pick(dlg.cbBanke, p.bank1);
        dlg.iznos->setValue(900);
        dlg.ser_br->setText("NEW");
        dlg.br_rn->setText("12345");
        dlg.BitBtn1Click();
        return dlg.result();
    });
    // The stored cheque is appended as row 120, after every seeded one.
    p.w.BitBtn10Click();
    QApplication::processEvents();

    ASSERT_EQ(p.model().rowCount(), 121);
    const QModelIndex added = p.model().index(120, 0);
    EXPECT_EQ(p.model().cellText(120, 1), "NEW");
    // The new row becomes current and is the only selected row, selected across all its columns.
    EXPECT_EQ(view->selectionModel()->currentIndex(), added);
    EXPECT_EQ(p.selectedSerials(), QStringList({"NEW"}));
    EXPECT_TRUE(view->selectionModel()->isRowSelected(120, {})); // the whole row
    // A visual rect inside the viewport's height means the view scrolled down to the new row.
    const QRect shown = view->visualRect(added);
    EXPECT_GE(shown.top(), 0);
    EXPECT_LE(shown.bottom(), view->viewport()->height());
}

// The unit search is tried first, while no firm is chosen and the unit list is disabled.
TEST(ChequePage, SearchButtons) {
    Page p;
    p.loadAll();
    // The unit search opens nothing while the unit list is disabled.
    p.w.SpeedButton3Click();
    // No exec is recorded, so the disabled unit list blocks the search before any dialog is built.
    EXPECT_TRUE(p.f.ui.texts("exec").isEmpty());

    // The firm search lists only the two real firms. Choosing firm2 there must set the page's firm
    // combo exactly as a direct pick would.
    p.f.ui.dialogs.push_back([&](QDialog& d) {
        auto& find = dynamic_cast<dialogs::TFindObj&>(d);
        EXPECT_EQ(find.windowTitle(), "PRETAGA FIRMI");
        EXPECT_EQ(find.Lista->count(), 2); // "<sve>" is not offered
        find.selectId(p.firm2);
        find.BitBtn1Click();
        return find.result();
    });
    p.w.SpeedButton2Click();
    // Setting the firm from the search also refills the unit list, which now holds only firm2's
    // Radnja 3 after "<sve>".
    EXPECT_EQ(dialogs::comboId(p.w.cbFirma), p.firm2);
    EXPECT_EQ(dialogs::comboEntries(p.w.cbJedinica),
              (std::vector<reg::ComboEntry>{{"<sve>", -1}, {"Radnja 3", p.unit3}}));
}
