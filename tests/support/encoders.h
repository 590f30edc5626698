#pragma once

// Debian's command-line encoders of the formats the image component reads with its own
// decoders: heif-enc (libheif-examples), avifenc (libavif-bin) and cjxl (libjxl-tools), which
// scripts/setup.sh --tests installs. Tests make their HEIF, AVIF and JPEG XL files with them.

#include <QString>
#include <QStringList>

namespace velmora::test {

enum class Encoder { Heif, Avif, Jxl };

// Encodes source (a PNG or JPEG file) into out with the encoder's own options added; an empty
// text on success, else what went wrong (a missing encoder names its Debian package).
QString encodePicture(Encoder encoder, const QString &source, const QString &out,
                      const QStringList &options = {});

} // namespace velmora::test
