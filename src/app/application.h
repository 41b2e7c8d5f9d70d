#pragma once
#include <QApplication>

namespace app {

// Catches what a handler does not: the error is shown in the general error box with its
// message and the program goes on.
class KvartonApplication : public QApplication {
public:
    KvartonApplication(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;
};

// The general error box.
void showGeneralError(const QString& text);

} // namespace app

#include <exception>
#include <functional>

namespace app {

// Wraps a handler for connect(): an exception it throws ends the handler, and its message
// is shown in the general error box instead of ending the program.
inline auto guarded(std::function<void()> handler) {
    return [handler = std::move(handler)]() {
        try {
            handler();
        } catch (const std::exception& e) {
            showGeneralError(QString::fromUtf8(e.what()));
        } catch (...) {
            showGeneralError(QStringLiteral("Nepoznata greška."));
        }
    };
}

} // namespace app
