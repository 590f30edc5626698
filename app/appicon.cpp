#include "app/appicon.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace velmora {

namespace {

QPixmap drawIcon(int size) {
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(size / 32.0, size / 32.0);
    // A picture: sky, sun and a hill in a frame.
    p.setPen(QPen(QColor(60, 60, 80), 1.5));
    p.setBrush(QColor(150, 200, 240));
    p.drawRoundedRect(QRectF(2, 4, 22, 18), 2, 2);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(250, 210, 60));
    p.drawEllipse(QPointF(17, 9), 3, 3);
    QPainterPath hill;
    hill.moveTo(3, 21);
    hill.quadTo(10, 11, 23, 21);
    hill.closeSubpath();
    p.setBrush(QColor(80, 160, 90));
    p.drawPath(hill);
    // The arrow into a folder.
    p.setBrush(QColor(230, 150, 40));
    p.drawRect(QRectF(14, 22, 16, 8));
    p.setBrush(QColor(200, 60, 40));
    QPainterPath arrow;
    arrow.moveTo(22, 12);
    arrow.lineTo(28, 18);
    arrow.lineTo(24, 18);
    arrow.lineTo(24, 24);
    arrow.lineTo(20, 24);
    arrow.lineTo(20, 18);
    arrow.lineTo(16, 18);
    arrow.closeSubpath();
    p.drawPath(arrow);
    return pixmap;
}

} // namespace

QIcon applicationIcon() {
    static const QIcon icon = [] {
        QIcon i;
        for (int size : {16, 32, 48, 64})
            i.addPixmap(drawIcon(size));
        return i;
    }();
    return icon;
}

} // namespace velmora
