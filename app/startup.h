#pragma once

#include "platform/haldexbinding.h"

#include <QApplication>
#include <QStringList>

namespace velmora {

// What the entry routine needs from its surroundings: the program shows message boxes, binds
// the installed image component and runs the event loop; tests record the messages, may hand
// in a component of their own and stop at once.
class StartupHost {
public:
    virtual ~StartupHost() = default;
    virtual void showMessage(const QString &text) = 0;
    virtual int runMessageLoop() = 0;
    virtual Result<HaldexServerPtr> createComponent() { return createHaldexServer(); }
};

// The application object: an error escaping an event handler is shown in the standard
// error box and the program goes on.
class VelmoraApplication final : public QApplication {
    Q_OBJECT
public:
    VelmoraApplication(int &argc, char **argv);
    bool notify(QObject *receiver, QEvent *event) override;
    static void showError(const QString &text);
};

// Puts the windows' language in place: the stored "Language" choice, else the desktop's.
void applyLanguageChoice();

// The entry routine: binds the image component into the program's Environment (refusing to go on
// without it or with a version older than 1.1, in the desktop's language and before the settings
// store is touched), puts the chosen language in place, shows the splash, creates the main window
// with the command-line arguments (without the program name) and runs the loop. Always returns 0.
int runVelmora(const QStringList &arguments, StartupHost &host);

// True for version words of 1.1 or later.
bool componentVersionAccepted(quint32 version);

} // namespace velmora
