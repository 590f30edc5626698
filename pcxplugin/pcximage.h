#pragma once

// PCX decoder: turns a whole PCX file held in memory into a Windows device-independent
// bitmap (a BITMAPINFOHEADER with its palette, and a block of pixel rows). Portable C++ with
// no dependency beyond the standard library, so the same source builds into the Windows
// plug-ins and into the native library that the tests load.

#include <cstddef>
#include <cstdint>
#include <memory>

// The bitmap header as Windows lays it out: 40 bytes, little-endian, no padding.
struct PcxBitmapInfoHeader {
    std::uint32_t biSize;
    std::int32_t biWidth;
    std::int32_t biHeight;
    std::uint16_t biPlanes;
    std::uint16_t biBitCount;
    std::uint32_t biCompression;
    std::uint32_t biSizeImage;
    std::int32_t biXPelsPerMeter;
    std::int32_t biYPelsPerMeter;
    std::uint32_t biClrUsed;
    std::uint32_t biClrImportant;
};
static_assert(sizeof(PcxBitmapInfoHeader) == 40, "BITMAPINFOHEADER is 40 bytes");

// Releases a block of the decoder (memblock.h); size is the block's allocated size.
struct PcxBlockDeleter {
    std::size_t size;
    void operator()(std::uint8_t *p) const;
};

class TPCXImage {
public:
    static constexpr int HeaderSize = 128;
    static constexpr int PaletteTrailerSize = 768;
    static constexpr int InfoCapacity = 40 + 256 * 4;

    TPCXImage() = default;
    ~TPCXImage() = default;
    TPCXImage(const TPCXImage &) = delete;
    TPCXImage &operator=(const TPCXImage &) = delete;

    // Decodes the whole file (data is only read). False for anything that is not a PCX of a
    // supported layout, for sizes the 32-bit arithmetic cannot hold, and when memory runs out.
    bool Decode(const std::uint8_t *data, std::int32_t size);

    std::int32_t GetInfoSize() const { return infoSize; }
    std::int32_t GetBitsSize() const;
    void CopyInfo(void *destination) const;
    void CopyBits(void *destination) const;

    // The decoded header; null until Decode has allocated the information block.
    const PcxBitmapInfoHeader *Header() const;

    static bool IsPcxHeader(const std::uint8_t *data, std::int32_t size);

    // What a header asks for, read before anything is allocated. valid: Decode would go on to
    // allocate (a PCX whose sizes fit); supported: the product names one of the three layouts.
    struct Layout {
        bool valid = false;
        bool supported = true;
        int product = 0;
        std::int32_t w = 0; // the width rounded up to a multiple of 8
        std::int32_t height = 0;
        std::int32_t bpl = 0;
        std::int32_t infoSize = 0; // the header and the palette
        std::int32_t bitsSize = 0; // biSizeImage
    };
    static Layout ReadLayout(const std::uint8_t *data, std::int32_t size);

    // Decodes a valid, supported layout into blocks the caller owns: infoBlock of
    // layout.infoSize bytes, pixels of layout.bitsSize zero-filled bytes. Gives what Decode
    // followed by CopyInfo and CopyBits gives, without the copies; throws when a work buffer
    // cannot be had.
    static void DecodeInto(const std::uint8_t *data, std::int32_t size, const Layout &layout,
                           std::uint8_t *infoBlock, std::uint8_t *pixels);

    // Run-length expansion, bounded by both lengths; returns the number of bytes written.
    static std::int32_t ExpandRle(const std::uint8_t *source, std::int32_t sourceLength,
                                  std::uint8_t *destination, std::int32_t destinationLength);

    // Merges four 1-bit planes (bytesPerRow bytes per plane row, rows rows) into one byte per
    // pixel, 8 x bytesPerRow pixels a row, writing the rows bottom-up.
    static void MergePlanes(const std::uint8_t *plane0, const std::uint8_t *plane1,
                            const std::uint8_t *plane2, const std::uint8_t *plane3,
                            std::int32_t bytesPerRow, std::int32_t rows, std::uint8_t *destination);

private:
    using Block = std::unique_ptr<std::uint8_t[], PcxBlockDeleter>;

    static Block allocateZeroed(std::int64_t size);
    PcxBitmapInfoHeader *header();

    // The pixels of the three layouts, into a zero-filled block of layout.bitsSize bytes.
    static void decode16(const std::uint8_t *data, std::int32_t size, const Layout &layout,
                         std::uint8_t *pixels);
    static void decode256(const std::uint8_t *data, std::int32_t size, const Layout &layout,
                          std::uint8_t *pixels);
    static void decode24(const std::uint8_t *data, std::int32_t size, const Layout &layout,
                         std::uint8_t *pixels);
    // One row of MergePlanes: `bytes` bytes of each plane to 8 x bytes pixels.
    static void mergeRow(const std::uint8_t *plane0, const std::uint8_t *plane1,
                         const std::uint8_t *plane2, const std::uint8_t *plane3, std::int32_t bytes,
                         std::uint8_t *row);

    // Declared in this order so that destruction releases bits before info.
    Block info;
    Block bits;
    std::int32_t infoSize = 0;
};
