// The register's schema version and the numbered steps that bring an older register up to date.
//
// The version is SQLite's user_version. Each step runs in one transaction together with the
// new version number, so a register is either fully at a version or untouched by its step.
#pragma once
#include <QLocale>
#include <QString>
#include <QStringList>
#include <stdexcept>
#include <vector>

#include "store/dates.h"

namespace store {

class Database;

// The version this program works with.
int latestSchemaVersion();
int schemaVersion(Database& db);

// A step that failed; message() says which and why. The register stays at the version before it.
class MigrationError : public std::runtime_error {
public:
    MigrationError(int version, const QString& reason);
    int version() const { return version_; }
    QString message() const { return message_; }

private:
    int version_;
    QString message_;
};

// A return whose charges the upgrade to version 2 split across its cheques. Version 1 wrote
// the charges typed for a return on every cheque of it; the upgrade takes the rows with the
// same specification, date, reason, charges and note for one return, which is also what two
// separate returns of one cheque each look like when they agree in all of these.
struct ChangedCharges {
    int brSpec = 0;
    DateTime datum = 0;         // of the return
    QStringList serials;        // of its cheques, row by row ("" for a cheque no longer in the register)
    double perCheque = 0;       // what each row held before: the charges as typed
    std::vector<double> shares; // what each row holds now, in the same order; they add up to perCheque
    int cheques() const { return static_cast<int>(shares.size()); }
};

struct MigrationResult {
    int ran = 0; // steps run: 0 for an up-to-date register or one written by a newer program
    std::vector<ChangedCharges> changedCharges; // in the order of the returns' first rows
};

// Runs every step the register lacks, in order (a register written by a newer program is left
// alone). upTo stops at an earlier version (0: the latest).
MigrationResult migrate(Database& db, int upTo = 0);

// The note the upgrade adds to every row of a return whose charges it split: "Troškovi 150,00
// podeljeni na 2 čeka pri prelasku na novu verziju; ranije upisano po čeku: 150,00". Stored
// text, so always in the Serbian form whatever the machine's settings.
QString splitChargesNote(double charges, int cheques);

// The one message the person sees after a start-up whose upgrade changed charges: which returns
// (date, specification, cheques, charges before and after; at most `shown` of them, then how
// many more) and the start-up backup, made before the upgrade, as the way back. Empty when
// nothing changed.
QString changedChargesMessage(const std::vector<ChangedCharges>& changed, const QString& backupFile,
                              int shown = 10, const QLocale& locale = QLocale());

} // namespace store
