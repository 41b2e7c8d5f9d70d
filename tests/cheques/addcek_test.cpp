// The cheque dialog on its own.
#include "dialogs/addcek.h"
#include "app/cekovimodel.h"
#include "app/pocetna.h"
#include "dialogs/findobj.h"
#include "store/format.h"
#include "support/fixture.h"
#include "support/seed.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>
#include <iostream>

using namespace testing_support;
using dialogs::TAddCek;

namespace {

// Fixture for one dialog: a temporary register, a scripted UI, two firms, one unit of the first
// firm and one bank, and the dialog itself. Members are initialised in declaration order, so the
// database opens after the temporary app exists and the seeds run before the constructor body
// builds the dialog over that data.
struct Dialog {
    TempApp app;
    store::Database db{app.dir().database()};
    ScriptedUi ui;
    int firm1 = seedFirm(db, "Prva");
    int firm2 = seedFirm(db, "Druga");
    int unit1 = seedUnit(db, firm1, "Radnja 1", "R1");
    int bank1 = seedBank(db, "Banka 160", "908-16001-87");
    std::unique_ptr<TAddCek> dlg;

    // With default Settings the account check is off, as AccountCheckOnlyWithTheOption shows, and
    // the OK check uses the 500.00 to 5,000.00 range the warnings in these tests quote.
    explicit Dialog(TAddCek::Settings s = {}) {
        dlg = std::make_unique<TAddCek>(db, ui, s);
        // Each list starts with "<sve>" under id -1. The tests treat index 0 as no choice and
        // expect the OK check to refuse it.
        std::vector<reg::ComboEntry> firms{{"<sve>", -1}, {"Prva", firm1}, {"Druga", firm2}};
        std::vector<reg::ComboEntry> banks{{"<sve>", -1}, {"Banka 160", bank1}};
        dlg->setEntries(firms, banks);
        // The date given here is the one both date fields later show, 16.12.2026. The -1 is read
        // as no remembered firm.
        dlg->preselectNew(-1, 1, false, QDate(2026, 12, 16));
    }
    // Puts a passing value in every field the OK check examines: the first real firm and bank,
    // 1000 inside the 500 to 5000 range, and a non-empty serial and account. A test can then spoil
    // exactly one of them.
    void fillValid() {
        dlg->cbFirma->setCurrentIndex(1);
        dlg->cbBanke->setCurrentIndex(1);
        dlg->iznos->setValue(1000);
        dlg->ser_br->setText("S");
        dlg->br_rn->setText("R");
    }
    // Key clicks and QApplication::focusWidget only follow the dialog once it is shown and is the
    // active window, so every keyboard test calls this first.
    void open() {
        dlg->show();
        QApplication::setActiveWindow(dlg.get());
    }
};

// The keyboard of the person at the dialog: every key goes to the control that has the focus,
// and is counted.
struct Keyboard {
    // keys counts every key sent. Each key is also counted in exactly one of characters, enters or
    // other, so keys always equals their sum.
    int keys = 0, characters = 0, enters = 0, other = 0;

    // When no control has the focus, the test is failed but carries on. The null return makes the
    // caller skip the click while still counting the key.
    static QWidget* focus() {
        QWidget* w = QApplication::focusWidget();
        if (!w)
            ADD_FAILURE() << "no control has the focus";
        return w;
    }
    // Each character goes to whatever control holds the focus at that moment, so focus moves made
    // by the dialog between characters are followed. Only Latin-1 text can be sent this way,
    // because of toLatin1.
    void type(const QString& text) {
        for (const QChar c : text) {
            if (QWidget* w = focus())
                QTest::keyClick(w, c.toLatin1());
            ++keys;
            ++characters;
        }
    }
    // Return is the key the dialog is expected to treat as move-to-next-field, or as press when a
    // button has the focus.
    void enter() {
        if (QWidget* w = focus())
            QTest::keyClick(w, Qt::Key_Return);
        ++keys;
        ++enters;
    }
    // Keys that are neither characters nor Return, such as Tab or Space on the repeat box, are
    // counted under other so the series test can tell them apart.
    void key(Qt::Key k, Qt::KeyboardModifiers m = Qt::NoModifier) {
        if (QWidget* w = focus())
            QTest::keyClick(w, k, m);
        ++keys;
        ++other;
    }
};

// For a combo box this is its current text, and for a spin or date box the formatted text, such as
// "900.00". Any other widget passed here is taken to be a line edit.
QString shown(QWidget* w) { // the text a field shows
    if (auto* c = qobject_cast<QComboBox*>(w))
        return c->currentText();
    if (auto* s = qobject_cast<QAbstractSpinBox*>(w))
        return s->text();
    return qobject_cast<QLineEdit*>(w)->text();
}

// Combo boxes and line edits expose their editor directly. Spin and date boxes are reached through
// their child line edit.
QString selected(QWidget* w) { // the selected part of a field's text
    if (auto* c = qobject_cast<QComboBox*>(w))
        return c->lineEdit()->selectedText();
    if (auto* e = qobject_cast<QLineEdit*>(w))
        return e->selectedText();
    return w->findChild<QLineEdit*>()->selectedText();
}

} // namespace

TEST(AddCek, TypedFirmSelectsOrLeavesNoSelection) {
    Dialog d;
    auto* cb = d.dlg->cbFirma;
    // No remembered firm (-1) is the "<sve>" entry, which the dialog counts as no choice.
    EXPECT_EQ(TAddCek::selectedIndex(cb), 0);
    // With no firm chosen, the unit list holds only "<sve>".
    EXPECT_EQ(d.dlg->cbJedinica->count(), 1);

    // A typed name is matched regardless of letter case and selects that firm. Its units are then
    // loaded: "<sve>" plus "Radnja 1" gives a count of 2.
    cb->setEditText("prva"); // an entry's name, in other letters' case
    EXPECT_EQ(TAddCek::selectedId(cb), d.firm1);
    EXPECT_TRUE(d.dlg->cbJedinica->isEnabled());
    EXPECT_EQ(d.dlg->cbJedinica->count(), 2);

    // A name that matches no entry leaves no index selected and disables the unit list.
    cb->setEditText("Nepostojeća");
    EXPECT_EQ(TAddCek::selectedIndex(cb), -1);
    EXPECT_FALSE(d.dlg->cbJedinica->isEnabled());
    // OK with no firm shows one warning and leaves the dialog unaccepted.
    d.dlg->BitBtn1Click();
    EXPECT_EQ(d.ui.texts("warning"), QStringList({"Niste izabrali firmu!"}));
    EXPECT_EQ(d.dlg->result(), QDialog::Rejected);

    // "<sve>" chosen by hand: the unit list is enabled and holds only "<sve>".
    cb->setCurrentIndex(0);
    EXPECT_TRUE(d.dlg->cbJedinica->isEnabled());
    EXPECT_EQ(d.dlg->cbJedinica->count(), 1);
    // A unit left at "<sve>" is written out as id -1.
    EXPECT_EQ(d.dlg->values().id_radnje, -1);
}

TEST(AddCek, OkChecksPutTheFocusOnTheFailingField) {
    Dialog d;
    // The dialog has to be shown and active, otherwise focusWidget would not report where the
    // failing check puts the focus.
    d.dlg->show();
    QApplication::setActiveWindow(d.dlg.get());
    d.fillValid();
    struct Case {
        std::function<void(TAddCek&)> spoil;
        QString message;
    };
    // The cases follow the order of the OK checks after the firm. Each spoils one field of an
    // otherwise valid entry, so that field's check is the first to fail.
    const Case cases[] = {
        {[](TAddCek& t) { t.cbBanke->setCurrentIndex(0); }, "Niste izabrali banku!"},
        {[](TAddCek& t) { t.iznos->setValue(5000.01); },
         "Iznos čeka mora biti u opsegu od 500.00 do 5,000.00!"},
        {[](TAddCek& t) { t.ser_br->clear(); }, "Niste uneli serijski broj čeka!!"},
        {[](TAddCek& t) { t.br_rn->clear(); }, "Niste uneli broj računa čeka!!"},
    };
    // This list is parallel to cases: focus[i] is the control the i-th refusal must focus.
    const std::vector<QWidget*> focus{d.dlg->cbBanke, d.dlg->iznos, d.dlg->ser_br, d.dlg->br_rn};
    for (size_t i = 0; i < std::size(cases); ++i) {
        // Refilling first undoes the previous case's spoil, so only the current field can fail.
        d.fillValid();
        // Moving the focus away first means the focus seen afterwards can only have been set by
        // the failing check.
        d.dlg->BitBtn2->setFocus();
        cases[i].spoil(*d.dlg);
        // Clearing the recorded messages makes each case see only its own warning.
        d.ui.clear();
        d.dlg->BitBtn1Click();
        EXPECT_EQ(d.ui.texts("warning"), QStringList({cases[i].message})) << i;
        EXPECT_EQ(d.dlg->focusWidget(), focus[i]) << i;
    }
    d.fillValid();
    d.dlg->BitBtn1Click();
    EXPECT_EQ(d.dlg->result(), QDialog::Accepted);
    const reg::TCekovi v = d.dlg->values();
    EXPECT_EQ(v.id_firme, d.firm1);
    EXPECT_EQ(v.id_banke, d.bank1);
    // No unit was chosen, so the saved cheque carries -1.
    EXPECT_EQ(v.id_radnje, -1);
    // The due date is the one preselectNew gave.
    EXPECT_EQ(store::formatDate(v.d_dospeca), "16.12.2026.");
}

TEST(AddCek, EnterMovesToTheNextControl) {
    Dialog d;
    d.dlg->show();
    QApplication::setActiveWindow(d.dlg.get());
    d.dlg->ser_br->setFocus();
    // Enter in the serial field only moves the focus on. It must not accept the dialog.
    QTest::keyClick(d.dlg->ser_br, Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), d.dlg->br_rn);
    EXPECT_EQ(d.dlg->result(), QDialog::Rejected);
}

TEST(AddCek, AccountCheckOnlyWithTheOption) {
    {
        // This inner scope destroys the first fixture and its temporary register before the second
        // is made.
        Dialog d; // option off: kept as typed
        d.dlg->br_rn->setText("12345");
        d.dlg->br_rnExit();
        EXPECT_EQ(d.dlg->br_rn->text(), "12345");
    }
    // The account check is on, with the same 500 to 5000 limits.
    Dialog d({true, 500, 5000});
    d.dlg->br_rn->setText("160-123456-54");
    // While the bank is still "<sve>", there is no bank to compare against, so the account is
    // cleared and no message is shown.
    d.dlg->br_rnExit(); // "<sve>": emptied without a message
    EXPECT_EQ(d.dlg->br_rn->text(), "");
    EXPECT_TRUE(d.ui.shown.empty());

    d.dlg->cbBanke->setCurrentIndex(1);
    d.dlg->br_rn->setText("160-123456-54");
    d.dlg->br_rnExit();
    // The middle part is padded with zeros to 13 digits: "123456" gains seven leading zeros and
    // becomes "0000000123456". The 160 and 54 ends are kept.
    EXPECT_EQ(d.dlg->br_rn->text(), "160-0000000123456-54");
    // The leading 205 does not fit the chosen bank, the one seeded with 908-16001-87, which the
    // 160 account above did fit. The field is emptied and one error box is shown.
    d.dlg->br_rn->setText("205-1-85");
    d.dlg->br_rnExit();
    EXPECT_EQ(d.dlg->br_rn->text(), "");
    ASSERT_EQ(d.ui.shown.size(), 1u);
    EXPECT_EQ(d.ui.last().kind, "error");
    EXPECT_EQ(d.ui.last().caption, "Greška");
    EXPECT_EQ(d.ui.last().text, "Uneti račun ne pripada izabranoj banci!");
}

TEST(AddCek, SearchButtons) {
    Dialog d;
    // The scripted UI hands each modal dialog it opens to the next queued handler. The handler's
    // return value becomes that dialog's result.
    d.ui.dialogs.push_back([&](QDialog& q) {
        auto& find = dynamic_cast<dialogs::TFindObj&>(q);
        EXPECT_EQ(find.windowTitle(), "PRETAGA FIRMI");
        find.selectId(d.firm1);
        find.BitBtn1Click();
        return find.result();
    });
    // The firm search returns Accepted with firm1 selected, so the firm list takes firm1 and
    // reloads its units.
    d.dlg->SpeedButton2Click();
    EXPECT_EQ(TAddCek::selectedId(d.dlg->cbFirma), d.firm1);
    EXPECT_EQ(d.dlg->cbJedinica->count(), 2); // the picked firm's units, "<sve>" selected
    EXPECT_EQ(d.dlg->cbJedinica->currentIndex(), 0);

    // This handler selects a bank but returns Rejected. The dialog must ignore the selection and
    // keep the bank at "<sve>".
    d.ui.dialogs.push_back([&](QDialog& q) { // cancelled: nothing changes
        auto& find = dynamic_cast<dialogs::TFindObj&>(q);
        EXPECT_EQ(find.windowTitle(), "PRETAGA BANAKA");
        find.selectId(d.bank1);
        return int(QDialog::Rejected);
    });
    d.dlg->SpeedButton4Click();
    EXPECT_EQ(d.dlg->cbBanke->currentIndex(), 0);
}

TEST(AddCek, TheSecondOfTwoEntriesWithTheSameNameStaysChosen) {
    // Two shops of one name, one bank listed in two places: the entry picked is the one stored.
    TempApp app;
    store::Database db{app.dir().database()};
    ScriptedUi ui;
    const int f1 = seedFirm(db, "Prodavnica");
    const int f2 = seedFirm(db, "Prodavnica");
    seedUnit(db, f2, "Radnja", "A");
    // The second firm has two units of the same name. Unit "B" is at index 2 of the unit list,
    // after "<sve>" and "A".
    const int u2 = seedUnit(db, f2, "Radnja", "B");
    const int b1 = seedBank(db, "Banka", "160-1-1");
    const int b2 = seedBank(db, "Banka", "205-1-1");
    TAddCek dlg(db, ui, {});
    dlg.setEntries({{"<sve>", -1}, {"Prodavnica", f1}, {"Prodavnica", f2}},
                   {{"<sve>", -1}, {"Banka", b1}, {"Banka", b2}});
    dlg.preselectNew(-1, -1, false, QDate(2026, 12, 16));

    // Choosing by index must keep the second of two same-named entries. A lookup by name would
    // land on the first one.
    dlg.cbFirma->setCurrentIndex(2);
    ASSERT_EQ(dlg.cbJedinica->count(), 3); // the units of the second firm
    dlg.cbJedinica->setCurrentIndex(2);
    dlg.cbBanke->setCurrentIndex(2);
    const reg::TCekovi v = dlg.values();
    EXPECT_EQ(v.id_firme, f2);
    EXPECT_EQ(v.id_radnje, u2);
    EXPECT_EQ(v.id_banke, b2);

    // Typing a name still selects the first entry of that name.
    dlg.cbBanke->setEditText("");
    // A name typed over the list still resolves to the first matching entry, b1, not to the b2
    // chosen above.
    dlg.cbBanke->setEditText("banka");
    EXPECT_EQ(TAddCek::selectedId(dlg.cbBanke), b1);
}

TEST(AddCek, AmountTypedWithAPointOrTheKeypad) {
    // "850.5" is 850,50 and not 8.505,00; the keypad's decimal key types the comma.
    const QLocale sr(QLocale::Serbian, QLocale::LatinScript, QLocale::Serbia);
    const std::pair<std::vector<std::pair<QString, bool>>, double> cases[] = {
        {{{"850.5", false}}, 850.50},
        {{{"850.50", false}}, 850.50},
        {{{"1.234", false}}, 1234.00},
        {{{"1.234,5", false}}, 1234.50},
        {{{"850", false}, {".", true}, {"5", false}}, 850.50}, // the keypad's key, whatever it gives
        {{{"850", false}, {",", true}, {"75", false}}, 850.75},
    };
    // Each case gets a fresh dialog, so no earlier value is left in the amount field.
    for (const auto& [keys, want] : cases) {
        Dialog d;
        d.dlg->show();
        QApplication::setActiveWindow(d.dlg.get());
        auto* field = d.dlg->iznos;
        field->setLocale(sr);
        field->setFocus();
        // Selecting all first makes the typed text replace the 0.00 shown instead of being added
        // to it.
        field->selectAll();
        QString typed;
        for (const auto& [text, keypad] : keys) {
            typed += text;
            if (keypad)
                QTest::keyClick(field, text == "." ? Qt::Key_Period : Qt::Key_Comma, Qt::KeypadModifier);
            else
                QTest::keyClicks(field, text);
        }
        // Return commits the typed text, which value() then reports.
        QTest::keyClick(field, Qt::Key_Return);
        EXPECT_DOUBLE_EQ(field->value(), want) << typed.toStdString();
    }
}

TEST(AddCek, EnterOnAFocusedButtonPressesIt) {
    // OK checks its fields in their order, the focus goes to the failing one.
    Dialog d;
    d.open();
    // The tab reason stands for a button reached by the keyboard. Return on a focused button
    // presses it, and the press runs the OK check.
    d.dlg->BitBtn1->setFocus(Qt::TabFocusReason);
    QTest::keyClick(d.dlg->BitBtn1, Qt::Key_Return);
    EXPECT_EQ(d.ui.texts("warning"), QStringList({"Niste izabrali firmu!"}));
    EXPECT_EQ(QApplication::focusWidget(), d.dlg->cbFirma);
    d.dlg->cbFirma->setCurrentIndex(1);
    d.dlg->BitBtn1->setFocus(Qt::TabFocusReason);
    QTest::keyClick(d.dlg->BitBtn1, Qt::Key_Enter); // the keypad's Enter as well
    // The recorded messages are not cleared between presses, so the second refusal appears after
    // the first.
    EXPECT_EQ(d.ui.texts("warning"), QStringList({"Niste izabrali firmu!", "Niste izabrali banku!"}));
    EXPECT_EQ(QApplication::focusWidget(), d.dlg->cbBanke);
    d.fillValid();
    d.dlg->BitBtn1->setFocus(Qt::TabFocusReason);
    QTest::keyClick(d.dlg->BitBtn1, Qt::Key_Return);
    EXPECT_EQ(d.dlg->result(), QDialog::Accepted);
    // An accepted dialog is hidden.
    EXPECT_FALSE(d.dlg->isVisible());

    // "Zatvori" closes without OK.
    Dialog z;
    z.open();
    z.fillValid();
    // The spy counts emissions of rejected, so one press of Zatvori must give exactly one.
    QSignalSpy rejected(z.dlg.get(), &QDialog::rejected);
    z.dlg->BitBtn2->setFocus(Qt::TabFocusReason);
    QTest::keyClick(z.dlg->BitBtn2, Qt::Key_Return);
    EXPECT_EQ(rejected.count(), 1);
    EXPECT_FALSE(z.dlg->isVisible());
    EXPECT_TRUE(z.ui.shown.empty());
}

TEST(AddCek, EnterOnTheRepeatBoxMovesOnAndTheLastFieldReachesOk) {
    // Neither button is the dialog's default: Enter on the repeat box presses nothing, it moves
    // on to OK; Enter in the account field passes over the box to OK.
    Dialog d;
    d.open();
    d.fillValid();
    d.dlg->pPonovo->setFocus(Qt::TabFocusReason);
    // Return on the repeat box moves on to OK. It neither ticks the box nor closes the dialog.
    QTest::keyClick(d.dlg->pPonovo, Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), d.dlg->BitBtn1);
    EXPECT_TRUE(d.dlg->isVisible());
    EXPECT_FALSE(d.dlg->pPonovo->isChecked());
    d.dlg->br_rn->setFocus(Qt::TabFocusReason);
    QTest::keyClick(d.dlg->br_rn, Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), d.dlg->BitBtn1);
    EXPECT_TRUE(d.dlg->isVisible());
    // Tab still stops at the box.
    d.dlg->br_rn->setFocus(Qt::TabFocusReason);
    // Only Tab stops on the repeat box. Return from the account field skipped it above.
    QTest::keyClick(d.dlg->br_rn, Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), d.dlg->pPonovo);
}

TEST(AddCek, AFieldReachedByTheKeyboardIsRetypedNotAppendedTo) {
    Dialog d;
    // The serial and account are filled in advance, so the Tab cases below start from fields that
    // already hold text.
    d.dlg->ser_br->setText("S-1");
    d.dlg->br_rn->setText("160-1-1");
    d.open();
    // The dialog opens on the firm, "<sve>": typing replaces it.
    ASSERT_EQ(QApplication::focusWidget(), d.dlg->cbFirma);
    Keyboard k;
    // "Pr" is completed to "Prva" and selects it.
    k.type("Pr");
    EXPECT_EQ(d.dlg->cbFirma->currentText(), "Prva");
    EXPECT_EQ(TAddCek::selectedId(d.dlg->cbFirma), d.firm1);
    k.enter(); // the unit, "<sve>"
    k.type("Ra");
    EXPECT_EQ(TAddCek::selectedId(d.dlg->cbJedinica), d.unit1);
    k.enter(); // the bank, "<sve>"
    k.type("Ba");
    EXPECT_EQ(TAddCek::selectedId(d.dlg->cbBanke), d.bank1);
    // Because the amount's 0.00 is selected on arrival, typing 850 replaces it.
    k.enter(); // the amount, 0.00
    k.type("850");
    k.enter();
    EXPECT_DOUBLE_EQ(d.dlg->iznos->value(), 850);

    // Tab and Shift+Tab: every text field they reach shows its text selected.
    struct Case {
        QWidget* from;
        Qt::KeyboardModifiers modifiers;
        QWidget* to;
        const char* typed;
        const char* expected;
    };
    // Each case starts in one field, tabs forward or back to a neighbour, and types over it. "900"
    // shows as "900.00" once Enter commits it, and "<s" is completed to "<sve>".
    const Case cases[] = {
        {d.dlg->dPrijema, Qt::ShiftModifier, d.dlg->iznos, "900", "900.00"},
        {d.dlg->br_rn, Qt::ShiftModifier, d.dlg->ser_br, "S-2", "S-2"},
        {d.dlg->ser_br, Qt::NoModifier, d.dlg->br_rn, "205-2-2", "205-2-2"},
        {d.dlg->cbBanke, Qt::ShiftModifier, d.dlg->cbJedinica, "<s", "<sve>"},
        {d.dlg->cbJedinica, Qt::ShiftModifier, d.dlg->cbFirma, "Dr", "Druga"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        // Mouse focus on the starting field is used so that only the Tab arrival is tested for
        // selecting the text.
        c.from->setFocus(Qt::MouseFocusReason); // the place the person starts from
        QTest::keyClick(c.from, Qt::Key_Tab, c.modifiers);
        ASSERT_EQ(QApplication::focusWidget(), c.to);
        // The whole text is selected on arrival, so typing replaces it.
        EXPECT_EQ(selected(c.to), shown(c.to));
        k.type(QString::fromLatin1(c.typed));
        k.enter();
        EXPECT_EQ(shown(c.to), QString::fromLatin1(c.expected));
    }
}

TEST(AddCek, TabAndShiftTabLeaveTheDateFields) {
    Dialog d;
    d.open();
    d.dlg->dDospeca->setFocus(Qt::TabFocusReason);
    // Shift+Tab leaves the date field for the previous control instead of stepping between the
    // parts of the date.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, Qt::ShiftModifier);
    EXPECT_EQ(QApplication::focusWidget(), d.dlg->dPrijema);
    // Backtab with Shift, the other form Shift+Tab can arrive in, also goes back one control.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(QApplication::focusWidget(), d.dlg->iznos);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), d.dlg->dPrijema);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), d.dlg->dDospeca);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), d.dlg->ser_br);
    // Nothing of the dates changed on the way.
    EXPECT_EQ(d.dlg->dPrijema->date(), QDate(2026, 12, 16));
    EXPECT_EQ(d.dlg->dDospeca->date(), QDate(2026, 12, 16));
}

TEST(AddCek, ARefusedFieldIsRetypedNotAppendedTo) {
    // After a refused OK the failing field shows its text selected: what is typed replaces it.
    struct Case {
        const char* message;
        std::function<void(TAddCek&)> spoil;
        std::function<QWidget*(TAddCek&)> field;
        const char* typed;
        const char* expected;
    };
    const Case cases[] = {
        {"Niste izabrali firmu!", [](TAddCek& t) { t.cbFirma->setEditText("Prvaa"); },
         [](TAddCek& t) -> QWidget* { return t.cbFirma; }, "Dr", "Druga"},
        {"Niste izabrali banku!", [](TAddCek& t) { t.cbBanke->setEditText("Bnka"); },
         [](TAddCek& t) -> QWidget* { return t.cbBanke; }, "Ba", "Banka 160"},
        {"Iznos čeka mora biti u opsegu od 500.00 do 5,000.00!",
         [](TAddCek& t) { t.iznos->setValue(8505.85); }, [](TAddCek& t) -> QWidget* { return t.iznos; },
         "850", "850"},
        {"Iznos čeka mora biti veći od nule!", [](TAddCek& t) { t.iznos->setValue(-20); },
         [](TAddCek& t) -> QWidget* { return t.iznos; }, "20", "20"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        // Each case needs a fresh dialog so the refusals and typed text do not carry over.
        Dialog d;
        d.open();
        d.fillValid();
        c.spoil(*d.dlg);
        // OK is pressed from the keyboard, as a person would do it, so the focus that the refusal
        // sets is the one the person sees.
        d.dlg->BitBtn1->setFocus(Qt::TabFocusReason);
        QTest::keyClick(d.dlg->BitBtn1, Qt::Key_Return);
        EXPECT_EQ(d.ui.texts("warning"), QStringList({QString::fromUtf8(c.message)}));
        QWidget* field = c.field(*d.dlg);
        ASSERT_EQ(QApplication::focusWidget(), field);
        // After the refusal, the failing field's whole text is selected.
        EXPECT_EQ(selected(field), shown(field));
        Keyboard k;
        k.type(QString::fromLatin1(c.typed));
        // No Enter follows the typing, so the amount still shows the raw "850" rather than its
        // formatted form.
        EXPECT_EQ(shown(field), QString::fromLatin1(c.expected));
    }
}

TEST(AddCek, TypedSeriesOfThreeChequesTakesOnlyItsCharactersAndEnters) {
    // A series typed at the keyboard through the main window's dialog. The first cheque chooses
    // the firm and the unit and ticks the repeat box; the next ones start on the bank and take
    // no key beyond their characters, an Enter per field and the Enter on OK.
    MainWindowFixture f;
    app::TPocetna& w = f.w();
    store::Database& db = f.db();
    const int prva = seedFirm(db, "Prva");
    seedFirm(db, "Druga");
    const int radnja = seedUnit(db, prva, "Radnja 1", "R1");
    seedUnit(db, prva, "Magacin", "M");
    const int komercijalna = seedBank(db, "Komercijalna banka", "908-20501-70");
    const int intesa = seedBank(db, "Intesa", "908-16001-87");
    const int raiffeisen = seedBank(db, "Raiffeisen", "908-26501-35");
    seedBank(db, "Poštanska štedionica", "908-20001-36");
    // The bank check is off, so the accounts are kept exactly as typed.
    w.ProveraBanke->setChecked(false);
    // With no remembered firm, unit or repeat, the first dialog opens on the firm field with the
    // repeat box clear.
    w.IdFirmeDef = -1;
    w.IdJediniceDef = -1;
    w.pPonovoDef = false;
    w.LoadChequeFilters();

    struct Cheque {
        const char *bank, *amount, *due, *serial, *account;
        int idBanke;
        double iznos;
        QDate dospece;
    };
    // The due dates are typed in three forms: eight digits with no points, short day.month.year,
    // and full day.month.year. Each is expected to give the date in dospece.
    const Cheque series[] = {
        {"Ko", "1250.50", "15032027", "AB1234567", "160-123456-54", komercijalna, 1250.50, {2027, 3, 15}},
        {"In", "980", "1.4.27", "AB1234568", "205-9876543-21", intesa, 980, {2027, 4, 1}},
        {"Ra", "4999.99", "30.04.2027", "AB1234569", "265-1111111-11", raiffeisen, 4999.99, {2027, 4, 30}},
    };
    std::vector<Keyboard> counted;
    // Three handlers are queued, one per dialog. By the comment at BitBtn10Click, a fourth dialog
    // finds no handler and is closed.
    for (int i = 0; i < 3; ++i)
        f.ui.dialogs.push_back([&, i](QDialog& q) {
            auto& dlg = dynamic_cast<TAddCek&>(q);
            dlg.show();
            QApplication::setActiveWindow(&dlg);
            const Cheque& c = series[i];
            Keyboard k;
            if (i == 0) { // the firm and unit are chosen once
                EXPECT_EQ(QApplication::focusWidget(), dlg.cbFirma);
                k.type("Pr");
                k.enter();
                k.type("Ra");
                k.enter();
            }
            EXPECT_EQ(QApplication::focusWidget(), dlg.cbBanke);
            k.type(QString::fromLatin1(c.bank));
            k.enter();
            k.type(QString::fromLatin1(c.amount));
            k.enter();
            // Enter alone on the received date keeps its preset value, which the check below
            // expects to be today.
            k.enter(); // received today
            k.type(QString::fromLatin1(c.due));
            k.enter();
            k.type(QString::fromLatin1(c.serial));
            k.enter();
            k.type(QString::fromLatin1(c.account));
            // The repeat box is ticked once, on the first cheque. The later dialogs are expected
            // to open on the bank with the firm and unit already kept.
            if (i == 0) { // the repeat box, once for the series
                k.key(Qt::Key_Tab);
                k.key(Qt::Key_Space);
            }
            // On the first cheque this Enter comes from the repeat box, on the others from the
            // account field. Either way it must reach OK.
            k.enter();
            EXPECT_EQ(QApplication::focusWidget(), dlg.BitBtn1);
            k.enter(); // OK
            counted.push_back(k);
            return dlg.result();
        });
    w.BitBtn10Click(); // the fourth dialog is closed
    EXPECT_TRUE(f.ui.texts("warning").isEmpty()) << f.ui.texts("warning").join('|').toStdString();
    ASSERT_EQ(counted.size(), 3u);
    for (int i = 1; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(counted[i].other, 0);
        // The seven Enters are bank, amount, received, due, serial, account and OK. The first
        // cheque adds two for the firm and unit, which gives 9.
        EXPECT_EQ(counted[i].enters, 7); // six fields and OK
        // No other keys were used, so every key is either a character or one of the seven Enters.
        EXPECT_EQ(counted[i].keys, counted[i].characters + 7);
    }
    EXPECT_EQ(counted[0].enters, 9);
    EXPECT_EQ(counted[0].other, 2); // Tab and Space to tick the repeat box
    std::cout << "keys a cheque of the series: " << counted[1].keys << " (" << counted[1].characters
              << " characters, " << counted[1].enters << " Enter), " << counted[2].keys
              << "; the first: " << counted[0].keys << '\n';

    const auto& model = *w.ListaCekoviModel;
    ASSERT_EQ(model.rowCount(), 3);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const reg::TCekovi v = model.cheque(i);
        EXPECT_EQ(v.id_firme, prva);
        // The unit chosen in the first dialog stays on all three cheques.
        EXPECT_EQ(v.id_radnje, radnja);
        EXPECT_EQ(v.id_banke, series[i].idBanke);
        EXPECT_DOUBLE_EQ(v.iznos, series[i].iznos);
        EXPECT_EQ(store::toQDate(v.d_prijema), QDate::currentDate());
        EXPECT_EQ(store::toQDate(v.d_dospeca), series[i].dospece);
        EXPECT_EQ(v.ser_br, QString::fromLatin1(series[i].serial));
        EXPECT_EQ(v.br_rn, QString::fromLatin1(series[i].account));
    }
}
