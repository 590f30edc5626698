#pragma once

#include <QIcon>

namespace velmora {

// The application icon, drawn once: a framed picture with a sorting arrow.
QIcon applicationIcon();

} // namespace velmora
