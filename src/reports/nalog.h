#pragma once
#include "store/dates.h"

#include <QByteArray>
#include <QLocale>
#include <QString>
#include <vector>

namespace reports {

class RawPrinter;

// One payment order for the dot-matrix printer: what it prints, where and on which printer.
struct TNalogVirman {
    QString trasat, bmesto, bbr_rn;         // drawee bank: name, place, account
    QString svrha;                          // purpose of payment
    QString firma, fadresa, mesto, br_rn;   // firm: name, address, place, account
    QString sifra = QStringLiteral("283");  // payment code
    QString valuta = QStringLiteral("RSD"); // currency
    double vrednost = 0;                    // amount, formatted when printed
    QString poziv;                          // reference number (pozivNaBroj)
    store::DateTime datum = 0, dospece = 0; // creation and due date; 0 = no date
    QString printer;                        // printer name
    int printerIndex = -1;                  // its position in the printer list
    int L = 0, R = 0;                       // left and right text position, in columns
};

// The reference number: the unit's mark, then " spec.br." and the specification number,
// each only when its option is on.
QString pozivNaBroj(const QString& oznaka, int br, bool oznakaUPozivu, bool brSpecUPozivu);

// Serbian Cyrillic written in Latin letters (А → A, Ђ → Đ, Љ → Lj, or LJ among capitals, Џ → Dž);
// everything else stays as it is.
QString cyrillicToLatin(const QString& text);

// Text for the printer's code page 850, one byte per character: Serbian Cyrillic in Latin
// letters first; letters the code page lacks print as their base letter (č → c, Đ → D, Dž → Dz),
// anything else it lacks as '?'.
QByteArray toCp850(const QString& text);

// The number of copies typed into the copies prompt: a whole number up to 1000 (0 or less prints
// no order); anything else, a larger number included, leaves `fallback`.
constexpr int kMaxCopies = 1000;
int copiesTyped(const QString& typed, int fallback);

// The ESC/P bytes of one order, ending with a form feed. The amount is written in the given
// locale's "#,##0.00".
QByteArray nalogBytes(const TNalogVirman& n, const QLocale& locale = QLocale());

// The print jobs of the orders: each order `copies` times before the next; none for copies < 1.
std::vector<QByteArray> nalogJobs(const std::vector<TNalogVirman>& nalozi, int copies,
                                  const QLocale& locale = QLocale());

// Sends the jobs of nalogJobs, one raw job each, to every order's printer. Stops at the first
// job the printer refuses (the RawPrinter's exception).
void printNalozi(RawPrinter& printer, const std::vector<TNalogVirman>& nalozi, int copies,
                 const QLocale& locale = QLocale());

} // namespace reports
