#include "main/previewpane.h"
#include "main/zoomgeometry.h"
#include "platform/registry.h"
#include "tests/main/mainwindowfixture.h"

#include <QApplication>
#include <QLabel>
#include <QPainter>
#include <QScrollBar>
#include <QTest>
#include <QTreeView>
#include <QWheelEvent>
#include <gtest/gtest.h>

#include <string>

using namespace velmora;

namespace {

// Pictures of 200-pixel cells, each of its own colour, so the colour under a point of the pane
// tells which part of the picture is there.
QColor cellColour(int x, int y) {
    const int cx = x / 200;
    const int cy = y / 200;
    return {40 + cx * 9, 40 + cy * 9, 60 + (cx * 37 + cy * 53) % 160};
}

bool sameColour(const QColor &a, const QColor &b) {
    return qAbs(a.red() - b.red()) <= 3 && qAbs(a.green() - b.green()) <= 3 &&
           qAbs(a.blue() - b.blue()) <= 3;
}

template <class Base = ::testing::Test> struct ZoomFixtureOf : test::MainWindowFixtureOf<Base> {
    using Fixture = test::MainWindowFixtureOf<Base>;
    using Fixture::dir;
    using Fixture::form;
    using Fixture::model;
    using Fixture::ui;

    void SetUp() override {
        Fixture::SetUp();
        form->resize(1400, 1000);
        form->show();
        ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
        // The pane's inside is 600 x 400 pixels.
        pane()->setFixedSize(600 + 2 * pane()->frameWidth(), 400 + 2 * pane()->frameWidth());
        QTest::qWait(0);
    }

    TPreviewPane *pane() const { return ui().template child<TPreviewPane>("ScrollBox1"); }
    QLabel *image1() const { return ui().template child<QLabel>("Image1"); }

    QString grid(const QString &name, int w, int h) {
        QImage image(w, h, QImage::Format_RGB32);
        QPainter p(&image);
        for (int y = 0; y < h; y += 200)
            for (int x = 0; x < w; x += 200)
                p.fillRect(x, y, 200, 200, cellColour(x, y));
        p.end();
        const QString path = dir.path() + QLatin1Char('/') + name;
        EXPECT_TRUE(image.save(path));
        return path;
    }
    // Selects the row and lets the preview's timer fire; waits until its picture is in view.
    void showRow(int row, const QSize &own) {
        // Through the selection model: the view's setCurrentIndex reads the keyboard's
        // modifiers, which a key click of an earlier test may have left behind.
        ui().FileList()->selectionModel()->setCurrentIndex(model()->index(row, 0),
                                                           QItemSelectionModel::ClearAndSelect |
                                                               QItemSelectionModel::Rows);
        this->letPreviewRest();
        const QString status = QStringLiteral("H:%1 W:%2").arg(own.height()).arg(own.width());
        EXPECT_TRUE(QTest::qWaitFor([&] { return ui().statusPanel(1)->text() == status; }, 20000))
            << ui().statusPanel(1)->text().toStdString();
    }
    // Waits until the pixels in view are the picture's own (the load that 100 % starts).
    bool ownPixels(const QSize &own) {
        return QTest::qWaitFor([&] { return image1()->pixmap().size() == own; }, 20000);
    }
    ZoomGeometry geometry() const {
        return {image1()->pixmap().size(), double(image1()->width()) / image1()->pixmap().width(),
                QPointF(image1()->pos()), pane()->viewport()->size()};
    }
    QColor colourAt(const QPoint &panePoint) const {
        return pane()->viewport()->grab().toImage().pixelColor(panePoint);
    }
    void wheel(const QPoint &at, int notches) {
        const QPoint global = pane()->viewport()->mapToGlobal(at);
        QWheelEvent event(QPointF(at), QPointF(global), QPoint(), QPoint(0, notches * 120),
                          Qt::NoButton, Qt::ControlModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(pane()->viewport(), &event);
    }
};

// ---- zooming at a point ----

enum class ZoomGesture { DoubleClick, WheelIn, WheelOut };

struct AnchorCase {
    const char *name;
    bool fit; // the picture is fitted before
    ZoomGesture gesture;
    double zoom; // after
};

struct ZoomAtAPoint : ZoomFixtureOf<::testing::TestWithParam<AnchorCase>> {};

} // namespace

// The picture point under the mouse stays under it when the zoom changes there, once the
// picture is shown at its own pixels; the pane shows that part of the picture.
TEST_P(ZoomAtAPoint, KeepsThePointUnderTheMouse) {
    const AnchorCase &c = GetParam();
    const QSize own(3000, 2000);
    form->fileList().AddFiles({grid(QStringLiteral("grid.png"), own.width(), own.height())});
    pane()->setFit(c.fit);
    showRow(0, own);
    const QPoint at(450, 110);
    // Where the mouse points before, in the picture's own pixels.
    const ZoomGeometry before{own, double(image1()->width()) / own.width(),
                              QPointF(image1()->pos()), pane()->viewport()->size()};
    const QPointF point = before.pictureAt(QPointF(at));

    switch (c.gesture) {
    case ZoomGesture::DoubleClick:
        QTest::mouseDClick(pane()->viewport(), Qt::LeftButton, Qt::NoModifier, at);
        break;
    case ZoomGesture::WheelIn:
        wheel(at, 1);
        break;
    case ZoomGesture::WheelOut:
        wheel(at, -1);
        break;
    }
    ASSERT_TRUE(ownPixels(own));
    EXPECT_FALSE(pane()->showsFitted());
    EXPECT_NEAR(pane()->zoom(), c.zoom, 0.002);
    const QPointF after = geometry().pictureAt(QPointF(at));
    EXPECT_LE(qAbs(after.x() - point.x()), 1.5 / c.zoom) << after.x() << " " << point.x();
    EXPECT_LE(qAbs(after.y() - point.y()), 1.5 / c.zoom) << after.y() << " " << point.y();
    EXPECT_TRUE(sameColour(colourAt(at), cellColour(int(point.x()), int(point.y()))))
        << colourAt(at).name().toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Gestures, ZoomAtAPoint,
    ::testing::Values(AnchorCase{"doubleClickFromFit", true, ZoomGesture::DoubleClick, 1.0},
                      AnchorCase{"wheelInFromFit", true, ZoomGesture::WheelIn, 0.25},
                      AnchorCase{"wheelInAtOwnSize", false, ZoomGesture::WheelIn, 1.25},
                      AnchorCase{"wheelOutAtOwnSize", false, ZoomGesture::WheelOut, 0.8}),
    [](const auto &paramInfo) { return std::string(paramInfo.param.name); });

namespace {

struct ZoomFixture : ZoomFixtureOf<> {};

} // namespace

// Z (the menu's command, from the file list's keys) goes from fit to 100 % at the picture's
// centre and back; it does not jump to a file whose name starts with z.
TEST_F(ZoomFixture, ZFromTheKeyboardCentres) {
    const QSize own(3000, 2000);
    form->fileList().AddFiles({grid(QStringLiteral("a.png"), own.width(), own.height()),
                               grid(QStringLiteral("z.png"), 400, 300)});
    ui().action("AcPreviewFit")->trigger();
    showRow(0, own);
    ASSERT_TRUE(pane()->showsFitted());
    ui().FileList()->setFocus();

    QTest::keyClick(ui().FileList(), Qt::Key_Z);
    ASSERT_TRUE(ownPixels(own));
    EXPECT_FALSE(pane()->showsFitted());
    EXPECT_DOUBLE_EQ(pane()->zoom(), 1.0);
    const QSize inside = pane()->viewport()->size();
    const QPointF centre =
        geometry().pictureAt(QPointF(inside.width() / 2.0, inside.height() / 2.0));
    EXPECT_NEAR(centre.x(), 1500, 1.0);
    EXPECT_NEAR(centre.y(), 1000, 1.0);
    EXPECT_EQ(ui().FileList()->currentIndex().row(), 0);
    // Fit stays the stored choice: Z is a look, not a setting.
    EXPECT_TRUE(pane()->fit());
    EXPECT_TRUE(ui().action("AcPreviewFit")->isChecked());

    QTest::keyClick(ui().FileList(), Qt::Key_Z);
    EXPECT_TRUE(pane()->showsFitted());
    EXPECT_TRUE(QTest::qWaitFor([&] { return image1()->width() == 600; }, 20000));
    EXPECT_LE(image1()->height(), 400);
}

// The commands of the view menu: fit (Ctrl+0), Z, and the lock, which is stored at once as
// "ZoomLock" and read by the next window.
TEST_F(ZoomFixture, TheViewMenuHasTheZoomCommands) {
    QMenu *view = ui().menu("MnView");
    QAction *fit = ui().action("AcPreviewFit");
    QAction *zoom = ui().action("AcPreviewZoom");
    QAction *lock = ui().action("AcZoomLock");
    for (QAction *action : {fit, zoom, lock})
        EXPECT_TRUE(view->actions().contains(action)) << action->objectName().toStdString();
    EXPECT_EQ(fit->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_0));
    EXPECT_EQ(zoom->shortcut(), QKeySequence(Qt::Key_Z));
    EXPECT_EQ(zoom->text(), QString::fromUtf8("等倍表示の切り替え(&Z)"));
    EXPECT_EQ(lock->text(), QString::fromUtf8("拡大率と位置を保持(&P)"));
    EXPECT_TRUE(lock->isCheckable());
    EXPECT_FALSE(lock->isChecked());
    EXPECT_FALSE(pane()->zoomLock());

    QTest::keyClick(ui().FileList(), Qt::Key_0, Qt::ControlModifier);
    EXPECT_TRUE(pane()->fit());
    lock->trigger();
    EXPECT_TRUE(pane()->zoomLock());
    EXPECT_TRUE(form->settings().ZoomLock);
    {
        Registry store;
        EXPECT_EQ(*store.read<int>(kProductKey, QStringLiteral("ZoomLock")), 1);
    }
    form.reset();
    form = std::make_unique<TFormMain>(*environment);
    EXPECT_TRUE(ui().action("AcZoomLock")->isChecked());
    EXPECT_TRUE(pane()->zoomLock());
}

// ---- what the next picture opens with ----

namespace {

struct CarryCase {
    const char *name;
    bool lock;
    int notches;     // Ctrl+wheel at the pane's centre before panning
    QPoint pan;      // then dragged by this much
    double nextZoom; // the next picture's
    bool keepsPlace; // at the relative position of the first (else at its centre)
};

struct CarryOver : ZoomFixtureOf<::testing::TestWithParam<CarryCase>> {};

} // namespace

// With ZoomLock the next picture opens at the zoom of the last one, the same share of it at
// the pane's centre; without, at 100 % from its centre.
TEST_P(CarryOver, TheNextPictureOpens) {
    const CarryCase &c = GetParam();
    const QSize first(3000, 2000);
    const QSize second(4000, 3000);
    form->fileList().AddFiles({grid(QStringLiteral("a.png"), first.width(), first.height()),
                               grid(QStringLiteral("b.png"), second.width(), second.height())});
    if (c.lock)
        ui().action("AcZoomLock")->trigger();
    showRow(0, first);
    if (c.notches != 0) {
        wheel(QPoint(300, 200), c.notches);
        ASSERT_TRUE(ownPixels(first));
    }
    // Dragged: the picture moves with the mouse, the pane's view the other way.
    const QPoint scrolled(pane()->horizontalScrollBar()->value(),
                          pane()->verticalScrollBar()->value());
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(300, 200),
                      QPointF(pane()->viewport()->mapToGlobal(QPoint(300, 200))), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(pane()->viewport(), &press);
    const QPoint to = QPoint(300, 200) - c.pan;
    QMouseEvent move(QEvent::MouseMove, QPointF(to), QPointF(pane()->viewport()->mapToGlobal(to)),
                     Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(pane()->viewport(), &move);
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(to),
                        QPointF(pane()->viewport()->mapToGlobal(to)), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(pane()->viewport(), &release);
    EXPECT_EQ(pane()->horizontalScrollBar()->value(), scrolled.x() + c.pan.x());
    EXPECT_EQ(pane()->verticalScrollBar()->value(), scrolled.y() + c.pan.y());
    const QPointF relative = geometry().relativeCentre();

    showRow(1, second);
    ASSERT_TRUE(ownPixels(second));
    EXPECT_NEAR(pane()->zoom(), c.nextZoom, 0.002);
    const QPointF opened = geometry().relativeCentre();
    const QPointF expected = c.keepsPlace ? relative : QPointF(0.5, 0.5);
    // Within a pixel of the shown picture.
    EXPECT_NEAR(opened.x(), expected.x(), 1.0 / image1()->width()) << relative.x();
    EXPECT_NEAR(opened.y(), expected.y(), 1.0 / image1()->height()) << relative.y();
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CarryOver,
    ::testing::Values(CarryCase{"unlockedOpensAtTheCentre", false, 0, {-700, -500}, 1.0, false},
                      CarryCase{"lockedAtOwnSize", true, 0, {-700, -500}, 1.0, true},
                      CarryCase{"lockedZoomedIn", true, 3, {900, 400}, 1.953125, true}),
    [](const auto &paramInfo) { return std::string(paramInfo.param.name); });

// ---- where a picture at its own size opens, and Shift with the arrow keys ----

namespace {

struct PanCase {
    const char *name;
    QSize own;
    bool pans; // larger than the pane: opens at its centre, Shift+Down pans
};

struct PanKeys : ZoomFixtureOf<::testing::TestWithParam<PanCase>> {};

} // namespace

TEST_P(PanKeys, ShiftArrowsPanOnlyAPictureLargerThanThePane) {
    const PanCase &c = GetParam();
    form->fileList().AddFiles({grid(QStringLiteral("a.png"), c.own.width(), c.own.height()),
                               grid(QStringLiteral("b.png"), 100, 100)});
    showRow(0, c.own);
    QScrollBar *down = pane()->verticalScrollBar();
    QScrollBar *across = pane()->horizontalScrollBar();
    if (c.pans) {
        EXPECT_NEAR(across->value(), across->maximum() / 2.0, 1.0);
        EXPECT_NEAR(down->value(), down->maximum() / 2.0, 1.0);
    } else {
        EXPECT_EQ(image1()->pos(), QPoint(0, 0)); // small pictures keep the top-left corner
    }
    const int before = down->value();
    ui().FileList()->setFocus();
    QTest::keyClick(ui().FileList(), Qt::Key_Down, Qt::ShiftModifier);
    if (c.pans) {
        EXPECT_EQ(down->value(), before + pane()->viewport()->height() / 8);
        EXPECT_EQ(ui().FileList()->selectionModel()->selectedRows().size(), 1);
        EXPECT_EQ(ui().FileList()->currentIndex().row(), 0);
    } else {
        // The list's own meaning: the selection grows by the next row.
        EXPECT_EQ(ui().FileList()->selectionModel()->selectedRows().size(), 2);
    }
}

INSTANTIATE_TEST_SUITE_P(Sizes, PanKeys,
                         ::testing::Values(PanCase{"larger", {3000, 2000}, true},
                                           PanCase{"smaller", {400, 200}, false}),
                         [](const auto &paramInfo) { return std::string(paramInfo.param.name); });
