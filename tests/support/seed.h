/*
 * Declares the seeding helpers. Their defaults let a test give only the values that matter, such
 * as a firm's name or a bank's name.
 */
#pragma once
#include <QDate>
#include <QString>

#include "store/database.h"

namespace testing_support {

// Rows written straight into a test register; each returns the new id.
int seedFirm(store::Database& db, const QString& naziv, const QString& brRn = QString(),
             const QString& listaRn = QString(), int idRn = -1);
int seedUnit(store::Database& db, int idFirme, const QString& naziv, const QString& oznaka = QString(),
             const QString& oznWings = QString());
int seedBank(store::Database& db, const QString& naziv, const QString& brRn = QString(),
             const QString& mesto = QString());

// A test usually sets idFirme and idBanke from seedFirm and seedBank, since both default to 0. The
// other fields have defaults that can be changed per cheque.
struct ChequeSeed {
    int idFirme = 0;
    int idRadnje = -1;
    int idBanke = 0;
    double iznos = 1000;
    QDate prijem = QDate(2024, 3, 1);
    QDate dospece = QDate(2024, 3, 15);
    QString serBr = QStringLiteral("1001");
    QString brRn = QStringLiteral("160-0000000123456-54");
    bool realizovano = false;
    int idSpec = 0;
};
int seedCheque(store::Database& db, const ChequeSeed& c);

int seedSpec(store::Database& db, int br, int idFirme, int idTrasata, int idPrijemno, double vrednost,
             const QDate& datum = QDate(2024, 3, 20), const QDate& dospece = QDate(2024, 3, 20));

// Gives the number of rows in the named table.
int count(store::Database& db, const char* table);

} // namespace testing_support
