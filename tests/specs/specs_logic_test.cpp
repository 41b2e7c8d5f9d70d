// Creating, deleting and emptying specifications on a test register.
#include "specs/speclist.h"
#include "specs/specs.h"
#include "support/fixture.h"
#include "support/seed.h"

#include <SQLiteCpp/Statement.h>
#include <gtest/gtest.h>

using namespace testing_support;

namespace {

// The period of every run built by Register::run; cheques due on either of these days fall inside
// it, as PeriodEndsAreInclusiveAndRealizedChequesStayOut checks.
const QDate kOd(2024, 3, 1), kDo(2024, 3, 31);

// Each test gets its own register in a temporary app folder with two firms, two units of the first
// firm and three banks. Members are initialized in declaration order, so app must come before db
// and db before the seeds. pm is the bank every run passes as the receiving bank.
struct Register {
    TempApp app;
    store::Database db{app.dir().database()};
    int firm = seedFirm(db, "Prva");
    int other = seedFirm(db, "Druga");
    int unitA = seedUnit(db, firm, "Radnja A", "A");
    int unitB = seedUnit(db, firm, "Radnja B", "B");
    int bank1 = seedBank(db, "Banka 1");
    int bank2 = seedBank(db, "Banka 2");
    int pm = seedBank(db, "Prijemna");

    // Returns the new cheque's id, which the tests then use in their where id= queries; idRadnje
    // stays -1 unless a unit is given.
    int cheque(int idFirme, int idBanke, double iznos, const QDate& dospece, int idRadnje = -1) {
        return seedCheque(db, {.idFirme = idFirme, .idRadnje = idRadnje, .idBanke = idBanke, .iznos = iznos,
                               .dospece = dospece});
    }
    // grupisanje and korekcija default to true, so tests pass them only when they exercise the
    // other branch.
    specs::SpecRun run(int idFirme, bool grupisanje = true, bool korekcija = true) const {
        return {idFirme, kOd, kDo, pm, QDate(2024, 4, 2), QDate(2024, 4, 3), grupisanje, korekcija};
    }
    // Returns the firm's specification numbers in ascending order, so a test can compare the whole
    // numbering at once.
    std::vector<int> numbers(int idFirme) {
        auto st = db.query("select br from specifikacije where id_firme=" + std::to_string(idFirme) + " order by br");
        std::vector<int> out;
        while (st.executeStep())
            out.push_back(st.getColumn(0).getInt());
        return out;
    }
    // Reads the first column of the first row as a double, so the query must return a row. Counts
    // and ids are compared through it as well.
    double scalar(const std::string& sql) {
        auto st = db.query(sql);
        st.executeStep();
        return st.getColumn(0).getDouble();
    }
    // Every specification's value equals the sum of the cheques that point to it.
    void expectValuesMatchCheques() {
        // The correlated sum is coalesced to 0, so a specification with no cheques passes only if
        // its value is also 0.
        auto st = db.query("select S.id, S.vrednost, (select coalesce(sum(iznos),0) from cekovi where id_spec=S.id) "
                           "as suma from specifikacije S");
        while (st.executeStep()) {
            EXPECT_DOUBLE_EQ(st.getColumn("vrednost").getDouble(), st.getColumn("suma").getDouble())
                << "specification " << st.getColumn("id").getInt();
        }
    }
};

} // namespace

// Number 12 is seeded with value 0. The two new groups for this firm get 13 and 14, and the other
// firm's cheque stays out of this run.
TEST(SpecRun, NumbersPerFirmAcrossRunsAndAfterDeletingTheHighest) {
    Register r;
    seedSpec(r.db, 12, r.firm, r.bank1, r.pm, 0); // numbered up to 12, whatever year or bank
    r.cheque(r.firm, r.bank2, 100, QDate(2024, 3, 5));
    r.cheque(r.firm, r.bank1, 200, QDate(2024, 3, 6));
    r.cheque(r.other, r.bank1, 300, QDate(2024, 3, 7));

    const std::vector<int> ids = specs::createSpecifications(r.db, r.run(r.firm));
    ASSERT_EQ(ids.size(), 2u);
    // The list also shows that the seeded 12 was not renumbered.
    EXPECT_EQ(r.numbers(r.firm), (std::vector<int>{12, 13, 14}));
    // Ordered by drawee bank: bank1 gets 13, bank2 14.
    EXPECT_EQ(r.scalar("select id_trasata from specifikacije where br=13 and id_firme=" + std::to_string(r.firm)),
              r.bank1);

    // Another firm starts from its own highest number.
    ASSERT_EQ(specs::createSpecifications(r.db, r.run(r.other)).size(), 1u);
    // The other firm has no specifications yet, so its numbering starts at 1.
    EXPECT_EQ(r.numbers(r.other), (std::vector<int>{1}));

    // A second run for another period continues; after deleting the highest, its number comes again.
    r.cheque(r.firm, r.bank1, 50, QDate(2024, 5, 5));
    // With correction off, the May cheque keeps its May due date after being undone, so the same
    // run can take it again.
    specs::SpecRun may = r.run(r.firm, true, false); // due dates stay, so the undone cheque is due in May again
    may.dospeceOd = QDate(2024, 5, 1);
    may.dospeceDo = QDate(2024, 5, 31);
    const std::vector<int> mayIds = specs::createSpecifications(r.db, may);
    // The May run continues after 14 with 15.
    EXPECT_EQ(r.numbers(r.firm), (std::vector<int>{12, 13, 14, 15}));
    specs::deleteSpecifications(r.db, mayIds);
    EXPECT_EQ(specs::createSpecifications(r.db, may).size(), 1u);
    // After 15 is deleted the highest is 14 again, so the rerun reuses 15 and the list is
    // unchanged.
    EXPECT_EQ(r.numbers(r.firm), (std::vector<int>{12, 13, 14, 15}));
    r.expectValuesMatchCheques();
}

// By bank alone, bank1's two cheques form one group and bank2's cheque another, giving 2. By bank
// and unit the groups are bank1/unitA, bank1/unitB and bank2/unitB, giving 3.
TEST(SpecRun, GroupsByBankOrByBankAndUnit) {
    for (const bool grupisanje : {true, false}) {
        SCOPED_TRACE(grupisanje);
        Register r;
        r.cheque(r.firm, r.bank1, 100, QDate(2024, 3, 5), r.unitA);
        r.cheque(r.firm, r.bank1, 200, QDate(2024, 3, 6), r.unitB);
        r.cheque(r.firm, r.bank2, 400, QDate(2024, 3, 6), r.unitB);
        const auto ids = specs::createSpecifications(r.db, r.run(r.firm, grupisanje));
        EXPECT_EQ(ids.size(), grupisanje ? 2u : 3u);
        EXPECT_EQ(r.numbers(r.firm), grupisanje ? (std::vector<int>{1, 2}) : (std::vector<int>{1, 2, 3}));
        // All three cheques belong to the firm and fall in the period, so none may stay
        // unrealized.
        EXPECT_EQ(r.scalar("select count(*) from cekovi where realizovano=false"), 0);
        r.expectValuesMatchCheques();
    }
}

// The cheques due on kOd and on kDo are taken (100 + 200 = 300), while the ones a day outside are
// not. The already realized 1600 cheque pointing to specification 99 must not be counted,
// otherwise the value would be 1900.
TEST(SpecRun, PeriodEndsAreInclusiveAndRealizedChequesStayOut) {
    Register r;
    const int first = r.cheque(r.firm, r.bank1, 100, kOd);
    const int last = r.cheque(r.firm, r.bank1, 200, kDo);
    const int before = r.cheque(r.firm, r.bank1, 400, kOd.addDays(-1));
    const int after = r.cheque(r.firm, r.bank1, 800, kDo.addDays(1));
    seedCheque(r.db, {.idFirme = r.firm, .idBanke = r.bank1, .iznos = 1600, .dospece = QDate(2024, 3, 10),
                      .realizovano = true, .idSpec = 99});
    const auto ids = specs::createSpecifications(r.db, r.run(r.firm));
    ASSERT_EQ(ids.size(), 1u);
    EXPECT_DOUBLE_EQ(r.scalar("select vrednost from specifikacije where id=" + std::to_string(ids[0])), 300);
    for (int id : {first, last})
        EXPECT_EQ(r.scalar("select id_spec from cekovi where id=" + std::to_string(id)), ids[0]);
    for (int id : {before, after})
        EXPECT_EQ(r.scalar("select realizovano from cekovi where id=" + std::to_string(id)), 0);
}

// d_realizacije is set to valuta in both cases. d_dospeca is moved to valuta only with correction,
// and otherwise keeps 5 March. Dates are compared in their stored numeric form through
// store::toStored.
TEST(SpecRun, DueDateCorrectionOnAndOff) {
    for (const bool korekcija : {true, false}) {
        SCOPED_TRACE(korekcija);
        Register r;
        const int id = r.cheque(r.firm, r.bank1, 100, QDate(2024, 3, 5));
        const specs::SpecRun run = r.run(r.firm, true, korekcija);
        ASSERT_EQ(specs::createSpecifications(r.db, run).size(), 1u);
        const std::string where = " from cekovi where id=" + std::to_string(id);
        EXPECT_DOUBLE_EQ(r.scalar("select d_realizacije" + where), store::toStored(run.valuta));
        EXPECT_DOUBLE_EQ(r.scalar("select d_dospeca" + where),
                         store::toStored(korekcija ? run.valuta : QDate(2024, 3, 5)));
        EXPECT_DOUBLE_EQ(r.scalar("select datum from specifikacije"), store::toStored(run.datum));
        EXPECT_DOUBLE_EQ(r.scalar("select dospece from specifikacije"), store::toStored(run.valuta));
        EXPECT_EQ(r.scalar("select id_prijemno from specifikacije"), r.pm);
    }
}

// The two loose cheques must still end up realized and assigned to a specification other than 0 in
// both grouping modes, and each specification's value must match its cheques.
TEST(SpecRun, NullBankOrUnitGroupsMarkTheirCheques) {
    // Cheques of an import or an older register may have no unit or bank at all.
    for (const bool grupisanje : {true, false}) {
        SCOPED_TRACE(grupisanje);
        Register r;
        const int noUnit = r.cheque(r.firm, r.bank1, 100, QDate(2024, 3, 5));
        r.cheque(r.firm, r.bank1, 200, QDate(2024, 3, 6), r.unitA);
        const int noBank = r.cheque(r.firm, r.bank2, 400, QDate(2024, 3, 7));
        r.db.conn().exec("update cekovi set id_radnje=NULL where id=" + std::to_string(noUnit));
        r.db.conn().exec("update cekovi set id_banke=NULL, id_radnje=NULL where id=" + std::to_string(noBank));
        ASSERT_FALSE(specs::createSpecifications(r.db, r.run(r.firm, grupisanje)).empty());
        EXPECT_EQ(r.scalar("select count(*) from cekovi where realizovano=false or id_spec=0"), 0);
        r.expectValuesMatchCheques();
        // A second run finds nothing left.
        EXPECT_TRUE(specs::createSpecifications(r.db, r.run(r.firm, grupisanje)).empty());
    }
}

// Each case pairs a bank value with a unit value: both text, both fractions, or text with a
// fraction. Both grouping modes are run for every case.
TEST(SpecRun, KeysStoredAsTextOrFractionsMarkTheirCheques) {
    // A register written by another program: its cheque table declares the bank and unit ids
    // without a type, so a text '7' stays text; a fraction stays a fraction in any table.
    struct Case {
        const char* banka;
        const char* radnja;
    };
    for (const Case& c : {Case{"'7'", "'3'"}, Case{"7.5", "3.5"}, Case{"'7'", "3.5"}}) {
        for (const bool grupisanje : {true, false}) {
            SCOPED_TRACE(std::string(c.banka) + " " + c.radnja + (grupisanje ? " by bank" : " by bank and unit"));
            Register r;
            std::string sql;
            {
                // Reads the table's CREATE statement so it can be rebuilt without the INTEGER type
                // on the two key columns.
                auto st = r.db.query("select sql from sqlite_master where name='cekovi'");
                ASSERT_TRUE(st.executeStep());
                sql = st.getColumn(0).getString();
            }
            for (const std::string column : {"id_banke", "id_radnje"})
                sql.replace(sql.find(column + " INTEGER"), column.size() + 8, column);
            // The table is rebuilt by rename, create and drop. It holds no cheques yet at this
            // point, so nothing is lost.
            r.db.conn().exec("ALTER TABLE cekovi RENAME TO stari_cekovi");
            r.db.conn().exec(sql);
            r.db.conn().exec("DROP TABLE stari_cekovi");

            r.cheque(r.firm, r.bank1, 100, QDate(2024, 3, 5), r.unitA);
            r.cheque(r.firm, r.bank1, 250, QDate(2024, 3, 6), r.unitA);
            r.cheque(r.firm, r.bank2, 400, QDate(2024, 3, 7), r.unitB);
            // Gives both bank1 cheques the odd bank and unit values. They share unitA, so they
            // still form one group in either mode.
            r.db.conn().exec(std::string("update cekovi set id_banke=") + c.banka + ", id_radnje=" + c.radnja +
                             " where id_banke=" + std::to_string(r.bank1));
            // "is" compares against the value exactly as written in the test case, text or
            // fraction, so it confirms the value was stored in that form.
            ASSERT_EQ(r.scalar(std::string("select count(*) from cekovi where id_banke is ") + c.banka), 2);

            EXPECT_EQ(specs::createSpecifications(r.db, r.run(r.firm, grupisanje)).size(), 2u);
            EXPECT_EQ(r.scalar("select count(*) from cekovi where realizovano=false or id_spec=0"), 0);
            // The two bank1 cheques together are 100 + 250 = 350, and that amount must appear in
            // exactly one specification.
            EXPECT_EQ(r.scalar("select count(*) from specifikacije where vrednost=350"), 1);
            r.expectValuesMatchCheques();
            // Nothing is left for a second run: no empty specification with the same money.
            EXPECT_TRUE(specs::createSpecifications(r.db, r.run(r.firm, grupisanje)).empty());
            EXPECT_EQ(count(r.db, "specifikacije"), 2);
        }
    }
}

TEST(SpecRun, NothingToTakeWritesNothing) {
    Register r;
    r.cheque(r.firm, r.bank1, 100, QDate(2024, 3, 5));
    // Neither firm -1 nor the other firm, which has no cheques, gives anything to take.
    EXPECT_TRUE(specs::createSpecifications(r.db, r.run(-1)).empty()); // "<sve>" or a firm that is gone
    EXPECT_TRUE(specs::createSpecifications(r.db, r.run(r.other)).empty());
    EXPECT_EQ(count(r.db, "specifikacije"), 0);
}

// The trigger aborts the third insert into specifikacije. The whole run must then roll back: no
// open transaction, no specifications, and all three cheques back unrealized with id_spec 0.
TEST(SpecRun, AFailureInTheThirdGroupLeavesNothingWritten) {
    Register r;
    const int bank3 = seedBank(r.db, "Banka 3");
    for (int bank : {r.bank1, r.bank2, bank3})
        r.cheque(r.firm, bank, 100, QDate(2024, 3, 5));
    r.db.conn().exec("CREATE TRIGGER treca BEFORE INSERT ON specifikacije WHEN (select count(*) from "
                     "specifikacije) >= 2 BEGIN SELECT RAISE(ABORT, 'disk je pun'); END");
    EXPECT_THROW(specs::createSpecifications(r.db, r.run(r.firm)), std::exception);
    EXPECT_FALSE(r.db.inTransaction());
    EXPECT_EQ(count(r.db, "specifikacije"), 0);
    EXPECT_EQ(r.scalar("select count(*) from cekovi where realizovano=false and id_spec=0"), 3);
}

// Four cheques on three banks, with bank3 taken twice, make three specifications. The other firm's
// own specification must survive deleting these ids.
TEST(SpecUndo, DeletingThreeSpecificationsReturnsEveryCheque) {
    Register r;
    const int bank3 = seedBank(r.db, "Banka 3");
    for (int bank : {r.bank1, r.bank2, bank3, bank3})
        r.cheque(r.firm, bank, 100, QDate(2024, 3, 5));
    r.cheque(r.other, r.bank1, 100, QDate(2024, 3, 5));
    const auto ids = specs::createSpecifications(r.db, r.run(r.firm, true, false));
    ASSERT_EQ(ids.size(), 3u);
    ASSERT_EQ(specs::createSpecifications(r.db, r.run(r.other)).size(), 1u);
    specs::deleteSpecifications(r.db, ids);
    EXPECT_EQ(count(r.db, "specifikacije"), 1); // the other firm's stays
    EXPECT_EQ(r.scalar("select count(*) from cekovi where realizovano=false and id_spec=0"), 4);
    // They are taken again by the next run (their due dates were not corrected).
    EXPECT_EQ(specs::createSpecifications(r.db, r.run(r.firm, true, false)).size(), 3u);
}

// The three cheques add up to 1000 + 2500.50 + 6499.50 = 10000. Taking a and b off with their sum
// of 3500.50 must leave 6499.50, which is the remaining cheque.
TEST(SpecUndo, TakingChequesOffLowersTheValue) {
    Register r;
    const int a = r.cheque(r.firm, r.bank1, 1000.00, QDate(2024, 3, 5));
    const int b = r.cheque(r.firm, r.bank1, 2500.50, QDate(2024, 3, 5));
    r.cheque(r.firm, r.bank1, 6499.50, QDate(2024, 3, 5));
    const auto ids = specs::createSpecifications(r.db, r.run(r.firm));
    ASSERT_EQ(ids.size(), 1u);
    EXPECT_DOUBLE_EQ(r.scalar("select vrednost from specifikacije"), 10000.00);
    specs::takeChequesOff(r.db, {a, b}, ids[0], 3500.50);
    EXPECT_DOUBLE_EQ(r.scalar("select vrednost from specifikacije"), 6499.50);
    EXPECT_EQ(r.scalar("select count(*) from cekovi where realizovano=false and id_spec=0"), 2);
    r.expectValuesMatchCheques();
}

// With an empty filter the SQL has only the date range and the ordering. Setting the three ids
// adds their conditions right after "where 1=1".
TEST(SpecList, FilterLinesAndNamesOfDeletedBanks) {
    specs::SpecFilter f;
    EXPECT_EQ(specs::specListSql(f), "select *,\n(select naziv from firme where ID=S.ID_FIRME) as firma,\n"
                                     "(select naziv from banke where ID=S.ID_TRASATA) as trasat,\n"
                                     "(select naziv from banke where ID=S.ID_PRIJEMNO) as pm_banka\n"
                                     "from specifikacije S where 1=1\nand (datum >=:dod and datum<=:ddo)\n"
                                     "order by DATUM DESC");
    f.idFirme = 3;
    f.idTrasata = 4;
    f.idPrijemno = 5;
    EXPECT_NE(specs::specListSql(f).find("where 1=1\n and ID_FIRME=3 and ID_TRASATA=4 and ID_PRIJEMNO=5\nand"),
              std::string::npos);

    Register r;
    seedSpec(r.db, 1, r.firm, r.bank1, r.pm, 10, QDate(2024, 3, 20));
    seedSpec(r.db, 2, r.firm, r.bank2, r.pm, 20, QDate(2024, 3, 21));
    // Once its bank is deleted, the name subquery for specification 2 returns NULL, which reads as
    // an empty QString.
    r.db.conn().exec("delete from banke where id=" + std::to_string(r.bank2));
    specs::SpecFilter all;
    all.od = QDate(2024, 3, 20);
    all.do_ = QDate(2024, 3, 21); // both ends inclusive
    const auto rows = specs::loadSpecs(r.db, all);
    ASSERT_EQ(rows.size(), 2u);
    // The list is ordered by date descending, so specification 2, dated the 21st, comes first.
    EXPECT_EQ(rows[0].br, 2); // newest first
    EXPECT_EQ(rows[0].trasat, QString());
    EXPECT_EQ(rows[0].pmBanka, "Prijemna");
    EXPECT_EQ(rows[1].trasat, "Banka 1");
    EXPECT_EQ(rows[1].firma, "Prva");
}
