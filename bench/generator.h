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
    // Share of the cheques due more than ten days ago that were never put on a specification.
    double oldUnrealized = 0.03;
    QDate today = QDate::currentDate();
    unsigned seed = 20261216;
};

struct GeneratedRegister {
    int cheques = 0;
    int realized = 0;
    int oldUnrealized = 0; // unrealized and due more than ten days ago
    int specifications = 0;
    double chequesPerSpec = 0;  // mean
    int typicalSpec = 0;        // half of the realized cheques are on specifications of this size or more
    double amountsInLimits = 0; // share of the amounts within 500–5000
    double topBanks = 0;        // share of the cheques drawn on the five busiest banks
};

// Writes a new register at path (created from the program's schema) shaped like a shop's:
// firms, their units and the drawee banks are used unevenly (a few banks draw most cheques),
// most amounts are small (500–5000, a few larger), cheques are received every day for the given
// years and fall due up to four months later. The cheques due more than ten days ago were put on
// specifications, per firm and drawee bank, in batches of ten to sixty cheques (a bank with few
// cheques waits at most four months); a few of them were left unrealized.
GeneratedRegister generateRegister(const QString& path, const RegisterSize& size = {});

} // namespace bench
