#pragma once
#include <QDir>
#include <QString>

namespace store {

// The directory of the executable and every path the program uses inside it.
// main builds it from the executable's directory, tests on a temporary one.
class AppDir {
public:
    AppDir() = default;
    explicit AppDir(QString dir) : dir_(QDir(dir).absolutePath()) {}

    const QString& dir() const { return dir_; }
    QString file(const QString& name) const { return dir_ + '/' + name; }
    QString database() const { return file(QStringLiteral("baza.db")); }
    QString databaseLock() const { return file(QStringLiteral("baza.db.lock")); }
    QString options() const { return file(QStringLiteral("Opcije.ini")); }
    QString backups() const { return file(QStringLiteral("backups")); }
    QString help() const { return file(QStringLiteral("help.pdf")); }
    QString qtTranslation() const { return file(QStringLiteral("kvarton_sr.qm")); }

private:
    QString dir_;
};

} // namespace store
