#pragma once
#include <QString>
#include <vector>

namespace store {
class Database;
}

namespace exchange {

// The Wings transfer text of the cheques of the given specifications: 56 lines per cheque,
// each ended by CR LF, in the order the database returns the cheques. No ids, empty text.
QString wingsTransfer(store::Database& db, const std::vector<int>& specIds);

// One cheque's block: the unit's Wings code as the partner and the amount as "0.00" with a
// point.
QString wingsBlock(const QString& partner, double iznos);

} // namespace exchange
