#pragma once

// Windows bitmap files in memory, shared by the component (which hands pictures out as BMP
// files) and the program's binding (which turns them back into QImages). Header-only so both
// sides compile the same layout without sharing a library.
//
// Files written here are 32-bit BI_RGB (blue, green, red, unused) or 8-bit with a palette,
// rows bottom-up and 4-byte padded. The unused fourth byte of a 32-bit pixel is left as
// QImage keeps it (0xFF): readers of BI_RGB ignore it, and clearing it would cost a pass
// over every pixel of a large picture. The pixel array starts on a 16-byte boundary of the file
// (bfOffBits leaves a gap after the headers, which the format allows): a block from the task
// allocator is 16-byte aligned, so the reader can wrap the pixels in a QImage without copying.

#include <QColor>
#include <QImage>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <vector>

namespace haldex::bmp {

constexpr std::uint32_t kFileHeaderSize = 14;
constexpr std::uint32_t kInfoHeaderSize = 40;
constexpr std::uint32_t kPixelAlignment = 16;

struct Layout {
    int width = 0;
    int height = 0;
    int bitCount = 0; // 8 or 32
    int paletteEntries = 0;
    std::uint32_t stride = 0;
    std::uint32_t offBits = 0;
    std::uint32_t fileSize = 0;
};

inline void putU16(std::uint8_t *p, std::uint16_t v) {
    p[0] = std::uint8_t(v);
    p[1] = std::uint8_t(v >> 8);
}
inline void putU32(std::uint8_t *p, std::uint32_t v) {
    for (int i = 0; i < 4; ++i)
        p[i] = std::uint8_t(v >> (8 * i));
}
inline std::uint16_t getU16(const std::uint8_t *p) {
    return std::uint16_t(p[0] | (p[1] << 8));
}
inline std::uint32_t getU32(const std::uint8_t *p) {
    return std::uint32_t(p[0]) | (std::uint32_t(p[1]) << 8) | (std::uint32_t(p[2]) << 16) |
           (std::uint32_t(p[3]) << 24);
}

// The layout of a picture of this size, or nothing when it cannot be one BMP file
// (the file size field is 32 bits).
inline std::optional<Layout> plan(int width, int height, int bitCount, int paletteEntries = 0) {
    if (width <= 0 || height <= 0 || (bitCount != 8 && bitCount != 32))
        return std::nullopt;
    Layout l;
    l.width = width;
    l.height = height;
    l.bitCount = bitCount;
    l.paletteEntries = bitCount == 8 ? std::clamp(paletteEntries, 1, 256) : 0;
    const std::uint64_t stride = (std::uint64_t(width) * std::uint64_t(bitCount) + 31) / 32 * 4;
    std::uint64_t off = kFileHeaderSize + kInfoHeaderSize + 4ull * std::uint64_t(l.paletteEntries);
    off = (off + kPixelAlignment - 1) / kPixelAlignment * kPixelAlignment;
    const std::uint64_t size = off + stride * std::uint64_t(height);
    if (size > 0xFFFFFFFFull)
        return std::nullopt;
    l.stride = std::uint32_t(stride);
    l.offBits = std::uint32_t(off);
    l.fileSize = std::uint32_t(size);
    return l;
}

// Writes the two headers and zeroes the gap up to the pixels; the palette is the caller's.
inline void writeHeaders(std::uint8_t *file, const Layout &l) {
    std::memset(file, 0, l.offBits);
    file[0] = 'B';
    file[1] = 'M';
    putU32(file + 2, l.fileSize);
    putU32(file + 10, l.offBits);
    std::uint8_t *info = file + kFileHeaderSize;
    putU32(info + 0, kInfoHeaderSize);
    putU32(info + 4, std::uint32_t(l.width));
    putU32(info + 8, std::uint32_t(l.height)); // positive: bottom-up rows
    putU16(info + 12, 1);
    putU16(info + 14, std::uint16_t(l.bitCount));
    putU32(info + 16, 0); // BI_RGB
    putU32(info + 20, l.stride * std::uint32_t(l.height));
    putU32(info + 24, 2835); // 72 dpi
    putU32(info + 28, 2835);
    putU32(info + 32, std::uint32_t(l.paletteEntries));
    putU32(info + 36, 0);
}

// Reverses the order of the rows in place: top-down pixels become bottom-up and back.
inline void flipRows(std::uint8_t *pixels, std::size_t stride, int height) {
    if (height < 2 || stride == 0)
        return;
    constexpr std::size_t kChunk = 4096;
    std::uint8_t tmp[kChunk];
    std::uint8_t *top = pixels;
    std::uint8_t *bottom = pixels + stride * std::size_t(height - 1);
    while (top < bottom) {
        for (std::size_t done = 0; done < stride; done += kChunk) {
            const std::size_t n = std::min(kChunk, stride - done);
            std::memcpy(tmp, top + done, n);
            std::memcpy(top + done, bottom + done, n);
            std::memcpy(bottom + done, tmp, n);
        }
        top += stride;
        bottom -= stride;
    }
}

// White under transparent pixels: a bitmap file has no alpha, and a preview on white
// shows the picture as a browser would.
inline QImage flattenOnWhite(const QImage &image) {
    QImage pm = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < pm.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(pm.scanLine(y));
        for (int x = 0; x < pm.width(); ++x) {
            const QRgb p = line[x];
            const unsigned cover = 255u - qAlpha(p); // over white: c = c_premultiplied + (255 - a)
            line[x] = qRgb(int(qRed(p) + cover), int(qGreen(p) + cover), int(qBlue(p) + cover));
        }
    }
    pm.reinterpretAsFormat(QImage::Format_RGB32);
    return pm;
}

// The picture in one of the two formats a file is written from: Indexed8 (palette) or RGB32.
inline QImage normalize(const QImage &image) {
    switch (image.format()) {
    case QImage::Format_RGB32:
        return image;
    case QImage::Format_Indexed8: {
        QList<QRgb> table = image.colorTable();
        bool alpha = false;
        for (QRgb &c : table) {
            if (qAlpha(c) != 255) {
                alpha = true;
                const int a = qAlpha(c), cover = 255 - a;
                c = qRgb((qRed(c) * a + 127) / 255 + cover, (qGreen(c) * a + 127) / 255 + cover,
                         (qBlue(c) * a + 127) / 255 + cover);
            }
        }
        if (table.isEmpty() || table.size() > 256)
            return image.convertToFormat(QImage::Format_RGB32);
        if (!alpha)
            return image;
        QImage copy = image;
        copy.setColorTable(table);
        return copy;
    }
    case QImage::Format_Grayscale8:
    case QImage::Format_Mono:
    case QImage::Format_MonoLSB:
        return image.convertToFormat(QImage::Format_Indexed8);
    default:
        return image.hasAlphaChannel() ? flattenOnWhite(image)
                                       : image.convertToFormat(QImage::Format_RGB32);
    }
}

// The layout for a normalised picture.
inline std::optional<Layout> planFor(const QImage &normalized) {
    if (normalized.format() == QImage::Format_Indexed8) {
        const int entries = normalized.colorCount() > 0 ? normalized.colorCount() : 256;
        return plan(normalized.width(), normalized.height(), 8, entries);
    }
    return plan(normalized.width(), normalized.height(), 32);
}

// Writes a whole file for a normalised picture into file (l.fileSize bytes).
inline void write(std::uint8_t *file, const Layout &l, const QImage &normalized) {
    writeHeaders(file, l);
    if (l.bitCount == 8) {
        std::uint8_t *pal = file + kFileHeaderSize + kInfoHeaderSize;
        const QList<QRgb> table = normalized.colorTable();
        for (int i = 0; i < l.paletteEntries; ++i) {
            const QRgb c = i < table.size() ? table[i] : qRgb(i, i, i);
            pal[4 * i + 0] = std::uint8_t(qBlue(c));
            pal[4 * i + 1] = std::uint8_t(qGreen(c));
            pal[4 * i + 2] = std::uint8_t(qRed(c));
            pal[4 * i + 3] = 0;
        }
    }
    const std::size_t rowBytes = std::size_t(l.width) * std::size_t(l.bitCount / 8);
    for (int y = 0; y < l.height; ++y) {
        std::uint8_t *dst = file + l.offBits + std::size_t(l.height - 1 - y) * l.stride;
        std::memcpy(dst, normalized.constScanLine(y), rowBytes);
        std::memset(dst + rowBytes, 0, l.stride - rowBytes);
    }
}

// What a reader needs to know about a BMP file's pixels.
struct View {
    int width = 0;
    int height = 0; // always positive
    bool bottomUp = true;
    int bitCount = 0;
    std::uint32_t compression = 0;
    std::uint32_t offBits = 0;
    std::uint32_t stride = 0;
    std::vector<QRgb> palette; // for 8-bit files
};

// Checks the headers of an uncompressed 8-, 24- or 32-bit file and that its pixels lie inside
// the given length. A well-formed file of another kind (other depths, RLE, bit fields) sets
// *otherKind and is left to a general reader; a damaged one gives nothing.
inline std::optional<View> parse(const std::uint8_t *file, std::size_t length,
                                 bool *otherKind = nullptr) {
    if (otherKind)
        *otherKind = false;
    if (!file || length < kFileHeaderSize + kInfoHeaderSize || file[0] != 'B' || file[1] != 'M')
        return std::nullopt;
    const std::uint8_t *info = file + kFileHeaderSize;
    const std::uint32_t infoSize = getU32(info);
    if (infoSize < kInfoHeaderSize || infoSize > length - kFileHeaderSize)
        return std::nullopt;
    View v;
    const auto width = std::int32_t(getU32(info + 4));
    const auto height = std::int32_t(getU32(info + 8));
    v.bitCount = getU16(info + 14);
    v.compression = getU32(info + 16);
    v.offBits = getU32(file + 10);
    if (width <= 0 || height == 0 || height == INT32_MIN || getU16(info + 12) != 1 ||
        width > (1 << 20) || std::abs(height) > (1 << 20))
        return std::nullopt;
    if (v.compression != 0 || (v.bitCount != 8 && v.bitCount != 24 && v.bitCount != 32)) {
        if (otherKind)
            *otherKind = true;
        return std::nullopt;
    }
    v.width = width;
    v.height = height < 0 ? -height : height;
    v.bottomUp = height > 0;
    const std::uint64_t stride = (std::uint64_t(width) * std::uint64_t(v.bitCount) + 31) / 32 * 4;
    v.stride = std::uint32_t(stride);
    const std::uint64_t paletteStart = kFileHeaderSize + std::uint64_t(infoSize);
    if (v.bitCount == 8) {
        std::uint32_t used = getU32(info + 32);
        if (used == 0 || used > 256)
            used = 256;
        if (paletteStart + 4ull * used > length)
            return std::nullopt;
        v.palette.resize(256, qRgb(0, 0, 0));
        for (std::uint32_t i = 0; i < used; ++i) {
            const std::uint8_t *p = file + paletteStart + std::size_t{4} * i;
            v.palette[i] = qRgb(p[2], p[1], p[0]);
        }
    }
    if (v.offBits < paletteStart ||
        std::uint64_t(v.offBits) + stride * std::uint64_t(v.height) > length)
        return std::nullopt;
    return v;
}

} // namespace haldex::bmp
