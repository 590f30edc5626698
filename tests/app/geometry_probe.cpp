// Starts the program through its entry routine on a real display, waits until the window
// manager has framed and placed the main window, prints what was stored and where the
// window really is, and closes it normally (which stores the geometry again). Driven by
// wm_geometry_test.sh, which runs it several times under a window manager.
//
// Output, one line each:
//   stored <left> <top> <width> <height>   (or "stored none" on a first start)
//   frame <left> <top> <width> <height>    the outer rectangle, frame included
//   client <left> <top> <width> <height>
//   available <left> <top> <width> <height>  the primary screen's available area
#include "app/startup.h"
#include "main/formmain.h"

#include <QElapsedTimer>
#include <QScreen>
#include <QTest>

#include <cstdio>

using namespace velmora;

namespace {

QString rectText(const QRect &r) {
    return QStringLiteral("%1 %2 %3 %4").arg(r.left()).arg(r.top()).arg(r.width()).arg(r.height());
}

void say(const QString &line) {
    std::printf("%s\n", qPrintable(line));
    std::fflush(stdout);
}

class ProbeHost final : public StartupHost {
public:
    int result = 0;
    void showMessage(const QString &text) override {
        say(QStringLiteral("message ") + text);
        result = 1;
    }
    int runMessageLoop() override {
        TFormMain *form = FormMain;
        if (!form) {
            say(QStringLiteral("error no main window"));
            result = 1;
            return 0;
        }
        const MainWindowSettings &s = form->settings();
        if (s.WindowLeft && s.WindowTop && s.WindowWidth && s.WindowHeight)
            say(QStringLiteral("stored %1 %2 %3 %4")
                    .arg(*s.WindowLeft)
                    .arg(*s.WindowTop)
                    .arg(*s.WindowWidth)
                    .arg(*s.WindowHeight));
        else
            say(QStringLiteral("stored none"));
        if (!QTest::qWaitForWindowExposed(form, 20000)) {
            say(QStringLiteral("error the main window was never exposed"));
            result = 1;
        } else if (!QTest::qWaitFor([form] { return form->frameGeometry().size() != form->size(); },
                                    20000)) {
            // Without a frame the test would prove nothing.
            say(QStringLiteral("error the window manager never framed the main window"));
            result = 1;
        } else {
            // The window manager and the program may still adjust the window: wait until
            // nothing has changed for a while.
            QRect lastFrame, lastClient;
            int still = 0;
            QElapsedTimer clock;
            clock.start();
            while (still < 4 && clock.elapsed() < 20000) {
                QTest::qWait(150);
                if (form->frameGeometry() == lastFrame && form->geometry() == lastClient) {
                    ++still;
                } else {
                    still = 0;
                    lastFrame = form->frameGeometry();
                    lastClient = form->geometry();
                }
            }
            if (still < 4) {
                say(QStringLiteral("error the main window's geometry never settled"));
                result = 1;
            }
        }
        say(QStringLiteral("frame ") + rectText(form->frameGeometry()));
        say(QStringLiteral("client ") + rectText(form->geometry()));
        say(QStringLiteral("available ") +
            rectText(QGuiApplication::primaryScreen()->availableGeometry()));
        form->close();
        return 0;
    }
};

} // namespace

int main(int argc, char **argv) {
    VelmoraApplication app(argc, argv);
    ProbeHost host;
    runVelmora({}, host);
    return host.result;
}
