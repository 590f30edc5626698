#include "app/startup.h"

#include "app/appicon.h"
#include "app/formsplash.h"
#include "app/programdialogs.h"
#include "app/translations.h"
#include "components/handlererror.h"
#include "core/environment.h"
#include "core/mainsettings.h"
#include "core/versionstring.h"
#include "main/formmain.h"
#include "platform/clock.h"
#include "platform/fileops.h"
#include "platform/haldexbinding.h"
#include "platform/registry.h"

#include <QMessageBox>

#include <exception>
#include <memory>

namespace velmora {

VelmoraApplication::VelmoraApplication(int &argc, char **argv) : QApplication(argc, argv) {
    // The name stands for the display name too, where Qt asks for one. A display name set of
    // its own would be added by Qt to every window's title on X11 (" — Velmora"), and the
    // captions are the windows' own texts.
    setApplicationName(QStringLiteral("Velmora"));
    // The installed menu entry: Wayland desktops match the window to it (icon, name) by this.
    setDesktopFileName(QStringLiteral("com.drosk.Velmora"));
    setWindowIcon(applicationIcon());
    // Errors inside drop and hook handlers go to the same error box.
    setHandlerErrorDisplay(&VelmoraApplication::showError);
}

void VelmoraApplication::showError(const QString &text) {
    // Never over the splash: it frees itself on a timer tick, which would take the box
    // with it while the box is still open.
    QWidget *parent = QApplication::activeWindow();
    if (parent && parent == FormSplash)
        parent = nullptr;
    QMessageBox::critical(parent, QStringLiteral("Velmora"), text);
}

bool VelmoraApplication::notify(QObject *receiver, QEvent *event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (const RegistryError &e) {
        showError(e.message());
    } catch (const std::exception &e) {
        showError(QString::fromLocal8Bit(e.what()));
    } catch (...) {
        showError(tr("不明なエラーが発生しました."));
    }
    return false;
}

bool componentVersionAccepted(quint32 version) {
    const unsigned major = haldex::versionMajor(version);
    const unsigned minor = haldex::versionMinor(version);
    return major > 1 || (major == 1 && minor >= 1);
}

void applyLanguageChoice() {
    // The desktop's language first: a store too damaged to give a choice is reported in it.
    // The choice is read on its own, before any window is shown, so that the splash and the
    // main window speak it already; the damage is reported where the store is read for the
    // main window.
    const QString locale = messagesLocaleName();
    installTranslations(uiLanguageFor(QString(), locale));
    QString choice;
    try {
        Registry store;
        choice = storedLanguage(store);
    } catch (...) {
    }
    installTranslations(uiLanguageFor(choice, locale));
}

int runVelmora(const QStringList &arguments, StartupHost &host) {
    // Nothing of the settings store is read before the component is bound: a start refused
    // here must leave the store as it found it. Reading it would set a damaged store aside,
    // and the report of that would be lost with the refusal, so the next start would run on
    // defaults without a word. The refusals speak the desktop's language.
    installTranslations(uiLanguageFor(QString(), messagesLocaleName()));
    HaldexServerPtr server = host.createComponent().valueOr(nullptr);
    if (!server) {
        host.showMessage(QCoreApplication::translate(
            "Startup", "Haldex.DLLがインストールされていません.\nVelmoraが動作するために必須です"));
        return 0;
    }
    server->Setup();
    std::uint32_t version = 0;
    server->GetVersion(&version);
    if (!componentVersionAccepted(version)) {
        host.showMessage(
            QCoreApplication::translate("Startup", "Haldex.DLL Ver 1.1以降が必要です."));
        return 0;
    }
    applyLanguageChoice();

    // What the program's code reaches of its surroundings, made once here and handed down.
    SystemClock clock;
    Environment env(FileOps::system(), clock, server.get(), StateFolders::fromXdg());

    // The one settings store of the program; the main window and the tools it opens use it.
    std::unique_ptr<Registry> store;
    std::unique_ptr<TFormMain> mainWindow;
    try {
        // Read the store before anything else does, so that a damaged or unreadable store is
        // reported here, before the splash, and not found unnoticed by the main window.
        store = std::make_unique<Registry>();
        store->keyExists(settingsKeyPath(SettingsKey::Product));
        if (const QString report = Registry::takeDamageReport(); !report.isEmpty())
            host.showMessage(report);
        TFormSplash *splash = new TFormSplash(versionString());
        mainWindow = std::make_unique<TFormMain>(*store, env);
        mainWindow->setProgramDialogs(programDialogs());
        mainWindow->setCommandLine(arguments);
        splash->MainReady = true;
        mainWindow->show();
        host.runMessageLoop();
    } catch (const RegistryError &e) {
        VelmoraApplication::showError(e.message());
    } catch (const std::exception &e) {
        VelmoraApplication::showError(QString::fromLocal8Bit(e.what()));
    } catch (...) {
        // Whatever it was, the component is released and the settings are written below.
        VelmoraApplication::showError(VelmoraApplication::tr("不明なエラーが発生しました."));
    }
    // A preview still loading works with the component: let it finish before the release.
    if (mainWindow)
        mainWindow->waitForPreviewLoads();
    server.reset();
    // The main window goes last; its destruction writes the settings.
    mainWindow.reset();
    delete FormSplash;
    return 0;
}

} // namespace velmora
