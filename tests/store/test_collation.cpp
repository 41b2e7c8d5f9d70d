// The Serbian alphabetical order of names (store::serbianSortKey).
#include "store/collation.h"

#include <QStringList>
#include <gtest/gtest.h>

namespace {

// Each list is in the order the alphabet gives: every name before every later one, by key
// and by serbianLess.
void expectOrdered(const QStringList& names) {
    // Every ordered pair is checked, a name against itself included: i == j demands that neither
    // the key nor serbianLess puts a name before itself, and i > j checks the reverse direction,
    // so a list of n names makes n × n checks.
    for (qsizetype i = 0; i < names.size(); ++i)
        for (qsizetype j = 0; j < names.size(); ++j) {
            // Names the failing pair, since one loop body covers all of them.
            SCOPED_TRACE((names[i] + QStringLiteral(" / ") + names[j]).toStdString());
            // Keys are QByteArrays compared byte by byte, so this holds only if a plain comparison
            // of stored keys gives the alphabet's order.
            EXPECT_EQ(store::serbianSortKey(names[i]) < store::serbianSortKey(names[j]), i < j);
            EXPECT_EQ(store::serbianLess(names[i], names[j]), i < j);
        }
}

} // namespace

// Each case holds names already in the expected order; its title is traced so a failure shows
// which rule broke.
TEST(SerbianCollation, OrdersNamesAsTheAlphabet) {
    struct Case {
        const char* name;
        QStringList ordered;
    };
    const Case cases[] = {
        {"the letters with marks after their base letter, each in its place",
         {"Cvet", "Ček", "Ćup", "Dno", "Džep", "Đak", "Eva", "Sto", "Šuma", "Tok", "Zec", "Žito"}},
        {"č before ć, both after every c", {"Czz", "čas", "ćas"}},
        {"dž, lj and nj are letters of their own",
         {"Dz", "Dzz", "Dža", "Đa", "Lux", "Lz", "Ljubav", "Nož", "Nz", "Njiva", "Oko"}},
        {"the reasons of the returns report",
         {"bez razloga", "Ček opozvan", "Nema pokrića", "Potpis", "Račun ugašen"}},
        {"case decides only between names otherwise equal, lower case first",
         {"abc", "Abc", "ABC", "abd", "Abe"}},
        {"a digraph in capitals and in a title", {"lj", "Lj", "LJ", "lja"}},
        {"a shorter name before a longer one it begins", {"", "Banka", "Banka A", "Banka Intesa", "Bankar"}},
        {"blanks and punctuation before digits, digits before letters",
         {" x", "\"Jug\"", "-12", "1", "10", "9", "A"}},
        {"foreign letters with accents go with their letter", {"Ea", "Éb", "Ec", "Müller", "Mz"}},
        {"an accent decides between names otherwise equal", {"Resume", "Résumé"}},
        {"Cyrillic after Latin, in the order of the azbuka",
         {"Žito", "Ана", "Ђак", "Љубав", "Њива", "Ћуп", "Џеп", "Шума"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        expectOrdered(c.ordered);
    }
}

TEST(SerbianCollation, EqualNamesHaveEqualKeysAndDifferentNamesDifferentKeys) {
    // The key depends only on the name: the same name gives the same bytes.
    EXPECT_EQ(store::serbianSortKey(QStringLiteral("Čačak")), store::serbianSortKey(QStringLiteral("Čačak")));
    // Names the alphabet cannot tell apart still have an order of their own: a list sorts the
    // same way every time.
    for (const auto& [a, b] :
         {std::pair{"a\u00A0b", "a b"}, {"x\u2013y", "x\u2014y"}, {"\u4E00", "\u4E01"}}) {
        // The pairs are a no-break space against a space, an en dash against an em dash, and two
        // CJK ideographs.
        SCOPED_TRACE(a);
        const QByteArray ka = store::serbianSortKey(QString::fromUtf8(a)),
                         kb = store::serbianSortKey(QString::fromUtf8(b));
        // Unequal keys give such names a fixed order, and exactly one of the two comparisons may
        // hold.
        EXPECT_NE(ka, kb);
        EXPECT_NE(ka < kb, kb < ka);
    }
}
