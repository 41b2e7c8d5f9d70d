// Returned cheques through the main window: recorded from a specification's cheques, decided
// on the cheque page, shown in the correction dialog and printed.
#include "app/cekovimodel.h"
#include "app/pocetna.h"
#include "app/specmodel.h"
#include "dialogs/addcek.h"
#include "dialogs/combos.h"
#include "dialogs/istorija.h"
#include "dialogs/odluka.h"
#include "dialogs/periodpovrata.h"
#include "dialogs/povrat.h"
#include "reports/engine.h"
#include "reports/printpreview_ui.h"
#include "specs/povrati.h"
#include "specs/speclist.h"
#include "specs/specs.h"
#include "store/format.h"
#include "support/fixture.h"
#include "support/seed.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDoubleSpinBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>
#include "support/hosttools.h"
#include <gtest/gtest.h>

using namespace testing_support;

namespace {

QString pdfText(const QString& file) {
    return testing_support::pdfToText(file);
}

struct Page {
    MainWindowFixture f;
    app::TPocetna& w = f.w();
    int firm = seedFirm(f.db(), "Prva");
    int bank = seedBank(f.db(), "Banka");
    int pm = seedBank(f.db(), "Prijemna");
    QDate day = QDate::currentDate();
    int spec = seedSpec(f.db(), 4, firm, bank, pm, 600, day, day);
    int a = cheque(100, "S1"), b = cheque(200, "S2"), c = cheque(300, "S3");

    int cheque(double iznos, const char* serial) {
        return seedCheque(f.db(), {.idFirme = firm, .idBanke = bank, .iznos = iznos, .prijem = day, .dospece = day,
                                   .serBr = serial, .realizovano = true, .idSpec = spec});
    }
    double scalar(const std::string& sql) {
        auto st = f.db().query(sql);
        st.executeStep();
        return st.getColumn(0).getDouble();
    }
    void specPage() {
        w.Stranice->setCurrentWidget(w.TabSheet4);
        dialogs::selectComboId(w.cbFirmaSpec, firm);
        w.dODSpec->setDate(day.addDays(-1));
        w.dDOSpec->setDate(day.addDays(1));
        w.RefreshSpecList();
    }
    void chequePage() {
        w.Stranice->setCurrentWidget(w.TabSheet3);
        w.Realizovani->setChecked(false);
        w.dpOD->setDate(day.addDays(-1));
        w.ddOD->setDate(day.addDays(-1));
        w.ddDO->setDate(day.addDays(1));
        w.SamoVraceni->setChecked(true);
        w.RefreshChequeList();
    }
    int rowOf(int id) {
        for (int r = 0; r < w.ListaCekoviModel->rowCount(); ++r)
            if (w.ListaCekoviModel->chequeId(r) == id)
                return r;
        return -1;
    }
};

} // namespace

TEST(ReturnsPage, RecordDecideShowAndPrint) {
    Page p;
    p.specPage();
    ASSERT_EQ(p.w.ListaSpecifikacijaCekoviModel->rowCount(), 3);
    p.w.ListaSpecifikacijaCekovi->selectionModel()->select(
        QItemSelection(p.w.ListaSpecifikacijaCekoviModel->index(0, 0), p.w.ListaSpecifikacijaCekoviModel->index(1, 0)),
        QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);

    // Closing the dialog changes nothing; then the dialog filled in and Yes to the question.
    p.f.ui.dialogs.push_back([](QDialog&) { return int(QDialog::Rejected); });
    p.w.VracenOdBankeAction->trigger();
    EXPECT_EQ(p.scalar("select count(*) from povrati"), 0);

    p.f.ui.dialogs.push_back([](QDialog& d) {
        auto& dlg = dynamic_cast<dialogs::TPovrat&>(d);
        EXPECT_EQ(dlg.Razlog->count(), 5);
        EXPECT_EQ(dlg.Datum->date(), QDate::currentDate());
        EXPECT_EQ(dlg.Troskovi->value(), 0);
        dlg.Razlog->setCurrentText(QStringLiteral("Račun ugašen"));
        dlg.Troskovi->setValue(120);
        return int(QDialog::Accepted);
    });
    p.f.ui.answers.push_back(QMessageBox::Yes);
    p.w.VracenOdBanke->click();
    EXPECT_EQ(p.scalar("select count(*) from povrati where razlog='Račun ugašen' and br_spec=4"), 2);
    EXPECT_EQ(p.scalar("select vrednost from specifikacije"), 300);
    EXPECT_EQ(p.w.ListaSpecifikacijaCekoviModel->rowCount(), 1); // the lists updated in place
    EXPECT_EQ(p.w.ListaSpecifikacijaModel->spec(0).vrednost, 300);
    // and the sums under them
    EXPECT_EQ(p.w.StatusSpecPanel->text(), specs::specSelectionSummary(1, 1, 300, 300));

    // The cheque page: only the returned ones, their state, the last return and what the drawer
    // owes in the status bar; the charges typed once, split across the two cheques.
    EXPECT_EQ(p.scalar("select sum(troskovi) from povrati"), 120);
    p.chequePage();
    ASSERT_EQ(p.w.ListaCekoviModel->rowCount(), 2);
    const int last = p.w.ListaCekoviModel->columnCount() - 1;
    EXPECT_EQ(p.w.ListaCekoviModel->cellText(0, last), "vraćen 1×");
    p.w.ListaCekovi->selectRow(p.rowOf(p.a));
    p.w.ListaCekoviClick();
    const QString status = p.w.StatusBar1->currentMessage();
    EXPECT_TRUE(status.contains("Račun ugašen (specifikacija br. 4)")) << status.toStdString();
    EXPECT_TRUE(status.contains("troškovi banke " + store::formatAmount(60) + ", za naplatu od izdavaoca " +
                                store::formatAmount(160) + " RSD"))
        << status.toStdString();

    // Presented again on a new date; closing the dialog changes nothing.
    const QDate again = p.day.addDays(3);
    p.f.ui.dialogs.push_back([](QDialog&) { return int(QDialog::Rejected); });
    p.w.PonovoUNaplatu->trigger();
    EXPECT_EQ(p.scalar("select vracen from cekovi where id=" + std::to_string(p.a)), 1);
    p.f.ui.dialogs.push_back([&](QDialog& d) {
        auto& dlg = dynamic_cast<dialogs::TOdluka&>(d);
        EXPECT_EQ(dlg.windowTitle(), "Ponovo u naplatu");
        EXPECT_EQ(dlg.DatumLabel->text(), "Datum nove naplate:");
        EXPECT_EQ(dlg.Datum->date(), QDate::currentDate());
        EXPECT_TRUE(dlg.Opis->text().startsWith("Odluka za 1 vraćeni ček.")) << dlg.Opis->text().toStdString();
        dlg.Datum->setDate(again);
        dlg.Napomena->setText(QStringLiteral("dogovor"));
        return int(QDialog::Accepted);
    });
    p.w.PonovoUNaplatu->trigger();
    EXPECT_EQ(p.scalar("select vracen from cekovi where id=" + std::to_string(p.a)), 0);
    EXPECT_EQ(p.scalar("select count(*) from povrati_odluke where stanje=0 and napomena='dogovor'"), 1);
    EXPECT_EQ(p.w.ListaCekoviModel->cellText(p.rowOf(p.a), last), "u naplati 1×");
    EXPECT_EQ(p.w.ListaCekoviModel->cheque(p.rowOf(p.a)).d_dospeca, store::fromQDate(again));

    // The other to collection, then paid to the firm directly: it leaves "na utuženju".
    p.w.ListaCekovi->selectRow(p.rowOf(p.b));
    p.f.ui.dialogs.push_back([](QDialog&) { return int(QDialog::Accepted); });
    p.w.PredajNaUtuzenje->trigger();
    EXPECT_EQ(p.scalar("select vracen from cekovi where id=" + std::to_string(p.b)), 2);
    EXPECT_EQ(p.w.ListaCekoviModel->cellText(p.rowOf(p.b), last), "utužen 1×");
    p.f.ui.dialogs.push_back([](QDialog& d) {
        EXPECT_EQ(dynamic_cast<dialogs::TOdluka&>(d).DatumLabel->text(), "Datum odluke:");
        return int(QDialog::Accepted);
    });
    p.w.NaplacenDirektno->trigger();
    EXPECT_EQ(p.scalar("select vracen from cekovi where id=" + std::to_string(p.b)), 3);
    EXPECT_EQ(p.w.ListaCekoviModel->cellText(p.rowOf(p.b), last), "naplaćen 1×");
    // A closed case takes no further decision.
    const size_t before = p.f.ui.shown.size();
    p.w.Otpisan->trigger();
    ASSERT_EQ(p.f.ui.shown.size(), before + 1);
    EXPECT_EQ(p.f.ui.last().kind, "warning");
    EXPECT_EQ(p.scalar("select vracen from cekovi where id=" + std::to_string(p.b)), 3);

    // The printed list of both: original due date, charges, what is owed, the states.
    QTemporaryDir out;
    reports::PdfReportPrinter pdf(out.filePath("vraceni.pdf"));
    p.w.setReportPrinter(&pdf);
    p.w.ListaCekovi->selectAll();
    p.f.ui.dialogs.push_back([](QDialog&) { return int(QDialog::Accepted); });
    p.w.ListaVracenih->trigger();
    ASSERT_EQ(pdf.jobCount(), 1);
    const QString text = pdfText(pdf.lastFile());
    EXPECT_TRUE(text.contains("Lista vraćenih čekova", Qt::CaseInsensitive)) << text.toStdString();
    // (a state may wrap inside its cell)
    EXPECT_TRUE(text.contains("S2") && text.contains("ugašen") && text.contains("naplaćen") &&
                text.contains("u naplati"))
        << text.toStdString();
    EXPECT_TRUE(text.contains("Troškovi banke: " + store::formatAmount(120) + " RSD")) << text.toStdString();
    // The one sent again still owes 100 and its 60 of charges; the one paid directly nothing.
    EXPECT_TRUE(text.simplified().contains("Za naplatu od izdavalaca: " + store::formatAmount(160) + " RSD"))
        << text.toStdString();

    // The history window of the re-deposited cheque.
    p.w.ListaCekovi->selectRow(p.rowOf(p.a));
    p.f.ui.dialogs.push_back([](QDialog& d) {
        auto& dlg = dynamic_cast<dialogs::TIstorija&>(d);
        EXPECT_EQ(dlg.Dogadjaji->topLevelItemCount(), 2);
        EXPECT_EQ(dlg.Dogadjaji->topLevelItem(0)->text(1), "Vraćen od banke");
        EXPECT_EQ(dlg.Dogadjaji->topLevelItem(1)->text(1), "Ponovo u naplatu");
        EXPECT_EQ(dlg.Dogadjaji->topLevelItem(1)->text(4), "dogovor");
        EXPECT_TRUE(dlg.Opis->text().contains("u naplati 1×")) << dlg.Opis->text().toStdString();
        return int(QDialog::Accepted);
    });
    p.w.IstorijaPovrata->trigger();

    // The correction dialog lists the returns, read-only.
    p.f.ui.dialogs.push_back([](QDialog& d) {
        auto& dlg = dynamic_cast<dialogs::TAddCek&>(d);
        EXPECT_FALSE(dlg.Povrati->isHidden());
        EXPECT_EQ(dlg.Povrati->topLevelItemCount(), 1);
        EXPECT_EQ(dlg.Povrati->topLevelItem(0)->text(1), "Račun ugašen");
        return int(QDialog::Rejected);
    });
    p.w.BitBtn12Click();

    // The next run with its offered period takes the re-deposited cheque; realized, the list
    // still shows that it was returned, and its history still opens.
    const auto [od, do_] = specs::defaultRunPeriod(again);
    const std::vector<int> next =
        specs::createSpecifications(p.f.db(), {p.firm, od, do_, p.pm, again, again.addDays(1), true, false});
    ASSERT_EQ(next.size(), 1u);
    p.w.ddDO->setDate(again.addDays(1));
    p.w.RefreshChequeList();
    ASSERT_GE(p.rowOf(p.a), 0);
    EXPECT_TRUE(p.w.ListaCekoviModel->realized(p.rowOf(p.a)));
    EXPECT_EQ(p.w.ListaCekoviModel->cellText(p.rowOf(p.a), last), "vraćen 1×");
    p.w.ListaCekovi->selectRow(p.rowOf(p.a));
    p.w.ListaCekoviClick();
    EXPECT_TRUE(p.w.StatusBar1->currentMessage().startsWith("Vraćen ")) << p.w.StatusBar1->currentMessage().toStdString();
    // Realized through the new specification, its case is closed: nothing more to claim.
    EXPECT_TRUE(p.w.StatusBar1->currentMessage().endsWith(
        "troškovi banke " + store::formatAmount(60) + ", za naplatu od izdavaoca " + store::formatAmount(0) +
        " RSD (slučaj je zatvoren)"))
        << p.w.StatusBar1->currentMessage().toStdString();
    p.f.ui.dialogs.push_back([&](QDialog& d) {
        auto& dlg = dynamic_cast<dialogs::TIstorija&>(d);
        EXPECT_EQ(dlg.Dogadjaji->topLevelItemCount(), 3);
        EXPECT_EQ(dlg.Dogadjaji->topLevelItem(2)->text(1), "Realizovan");
        EXPECT_EQ(dlg.Dogadjaji->topLevelItem(2)->text(2), "specifikacija br. 5");
        EXPECT_TRUE(dlg.Opis->text().contains("Stanje: realizovan 1×; troškovi banke " + store::formatAmount(60) +
                                              ", za naplatu od izdavaoca " + store::formatAmount(0) + " RSD"))
            << dlg.Opis->text().toStdString();
        return int(QDialog::Accepted);
    });
    p.w.IstorijaPovrata->trigger();

    // The returns of the period, printed and as CSV.
    reports::PdfReportPrinter period(out.filePath("period.pdf"));
    p.w.setReportPrinter(&period);
    p.f.ui.dialogs.push_back([](QDialog&) { return int(dialogs::TPeriodPovrata::Stampaj); });
    p.f.ui.dialogs.push_back([](QDialog&) { return int(QDialog::Accepted); });
    p.w.PovratiUPeriodu->trigger();
    ASSERT_EQ(period.jobCount(), 1);
    const QString report = pdfText(period.lastFile());
    EXPECT_TRUE(report.contains("Račun ugašen") && report.contains(store::formatAmount(300)) &&
                report.contains(store::formatAmount(120)))
        << report.toStdString();
    p.f.ui.dialogs.push_back([](QDialog&) { return int(dialogs::TPeriodPovrata::Csv); });
    p.f.ui.files.push_back(out.filePath("povrati.csv"));
    p.w.PovratiUPeriodu->trigger();
    QFile csv(out.filePath("povrati.csv"));
    ASSERT_TRUE(csv.open(QIODevice::ReadOnly)) << p.f.ui.texts().join('|').toStdString();
    EXPECT_TRUE(QString::fromUtf8(csv.readAll()).contains("\"Račun ugašen\";\"2\""));
}

// The list shows the state the register holds after a decision, for every chosen row: one
// decided elsewhere before (the list still showed it held), one the register refused while the
// dialog was open. A closed case is reopened from the menu, and only a closed one.
TEST(ReturnsPage, AfterADecisionTheListShowsTheRegistersStateAndAClosedCaseReopens) {
    Page p;
    specs::recordReturn(p.f.db(), p.spec, {p.a, p.b, p.c}, {p.day, QStringLiteral("Nema pokrića"), 150, {}});
    p.chequePage();
    ASSERT_EQ(p.w.ListaCekoviModel->rowCount(), 3);
    const int last = p.w.ListaCekoviModel->columnCount() - 1;
    auto state = [&](int id) { return p.w.ListaCekoviModel->cellText(p.rowOf(id), last); };
    auto select = [&](std::initializer_list<int> ids) {
        p.w.ListaCekovi->clearSelection();
        for (int id : ids)
            p.w.ListaCekovi->selectionModel()->select(p.w.ListaCekoviModel->index(p.rowOf(id), 0),
                                                      QItemSelectionModel::Select | QItemSelectionModel::Rows);
    };
    auto stored = [&](int id) { return p.scalar("select vracen from cekovi where id=" + std::to_string(id)); };

    // b was paid directly after the list was read; writing a and b off writes a alone, and b's
    // row shows that it was paid.
    p.f.db().conn().exec("update cekovi set vracen=3 where id=" + std::to_string(p.b));
    EXPECT_EQ(state(p.b), "vraćen 1×");
    select({p.a, p.b});
    p.f.ui.dialogs.push_back([](QDialog& d) {
        EXPECT_TRUE(dynamic_cast<dialogs::TOdluka&>(d).Opis->text().startsWith("Odluka za 1 vraćeni ček."));
        return int(QDialog::Accepted);
    });
    p.w.Otpisan->trigger();
    EXPECT_EQ(stored(p.a), 4);
    EXPECT_EQ(stored(p.b), 3);
    EXPECT_EQ(state(p.a), "otpisan 1×");
    EXPECT_EQ(state(p.b), "naplaćen 1×");

    // An open case is not reopened.
    select({p.c});
    const size_t shown = p.f.ui.shown.size();
    p.w.PonovoOtvoren->trigger();
    ASSERT_EQ(p.f.ui.shown.size(), shown + 1);
    EXPECT_EQ(p.f.ui.last().kind, "warning");
    EXPECT_TRUE(p.f.ui.last().text.contains("ponovo otvoriti")) << p.f.ui.last().text.toStdString();
    EXPECT_EQ(p.scalar("select count(*) from povrati_odluke where id_ceka=" + std::to_string(p.c)), 0);

    // The written-off one reopened: held again, claimed again, the write-off kept in its history.
    select({p.a});
    p.f.ui.dialogs.push_back([](QDialog& d) {
        auto& dlg = dynamic_cast<dialogs::TOdluka&>(d);
        EXPECT_EQ(dlg.windowTitle(), "Ponovo otvoren");
        EXPECT_EQ(dlg.DatumLabel->text(), "Datum odluke:");
        dlg.Napomena->setText(QStringLiteral("otpisan greškom"));
        return int(QDialog::Accepted);
    });
    p.w.PonovoOtvoren->trigger();
    EXPECT_EQ(stored(p.a), 1);
    EXPECT_EQ(state(p.a), "vraćen 1×");
    EXPECT_TRUE(p.w.StatusBar1->currentMessage().endsWith(
        "troškovi banke " + store::formatAmount(50) + ", za naplatu od izdavaoca " + store::formatAmount(150) + " RSD"))
        << p.w.StatusBar1->currentMessage().toStdString();
    p.f.ui.dialogs.push_back([](QDialog& d) {
        auto& dlg = dynamic_cast<dialogs::TIstorija&>(d);
        EXPECT_EQ(dlg.Dogadjaji->topLevelItemCount(), 3);
        EXPECT_EQ(dlg.Dogadjaji->topLevelItem(1)->text(1), "Otpisan");
        EXPECT_EQ(dlg.Dogadjaji->topLevelItem(2)->text(1), "Ponovo otvoren");
        EXPECT_EQ(dlg.Dogadjaji->topLevelItem(2)->text(4), "otpisan greškom");
        return int(QDialog::Accepted);
    });
    p.w.IstorijaPovrata->trigger();

    // a and c to collection; c is written off while the dialog is open, so the register takes a
    // alone: c's row shows the write-off, and the person is told.
    select({p.a, p.c});
    p.f.ui.dialogs.push_back([&](QDialog&) {
        p.f.db().conn().exec("update cekovi set vracen=4 where id=" + std::to_string(p.c));
        return int(QDialog::Accepted);
    });
    p.w.PredajNaUtuzenje->trigger();
    EXPECT_EQ(stored(p.a), 2);
    EXPECT_EQ(stored(p.c), 4);
    EXPECT_EQ(state(p.a), "utužen 1×");
    EXPECT_EQ(state(p.c), "otpisan 1×");
    EXPECT_EQ(p.f.ui.ofKind("warning").back().text,
              "Odluka je upisana za 1 od 2 čeka. Stanje ostalih se u međuvremenu promenilo; lista pokazuje stanje "
              "iz baze.");
}

TEST(ReturnsPage, EnterInTheSmallFormsMovesToTheNextFieldAndClosesNothing) {
    dialogs::TPovrat povrat;
    povrat.prepare(2, 4, QDate(2026, 12, 17));
    dialogs::TOdluka odluka;
    odluka.prepare(specs::Vracen::Ne, 1, QDate(2026, 12, 17));
    dialogs::TPeriodPovrata period;
    period.prepare(QStringLiteral("Prva"), QDate(2026, 12, 17));
    const struct {
        QDialog* dialog;
        QWidget* from;
        QWidget* to;
    } cases[] = {{&povrat, povrat.Troskovi, povrat.Napomena}, {&odluka, odluka.Datum, odluka.Napomena},
                 {&period, period.Od, period.Do}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.dialog->objectName().toStdString());
        c.dialog->show();
        QApplication::setActiveWindow(c.dialog);
        c.from->setFocus();
        QApplication::processEvents();
        ASSERT_TRUE(c.from->hasFocus() || c.from->isAncestorOf(QApplication::focusWidget()));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        EXPECT_TRUE(c.to->hasFocus() || c.to->isAncestorOf(QApplication::focusWidget()));
        EXPECT_TRUE(c.dialog->isVisible());
        c.dialog->hide();
    }
}
