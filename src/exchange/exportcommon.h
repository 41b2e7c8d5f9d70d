// What the three export writers share: fast cell texts, progress reporting, the final check of
// the written file.
#pragma once
#include "exchange/exports.h"

#include <QIODevice>
#include <QLocale>
#include <QSaveFile>
#include <QString>
#include <algorithm>
#include <functional>
#include <string>

namespace exchange::detail {

// Amounts as store::formatAmount writes them ("#,##0.00" with the locale's separators), without
// building a QString per amount. Locales whose digits, signs or grouping it does not reproduce
// exactly go through store::formatAmount.
class AmountFormatter {
public:
    explicit AmountFormatter(const QLocale& locale);
    void append(std::string& out, double v) const;

private:
    void appendFast(std::string& out, double v) const;
    QLocale locale_;
    std::string decimal_, group_;
    bool fast_ = false;
};

// "dd.mm.yyyy." of a point in time (store::DateTime), as store::formatDate writes it.
void appendDate(std::string& out, double t);

void appendInt(std::string& out, long long v);

// Calls the progress callback at the start, every few hundred rows and at the end.
class Ticker {
public:
    Ticker(const Progress& progress, int total) : progress_(progress), total_(total) {}
    bool start() { return !progress_ || progress_(0, total_); }
    bool row() {
        ++done_;
        if (!progress_ || done_ % kStep != 0)
            return true;
        return progress_(done_, std::max(done_, total_));
    }
    bool finish() { return !progress_ || progress_(done_, std::max(done_, total_)); }
    int done() const { return done_; }

private:
    static constexpr int kStep = 500;
    const Progress& progress_;
    int total_;
    int done_ = 0;
};

// A file that a library writes by name (libxlsxwriter): a temporary name beside the target,
// renamed over the target by commit() only when it is complete; removed on every other way out.
// A new file gets the permissions of an ordinary new file, a replaced one keeps its own.
// error(reason) words the message of a failure. Such temporary workbooks that a killed earlier
// run left in the target's folder are removed first.
class TemporaryTarget {
public:
    TemporaryTarget(const QString& path, std::function<std::string(const QString& reason)> error);
    ~TemporaryTarget();
    TemporaryTarget(const TemporaryTarget&) = delete;
    TemporaryTarget& operator=(const TemporaryTarget&) = delete;
    const QByteArray& name() const { return name_; }
    void commit();

private:
    QString path_;
    std::function<std::string(const QString&)> error_;
    QString tmpName_;
    QByteArray name_;
    bool committed_ = false;
};

// After writing: the file must exist and must not be empty.
void checkWritten(const QString& path, const char* missing, const char* empty);

// The target written under a temporary name beside it (QSaveFile), unbuffered so that every
// short write shows at once; commit() puts it in place only when all the bytes are on disk.
// Failures throw writeError's message.
void openTarget(QSaveFile& f);
void commitTarget(QSaveFile& f, qint64 written);

// Writes all n bytes to out or throws the message of a failed write (a write cut short is taken
// for a full disk: nothing else shortens a write to a file).
void writeAll(QIODevice& out, const char* data, qint64 n);

// The message of a file that could not be opened or written: its path on the first line, then
// store::diskFullText() when the disk had no room (the system's error number says so, or the
// disk has next to nothing free), else writeFailedText(). systemError is errno as the failed
// call left it, 0 when unknown.
std::string writeError(const QString& path, int systemError);
QString writeFailedText();

// The reason, for the person, of a libxlsxwriter error (lxw_error) on the workbook written to
// path; systemError as for writeError.
QString workbookErrorText(int lxwError, int systemError, const QString& path);

// The path on the first line, the reason for the person on the second.
std::string fileError(const QString& path, const QString& reason);

} // namespace exchange::detail
