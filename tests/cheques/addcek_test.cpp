// The cheque dialog on its own.
#include "dialogs/addcek.h"
#include "dialogs/findobj.h"
#include "support/fixture.h"
#include "support/seed.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

using namespace testing_support;
using dialogs::TAddCek;

namespace {

struct Dialog {
    TempApp app;
    store::Database db{app.dir().database()};
    ScriptedUi ui;
    int firm1 = seedFirm(db, "Prva");
    int firm2 = seedFirm(db, "Druga");
    int unit1 = seedUnit(db, firm1, "Radnja 1", "R1");
    int bank1 = seedBank(db, "Banka 160", "908-16001-87");
    std::unique_ptr<TAddCek> dlg;

    explicit Dialog(TAddCek::Settings s = {}) {
        dlg = std::make_unique<TAddCek>(db, ui, s);
        std::vector<reg::ComboEntry> firms{{"<sve>", -1}, {"Prva", firm1}, {"Druga", firm2}};
        std::vector<reg::ComboEntry> banks{{"<sve>", -1}, {"Banka 160", bank1}};
        dlg->setEntries(firms, banks);
        dlg->preselectNew(-1, 1, false, QDate(2026, 12, 16));
    }
    void fillValid() {
        dlg->cbFirma->setCurrentIndex(1);
        dlg->cbBanke->setCurrentIndex(1);
        dlg->iznos->setValue(1000);
        dlg->ser_br->setText("S");
        dlg->br_rn->setText("R");
    }
};

} // namespace

TEST(AddCek, TypedFirmSelectsOrLeavesNoSelection) {
    Dialog d;
    auto* cb = d.dlg->cbFirma;
    // No remembered firm (-1) is the "<sve>" entry, which the dialog counts as no choice.
    EXPECT_EQ(TAddCek::selectedIndex(cb), 0);
    EXPECT_EQ(d.dlg->cbJedinica->count(), 1);

    cb->setEditText("prva"); // an entry's name, in other letters' case
    EXPECT_EQ(TAddCek::selectedId(cb), d.firm1);
    EXPECT_TRUE(d.dlg->cbJedinica->isEnabled());
    EXPECT_EQ(d.dlg->cbJedinica->count(), 2);

    cb->setEditText("Nepostojeća");
    EXPECT_EQ(TAddCek::selectedIndex(cb), -1);
    EXPECT_FALSE(d.dlg->cbJedinica->isEnabled());
    d.dlg->BitBtn1Click();
    EXPECT_EQ(d.ui.texts("warning"), QStringList({"Niste izabrali firmu!"}));
    EXPECT_EQ(d.dlg->result(), QDialog::Rejected);

    // "<sve>" chosen by hand: the unit list is enabled and holds only "<sve>".
    cb->setCurrentIndex(0);
    EXPECT_TRUE(d.dlg->cbJedinica->isEnabled());
    EXPECT_EQ(d.dlg->cbJedinica->count(), 1);
    EXPECT_EQ(d.dlg->values().id_radnje, -1);
}

TEST(AddCek, OkChecksPutTheFocusOnTheFailingField) {
    Dialog d;
    d.dlg->show();
    QApplication::setActiveWindow(d.dlg.get());
    d.fillValid();
    struct Case {
        std::function<void(TAddCek&)> spoil;
        QString message;
    };
    const Case cases[] = {
        {[](TAddCek& t) { t.cbBanke->setCurrentIndex(0); }, "Niste izabrali banku!"},
        {[](TAddCek& t) { t.iznos->setValue(5000.01); },
         "Iznos čeka mora biti u opsegu od 500.00 do 5,000.00!"},
        {[](TAddCek& t) { t.ser_br->clear(); }, "Niste uneli serijski broj čeka!!"},
        {[](TAddCek& t) { t.br_rn->clear(); }, "Niste uneli broj računa čeka!!"},
    };
    const std::vector<QWidget*> focus{d.dlg->cbBanke, d.dlg->iznos, d.dlg->ser_br, d.dlg->br_rn};
    for (size_t i = 0; i < std::size(cases); ++i) {
        d.fillValid();
        d.dlg->BitBtn2->setFocus();
        cases[i].spoil(*d.dlg);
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
    EXPECT_EQ(v.id_radnje, -1);
    EXPECT_EQ(store::formatDate(v.d_dospeca), "16.12.2026.");
}

TEST(AddCek, EnterMovesToTheNextControl) {
    Dialog d;
    d.dlg->show();
    QApplication::setActiveWindow(d.dlg.get());
    d.dlg->ser_br->setFocus();
    QTest::keyClick(d.dlg->ser_br, Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), d.dlg->br_rn);
    EXPECT_EQ(d.dlg->result(), QDialog::Rejected);
}

TEST(AddCek, AccountCheckOnlyWithTheOption) {
    {
        Dialog d; // option off: kept as typed
        d.dlg->br_rn->setText("12345");
        d.dlg->br_rnExit();
        EXPECT_EQ(d.dlg->br_rn->text(), "12345");
    }
    Dialog d({true, 500, 5000});
    d.dlg->br_rn->setText("160-123456-54");
    d.dlg->br_rnExit(); // "<sve>": emptied without a message
    EXPECT_EQ(d.dlg->br_rn->text(), "");
    EXPECT_TRUE(d.ui.shown.empty());

    d.dlg->cbBanke->setCurrentIndex(1);
    d.dlg->br_rn->setText("160-123456-54");
    d.dlg->br_rnExit();
    EXPECT_EQ(d.dlg->br_rn->text(), "160-0000000123456-54");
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
    d.ui.dialogs.push_back([&](QDialog& q) {
        auto& find = dynamic_cast<dialogs::TFindObj&>(q);
        EXPECT_EQ(find.windowTitle(), "PRETAGA FIRMI");
        find.selectId(d.firm1);
        find.BitBtn1Click();
        return find.result();
    });
    d.dlg->SpeedButton2Click();
    EXPECT_EQ(TAddCek::selectedId(d.dlg->cbFirma), d.firm1);
    EXPECT_EQ(d.dlg->cbJedinica->count(), 2); // the picked firm's units, "<sve>" selected
    EXPECT_EQ(d.dlg->cbJedinica->currentIndex(), 0);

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
    const int u2 = seedUnit(db, f2, "Radnja", "B");
    const int b1 = seedBank(db, "Banka", "160-1-1");
    const int b2 = seedBank(db, "Banka", "205-1-1");
    TAddCek dlg(db, ui, {});
    dlg.setEntries({{"<sve>", -1}, {"Prodavnica", f1}, {"Prodavnica", f2}},
                   {{"<sve>", -1}, {"Banka", b1}, {"Banka", b2}});
    dlg.preselectNew(-1, -1, false, QDate(2026, 12, 16));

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
    for (const auto& [keys, want] : cases) {
        Dialog d;
        d.dlg->show();
        QApplication::setActiveWindow(d.dlg.get());
        auto* field = d.dlg->iznos;
        field->setLocale(sr);
        field->setFocus();
        field->selectAll();
        QString typed;
        for (const auto& [text, keypad] : keys) {
            typed += text;
            if (keypad)
                QTest::keyClick(field, text == "." ? Qt::Key_Period : Qt::Key_Comma, Qt::KeypadModifier);
            else
                QTest::keyClicks(field, text);
        }
        QTest::keyClick(field, Qt::Key_Return);
        EXPECT_DOUBLE_EQ(field->value(), want) << typed.toStdString();
    }
}
