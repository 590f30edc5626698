#pragma once

#include <QColor>
#include <QImage>
#include <QPainter>

#include <cstdlib>

namespace velmora::test {

// Four quadrants of clear colours (red, green / blue, yellow): easy to check after scaling,
// lossy coding and turning.
inline QImage quadrantPicture(int width, int height, QImage::Format format = QImage::Format_RGB32) {
    QImage image(width, height, format);
    QPainter p(&image);
    const int w2 = width / 2, h2 = height / 2;
    p.fillRect(0, 0, w2, h2, QColor(255, 0, 0));
    p.fillRect(w2, 0, width - w2, h2, QColor(0, 255, 0));
    p.fillRect(0, h2, w2, height - h2, QColor(0, 0, 255));
    p.fillRect(w2, h2, width - w2, height - h2, QColor(255, 255, 0));
    return image;
}

// Each channel within `tolerance` of the other colour's.
inline bool nearColour(QRgb a, QRgb b, int tolerance) {
    return std::abs(qRed(a) - qRed(b)) <= tolerance &&
           std::abs(qGreen(a) - qGreen(b)) <= tolerance &&
           std::abs(qBlue(a) - qBlue(b)) <= tolerance;
}

} // namespace velmora::test
