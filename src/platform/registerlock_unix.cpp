/*
 * Implements RegisterLock on POSIX with an open-file-description write lock on the whole lock
 * file. acquire opens or creates the file, takes the lock without waiting, and checks that the
 * locked file is still the one at the path. It then truncates the file and writes the owner.
 * release removes the path before closing the descriptor, so the lock stays held until the file is
 * gone.
 */
#include "platform/registerlock.h"

#include <QFile>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

QString currentUserName() {
    if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_name)
        return QString::fromLocal8Bit(pw->pw_name);
    return qEnvironmentVariable("USER");
}

namespace {

QString errnoText(int e) { return QString::fromLocal8Bit(std::strerror(e)); }

// Reads at most the first 1024 bytes from offset 0. A read error yields an empty array, which
// parseLockFile turns into an owner with empty fields.
QByteArray readSome(int fd) {
    QByteArray out(1024, '\0');
    const ssize_t n = pread(fd, out.data(), static_cast<size_t>(out.size()), 0);
    out.resize(n > 0 ? static_cast<qsizetype>(n) : 0);
    return out;
}

bool writeAll(int fd, const QByteArray& bytes) {
    if (ftruncate(fd, 0) != 0)
        return false;
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n = pwrite(fd, bytes.constData() + done, static_cast<size_t>(bytes.size() - done), done);
        // An interrupted write is retried; a zero-length or failed write returns false so acquire
        // reports failure.
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += n;
    }
    return fsync(fd) == 0;
}

} // namespace

RegisterLock::Result RegisterLock::acquire(const QString& path, const LockOwner& me) {
    release();
    error_.clear();
    owner_ = {};
    const QByteArray name = QFile::encodeName(path);
    // A program that ends removes its file while it still holds the lock; whoever locked that
    // removed file meanwhile holds nothing, and tries again on the new one.
    for (int attempt = 0; attempt < 20; ++attempt) {
        const int fd = ::open(name.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
        if (fd < 0) {
            error_ = errnoText(errno);
            return Result::Failed;
        }
        // A zero-filled flock with SEEK_SET, start 0 and length 0 covers the whole file, however
        // long it grows.
        struct flock fl {};
        fl.l_type = F_WRLCK;
        fl.l_whence = SEEK_SET;
        if (fcntl(fd, F_OFD_SETLK, &fl) != 0) {
            const int e = errno;
            if (e == EAGAIN || e == EACCES) {
                owner_ = parseLockFile(readSome(fd));
                ::close(fd);
                return Result::HeldByOther;
            }
            ::close(fd);
            error_ = errnoText(e);
            return Result::Failed;
        }
        // Compares the inode and device of the open descriptor with what the path names now. A
        // mismatch or a vanished path means the lock sits on a removed file, so the loop tries
        // again, up to 20 times.
        struct stat mine {}, named {};
        if (fstat(fd, &mine) != 0 || ::stat(name.constData(), &named) != 0 || mine.st_ino != named.st_ino ||
            mine.st_dev != named.st_dev) {
            ::close(fd);
            continue;
        }
        if (!writeAll(fd, lockFileContent(me))) {
            error_ = errnoText(errno);
            ::unlink(name.constData());
            ::close(fd);
            return Result::Failed;
        }
        handle_ = fd;
        path_ = path;
        owner_ = me;
        return Result::Taken;
    }
    error_ = QStringLiteral("Datoteka zaključavanja se stalno menja.");
    return Result::Failed;
}

void RegisterLock::release() {
    if (handle_ == kNone)
        return;
    ::unlink(QFile::encodeName(path_).constData());
    ::close(static_cast<int>(handle_));
    handle_ = kNone;
}

} // namespace platform
