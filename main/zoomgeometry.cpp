#include "main/zoomgeometry.h"

#include <algorithm>
#include <cmath>

namespace velmora {

QSize ZoomGeometry::shownSize(const QSize &picture, double zoom) {
    return {std::max(1, int(std::lround(picture.width() * zoom))),
            std::max(1, int(std::lround(picture.height() * zoom)))};
}

QPointF ZoomGeometry::pictureAt(const QPointF &panePoint) const {
    return (panePoint - origin) / zoom;
}

QPointF ZoomGeometry::paneAt(const QPointF &picturePoint) const {
    return origin + picturePoint * zoom;
}

QPointF ZoomGeometry::relativeCentre() const {
    if (picture.isEmpty())
        return {0.5, 0.5};
    const QPointF centre = pictureAt(QPointF(viewport.width() / 2.0, viewport.height() / 2.0));
    const QSize shown = shownSize();
    // Where the whole width (or height) is in view there is no position to keep: the middle.
    return {shown.width() <= viewport.width() ? 0.5
                                              : std::clamp(centre.x() / picture.width(), 0.0, 1.0),
            shown.height() <= viewport.height()
                ? 0.5
                : std::clamp(centre.y() / picture.height(), 0.0, 1.0)};
}

double ZoomGeometry::fitZoom(const QSize &picture, const QSize &box) {
    if (picture.isEmpty() || box.isEmpty())
        return 1.0;
    return std::min(
        {1.0, double(box.width()) / picture.width(), double(box.height()) / picture.height()});
}

double ZoomGeometry::wheelZoom(double zoom, int notches) {
    const double next = zoom * std::pow(kWheelFactor, notches);
    // Across 100 % (either way, from either side): 100 % itself.
    if ((zoom < 1.0 && next > 1.0) || (zoom > 1.0 && next < 1.0))
        return 1.0;
    return std::min(next, kMaxZoom);
}

QSize ZoomGeometry::viewportFor(const QSize &shown, const QSize &pane, int horizontalBarHeight,
                                int verticalBarWidth) {
    bool across = shown.width() > pane.width();
    bool down = shown.height() > pane.height();
    if (across && !down)
        down = shown.height() > pane.height() - horizontalBarHeight;
    if (down && !across)
        across = shown.width() > pane.width() - verticalBarWidth;
    return {pane.width() - (down ? verticalBarWidth : 0),
            pane.height() - (across ? horizontalBarHeight : 0)};
}

QPoint ZoomGeometry::scrollPlacing(const QPointF &picturePoint, const QPointF &panePoint,
                                   double zoom, const QSize &shown, const QSize &viewport) {
    const QPointF wanted = picturePoint * zoom - panePoint;
    const int maxX = std::max(0, shown.width() - viewport.width());
    const int maxY = std::max(0, shown.height() - viewport.height());
    return {std::clamp(int(std::lround(wanted.x())), 0, maxX),
            std::clamp(int(std::lround(wanted.y())), 0, maxY)};
}

} // namespace velmora
