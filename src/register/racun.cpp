/*
 * Builds and checks the two-digit control number of account numbers. KontrolniBroj folds
 * characters into a remainder mod 97, NormalizujRacun splits an entry into code, account part and
 * control number and compares them, and ProveriRacunZaBanku first matches the code against the
 * chosen bank's stored account.
 */
#include "register/racun.h"

#include "store/database.h"

namespace reg {

QString KontrolniBroj(const QString& x) {
    int r = 0;
    // Feeding one decimal digit at a time keeps r below 97, so a string of any length never
    // overflows.
    auto feed = [&r](int digit) { r = (r * 10 + digit) % 97; };
    for (const QChar ch : x) {
        const char16_t u = ch.unicode();
        if (u >= '0' && u <= '9') {
            feed(u - '0');
        } else if ((u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z')) {
            const int v = (u >= 'a' ? u - 'a' : u - 'A') + 10; // always two digits
            feed(v / 10);
            feed(v % 10);
        }
    }
    // The two zeros multiply by 100; for x = "12": 1, 12, 120 mod 97 = 23, 230 mod 97 = 36, giving
    // 98 - 36 = 62.
    feed(0);
    feed(0);
    return QStringLiteral("%1").arg(98 - r, 2, 10, QLatin1Char('0'));
}

RacunCheck NormalizujRacun(const QString& s) {
    QString t = s;
    t.remove(QLatin1Char('-'));
    const qsizetype n = t.size();
    const QString code = t.left(3);
    // With five or fewer characters left after removing dashes, the account part is empty and is
    // padded to 13 zeros.
    QString account = n > 5 ? t.mid(3, n - 5) : QString();
    const QString control = t.right(2);
    if (account.size() < 13)
        account = QString(13 - account.size(), QLatin1Char('0')) + account;
    if (KontrolniBroj(code + account) != control)
        return {QString(), QString(), QStringLiteral("Neispravan tekući račun!!!")};
    return {code + QLatin1Char('-') + account + QLatin1Char('-') + control, QString(), QString()};
}

RacunCheck ProveriRacunZaBanku(store::Database& db, std::optional<int> bankId, const QString& s) {
    if (!bankId)
        return {};
    QString bankAccount;
    {
        SQLite::Statement st(db.conn(), "SELECT br_rn from banke where id=:id");
        st.bind(":id", *bankId);
        if (st.executeStep())
            bankAccount = QString::fromUtf8(st.getColumn("br_rn").getText());
    }
    // When no bank row is found, the bank code is empty and only an empty entry gets past this
    // check.
    if (bankAccount.mid(4, 3) != s.left(3))
        return {QString(), QStringLiteral("Greška"),
                QStringLiteral("Uneti račun ne pripada izabranoj banci!")};
    return NormalizujRacun(s);
}

} // namespace reg
