// The reports' face comes with the program: registered from its fonts folder, it sets every
// report in DejaVu Sans, regular and bold, whatever fonts the system has. (The test "reportfonts"
// runs these with the system's fonts hidden.)
#include "reports/engine.h"
#include "reports/reportfonts.h"
#include "support/hosttools.h"

#include <QCoreApplication>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

TEST(ReportFonts, ARegisteredFolderSetsTheReportInTheShippedFaceRegularAndBold) {
    QTemporaryDir empty;
    EXPECT_EQ(reports::registerReportFonts(empty.path()), 0);
    EXPECT_EQ(reports::registerReportFonts(QCoreApplication::applicationDirPath() + QStringLiteral("/fonts")), 2);

    const QString html = QStringLiteral(
        "<html><head><style>body { font-family: 'DejaVu Sans'; font-size: 9pt; }</style></head><body>"
        "<p><b>Firma d.o.o.</b></p><p>Banka naplate: <b>Prva banka</b></p>"
        "<table border=\"1\"><tr><td>Broj čekova / Ukupan iznos</td><td><b>12 / 1.234.567,50</b></td></tr></table>"
        "</body></html>");
    const reports::PreparedReport r = reports::PreparedReport::prepare(html);
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("spec.pdf"));
    reports::PdfReportPrinter::writePdf(r, pdf, {1}, 1);

    const testing_support::ToolRun fonts =
        testing_support::runHostTool(QStringLiteral("pdffonts"), {testing_support::hostPath(pdf)});
    ASSERT_EQ(fonts.exitCode, 0) << fonts.err.toStdString();
    // Every font of the page is DejaVu Sans, embedded: the subsets' names after their tags.
    QStringList names;
    for (const QString& line : QString::fromUtf8(fonts.out).split(u'\n').mid(2)) {
        const QString name = line.section(u' ', 0, 0).section(u'+', -1);
        if (!name.isEmpty())
            names << name;
    }
    names.removeDuplicates();
    names.sort();
    EXPECT_EQ(names.join(u' ').toStdString(), "DejaVuSans DejaVuSans-Bold") << fonts.out.toStdString();
    EXPECT_TRUE(testing_support::pdfToText(pdf).contains(QStringLiteral("Broj čekova / Ukupan iznos")));
}
