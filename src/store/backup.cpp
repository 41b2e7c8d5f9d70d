#include "store/backup.h"

#include "store/database.h"
#include "store/format.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <algorithm>

namespace store {

QString backupFileName(const QDateTime& when) {
    return QStringLiteral("baza-") + when.toString(QStringLiteral("yyyyMMdd-HHmmss")) + QStringLiteral(".db");
}

namespace {

QString copyContent(QFile& in, QFileDevice& out) {
    char buf[1 << 16];
    for (;;) {
        const qint64 n = in.read(buf, sizeof buf);
        if (n < 0)
            return in.errorString();
        if (n == 0)
            return {};
        if (out.write(buf, n) != n)
            return out.errorString();
    }
}

} // namespace

QString copyFile(const QString& from, const QString& to) {
    QFile in(from);
    if (!in.open(QIODevice::ReadOnly))
        return in.errorString();
    // Written beside the target and renamed over it when complete: never a half copy.
    QSaveFile out(to);
    if (!out.open(QIODevice::WriteOnly))
        return out.errorString();
    if (QString err = copyContent(in, out); !err.isEmpty()) {
        out.cancelWriting();
        return err;
    }
    if (!out.commit())
        return out.errorString();
    return {};
}

QString BackupDatabase(const AppDir& dir, int maxCopies, const QDateTime& now) {
    QString result;
    if (!QFileInfo::exists(dir.database()))
        return result;
    if (!QDir().mkpath(dir.backups()))
        return result;

    const QString target = dir.backups() + '/' + backupFileName(now);
    if (copyFile(dir.database(), target).isEmpty())
        result = target;

    const int keep = std::max(1, maxCopies);
    QDir folder(dir.backups());
    QStringList names = folder.entryList({QStringLiteral("baza-*.db")}, QDir::Files | QDir::Hidden, QDir::NoSort);
    std::sort(names.begin(), names.end(),
              [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    while (names.size() > keep) {
        if (!QFile::remove(folder.filePath(names.front())))
            break;
        names.pop_front();
    }
    return result;
}

QString restoreRefusal(const AppDir& dir, const QString& chosen) {
    const QFileInfo fi(chosen);
    if (!fi.exists() || !fi.isFile())
        return QStringLiteral("Izabrani fajl ne postoji.");
    const QFileInfo current(dir.database());
    if (current.exists() && fi.canonicalFilePath() == current.canonicalFilePath())
        return QStringLiteral("Izabrani fajl je trenutna baza programa i ne može se vratiti preko same sebe.");

    static const char* const tables[] = {"firme", "radnje", "banke", "cekovi", "specifikacije"};
    try {
        SQLite::Database db(chosen.toStdString(), SQLite::OPEN_READONLY);
        for (const char* t : tables) {
            SQLite::Statement st(db, "select count(*) as n from sqlite_master where type='table' and name=:name");
            st.bind(":name", t);
            st.executeStep();
            if (st.getColumn("n").getInt() == 0)
                throw std::runtime_error(t);
        }
    } catch (const std::exception&) {
        return QStringLiteral("Izabrani fajl nije baza ovog programa (SQLite baza sa tabelama firme, radnje, "
                              "banke, cekovi i specifikacije). Baza nije vraćena.");
    }
    return {};
}

QString restoreDatabase(const AppDir& dir, Database& db, const QString& chosen, int maxCopies) {
    QFile in(chosen);
    if (!in.open(QIODevice::ReadOnly))
        return in.errorString();
    QSaveFile out(dir.database()); // a temporary file beside baza.db until commit()
    if (!out.open(QIODevice::WriteOnly))
        return out.errorString();
    if (QString err = copyContent(in, out); !err.isEmpty()) {
        out.cancelWriting();
        return err;
    }
    if (in.size() != out.size()) {
        out.cancelWriting();
        return QStringLiteral("Kopija nije cela (pročitano %1 od %2 %3).")
            .arg(out.size())
            .arg(in.size())
            .arg(poBroju(in.size(), QStringLiteral("bajta"), QStringLiteral("bajta"), QStringLiteral("bajtova")));
    }
    in.close();

    BackupDatabase(dir, maxCopies);
    db.close();
    if (!out.commit())
        return out.errorString();
    return {};
}

QString integrityReport(Database& db) {
    QString check;
    {
        SQLite::Statement st(db.conn(), "PRAGMA integrity_check");
        if (st.executeStep())
            check = QString::fromUtf8(st.getColumn(0).getText());
    }
    SQLite::Statement st(
        db.conn(),
        "select (select count(*) from firme) as firme, (select count(*) from radnje) as radnje, (select "
        "count(*) from cekovi) as cekovi, (select count(*) from specifikacije) as specifikacije, (select "
        "count(*) from cekovi c left join firme f on f.id=c.id_firme where f.id is null) as cekovi_bez_firme, "
        "(select count(*) from cekovi c left join banke b on b.id=c.id_banke where b.id is null) as "
        "cekovi_bez_banke, (select count(*) from povrati p left join cekovi c on c.id=p.id_ceka where c.id is "
        "null) + (select count(*) from povrati_odluke o left join cekovi c on c.id=o.id_ceka where c.id is null) "
        "as povrati_bez_ceka");
    st.executeStep();
    auto col = [&](const char* name) { return QString::fromUtf8(st.getColumn(name).getText()); };
    const QString crlf = QStringLiteral("\r\n");
    return QStringLiteral("Integritet baze: ") + check + crlf + crlf + QStringLiteral("Firme: ") + col("firme") +
           crlf + QStringLiteral("Poslovne jedinice: ") + col("radnje") + crlf + QStringLiteral("Čekovi: ") +
           col("cekovi") + crlf + QStringLiteral("Specifikacije: ") + col("specifikacije") + crlf + crlf +
           QStringLiteral("Čekovi bez postojeće firme: ") + col("cekovi_bez_firme") + crlf +
           QStringLiteral("Čekovi bez postojeće banke: ") + col("cekovi_bez_banke") + crlf +
           QStringLiteral("Zapisi povrata bez postojećeg čeka: ") + col("povrati_bez_ceka");
}

} // namespace store
