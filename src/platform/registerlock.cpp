/*
 * Turns a lock owner into the lock file's three-line text and back, and into the Serbian message
 * shown when the register is already open. currentOwner fills the owner from this host name, the
 * platform's user name and the current time.
 */
#include "platform/registerlock.h"

#include <QStringList>
#include <QSysInfo>

namespace platform {

namespace {
const QString kTimeFormat = QStringLiteral("yyyy-MM-ddTHH:mm:ss");
} // namespace

QByteArray lockFileContent(const LockOwner& o) {
    return (o.computer + QLatin1Char('\n') + o.user + QLatin1Char('\n') + o.since.toString(kTimeFormat) +
            QLatin1Char('\n'))
        .toUtf8();
}

LockOwner parseLockFile(const QByteArray& bytes) {
    LockOwner o;
    // A lock file is three short lines; anything beyond is not ours to read.
    const QStringList lines = QString::fromUtf8(bytes.left(1024)).split(QLatin1Char('\n'));
    // Missing lines give empty strings and each line is cut to 100 characters, so a short, damaged
    // or foreign file still parses.
    auto line = [&](int i) { return i < lines.size() ? lines[i].trimmed().left(100) : QString(); };
    o.computer = line(0);
    o.user = line(1);
    o.since = QDateTime::fromString(line(2), kTimeFormat);
    return o;
}

QString lockedMessage(const LockOwner& o) {
    const QString unknown = QStringLiteral("nepoznato");
    return QStringLiteral("Baza podataka je već otvorena: %1, %2, od %3.")
        .arg(o.computer.isEmpty() ? unknown : o.computer, o.user.isEmpty() ? unknown : o.user,
             o.since.isValid() ? o.since.toString(QStringLiteral("dd.MM.yyyy. HH:mm")) : unknown);
}

QString currentUserName(); // in the platform's side

LockOwner currentOwner() {
    LockOwner o;
    o.computer = QSysInfo::machineHostName();
    o.user = currentUserName();
    o.since = QDateTime::currentDateTime();
    return o;
}

} // namespace platform
