// Starts the program through its entry routine on a real X display under a window manager,
// opens dialogs the way the user does and reads back the title the X server holds for each
// window (_NET_WM_NAME, the text the window manager draws), through xprop. Driven by
// wm_captions_test.sh.
//
// Output: one line per window, "PASS <caption>" or "FAIL <caption>: <why>"; the exit code is
// 0 only when every window passed.
#include "app/startup.h"
#include "main/formmain.h"
#include "main/formoverwriteprompt.h"

#include <QAction>
#include <QElapsedTimer>
#include <QFontMetrics>
#include <QMessageBox>
#include <QProcess>
#include <QTest>
#include <QTimer>

#include <cstdio>

using namespace velmora;

namespace {

void say(const QString &line) {
    std::printf("%s\n", qPrintable(line));
    std::fflush(stdout);
}

// The window's title as the X server holds it, or empty with the reason in *error.
QString serverTitle(const QWidget *window, QString *error) {
    QProcess xprop;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8")); // UTF-8 printed as is
    xprop.setProcessEnvironment(env);
    xprop.start(QStringLiteral("xprop"),
                {QStringLiteral("-id"), QString::number(window->winId()), QStringLiteral("-notype"),
                 QStringLiteral("_NET_WM_NAME")});
    if (!xprop.waitForFinished(20000) || xprop.exitCode() != 0) {
        *error = QStringLiteral("xprop failed: ") + QString::fromUtf8(xprop.readAllStandardError());
        return {};
    }
    // _NET_WM_NAME = "text"
    const QString out = QString::fromUtf8(xprop.readAllStandardOutput()).trimmed();
    const qsizetype open = out.indexOf(u'"');
    if (open < 0 || !out.endsWith(u'"') || out.size() - open < 2) {
        *error = QStringLiteral("no title: ") + out;
        return {};
    }
    return out.mid(open + 1, out.size() - open - 2);
}

class ProbeHost final : public StartupHost {
public:
    int result = 0;

    void showMessage(const QString &text) override { fail(QStringLiteral("start"), text); }

    int runMessageLoop() override {
        TFormMain *form = FormMain;
        if (!form) {
            fail(QStringLiteral("start"), QStringLiteral("no main window"));
            return 0;
        }
        check(form, QString::fromUtf8("画像整理ユーティリティ Velmora"));
        // The toolbar chooser as the menu opens it: modal, checked while it is up.
        QTimer::singleShot(0, form, [this] {
            QWidget *dialog = QApplication::activeModalWidget();
            if (!dialog) {
                fail(QStringLiteral("toolbar chooser"), QStringLiteral("not open"));
                return;
            }
            check(dialog, QString::fromUtf8("ツールバーのカスタマイズ"), true);
            dialog->close();
        });
        if (QAction *customize = form->findChild<QAction *>(QStringLiteral("AcToolBarCustomize")))
            customize->trigger();
        else
            fail(QStringLiteral("toolbar chooser"), QStringLiteral("no AcToolBarCustomize"));
        TFormOverwritePrompt prompt(form->environment(), form);
        prompt.show();
        check(&prompt, QString::fromUtf8("上書き確認"));
        prompt.close();
        QMessageBox question(QMessageBox::Question, QString::fromUtf8("確認"),
                             QString::fromUtf8("フォルダを作成しますか?"),
                             QMessageBox::Yes | QMessageBox::No, form);
        question.show();
        check(&question, QString::fromUtf8("確認"));
        question.close();
        form->close();
        return 0;
    }

private:
    void fail(const QString &what, const QString &why) {
        say(QStringLiteral("FAIL ") + what + QStringLiteral(": ") + why);
        result = 1;
    }

    // The title shown is exactly the caption; with `fits`, the framed window is wide enough
    // for the title bar to show the whole of it beside the frame's buttons.
    void check(QWidget *window, const QString &caption, bool fits = false) {
        if (!QTest::qWaitForWindowExposed(window, 20000))
            return fail(caption, QStringLiteral("never exposed"));
        // Framed, and at its own size: on a slow machine a window can be exposed and framed
        // before the window manager has given it the size it asked for.
        const auto settled = [window] {
            return window->frameGeometry() != window->geometry() && window->width() > 1;
        };
        if (!QTest::qWaitFor(settled, 20000))
            return fail(caption, QStringLiteral("never framed by the window manager"));
        if (window->windowTitle() != caption)
            return fail(caption, QStringLiteral("the window's title is ") + window->windowTitle());
        QString error;
        const QString shown = serverTitle(window, &error);
        if (!error.isEmpty())
            return fail(caption, error);
        if (shown != caption)
            return fail(caption, QStringLiteral("the window manager is given \"") + shown +
                                     QStringLiteral("\""));
        QString room;
        if (fits) {
            // The title bar holds the window's icon and up to three buttons, each about as
            // wide as the bar is high, beside the title; its font is bold.
            const int bar = window->geometry().top() - window->frameGeometry().top();
            QFont bold = window->font();
            bold.setBold(true);
            const int needed = QFontMetrics(bold).horizontalAdvance(shown) + 5 * bar;
            room = QStringLiteral(" (%1 pixels wide, its title needs %2)")
                       .arg(window->frameGeometry().width())
                       .arg(needed);
            if (window->frameGeometry().width() < needed)
                return fail(caption, room);
        }
        say(QStringLiteral("PASS ") + caption + room);
    }
};

} // namespace

int main(int argc, char **argv) {
    VelmoraApplication app(argc, argv);
    ProbeHost host;
    runVelmora({}, host);
    return host.result;
}
