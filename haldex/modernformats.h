#pragma once

// Pictures that Qt's plug-ins do not read: HEIF/HEIC and AVIF (both through libheif) and
// JPEG XL (libjxl). The file's first bytes decide which decoder reads it, never its name, as
// for every other format of the component.
//
// Each decoder works on the whole file in memory and on its own decoder objects, so several
// threads may decode at once. Pictures come back as 8-bit sRGB, turned and mirrored the way
// they are meant to be viewed, with any transparency still in the alpha channel (the bitmap
// writer puts it on white).

#include "haldex/decodebudget.h"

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
    QSize box;        // the display area; empty when no reduction is asked
    bool fit = false; // reduce into box: a smaller source is enough
    // The most pixels any picture the file declares may have (each image, grid canvas and
    // tile): larger ones are refused before anything is allocated.
    std::uint64_t maxPixels = kMaxPicturePixels;
    // Where the decode reserves its memory before it allocates; null: nothing is reserved.
    DecodeBudget *budget = nullptr;
    // Set, when given, to the declared size of a picture refused as too large (beyond
    // maxPixels or the whole budget); left as it is otherwise.
    QSize *refusedSize = nullptr;
};

struct DecodedPicture {
    QImage image; // at least the reduced size when fit was asked, else the full picture
    QSize own;    // the whole picture's size as it is viewed
    // The memory reserved for the decode: kept by the caller until it has done with the image.
    DecodeBudget::Ticket reserved;
};

std::optional<DecodedPicture> decodeHeif(const std::uint8_t *data, std::size_t size,
                                         const DecodeRequest &request);
std::optional<DecodedPicture> decodeJxl(const std::uint8_t *data, std::size_t size,
                                        const DecodeRequest &request);

// The picture's size as it is viewed, from the file's headers alone (nothing is decoded);
// nullopt when the headers do not tell.
std::optional<QSize> heifSize(const std::uint8_t *data, std::size_t size);
std::optional<QSize> jxlSize(const std::uint8_t *data, std::size_t size);

// Bytes per pixel each decoder takes at its peak, for its reservation (see decodeCost): the
// codec's planes, the interleaved copy, the 32-bit picture and the bitmap block made of it.
constexpr std::uint64_t kHeifBytesPerPixel = 16;
constexpr std::uint64_t kJxlBytesPerPixel = 24; // libjxl works in 32-bit floats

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

// The largest picture an ISO base media (HEIF/AVIF) file declares, as libheif would allocate
// it: the 'ispe' size of every image item and the canvas of every grid ('grid') and overlay
// ('iovl') item. A grid's canvas is allocated whole whatever its own 'ispe' says. nullopt when
// a grid or overlay item's description cannot be read (libheif could not build it either);
// an empty size when the file declares none.
std::optional<QSize> heifLargestDeclaredSize(const std::uint8_t *data, std::size_t size);

// The picture, whose pixels are in the given colour space, converted to sRGB in place (grey
// pixels become RGB32 first); left as it is where the space is sRGB already or not one Qt can
// convert from (an invalid one).
void convertToSrgb(QImage &image, const QColorSpace &space);

} // namespace haldex
