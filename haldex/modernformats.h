#pragma once

// Pictures that Qt's plug-ins do not read: HEIF/HEIC and AVIF (both through libheif) and
// JPEG XL (libjxl). The file's first bytes decide which decoder reads it, never its name, as
// for every other format of the component.
//
// Each decoder works on the whole file in memory and on its own decoder objects, so several
// threads may decode at once. Pictures come back as 8-bit sRGB, turned and mirrored the way
// they are meant to be viewed, with any transparency still in the alpha channel (the bitmap
// writer puts it on white).

#include <QColorSpace>
#include <QImage>
#include <QSize>

#include <cstddef>
#include <cstdint>
#include <optional>

namespace haldex {

enum class ModernKind { None, Heif, Jxl };

// The kind of picture these bytes start with; None leaves the file to Qt's readers.
ModernKind sniffModern(const std::uint8_t *head, std::size_t size);

struct DecodeRequest {
    QSize box;                   // the display area; empty when no reduction is asked
    bool fit = false;            // reduce into box: a smaller source is enough
    std::uint64_t byteLimit = 0; // the most a decoded picture may take as 32-bit pixels
};

struct DecodedPicture {
    QImage image; // at least the reduced size when fit was asked, else the full picture
    QSize own;    // the whole picture's size as it is viewed
};

std::optional<DecodedPicture> decodeHeif(const std::uint8_t *data, std::size_t size,
                                         const DecodeRequest &request);
std::optional<DecodedPicture> decodeJxl(const std::uint8_t *data, std::size_t size,
                                        const DecodeRequest &request);

// Shared by the decoders (and their tests).

// The size a picture of size full takes when reduced into box, keeping its aspect ratio and
// never enlarging it; full itself when it already fits or the box is empty.
QSize reducedSize(const QSize &full, const QSize &box);

// The orientation value (1-8) of a TIFF/Exif block's first directory; 1 when there is none.
// An Exif block may start with "Exif\0\0" before the TIFF header.
int exifOrientation(const std::uint8_t *data, std::size_t size);

// The picture turned and mirrored as an Exif orientation value says it is to be viewed.
QImage applyExifOrientation(const QImage &image, int orientation);

// Whether an ISO base media file declares rotation or mirroring properties ('irot', 'imir')
// for its items: then those turn the picture and an Exif orientation is only a record.
bool heifHasTransformProperties(const std::uint8_t *data, std::size_t size);

// The picture, whose pixels are in the given colour space, converted to sRGB in place (grey
// pixels become RGB32 first); left as it is where the space is sRGB already or not one Qt can
// convert from (an invalid one).
void convertToSrgb(QImage &image, const QColorSpace &space);

} // namespace haldex
