// The semicolon-separated cheque list for Excel: the UTF-8 mark, "sep=;", the header and one
// line of six quoted fields per cheque, every line ended by CR LF.
#include "exchange/exportcommon.h"
#include "exchange/exports.h"

#include "store/database.h"

#include <QSaveFile>
#include <stdexcept>

namespace exchange {

namespace {

// A double quote, the text with every double quote doubled, a double quote.
void appendCsvPolje(std::string& out, std::string_view text) {
    out += '"';
    for (char ch : text) {
        if (ch == '"')
            out += '"';
        out += ch;
    }
    out += '"';
}

constexpr size_t kFlushAt = 256 * 1024;

class CsvBuilder {
public:
    explicit CsvBuilder(const QLocale& locale) : amount_(locale) { out.reserve(kFlushAt + 4096); }

    void head() {
        out += "\xEF\xBB\xBF"
               "sep=;\r\n"
               "Firma;Serijski broj;Broj računa;Datum dospeća;Iznos;Status\r\n";
    }

    void row(const ExportRow& r) {
        field(r.firma);
        out += ';';
        field(r.serBr);
        out += ';';
        field(r.brRn);
        out += ";\"";
        if (r.dospece)
            detail::appendDate(out, *r.dospece);
        out += "\";\"";
        amount_.append(out, r.iznos);
        out += r.realizovano ? "\";\"Realizovan\"\r\n" : "\";\"Nerealizovan\"\r\n";
    }

    std::string out;

private:
    void field(std::string_view text) { appendCsvPolje(out, text); }

    detail::AmountFormatter amount_;
};

void write(QSaveFile& f, std::string& bytes, qint64& written) {
    const qint64 n = static_cast<qint64>(bytes.size());
    detail::writeAll(f, bytes.data(), n);
    written += n;
    bytes.clear();
}

} // namespace

std::string csvPolje(std::string_view text) {
    std::string out;
    appendCsvPolje(out, text);
    return out;
}

QByteArray csvBytes(const std::vector<ExportRow>& rows, const QLocale& locale) {
    CsvBuilder b(locale);
    b.head();
    for (const ExportRow& r : rows)
        b.row(r);
    return QByteArray::fromStdString(b.out);
}

ExportResult SnimiCSV(store::Database& db, std::optional<int> idFirme, const QString& path,
                      const Progress& progress) {
    detail::Ticker ticker(progress, progress ? exportRowCount(db, idFirme) : 0);
    if (!ticker.start())
        return ExportResult::Cancelled;

    // Written under a temporary name and put in place by commit(); dropped otherwise.
    QSaveFile f(path);
    detail::openTarget(f);
    qint64 written = 0;
    CsvBuilder b{QLocale()};
    b.head();
    bool cancelled = false;
    readExportRows(db, idFirme, ExportColumns::WithFirm, [&](const ExportRow& r) {
        b.row(r);
        if (b.out.size() >= kFlushAt)
            write(f, b.out, written);
        cancelled = !ticker.row();
        return !cancelled;
    });
    if (cancelled || !ticker.finish()) {
        f.cancelWriting();
        return ExportResult::Cancelled;
    }
    write(f, b.out, written);
    detail::commitTarget(f, written);
    detail::checkWritten(path, "CSV fajl nije kreiran.", "CSV fajl je prazan.");
    return ExportResult::Saved;
}

} // namespace exchange
