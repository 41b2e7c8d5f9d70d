#include "exchange/exportcommon.h"
#include "exchange/exports.h"

#include "store/database.h"
#include "store/dates.h"
#include "store/errors.h"
#include "store/format.h"

#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStorageInfo>
#include <QTemporaryFile>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <filesystem>
#include <memory>
#include <sqlite3.h>
#include <stdexcept>
#include <xlsxwriter.h>

namespace exchange {

namespace {

std::string firmCondition(std::optional<int> idFirme) {
    if (idFirme && *idFirme > 0)
        return " where c.id_firme=" + std::to_string(*idFirme);
    return {};
}

void assignText(std::string& to, sqlite3_stmt* st, int col) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(st, col));
    if (text)
        to.assign(text, static_cast<size_t>(sqlite3_column_bytes(st, col)));
    else
        to.clear();
}

// A date column in any of the forms store::readDate accepts; none for NULL.
std::optional<double> readDate(sqlite3_stmt* st, int col) {
    switch (sqlite3_column_type(st, col)) {
    case SQLITE_NULL:
        return std::nullopt;
    case SQLITE_INTEGER:
    case SQLITE_FLOAT:
        return store::dateFromNumber(sqlite3_column_double(st, col));
    case SQLITE_TEXT:
        return store::dateFromText(QString::fromUtf8(
            reinterpret_cast<const char*>(sqlite3_column_text(st, col)), sqlite3_column_bytes(st, col)));
    default:
        return 0.0;
    }
}

} // namespace

std::string exportSql(std::optional<int> idFirme, ExportColumns columns) {
    if (columns == ExportColumns::WithFirm)
        return "select coalesce(f.naziv,'') as firma,c.ser_br,c.br_rn,c.d_dospeca,c.iznos,c.realizovano from "
               "cekovi c "
               "left join firme f on f.id=c.id_firme" +
               firmCondition(idFirme) + " order by c.d_dospeca,c.id";
    return "select c.ser_br,c.br_rn,c.d_dospeca,c.iznos,c.realizovano from cekovi c" +
           firmCondition(idFirme) + " order by c.d_dospeca,c.id";
}

int exportRowCount(store::Database& db, std::optional<int> idFirme) {
    SQLite::Statement st(db.conn(), "select count(*) from cekovi c" + firmCondition(idFirme));
    st.executeStep();
    return st.getColumn(0).getInt();
}

int readExportRows(store::Database& db, std::optional<int> idFirme, ExportColumns columns,
                   const std::function<bool(const ExportRow&)>& fn) {
    // Straight on the C library: the rows are read column by column, 100,000 of them and more.
    sqlite3* conn = db.conn().getHandle();
    const std::string sql = exportSql(idFirme, columns);
    sqlite3_stmt* raw = nullptr;
    if (sqlite3_prepare_v2(conn, sql.c_str(), static_cast<int>(sql.size()), &raw, nullptr) != SQLITE_OK)
        throw std::runtime_error(sqlite3_errmsg(conn));
    const std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt*)> st(raw, &sqlite3_finalize);
    sqlite3_stmt* s = st.get();
    const int first = columns == ExportColumns::WithFirm ? 1 : 0;
    ExportRow r;
    int n = 0;
    for (;;) {
        const int rc = sqlite3_step(s);
        if (rc == SQLITE_DONE)
            break;
        if (rc != SQLITE_ROW)
            throw std::runtime_error(sqlite3_errmsg(conn));
        if (first)
            assignText(r.firma, s, 0);
        assignText(r.serBr, s, first);
        assignText(r.brRn, s, first + 1);
        r.dospece = readDate(s, first + 2);
        r.iznos = sqlite3_column_double(s, first + 3);
        r.realizovano = sqlite3_column_int64(s, first + 4) != 0;
        ++n;
        if (!fn(r))
            break;
    }
    return n;
}

std::vector<ExportRow> exportRows(store::Database& db, std::optional<int> idFirme, ExportColumns columns) {
    std::vector<ExportRow> rows;
    readExportRows(db, idFirme, columns, [&rows](const ExportRow& r) {
        rows.push_back(r);
        return true;
    });
    return rows;
}

namespace detail {

AmountFormatter::AmountFormatter(const QLocale& locale) : locale_(locale) {
    decimal_ = locale.decimalPoint().toStdString();
    group_ = locale.groupSeparator().toStdString();
    // The quick way is used only where it writes what store::formatAmount writes.
    fast_ = true;
    for (double probe :
         {-1234567.5, 0.125, 0.375, 2.675, 1.005, 999.995, 1000.0, 12345678901.23, -0.004, 0.0}) {
        std::string mine;
        appendFast(mine, probe);
        if (mine != store::formatAmount(probe, locale_).toStdString()) {
            fast_ = false;
            break;
        }
    }
}

void AmountFormatter::append(std::string& out, double v) const {
    if (fast_ && std::isfinite(v) && std::abs(v) < 1e15)
        appendFast(out, v);
    else
        out += store::formatAmount(v, locale_).toStdString();
}

void AmountFormatter::appendFast(std::string& out, double v) const {
    if (std::abs(v) < 0.005)
        v = 0; // never "-0.00"
    // An exact tie (an odd number of eighths: …,125 …,375 …,625 …,875) rounds away from zero,
    // as the program's own format does; to_chars would round it to even.
    if (const double eighths = std::abs(v) * 8; eighths < 1e15 && eighths == std::floor(eighths) &&
                                                 static_cast<long long>(eighths) % 2 == 1)
        v += std::copysign(0.001, v);
    char buf[64];
    const auto res = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, 2);
    const char* p = buf;
    const char* end = res.ptr;
    if (*p == '-') {
        out += '-';
        ++p;
    }
    const char* point = end - 3; // "…d.dd"
    const long digits = point - p;
    for (long i = 0; i < digits; ++i) {
        if (i > 0 && (digits - i) % 3 == 0)
            out += group_;
        out += p[i];
    }
    out += decimal_;
    out.append(point + 1, 2);
}

void appendDate(std::string& out, double t) {
    const QDate d = store::toQDate(t);
    int y = 0, m = 0, day = 0;
    d.getDate(&y, &m, &day);
    if (!d.isValid() || y < 1000 || y > 9999) {
        out += store::formatDate(d).toStdString();
        return;
    }
    const char text[] = {char('0' + day / 10),
                         char('0' + day % 10),
                         '.',
                         char('0' + m / 10),
                         char('0' + m % 10),
                         '.',
                         char('0' + y / 1000),
                         char('0' + y / 100 % 10),
                         char('0' + y / 10 % 10),
                         char('0' + y % 10),
                         '.'};
    out.append(text, sizeof text);
}

void appendInt(std::string& out, long long v) {
    char buf[24];
    const auto res = std::to_chars(buf, buf + sizeof buf, v);
    out.append(buf, res.ptr);
}

void checkWritten(const QString& path, const char* missing, const char* empty) {
    const QFileInfo fi(path);
    if (!fi.exists())
        throw std::runtime_error(missing);
    if (fi.size() == 0)
        throw std::runtime_error(empty);
}

namespace {

// Whether the system's error number says the disk had no room: full, over a quota, or over the
// largest file the disk (or the process) allows.
bool noRoomErrno(int e) {
    if (e == ENOSPC || e == EFBIG)
        return true;
#ifdef EDQUOT
    if (e == EDQUOT)
        return true;
#endif
    return false;
}

// Where a failure comes without such a number (Windows names a full disk in its own error codes,
// which Qt and libxlsxwriter do not pass on): the target's disk has next to nothing free. Asked
// before the temporary file is removed, while it still holds what did fit.
bool diskNearlyFull(const QString& path) {
    constexpr qint64 kNearlyFull = 1024 * 1024;
    const QStorageInfo disk(QFileInfo(path).absolutePath());
    return disk.isValid() && disk.isReady() && disk.bytesAvailable() >= 0 &&
           disk.bytesAvailable() < kNearlyFull;
}

QString failureText(const QString& path, bool noRoom) {
    return noRoom || diskNearlyFull(path) ? store::diskFullText() : writeFailedText();
}

} // namespace

QString writeFailedText() {
    return QStringLiteral(
        "Fajl nije moguće upisati: proverite da folder postoji, da imate pravo upisa u njega i da "
        "fajl nije otvoren u drugom programu, pa pokušajte ponovo.");
}

std::string writeError(const QString& path, int systemError) {
    return fileError(path, failureText(path, noRoomErrno(systemError)));
}

void writeAll(QIODevice& out, const char* data, qint64 n) {
    errno = 0;
    const qint64 put = out.write(data, n);
    if (put == n)
        return;
    const int systemError = errno;
    const auto* file = qobject_cast<const QFileDevice*>(&out);
    const QString path = file ? file->fileName() : QString();
    // Only a disk without room cuts a write to a file short; a failed write may be anything.
    throw std::runtime_error(fileError(path, failureText(path, put >= 0 || noRoomErrno(systemError))));
}

void openTarget(QSaveFile& f) {
    errno = 0;
    if (!f.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        throw std::runtime_error(writeError(f.fileName(), errno));
}

void commitTarget(QSaveFile& f, qint64 written) {
    // A full disk can cut a write short without an error from the file layer; the size of
    // what reached the file is the proof.
    errno = 0;
    const bool flushed = f.flush();
    const int flushError = errno;
    if (!flushed || f.size() != written) {
        const QString reason = failureText(f.fileName(), f.size() < written || noRoomErrno(flushError));
        f.cancelWriting();
        throw std::runtime_error(fileError(f.fileName(), reason));
    }
    errno = 0;
    if (!f.commit())
        throw std::runtime_error(writeError(f.fileName(), errno));
}

QString workbookErrorText(int lxwError, int systemError, const QString& path) {
    switch (lxwError) {
    case LXW_ERROR_MEMORY_MALLOC_FAILED:
        return QStringLiteral("Nema dovoljno memorije: zatvorite druge programe i pokušajte ponovo.");
    case LXW_ERROR_WORKSHEET_INDEX_OUT_OF_RANGE:
        return QStringLiteral(
            "Lista ima više redova nego što Excel prima u jednom listu (1.048.576): izvezite "
            "čekove jedne firme ili izaberite CSV.");
    default:
        // Everything else that can fail is the writing of the workbook's file or of the
        // library's own temporary files.
        return failureText(path, noRoomErrno(systemError));
    }
}

std::string fileError(const QString& path, const QString& reason) {
    return QStringLiteral("%1\r\n%2").arg(QDir::toNativeSeparators(path), reason).toStdString();
}

namespace {

// When this process started (near enough: when its libraries were loaded).
const QDateTime kProcessStart = QDateTime::currentDateTimeUtc();

// Our temporary workbooks that an export killed or crashed before it could remove them: in the
// target's folder, named exactly as TemporaryTarget names them ("." + a name ending in ".xlsx" +
// "." + the six letters QTemporaryFile puts for "XXXXXX"), plain files (no link, no folder), and last
// written before this process started: only an earlier run can have left such a file (a crash or
// a kill in the middle of its export), since an export running now made its file after that.
// Nothing else is ever touched; a file that cannot be removed stays.
void removeStaleTemporaries(const QDir& folder) {
    static const QRegularExpression ours(QStringLiteral("^\\..*\\.xlsx\\.[A-Za-z]{6}$"),
                                         QRegularExpression::CaseInsensitiveOption);
    const QDateTime before = kProcessStart;
    const QFileInfoList entries = folder.entryInfoList({QStringLiteral(".*.xlsx.??????")},
                                                       QDir::Files | QDir::Hidden | QDir::NoSymLinks);
    for (const QFileInfo& fi : entries) {
        if (!ours.match(fi.fileName()).hasMatch() || fi.isSymLink() || !fi.isFile())
            continue;
        const QDateTime modified = fi.lastModified();
        if (modified.isValid() && modified < before)
            QFile::remove(fi.absoluteFilePath());
    }
}

} // namespace

TemporaryTarget::TemporaryTarget(const QString& path, std::function<std::string(const QString& reason)> error)
    : path_(path), error_(std::move(error)) {
    const QFileInfo target(path);
    removeStaleTemporaries(target.absoluteDir());
    {
        // The name is reserved by creating the file; the QTemporaryFile is let go at once, because
        // it keeps its file open until destroyed, and Windows lets no library open it meanwhile.
        QTemporaryFile reserve(
            target.absoluteDir().filePath(QStringLiteral(".") + target.fileName() + QStringLiteral(".XXXXXX")));
        errno = 0;
        if (!reserve.open())
            throw std::runtime_error(error_(failureText(path, noRoomErrno(errno))));
        reserve.setAutoRemove(false);
        tmpName_ = reserve.fileName();
    }
    // The libraries that get this name take UTF-8 and open it with the system's wide-character
    // calls on Windows, so a folder such as "Čekovi" works everywhere.
    name_ = tmpName_.toUtf8();
}

TemporaryTarget::~TemporaryTarget() {
    if (!committed_)
        QFile::remove(tmpName_);
}

void TemporaryTarget::commit() {
    const QFileDevice::Permissions perms = QFileInfo::exists(path_)
                                               ? QFile::permissions(path_)
                                               : QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                     QFileDevice::ReadGroup | QFileDevice::ReadOther;
    QFile::setPermissions(tmpName_, perms);
    std::error_code ec;
    std::filesystem::rename(std::filesystem::path(tmpName_.toStdU16String()),
                            std::filesystem::path(path_.toStdU16String()), ec);
    if (ec)
        throw std::runtime_error(error_(
            failureText(path_, ec == std::errc::no_space_on_device || ec == std::errc::file_too_large)));
    committed_ = true;
}

} // namespace detail

} // namespace exchange
