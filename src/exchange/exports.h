// The cheque list written for other programs: a CSV file for Excel, an XLSX workbook and a
// PDF overview. All three list every cheque of one firm (or of all firms), realized or not,
// ordered by due date (cheques without one first) and id.
//
// Every writer builds its file under a temporary name beside the target and puts it in place
// only when it is complete, so a failure or a cancel never leaves a half file (or any file)
// under the chosen name; an existing file is replaced only by a complete one. Failures throw
// std::runtime_error with a message meant for the person.
#pragma once
#include <QDateTime>
#include <QLocale>
#include <QString>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace store {
class Database;
}

namespace exchange {

// One cheque as the exports write it. Texts are UTF-8 as stored.
struct ExportRow {
    std::string firma; // the firm's name; empty when the firm does not exist (or was not asked for)
    std::string serBr;
    std::string brRn;
    std::optional<double> dospece; // store::DateTime; none when the due date is NULL
    double iznos = 0;
    bool realizovano = false;
};

// Which columns the export query reads: the CSV and XLSX files name the firm of each cheque,
// the PDF names the firm once in its heading.
enum class ExportColumns { WithFirm, WithoutFirm };

// Firm filter: an id greater than 0 selects that firm's cheques; none, 0 or less, all cheques.
// The export query of the chosen columns, as it is run.
std::string exportSql(std::optional<int> idFirme, ExportColumns columns);
int exportRowCount(store::Database& db, std::optional<int> idFirme);

// Runs the export query and hands each row to fn, one at a time (the same object, refilled);
// fn returns false to stop. Returns the number of rows handed over.
int readExportRows(store::Database& db, std::optional<int> idFirme, ExportColumns columns,
                   const std::function<bool(const ExportRow&)>& fn);
std::vector<ExportRow> exportRows(store::Database& db, std::optional<int> idFirme,
                                  ExportColumns columns = ExportColumns::WithFirm);

// Told how many of the rows are written (done of total); returns false to cancel the export.
using Progress = std::function<bool(int done, int total)>;

// SavedTextsCut: the file is complete, but texts longer than a cell of the format holds were cut.
enum class ExportResult { Saved, SavedTextsCut, Cancelled };

// Texts of the cells.
std::string csvPolje(std::string_view utf8);   // "…" with every double quote doubled
std::string pdfTekst(const std::string& utf8); // Serbian letters to ASCII, \ ( ) escaped

// The files' bytes from rows. Amounts use the separators of the given locale.
QByteArray csvBytes(const std::vector<ExportRow>& rows, const QLocale& locale = QLocale());
QByteArray pdfBytes(const std::vector<ExportRow>& rows, const QString& firma,
                    const QLocale& locale = QLocale());

// The semicolon-separated list for Excel.
ExportResult SnimiCSV(store::Database& db, std::optional<int> idFirme, const QString& path,
                      const Progress& progress = {});

// The workbook with the sheet "Čekovi"; izvezeno is the moment written under the list. Texts
// that are not valid UTF-8 are repaired and texts over 32,767 characters cut, so that Excel
// opens the workbook.
ExportResult SnimiXLSX(store::Database& db, std::optional<int> idFirme, const QString& path,
                       const QDateTime& izvezeno, const Progress& progress = {});

// The PDF overview; firma is the name shown for the chosen firm (ignored when all firms are
// listed).
ExportResult SnimiPDF(store::Database& db, std::optional<int> idFirme, const QString& firma,
                      const QString& path, const Progress& progress = {});

} // namespace exchange
