#pragma once
#include <QString>
#include <optional>

namespace store {
class Database;
}

namespace reg {

// The outcome of an account-number check: the text for the field (the normal form, or empty
// when refused) and, when refused with a message, the error to show.
struct RacunCheck {
    QString racun;
    QString errorCaption; // empty: the standard caption of error boxes
    QString errorText;    // empty: nothing to show
};

// ISO 7064 MOD 97-10 over the digits of x, letters a-z counted as in IBAN (A=10 … Z=35),
// anything else skipped: 98 - (digits·100 mod 97), two digits.
QString KontrolniBroj(const QString& x);

// Bank code, "-", account part padded to 13 with zeros, "-", control number; refused when the
// control number is wrong.
RacunCheck NormalizujRacun(const QString& s);

// The account must begin with the bank's code (characters 5-7 of its own account) and pass
// NormalizujRacun. No bank chosen (bankId empty) empties the field without a message.
RacunCheck ProveriRacunZaBanku(store::Database& db, std::optional<int> bankId, const QString& s);

} // namespace reg
