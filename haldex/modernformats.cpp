// What the HEIF and JPEG XL decoders share: telling the formats apart by their bytes, Exif
// orientation, the HEIF box scan for rotation properties and the conversion to sRGB.

#include "haldex/modernformats.h"

#include <QColorSpace>
#include <QTransform>

#include <jxl/decode.h>
#include <libheif/heif.h>

#include <cstring>

namespace haldex {

namespace {

std::uint32_t bigU32(const std::uint8_t *p) {
    return (std::uint32_t(p[0]) << 24) | (std::uint32_t(p[1]) << 16) | (std::uint32_t(p[2]) << 8) |
           std::uint32_t(p[3]);
}

} // namespace

ModernKind sniffModern(const std::uint8_t *head, std::size_t size) {
    if (!head || size < 2)
        return ModernKind::None;
    const JxlSignature jxl = JxlSignatureCheck(head, size);
    if (jxl == JXL_SIG_CODESTREAM || jxl == JXL_SIG_CONTAINER)
        return ModernKind::Jxl;
    // An ISO base media file whose brands say HEIF or AVIF; libheif knows every brand.
    if (size >= 12 && std::memcmp(head + 4, "ftyp", 4) == 0) {
        const heif_filetype_result heif =
            heif_check_filetype(head, int(std::min<std::size_t>(size, 4096)));
        if (heif == heif_filetype_yes_supported || heif == heif_filetype_yes_unsupported)
            return ModernKind::Heif;
    }
    return ModernKind::None;
}

QSize reducedSize(const QSize &full, const QSize &box) {
    if (box.width() <= 0 || box.height() <= 0 ||
        (full.width() <= box.width() && full.height() <= box.height()))
        return full;
    QSize s = full.scaled(box, Qt::KeepAspectRatio);
    return s.expandedTo(QSize(1, 1));
}

int exifOrientation(const std::uint8_t *data, std::size_t size) {
    if (!data)
        return 1;
    if (size >= 6 && std::memcmp(data, "Exif\0\0", 6) == 0) {
        data += 6;
        size -= 6;
    }
    if (size < 8)
        return 1;
    const bool little = data[0] == 'I' && data[1] == 'I';
    if (!little && !(data[0] == 'M' && data[1] == 'M'))
        return 1;
    auto u16 = [&](std::size_t at) {
        return little ? std::uint16_t(data[at] | (data[at + 1] << 8))
                      : std::uint16_t((data[at] << 8) | data[at + 1]);
    };
    auto u32 = [&](std::size_t at) {
        return little ? std::uint32_t(u16(at)) | (std::uint32_t(u16(at + 2)) << 16)
                      : (std::uint32_t(u16(at)) << 16) | std::uint32_t(u16(at + 2));
    };
    if (u16(2) != 42)
        return 1;
    const std::uint64_t ifd = u32(4);
    if (ifd + 2 > size)
        return 1;
    const unsigned entries = u16(std::size_t(ifd));
    for (unsigned i = 0; i < entries; ++i) {
        const std::uint64_t at = ifd + 2 + 12ull * i;
        if (at + 12 > size)
            break;
        if (u16(std::size_t(at)) == 0x0112 && u16(std::size_t(at) + 2) == 3) {
            const int value = u16(std::size_t(at) + 8);
            return value >= 1 && value <= 8 ? value : 1;
        }
    }
    return 1;
}

QImage applyExifOrientation(const QImage &image, int orientation) {
    const QTransform quarter = QTransform().rotate(90);
    switch (orientation) {
    case 2:
        return image.mirrored(true, false);
    case 3:
        return image.mirrored(true, true);
    case 4:
        return image.mirrored(false, true);
    case 5: // the rows become the columns
        return image.mirrored(false, true).transformed(quarter);
    case 6:
        return image.transformed(quarter);
    case 7:
        return image.mirrored(true, false).transformed(quarter);
    case 8:
        return image.transformed(QTransform().rotate(270));
    default:
        return image;
    }
}

bool heifHasTransformProperties(const std::uint8_t *data, std::size_t size) {
    // Walks meta > iprp > ipco and looks at the properties' types. Every length is checked
    // against its parent, so a damaged file ends the walk.
    struct Range {
        std::size_t begin, end;
    };
    auto find = [data](Range in, const char *type, std::size_t skip) -> std::optional<Range> {
        std::size_t at = in.begin;
        while (at + 8 <= in.end) {
            std::uint64_t length = bigU32(data + at);
            std::size_t header = 8;
            if (length == 1) {
                if (at + 16 > in.end)
                    return std::nullopt;
                length = (std::uint64_t(bigU32(data + at + 8)) << 32) | bigU32(data + at + 12);
                header = 16;
            } else if (length == 0) {
                length = in.end - at;
            }
            if (length < header || length > in.end - at)
                return std::nullopt;
            if (std::memcmp(data + at + 4, type, 4) == 0) {
                if (header + skip > length)
                    return std::nullopt;
                return Range{at + header + skip, at + std::size_t(length)};
            }
            at += std::size_t(length);
        }
        return std::nullopt;
    };
    if (!data)
        return false;
    const auto meta = find(Range{0, size}, "meta", 4); // a full box: version and flags
    const auto iprp = meta ? find(*meta, "iprp", 0) : std::nullopt;
    const auto ipco = iprp ? find(*iprp, "ipco", 0) : std::nullopt;
    return ipco && (find(*ipco, "irot", 0) || find(*ipco, "imir", 0));
}

void convertToSrgb(QImage &image, const QColorSpace &space) {
    if (image.isNull() || !space.isValid() || space == QColorSpace(QColorSpace::SRgb))
        return;
    // An RGB profile on grey pixels (a file that says so): the conversion works on colours.
    switch (image.format()) {
    case QImage::Format_Grayscale8:
    case QImage::Format_Grayscale16:
    case QImage::Format_Mono:
    case QImage::Format_MonoLSB:
        image = image.convertToFormat(QImage::Format_RGB32);
        break;
    default:
        break;
    }
    image.setColorSpace(space);
    image.convertToColorSpace(QColorSpace::SRgb);
}

} // namespace haldex
