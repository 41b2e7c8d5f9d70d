// Every page and dialog at the main window's 840x600, filled with the widest values a register
// really holds: nothing cut, nothing covered. With KVARTON_SCREENSHOTS=<folder> the same run
// saves a picture of each window, at 840x600 and maximised.
#include "app/cekovimodel.h"
#include "app/pocetna.h"
#include "app/ucitavanje.h"
#include "dialogs/findobj.h"
#include "store/dates.h"
#include "support/fixture.h"
#include "support/screencheck.h"
#include "support/seed.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QFile>
#include <QHeaderView>
#include <QStyle>
#include <QTabWidget>
#include <QTableView>
#include <QTreeWidget>
#include <gtest/gtest.h>
#include <xlsxwriter.h>

using namespace testing_support;

namespace {

// The widest values of a real register.
const QString kFirm = QStringLiteral("Mega Market Šumadija DOO Čačak"); // 30 characters
const QString kUnit = QStringLiteral("Prodavnica Mega Market Kraljevo");
const QString kBank = QStringLiteral("Komercijalna banka AD Beograd");
const QString kAddress = QStringLiteral("Bulevar oslobođenja 128");
const QString kPlace = QStringLiteral("Sremska Mitrovica");
const QString kAccount = QStringLiteral("160-0000987436341-54"); // 20 characters
const QString kSerial = QStringLiteral("962293210001");          // 12 digits
const QString kMark = QStringLiteral("MP-12");
const double kAmount = 99999999.99;

// The main window over a register seeded with the widest values, sized 840x600 and shown. Every
// fault that layoutProblems reports through look lands in problems, which the test checks once at
// its end.
struct WorstRegister {
    MainWindowFixture f;
    app::TPocetna& w = f.w();
    store::Database& db = f.db();
    QStringList problems;

    WorstRegister() {
        // Two printer names, the first as the default. The end of the constructor also puts both
        // into the two printer combo boxes.
        f.printers.printerNames = {QStringLiteral("EPSON LQ-690 ESC/P2"), QStringLiteral("HP LaserJet Pro M404dn")};
        f.printers.defaultPrinter = f.printers.printerNames.front();
        const QDate today = QDate::currentDate();
        // All seeding runs in one change call. The seed helpers take db, while the raw statements
        // through c set addresses and places and write the return history.
        db.change([&](SQLite::Database& c) {
            const int firm = seedFirm(db, kFirm, kAccount, kAccount + QStringLiteral("\r\n160-0000000012345-67"), 0);
            c.exec("update firme set adresa='" + kAddress.toStdString() + "', mesto='" + kPlace.toStdString() + "'");
            const int unit = seedUnit(db, firm, kUnit, kMark, QStringLiteral("W-0012"));
            c.exec("update radnje set adresa='" + kAddress.toStdString() + "', mesto='" + kPlace.toStdString() +
                    "'");
            const int bank = seedBank(db, kBank, kAccount, kPlace);
            const int spec = seedSpec(db, 99999, firm, bank, bank, kAmount, today, today);
            // Three ordinary cheques, received 28 days ago and due today, in 3 days and in 6 days.
            // Only the first (i == 0) is realised and belongs to the specification.
            for (int i = 0; i < 3; ++i) {
                ChequeSeed ch{.idFirme = firm, .idRadnje = unit, .idBanke = bank, .iznos = kAmount,
                             .prijem = today.addDays(-28), .dospece = today.addDays(i * 3), .serBr = kSerial,
                             .brRn = kAccount};
                if (i == 0) {
                    ch.realizovano = true;
                    ch.idSpec = spec;
                }
                seedCheque(db, ch);
            }
            // Cheques the bank sent back: one held, and the widest states with two returns each.
            for (int state : {1, 0, 3}) {
                const int back = seedCheque(db, {.idFirme = firm, .idRadnje = unit, .idBanke = bank,
                                                .iznos = kAmount, .prijem = today.addDays(-40),
                                                .dospece = today.addDays(-20), .serBr = kSerial, .brRn = kAccount});
                c.exec("update cekovi set vracen=" + std::to_string(state) + " where id=" + std::to_string(back));
                // State 1 gets one return row and states 0 and 3 get two each, so five in all.
                // Each has specification 99999 and the long reason, charges and note.
                for (int k = 0; k < (state == 1 ? 1 : 2); ++k)
                    c.exec("insert into povrati (id_ceka, id_spec, br_spec, datum, razlog, troskovi, napomena, "
                           "d_dospeca) values (" + std::to_string(back) + ", 0, 99999, " +
                           std::to_string(store::toStored(today)) + ", 'Formalna greška', 1234567.89, "
                           "'Vraćen poštom', " + std::to_string(store::toStored(today.addDays(-20))) + ")");
                // One decision per returned cheque, dated today and carrying its state, a long
                // note and a new due date 30 days ahead.
                c.exec("insert into povrati_odluke (id_ceka, datum, stanje, napomena, d_dospeca) values (" +
                       std::to_string(back) + ", " + std::to_string(store::toStored(today)) + ", " +
                       std::to_string(state) + ", 'Izdavalac je uplatio ceo iznos na račun firme', " +
                       std::to_string(store::toStored(today.addDays(30))) + ")");
            }
        });
        for (QComboBox* c : {w.Stampac, w.StampacVir})
            c->addItems(f.printers.printerNames);
        // 840x600 is the size at which every page and dialog below is checked.
        w.resize(840, 600);
        w.show();
    }

    // Events are processed first so that pending layouts and repaints are done before
    // layoutProblems measures the window.
    void look(QWidget* window, const QString& name) {
        QApplication::processEvents();
        problems << layoutProblems(window);
        saveScreenshot(window, name);
    }

    // Processing events after the tab switch lets whatever the page does on being shown run before
    // the whole main window is looked at.
    void page(QWidget* sheet, const QString& name) {
        w.Stranice->setCurrentWidget(sheet);
        QApplication::processEvents();
        look(&w, name);
    }

    // Opens the dialog a handler shows, looks at it and closes it.
    void dialog(const QString& name, const std::function<void()>& handler, bool resizable = false) {
        // shown tells whether any dialog reached the callback at all.
        bool shown = false;
        // The callback is handed the dialog the handler opens. It shows and looks at it, and for a
        // resizable one also saves a picture at 1366x868 that is not checked. It then hides the
        // dialog and answers Rejected, as if the person closed it.
        f.ui.dialogs.push_back([&, name](QDialog& d) {
            shown = true;
            d.show();
            look(&d, name);
            if (resizable) {
                d.resize(1366, 868);
                QApplication::processEvents();
                saveScreenshot(&d, name + QStringLiteral("-max"));
            }
            d.hide();
            return static_cast<int>(QDialog::Rejected);
        });
        handler();
        // Cleared before returning, since the callback holds shown and resizable by reference and
        // must not catch a later dialog.
        f.ui.dialogs.clear();
        EXPECT_TRUE(shown) << qPrintable(name) << ": " << qPrintable(f.ui.texts().join(u'|'));
    }
};

// A filled import workbook: one row that is right and one for every kind of fault.
QString importWorkbook(const QString& path) {
    // A sheet named Cekovi with a header row and five data rows. The first is correct, then one
    // repeats the serial the seeded cheques carry, one has amount -5, one is dated 31.02.2026, and
    // one names a firm other than the seeded one. Every cell, dates and amounts included, is
    // written as a string in Serbian form.
    lxw_workbook* wb = workbook_new(QFile::encodeName(path).constData());
    lxw_worksheet* ws = workbook_add_worksheet(wb, "Cekovi");
    const std::vector<std::vector<QString>> rows = {
        {"Firma", "Jedinica", "Banka", "Serijski broj", "Broj računa", "Datum prijema", "Datum dospeća", "Iznos"},
        {kFirm, kMark, kBank, QStringLiteral("962293210002"), kAccount, "01.12.2026.", "28.12.2026.",
         "99.999.999,99"},
        {kFirm, kMark, kBank, kSerial, kAccount, "01.12.2026.", "28.12.2026.", "99.999.999,99"},
        {kFirm, kMark, kBank, QStringLiteral("962293210003"), kAccount, "01.12.2026.", "28.12.2026.", "-5"},
        {kFirm, kMark, kBank, QStringLiteral("962293210004"), kAccount, "01.12.2026.", "31.02.2026.", "100"},
        {QStringLiteral("Maxi Market Šumadija DOO Čačak"), kMark, kBank, QStringLiteral("962293210005"), kAccount, "01.12.2026.", "28.12.2026.", "100"},
    };
    for (size_t r = 0; r < rows.size(); ++r)
        for (size_t c = 0; c < rows[r].size(); ++c)
            worksheet_write_string(ws, static_cast<lxw_row_t>(r), static_cast<lxw_col_t>(c),
                                   rows[r][c].toUtf8().constData(), nullptr);
    // workbook_close writes the file to disk; only then can path be handed to the import.
    workbook_close(wb);
    return path;
}

} // namespace

TEST(Screens, EveryPageAndDialogHoldsTheWidestValuesAt840x600) {
    WorstRegister r;
    app::TPocetna& w = r.w;
    ASSERT_TRUE(r.f.started);

    r.page(w.TabSheet7, QStringLiteral("pregled"));
    r.page(w.TabSheet1, QStringLiteral("firme"));
    // The first firm and unit are selected, so the correction dialogs below have a row to open.
    w.ListaFirme->setCurrentItem(w.ListaFirme->topLevelItem(0));
    w.ListaJedinice->setCurrentItem(w.ListaJedinice->topLevelItem(0));
    r.look(&w, QStringLiteral("firme-izabrana"));
    r.dialog(QStringLiteral("firma-nova"), [&] { w.BitBtn1Click(); });
    r.dialog(QStringLiteral("firma-korekcija"), [&] { w.BitBtn3Click(); });
    r.dialog(QStringLiteral("jedinica-nova"), [&] { w.BitBtn4Click(); });
    r.dialog(QStringLiteral("jedinica-korekcija"), [&] { w.BitBtn6Click(); });

    r.page(w.TabSheet2, QStringLiteral("banke"));
    w.ListaBanke->setCurrentItem(w.ListaBanke->topLevelItem(0));
    r.dialog(QStringLiteral("banka-nova"), [&] { w.BitBtn7Click(); });
    r.dialog(QStringLiteral("banka-korekcija"), [&] { w.BitBtn9Click(); });

    r.page(w.TabSheet3, QStringLiteral("cekovi"));
    // The selection's sums under the list, with the widest amounts.
    w.ListaCekovi->selectAll();
    w.ShowChequeSelectionSummary();
    r.look(&w, QStringLiteral("cekovi-zbir"));
    w.ListaCekovi->selectRow(1);
    r.dialog(QStringLiteral("cek-novi"), [&] { w.BitBtn10Click(); });
    r.dialog(QStringLiteral("cek-korekcija"), [&] { w.BitBtn12Click(); });
    r.dialog(QStringLiteral("izbor-firme"), [&] { w.SpeedButton2Click(); });
    // The workbook path is queued in f.ui.files for the file chooser the import handler asks. The
    // import dialog is also pictured maximised.
    const QString workbook = importWorkbook(r.f.app.path(QStringLiteral("uvoz.xlsx")));
    r.f.ui.files.push_back(workbook);
    r.dialog(QStringLiteral("uvoz"), [&] { w.UveziExcelClick(); }, true);
    // Only returned cheques are listed. Of them, the rows in state 1 are selected for the decision
    // and return-history dialogs that follow.
    w.SamoVraceni->setChecked(true);
    QApplication::processEvents();
    r.look(&w, QStringLiteral("cekovi-vraceni"));
    for (int row = 0; row < w.ListaCekoviModel->rowCount(); ++row)
        if (w.ListaCekoviModel->returned(row) == 1)
            w.ListaCekovi->selectRow(row);
    r.dialog(QStringLiteral("odluka"), [&] { w.PonovoUNaplatu->trigger(); });
    r.dialog(QStringLiteral("istorija-povrata"), [&] { w.IstorijaPovrata->trigger(); }, true);
    r.dialog(QStringLiteral("povrati-u-periodu"), [&] { w.PovratiUPeriodu->trigger(); });
    w.SamoVraceni->setChecked(false);

    r.page(w.TabSheet4, QStringLiteral("specifikacije"));
    w.ListaSpecifikacija->selectRow(0);
    w.ListaSpecifikacijaCekovi->selectRow(0);
    r.look(&w, QStringLiteral("specifikacije-izabrana"));
    r.dialog(QStringLiteral("specifikacija-nova"), [&] { w.BitBtn13Click(); });
    r.dialog(QStringLiteral("povrat"), [&] { w.VracenOdBankeClick(); });
    // The firm filter is set to its second entry, the list is refreshed and its first row
    // selected, so the print preview has a specification to show.
    w.cbFirmaSpec->setCurrentIndex(1);
    w.RefreshSpecList();
    w.ListaSpecifikacija->selectRow(0);
    r.dialog(QStringLiteral("pregled-stampe"), [&] { w.PrintSpecifications(); }, true);

    r.page(w.TabSheet5, QStringLiteral("opcije"));
    r.page(w.TabSheet6, QStringLiteral("info"));

    r.page(w.TabSheet7, QStringLiteral("pregled-firma"));
    r.dialog(QStringLiteral("kalendar"), [&] { w.KalendarDospecaClick(); }, true);

    // The loading window is built and shown directly, with the main window as its parent.
    app::Tucitavanje wait(&w);
    wait.show();
    r.look(&wait, QStringLiteral("ucitavanje"));
    wait.hide();

    // Compared with an empty string, so one failure prints every gathered problem, one per line.
    EXPECT_EQ(r.problems.join(u'\n').toStdString(), "");

    // Maximised, for the pictures.
    if (!qEnvironmentVariableIsEmpty("KVARTON_SCREENSHOTS")) {
        // For the pictures only: the main window at 1366x868, with six pages saved again under
        // each page's object name plus -max.
        w.resize(1366, 868);
        for (QWidget* sheet : {w.TabSheet7, w.TabSheet1, w.TabSheet2, w.TabSheet3, w.TabSheet4, w.TabSheet5})
            r.page(sheet, sheet->objectName() + QStringLiteral("-max"));
    }
}

TEST(Screens, NameColumnsTakeTheWidthAMaximisedWindowAdds) {
    MainWindowFixture f;
    app::TPocetna& w = f.w();
    w.resize(840, 600);
    w.show();
    w.Stranice->setCurrentWidget(w.TabSheet3);
    QApplication::processEvents();
    QHeaderView* header = w.ListaCekovi->horizontalHeader();
    const int scrollBar = w.style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    const auto room = [&] { return w.ListaCekovi->viewport()->width() - scrollBar; };
    // At 840x600 the columns fill the list's visible width, less the room a vertical scroll bar
    // takes.
    EXPECT_EQ(header->length(), room());
    const int firmAt840 = header->sectionSize(3);
    EXPECT_GE(firmAt840, 185);

    w.resize(1366, 868);
    QApplication::processEvents();
    // All the width the bigger window adds goes to FIRMA. For example, a 185-pixel column at 840
    // becomes 185 + 526 = 711 at 1366.
    EXPECT_EQ(header->sectionSize(3), firmAt840 + 1366 - 840);
    EXPECT_EQ(header->length(), room());

    // A width the person gives the column is its least from then on.
    w.resize(840, 600);
    QApplication::processEvents();
    header->resizeSection(3, 400);
    w.resize(860, 600);
    QApplication::processEvents();
    EXPECT_EQ(header->sectionSize(3), 400); // wider than the list: it keeps it, the list scrolls
}
