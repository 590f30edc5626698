#pragma once

#include <QRect>
#include <QSize>

namespace velmora {

// The main window's outer rectangle (frame included) on a first start, when nothing is
// stored: about two thirds of the screen's available area, never smaller than the designed
// size unless the screen itself is smaller, centred on that area.
QRect firstStartFrame(const QRect &available, const QSize &designed);

} // namespace velmora
