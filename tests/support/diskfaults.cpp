/*
 * Test helpers that damage or limit an SQLite file on disk. addBallast fills an existing database
 * with an indexed table so that it spans many pages, and damagePages then overwrites bytes inside
 * those pages. withFileSizeLimit lowers this process's file size limit around a callback, so that
 * writes past the limit fail.
 */
#include "diskfaults.h"

#include <QFile>
#include <SQLiteCpp/Database.h>
#include <stdexcept>
#ifndef _WIN32
#include <csignal>
#include <sys/resource.h>
#endif

namespace testing_support {

void addBallast(const QString& path) {
    SQLite::Database db(path.toStdString(), SQLite::OPEN_READWRITE);
    // The recursive query counts from 1 to 20000, and each row stores its number zero-padded to
    // 100 characters, so the file gets many pages for damagePages to reach.
    db.exec("create table teret (id integer primary key, t text); create index teret_t on teret(t);"
            "with recursive n(i) as (select 1 union all select i+1 from n where i<20000) "
            "insert into teret select i, printf('%0100d', i) from n");
}

void damagePages(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadWrite))
        throw std::runtime_error("cannot open the file to damage");
    // Only whole 4096-byte pages count, so a file of 40 pages or fewer gets no writes at all.
    const qint64 pages = f.size() / 4096;
    for (qint64 p = 40; p < pages; p += 7) {
        // Each chosen page gets 40 bytes of 0xff at offset 100; the pages are 40, 47, 54 and so on
        // up to pages-1.
        f.seek(p * 4096 + 100);
        f.write(QByteArray(40, '\xff'));
    }
}

#ifndef _WIN32
void withFileSizeLimit(long long limit, const std::function<void()>& fn) {
    rlimit old{};
    if (getrlimit(RLIMIT_FSIZE, &old) != 0)
        throw std::runtime_error("getrlimit");
    // SIGXFSZ is ignored so that a write past the limit fails with an error instead of ending the
    // process; the old handler is put back at the end.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = old;
    small.rlim_cur = static_cast<rlim_t>(limit);
    if (setrlimit(RLIMIT_FSIZE, &small) != 0)
        throw std::runtime_error("setrlimit");
    fn();
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);
}
#endif

} // namespace testing_support
