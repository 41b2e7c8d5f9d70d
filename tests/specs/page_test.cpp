// The page "Specifikacije" through its handlers.
#include "app/cekovimodel.h"
#include "app/pocetna.h"
#include "app/specmodel.h"
#include "dialogs/addspec.h"
#include "dialogs/combos.h"
#include "support/fixture.h"
#include "support/seed.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <gtest/gtest.h>

using namespace testing_support;

namespace {

// Field order matters: f is built first, so w and every seed use its database. The constructor
// opens the specifications tab.
struct Page {
    MainWindowFixture f;
    app::TPocetna& w = f.w();
    int firm = seedFirm(f.db(), "Prva");
    int other = seedFirm(f.db(), "Druga");
    int bank1 = seedBank(f.db(), "Banka 1");
    int bank2 = seedBank(f.db(), "Banka 2");
    int pm = seedBank(f.db(), "Prijemna");
    // Captured once, so every due date and expected date derives from the same day.
    QDate today = QDate::currentDate();

    Page() { w.Stranice->setCurrentWidget(w.TabSheet4); }
    // Seeds a cheque of `firm` at the given bank, due `days` from today; negative values make it
    // overdue.
    int cheque(int bank, double iznos, int days = 0) {
        return seedCheque(f.db(), {.idFirme = firm, .idBanke = bank, .iznos = iznos, .dospece = today.addDays(days)});
    }
    // Answers the next TAddSpec with the given firm and collecting bank.
    void answerRun(int idFirme, int idPm) {
        // Queues the answer for the next dialog shown. The reference dynamic_cast throws if that
        // dialog is not a TAddSpec. It then picks the firm and bank, presses BitBtn1 and returns
        // the dialog's result.
        f.ui.dialogs.push_back([idFirme, idPm](QDialog& d) {
            auto& dlg = dynamic_cast<dialogs::TAddSpec&>(d);
            dialogs::selectComboId(dlg.cbFirmaSpec, idFirme);
            dialogs::selectComboId(dlg.cbBankeSpec, idPm);
            dlg.BitBtn1->click();
            return dlg.result();
        });
    }
    // The display texts of one row, across every column.
    QStringList row(const QAbstractItemModel* m, int r) {
        QStringList out;
        for (int c = 0; c < m->columnCount(); ++c)
            out << m->index(r, c).data().toString();
        return out;
    }
    // ClearAndSelect with Rows replaces the selection with whole rows. The current index moves to
    // the first given row with NoUpdate, so the selection is untouched. `rows` must not be empty.
    void select(QTableView* v, std::initializer_list<int> rows) {
        QItemSelection sel;
        for (int r : rows)
            sel.select(v->model()->index(r, 0), v->model()->index(r, 0));
        v->selectionModel()->select(sel, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        v->selectionModel()->setCurrentIndex(v->model()->index(*rows.begin(), 0), QItemSelectionModel::NoUpdate);
    }
};

} // namespace

TEST(SpecPage, ARunFillsTheListAndTheFirstRowShowsItsCheques) {
    Page p;
    p.cheque(p.bank1, 1000, -2);
    p.cheque(p.bank1, 500, -1);
    p.cheque(p.bank2, 250.5, 0);
    p.answerRun(p.firm, p.pm);
    p.f.ui.clear();
    // Insert on the list starts a run, which the queued answer fills.
    QTest::keyClick(p.w.ListaSpecifikacija, Qt::Key_Insert);

    EXPECT_EQ(p.f.ui.ofKind("info").size(), 1u);
    EXPECT_EQ(p.f.ui.last().text, "Uspešno ste izvršili kreiranje specifikacija.");
    EXPECT_EQ(p.w.IdFirmeDef, p.firm);
    EXPECT_EQ(p.w.idBankaPMDef, p.pm);
    // The filter moved to the new specifications.
    EXPECT_EQ(p.w.dODSpec->date(), p.today);
    EXPECT_EQ(p.w.dDOSpec->date(), p.today.addDays(1));
    EXPECT_EQ(dialogs::comboId(p.w.cbFirmaSpec), p.firm);

    auto* m = p.w.ListaSpecifikacijaModel;
    ASSERT_EQ(m->rowCount(), 2);
    // Bank 1's two cheques, 1000 and 500, make one specification of 1,500.00; bank 2's 250.5 makes
    // the other.
    EXPECT_EQ(p.row(m, 0), QStringList({"1.", store::formatDate(p.today), "1", "Prva", "Banka 1", "Prijemna",
                                        "1,500.00"}));
    EXPECT_TRUE(p.w.ListaSpecifikacija->selectionModel()->isRowSelected(0, {}));
    auto* cm = p.w.ListaSpecifikacijaCekoviModel;
    ASSERT_EQ(cm->rowCount(), 2);
    EXPECT_EQ(p.row(cm, 0).mid(1, 1), QStringList({""})); // no unit: no mark
    EXPECT_EQ(p.row(cm, 0).last(), "1,000.00");
    EXPECT_EQ(p.w.StatusSpecPanel->text(),
              "Broj selektovanih specifikacija = [1/2]       vrednost = [ 1,500.00 / 1,750.50 rsd ]");

    // Many rows selected: no cheques queried or shown; one row again: its cheques.
    p.select(p.w.ListaSpecifikacija, {0, 1});
    EXPECT_EQ(cm->rowCount(), 0);
    p.select(p.w.ListaSpecifikacija, {1});
    EXPECT_EQ(cm->rowCount(), 1);

    // A click on the empty part of the list clears the selection, and the status follows it.
    p.w.resize(840, 600);
    p.w.show();
    QApplication::processEvents();
    p.select(p.w.ListaSpecifikacija, {0, 1});
    // The status is read again after a mouse release on the list.
    QTest::mouseRelease(p.w.ListaSpecifikacija->viewport(), Qt::LeftButton);
    EXPECT_TRUE(p.w.StatusSpecPanel->text().startsWith("Broj selektovanih specifikacija = [2/2]"));
    QWidget* viewport = p.w.ListaSpecifikacija->viewport();
    // Three pixels above the viewport's bottom lies below both rows, which indexAt confirms.
    const QPoint empty(viewport->width() / 2, viewport->height() - 3);
    ASSERT_FALSE(p.w.ListaSpecifikacija->indexAt(empty).isValid());
    QTest::mouseClick(viewport, Qt::LeftButton, {}, empty);
    EXPECT_TRUE(p.w.ListaSpecifikacija->selectionModel()->selectedRows().isEmpty());
    EXPECT_EQ(p.w.StatusSpecPanel->text(),
              "Broj selektovanih specifikacija = [0/2]       vrednost = [ 0.00 / 1,750.50 rsd ]");

    // Enter does nothing on either list.
    p.f.ui.clear();
    QTest::keyClick(p.w.ListaSpecifikacija, Qt::Key_Return);
    QTest::keyClick(p.w.ListaSpecifikacijaCekovi, Qt::Key_Return);
    // No message or dialog was shown for either Enter.
    EXPECT_TRUE(p.f.ui.shown.empty());
}

TEST(SpecPage, CancelNoBankAndNothingToTake) {
    Page p;
    p.cheque(p.bank1, 1000);
    // Stored defaults for the other firm and bank 2; the dialog must open preset with them.
    p.w.IdFirmeDef = p.other;
    p.w.idBankaPMDef = p.bank2;
    p.w.LoadSpecFilters();

    // Cancel: nothing written, nothing remembered.
    p.f.ui.dialogs.push_back([&](QDialog& d) {
        auto& dlg = dynamic_cast<dialogs::TAddSpec&>(d);
        EXPECT_EQ(dlg.windowTitle(), "Automatsko kreiranje specifikacija");
        EXPECT_EQ(dialogs::comboId(dlg.cbFirmaSpec), p.other);
        EXPECT_EQ(dialogs::comboId(dlg.cbBankeSpec), p.bank2);
        EXPECT_EQ(dlg.dODSpec->date(), p.today.addDays(-7));
        EXPECT_EQ(dlg.ValutaNaloga->date(), p.today.addDays(1));
        dialogs::selectComboId(dlg.cbFirmaSpec, p.firm);
        // BitBtn2 cancels, so the firm picked in the dialog must not replace IdFirmeDef.
        dlg.BitBtn2->click();
        return dlg.result();
    });
    p.w.BitBtn13Click();
    EXPECT_EQ(p.w.IdFirmeDef, p.other);
    EXPECT_EQ(count(p.f.db(), "specifikacije"), 0);

    // "<sve>" as the collecting bank: the warning, the dialog stays open.
    p.f.ui.dialogs.push_back([&](QDialog& d) {
        auto& dlg = dynamic_cast<dialogs::TAddSpec&>(d);
        // Index 0 is "<sve>", which is not a bank.
        dialogs::selectComboIndex(dlg.cbBankeSpec, 0);
        p.f.ui.clear();
        dlg.BitBtn1->click();
        EXPECT_EQ(p.f.ui.texts("warning"), QStringList({"Niste izabrali banku za prijemno mesto!"}));
        // The dialog stays open, so its result is still Rejected, and the script closes it by
        // returning Rejected.
        EXPECT_EQ(dlg.result(), QDialog::Rejected);
        return QDialog::Rejected;
    });
    p.w.BitBtn13Click();

    // A firm without due cheques: the warning, nothing written.
    p.answerRun(p.other, p.pm);
    p.f.ui.clear();
    p.w.BitBtn13Click();
    EXPECT_EQ(p.f.ui.texts("warning"), QStringList({"Za zadatu firmu i period dospeća čekove, ne postoje čekovi!"}));
    EXPECT_EQ(count(p.f.db(), "specifikacije"), 0);
}

TEST(SpecPage, DeleteAndTakeOffUpdateTheListsInPlace) {
    Page p;
    // Serbian formatting uses '.' for thousands and ',' for decimals: 1000 + 2500.50 + 6499.50
    // shows as "10.000,00". The locale is reset to C at the end.
    QLocale::setDefault(QLocale(QLocale::Serbian, QLocale::LatinScript, QLocale::Serbia));
    p.cheque(p.bank1, 1000.00);
    p.cheque(p.bank1, 2500.50);
    p.cheque(p.bank1, 6499.50);
    p.cheque(p.bank2, 10);
    p.answerRun(p.firm, p.pm);
    p.w.BitBtn13Click();
    ASSERT_EQ(p.w.ListaSpecifikacijaModel->rowCount(), 2);
    EXPECT_EQ(p.w.ListaSpecifikacijaModel->cellText(0, 6), "10.000,00");

    // Two cheques off the first specification with the Delete key of the lower list.
    p.select(p.w.ListaSpecifikacijaCekovi, {0, 1});
    // The confirmation is answered Yes.
    p.f.ui.answers = {QMessageBox::Yes};
    p.f.ui.clear();
    QTest::keyClick(p.w.ListaSpecifikacijaCekovi, Qt::Key_Delete);
    ASSERT_EQ(p.f.ui.ofKind("ask").size(), 1u);
    EXPECT_EQ(p.f.ui.last().caption, "Provera");
    EXPECT_EQ(p.f.ui.last().text, "Sigurno želite obrisati selektovane stavke?");
    EXPECT_EQ(p.f.ui.last().buttons, QMessageBox::Yes | QMessageBox::No);
    EXPECT_EQ(p.f.ui.last().icon, QMessageBox::Warning);
    EXPECT_EQ(p.w.ListaSpecifikacijaModel->cellText(0, 6), "6.499,50");
    EXPECT_EQ(p.w.ListaSpecifikacijaModel->spec(0).vrednost, 6499.50);
    EXPECT_EQ(p.w.ListaSpecifikacijaCekoviModel->rowCount(), 1);
    {
        // The stored value must follow, not only the view.
        auto st = p.f.db().query("select vrednost from specifikacije where br=1");
        ASSERT_TRUE(st.executeStep());
        EXPECT_DOUBLE_EQ(st.getColumn(0).getDouble(), 6499.50);
    }

    // Both specifications deleted: every cheque back, the rows gone.
    p.w.SpecListSelectAll(p.w.ListaSpecifikacija);
    p.f.ui.answers = {QMessageBox::Yes};
    QTest::keyClick(p.w.ListaSpecifikacija, Qt::Key_Delete);
    EXPECT_EQ(p.w.ListaSpecifikacijaModel->rowCount(), 0);
    EXPECT_EQ(p.w.ListaSpecifikacijaCekoviModel->rowCount(), 0);
    EXPECT_EQ(count(p.f.db(), "specifikacije"), 0);
    // All four cheques are free again: not realized and not tied to a specification (id_spec 0).
    auto st = p.f.db().query("select count(*) from cekovi where realizovano=false and id_spec=0");
    st.executeStep();
    EXPECT_EQ(st.getColumn(0).getInt(), 4);
    QLocale::setDefault(QLocale::c());
}

TEST(SpecPage, WingsTransferAndTheMenu) {
    Page p;
    p.cheque(p.bank1, 1234.5);
    p.cheque(p.bank2, 10);
    p.answerRun(p.firm, p.pm);
    p.w.BitBtn13Click();
    QStringList groups;
    // Separators are written as "-".
    for (QAction* a : p.w.PopupMenu1->actions())
        groups << (a->isSeparator() ? QStringLiteral("-") : a->text());
    EXPECT_EQ(groups, QStringList({"Specifikacija čekova", "Zbirna specifikacija", "Rekapitulacija po jedinicana",
                                   "Virmani", "-", "Izvoz čekova"}));
    EXPECT_EQ(p.w.SpecStampajSve->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_S));
    EXPECT_EQ(p.w.ZbirnaStampajSve->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Z));
    EXPECT_EQ(p.w.VirmaniStampajSelekt->text(), "Štampaj selektovane");

    // "Štampaj sve" selects every row and leaves them selected.
    p.w.SpecStampajSve->trigger();
    EXPECT_EQ(p.w.ListaSpecifikacija->selectionModel()->selectedRows().size(), 2);

    p.f.ui.clear();
    // Two selected specifications give 2 × 56 CRLF-ended lines, with the amount written with a dot
    // and two decimals.
    p.w.WingsTransfer->trigger();
    const QString text = QGuiApplication::clipboard()->text();
    EXPECT_EQ(text.count("\r\n"), 2 * 56);
    EXPECT_TRUE(text.contains("pot=1234.50\r\n"));
    EXPECT_EQ(p.f.ui.texts("info"), QStringList({"Uspešno ste kopirali podatke u Clipborad, nalepite ih u transfer fajl!"}));

    // Nothing selected: an empty text and the same message.
    p.w.ListaSpecifikacija->selectionModel()->clear();
    p.w.WingsTransfer->trigger();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QString());
    EXPECT_EQ(p.f.ui.texts("info").size(), 2);
}
