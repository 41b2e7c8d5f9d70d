/*
 * Platform details for display and layout: a readable operating-system name, the interface font,
 * the build's bitness, and a window rectangle fitted to a screen. The name comes from the registry
 * on Windows and from os-release files elsewhere; the parsing lives in two pure helpers,
 * windowsNameFromRegistry and osReleaseName. uiFont picks the first installed family from a
 * per-platform list and loads fonts from the program folder when none is found. fitWindow clamps
 * each side to the room and centres it.
 */
#include "platform/platform.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFontDatabase>
#include <QRegularExpression>
#include <QSettings>
#include <algorithm>
#include <iterator>

namespace platform {

namespace {
const QString kUnknown = QStringLiteral("Windows (nepoznato)");
}

QString windowsNameFromRegistry(const QString& productName, const QString& build) {
    bool ok = false;
    const int n = build.trimmed().toInt(&ok);
    // A build of 22000 or more is reported as Windows 11 whatever the product name says. "19045"
    // returns the product name, and a build that is not a number also falls through to it.
    if (ok && n >= 22000)
        return QStringLiteral("Windows 11");
    if (!productName.isEmpty())
        return productName;
    return kUnknown;
}

QString osReleaseName(const QString& osRelease) {
    QString name;
    for (const QString& line : osRelease.split('\n')) {
        const qsizetype eq = line.indexOf('=');
        if (eq < 0)
            continue;
        const QString key = line.left(eq).trimmed();
        QString value = line.mid(eq + 1).trimmed();
        // Strips one matching pair of double or single quotes, so NAME="Example" gives Example.
        if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
            value = value.mid(1, value.size() - 2);
        // PRETTY_NAME returns at once. NAME is only a fallback, and only its first occurrence is
        // kept.
        if (key == QLatin1String("PRETTY_NAME") && !value.isEmpty())
            return value;
        if (key == QLatin1String("NAME") && name.isEmpty())
            name = value;
    }
    return name;
}

QString GetWindowsName() {
#ifdef Q_OS_WIN
    static const char* const keys[] = {
        "HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion",
        "HKEY_LOCAL_MACHINE\\SOFTWARE\\WOW6432Node\\Microsoft\\Windows NT\\CurrentVersion",
    };
    for (const char* key : keys) {
        QSettings reg(QString::fromLatin1(key), QSettings::NativeFormat);
        // A view with no values is skipped in favour of the next key path.
        if (reg.childKeys().isEmpty())
            continue;
        const QString product = reg.value(QStringLiteral("ProductName")).toString();
        QString build = reg.value(QStringLiteral("CurrentBuild")).toString();
        // CurrentBuildNumber is read only when CurrentBuild is empty.
        if (build.isEmpty())
            build = reg.value(QStringLiteral("CurrentBuildNumber")).toString();
        return windowsNameFromRegistry(product, build);
    }
    return kUnknown;
#else
    for (const char* path : {"/etc/os-release", "/usr/lib/os-release"}) {
        QFile f(QString::fromLatin1(path));
        if (f.open(QIODevice::ReadOnly)) {
            const QString name = osReleaseName(QString::fromUtf8(f.readAll()));
            if (!name.isEmpty())
                return name;
        }
    }
    return kUnknown;
#endif
}

QFont uiFont() {
#ifdef Q_OS_WIN
    static const char* const families[] = {"Tahoma", "Segoe UI", "Arial"};
#else
    static const char* const families[] = {"Liberation Sans", "Arimo", "Arial"};
#endif
    // Starts from the system's general font, so a family only changes when one of the listed ones
    // is installed.
    QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    const auto pick = [&font](const char* family) {
        if (!QFontDatabase::hasFamily(QString::fromLatin1(family)))
            return false;
        font.setFamilies({QString::fromLatin1(family)});
        return true;
    };
    // none_of stops at the first family that pick succeeds on, and pick sets the font as it goes,
    // so the earliest installed family in the list wins.
    if (std::none_of(std::begin(families), std::end(families), pick)) {
        // A system without any of them (Wine, a bare Linux): the fonts shipped in the program's
        // folder, Liberation Sans with Arial's metrics.
        const QDir fonts(QCoreApplication::applicationDirPath() + QStringLiteral("/fonts"));
        for (const QString& f : fonts.entryList({QStringLiteral("LiberationSans*.ttf")}, QDir::Files))
            QFontDatabase::addApplicationFont(fonts.filePath(f));
        // If no bundled file was found either, this pick fails and the font keeps the system
        // family.
        pick("Liberation Sans");
    }
    // The 8-point size applies whichever family was chosen.
    font.setPointSize(8);
    return font;
}

// An 8-byte pointer gives "64-bit".
QString buildBitness() { return QString::number(sizeof(void*) * 8) + QStringLiteral("-bit"); }

QRect fitWindow(QSize wanted, QSize minimum, QRect available) {
    // One side: no more than the room, no less than the minimum (which wins on a smaller
    // screen); then its start, centred in the room and never before the room's own start.
    // Counted in 64 bits, so that no saved size or screen corner can overflow.
    const auto side = [](qint64 want, qint64 least, qint64 start, qint64 room, qint64& at) {
        // With want 800, least 600 and room 1000 at start 0, size is 800 and at is 100. With room
        // 500, size is 600 (the minimum), (500-600)/2 is negative and is clamped to 0, so the side
        // starts at the room's start.
        const qint64 size = std::max(std::min(want, room), least);
        at = start + std::max<qint64>(0, (room - size) / 2);
        return static_cast<int>(size);
    };
    qint64 x = 0, y = 0;
    const int w = side(wanted.width(), minimum.width(), available.x(), available.width(), x);
    const int h = side(wanted.height(), minimum.height(), available.y(), available.height(), y);
    return QRect(static_cast<int>(x), static_cast<int>(y), w, h);
}

} // namespace platform
