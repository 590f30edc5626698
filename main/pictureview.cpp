#include "main/pictureview.h"

#include "main/zoomgeometry.h"

#include <QPaintEvent>
#include <QPainter>

#include <cstdlib>

namespace velmora {

PictureView::PictureView(QWidget *parent) : QLabel(parent) {
    setObjectName(QStringLiteral("Image1"));
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // Its whole area is painted (or left to the pane's background where there is no picture).
    setAttribute(Qt::WA_OpaquePaintEvent, false);
}

void PictureView::setPicture(const QPixmap &pixmap, const QSize &pictureSize) {
    m_pictureSize = pictureSize.isEmpty() ? pixmap.size() : pictureSize;
    setPixmap(pixmap);
    resize(pixmap.size());
    update();
}

void PictureView::clearPicture() {
    clear();
    m_pictureSize = {};
    resize(0, 0);
}

void PictureView::setZoom(double zoom) {
    QSize size = ZoomGeometry::shownSize(m_pictureSize, zoom);
    // The decoded pixels themselves when they are that size but for rounding: scaling them by
    // a fraction of a pixel would only blur them.
    const QSize own = pixmap().size();
    if (std::abs(own.width() - size.width()) <= 1 && std::abs(own.height() - size.height()) <= 1)
        size = own;
    showAt(size);
}

void PictureView::showAt(const QSize &size) {
    if (size != this->size())
        resize(size);
    update();
}

double PictureView::zoom() const {
    return m_pictureSize.width() > 0 ? double(width()) / m_pictureSize.width() : 1.0;
}

void PictureView::paintEvent(QPaintEvent *event) {
    const QPixmap picture = pixmap();
    if (picture.isNull() || width() <= 0 || height() <= 0)
        return;
    QPainter painter(this);
    const QRect exposed = event->rect() & rect();
    if (picture.size() == size()) {
        painter.drawPixmap(exposed.topLeft(), picture, exposed);
        return;
    }
    // Only the part in view is scaled: a picture zoomed in is far larger than the pane.
    const double sx = double(picture.width()) / width();
    const double sy = double(picture.height()) / height();
    const QRectF source(exposed.x() * sx, exposed.y() * sy, exposed.width() * sx,
                        exposed.height() * sy);
    // The picture's own pixels enlarged stay sharp squares (what checking focus needs); a
    // picture decoded reduced, or shown smaller than its pixels, is smoothed.
    const bool ownPixelsEnlarged = picture.size() == m_pictureSize && width() > picture.width();
    painter.setRenderHint(QPainter::SmoothPixmapTransform, !ownPixelsEnlarged);
    painter.drawPixmap(QRectF(exposed), picture, source);
}

} // namespace velmora
