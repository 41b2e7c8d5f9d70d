// The account-number check.
#include "register/racun.h"
#include "support/fixture.h"
#include "support/seed.h"

#include <gtest/gtest.h>

using namespace reg;
using namespace testing_support;

TEST(KontrolniBroj, Mod97WithLettersAsInIban) {
    EXPECT_EQ(KontrolniBroj("1600000000123456"), "54");
    EXPECT_EQ(KontrolniBroj("2050000000000001"), "85");
    // The check digits of the IBAN GB82WEST12345698765432 (account, country, "00").
    EXPECT_EQ(KontrolniBroj("WEST12345698765432GB"), "82");
    EXPECT_EQ(KontrolniBroj("west12345698765432gb"), "82");
    // Anything but ASCII digits and letters is skipped.
    EXPECT_EQ(KontrolniBroj("160 000-000.0123456"), "54");
    EXPECT_EQ(KontrolniBroj("160000000012345A"), "02"); // a leading zero below 10
}

TEST(NormalizujRacun, Cases) {
    const QString err = QStringLiteral("Neispravan tekući račun!!!");
    struct Case {
        QString in, out, error;
    };
    const Case cases[] = {
        {"160-123456-54", "160-0000000123456-54", ""},
        {"160000000012345654", "160-0000000123456-54", ""},
        {"160-0000000123456-54", "160-0000000123456-54", ""},
        {"160-123456-55", "", err},
        {"205-1-85", "205-0000000000001-85", ""},
        // Letters count as in IBAN and stay as typed; small and capital give the same number.
        {"160-12345a-02", "160-000000012345a-02", ""},
        {"160-12345A-02", "160-000000012345A-02", ""},
        // An account part longer than 13 is not shortened.
        {"160-12345678901234-02", "160-12345678901234-02", ""},
        {"", "", err},
    };
    for (const Case& c : cases) {
        const RacunCheck r = NormalizujRacun(c.in);
        EXPECT_EQ(r.racun, c.out) << c.in.toStdString();
        EXPECT_EQ(r.errorText, c.error) << c.in.toStdString();
    }
}

TEST(ProveriRacunZaBanku, BankCodeThenControlNumber) {
    TempApp app;
    store::Database db(app.dir().database());
    const int b160 = seedBank(db, "Banka 160", "908-16001-87");
    const int b205 = seedBank(db, "Banka 205", "908-20501-10");
    const QString wrongBank = QStringLiteral("Uneti račun ne pripada izabranoj banci!");
    struct Case {
        std::optional<int> bank;
        QString in, out, caption, error;
    };
    const Case cases[] = {
        {b160, "160-123456-54", "160-0000000123456-54", "", ""},
        {b160, "160-123456-55", "", "", "Neispravan tekući račun!!!"},
        {b160, "205-1-85", "", "Greška", wrongBank},
        {b205, "205-1-85", "205-0000000000001-85", "", ""},
        {b160, "", "", "Greška", wrongBank},
        {std::nullopt, "160-123456-54", "", "", ""},       // "<sve>": emptied without a message
        {12345, "160-123456-54", "", "Greška", wrongBank}, // a bank that is gone
    };
    for (const Case& c : cases) {
        const RacunCheck r = ProveriRacunZaBanku(db, c.bank, c.in);
        EXPECT_EQ(r.racun, c.out) << c.in.toStdString();
        EXPECT_EQ(r.errorCaption, c.caption) << c.in.toStdString();
        EXPECT_EQ(r.errorText, c.error) << c.in.toStdString();
    }
}
