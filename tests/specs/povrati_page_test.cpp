// Returned cheques through the main window: recorded from a specification's cheques, decided
// on the cheque page, shown in the correction dialog and printed.
#include "app/cekovimodel.h"
#include "app/pocetna.h"
#include "app/specmodel.h"
#include "dialogs/addcek.h"
#include "dialogs/combos.h"
#include "dialogs/povrat.h"
#include "reports/engine.h"
#include "reports/printpreview_ui.h"
#include "support/fixture.h"
#include "support/seed.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QStatusBar>
#include <QTableView>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <gtest/gtest.h>

using namespace testing_support;

namespace {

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

    // The cheque page: only the returned ones, their state, the last return in the status bar.
    p.chequePage();
    ASSERT_EQ(p.w.ListaCekoviModel->rowCount(), 2);
    const int last = p.w.ListaCekoviModel->columnCount() - 1;
    EXPECT_EQ(p.w.ListaCekoviModel->cellText(0, last), "vraćen");
    p.w.ListaCekovi->selectRow(p.rowOf(p.a));
    p.w.ListaCekoviClick();
    EXPECT_TRUE(p.w.StatusBar1->currentMessage().contains("Račun ugašen (specifikacija br. 4)"))
        << p.w.StatusBar1->currentMessage().toStdString();

    // One presented to the bank again, one handed to collection (after a No that changes nothing).
    p.f.ui.answers.push_back(QMessageBox::Yes);
    p.w.PonovoUNaplatu->trigger();
    EXPECT_EQ(p.f.ui.last().text, "Vratiti 1 vraćeni ček ponovo u naplatu? Sledeće kreiranje specifikacija ga "
                                  "može uzeti.");
    EXPECT_EQ(p.scalar("select vracen from cekovi where id=" + std::to_string(p.a)), 0);
    EXPECT_EQ(p.w.ListaCekoviModel->cellText(p.rowOf(p.a), last), "");
    p.w.ListaCekovi->selectRow(p.rowOf(p.b));
    p.f.ui.answers.push_back(QMessageBox::No);
    p.w.PredajNaUtuzenje->trigger();
    EXPECT_EQ(p.scalar("select vracen from cekovi where id=" + std::to_string(p.b)), 1);
    p.f.ui.answers.push_back(QMessageBox::Yes);
    p.w.PredajNaUtuzenje->trigger();
    EXPECT_EQ(p.scalar("select vracen from cekovi where id=" + std::to_string(p.b)), 2);
    EXPECT_EQ(p.w.ListaCekoviModel->cellText(p.rowOf(p.b), last), "utužen");

    // The printed list of the returned cheque.
    QTemporaryDir out;
    reports::PdfReportPrinter pdf(out.filePath("vraceni.pdf"));
    p.w.setReportPrinter(&pdf);
    p.f.ui.dialogs.push_back([](QDialog&) { return int(QDialog::Accepted); });
    p.w.ListaVracenih->trigger();
    ASSERT_EQ(pdf.jobCount(), 1);
    QProcess t;
    t.start("pdftotext", {"-layout", pdf.lastFile(), "-"});
    t.waitForFinished(30000);
    const QString text = QString::fromUtf8(t.readAllStandardOutput());
    EXPECT_TRUE(text.contains("Lista vraćenih čekova", Qt::CaseInsensitive)) << text.toStdString();
    EXPECT_TRUE(text.contains("S2") && text.contains("ugašen") && text.contains("utužen")) << text.toStdString();

    // The correction dialog lists the returns, read-only.
    p.f.ui.dialogs.push_back([](QDialog& d) {
        auto& dlg = dynamic_cast<dialogs::TAddCek&>(d);
        EXPECT_FALSE(dlg.Povrati->isHidden());
        EXPECT_EQ(dlg.Povrati->topLevelItemCount(), 1);
        EXPECT_EQ(dlg.Povrati->topLevelItem(0)->text(1), "Račun ugašen");
        return int(QDialog::Rejected);
    });
    p.w.BitBtn12Click();
}
