#pragma once
#include <QApplication>
#include "store/errors.h"

namespace app {

// Catches what a handler does not: the error is shown in the general error box with its
// message and the program goes on.
class KvartonApplication : public QApplication {
public:
    KvartonApplication(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;
};

// Installs the Serbian translation of Qt's own texts (standard buttons, file dialogs, context
// menus) from the given .qm file; none when it cannot be read (the texts stay English). The
// translator belongs to the application.
class QTranslator* installQtTranslation(const QString& qmFile);

class Ui;

// The general error box: caption "Greška", the error's own message. It goes through the Ui
// service of the main window once one is registered (tests answer it from a script).
void showGeneralError(const QString& text);
void setGeneralErrorUi(Ui* ui);
Ui* generalErrorUi();

} // namespace app

#include <exception>
#include <functional>

namespace app {

// Wraps a handler for connect(): an exception it throws ends the handler, and its message
// is shown in the general error box instead of ending the program.
// Runs handler as a connected handler runs: an exception ends it and is shown in the general
// error box. Returns false when it ended that way.
inline bool runGuarded(const std::function<void()>& handler) {
    try {
        handler();
        return true;
    } catch (const std::exception& e) {
        showGeneralError(store::errorText(e));
    } catch (...) {
        showGeneralError(QStringLiteral("Nepoznata greška."));
    }
    return false;
}

inline auto guarded(std::function<void()> handler) {
    return [handler = std::move(handler)]() { runGuarded(handler); };
}

} // namespace app
