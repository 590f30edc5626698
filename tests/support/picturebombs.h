#pragma once

// Tiny files that declare huge pictures ("decompression bombs"), written byte by byte: what an
// attacker or a damaged download hands the image component.

#include <QByteArray>

namespace velmora::test {

// A lossless WebP (VP8L) of 38 bytes whose header says width x height (each at most 16384);
// its pixel data is missing.
QByteArray webpLosslessHeader(int width, int height);

// An extended WebP (VP8X) whose canvas is width x height (each at most 2^24), with a tiny
// lossless picture inside.
QByteArray webpExtendedHeader(int width, int height);

// A HEIF file whose primary item is a grid of one 64 x 64 tile: its size property ('ispe')
// says ispeWidth x ispeHeight, its grid description a canvas of canvasWidth x canvasHeight
// (32-bit fields when either passes 65535). The tile's coded data is not a real picture.
QByteArray heifGrid(quint32 canvasWidth, quint32 canvasHeight, quint32 ispeWidth = 64,
                    quint32 ispeHeight = 64);

} // namespace velmora::test
