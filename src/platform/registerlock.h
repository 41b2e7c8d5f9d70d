// One register, one program: a lock file beside baza.db, held for the whole run of the program
// that opened the register, naming the computer, the user and the start time.
//
// The lock is the operating system's, on the open lock file, so it ends with the program however
// the program ends (a crash, a power cut of the workstation): a lock file nobody holds is simply
// taken over. On Linux an open-file-description lock (fcntl F_OFD_SETLK), which NFS and SMB
// mounts pass on to the server; on Windows the file is opened without sharing its writing and
// with delete-on-close, which a shared folder's server enforces for every workstation.
#pragma once
#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <cstdint>
#include <optional>

namespace platform {

struct LockOwner {
    QString computer;
    QString user;
    QDateTime since;
};

// The lock file's text: computer, user and start time ("yyyy-MM-ddTHH:mm:ss"), one per line.
QByteArray lockFileContent(const LockOwner& o);
LockOwner parseLockFile(const QByteArray& bytes); // fields it cannot read stay empty / invalid
// "Baza podataka je već otvorena: <računar>, <korisnik>, od <vreme>."
QString lockedMessage(const LockOwner& o);
// This computer, this user, now.
LockOwner currentOwner();

class RegisterLock {
public:
    RegisterLock() = default;
    ~RegisterLock() { release(); }
    RegisterLock(const RegisterLock&) = delete;
    RegisterLock& operator=(const RegisterLock&) = delete;

    enum class Result { Taken, HeldByOther, Failed };
    // Takes the lock file at path for this program and writes me into it. HeldByOther: another
    // running program holds it (owner() says who, as far as its file tells). Failed: the file
    // cannot be made or locked (error() says why).
    Result acquire(const QString& path, const LockOwner& me = currentOwner());
    // Lets go and removes the file. Also done by the destructor.
    void release();

    bool held() const { return handle_ != kNone; }
    const LockOwner& owner() const { return owner_; }
    const QString& error() const { return error_; }

private:
    static constexpr std::intptr_t kNone = -1;
    std::intptr_t handle_ = kNone;
    QString path_;
    LockOwner owner_;
    QString error_;
};

} // namespace platform
