// What the HEIF and JPEG XL decoders share: telling the formats apart by their bytes, Exif
// orientation, the HEIF box scan for rotation properties and the conversion to sRGB.

#include "haldex/modernformats.h"

#include <QColorSpace>
#include <QTransform>

#include <jxl/decode.h>
#include <libheif/heif.h>

#include <cstring>
#include <map>
#include <vector>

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

namespace {

// A bounded reader over one box's contents: every read past its end sets `bad` and gives 0.
class BoxReader {
public:
    BoxReader(const std::uint8_t *data, std::size_t begin, std::size_t end)
        : m_data(data), m_at(begin), m_end(end) {}
    std::uint64_t read(unsigned bytes) {
        if (bytes > 8 || bytes > m_end - m_at) {
            bad = true;
            m_at = m_end;
            return 0;
        }
        std::uint64_t value = 0;
        for (unsigned i = 0; i < bytes; ++i)
            value = (value << 8) | m_data[m_at++];
        return value;
    }
    std::size_t at() const { return m_at; }
    bool bad = false;

private:
    const std::uint8_t *m_data;
    std::size_t m_at, m_end;
};

struct BoxRange {
    std::size_t begin, end; // the contents, after the header
    char type[4];
};

// The boxes directly inside [begin, end); a length that does not fit its parent ends the list.
std::vector<BoxRange> childBoxes(const std::uint8_t *data, std::size_t begin, std::size_t end) {
    std::vector<BoxRange> boxes;
    std::size_t at = begin;
    while (at + 8 <= end) {
        std::uint64_t length = bigU32(data + at);
        std::size_t header = 8;
        if (length == 1) {
            if (at + 16 > end)
                break;
            length = (std::uint64_t(bigU32(data + at + 8)) << 32) | bigU32(data + at + 12);
            header = 16;
        } else if (length == 0) {
            length = end - at;
        }
        if (length < header || length > end - at)
            break;
        BoxRange box{at + header, at + std::size_t(length), {}};
        std::memcpy(box.type, data + at + 4, 4);
        boxes.push_back(box);
        at += std::size_t(length);
    }
    return boxes;
}

const BoxRange *findBox(const std::vector<BoxRange> &boxes, const char *type) {
    for (const BoxRange &box : boxes)
        if (std::memcmp(box.type, type, 4) == 0)
            return &box;
    return nullptr;
}

struct Extent {
    std::uint64_t offset, length;
};
struct ItemLocation {
    unsigned method = 0; // 0 file offset, 1 inside 'idat'
    std::uint64_t base = 0;
    std::vector<Extent> extents;
};

// The first `want` bytes of an item's data (fewer when it is shorter), gathered over its
// extents; nullopt when an extent lies outside the file or uses another construction.
std::optional<std::vector<std::uint8_t>> itemBytes(const std::uint8_t *data, std::size_t size,
                                                   const ItemLocation &location,
                                                   const BoxRange *idat, std::size_t want) {
    std::vector<std::uint8_t> bytes;
    std::uint64_t areaBegin = 0, areaSize = size;
    if (location.method == 1) {
        if (!idat)
            return std::nullopt;
        areaBegin = idat->begin;
        areaSize = idat->end - idat->begin;
    } else if (location.method != 0) {
        return std::nullopt;
    }
    for (const Extent &extent : location.extents) {
        if (bytes.size() >= want)
            break;
        const std::uint64_t start = location.base + extent.offset;
        // A length of 0 runs to the end of the area.
        const std::uint64_t length =
            extent.length ? extent.length : areaSize - std::min(start, areaSize);
        if (start < location.base || start > areaSize || length > areaSize - start)
            return std::nullopt;
        const std::uint64_t take = std::min<std::uint64_t>(length, want - bytes.size());
        const std::uint8_t *from = data + areaBegin + start;
        bytes.insert(bytes.end(), from, from + take);
    }
    return bytes;
}

} // namespace

std::optional<QSize> heifLargestDeclaredSize(const std::uint8_t *data, std::size_t size) {
    if (!data)
        return std::nullopt;
    const std::vector<BoxRange> top = childBoxes(data, 0, size);
    const BoxRange *meta = findBox(top, "meta");
    if (!meta || meta->end - meta->begin < 4)
        return QSize();
    const std::vector<BoxRange> inMeta = childBoxes(data, meta->begin + 4, meta->end);

    QSize largest;
    auto consider = [&largest](std::uint64_t w, std::uint64_t h) {
        const std::uint64_t cw = std::min<std::uint64_t>(w, INT32_MAX);
        const std::uint64_t ch = std::min<std::uint64_t>(h, INT32_MAX);
        if (!largest.isValid() ||
            cw * ch > std::uint64_t(largest.width()) * std::uint64_t(largest.height()))
            largest = QSize(int(cw), int(ch));
    };

    // Every 'ispe' property, whichever item it belongs to.
    const BoxRange *iprp = findBox(inMeta, "iprp");
    const std::vector<BoxRange> inIprp =
        iprp ? childBoxes(data, iprp->begin, iprp->end) : std::vector<BoxRange>();
    if (const BoxRange *ipco = findBox(inIprp, "ipco"))
        for (const BoxRange &property : childBoxes(data, ipco->begin, ipco->end)) {
            if (std::memcmp(property.type, "ispe", 4) != 0)
                continue;
            BoxReader r(data, property.begin, property.end);
            r.read(4); // version and flags
            const std::uint64_t w = r.read(4), h = r.read(4);
            if (!r.bad)
                consider(w, h);
        }

    // The grid and overlay items, by their type in 'iinf'.
    std::map<std::uint32_t, bool> derived; // item id -> a grid (else an overlay)
    if (const BoxRange *iinf = findBox(inMeta, "iinf")) {
        BoxReader r(data, iinf->begin, iinf->end);
        const unsigned version = unsigned(r.read(1));
        r.read(3);
        r.read(version == 0 ? 2 : 4); // the entry count: the boxes that follow say it too
        for (const BoxRange &infe : childBoxes(data, r.at(), iinf->end)) {
            if (std::memcmp(infe.type, "infe", 4) != 0)
                continue;
            BoxReader e(data, infe.begin, infe.end);
            const unsigned v = unsigned(e.read(1));
            e.read(3);
            if (v < 2)
                continue; // no item type before version 2
            const auto id = std::uint32_t(e.read(v == 2 ? 2 : 4));
            e.read(2); // protection index
            const std::uint64_t type = e.read(4);
            if (e.bad)
                continue;
            if (type == 0x67726964) // 'grid'
                derived[id] = true;
            else if (type == 0x696F766C) // 'iovl'
                derived[id] = false;
        }
    }
    if (derived.empty())
        return largest;

    // Where their descriptions lie.
    std::map<std::uint32_t, ItemLocation> locations;
    if (const BoxRange *iloc = findBox(inMeta, "iloc")) {
        BoxReader r(data, iloc->begin, iloc->end);
        const unsigned version = unsigned(r.read(1));
        r.read(3);
        const unsigned sizes = unsigned(r.read(2));
        const unsigned offsetSize = sizes >> 12, lengthSize = (sizes >> 8) & 0xF,
                       baseSize = (sizes >> 4) & 0xF;
        const unsigned indexSize = version == 1 || version == 2 ? sizes & 0xF : 0;
        const std::uint64_t count = r.read(version < 2 ? 2 : 4);
        for (std::uint64_t i = 0; i < count && !r.bad; ++i) {
            ItemLocation location;
            const auto id = std::uint32_t(r.read(version < 2 ? 2 : 4));
            if (version == 1 || version == 2)
                location.method = unsigned(r.read(2)) & 0xF;
            r.read(2); // data reference index
            location.base = r.read(baseSize);
            const std::uint64_t extents = r.read(2);
            for (std::uint64_t x = 0; x < extents && !r.bad; ++x) {
                r.read(indexSize);
                const std::uint64_t offset = r.read(offsetSize);
                const std::uint64_t length = r.read(lengthSize);
                location.extents.push_back(Extent{offset, length});
            }
            if (!r.bad)
                locations[id] = std::move(location);
        }
    }
    const BoxRange *idat = findBox(inMeta, "idat");
    for (const auto &[id, grid] : derived) {
        const auto where = locations.find(id);
        if (where == locations.end())
            return std::nullopt;
        const std::optional<std::vector<std::uint8_t>> bytes =
            itemBytes(data, size, where->second, idat, 18);
        if (!bytes)
            return std::nullopt;
        // grid: version, flags, rows - 1, columns - 1, then the canvas; overlay: version,
        // flags, four 16-bit fill values, then the canvas. Bit 0 of the flags: 32-bit fields.
        const std::size_t at = grid ? 4 : 10;
        if (bytes->size() < 2)
            return std::nullopt;
        const unsigned field = ((*bytes)[1] & 1) ? 4 : 2;
        if (bytes->size() < at + std::size_t{2} * field)
            return std::nullopt;
        BoxReader r(bytes->data(), at, bytes->size());
        const std::uint64_t w = r.read(field), h = r.read(field);
        consider(w, h);
    }
    return largest;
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
