// Cheques entered in bulk from a workbook laid out as the program's template: the first sheet is
// read, its columns recognised by their headers, every row looked up and checked, and only a
// workbook without a single problem is written, all rows in one transaction.
#pragma once
#include "exchange/xlsxreader.h"

#include <QDate>
#include <QLocale>
#include <QString>
#include <functional>
#include <optional>
#include <stdexcept>
#include <vector>

namespace store {
class Database;
}

namespace exchange {

// One row of the workbook as read and checked.
struct TUvozRed {
    QString Firma;        // the cells as the workbook shows them
    QString Jedinica;     // empty when the workbook has no unit column
    QString Banka;
    QString SerijskiBroj; // as read, not trimmed
    QString BrojRacuna;   // empty when the workbook has no account column
    QString Greska;       // the row's problem; empty for a valid row
    int IdFirme = 0;      // 0 when not found
    int IdRadnje = 0;     // 0 when not found or not given
    int IdBanke = 0;      // 0 when not found
    QDate DatumPrijema;   // invalid when it could not be read
    QDate DatumDospeca;   // invalid when it could not be read
    double Iznos = 0;
    bool Realizovano = false;
};

using TUvozRedovi = std::vector<TUvozRed>;

// A workbook that cannot be imported; what() is the Serbian message (UTF-8) for the person.
class UvozError : public std::runtime_error {
public:
    explicit UvozError(const QString& message) : std::runtime_error(message.toStdString()) {}
    QString message() const { return QString::fromUtf8(what()); }
};

// The template's columns.
enum class UvozKolona { Firma, Jedinica, Banka, SerijskiBroj, BrojRacuna, DatumPrijema, DatumDospeca, Iznos, Realizovano };
inline constexpr int kUvozKolona = 9;

// A header (or a realized mark) as it is compared: blanks and control characters trimmed from
// both ends, A-Z lowered (other letters keep their case), č ć š đ ž as c c s d z, and every
// blank, "." and "_" removed.
QString NormalizujTekst(const QString& text);

// The column a normalised header names, if any.
std::optional<UvozKolona> kolonaZaZaglavlje(const QString& normalized);

// Blanks and control characters (U+0000 to U+0020) trimmed from both ends.
QString trimBlanks(const QString& text);

// The id of the first row of table whose column, with blanks trimmed and A-Z lowered, equals the
// text so treated; 0 when the trimmed text is empty or no row matches. table and column must be one
// of the lookups of the import (firme.naziv, banke.naziv, radnje.oznaka, cekovi.ser_br).
int NadjiId(store::Database& db, const char* table, const char* column, const QString& text);

// The date of a cell: a date cell's day, otherwise its text as d.m.yyyy (a trailing point allowed)
// or in the system's short date format. None when the cell holds no readable date.
std::optional<QDate> ProcitajDatum(const XlsxSheet& sheet, int row, int column);
std::optional<QDate> datumIzTeksta(const QString& text, const QLocale& system);

// An amount as people write it: "1.234,56", "1,234.56" and "1234,56" all read 1234.56; with only
// commas or only points, each is a decimal point ("1,234" and "1.234" read 1.234). None when the
// text is no number.
std::optional<double> procitajIznos(const QString& text);

// Told how many of the rows are checked (done of total).
using UvozProgress = std::function<void(int done, int total)>;

// The rows of a sheet, looked up in the database and checked. Throws UvozError when a required
// column is missing.
TUvozRedovi ProveriRedove(store::Database& db, const XlsxSheet& sheet, const UvozProgress& progress = {});

// The first sheet of the workbook at path, read and checked. Throws UvozError (missing columns)
// or XlsxError (a workbook that cannot be read), both with a message for the person.
TUvozRedovi UcitajExcel(store::Database& db, const QString& path);

// The summary line over the preview and whether the import may go on.
struct UvozSazetak {
    QString tekst;
    bool uvoziDozvoljen = false;
};
UvozSazetak sazetakRedova(const TUvozRedovi& rows);

// Inserts every row as a new cheque in one transaction: all of them or, when anything fails,
// none (the error is thrown). Rows with a problem are refused before anything is written.
void UpisiCekove(store::Database& db, const TUvozRedovi& rows);

// Writes the empty template (sheet "Cekovi": headers and hints) to path, replacing a file there;
// the file is built under a temporary name beside it and put in place only when complete.
// Throws std::runtime_error with a message for the person.
void SacuvajSablon(const QString& path);

} // namespace exchange
