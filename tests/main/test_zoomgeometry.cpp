/*
 * Checks the zoom and scrolling arithmetic of ZoomGeometry against tables, with one parameterised
 * suite for each function and each row named for what it shows. The static functions are tested on
 * their own: shown size, fit zoom, wheel steps, viewport with bars, and scroll placement. The
 * ZoomAtAPoint suite then chains them together as a zoom at the cursor does. It reads the picture
 * point under the pane point, sizes and places the picture at the new zoom, and builds a second
 * geometry from the resulting scroll. Equality is exact for integer sizes and points, and within
 * kExact for doubles.
 */
#include "main/zoomgeometry.h"

#include <gtest/gtest.h>

#include <ostream>

using namespace velmora;

namespace {

// Tolerance for double results that the expected values state exactly, such as 0.1 or 400.0 /
// 6000, so only rounding noise is allowed.
constexpr double kExact = 1e-9;

// ---- sizes and zooms ----

struct ShownCase {
    const char *name;
    QSize picture;
    double zoom;
    QSize shown;
};

class ShownSize : public ::testing::TestWithParam<ShownCase> {};

TEST_P(ShownSize, IsThePictureTimesTheZoomInWholePixels) {
    const ShownCase &c = GetParam();
    EXPECT_EQ(ZoomGeometry::shownSize(c.picture, c.zoom), c.shown);
}

// Each side is rounded to the nearest whole pixel, with halves going up and a floor of one pixel:
// 1001 × 0.5 = 500.5 gives 501, 3 × 0.5 = 1.5 gives 2, and 3 × 0.01 = 0.03 still gives 1.
INSTANTIATE_TEST_SUITE_P(Table, ShownSize,
                         ::testing::Values(ShownCase{"own", {6000, 4000}, 1.0, {6000, 4000}},
                                           ShownCase{"tenth", {6000, 4000}, 0.1, {600, 400}},
                                           ShownCase{"double", {300, 200}, 2.0, {600, 400}},
                                           ShownCase{"halfRoundsUp", {1001, 3}, 0.5, {501, 2}},
                                           ShownCase{"neverEmpty", {3, 3}, 0.01, {1, 1}}),
                         [](const auto &paramInfo) { return std::string(paramInfo.param.name); });

struct FitCase {
    const char *name;
    QSize picture;
    QSize box;
    double zoom;
};

class FitZoom : public ::testing::TestWithParam<FitCase> {};

TEST_P(FitZoom, ShowsTheWholePictureWithoutEnlargingIt) {
    const FitCase &c = GetParam();
    EXPECT_NEAR(ZoomGeometry::fitZoom(c.picture, c.box), c.zoom, kExact);
}

// The zoom is the smaller of the two box-to-picture ratios, capped at 1. For a 4000 × 6000 picture
// in a 600 × 400 box, that is min(0.15, 0.0667) = 400/6000. An empty box falls back to 1.
INSTANTIATE_TEST_SUITE_P(Table, FitZoom,
                         ::testing::Values(FitCase{"landscape", {6000, 4000}, {600, 400}, 0.1},
                                           FitCase{"squareBox", {6000, 4000}, {300, 300}, 0.05},
                                           FitCase{
                                               "portrait", {4000, 6000}, {600, 400}, 400.0 / 6000},
                                           FitCase{"smallStaysOwnSize", {100, 50}, {600, 400}, 1.0},
                                           FitCase{"noBox", {100, 50}, {0, 0}, 1.0}),
                         [](const auto &paramInfo) { return std::string(paramInfo.param.name); });

struct WheelCase {
    const char *name;
    double zoom;
    int notches;
    double next;
};

class WheelZoom : public ::testing::TestWithParam<WheelCase> {};

TEST_P(WheelZoom, StepsByAQuarterAndStopsAtOwnSize) {
    const WheelCase &c = GetParam();
    EXPECT_NEAR(ZoomGeometry::wheelZoom(c.zoom, c.notches), c.next, kExact);
}

// One notch multiplies or divides the zoom by 1.25, so two notches up from 0.1 give 0.15625. A
// step that would cross 1.0 stops there: 0.9 → 1.125 becomes 1. Three notches down from 2 give
// 1.024, which is still above 1, but four would give 0.8192, so the result stops at 1. Zooming in
// caps at kMaxZoom.
INSTANTIATE_TEST_SUITE_P(
    Table, WheelZoom,
    ::testing::Values(WheelCase{"in", 1.0, 1, 1.25}, WheelCase{"out", 1.0, -1, 0.8},
                      WheelCase{"twoIn", 0.1, 2, 0.15625},
                      WheelCase{"upAcrossOwnSize", 0.9, 1, 1.0},
                      WheelCase{"downAcrossOwnSize", 1.1, -1, 1.0},
                      WheelCase{"downNotAcross", 2.0, -3, 1.024},
                      WheelCase{"downFarAcross", 2.0, -4, 1.0},
                      WheelCase{"atMost", 15.0, 1, ZoomGeometry::kMaxZoom},
                      WheelCase{"stayAtMost", ZoomGeometry::kMaxZoom, 1, ZoomGeometry::kMaxZoom}),
    [](const auto &paramInfo) { return std::string(paramInfo.param.name); });

// ---- the pane's inside with the scroll bars a picture needs (bars 15 pixels) ----

struct ViewportCase {
    const char *name;
    QSize shown;
    QSize inside;
};

class ViewportFor : public ::testing::TestWithParam<ViewportCase> {};

TEST_P(ViewportFor, LeavesRoomForTheBarsNeeded) {
    const ViewportCase &c = GetParam();
    EXPECT_EQ(ZoomGeometry::viewportFor(c.shown, QSize(500, 400), 15, 15), c.inside);
}

// The pane is 500 × 400 with 15-pixel bars. A wide picture takes a horizontal bar, which leaves
// 385 of height. A height of 390 then no longer fits, so a vertical bar is added as well. A width
// of 490 against the 485 left beside the vertical bar does the same the other way.
INSTANTIATE_TEST_SUITE_P(
    Table, ViewportFor,
    ::testing::Values(ViewportCase{"fits", {400, 300}, {500, 400}},
                      ViewportCase{"exactly", {500, 400}, {500, 400}},
                      ViewportCase{"wide", {1000, 300}, {500, 385}},
                      ViewportCase{"wideThenTallUnderTheBar", {1000, 390}, {485, 385}},
                      ViewportCase{"tall", {300, 1000}, {485, 400}},
                      ViewportCase{"tallThenWideBesideTheBar", {490, 1000}, {485, 385}},
                      ViewportCase{"both", {1000, 1000}, {485, 385}}),
    [](const auto &paramInfo) { return std::string(paramInfo.param.name); });

// ---- placing a picture point under a pane point ----

struct PlaceCase {
    const char *name;
    QPointF picturePoint;
    QPointF panePoint;
    double zoom;
    QSize shown;
    QPoint scroll;
};

class ScrollPlacing : public ::testing::TestWithParam<PlaceCase> {};

TEST_P(ScrollPlacing, PutsThePointThereWithinTheScrollRange) {
    const PlaceCase &c = GetParam();
    EXPECT_EQ(
        ZoomGeometry::scrollPlacing(c.picturePoint, c.panePoint, c.zoom, c.shown, QSize(600, 400)),
        c.scroll);
}

// Scroll equals picture point × zoom minus pane point, clamped to [0, shown − pane]. For example,
// 3000 × 2 − 300 = 5700. The clamp turns 5990 − 0 into 6000 − 600 = 5400. An axis on which the
// picture fits scrolls to 0.
INSTANTIATE_TEST_SUITE_P(
    Table, ScrollPlacing,
    ::testing::Values(
        PlaceCase{"centre", {3000, 2000}, {300, 200}, 1.0, {6000, 4000}, {2700, 1800}},
        PlaceCase{"zoomed", {3000, 2000}, {300, 200}, 2.0, {12000, 8000}, {5700, 3800}},
        PlaceCase{"nearTheStart", {10, 10}, {300, 200}, 1.0, {6000, 4000}, {0, 0}},
        PlaceCase{"nearTheEnd", {5990, 3990}, {0, 0}, 1.0, {6000, 4000}, {5400, 3600}},
        PlaceCase{"fits", {100, 50}, {300, 200}, 1.0, {400, 300}, {0, 0}},
        PlaceCase{"fitsOneWay", {1000, 50}, {300, 200}, 1.0, {2000, 300}, {700, 0}}),
    [](const auto &paramInfo) { return std::string(paramInfo.param.name); });

// ---- a zoom at a point keeps that picture point under it ----

struct AnchorCase {
    const char *name;
    double from;
    QPointF origin; // of the picture before
    double to;
    QPointF anchor;
};

class ZoomAtAPoint : public ::testing::TestWithParam<AnchorCase> {};

TEST_P(ZoomAtAPoint, KeepsThePictureMoreThanAPixelNowhereElse) {
    const AnchorCase &c = GetParam();
    const QSize picture(6000, 4000);
    const QSize inside(600, 400);
    const ZoomGeometry before{picture, c.from, c.origin, inside};
    // The picture point under the anchor at the old zoom and origin, which the zoom must keep in
    // place.
    const QPointF point = before.pictureAt(c.anchor);
    const QSize shown = ZoomGeometry::shownSize(picture, c.to);
    const QPoint scroll = ZoomGeometry::scrollPlacing(point, c.anchor, c.to, shown, inside);
    // The new origin is the negated scroll, which mirrors how the pane's origin relates to its
    // scroll offsets.
    const ZoomGeometry after{picture, c.to, QPointF(-scroll), inside};
    const QPointF moved = after.paneAt(point) - c.anchor;
    EXPECT_LE(qAbs(moved.x()), 0.5) << moved.x();
    EXPECT_LE(qAbs(moved.y()), 0.5) << moved.y();
    // Rounding the scroll to whole pixels can shift the point by up to one shown pixel. Converted
    // to picture units, that is at most 1 / zoom.
    EXPECT_LE((after.pictureAt(c.anchor) - point).manhattanLength(), 1.0 / c.to);
}

INSTANTIATE_TEST_SUITE_P(
    Table, ZoomAtAPoint,
    ::testing::Values(AnchorCase{"fitTo100", 0.1, {0, 0}, 1.0, {450, 110}},
                      AnchorCase{"fitToCloser", 0.1, {0, 0}, 0.125, {123, 321}},
                      AnchorCase{"in", 1.0, {-2700, -1800}, 1.25, {77, 350}},
                      AnchorCase{"out", 2.0, {-5000, -3000}, 1.6, {590, 10}},
                      AnchorCase{"farIn", 1.0, {-100, -100}, 16.0, {300, 200}}),
    [](const auto &paramInfo) { return std::string(paramInfo.param.name); });

// ---- the position carried over: the picture point at the centre, as a share ----

struct RelativeCase {
    const char *name;
    QSize picture;
    double zoom;
    QPointF origin;
    QPointF relative;
};

class RelativeCentre : public ::testing::TestWithParam<RelativeCase> {};

TEST_P(RelativeCentre, IsThePointAtTheCentreAsAShareOfThePicture) {
    const RelativeCase &c = GetParam();
    // The centre of the 500 × 400 pane, taken through the origin and zoom as a share of the
    // picture size. For the zoomed row: (250 + 150) / 2 / 1000 = 0.2 and (200 + 200) / 2 / 800 =
    // 0.25.
    const QPointF relative =
        ZoomGeometry{c.picture, c.zoom, c.origin, QSize(500, 400)}.relativeCentre();
    EXPECT_NEAR(relative.x(), c.relative.x(), kExact);
    EXPECT_NEAR(relative.y(), c.relative.y(), kExact);
}

// An axis on which the picture fits inside the pane, or an empty picture, yields 0.5. In
// fitsAcross, the 400 width fits, while the height gives (200 + 600) / 2000 = 0.4.
INSTANTIATE_TEST_SUITE_P(
    Table, RelativeCentre,
    ::testing::Values(RelativeCase{"scrolled", {1000, 800}, 1.0, {-250, -100}, {0.5, 0.375}},
                      RelativeCase{"zoomed", {1000, 800}, 2.0, {-150, -200}, {0.2, 0.25}},
                      RelativeCase{"fitsBothWays", {100, 100}, 1.0, {0, 0}, {0.5, 0.5}},
                      RelativeCase{"fitsAcross", {400, 2000}, 1.0, {0, -600}, {0.5, 0.4}},
                      RelativeCase{"emptyPicture", {0, 0}, 1.0, {0, 0}, {0.5, 0.5}}),
    [](const auto &paramInfo) { return std::string(paramInfo.param.name); });

} // namespace
