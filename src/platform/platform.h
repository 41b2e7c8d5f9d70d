#pragma once
#include <QFont>
#include <QLocale>
#include <QRect>
#include <QSize>
#include <QString>

namespace platform {

// The Windows name shown in the caption, from the registry values ProductName and the
// build text (CurrentBuild, or CurrentBuildNumber when that is empty): a build of 22000 or
// more is "Windows 11" whatever the product name says.
QString windowsNameFromRegistry(const QString& productName, const QString& build);

// The name of the system the program runs on: the registry on Windows, /etc/os-release
// elsewhere; "Windows (nepoznato)" when nothing can be read.
QString GetWindowsName();

// Name of the operating system from the text of an os-release file (PRETTY_NAME, else NAME).
QString osReleaseName(const QString& osRelease);

// The program's own locale, for month and day names and number formats: Serbian in Latin
// script, Serbia, whatever the system's locale or its variant (Qt reads a plain "sr" as
// Cyrillic).
inline QLocale programLocale() { return QLocale(QLocale::Serbian, QLocale::LatinScript, QLocale::Serbia); }

// The font of every window: an 8-point sans with the metrics the windows were measured in
// (Tahoma on Windows, Liberation Sans elsewhere, Arial's metrics); the system's default sans
// at 8 points where neither is installed.
QFont uiFont();

// "64-bit" or "32-bit", as this build really is.
QString buildBitness();

// Where a window that wants the given size goes on a screen whose free area (without task bars)
// is `available`: its size no larger than the area and no smaller than `minimum` (the minimum
// wins on a screen smaller than it), centred in the area and never above or left of it, so that
// its title bar can always be reached. A saved size from a larger monitor shrinks to this one.
QRect fitWindow(QSize wanted, QSize minimum, QRect available);

} // namespace platform
