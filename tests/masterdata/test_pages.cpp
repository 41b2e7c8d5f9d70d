// The pages "Firme/poslovne jedinice" and "Banke" through their handlers.
#include "app/pocetna.h"
#include "dialogs/addbanke.h"
#include "dialogs/addfirme.h"
#include "support/fixture.h"
#include "store/errors.h"
#include "support/seed.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTableView>
#include <QToolButton>
#include <QHeaderView>
#include <QTreeWidget>
#include <SQLiteCpp/Statement.h>
#include <functional>
#include <gtest/gtest.h>
#include <sqlite3.h>

using namespace testing_support;

namespace {

// Reads a named column as text; the statement must already stand on a row, that is, executeStep
// must have returned true.
QString str(SQLite::Statement& st, const char* col) { return QString::fromStdString(st.getColumn(col).getString()); }

// Gathers the text of every column of one top-level row, so that a whole list row can be compared
// in a single expectation; the row must exist.
QStringList rowTexts(QTreeWidget* list, int row) {
    QStringList out;
    for (int c = 0; c < list->columnCount(); ++c)
        out << list->topLevelItem(row)->text(c);
    return out;
}

// Selection goes through the list's current-item change, which these tests rely on: selecting a
// firm loads its units into ListaJedinice, as DeleteFirm checks.
void select(QTreeWidget* list, int row) { list->setCurrentItem(list->topLevelItem(row)); }

// Backups made from now on.
struct Backups {
    // Counts files in the application's backup directory; the constructor empties it, so count()
    // sees only the backups made after the Backups object was built.
    QDir dir;
    explicit Backups(MainWindowFixture& f) : dir(f.app.dir().backups()) { dir.removeRecursively(); }
    // A fresh QDir is built on each call so the listing is re-read and includes files created
    // since construction; a directory that does not exist yet counts as 0.
    int count() const { return QDir(dir.path()).entryList(QDir::Files).size(); }
};

// Sends the key press straight to the widget, synchronously and without giving it focus; whether
// it was accepted is not reported.
void press(QWidget* w, int key) {
    QKeyEvent e(QEvent::KeyPress, key, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &e);
}

} // namespace

TEST(FirmPage, NewFirmWithTwoAccountsThenCorrectAndCancel) {
    MainWindowFixture f;
    // Everything below needs a started main window and database, so the test stops here if the
    // fixture failed to start.
    ASSERT_TRUE(f.started);
    auto& w = f.w();
    w.LoadFirmList();
    // Clears what earlier loading recorded, so that texts("message") below holds only messages
    // raised while adding the firm.
    f.ui.clear();

    // Empty name first: refused, the dialog stays; then two accounts, the second chosen.
    f.ui.inputs = {QStringLiteral("160-111"), QStringLiteral("205-222")};
    // The scripted callback runs in place of the dialog's exec; each SpeedButton1 click takes the
    // next string from ui.inputs, so the first click adds 160-111 and the second 205-222, and the
    // first added account stays chosen until index 1 is picked by hand.
    f.ui.dialogs.push_back([](QDialog& d) {
        auto& dlg = dynamic_cast<dialogs::TAddFirme&>(d);
        EXPECT_FALSE(dlg.oznaka->isEnabled());
        // OK with an empty name shows "Niste uneli naziv!" and leaves the dialog open and
        // Rejected, so the same callback can go on filling it in.
        dlg.BitBtn1->click();
        EXPECT_EQ(dlg.result(), QDialog::Rejected);
        dlg.naziv->setText(QStringLiteral("Prodavnice d.o.o."));
        dlg.mesto->setText(QStringLiteral("Novi Sad"));
        dlg.SpeedButton1->click();
        dlg.SpeedButton1->click();
        EXPECT_EQ(dlg.br_racuna->currentIndex(), 0);
        dlg.br_racuna->setCurrentIndex(1);
        dlg.BitBtn1->click();
        return dlg.result();
    });
    // BitBtn1Click opens the new-firm dialog and, on acceptance, inserts the firm and reloads
    // ListaFirme.
    w.BitBtn1Click();
    EXPECT_EQ(f.ui.texts("message"), QStringList{QStringLiteral("Niste uneli naziv!")});
    ASSERT_EQ(w.ListaFirme->topLevelItemCount(), 1);
    // Columns are the ordinal with a dot, the name, the address (empty here), the place and the
    // chosen account's text.
    EXPECT_EQ(rowTexts(w.ListaFirme, 0),
              (QStringList{"1.", "Prodavnice d.o.o.", "", "Novi Sad", "205-222"}));
    // The database id of each listed firm is kept in column 0 under Qt::UserRole.
    const int id = w.ListaFirme->topLevelItem(0)->data(0, Qt::UserRole).toInt();
    {
        auto st = f.db().query("select * from firme");
        ASSERT_TRUE(st.executeStep());
        EXPECT_EQ(st.getColumn("id").getInt(), id);
        // Each account is followed by CR LF; id_rn is the zero-based index of the chosen account
        // (1 here) and br_rn repeats its text.
        EXPECT_EQ(str(st, "lista_rn"), QStringLiteral("160-111\r\n205-222\r\n"));
        EXPECT_EQ(st.getColumn("id_rn").getInt(), 1);
        EXPECT_EQ(str(st, "br_rn"), QStringLiteral("205-222"));
    }

    // Correcting shows both accounts with the second chosen; Close after editing changes nothing.
    select(w.ListaFirme, 0);
    // An Ok answer is queued for any question this path may ask; closing must still leave the
    // stored firm untouched.
    f.ui.answers = {QMessageBox::Ok};
    f.ui.dialogs.push_back([](QDialog& d) {
        auto& dlg = dynamic_cast<dialogs::TAddFirme&>(d);
        EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Korekcija podataka firme"));
        EXPECT_EQ(dlg.br_racuna->count(), 2);
        EXPECT_EQ(dlg.br_racuna->currentText(), QStringLiteral("205-222"));
        EXPECT_EQ(dlg.naziv->text(), QStringLiteral("Prodavnice d.o.o."));
        // Deleting the account and clearing the name only change the dialog; Close discards both,
        // which the database and list checks below confirm.
        dlg.SpeedButton3->click(); // deletes the chosen account
        EXPECT_EQ(dlg.br_racuna->count(), 1);
        dlg.naziv->clear();
        dlg.BitBtn2->click();
        return dlg.result();
    });
    // Return on the firm list opens the same correction dialog as BitBtn3Click.
    press(w.ListaFirme, Qt::Key_Return);
    {
        auto st = f.db().query("select * from firme");
        ASSERT_TRUE(st.executeStep());
        EXPECT_EQ(str(st, "lista_rn"), QStringLiteral("160-111\r\n205-222\r\n"));
        EXPECT_EQ(str(st, "naziv"), QStringLiteral("Prodavnice d.o.o."));
    }
    EXPECT_EQ(rowTexts(w.ListaFirme, 0)[1], QStringLiteral("Prodavnice d.o.o."));

    // Correcting the chosen account and the name rewrites the row in place.
    f.ui.inputs = {QStringLiteral("205-999")};
    f.ui.dialogs.push_back([](QDialog& d) {
        auto& dlg = dynamic_cast<dialogs::TAddFirme&>(d);
        // SpeedButton2 replaces the chosen account (the second) with the next input, 205-999,
        // keeping its position.
        dlg.SpeedButton2->click();
        dlg.naziv->setText(QStringLiteral("   "));
        dlg.BitBtn1->click(); // blanks count as a name
        return dlg.result();
    });
    w.BitBtn3Click();
    // The blank name is stored and shown as typed, not trimmed.
    EXPECT_EQ(rowTexts(w.ListaFirme, 0), (QStringList{"1.", "   ", "", "Novi Sad", "205-999"}));
    auto st = f.db().query("select * from firme");
    ASSERT_TRUE(st.executeStep());
    EXPECT_EQ(str(st, "lista_rn"), QStringLiteral("160-111\r\n205-999\r\n"));
    EXPECT_EQ(str(st, "br_rn"), QStringLiteral("205-999"));
}

TEST(FirmPage, DeleteFirm) {
    MainWindowFixture f;
    auto& w = f.w();
    const int bank = seedBank(f.db(), "B");
    const int busy = seedFirm(f.db(), "Sa čekom");
    seedCheque(f.db(), {.idFirme = busy, .idBanke = bank});
    const int plain = seedFirm(f.db(), "Slobodna");
    seedUnit(f.db(), plain, "R1");
    seedUnit(f.db(), plain, "R2");
    w.LoadFirmList();
    // Made after seeding and loading, so only backups taken by the delete handler are counted.
    Backups backups(f);

    // Nothing selected: nothing asked.
    f.ui.clear();
    // With no firm selected the handler returns before asking anything.
    w.BitBtn2Click();
    EXPECT_TRUE(f.ui.shown.empty());

    // Answer No: nothing written, no backup.
    select(w.ListaFirme, 1);
    // Column 5 of the unit list is collapsed to width 0 and hidden, though it still carries text
    // (the Wings partner, as UnitPage shows).
    EXPECT_EQ(w.ListaJedinice->topLevelItemCount(), 2); // selecting the firm loaded its units
    EXPECT_TRUE(w.ListaJedinice->isColumnHidden(5));
    EXPECT_EQ(w.ListaJedinice->header()->sectionSize(5), 0);
    EXPECT_TRUE(w.ListaJedinice->header()->isSectionHidden(5));
    // With no Yes queued the question is not answered Yes, so nothing is written and no backup is
    // taken.
    w.BitBtn2Click();
    EXPECT_EQ(f.ui.last().kind, QStringLiteral("ask"));
    EXPECT_EQ(f.ui.last().caption, QStringLiteral("Provera"));
    EXPECT_EQ(f.ui.last().text, QStringLiteral("Sigurno želite obrisati selektovanu stavku?"));
    EXPECT_EQ(backups.count(), 0);
    EXPECT_EQ(count(f.db(), "firme"), 2);

    // With cheques: refused, the backup made anyway.
    select(w.ListaFirme, 0);
    f.ui.answers = {QMessageBox::Yes};
    // The backup is taken once the user answers Yes and before the delete rule refuses, so a
    // refused delete still leaves one backup file.
    w.BitBtn2Click();
    EXPECT_EQ(f.ui.last().kind, QStringLiteral("error"));
    EXPECT_EQ(f.ui.last().text, QStringLiteral("Firmu nije moguće obrisati jer ima povezane čekove."));
    EXPECT_EQ(backups.count(), 1);
    EXPECT_EQ(w.ListaFirme->topLevelItemCount(), 2);

    // Without: gone with its units, from the list and the unit list as well (Delete key).
    select(w.ListaFirme, 1);
    f.ui.answers = {QMessageBox::Yes};
    // The Delete key on the firm list runs the same delete as BitBtn2Click.
    press(w.ListaFirme, Qt::Key_Delete);
    EXPECT_EQ(count(f.db(), "firme"), 1);
    EXPECT_EQ(count(f.db(), "radnje"), 0);
    ASSERT_EQ(w.ListaFirme->topLevelItemCount(), 1);
    EXPECT_EQ(rowTexts(w.ListaFirme, 0)[1], QStringLiteral("Sa čekom"));
    // The deleted firm's units R1 and R2 must be gone from the unit list as well, not only from
    // the database.
    for (int i = 0; i < w.ListaJedinice->topLevelItemCount(); ++i)
        EXPECT_NE(w.ListaJedinice->topLevelItem(i)->text(1), QStringLiteral("R1"));
}

TEST(UnitPage, NewCorrectDelete) {
    MainWindowFixture f;
    auto& w = f.w();
    const int firm = seedFirm(f.db(), "F");
    const int other = seedFirm(f.db(), "G");
    w.LoadFirmList();

    // No firm selected: the message, no dialog.
    f.ui.clear();
    w.BitBtn4Click();
    // With no firm selected, this message is the only thing shown and no dialog opens.
    EXPECT_EQ(f.ui.texts(), QStringList{QStringLiteral("Niate selektovalli firmu za koju želite dodati poslovnu jedinicu!")});

    select(w.ListaFirme, 0);
    f.ui.clear();
    f.ui.dialogs.push_back([](QDialog& d) {
        auto& dlg = dynamic_cast<dialogs::TAddFirme&>(d);
        EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Unos nove poslovne jedinice"));
        // For a unit the account combo and its three buttons are disabled, while oznaka and
        // ozn_wings are enabled, the reverse of the firm dialog.
        EXPECT_FALSE(dlg.br_racuna->isEnabled());
        for (QToolButton* b : {dlg.SpeedButton1, dlg.SpeedButton2, dlg.SpeedButton3})
            EXPECT_FALSE(b->isEnabled());
        EXPECT_TRUE(dlg.oznaka->isEnabled());
        EXPECT_TRUE(dlg.ozn_wings->isEnabled());
        dlg.naziv->setText(QStringLiteral("Radnja 1"));
        dlg.oznaka->setText(QStringLiteral("R1"));
        dlg.ozn_wings->setText(QStringLiteral("Partner 1"));
        dlg.BitBtn1->click();
        return dlg.result();
    });
    // Insert on the unit list opens the new-unit dialog for the firm selected in ListaFirme.
    press(w.ListaJedinice, Qt::Key_Insert);
    ASSERT_EQ(w.ListaJedinice->topLevelItemCount(), 1);
    // Six columns: ordinal, name, address, place, oznaka and the hidden ozn_wings.
    EXPECT_EQ(rowTexts(w.ListaJedinice, 0), (QStringList{"1.", "Radnja 1", "", "", "R1", "Partner 1"}));
    EXPECT_TRUE(w.ListaJedinice->isColumnHidden(5));

    // Correcting fills from the row and never moves the unit.
    select(w.ListaJedinice, 0);
    f.ui.dialogs.push_back([](QDialog& d) {
        auto& dlg = dynamic_cast<dialogs::TAddFirme&>(d);
        EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Korekcija podataka posl.jedinice"));
        EXPECT_EQ(dlg.ozn_wings->text(), QStringLiteral("Partner 1"));
        dlg.oznaka->clear();
        dlg.BitBtn1->click();
        return dlg.result();
    });
    // The correction dialog is filled from the selected row; a cleared oznaka is stored as an
    // empty string, while id_firme and ozn_wings keep their values.
    w.BitBtn6Click();
    EXPECT_EQ(rowTexts(w.ListaJedinice, 0)[4], QString());
    {
        auto st = f.db().query("select * from radnje");
        ASSERT_TRUE(st.executeStep());
        EXPECT_EQ(st.getColumn("id_firme").getInt(), firm);
        EXPECT_EQ(str(st, "oznaka"), QString());
        EXPECT_EQ(str(st, "ozn_wings"), QStringLiteral("Partner 1"));
    }

    // A unit with a realized cheque stays; without cheques it goes.
    const int unit = w.ListaJedinice->topLevelItem(0)->data(0, Qt::UserRole).toInt();
    // A realized cheque blocks the delete just like any other cheque of the unit.
    const int cheque = seedCheque(f.db(), {.idFirme = firm, .idRadnje = unit, .idBanke = 1, .realizovano = true});
    f.ui.answers = {QMessageBox::Yes};
    w.BitBtn5Click();
    EXPECT_EQ(f.ui.last().text, QStringLiteral("Poslovnu jedinicu nije moguće obrisati jer ima povezane čekove."));
    f.db().conn().exec("delete from cekovi where id=" + std::to_string(cheque));
    seedSpec(f.db(), 1, firm, 1, 1, 10);
    f.ui.answers = {QMessageBox::Yes};
    // With the cheque removed, the firm's specification does not block deleting the unit, so the
    // list and table end empty.
    w.BitBtn5Click();
    EXPECT_EQ(w.ListaJedinice->topLevelItemCount(), 0);
    EXPECT_EQ(count(f.db(), "radnje"), 0);
    (void)other;
}

TEST(BankPage, NewCorrectDelete) {
    MainWindowFixture f;
    auto& w = f.w();
    w.LoadBankList();
    f.ui.clear();

    f.ui.dialogs.push_back([](QDialog& d) {
        auto& dlg = dynamic_cast<dialogs::TAddBanke&>(d);
        EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Unos nove banke"));
        // With both fields empty only the missing name is reported; with the name set, the missing
        // account is reported next, and the dialog stays Rejected until both are filled.
        dlg.BitBtn1->click(); // both empty: only the name is mentioned
        dlg.naziv->setText(QStringLiteral("Banka Intesa"));
        dlg.BitBtn1->click();
        EXPECT_EQ(dlg.result(), QDialog::Rejected);
        dlg.br_racuna->setText(QStringLiteral("908-16001-87"));
        dlg.BitBtn1->click();
        return dlg.result();
    });
    press(w.ListaBanke, Qt::Key_Insert);
    EXPECT_EQ(f.ui.texts("message"),
              (QStringList{QStringLiteral("Niste uneli naziv!"), QStringLiteral("Niste uneli broj računa!")}));
    ASSERT_EQ(w.ListaBanke->topLevelItemCount(), 1);
    // Bank rows have four columns: ordinal, name, place and account.
    EXPECT_EQ(rowTexts(w.ListaBanke, 0), (QStringList{"1.", "Banka Intesa", "", "908-16001-87"}));

    select(w.ListaBanke, 0);
    f.ui.dialogs.push_back([](QDialog& d) {
        auto& dlg = dynamic_cast<dialogs::TAddBanke&>(d);
        EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Korekcija podataka banke"));
        EXPECT_EQ(dlg.br_racuna->text(), QStringLiteral("908-16001-87"));
        dlg.mesto->setText(QStringLiteral("Beograd"));
        dlg.BitBtn1->click();
        return dlg.result();
    });
    // The keypad Enter key opens the correction dialog too, not only Return.
    press(w.ListaBanke, Qt::Key_Enter);
    EXPECT_EQ(rowTexts(w.ListaBanke, 0)[2], QStringLiteral("Beograd"));

    // Used only as a collecting bank: refused with the specifications message.
    const int id = w.ListaBanke->topLevelItem(0)->data(0, Qt::UserRole).toInt();
    const int other = seedBank(f.db(), "Druga");
    // The page's bank is the collecting bank of the specification, the argument after the other
    // bank, and has no cheques.
    seedSpec(f.db(), 1, 1, other, id, 10);
    Backups backups(f);
    f.ui.answers = {QMessageBox::Yes};
    // The answer is Yes and the backup is made, but the specifications rule refuses and both banks
    // remain.
    w.BitBtn8Click();
    EXPECT_EQ(f.ui.last().kind, QStringLiteral("error"));
    EXPECT_EQ(f.ui.last().text, QStringLiteral("Banku nije moguće obrisati jer ima povezane specifikacije."));
    EXPECT_EQ(backups.count(), 1);
    EXPECT_EQ(count(f.db(), "banke"), 2);
}

TEST(Dialogs, AFailedSaveKeepsTheDialogOpenWithWhatWasTyped) {
    MainWindowFixture f;
    auto& w = f.w();
    const int firm = seedFirm(f.db(), "Firma");
    seedUnit(f.db(), firm, "Radnja");
    seedBank(f.db(), "Banka", "908-1");
    w.LoadFirmList();
    w.LoadBankList();
    // The program's connection refuses every write, as a read-only register does.
    auto writable = [&](bool on) { f.db().conn().exec(on ? "PRAGMA query_only=0" : "PRAGMA query_only=1"); };
    // The error text the program shows is expected to be its own text for that SQLite code.
    const QString readOnly = store::sqliteErrorText(SQLITE_READONLY);
    struct Case {
        const char* what;
        std::function<void()> open;
        const char* table;
        QTreeWidget* list;
    };
    // Three new-record and three correction paths, one per page; each correction renames the
    // record it opens.
    const Case cases[] = {
        {"new firm", [&] { w.BitBtn1Click(); }, "firme", w.ListaFirme},
        {"firm",
         [&] {
             select(w.ListaFirme, 0);
             w.BitBtn3Click();
         },
         "firme", w.ListaFirme},
        {"new unit",
         [&] {
             select(w.ListaFirme, 0);
             w.BitBtn4Click();
         },
         "radnje", w.ListaJedinice},
        {"unit",
         [&] {
             select(w.ListaJedinice, 0);
             w.BitBtn6Click();
         },
         "radnje", w.ListaJedinice},
        {"new bank", [&] { w.BitBtn7Click(); }, "banke", w.ListaBanke},
        {"bank",
         [&] {
             select(w.ListaBanke, 0);
             w.BitBtn9Click();
         },
         "banke", w.ListaBanke},
    };
    for (const Case& c : cases) {
        const QString typed = QStringLiteral("Upisano: ") + QString::fromLatin1(c.what);
        // Counts rows carrying the typed name; typed holds no quote, so pasting it into the
        // literal is enough here.
        const std::string stored =
            std::string("select count(*) from ") + c.table + " where naziv='" + typed.toStdString() + "'";
        f.ui.clear();
        // The callback captures typed, stored and c by reference; they stay alive because the
        // dialog runs inside c.open() in this same iteration.
        f.ui.dialogs.push_back([&](QDialog& d) {
            auto* naziv = d.findChild<QLineEdit*>("naziv");
            naziv->setText(typed);
            d.findChild<QLineEdit*>("mesto")->setText("Mesto");
            // In the firm dialog br_racuna is a combo box, so this finds no QLineEdit there; only
            // the bank dialog, which refuses an empty account, gets one.
            if (auto* account = d.findChild<QLineEdit*>("br_racuna"))
                account->setText("908-2");
            auto* ok = d.findChild<QPushButton*>("BitBtn1");
            // Writes are blocked only around the first OK and allowed again before the checks, so
            // the queries and the second OK can write.
            writable(false);
            ok->click();
            writable(true);
            EXPECT_EQ(f.ui.texts("error"), QStringList({readOnly})) << c.what;
            // A failed save shows exactly one error, does not accept the dialog and keeps the
            // typed name and place.
            EXPECT_NE(d.result(), QDialog::Accepted) << c.what;
            EXPECT_EQ(naziv->text(), typed) << c.what;
            EXPECT_EQ(d.findChild<QLineEdit*>("mesto")->text(), "Mesto") << c.what;
            auto st = f.db().query(stored);
            st.executeStep();
            EXPECT_EQ(st.getColumn(0).getInt(), 0) << c.what;
            // With writes allowed again the same OK stores the record and accepts the dialog.
            ok->click(); // writable again: stored
            return d.result();
        });
        c.open();
        // An empty script queue shows that the handler really opened a dialog and ran the
        // callback.
        EXPECT_TRUE(f.ui.dialogs.empty()) << c.what;
        auto st = f.db().query(stored);
        st.executeStep();
        EXPECT_EQ(st.getColumn(0).getInt(), 1) << c.what;
        QStringList names;
        for (int i = 0; i < c.list->topLevelItemCount(); ++i)
            names << c.list->topLevelItem(i)->text(1);
        EXPECT_TRUE(names.contains(typed)) << c.what;
    }
    // Each table ends with its seeded row plus one new one; the corrections only renamed rows, so
    // the counts stay at 2.
    EXPECT_EQ(count(f.db(), "firme"), 2);
    EXPECT_EQ(count(f.db(), "radnje"), 2);
    EXPECT_EQ(count(f.db(), "banke"), 2);
}

TEST(Dialogs, EnterInAFieldMovesOn) {
    ScriptedUi ui;
    // The dialog is built on its own with a ScriptedUi, outside the main window, so any message it
    // raised would land in ui.shown.
    dialogs::TAddBanke dlg(ui);
    dlg.show();
    // The dialog is shown and activated so that focus changes take effect and focusWidget reports
    // the moved focus.
    dlg.activateWindow();
    dlg.naziv->setFocus();
    QKeyEvent e(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QCoreApplication::sendEvent(dlg.naziv, &e);
    EXPECT_TRUE(e.isAccepted());
    EXPECT_TRUE(dlg.isVisible()); // Enter did not close the dialog
    EXPECT_TRUE(ui.shown.empty());
    // Return in naziv is accepted and moves focus to mesto instead of pressing the default button.
    EXPECT_EQ(dlg.focusWidget(), dlg.mesto);
}

TEST(Deletion, EveryDeleteAsksProveraWithYesNoAndTheWarningIcon) {
    MainWindowFixture f;
    auto& w = f.w();
    const int firm = seedFirm(f.db(), "F");
    seedUnit(f.db(), firm, "R");
    const int bank = seedBank(f.db(), "B");
    // Every list gets a selection before the loop, so each delete handler gets past its
    // nothing-selected check and asks.
    seedCheque(f.db(), {.idFirme = firm, .idBanke = bank, .dospece = QDate::currentDate()});
    w.LoadFirmList();
    select(w.ListaFirme, 0);
    select(w.ListaJedinice, 0);
    w.LoadBankList();
    select(w.ListaBanke, 0);
    w.LoadChequeFilters();
    // The cheque delete acts on the selected rows of ListaCekovi, so all of them are selected.
    w.ListaCekovi->selectAll();

    struct Case {
        const char* what;
        std::function<void()> run;
    };
    for (const Case& c : {Case{"firm", [&] { w.BitBtn2Click(); }}, Case{"unit", [&] { w.BitBtn5Click(); }},
                          Case{"bank", [&] { w.BitBtn8Click(); }}, Case{"cheque", [&] { w.BitBtn11Click(); }}}) {
        f.ui.clear();
        // Each case answers No, so exactly one question must be recorded and nothing deleted.
        f.ui.answers = {QMessageBox::No};
        c.run();
        ASSERT_EQ(f.ui.shown.size(), 1u) << c.what;
        const auto& asked = f.ui.last();
        EXPECT_EQ(asked.kind, QStringLiteral("ask")) << c.what;
        EXPECT_EQ(asked.caption, QStringLiteral("Provera")) << c.what;
        EXPECT_EQ(asked.text, QStringLiteral("Sigurno želite obrisati selektovanu stavku?")) << c.what;
        // Every delete asks with Yes and No buttons and the warning icon, checked case by case.
        EXPECT_EQ(asked.buttons, QMessageBox::Yes | QMessageBox::No) << c.what;
        EXPECT_EQ(asked.icon, QMessageBox::Warning) << c.what;
    }
    // Answered No: nothing was deleted.
    EXPECT_EQ(count(f.db(), "firme"), 1);
    // The counts after the loop show that no No answer let a delete through, the cheque included.
    EXPECT_EQ(count(f.db(), "radnje"), 1);
    EXPECT_EQ(count(f.db(), "banke"), 1);
    EXPECT_EQ(count(f.db(), "cekovi"), 1);
}
