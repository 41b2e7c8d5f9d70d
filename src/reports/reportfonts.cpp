/*
 * Registers the shipped DejaVu Sans files for this run of the program, and skips any file missing
 * from the folder.
 */
#include "reports/reportfonts.h"

#include <QDir>
#include <QFontDatabase>

namespace reports {

QStringList reportFontFiles() {
    return {QStringLiteral("DejaVuSans.ttf"), QStringLiteral("DejaVuSans-Bold.ttf")};
}

int registerReportFonts(const QString& folder) {
    const QDir dir(folder);
    int registered = 0;
    for (const QString& file : reportFontFiles())
        if (dir.exists(file) && QFontDatabase::addApplicationFont(dir.filePath(file)) >= 0)
            ++registered;
    return registered;
}

} // namespace reports
