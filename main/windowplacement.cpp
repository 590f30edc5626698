/*
 * Computes a first-start window frame centred in the available area, each side two thirds of the
 * room, raised to the designed length but capped by the room.
 */
#include "main/windowplacement.h"

#include <algorithm>

namespace velmora {

QRect firstStartFrame(const QRect &available, const QSize &designed) {
    const auto side = [](int room, int least) {
        // Two thirds rounded to nearest: room 1000 gives 2001 / 3 = 667; with least 800 the side
        // becomes 800.
        const int share = (room * 2 + 1) / 3;
        return std::min(room, std::max(share, least));
    };
    const QSize size(side(available.width(), designed.width()),
                     side(available.height(), designed.height()));
    return QRect(QPoint(available.left() + (available.width() - size.width()) / 2,
                        available.top() + (available.height() - size.height()) / 2),
                 size);
}

} // namespace velmora
