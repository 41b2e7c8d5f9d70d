// The Wings transfer text, byte for byte.
#include "exchange/wings.h"
#include "platform/platform.h"
#include "support/fixture.h"
#include "support/seed.h"

#include <QFile>
#include <gtest/gtest.h>

using namespace testing_support;

// The five cheques of specifications a and b must appear. The third specification's cheque is
// seeded only to prove that a specification not asked for stays out. The unit without a Wings code
// and the cheque given -1 as its unit are in the output too, since the line count below covers all
// five.
TEST(Wings, TwoSpecificationsOfThreeAndTwoChequesMatchTheReference) {
    TempApp app;
    store::Database db(app.dir().database());
    const int firm = seedFirm(db, "Firma");
    const int bank = seedBank(db, "Banka");
    const int marked = seedUnit(db, firm, "Radnja 1", "R1", "P-001");
    const int unmarked = seedUnit(db, firm, "Radnja 2", "R2"); // no Wings code
    const int a = seedSpec(db, 1, firm, bank, bank, 1002734.5);
    const int b = seedSpec(db, 2, firm, bank, bank, 987654.82);
    const int other = seedSpec(db, 3, firm, bank, bank, 10);
    struct C {
        int spec, unit;
        double iznos;
    };
    for (const C& c : {C{a, marked, 1500}, C{a, unmarked, 1234.5}, C{a, marked, 1000000}, C{b, unmarked, 987654.321},
                       C{b, -1, 0.5}, C{other, marked, 10}})
        seedCheque(db, {.idFirme = firm, .idRadnje = c.unit, .idBanke = bank, .iznos = c.iznos, .realizovano = true,
                        .idSpec = c.spec});

    // The reference is compared byte for byte, so its line ends and encoding must match what
    // wingsTransfer produces after toUtf8.
    QFile ref(QStringLiteral(QT_TESTCASE_SOURCEDIR "/data/wings-dve-specifikacije.txt"));
    ASSERT_TRUE(ref.open(QIODevice::ReadOnly));
    const QByteArray expected = ref.readAll();
    // Under the program's own locale, whose decimal separator is a comma and whose digits are
    // grouped: the amounts still carry a point and no grouping.
    QLocale::setDefault(platform::programLocale());
    const QByteArray text = exchange::wingsTransfer(db, {a, b}).toUtf8();
    // The default locale goes back to C before any check runs, so a failing expectation cannot
    // leave other tests under the program's locale.
    QLocale::setDefault(QLocale::c());
    // 5 * 56 is fifty-six CRLF line ends for each of the five cheques in a and b, and none for the
    // cheque of the third specification.
    EXPECT_EQ(text.count("\r\n"), 5 * 56);
    EXPECT_EQ(text, expected);
    // An empty list of specifications yields an empty string, not a header without blocks.
    EXPECT_EQ(exchange::wingsTransfer(db, {}), QString());
}

TEST(Wings, AmountsWithoutGrouping) {
    for (const auto& [iznos, line] : std::vector<std::pair<double, const char*>>{
             {1234.5, "pot=1234.50\r\n"}, {1000000, "pot=1000000.00\r\n"}, {0, "pot=0.00\r\n"}}) {
        // With an empty first argument the block still carries empty par= and sif= lines, back to
        // back. Each amount has exactly two decimals, a point, and no group separators, even for a
        // million.
        const QString block = exchange::wingsBlock(QString(), iznos);
        EXPECT_TRUE(block.contains(QString::fromLatin1(line))) << line;
        EXPECT_TRUE(block.contains("\r\npar=\r\nsif=\r\n"));
    }
}
