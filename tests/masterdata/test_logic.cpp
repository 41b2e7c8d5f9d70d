// The rules below the firm, unit and bank pages: account lists, stored forms, delete rules.
#include "register/masterdata.h"
#include "support/fixture.h"
#include "support/seed.h"

#include <SQLiteCpp/Statement.h>
#include <gtest/gtest.h>

using reg::AccountList;
using namespace testing_support;

namespace {

QString str(SQLite::Statement& st, const char* col) { return QString::fromStdString(st.getColumn(col).getString()); }

} // namespace

TEST(AccountList, ChoiceRules) {
    AccountList l;
    EXPECT_FALSE(reg::correctAccount(l, QStringLiteral("x")));
    EXPECT_FALSE(reg::deleteChosenAccount(l));

    // Three accounts added to an empty list: the first is chosen and stays chosen.
    for (const char* a : {"A", "B", "C"})
        reg::addAccount(l, QString::fromLatin1(a));
    EXPECT_EQ(l, (AccountList{{"A", "B", "C"}, 0}));

    // Deleting the chosen first account chooses the one that moved into its place.
    ASSERT_TRUE(reg::deleteChosenAccount(l));
    EXPECT_EQ(l, (AccountList{{"B", "C"}, 0}));

    // Correcting keeps position and choice.
    l.chosen = 1;
    ASSERT_TRUE(reg::correctAccount(l, QStringLiteral("C2")));
    EXPECT_EQ(l, (AccountList{{"B", "C2"}, 1}));

    // Deleting the last of two chooses the remaining one; deleting the only one leaves none.
    ASSERT_TRUE(reg::deleteChosenAccount(l));
    EXPECT_EQ(l, (AccountList{{"B"}, 0}));
    ASSERT_TRUE(reg::deleteChosenAccount(l));
    EXPECT_EQ(l, (AccountList{{}, -1}));
    EXPECT_EQ(l.chosenText(), QString());

    // An empty account text is an account like any other.
    reg::addAccount(l, QString());
    EXPECT_EQ(l, (AccountList{{""}, 0}));
}

TEST(AccountList, ListaRnReadBack) {
    struct Case {
        const char* stored;
        QStringList accounts;
    };
    const Case cases[] = {
        {"", {}},
        {"a\r\nb\r\n", {"a", "b"}},
        {"a\nb", {"a", "b"}},
        {"a\rb\r", {"a", "b"}},
        {"a\r\n\r\nb\r\n", {"a", "", "b"}},
        {"a\n\rb", {"a", "", "b"}}, // LF then a lone CR: two breaks
        {"\r\n", {""}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(reg::parseListaRn(QString::fromLatin1(c.stored)), c.accounts) << c.stored;

    // Every account is followed by CR LF, and the stored form reads back as it was.
    const QStringList accounts{"160-1", "", "205-3"};
    EXPECT_EQ(reg::formatListaRn(accounts), QStringLiteral("160-1\r\n\r\n205-3\r\n"));
    EXPECT_EQ(reg::parseListaRn(reg::formatListaRn(accounts)), accounts);
    EXPECT_EQ(reg::formatListaRn({}), QString());

    // A position outside the list chooses nothing.
    EXPECT_EQ(reg::accountListFrom(QStringLiteral("a\r\n"), 1).chosen, -1);
    EXPECT_EQ(reg::accountListFrom(QStringLiteral("a\r\n"), -5).chosen, -1);
}

TEST(Firms, StoredFormsRoundTrip) {
    TempApp app;
    store::Database db(app.dir().database());

    // No accounts: empty lista_rn, id_rn -1, empty br_rn.
    const int bare = reg::insertFirm(db, {0, "Bez računa", "", "", {}});
    // Two accounts, the second chosen.
    const int two = reg::insertFirm(db, {0, "Firma", "Ulica 1", "Beograd", {{"111", "222"}, 1}});

    auto st = db.query("select * from firme order by id");
    ASSERT_TRUE(st.executeStep());
    EXPECT_EQ(st.getColumn("id").getInt(), bare);
    EXPECT_EQ(str(st, "lista_rn"), QString());
    EXPECT_EQ(st.getColumn("id_rn").getInt(), -1);
    EXPECT_EQ(str(st, "br_rn"), QString());
    EXPECT_FALSE(st.getColumn("br_rn").isNull());
    ASSERT_TRUE(st.executeStep());
    EXPECT_EQ(st.getColumn("id").getInt(), two);
    EXPECT_EQ(str(st, "lista_rn"), QStringLiteral("111\r\n222\r\n"));
    EXPECT_EQ(st.getColumn("id_rn").getInt(), 1);
    EXPECT_EQ(str(st, "br_rn"), QStringLiteral("222"));
    st.reset();

    EXPECT_EQ(reg::loadFirmAccounts(db, two), (AccountList{{"111", "222"}, 1}));

    reg::updateFirm(db, {two, "Firma 2", "", "Niš", {{"111", "222", "333"}, 2}});
    auto rows = reg::loadFirms(db);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[1].naziv, QStringLiteral("Firma 2"));
    EXPECT_EQ(rows[1].mesto, QStringLiteral("Niš"));
    EXPECT_EQ(rows[1].brRn, QStringLiteral("333"));

    // A null id_rn reads as 0; lista_rn written by hand with lone LFs still reads.
    db.conn().exec("update firme set id_rn=null, lista_rn='x' || char(10) || 'y' where id=" + std::to_string(two));
    EXPECT_EQ(reg::loadFirmAccounts(db, two), (AccountList{{"x", "y"}, 0}));
}

TEST(Deletes, RulesAndTheirMessages) {
    TempApp app;
    store::Database db(app.dir().database());
    const int bank = seedBank(db, "Banka");
    const int pm = seedBank(db, "Prijemna");
    const int free = seedBank(db, "Slobodna");

    const int withCheque = seedFirm(db, "Sa čekom");
    const int chequeUnit = seedUnit(db, withCheque, "Radnja 1");
    seedCheque(db, {.idFirme = withCheque, .idRadnje = chequeUnit, .idBanke = bank});

    const int withSpec = seedFirm(db, "Sa specifikacijom");
    const int specUnit = seedUnit(db, withSpec, "Radnja 2");
    seedSpec(db, 1, withSpec, bank, pm, 100);

    const int plain = seedFirm(db, "Bez ičega");
    seedUnit(db, plain, "R1");
    seedUnit(db, plain, "R2");

    EXPECT_EQ(reg::deleteFirm(db, withCheque), QStringLiteral("Firmu nije moguće obrisati jer ima povezane čekove."));
    EXPECT_EQ(reg::deleteFirm(db, withSpec),
              QStringLiteral("Firmu nije moguće obrisati jer ima povezane specifikacije."));
    EXPECT_EQ(reg::deleteUnit(db, chequeUnit),
              QStringLiteral("Poslovnu jedinicu nije moguće obrisati jer ima povezane čekove."));
    EXPECT_EQ(reg::deleteBank(db, bank), QStringLiteral("Banku nije moguće obrisati jer ima povezane čekove."));
    // Only the collecting bank of a specification, no cheques.
    EXPECT_EQ(reg::deleteBank(db, pm), QStringLiteral("Banku nije moguće obrisati jer ima povezane specifikacije."));
    EXPECT_EQ(count(db, "firme"), 3);
    EXPECT_EQ(count(db, "radnje"), 4);
    EXPECT_EQ(count(db, "banke"), 3);

    // A unit without cheques goes even though its firm has specifications.
    EXPECT_EQ(reg::deleteUnit(db, specUnit), QString());
    // A firm with neither goes together with its units.
    EXPECT_EQ(reg::deleteFirm(db, plain), QString());
    EXPECT_EQ(reg::deleteBank(db, free), QString());
    EXPECT_EQ(count(db, "firme"), 2);
    EXPECT_EQ(count(db, "radnje"), 1);
    EXPECT_EQ(count(db, "banke"), 2);
    EXPECT_FALSE(db.inTransaction());
}

TEST(Deletes, AFirmAndItsUnitsGoTogetherOrNotAtAll) {
    TempApp app;
    store::Database db(app.dir().database());
    const int firm = seedFirm(db, "F");
    seedUnit(db, firm, "R");
    // Deleting the units fails: the firm must stay as well.
    db.conn().exec("create trigger no_unit_delete before delete on radnje begin select raise(abort, 'zabranjeno'); end");
    EXPECT_THROW(reg::deleteFirm(db, firm), std::exception);
    EXPECT_EQ(count(db, "firme"), 1);
    EXPECT_EQ(count(db, "radnje"), 1);
}

TEST(Units, CorrectionNeverMovesAUnit) {
    TempApp app;
    store::Database db(app.dir().database());
    const int a = seedFirm(db, "A");
    const int b = seedFirm(db, "B");
    const int id = reg::insertUnit(db, {0, a, " Radnja ", "", "", "", ""});
    reg::updateUnit(db, {id, b, "R", "Adr", "M", "OZ", "Wings partner"});
    EXPECT_TRUE(reg::loadUnitsOfFirm(db, b).empty());
    const auto units = reg::loadUnitsOfFirm(db, a);
    ASSERT_EQ(units.size(), 1u);
    EXPECT_EQ(units[0].naziv, QStringLiteral("R"));
    EXPECT_EQ(units[0].oznWings, QStringLiteral("Wings partner"));
    EXPECT_EQ(units[0].idFirme, a);
}
