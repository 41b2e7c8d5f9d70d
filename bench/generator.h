#pragma once
#include <QDate>
#include <QString>

namespace bench {

// The shape of a generated register.
struct RegisterSize {
    int cheques = 100000;
    int firms = 20;
    int unitsPerFirm = 10;
    int banks = 60;
    int years = 5; // cheques received over this many years up to today
    QDate today = QDate::currentDate();
    unsigned seed = 20261216;
};

struct GeneratedRegister {
    int cheques = 0;
    int realized = 0;
    int specifications = 0;
};

// Writes a new register at path (created from the program's schema): firms with their units,
// banks with their own accounts, cheques with valid drawer accounts, and for the cheques due
// more than ten days ago the specifications that realized them, one per firm, drawee bank
// and month of due date, numbered per firm.
GeneratedRegister generateRegister(const QString& path, const RegisterSize& size = {});

} // namespace bench
