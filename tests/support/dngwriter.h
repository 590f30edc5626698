#pragma once

// Small DNG files made by the tests: a TIFF whose first directory holds a tiny RGB thumbnail
// and names two sub-directories, a 16-bit colour-filter (RGGB) picture and, when asked, a
// JPEG preview. Enough for LibRaw to take it as a camera's raw picture; nothing downloaded.

#include <QByteArray>
#include <QImage>
#include <QSize>

namespace velmora::test {

struct DngSpec {
    QSize raw{160, 120}; // the colour-filter picture (even sides)
    QImage preview;      // the JPEG preview; none when null
    QSize thumbnail{64, 24};
    int orientation = 1; // the Exif orientation of the first directory (1-8)
    // The 16-bit level of each filter site: rows above this fraction of the height at
    // `bright`, the rest at `dark` (so turning shows).
    double brightRows = 0.5;
    quint16 bright = 60000, dark = 4000;
    int previewQuality = 92;
    // The size the filter picture's directory declares, when it is to lie; empty: its own.
    QSize declaredRaw;
};

// The file's bytes.
QByteArray makeDng(const DngSpec &spec);

// Where the preview's JPEG bytes start in a file makeDng made (-1 when it has none): a test
// cuts the file there or lies about them.
qsizetype dngPreviewOffset(const QByteArray &dng);

} // namespace velmora::test
