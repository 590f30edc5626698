#include "app/startup.h"
#include "platform/filename.h"

#include <QMessageBox>
#include <QTimer>

namespace {

class DesktopHost final : public velmora::StartupHost {
public:
    explicit DesktopHost(bool quitAfterStart) : m_quitAfterStart(quitAfterStart) {}
    void showMessage(const QString &text) override {
        QMessageBox::information(nullptr, QStringLiteral("Velmora"), text);
    }
    int runMessageLoop() override {
        // Queued behind the main window's own start, which adds the paths it was given.
        if (m_quitAfterStart)
            QTimer::singleShot(0, qApp, &QCoreApplication::quit);
        return QApplication::exec();
    }

private:
    bool m_quitAfterStart;
};

} // namespace

int main(int argc, char **argv) {
    velmora::VelmoraApplication app(argc, argv);
    // argv as the application object left it (its own options taken out), each argument kept
    // byte for byte: a path that is not UTF-8 must still reach its file.
    QStringList arguments = velmora::decodeArguments(argc, argv);
    // Starts everything as usual (component, settings, main window, the paths given) and quits
    // as soon as the window is up, writing the settings as on any exit: a check that an
    // installation runs, for package tests and for people without a screen at hand.
    const bool quitAfterStart =
        !arguments.isEmpty() && arguments.first() == QLatin1String("--quit-after-start");
    if (quitAfterStart)
        arguments.removeFirst();
    DesktopHost host(quitAfterStart);
    return velmora::runVelmora(arguments, host);
}
