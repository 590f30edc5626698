#include "pcximage.h"

#include "memblock.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <limits>
#include <new>
#include <stdexcept>

#if defined(__SSE2__) || defined(_M_X64) || (defined(_M_IX86_FP) && _M_IX86_FP >= 2)
#include <emmintrin.h>
#endif
#if defined(__GNUC__) && defined(__x86_64__)
#include <immintrin.h>
#define PEXLET_RLE_AVX512 1
#endif

namespace {

// Raised for a layout the decoder does not read; it never leaves Decode.
class PcxFormatError : public std::runtime_error {
public:
    PcxFormatError() : std::runtime_error("対応していないPCX") {}
};

constexpr std::int64_t MaxBlock = std::numeric_limits<std::int32_t>::max();

std::int32_t readU16(const std::uint8_t *p) {
    return static_cast<std::int32_t>(p[0] | (p[1] << 8));
}

// For each plane byte, the eight pixels it covers as one 64-bit word: byte i of the word (in
// memory order) is bit 7 - i of the plane byte, so the most significant bit is the leftmost.
struct SpreadTable {
    std::uint64_t value[256];
    constexpr SpreadTable() : value() {
        for (int b = 0; b < 256; ++b) {
            std::uint64_t v = 0;
            for (int i = 0; i < 8; ++i) {
                if (b & (0x80 >> i))
                    v |= std::uint64_t{1} << (8 * i);
            }
            value[b] = v;
        }
    }
};
constexpr SpreadTable spread;

// The fast part of the expansion works on windows of the source: one comparison finds every
// count byte of a window, and the tokens of the window are then taken from that mask with
// bit operations, so the next token's place never waits on the previous byte's load. Literal
// spans are copied and runs are filled with whole-window stores that may write past the
// token's end; what follows overwrites those bytes.
#if defined(__SSE2__) || defined(_M_X64) || (defined(_M_IX86_FP) && _M_IX86_FP >= 2)
#define PEXLET_RLE_SSE2 1
#endif

constexpr std::int32_t Window = 64;
// Output the fast loop may produce from one window (runs of 63 in every other byte, and
// literals), plus the widest store past it.
constexpr std::int32_t WindowOutputRoom = Window / 2 * 63 + Window + 64;
// Source bytes a window reads: the window, and a literal copy starting at its last byte.
constexpr std::int32_t WindowSourceRoom = 2 * Window;

// Bit i set when byte i of the window is 0xC0 or more.
std::uint64_t countMask(const std::uint8_t *p) {
    std::uint64_t mask = 0;
#if defined(PEXLET_RLE_SSE2)
    // Unsigned: max(b, 0xC0) is b itself exactly when b is 0xC0 or more.
    const __m128i low = _mm_set1_epi8(static_cast<char>(0xC0));
    for (int i = 0; i < Window; i += 16) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p + i));
        const int bits = _mm_movemask_epi8(_mm_cmpeq_epi8(_mm_max_epu8(bytes, low), bytes));
        mask |= std::uint64_t{static_cast<std::uint16_t>(bits)} << i;
    }
#else
    for (int i = 0; i < Window; ++i)
        mask |= std::uint64_t{p[i] >= 0xC0} << i;
#endif
    return mask;
}

void copy16(std::uint8_t *to, const std::uint8_t *from) {
#if defined(PEXLET_RLE_SSE2)
    _mm_storeu_si128(reinterpret_cast<__m128i *>(to),
                     _mm_loadu_si128(reinterpret_cast<const __m128i *>(from)));
#else
    std::memcpy(to, from, 16);
#endif
}

// Copies a literal span of at most a window's length: most spans between counts are short, so
// 16 bytes are copied first and the rest only when needed.
void copyLiterals(std::uint8_t *to, const std::uint8_t *from, std::int32_t count) {
    copy16(to, from);
    for (std::int32_t i = 16; i < count; i += 16)
        copy16(to + i, from + i);
}

// Writes a run of at most 63 bytes: short runs (most of them, in pictures with grain) as one
// 8-byte word, longer ones as 64 bytes.
void fillRun(std::uint8_t *to, std::uint8_t value, int run) {
    const std::uint64_t word = value * 0x0101010101010101ull;
    std::memcpy(to, &word, 8);
    if (run > 8) {
#if defined(PEXLET_RLE_SSE2)
        const __m128i v = _mm_set1_epi64x(static_cast<long long>(word));
        _mm_storeu_si128(reinterpret_cast<__m128i *>(to), v);
        _mm_storeu_si128(reinterpret_cast<__m128i *>(to + 16), v);
        _mm_storeu_si128(reinterpret_cast<__m128i *>(to + 32), v);
        _mm_storeu_si128(reinterpret_cast<__m128i *>(to + 48), v);
#else
        std::memset(to, value, 64);
#endif
    }
}

int lowestBit(std::uint64_t mask) {
#if defined(__GNUC__)
    return __builtin_ctzll(mask);
#else
    int i = 0;
    while (!(mask & 1u)) {
        mask >>= 1;
        ++i;
    }
    return i;
#endif
}

// Of the count-looking bytes of a window that starts on a token, those that are counts: in a
// row of such bytes the first is a count, the next its value, and so on. Rows that start on
// an even position keep their even bits, the others their odd bits. Adding a row's start bit
// carries through the whole row, which singles out the rows that start on even positions.
std::uint64_t realCounts(std::uint64_t mask) {
    constexpr std::uint64_t even = 0x5555555555555555ull;
    const std::uint64_t starts = mask & ~(mask << 1);
    const std::uint64_t evenRows = mask & ~(mask + (starts & even));
    return (evenRows & even) | (mask & ~evenRows & ~even);
}

#if defined(PEXLET_RLE_AVX512)
// Where the processor compresses bytes by a mask (AVX-512 VBMI2, checked when the plug-in first
// expands), a window whose runs are all of 0, 1 or 2 bytes (grain, and values of 0xC0 and
// more written as runs of one) is expanded in one go: each count's place takes its value,
// and the places to keep (literals, values of runs of one or two, counts of runs of two) are
// packed together. Returns the bytes written, or -1 for a window with a longer run.
__attribute__((target("avx512f,avx512bw,avx512vbmi2,popcnt"))) int
expandShortRuns(const std::uint8_t *window, std::uint64_t counts, std::int32_t end,
                std::uint8_t *to) {
    const __m512i bytes = _mm512_loadu_si512(window);
    const __mmask64 zero =
        _mm512_mask_cmpeq_epi8_mask(counts, bytes, _mm512_set1_epi8(static_cast<char>(0xC0)));
    const __mmask64 one =
        _mm512_mask_cmpeq_epi8_mask(counts, bytes, _mm512_set1_epi8(static_cast<char>(0xC1)));
    const __mmask64 two =
        _mm512_mask_cmpeq_epi8_mask(counts, bytes, _mm512_set1_epi8(static_cast<char>(0xC2)));
    if ((zero | one | two) != counts)
        return -1;
    const __m512i values = _mm512_mask_blend_epi8(counts, bytes, _mm512_loadu_si512(window + 1));
    const std::uint64_t inWindow = end == 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << end) - 1;
    const std::uint64_t keep = (~(counts | (counts << 1)) | two | ((one | two) << 1)) & inWindow;
    _mm512_storeu_si512(to, _mm512_maskz_compress_epi8(keep, values));
    return __builtin_popcountll(keep);
}

bool canExpandShortRuns() {
    static const bool available =
        __builtin_cpu_supports("avx512bw") && __builtin_cpu_supports("avx512vbmi2");
    return available;
}
#endif

// Run-length expansion as one continuous stream that can be read in pieces: reading it piece
// by piece gives exactly the bytes a single expansion into a buffer of `limit` bytes would. A
// run that crosses the end of a piece goes on in the next one; the expansion ends at the end
// of the source or after `limit` bytes, whichever comes first.
class RleStream {
public:
    RleStream(const std::uint8_t *source, std::int32_t sourceLength, std::int64_t limit)
        : m_source(source), m_length(sourceLength), m_left(limit) {}

    // Writes up to n bytes; returns how many the stream still had. Bytes of the piece past the
    // returned count are left 0 where this call wrote ahead.
    std::int32_t read(std::uint8_t *destination, std::int32_t n) {
        n = static_cast<std::int32_t>(std::min<std::int64_t>(n, m_left));
        std::int32_t out = 0;
        if (m_run > 0) { // the rest of a run that the previous piece cut
            const std::int32_t take = std::min(m_run, n);
            std::memset(destination, m_value, static_cast<std::size_t>(take));
            out = take;
            m_run -= take;
        }
        std::int32_t dirtyEnd = out;
        const std::uint8_t *source = m_source;
        const std::int32_t length = m_length;
        std::int32_t in = m_in;
        if (m_run == 0 && n - out >= WindowOutputRoom && length - in >= WindowSourceRoom) {
            std::uint8_t *to = destination + out;
            std::uint8_t *const toEnd = destination + n - WindowOutputRoom;
            const std::uint8_t *window = source + in;
            const std::uint8_t *const windowEnd = source + length - WindowSourceRoom;
#if defined(PEXLET_RLE_AVX512)
            const bool packShortRuns = canExpandShortRuns();
#endif
            while (to <= toEnd && window <= windowEnd) {
                std::uint64_t counts = realCounts(countMask(window));
                // A count in the last byte has its value in the next window: leave it there.
                const auto cut = static_cast<std::int32_t>(counts >> (Window - 1)) & 1;
                counts &= (std::uint64_t{1} << (Window - 1)) - 1;
                const std::int32_t end = Window - cut;
#if defined(PEXLET_RLE_AVX512)
                if (packShortRuns) {
                    const int written = expandShortRuns(window, counts, end, to);
                    if (written >= 0) {
                        to += written;
                        window += end;
                        continue;
                    }
                }
#endif
                // Literals keep their place relative to the window; each run moves what follows
                // by its length less its two bytes. at is the place of the run's count byte.
                std::uint8_t *shifted = to;
                std::int32_t pos = 0;
                while (counts) {
                    const int at = lowestBit(counts);
                    counts &= counts - 1;
                    copyLiterals(shifted + pos, window + pos, at - pos);
                    const std::uint8_t count = window[at];
                    fillRun(shifted + at, window[at + 1], count - 0xC0);
                    shifted += count - 0xC2;
                    pos = at + 2;
                }
                copyLiterals(shifted + pos, window + pos, end - pos); // pos is at most end
                to = shifted + end;
                window += end;
            }
            out = static_cast<std::int32_t>(to - destination);
            in = static_cast<std::int32_t>(window - source);
            dirtyEnd = out + 64;
        }
        while (out < n && in < length) {
            const std::uint8_t b = source[in];
            if (b < 0xC0) {
                destination[out++] = b;
                ++in;
                continue;
            }
            if (in + 1 >= length) {
                in = length; // a count byte without its value ends the data
                break;
            }
            std::int32_t run = b - 0xC0;
            const std::uint8_t value = source[in + 1];
            in += 2;
            if (run > n - out) { // cut at the end of this piece; the rest comes next time
                m_run = run - (n - out);
                m_value = value;
                run = n - out;
            }
            if (run <= 8 && n - out >= 8) {
                const std::uint64_t word = value * 0x0101010101010101ull;
                std::memcpy(destination + out, &word, 8);
                dirtyEnd = std::max(dirtyEnd, out + 8);
            } else {
                std::memset(destination + out, value, static_cast<std::size_t>(run));
            }
            out += run;
        }
        if (dirtyEnd > out)
            std::memset(destination + out, 0, static_cast<std::size_t>(dirtyEnd - out));
        m_in = in;
        m_left -= out;
        return out;
    }

private:
    const std::uint8_t *m_source;
    std::int32_t m_length;
    std::int64_t m_left;
    std::int32_t m_in = 0;
    std::int32_t m_run = 0;
    std::uint8_t m_value = 0;
};

} // namespace

void PcxBlockDeleter::operator()(std::uint8_t *p) const {
    pexletmem::release(p, size);
}

TPCXImage::Block TPCXImage::allocateZeroed(std::int64_t size) {
    // Zero-filled, so pixels that the file does not supply come out as 0.
    const auto bytes = static_cast<std::size_t>(std::max<std::int64_t>(size, 1));
    void *p = pexletmem::allocateZeroed(bytes);
    if (!p)
        throw std::bad_alloc();
    return Block(static_cast<std::uint8_t *>(p), PcxBlockDeleter{bytes});
}

PcxBitmapInfoHeader *TPCXImage::header() {
    return reinterpret_cast<PcxBitmapInfoHeader *>(info.get());
}

const PcxBitmapInfoHeader *TPCXImage::Header() const {
    return reinterpret_cast<const PcxBitmapInfoHeader *>(info.get());
}

bool TPCXImage::IsPcxHeader(const std::uint8_t *data, std::int32_t size) {
    return data && size >= HeaderSize && data[0] == 0x0A;
}

std::int32_t TPCXImage::GetBitsSize() const {
    return bits ? static_cast<std::int32_t>(Header()->biSizeImage) : 0;
}

void TPCXImage::CopyInfo(void *destination) const {
    if (info && infoSize > 0)
        std::memcpy(destination, info.get(), static_cast<std::size_t>(infoSize));
}

void TPCXImage::CopyBits(void *destination) const {
    if (bits)
        std::memcpy(destination, bits.get(), static_cast<std::size_t>(GetBitsSize()));
}

std::int32_t TPCXImage::ExpandRle(const std::uint8_t *source, std::int32_t sourceLength,
                                  std::uint8_t *destination, std::int32_t destinationLength) {
    RleStream stream(source, sourceLength, destinationLength);
    return stream.read(destination, destinationLength);
}

void TPCXImage::mergeRow(const std::uint8_t *plane0, const std::uint8_t *plane1,
                         const std::uint8_t *plane2, const std::uint8_t *plane3, std::int32_t bytes,
                         std::uint8_t *row) {
    for (std::int32_t j = 0; j < bytes; ++j) {
        const std::uint64_t pixels = spread.value[plane0[j]] | (spread.value[plane1[j]] << 1) |
                                     (spread.value[plane2[j]] << 2) |
                                     (spread.value[plane3[j]] << 3);
        // Byte i of the word goes to column 8j + i.
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
        std::memcpy(row + static_cast<std::size_t>(j) * 8, &pixels, 8);
#else
        for (int i = 0; i < 8; ++i)
            row[static_cast<std::size_t>(j) * 8 + i] = static_cast<std::uint8_t>(pixels >> (8 * i));
#endif
    }
}

void TPCXImage::MergePlanes(const std::uint8_t *plane0, const std::uint8_t *plane1,
                            const std::uint8_t *plane2, const std::uint8_t *plane3,
                            std::int32_t bytesPerRow, std::int32_t rows,
                            std::uint8_t *destination) {
    const std::size_t rowPixels = static_cast<std::size_t>(bytesPerRow) * 8;
    for (std::int32_t y = 0; y < rows; ++y) {
        const std::size_t src = static_cast<std::size_t>(y) * static_cast<std::size_t>(bytesPerRow);
        mergeRow(plane0 + src, plane1 + src, plane2 + src, plane3 + src, bytesPerRow,
                 destination + static_cast<std::size_t>(rows - 1 - y) * rowPixels);
    }
}

TPCXImage::Layout TPCXImage::ReadLayout(const std::uint8_t *data, std::int32_t size) {
    Layout layout;
    if (!IsPcxHeader(data, size))
        return layout;
    const std::int32_t width = readU16(data + 8) - readU16(data + 4) + 1;
    const std::int32_t height = readU16(data + 10) - readU16(data + 6) + 1;
    if (width < 1 || height < 1)
        return layout;
    const std::int32_t w = (width + 7) / 8 * 8;
    const std::int32_t bpl = readU16(data + 66);
    const int product = data[3] * data[65];

    // Every buffer a layout needs must fit 32-bit signed arithmetic; this is checked before
    // anything is allocated, whatever the header claims.
    const std::int64_t pixels = std::int64_t{w} * height;
    const std::int64_t lineSpan = std::max<std::int64_t>(w, bpl) * height;
    if (product == 4 && std::int64_t{bpl} * height * 4 > MaxBlock)
        return layout;
    if ((product == 4 || product == 8) && std::max(pixels, lineSpan) > MaxBlock)
        return layout;
    if (product == 8 && size < HeaderSize + PaletteTrailerSize)
        return layout;
    if (product == 24 && 3 * std::max(pixels, lineSpan) > MaxBlock)
        return layout;

    layout.valid = true;
    layout.product = product;
    layout.w = w;
    layout.height = height;
    layout.bpl = bpl;
    switch (product) {
    case 4:
        layout.infoSize = 40 + 4 * 16;
        layout.bitsSize = static_cast<std::int32_t>(pixels);
        break;
    case 8:
        layout.infoSize = 40 + 4 * 256;
        layout.bitsSize = static_cast<std::int32_t>(pixels);
        break;
    case 24:
        layout.infoSize = 40;
        layout.bitsSize = static_cast<std::int32_t>(3 * pixels);
        break;
    default:
        layout.supported = false;
        layout.bitsSize = static_cast<std::int32_t>(pixels);
        break;
    }
    return layout;
}

bool TPCXImage::Decode(const std::uint8_t *data, std::int32_t size) {
    const Layout layout = ReadLayout(data, size);
    if (!layout.valid)
        return false;
    try {
        info = allocateZeroed(InfoCapacity);
        PcxBitmapInfoHeader *h = header();
        h->biSize = 40;
        h->biWidth = layout.w;
        h->biPlanes = 1;
        h->biCompression = 0;
        h->biSizeImage = static_cast<std::uint32_t>(std::int64_t{layout.w} * layout.height);
        if (!layout.supported)
            throw PcxFormatError();
        bits = allocateZeroed(layout.bitsSize);
        DecodeInto(data, size, layout, info.get(), bits.get());
        infoSize = layout.infoSize;
        return true;
    } catch (...) {
        // The refused layout and exhausted memory end here; work buffers are already gone,
        // info and bits stay with the object until it is destroyed.
        return false;
    }
}

void TPCXImage::DecodeInto(const std::uint8_t *data, std::int32_t size, const Layout &layout,
                           std::uint8_t *infoBlock, std::uint8_t *pixels) {
    if (!layout.valid || !layout.supported)
        throw PcxFormatError();
    PcxBitmapInfoHeader h{};
    h.biSize = 40;
    h.biWidth = layout.w;
    h.biPlanes = 1;
    h.biCompression = 0;
    h.biSizeImage = static_cast<std::uint32_t>(layout.bitsSize);
    std::uint8_t *palette = infoBlock + 40;
    switch (layout.product) {
    case 4:
        h.biBitCount = 8;
        h.biClrUsed = 16;
        h.biHeight = layout.height;
        decode16(data, size, layout, pixels);
        for (int k = 0; k < 16; ++k) {
            palette[4 * k + 0] = data[18 + 3 * k];
            palette[4 * k + 1] = data[17 + 3 * k];
            palette[4 * k + 2] = data[16 + 3 * k];
            palette[4 * k + 3] = 0;
        }
        break;
    case 8: {
        h.biBitCount = 8;
        h.biClrUsed = 0;
        h.biHeight = -layout.height;
        decode256(data, size, layout, pixels);
        const std::uint8_t *source = data + size - PaletteTrailerSize;
        for (int k = 0; k < 256; ++k) {
            palette[4 * k + 0] = source[3 * k + 2];
            palette[4 * k + 1] = source[3 * k + 1];
            palette[4 * k + 2] = source[3 * k + 0];
            palette[4 * k + 3] = 0;
        }
        break;
    }
    default:
        h.biBitCount = 24;
        h.biClrUsed = 0;
        h.biHeight = -layout.height;
        decode24(data, size, layout, pixels);
        break;
    }
    std::memcpy(infoBlock, &h, sizeof h);
}

namespace {

// The expansion is read a band of file lines at a time into a work buffer of about this many
// bytes (at least one line), small enough to stay in the processor's cache while each band is
// spread into the pixel block.
constexpr std::int64_t BandBytes = std::int64_t{128} * 1024;

std::int32_t bandLines(std::int64_t lineBytes, std::int32_t height) {
    const std::int64_t lines =
        std::max<std::int64_t>(1, BandBytes / std::max<std::int64_t>(1, lineBytes));
    return static_cast<std::int32_t>(std::min<std::int64_t>(lines, height));
}

} // namespace

// What each layout makes of the lines is the same as if the whole expanded data had been held
// in one work buffer of the length the layout asks for (see RleStream). The pixel block comes
// zero-filled, so pixels the file does not supply stay 0.

void TPCXImage::decode16(const std::uint8_t *data, std::int32_t size, const Layout &layout,
                         std::uint8_t *pixels) {
    const std::int32_t w = layout.w;
    const std::int32_t height = layout.height;
    const std::int32_t bpl = layout.bpl;
    // Every file line holds its four planes one after the other, bpl bytes each.
    const std::int64_t lineBytes = std::int64_t{bpl} * 4;
    RleStream stream(data + HeaderSize, size - HeaderSize, lineBytes * height);
    const std::int32_t band = bandLines(lineBytes, height);
    Block work = allocateZeroed(lineBytes * band);
    // Plane bytes past the end of the bitmap's row are dropped; a short plane line leaves
    // the rest of the row at 0.
    const std::int32_t keep = std::min(bpl, w / 8);
    for (std::int32_t y0 = 0; y0 < height; y0 += band) {
        const std::int32_t lines = std::min(band, height - y0);
        const auto want = static_cast<std::int32_t>(lineBytes * lines);
        const std::int32_t got = stream.read(work.get(), want);
        if (got == 0)
            break; // the data has ended: the remaining rows stay 0
        std::memset(work.get() + got, 0, static_cast<std::size_t>(want - got));
        for (std::int32_t i = 0; i < lines; ++i) {
            const std::uint8_t *line = work.get() + static_cast<std::size_t>(lineBytes) * i;
            const std::int32_t y = y0 + i;
            // One row at a time; row y of the file is row height - 1 - y of the block.
            mergeRow(line, line + bpl, line + std::ptrdiff_t{2} * bpl,
                     line + std::ptrdiff_t{3} * bpl, keep,
                     pixels +
                         static_cast<std::size_t>(height - 1 - y) * static_cast<std::size_t>(w));
        }
    }
}

void TPCXImage::decode256(const std::uint8_t *data, std::int32_t size, const Layout &layout,
                          std::uint8_t *pixels) {
    const std::int32_t w = layout.w;
    const std::int32_t height = layout.height;
    const std::int32_t bpl = layout.bpl;
    // The stream has room for every file line even when a line is longer than the bitmap's
    // row, so that no line near the bottom is lost. When bpl is below W the expansion would
    // run on into the palette trailer; those bytes are never used, so they are not read.
    RleStream stream(data + HeaderSize, size - HeaderSize, std::max<std::int64_t>(w, bpl) * height);
    if (bpl == w) { // the lines are the rows: one expansion straight into the block
        stream.read(pixels, static_cast<std::int32_t>(std::int64_t{w} * height));
        return;
    }
    const std::int32_t keep = std::min(bpl, w);
    const std::int32_t band = bandLines(bpl, height);
    Block work = allocateZeroed(std::int64_t{bpl} * band);
    for (std::int32_t y0 = 0; y0 < height; y0 += band) {
        const std::int32_t lines = std::min(band, height - y0);
        const std::int32_t got = stream.read(work.get(), bpl * lines);
        for (std::int32_t i = 0; i < lines; ++i) {
            const std::int32_t have = std::min(keep, got - bpl * i);
            if (have <= 0)
                return; // the data has ended: the remaining rows stay 0
            std::memcpy(pixels + static_cast<std::size_t>(y0 + i) * static_cast<std::size_t>(w),
                        work.get() + static_cast<std::size_t>(bpl) * i,
                        static_cast<std::size_t>(have));
        }
    }
}

void TPCXImage::decode24(const std::uint8_t *data, std::int32_t size, const Layout &layout,
                         std::uint8_t *pixels) {
    const std::int32_t w = layout.w;
    const std::int32_t height = layout.height;
    const std::int32_t bpl = layout.bpl;
    // Every file line holds three planes of bpl bytes: red, green, blue.
    RleStream stream(data + HeaderSize, size - HeaderSize,
                     3 * std::max<std::int64_t>(w, bpl) * height);
    const std::int64_t lineBytes = std::int64_t{bpl} * 3;
    const std::int32_t band = bandLines(lineBytes, height);
    Block work = allocateZeroed(lineBytes * band);
    const std::int32_t columns = std::min(bpl, w);
    for (std::int32_t y0 = 0; y0 < height; y0 += band) {
        const std::int32_t lines = std::min(band, height - y0);
        const auto want = static_cast<std::int32_t>(lineBytes * lines);
        const std::int32_t got = stream.read(work.get(), want);
        if (got == 0)
            break; // the data has ended: the remaining rows stay 0
        std::memset(work.get() + got, 0, static_cast<std::size_t>(want - got));
        for (std::int32_t i = 0; i < lines; ++i) {
            if (lineBytes * i >= got)
                return;
            const std::uint8_t *red = work.get() + static_cast<std::size_t>(lineBytes) * i;
            const std::uint8_t *green = red + bpl;
            const std::uint8_t *blue = green + bpl;
            std::uint8_t *out =
                pixels + static_cast<std::size_t>(y0 + i) * 3 * static_cast<std::size_t>(w);
            for (std::int32_t x = 0; x < columns; ++x) {
                out[3 * x + 0] = blue[x];
                out[3 * x + 1] = green[x];
                out[3 * x + 2] = red[x];
            }
        }
    }
}
