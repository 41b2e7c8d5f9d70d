// The keyboard in the register's dialogs: Enter on a focused button presses it, and a field
// reached from the keyboard or first in a dialog just opened shows its text selected.
#include "dialogs/addbanke.h"
#include "dialogs/addfirme.h"
#include "dialogs/addspec.h"
#include "dialogs/findobj.h"
#include "dialogs/istorija.h"
#include "dialogs/odluka.h"
#include "dialogs/periodpovrata.h"
#include "dialogs/povrat.h"
#include "support/scriptedui.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

using testing_support::ScriptedUi;

namespace {

void open(QDialog& d) {
    d.show();
    QApplication::setActiveWindow(&d);
}

// Every push and tool button of a dialog that the keyboard reaches.
std::vector<QAbstractButton*> buttons(QDialog& d) {
    std::vector<QAbstractButton*> out;
    for (QAbstractButton* b : d.findChildren<QAbstractButton*>())
        if ((qobject_cast<QPushButton*>(b) || qobject_cast<QToolButton*>(b)) &&
            (b->focusPolicy() & Qt::TabFocus))
            out.push_back(b);
    return out;
}

struct Form {
    const char* name;
    std::function<std::unique_ptr<QDialog>(ScriptedUi&)> make;
};

const Form forms[] = {
    {"TAddFirme", [](ScriptedUi& ui) { return std::make_unique<dialogs::TAddFirme>(ui); }},
    {"TAddFirme jedinica",
     [](ScriptedUi& ui) {
         auto d = std::make_unique<dialogs::TAddFirme>(ui);
         d->setUnitMode();
         return d;
     }},
    {"TAddBanke", [](ScriptedUi& ui) { return std::make_unique<dialogs::TAddBanke>(ui); }},
    {"TAddSpec",
     [](ScriptedUi& ui) {
         auto d = std::make_unique<dialogs::TAddSpec>(ui);
         d->prepare({{"<sve>", -1}, {"Prva", 1}}, {{"<sve>", -1}, {"Banka", 1}}, 1, -1, QDate(2026, 12, 16));
         return d;
     }},
    {"TFindObj", [](ScriptedUi&) { return std::make_unique<dialogs::TFindObj>(); }},
    {"TPovrat", [](ScriptedUi&) { return std::make_unique<dialogs::TPovrat>(); }},
    {"TOdluka", [](ScriptedUi&) { return std::make_unique<dialogs::TOdluka>(); }},
    {"TPeriodPovrata", [](ScriptedUi&) { return std::make_unique<dialogs::TPeriodPovrata>(); }},
    {"TIstorija", [](ScriptedUi&) { return std::make_unique<dialogs::TIstorija>(); }},
};

} // namespace

TEST(FormKeys, EnterOnAFocusedButtonPressesIt) {
    int pressed = 0;
    for (const Form& form : forms) {
        ScriptedUi probeUi;
        const size_t count = buttons(*form.make(probeUi)).size();
        ASSERT_GT(count, 0u) << form.name;
        for (size_t i = 0; i < count; ++i) {
            ScriptedUi ui;
            std::unique_ptr<QDialog> d = form.make(ui);
            QAbstractButton* b = buttons(*d)[i];
            SCOPED_TRACE(std::string(form.name) + " " + b->objectName().toStdString() + " " +
                         b->text().toStdString());
            if (!b->isEnabled())
                continue;
            open(*d);
            QSignalSpy clicked(b, &QAbstractButton::clicked);
            b->setFocus(Qt::TabFocusReason);
            ASSERT_TRUE(b->hasFocus());
            QTest::keyClick(b, i % 2 ? Qt::Key_Enter : Qt::Key_Return);
            EXPECT_EQ(clicked.count(), 1);
            pressed += clicked.count();
        }
    }
    EXPECT_GE(pressed, 20);
}

TEST(FormKeys, EnterElsewherePressesNoButton) {
    // No button is a dialog's default, even after the focus has been on one: Enter on a control
    // that does not move on (the account list of a firm) presses nothing.
    ScriptedUi ui;
    dialogs::TAddFirme d(ui);
    d.setAccounts({{"160-1-1", "205-2-2"}, 0});
    open(d);
    std::vector<std::unique_ptr<QSignalSpy>> spies;
    for (QAbstractButton* b : buttons(d))
        spies.push_back(std::make_unique<QSignalSpy>(b, &QAbstractButton::clicked));
    d.BitBtn2->setFocus(Qt::TabFocusReason);
    d.BitBtn1->setFocus(Qt::TabFocusReason);
    d.br_racuna->setFocus(Qt::TabFocusReason);
    QTest::keyClick(d.br_racuna, Qt::Key_Return);
    for (const auto& s : spies)
        EXPECT_EQ(s->count(), 0);
    EXPECT_TRUE(d.isVisible());
    EXPECT_TRUE(ui.shown.empty());
}

TEST(FormKeys, AFieldShowsItsTextSelectedWhenTheKeyboardReachesIt) {
    // The first field of a dialog just opened, and every field Enter or Tab reaches: typing
    // replaces the text instead of adding to it.
    ScriptedUi ui;
    {
        dialogs::TAddFirme d(ui);
        d.setFirm({7, "Prva", "Ulica 1", "Novi Sad", {}});
        open(d);
        ASSERT_EQ(QApplication::focusWidget(), d.naziv);
        QTest::keyClicks(d.naziv, "Druga");
        QTest::keyClick(d.naziv, Qt::Key_Return);
        QTest::keyClicks(d.adresa, "Put 2");
        QTest::keyClick(d.adresa, Qt::Key_Tab);
        QTest::keyClicks(d.mesto, "Subotica");
        EXPECT_EQ(d.firm().naziv, "Druga");
        EXPECT_EQ(d.firm().adresa, "Put 2");
        EXPECT_EQ(d.firm().mesto, "Subotica");
        QTest::keyClick(d.mesto, Qt::Key_Tab, Qt::ShiftModifier);
        EXPECT_EQ(d.adresa->selectedText(), "Put 2");
    }
    {
        dialogs::TAddBanke d(ui);
        d.setBank({3, "Banka", "Beograd", "908-1-1"});
        open(d);
        QTest::keyClicks(QApplication::focusWidget(), "Intesa");
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QTest::keyClicks(QApplication::focusWidget(), "908-2-2");
        EXPECT_EQ(d.bank().naziv, "Intesa");
        EXPECT_EQ(d.bank().mesto, "Beograd");
        EXPECT_EQ(d.bank().brRn, "908-2-2");
    }
    {
        // The reason of a return, a drop-down that can be typed into, and the charges.
        dialogs::TPovrat d;
        d.prepare(1, 5, QDate(2026, 12, 16));
        open(d);
        ASSERT_EQ(QApplication::focusWidget(), d.Datum);
        QTest::keyClick(d.Datum, Qt::Key_Return);
        ASSERT_EQ(QApplication::focusWidget(), d.Razlog);
        EXPECT_EQ(d.Razlog->lineEdit()->selectedText(), d.Razlog->currentText());
        QTest::keyClicks(d.Razlog, "Blokada");
        QTest::keyClick(d.Razlog, Qt::Key_Return);
        QTest::keyClicks(d.Troskovi, "150");
        QTest::keyClick(d.Troskovi, Qt::Key_Return);
        EXPECT_EQ(d.value().razlog, "Blokada");
        EXPECT_DOUBLE_EQ(d.value().troskovi, 150);
    }
}
