#pragma once

// JPEG pictures reduced into a box by libjpeg's own DCT scaling: the decoder works out only
// 1/2, 1/4 or 1/8 of each side, which costs a fraction of a full decode, and the result is then
// scaled smoothly to the box. A 24-megapixel photograph shown in a preview pane is decoded at a
// quarter of its sides instead of whole.
//
// Only pictures that need a reduction come here, and only those in colour or grey; everything
// else (a full-size load, CMYK) is left to Qt's reader, and so is a file libjpeg gives up on,
// so a damaged file fails or shows as it always did.

#include "haldex/modernformats.h"

#include <QSize>

#include <cstdint>
#include <optional>

namespace haldex {

// The largest libjpeg scale denominator (1, 2, 4 or 8) at which a picture stored at `stored`
// still covers `target` on both sides; libjpeg rounds each reduced side up. 1 for an empty
// target or one larger than the picture.
int jpegScaleDenominator(const QSize &stored, const QSize &target);

// Whether these bytes start a JPEG file (the start-of-image marker and another marker).
bool looksLikeJpeg(const std::uint8_t *head, std::size_t size);

struct JpegDecode {
    enum class Outcome {
        Decoded,  // picture holds the reduced picture
        LeftToQt, // not for this decoder: a full-size load, CMYK, or libjpeg failed
        TooLarge, // the declared size is past the picture limit or the whole budget
    };
    Outcome outcome = Outcome::LeftToQt;
    DecodedPicture picture; // own: the picture's size as it is viewed
    QSize declared;         // as viewed; set when the header was read (also when refused)
    bool ranOut = false;    // the decoder asked for bytes past the file's end: it was cut short
    int denominator = 1;    // the DCT scaling used
};

// Reads the JPEG file open on `fd` (from its start, by pread, so the descriptor's position
// does not matter) reduced into request.box, turned as its Exif orientation says and
// converted from its embedded ICC profile to sRGB. The reserved memory comes from
// request.budget and stays with the returned picture.
JpegDecode decodeJpegReduced(int fd, const DecodeRequest &request);

} // namespace haldex
