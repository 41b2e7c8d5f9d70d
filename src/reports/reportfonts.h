// The face every report is set in. The templates, and the page footer, ask for DejaVu Sans; the
// program ships that family, regular and bold, in the fonts folder beside it and registers it at
// start, so that the preview, the paper and PDF files show the same face on every machine,
// whatever fonts the system has (Windows has no DejaVu Sans).
#pragma once
#include <QString>
#include <QStringList>

namespace reports {

// The family's files, as they are shipped.
QStringList reportFontFiles();

// Registers the family's files found in folder for this run of the program; returns how many it
// registered (all of them when the program's folder is whole).
int registerReportFonts(const QString& folder);

} // namespace reports
