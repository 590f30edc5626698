#pragma once

#include <QPoint>
#include <QPointF>
#include <QSize>

namespace velmora {

// The arithmetic of a picture shown zoomed in a scrolled pane: which picture point is under a
// point of the pane, which scroll position puts a picture point under a point of the pane, and
// how far the pane shows into the picture. Picture points are in the picture's own pixels;
// pane points in the pane's inside (its viewport).
struct ZoomGeometry {
    QSize picture;     // the picture at its own size
    double zoom = 1.0; // shown size / own size
    QPointF origin;    // where the shown picture's top-left corner is in the pane
    QSize viewport;    // the pane's inside

    // Zooms from the smallest (the picture whole in the pane, never above its own size) to
    // this many times the own size.
    static constexpr double kMaxZoom = 16.0;
    // The wheel's step: one notch zooms by this factor.
    static constexpr double kWheelFactor = 1.25;

    // The picture at `zoom`, rounded to whole pixels and never empty.
    static QSize shownSize(const QSize &picture, double zoom);
    QSize shownSize() const { return shownSize(picture, zoom); }
    // The picture point under a pane point, and the pane point over a picture point.
    QPointF pictureAt(const QPointF &panePoint) const;
    QPointF paneAt(const QPointF &picturePoint) const;
    // The picture point at the pane's centre as a share of the picture (0 to 1 each way): what
    // carries the position over to another picture. 0.5 in a direction the picture fits.
    QPointF relativeCentre() const;

    // The zoom that shows the whole picture in `box`, never enlarging it.
    static double fitZoom(const QSize &picture, const QSize &box);
    // `zoom` moved by wheel notches (positive: closer), within kMaxZoom; a move across 100 %
    // stops at 100 %, so that the picture's own size is always one of the steps.
    static double wheelZoom(double zoom, int notches);
    // The pane's inside when scroll bars come as needed: `pane` without bars, less a bar's
    // extent for each direction in which `shown` does not fit (a bar in one direction can make
    // the other one needed).
    static QSize viewportFor(const QSize &shown, const QSize &pane, int horizontalBarHeight,
                             int verticalBarWidth);
    // The scroll position (the pane's top-left in the shown picture) that puts `picturePoint`
    // under `panePoint`, as near as the scroll range allows (0 where the picture fits).
    static QPoint scrollPlacing(const QPointF &picturePoint, const QPointF &panePoint, double zoom,
                                const QSize &shown, const QSize &viewport);
};

} // namespace velmora
