// The PDF overview of the cheque list, written byte by byte: PDF 1.4, A4 pages of 26 rows, the
// standard font Helvetica, one content stream per page, a cross-reference table of 20-byte
// entries.
#include "exchange/exportcommon.h"
#include "exchange/exports.h"

#include "store/database.h"

#include <QBuffer>
#include <QFileInfo>
#include <QSaveFile>
#include <cstdio>
#include <stdexcept>

namespace exchange {

// pdfTekst appended to out.
void appendPdfTekst(std::string& out, std::string_view utf8);

namespace {

constexpr int kRowsPerPage = 26;
constexpr size_t kFlushAt = 256 * 1024;
constexpr const char* kCrLf = "\r\n";

// Rounds up and never returns less than one page, so an empty list still gets a page: 27 rows give
// (27 + 25) / 26 = 2 pages, and 0 rows give 0, which is raised to 1.
int pageCount(int rows) {
    return std::max(1, (rows + kRowsPerPage - 1) / kRowsPerPage);
}

// Writes the file in one pass while the rows come in; the number of rows must be known first.
class PdfWriter {
public:
    // Object numbers are fixed from the page count: 1 is the catalog, 2 the page tree, page p is
    // 2p+3 and its content 2p+4, and the font is 2·pages+3. With 2 pages, Kids lists 3 and 5, the
    // contents are 4 and 6, the font is 7 and the xref size is 8. Kids names the pages before they
    // are written, so exactly pages_ pages must follow.
    PdfWriter(QIODevice& out, int rows, std::string firma, const QLocale& locale)
        : out_(out), pages_(pageCount(rows)), firma_(std::move(firma)), amount_(locale) {
        // Each object ever opened pushes one offset, 2·pages+3 in all, so this reserve covers them
        // all.
        offsets_.reserve(2 * pages_ + 4);
        buf_ += "%PDF-1.4\r\n%\xC3\xA2\xC3\xA3\xC3\x8F\xC3\x93\r\n";
        object(1, "<< /Type /Catalog /Pages 2 0 R >>");
        std::string kids;
        for (int p = 0; p < pages_; ++p) {
            detail::appendInt(kids, 2 * p + 3);
            kids += " 0 R ";
        }
        object(2, "<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(pages_) + " >>");
        // Sends the header and the first two objects out at once, so written_ counts from the
        // start of the file.
        flush();
    }

    // The first row of a page starts the page's content with pageHead, which leaves a text block
    // open; later rows open their own. The y value falls by 24 per row: row 0 sits at 712 and row
    // 25 at 112.
    void row(const ExportRow& r) {
        std::string& c = content_;
        if (rowsOnPage_ == 0)
            pageHead();
        else
            c += "BT\r\n";
        const int y = 712 - 24 * rowsOnPage_;
        cell("/F1 8 Tf 1 0 0 1 44 ", y, r.serBr, true);
        cell("1 0 0 1 150 ", y, r.brRn, true);
        // The rows come by due date: the text of a date is made once for its run of rows.
        if (!dateValid_ || r.dospece.has_value() != hasDate_ || (r.dospece && *r.dospece != date_)) {
            dateText_.clear();
            if (r.dospece)
                detail::appendDate(dateText_, *r.dospece);
            else
                dateText_ = "bez datuma";
            hasDate_ = r.dospece.has_value();
            date_ = r.dospece.value_or(0);
            dateValid_ = true;
        }
        // Passed without escaping; it comes only from appendDate or the fixed text above.
        cell("1 0 0 1 260 ", y, dateText_);
        std::string& text = text_; // kept between rows: no allocation per row
        text.clear();
        amount_.append(text, r.iznos);
        text += " RSD";
        cell("1 0 0 1 365 ", y, text, true);
        cell("1 0 0 1 465 ", y, r.realizovano ? "Realizovan" : "Nerealizovan");
        // Closes the text block and draws the rule 8 units under the row, from x 40 to 555.
        c += "ET\r\n40 ";
        detail::appendInt(c, y - 8);
        c += " m 555 ";
        detail::appendInt(c, y - 8);
        c += " l S\r\n";
        ++rows_;
        if (++rowsOnPage_ == kRowsPerPage)
            pageEnd();
    }

    // The order matters. An empty list gets a placeholder row, then a partly filled last page is
    // written. Any page count other than the one announced in Kids is refused. The font comes last
    // because its number follows all the pages.
    void finish() {
        if (rows_ == 0)
            emptyRow();
        if (rowsOnPage_ > 0)
            pageEnd();
        if (page_ != pages_)
            throw std::runtime_error("Broj čekova se promenio tokom izvoza; ponovite izvoz.");
        object(2 * pages_ + 3, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
        // The xref offset is the bytes already flushed plus those still buffered.
        const qint64 xref = written_ + static_cast<qint64>(buf_.size());
        const std::string size = std::to_string(2 * pages_ + 4);
        buf_ += "xref\r\n0 " + size + "\r\n0000000000 65535 f\r\n";
        for (qint64 off : offsets_) {
            char entry[32];
            // Each entry is 10 digits, a space, 5 digits, a space, 'n' and CRLF, which makes 20
            // bytes. Entry 0 above is the free head; offsets_ holds objects 1 onward, in order.
            std::snprintf(entry, sizeof entry, "%010lld 00000 n\r\n", static_cast<long long>(off));
            buf_ += entry;
        }
        buf_ += "trailer\r\n<< /Size " + size + " /Root 1 0 R >>\r\nstartxref\r\n" + std::to_string(xref) +
                "\r\n%%EOF\r\n";
        flush();
    }

    qint64 written() const { return written_; }

private:
    // rowsOnPage_ = 1 makes finish call pageEnd, whose vertical lines then end at 728 − 24 = 704,
    // the same height as this row's rule.
    void emptyRow() {
        pageHead();
        const int y = 712;
        cell("/F1 8 Tf 1 0 0 1 44 ", y, "Nema unetih cekova za izabranu firmu.");
        cell("1 0 0 1 150 ", y, "");
        cell("1 0 0 1 260 ", y, "");
        cell("1 0 0 1 365 ", y, "");
        cell("1 0 0 1 465 ", y, "");
        content_ += "ET\r\n40 704 m 555 704 l S\r\n";
        rowsOnPage_ = 1;
    }

    // Each cell sets an absolute text matrix: the lead gives x, and the first cell's lead also
    // sets the font size. Only row data is escaped; fixed texts are written as they are.
    void cell(const char* lead, int y, const std::string& text, bool escape = false) {
        content_ += lead;
        detail::appendInt(content_, y);
        content_ += " Tm (";
        if (escape)
            appendPdfTekst(content_, text);
        else
            content_ += text;
        content_ += ") Tj\r\n";
    }

    // Clears the previous page's stream, then writes the title, the firm, the rules at 752 and 728
    // and the column headers. It ends inside an open text block.
    void pageHead() {
        content_.clear();
        content_ += "BT\r\n"
                    "/F1 16 Tf 1 0 0 1 40 800 Tm (KVARTON - LISTA SVIH CEKOVA) Tj\r\n"
                    "/F1 11 Tf 1 0 0 1 40 776 Tm (Firma: ";
        content_ += firma_;
        content_ += ") Tj\r\n"
                    "ET\r\n"
                    "0.5 w 40 752 m 555 752 l S 40 728 m 555 728 l S\r\n"
                    "BT\r\n"
                    "1 0 0 1 44 736 Tm (Serijski broj) Tj\r\n"
                    "1 0 0 1 150 736 Tm (Broj racuna) Tj\r\n"
                    "1 0 0 1 260 736 Tm (Dospece) Tj\r\n"
                    "1 0 0 1 365 736 Tm (Iznos) Tj\r\n"
                    "1 0 0 1 465 736 Tm (Status) Tj\r\n";
    }

    // Throws when more rows arrive than were counted. The vertical lines run from 752 down to the
    // last row's rule: a full page gives 728 − 624 = 104, which is 112 − 8.
    void pageEnd() {
        if (page_ >= pages_)
            throw std::runtime_error("Broj čekova se promenio tokom izvoza; ponovite izvoz.");
        const std::string y = std::to_string(728 - 24 * rowsOnPage_);
        for (int x : {40, 145, 255, 360, 460, 555}) {
            const std::string xs = std::to_string(x);
            content_ += xs + " 752 m " + xs + " " + y + " l S";
            content_ += x == 555 ? "\r\n" : " ";
        }
        content_ += "BT\r\n/F1 8 Tf 1 0 0 1 40 40 Tm (Strana " + std::to_string(page_ + 1) + " od " +
                    std::to_string(pages_) + ") Tj\r\nET\r\n";
        // The page object and its content stream take consecutive numbers, 2p+3 then 2p+4, and
        // open() checks that order.
        object(2 * page_ + 3,
               "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Resources << /Font << /F1 " +
                   std::to_string(2 * pages_ + 3) + " 0 R >> >> /Contents " + std::to_string(2 * page_ + 4) +
                   " 0 R >>");
        open(2 * page_ + 4);
        // The length counts content_ only, not the CRLF after "stream". content_ ends in CRLF, so
        // "endstream" starts its own line.
        buf_ += "<< /Length " + std::to_string(content_.size()) + " >>\r\nstream\r\n";
        buf_ += content_;
        buf_ += "endstream";
        close();
        ++page_;
        rowsOnPage_ = 0;
        // Flushing only between pages keeps at most about one page beyond kFlushAt in memory.
        if (buf_.size() >= kFlushAt)
            flush();
    }

    // offsets_[n−1] must belong to object n, so objects have to be opened as 1, 2, 3 and so on.
    // Anything else throws before the xref could go wrong.
    void open(int n) {
        offsets_.push_back(written_ + static_cast<qint64>(buf_.size()));
        if (static_cast<int>(offsets_.size()) != n)
            throw std::logic_error("PDF objects out of order");
        buf_ += std::to_string(n) + " 0 obj\r\n";
    }
    void close() { buf_ += "\r\nendobj\r\n"; }
    void object(int n, const std::string& body) {
        open(n);
        buf_ += body;
        close();
    }

    // written_ is the file offset of buf_'s first byte, which open() and the xref rely on.
    void flush() {
        const qint64 n = static_cast<qint64>(buf_.size());
        detail::writeAll(out_, buf_.data(), n);
        written_ += n;
        buf_.clear();
    }

    QIODevice& out_;
    const int pages_;
    const std::string firma_;
    detail::AmountFormatter amount_;
    std::string buf_, content_, text_, dateText_;
    double date_ = 0;
    bool hasDate_ = false, dateValid_ = false;
    std::vector<qint64> offsets_;
    qint64 written_ = 0;
    // rows_ counts data rows over all pages, rowsOnPage_ those on the open page, and page_ the
    // pages already written.
    int rows_ = 0, rowsOnPage_ = 0, page_ = 0;
};

// The firm name is shown only for a given firm id above 0; otherwise the header's "Firma:" stays
// empty.
std::string firmLine(std::optional<int> idFirme, const QString& firma) {
    return idFirme && *idFirme > 0 ? pdfTekst(firma.toStdString()) : std::string();
}

} // namespace

// Writes the table's Serbian letters as plain ASCII and escapes backslash and parentheses, the
// delimiters of a PDF literal string; for example "(A)" becomes "\(A\)".
void appendPdfTekst(std::string& out, std::string_view utf8) {
    // The Serbian letters as their two UTF-8 bytes, and the plain letter written for each.
    struct Letter {
        unsigned char lead, trail;
        char plain;
    };
    // č Č ć Ć ž Ž š Š đ Đ
    static constexpr Letter kLetters[] = {
        {0xC4, 0x8D, 'c'}, {0xC4, 0x8C, 'C'}, {0xC4, 0x87, 'c'}, {0xC4, 0x86, 'C'}, {0xC5, 0xBE, 'z'},
        {0xC5, 0xBD, 'Z'}, {0xC5, 0xA1, 's'}, {0xC5, 0xA0, 'S'}, {0xC4, 0x91, 'd'}, {0xC4, 0x90, 'D'}};
    // Most texts (serial and account numbers, amounts) have nothing to change: one append.
    const auto special = [](char c) {
        const auto u = static_cast<unsigned char>(c);
        return u == 0xC4 || u == 0xC5 || c == '\\' || c == '(' || c == ')';
    };
    // Copies the longest run without special bytes in one append.
    size_t first = 0;
    while (first < utf8.size() && !special(utf8[first]))
        ++first;
    out.append(utf8.data(), first);
    for (size_t i = first; i < utf8.size(); ++i) {
        const auto ch = static_cast<unsigned char>(utf8[i]);
        // A lead byte at the end of the text, or followed by a byte the table lacks, falls through
        // and is copied unchanged.
        if ((ch == 0xC4 || ch == 0xC5) && i + 1 < utf8.size()) {
            const auto next = static_cast<unsigned char>(utf8[i + 1]);
            const Letter* hit = nullptr;
            for (const Letter& l : kLetters)
                if (l.lead == ch && l.trail == next)
                    hit = &l;
            if (hit) {
                out += hit->plain;
                ++i;
                continue;
            }
        }
        if (ch == '\\')
            out += "\\\\";
        else if (ch == '(' || ch == ')') {
            out += '\\';
            out += static_cast<char>(ch);
        } else
            out += static_cast<char>(ch);
    }
}

std::string pdfTekst(const std::string& utf8) {
    std::string out;
    // The extra 8 bytes leave room for a few escapes or none.
    out.reserve(utf8.size() + 8);
    appendPdfTekst(out, utf8);
    return out;
}

// Builds the whole file in memory from rows that are already known, so the page count is exact.
QByteArray pdfBytes(const std::vector<ExportRow>& rows, const QString& firma, const QLocale& locale) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    PdfWriter w(buffer, static_cast<int>(rows.size()), pdfTekst(firma.toStdString()), locale);
    for (const ExportRow& r : rows)
        w.row(r);
    w.finish();
    return bytes;
}

// Counts and reads in two passes. If the rows change between the two, pageEnd or finish throws
// rather than writing a broken file.
ExportResult SnimiPDF(store::Database& db, std::optional<int> idFirme, const QString& firma,
                      const QString& path, const Progress& progress) {
    // The page count goes before the pages, so the rows are counted first.
    const int total = exportRowCount(db, idFirme);
    detail::Ticker ticker(progress, total);
    if (!ticker.start())
        return ExportResult::Cancelled;

    // Written under a temporary name and put in place by commit(); dropped otherwise.
    QSaveFile f(path);
    detail::openTarget(f);
    // Amounts follow the default locale.
    PdfWriter w(f, total, firmLine(idFirme, firma), QLocale());
    bool cancelled = false;
    readExportRows(db, idFirme, ExportColumns::WithoutFirm, [&](const ExportRow& r) {
        w.row(r);
        // The callback returns false once the ticker reports a cancel.
        cancelled = !ticker.row();
        return !cancelled;
    });
    // On a cancel finish is skipped and the temporary file is dropped, so nothing replaces the
    // target.
    if (cancelled || !ticker.finish()) {
        f.cancelWriting();
        return ExportResult::Cancelled;
    }
    w.finish();
    detail::commitTarget(f, w.written());
    // After the commit, a file that still does not exist is reported as an error.
    if (!QFileInfo::exists(path))
        throw std::runtime_error("PDF fajl nije kreiran.");
    return ExportResult::Saved;
}

} // namespace exchange
