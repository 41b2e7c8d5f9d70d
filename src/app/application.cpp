/*
 * Sets up the program-wide locale, UI font and report fonts when the application object is built.
 * It also catches any exception that escapes an event handler and shows it as an error. That error
 * goes through the Ui registered with setGeneralErrorUi, or through a plain critical message box
 * when none is set.
 */
#include "app/application.h"
#include "store/errors.h"

#include "app/ui.h"
#include "platform/platform.h"
#include "reports/reportfonts.h"

#include <QMessageBox>
#include <QTranslator>
#include <exception>

namespace app {

KvartonApplication::KvartonApplication(int& argc, char** argv) : QApplication(argc, argv) {
    QLocale::setDefault(platform::programLocale());
    QApplication::setFont(platform::uiFont());
    reports::registerReportFonts(QCoreApplication::applicationDirPath() + QStringLiteral("/fonts"));
}

// The translator is owned by qApp. It is deleted again, and nullptr returned, when loading or
// installing fails.
QTranslator* installQtTranslation(const QString& qmFile) {
    auto* translator = new QTranslator(qApp);
    if (!translator->load(qmFile) || !QCoreApplication::installTranslator(translator)) {
        delete translator;
        return nullptr;
    }
    return translator;
}

namespace {
Ui* errorUi = nullptr;
}

// Passing nullptr falls back to the plain message box.
void setGeneralErrorUi(Ui* ui) { errorUi = ui; }
Ui* generalErrorUi() { return errorUi; }

void showGeneralError(const QString& text) {
    // A load that failed half-way must not leave the hourglass behind.
    while (QApplication::overrideCursor())
        QApplication::restoreOverrideCursor();
    if (errorUi)
        errorUi->error(QString(), text);
    else
        QMessageBox::critical(QApplication::activeWindow(), defaultCaption(QMessageBox::Critical), text);
}

// An escaped exception is shown, and the event is then reported as unhandled by returning false.
bool KvartonApplication::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& e) {
        showGeneralError(store::errorText(e));
    } catch (...) {
        showGeneralError(QStringLiteral("Nepoznata greška."));
    }
    return false;
}

} // namespace app
