// The main window's placement at start-up, on an offscreen screen of 1600 x 1000 whose windows
// have a frame (see offscreen_1600x1000.json).
#include "core/mainsettings.h"
#include "main/formmain.h"
#include "main/windowplacement.h"
#include "platform/registry.h"
#include "tests/support/mainwindowcontrols.h"
#include "tests/support/testenvironment.h"
#include "tests/support/testsupport.h"

#include <QGuiApplication>
#include <QScreen>
#include <QSplitter>
#include <QTest>
#include <gtest/gtest.h>

#include <ostream>

// Lets Google Test print a failing QRect as "left,top widthxheight" rather than as raw bytes.
void PrintTo(const QRect &r, std::ostream *os) {
    *os << r.left() << "," << r.top() << " " << r.width() << "x" << r.height();
}

using namespace velmora;

namespace {

// The top value is written under "WindowX" and the left value under "WindowY". With
// storeGeometry(80, 100, 700, 500), the tests below expect a frame whose left is 100 and whose top
// is 80. A WindowState of false is the not-maximised state; the maximise test overwrites it with
// true.
void storeGeometry(int top, int left, int width, int height) {
    Registry registry;
    registry.createKey(kProductKey);
    registry.write(kProductKey, QStringLiteral("WindowX"), top);
    registry.write(kProductKey, QStringLiteral("WindowY"), left);
    registry.write(kProductKey, QStringLiteral("WindowHeight"), height);
    registry.write(kProductKey, QStringLiteral("WindowWidth"), width);
    registry.write(kProductKey, QStringLiteral("WindowState"), false);
}

void showAndWait(TFormMain &form) {
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    // Runs the events still queued after exposure so that placement has settled before any
    // geometry is read.
    QCoreApplication::processEvents();
}

} // namespace

// Checks the preconditions. The available area must be exactly 1600 x 1000, and the frame size
// must differ from the client size; otherwise a mix-up between the frame rectangle and the client
// rectangle would go unseen.
TEST(MainWindowGeometry, TheScreenHasRoomAndFramesItsWindows) {
    // Without these the tests below would prove nothing.
    ASSERT_EQ(QGuiApplication::primaryScreen()->availableGeometry(), QRect(0, 0, 1600, 1000));
    test::ScopedConfigHome home;
    test::TestEnvironment env;
    TFormMain form(env);
    showAndWait(form);
    EXPECT_NE(form.frameGeometry().size(), form.size());
}

// Each round builds a new window from the same config home, and close() stores what the next round
// reads. A frame margin added or lost on each save would drift over the three rounds and fail
// here.
TEST(MainWindowGeometry, TheStoredOuterRectangleIsRestoredExactlyAtEveryStart) {
    test::ScopedConfigHome home;
    storeGeometry(80, 100, 700, 500); // top, left, width, height
    for (int start = 1; start <= 3; ++start) {
        test::TestEnvironment env;
        TFormMain form(env);
        showAndWait(form);
        EXPECT_EQ(form.frameGeometry(), QRect(100, 80, 700, 500)) << "start " << start;
        form.close();
        EXPECT_EQ(form.settings().WindowLeft, 100) << "start " << start;
        EXPECT_EQ(form.settings().WindowTop, 80) << "start " << start;
        EXPECT_EQ(form.settings().WindowWidth, 700) << "start " << start;
        EXPECT_EQ(form.settings().WindowHeight, 500) << "start " << start;
    }
}

// With 1600 x 1000, two thirds is 1066 x 666 in whole pixels, and centring gives a left near 267
// and a top near 167. Each splitter's first pane must exceed four thirds of its designed size: 176
// and 341.
TEST(MainWindowGeometry, AFirstStartTakesTwoThirdsOfTheScreenCentredWithARoomierFileList) {
    test::ScopedConfigHome home;
    test::TestEnvironment env;
    TFormMain form(env);
    const test::MainWindowControls ui(&form);
    showAndWait(form);
    const QRect frame = form.frameGeometry();
    EXPECT_EQ(frame, firstStartFrame(QRect(0, 0, 1600, 1000), QSize(589, 443)));
    EXPECT_NEAR(frame.width(), 1600 * 2 / 3, 1);  // NOLINT(bugprone-integer-division): whole pixels
    EXPECT_NEAR(frame.height(), 1000 * 2 / 3, 1); // NOLINT(bugprone-integer-division): whole pixels
    EXPECT_NEAR(frame.center().x(), 800, 1);
    EXPECT_NEAR(frame.center().y(), 500, 1);
    // The file list grows with the window instead of staying at its designed six rows.
    EXPECT_GT(ui.child<QSplitter>("HSplitter")->sizes().value(0), 132 * 4 / 3);
    EXPECT_GT(ui.child<QSplitter>("VSplitter")->sizes().value(0), 256 * 4 / 3);
    // What the first run stores is what the next start restores.
    form.close();
    EXPECT_EQ(form.settings().WindowLeft, frame.left());
    EXPECT_EQ(form.settings().WindowTop, frame.top());
    EXPECT_EQ(form.settings().WindowWidth, frame.width());
    EXPECT_EQ(form.settings().WindowHeight, frame.height());
}

TEST(MainWindowGeometry, AWindowThatStartsMaximisedComesBackToTheStoredOuterRectangle) {
    test::ScopedConfigHome home;
    storeGeometry(80, 100, 700, 500);
    {
        Registry registry;
        registry.createKey(kProductKey);
        registry.write(kProductKey, QStringLiteral("WindowState"), true);
    }
    test::TestEnvironment env;
    TFormMain form(env);
    showAndWait(form);
    ASSERT_TRUE(form.isMaximized());
    form.showNormal();
    // showNormal() may take effect asynchronously, so the test waits for the state change and then
    // drains events before comparing the restored rectangle.
    ASSERT_TRUE(QTest::qWaitFor([&form] { return !form.isMaximized(); }));
    QCoreApplication::processEvents();
    EXPECT_EQ(form.frameGeometry(), QRect(100, 80, 700, 500));
}
