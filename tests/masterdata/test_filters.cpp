// The specification page's filter combos and the search-and-pick dialog.
#include "app/pocetna.h"
#include "dialogs/findobj.h"
#include "support/fixture.h"
#include "support/seed.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDateEdit>
#include <QToolButton>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <gtest/gtest.h>

using reg::ComboEntry;
using namespace testing_support;

namespace {

QStringList listTexts(const QListWidget* l) {
    QStringList out;
    for (int i = 0; i < l->count(); ++i)
        out << l->item(i)->text();
    return out;
}

QStringList comboTexts(const QComboBox* c) {
    QStringList out;
    for (const ComboEntry& e : dialogs::comboEntries(c))
        out << e.text;
    return out;
}

bool press(QWidget* w, int key) {
    QKeyEvent e(QEvent::KeyPress, key, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &e);
    return e.isAccepted();
}

// A dialog on the entries of a caller's list, "<sve>" removed, bound as a caller does it.
struct Picker {
    dialogs::TFindObj dlg;
    explicit Picker(const std::vector<ComboEntry>& entries) {
        dlg.setEntries(entries);
        dlg.removeFirst();
        dlg.bindFilter();
        dlg.FormShow();
    }
};

const std::vector<ComboEntry> kBanks = {{"<sve>", -1},     {"Banka Intesa", 4}, {"Komercijalna banka", 7},
                                        {"AIK Banka", 9}, {"Poštanska štedionica", 12}, {"Nula", 0}};

} // namespace

TEST(FindObj, FilterIgnoresLetterCaseAndKeepsOrder) {
    Picker p(kBanks);
    QListWidget* l = p.dlg.Lista;
    EXPECT_EQ(p.dlg.FilterText->placeholderText(), QStringLiteral("(Tekst pretrage)"));
    EXPECT_EQ(listTexts(l).size(), 5); // no "<sve>"

    struct Case {
        QString typed;
        QStringList shown;
    };
    const Case cases[] = {
        {"banka", {"Banka Intesa", "Komercijalna banka", "AIK Banka"}},
        {"BANKA", {"Banka Intesa", "Komercijalna banka", "AIK Banka"}},
        {"ercij", {"Komercijalna banka"}},
        {QStringLiteral("ŠTED"), {QStringLiteral("Poštanska štedionica")}},
        {"nema je", {}},
        {"", {"Banka Intesa", "Komercijalna banka", "AIK Banka", QStringLiteral("Poštanska štedionica"), "Nula"}},
    };
    for (const Case& c : cases) {
        p.dlg.FilterText->setText(c.typed);
        EXPECT_EQ(listTexts(l), c.shown) << c.typed.toStdString();
    }

    // Nothing shown: OK does nothing.
    p.dlg.FilterText->setText(QStringLiteral("nema je"));
    p.dlg.BitBtn1->click();
    EXPECT_EQ(p.dlg.result(), QDialog::Rejected);
    EXPECT_FALSE(p.dlg.selectedId());
}

TEST(FindObj, KeysAndOk) {
    Picker p(kBanks);
    // Enter in the filter field picks nothing, the arrows move the list's selection.
    p.dlg.FilterText->setText(QStringLiteral("banka"));
    press(p.dlg.FilterText, Qt::Key_Down);
    press(p.dlg.FilterText, Qt::Key_Down);
    EXPECT_EQ(p.dlg.selectedId(), 7);
    press(p.dlg.FilterText, Qt::Key_Return);
    EXPECT_EQ(p.dlg.result(), QDialog::Rejected);
    EXPECT_TRUE(p.dlg.FilterText->text() == QStringLiteral("banka"));

    // Narrowing further keeps the selected entry while it is still shown.
    p.dlg.FilterText->setText(QStringLiteral("a b"));
    EXPECT_EQ(listTexts(p.dlg.Lista), QStringList{"Komercijalna banka"});
    EXPECT_EQ(p.dlg.selectedId(), 7);
    p.dlg.FilterText->setText(QString());
    EXPECT_EQ(p.dlg.selectedId(), 7);

    // An entry carrying 0 cannot be picked.
    ASSERT_TRUE(p.dlg.selectId(0));
    p.dlg.BitBtn1->click();
    EXPECT_EQ(p.dlg.result(), QDialog::Rejected);

    // Enter in the list does what OK does.
    ASSERT_TRUE(p.dlg.selectId(9));
    press(p.dlg.Lista, Qt::Key_Return);
    EXPECT_EQ(p.dlg.result(), QDialog::Accepted);
}

TEST(FindObj, PickIntoCombo) {
    ScriptedUi ui;
    QComboBox combo;
    dialogs::fillCombo(&combo, {kBanks.begin() + 1, kBanks.end()});
    dialogs::selectComboIndex(&combo, 1);
    int changes = 0;
    QObject::connect(&combo, &QComboBox::currentIndexChanged, [&] { ++changes; });

    // Cancel after selecting leaves the combo as it was.
    ui.dialogs.push_back([](QDialog& d) {
        auto& dlg = dynamic_cast<dialogs::TFindObj&>(d);
        EXPECT_EQ(dlg.windowTitle(), QStringLiteral("PRETAGA BANAKA"));
        EXPECT_FALSE(listTexts(dlg.Lista).contains(reg::kSve));
        dlg.selectId(9);
        dlg.BitBtn2->click();
        return dlg.result();
    });
    EXPECT_FALSE(dialogs::pickIntoCombo(ui, nullptr, &combo, QStringLiteral("PRETAGA BANAKA")));
    EXPECT_EQ(dialogs::comboId(&combo), 4);

    // A pick selects the entry without the combo's change handling.
    ui.dialogs.push_back([](QDialog& d) {
        auto& dlg = dynamic_cast<dialogs::TFindObj&>(d);
        dlg.FilterText->setText(QStringLiteral("aik"));
        dlg.Lista->setCurrentRow(0);
        dlg.BitBtn1->click();
        return dlg.result();
    });
    EXPECT_TRUE(dialogs::pickIntoCombo(ui, nullptr, &combo, QStringLiteral("PRETAGA BANAKA")));
    EXPECT_EQ(dialogs::comboId(&combo), 9);
    EXPECT_EQ(changes, 0);

    // Where "<sve>" is kept it can be picked.
    ui.dialogs.push_back([](QDialog& d) {
        auto& dlg = dynamic_cast<dialogs::TFindObj&>(d);
        EXPECT_EQ(dlg.Lista->item(0)->text(), reg::kSve);
        dlg.Lista->setCurrentRow(0);
        dlg.BitBtn1->click();
        return dlg.result();
    });
    EXPECT_TRUE(dialogs::pickIntoCombo(ui, nullptr, &combo, QStringLiteral("PRETAGA BANAKA"), false));
    EXPECT_EQ(combo.currentIndex(), 0);
}

TEST(SpecFilter, CombosFollowTheRememberedSelections) {
    MainWindowFixture f;
    auto& w = f.w();
    w.LoadSpecFilters();
    EXPECT_EQ(comboTexts(w.cbFirmaSpec), QStringList{reg::kSve}); // empty register

    const int a = seedFirm(f.db(), "Alfa");
    const int b = seedFirm(f.db(), "Beta");
    const int x = seedBank(f.db(), "Xbanka");
    const int y = seedBank(f.db(), "Ybanka");
    w.IdFirmeDef = b;
    w.idBankaPMDef = y;
    w.LoadSpecFilters();
    EXPECT_EQ(comboTexts(w.cbFirmaSpec), (QStringList{reg::kSve, "Alfa", "Beta"}));
    EXPECT_EQ(dialogs::comboId(w.cbFirmaSpec), b);
    EXPECT_EQ(comboTexts(w.cbBankeSpec), (QStringList{reg::kSve, "Xbanka", "Ybanka"}));
    EXPECT_EQ(w.cbBankeSpec->currentIndex(), 0);
    EXPECT_EQ(dialogs::comboId(w.cbBankePM), y);
    EXPECT_EQ(w.dODSpec->date(), QDate(QDate::currentDate().year(), 1, 1));
    EXPECT_EQ(w.dDOSpec->date(), QDate(QDate::currentDate().year(), 12, 31));

    // A choice by hand updates the remembered firm and bank, with or without AutoFil.
    w.AutoFil->setChecked(false);
    w.cbFirmaSpec->setCurrentIndex(1);
    w.cbBankePM->setCurrentIndex(0);
    EXPECT_EQ(w.IdFirmeDef, a);
    EXPECT_EQ(w.idBankaPMDef, -1);

    // Backspace: "<sve>" without the change handling.
    press(w.cbFirmaSpec, Qt::Key_Backspace);
    EXPECT_EQ(w.cbFirmaSpec->currentIndex(), 0);
    EXPECT_EQ(w.IdFirmeDef, a);

    // A pick through the search button selects without updating the remembered firm.
    f.ui.dialogs.push_back([](QDialog& d) {
        auto& dlg = dynamic_cast<dialogs::TFindObj&>(d);
        EXPECT_EQ(dlg.windowTitle(), QStringLiteral("PRETAGA FIRMI"));
        EXPECT_EQ(listTexts(dlg.Lista), (QStringList{"Alfa", "Beta"}));
        dlg.FilterText->setText(QStringLiteral("BET"));
        dlg.Lista->setCurrentRow(0);
        dlg.BitBtn1->click();
        return dlg.result();
    });
    w.SpeedButton6->click();
    EXPECT_EQ(dialogs::comboId(w.cbFirmaSpec), b);
    EXPECT_EQ(w.IdFirmeDef, a);

    // A remembered firm that no longer exists leaves the combo without a selection.
    w.IdFirmeDef = 999;
    w.LoadSpecFilters();
    EXPECT_EQ(w.cbFirmaSpec->currentIndex(), -1);
    EXPECT_EQ(dialogs::comboId(w.cbFirmaSpec), -1);
    (void)x;
}

TEST(FilterCombos, DropDownsOfFiveFiltersAre400PixelsWide) {
    MainWindowFixture f;
    auto& w = f.w();
    for (QComboBox* c : {w.cbJedinica, w.cbBankePM, w.cbBanke, w.cbFirma, w.cbFirmaSpec})
        EXPECT_EQ(c->view()->minimumWidth(), 400) << c->objectName().toStdString();
    EXPECT_LT(w.cbBankeSpec->view()->minimumWidth(), 400); // the drawee bank keeps the default
}
