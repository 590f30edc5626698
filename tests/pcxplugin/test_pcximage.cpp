// The PCX decoder on files built byte by byte.

#include "pcxbuilder.h"
#include "pcximage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <string>

using pcxtest::Bytes;
using pcxtest::PcxHeader;

namespace {

struct Decoded {
    bool ok = false;
    PcxBitmapInfoHeader header{};
    Bytes info;
    Bytes bits;
};

Decoded decode(const Bytes &file) {
    Decoded d;
    TPCXImage image;
    d.ok = image.Decode(file.data(), static_cast<std::int32_t>(file.size()));
    if (d.ok) {
        std::memcpy(&d.header, image.Header(), sizeof d.header);
        d.info.resize(static_cast<std::size_t>(image.GetInfoSize()));
        image.CopyInfo(d.info.data());
        d.bits.resize(static_cast<std::size_t>(image.GetBitsSize()));
        image.CopyBits(d.bits.data());
    }
    return d;
}

PcxHeader header256(int width, int height, int bpl) {
    PcxHeader h;
    h.bitsPerPixel = 8;
    h.planes = 1;
    h.xMax = width - 1;
    h.yMax = height - 1;
    h.bytesPerLine = bpl;
    return h;
}

Bytes expand(const Bytes &source, int room) {
    Bytes out(static_cast<std::size_t>(room) + 4, 0xEE); // guard bytes past the room
    const std::int32_t n = TPCXImage::ExpandRle(
        source.data(), static_cast<std::int32_t>(source.size()), out.data(), room);
    for (std::size_t i = static_cast<std::size_t>(room); i < out.size(); ++i)
        EXPECT_EQ(out[i], 0xEE) << "written past the destination";
    out.resize(static_cast<std::size_t>(n));
    return out;
}

} // namespace

// --- run-length expansion -------------------------------------------------------------

struct RleCase {
    const char *name;
    Bytes source;
    int room;
    Bytes expected;
};

class ExpandRleTest : public testing::TestWithParam<RleCase> {};

TEST_P(ExpandRleTest, ExpandsWithinBothLengths) {
    EXPECT_EQ(expand(GetParam().source, GetParam().room), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ExpandRleTest,
    testing::Values(
        RleCase{"CountOfOneWritesTheValueEvenIfItLooksLikeACount", {0xC1, 0xC0}, 16, {0xC0}},
        RleCase{"CountOfZeroWritesNothing", {0xC0, 0x55, 0x01}, 16, {0x01}},
        RleCase{"CountOfFive", {0xC5, 0x07}, 16, Bytes(5, 0x07)},
        RleCase{"RunCutAtTheEndOfTheRoom", {0xFF, 0x07, 0x01, 0x02}, 10, Bytes(10, 0x07)},
        RleCase{"LiteralsBelowC0", {0x00, 0x10, 0xBF}, 16, {0x00, 0x10, 0xBF}},
        RleCase{"LiteralsCutAtTheRoom", {0x01, 0x02, 0x03, 0x04}, 2, {0x01, 0x02}},
        RleCase{"CountByteLastEndsTheData", {0x01, 0xC3}, 16, {0x01}},
        RleCase{"LinesPlayNoPart",
                {0xC3, 0x01, 0x02, 0xC2, 0x03},
                16,
                {0x01, 0x01, 0x01, 0x02, 0x03, 0x03}},
        RleCase{"NoRoom", {0x01}, 0, {}}),
    [](const testing::TestParamInfo<RleCase> &paramInfo) {
        return std::string(paramInfo.param.name);
    });

// The expansion word for word as the format describes it, one byte at a time: the decoder's
// faster loops must give exactly these bytes.
Bytes referenceExpand(const Bytes &source, std::size_t room) {
    Bytes out;
    std::size_t in = 0;
    while (out.size() < room && in < source.size()) {
        const std::uint8_t b = source[in];
        if (b >= 0xC0) {
            if (in + 1 >= source.size())
                break;
            for (int i = 0; i < b - 0xC0 && out.size() < room; ++i)
                out.push_back(source[in + 1]);
            in += 2;
        } else {
            out.push_back(b);
            ++in;
        }
    }
    return out;
}

// Random data with literals, counts of every length and values that look like counts.
Bytes randomRle(std::uint32_t seed, std::size_t length) {
    std::mt19937 random(seed);
    Bytes data(length);
    for (std::uint8_t &b : data) {
        const std::uint32_t r = random();
        b = static_cast<std::uint8_t>((r & 3) == 0 ? 0xC0 + (r >> 8) % 64 : (r >> 8) & 0xFF);
    }
    return data;
}

TEST(ExpandRleTest, MatchesTheByteByByteExpansionOnRandomData) {
    for (std::uint32_t seed = 1; seed <= 40; ++seed) {
        const Bytes source = randomRle(seed, 200 + seed * 97);
        for (int room : {0, 1, 7, 63, 64, 65, 500, 4000, 100000}) {
            const Bytes expected = referenceExpand(source, static_cast<std::size_t>(room));
            EXPECT_EQ(expand(source, room), expected) << "seed " << seed << " room " << room;
        }
    }
}

// Wide pictures take the decoder's word-at-a-time paths, and every line is read as a piece
// of one expansion; the rows must still be exactly the byte-by-byte expansion's.
TEST(DecodeTest, WideLinesMatchTheByteByByteExpansion) {
    for (std::uint32_t seed = 1; seed <= 12; ++seed) {
        const int width = 150 + static_cast<int>(seed) * 13;
        const int w = (width + 7) / 8 * 8;
        const int height = 40;
        const int bpl = width + static_cast<int>(seed % 3); // longer lines now and then
        // Some files end early, leaving rows the data does not supply.
        const Bytes data = randomRle(seed, static_cast<std::size_t>(seed % 4 == 0 ? 2000 : 40000));

        const Bytes stream = referenceExpand(data, static_cast<std::size_t>(bpl) * height * 3);
        auto at = [&stream](std::size_t i) -> std::uint8_t {
            return i < stream.size() ? stream[i] : 0;
        };

        PcxHeader h = header256(width, height, bpl);
        h.planes = 3;
        const Decoded d24 = decode(pcxtest::pcxFile(h, data));
        ASSERT_TRUE(d24.ok);
        Bytes expected24(static_cast<std::size_t>(w) * height * 3, 0);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < std::min(bpl, w); ++x)
                for (int c = 0; c < 3; ++c)
                    expected24[(static_cast<std::size_t>(y) * w + x) * 3 + 2 - c] =
                        at((static_cast<std::size_t>(y) * 3 + c) * bpl + x);
        EXPECT_EQ(d24.bits, expected24) << "seed " << seed;

        // The 256-colour layout reads the same stream, with a trailer of zero-length runs
        // that adds no pixels (the expansion runs on into it all the same).
        Bytes trailer;
        for (int i = 0; i < 384; ++i) {
            trailer.push_back(0xC0);
            trailer.push_back(0x00);
        }
        Bytes whole = data;
        whole.insert(whole.end(), trailer.begin(), trailer.end());
        const Bytes stream8 = referenceExpand(whole, static_cast<std::size_t>(bpl) * height);
        auto at8 = [&stream8](std::size_t i) -> std::uint8_t {
            return i < stream8.size() ? stream8[i] : 0;
        };
        const Decoded d8 = decode(pcxtest::pcxFile(header256(width, height, bpl), data, trailer));
        ASSERT_TRUE(d8.ok);
        Bytes expected8(static_cast<std::size_t>(w) * height, 0);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < std::min(bpl, w); ++x)
                expected8[static_cast<std::size_t>(y) * w + x] =
                    at8(static_cast<std::size_t>(y) * bpl + x);
        EXPECT_EQ(d8.bits, expected8) << "seed " << seed;
    }
}

// --- plane merging ---------------------------------------------------------------------

TEST(MergePlanesTest, PlaneZeroIsTheLowBitAndRowsGoBottomUp) {
    // Two rows of one byte per plane. Row 0: plane bytes 80 00 00 80 -> index 9 in column 0.
    // Row 1: plane 1 all ones, plane 2 has bit 0 -> column 7 gets 2 + 4.
    const std::uint8_t p0[] = {0x80, 0x00};
    const std::uint8_t p1[] = {0x00, 0xFF};
    const std::uint8_t p2[] = {0x00, 0x01};
    const std::uint8_t p3[] = {0x80, 0x00};
    std::uint8_t out[16];
    std::memset(out, 0xEE, sizeof out);
    TPCXImage::MergePlanes(p0, p1, p2, p3, 1, 2, out);
    const std::uint8_t expected[16] = {2, 2, 2, 2, 2, 2, 2, 6,  // destination row 0 = file row 1
                                       9, 0, 0, 0, 0, 0, 0, 0}; // destination row 1 = file row 0
    EXPECT_EQ(0, std::memcmp(out, expected, sizeof out));
}

// --- headers, layouts and sizes --------------------------------------------------------

struct LayoutCase {
    const char *name;
    int bitsPerPixel;
    int planes;
    bool supported;
    int bitCount;
    int clrUsed;
    int infoSize;
    int heightSign;
    int bytesPerPixel;
};

class LayoutTest : public testing::TestWithParam<LayoutCase> {};

// The product of bits per pixel and planes alone chooses the layout.
TEST_P(LayoutTest, ProductChoosesTheLayout) {
    const LayoutCase &c = GetParam();
    PcxHeader h;
    h.bitsPerPixel = c.bitsPerPixel;
    h.planes = c.planes;
    h.xMax = 16; // width 17
    h.yMax = 2;  // height 3
    h.bytesPerLine = 18;
    const Decoded d = decode(pcxtest::pcxFile(h, {}, pcxtest::paletteTrailer()));
    ASSERT_EQ(d.ok, c.supported);
    if (!c.supported)
        return;
    EXPECT_EQ(d.header.biSize, 40u);
    EXPECT_EQ(d.header.biWidth, 24);
    EXPECT_EQ(d.header.biHeight, 3 * c.heightSign);
    EXPECT_EQ(d.header.biPlanes, 1);
    EXPECT_EQ(d.header.biBitCount, c.bitCount);
    EXPECT_EQ(d.header.biCompression, 0u);
    EXPECT_EQ(d.header.biSizeImage, static_cast<std::uint32_t>(24 * 3 * c.bytesPerPixel));
    EXPECT_EQ(d.header.biClrUsed, static_cast<std::uint32_t>(c.clrUsed));
    EXPECT_EQ(d.header.biClrImportant, 0u);
    EXPECT_EQ(d.header.biXPelsPerMeter, 0);
    EXPECT_EQ(static_cast<int>(d.info.size()), c.infoSize);
    EXPECT_EQ(static_cast<int>(d.bits.size()), 24 * 3 * c.bytesPerPixel);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LayoutTest,
    testing::Values(LayoutCase{"FourPlanesOfOneBit", 1, 4, true, 8, 16, 104, +1, 1},
                    LayoutCase{"FourBitsInOnePlane", 4, 1, true, 8, 16, 104, +1, 1},
                    LayoutCase{"TwoBitsInTwoPlanes", 2, 2, true, 8, 16, 104, +1, 1},
                    LayoutCase{"OnePlaneOfEightBits", 8, 1, true, 8, 0, 1064, -1, 1},
                    LayoutCase{"OneBitInEightPlanes", 1, 8, true, 8, 0, 1064, -1, 1},
                    LayoutCase{"ThreePlanesOfEightBits", 8, 3, true, 24, 0, 40, -1, 3},
                    LayoutCase{"TwentyFourBitsInOnePlane", 24, 1, true, 24, 0, 40, -1, 3},
                    LayoutCase{"Monochrome", 1, 1, false, 0, 0, 0, 0, 0},
                    LayoutCase{"TwoBit", 2, 1, false, 0, 0, 0, 0, 0},
                    LayoutCase{"ThreePlanesOfOneBit", 1, 3, false, 0, 0, 0, 0, 0},
                    LayoutCase{"ThirtyTwoBit", 8, 4, false, 0, 0, 0, 0, 0},
                    LayoutCase{"NoPlanes", 8, 0, false, 0, 0, 0, 0, 0}),
    [](const testing::TestParamInfo<LayoutCase> &paramInfo) {
        return std::string(paramInfo.param.name);
    });

struct WindowCase {
    const char *name;
    int xMin, yMin, xMax, yMax;
    int expectedWidth; // 0: refused
    int expectedHeight;
};

class WindowTest : public testing::TestWithParam<WindowCase> {};

TEST_P(WindowTest, OnlyTheDifferencesCount) {
    const WindowCase &c = GetParam();
    PcxHeader h = header256(1, 1, 8);
    h.xMin = c.xMin;
    h.yMin = c.yMin;
    h.xMax = c.xMax;
    h.yMax = c.yMax;
    const Decoded d = decode(pcxtest::pcxFile(h, {}, pcxtest::paletteTrailer()));
    ASSERT_EQ(d.ok, c.expectedWidth != 0);
    if (d.ok) {
        EXPECT_EQ(d.header.biWidth, c.expectedWidth);
        EXPECT_EQ(d.header.biHeight, -c.expectedHeight);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, WindowTest,
                         testing::Values(WindowCase{"MultipleOfEight", 0, 0, 15, 3, 16, 4},
                                         WindowCase{"Width17Gives24", 0, 0, 16, 0, 24, 1},
                                         WindowCase{"WidthOneGives8", 0, 0, 0, 0, 8, 1},
                                         WindowCase{"OffsetWindow", 10, 20, 17, 21, 8, 2},
                                         WindowCase{"RightBeforeLeft", 5, 0, 4, 0, 0, 0},
                                         WindowCase{"BottomBeforeTop", 0, 9, 7, 8, 0, 0},
                                         WindowCase{"LargestWindow", 0, 0, 65535, 0, 65536, 1}),
                         [](const testing::TestParamInfo<WindowCase> &paramInfo) {
                             return std::string(paramInfo.param.name);
                         });

TEST(DecodeTest, OffsetWindowIsNotShifted) {
    PcxHeader h = header256(8, 1, 8);
    h.xMin = 100;
    h.yMin = 200;
    h.xMax = 107;
    h.yMax = 200;
    const Decoded d =
        decode(pcxtest::pcxFile(h, {1, 2, 3, 4, 5, 6, 7, 8}, pcxtest::paletteTrailer()));
    ASSERT_TRUE(d.ok);
    EXPECT_EQ(d.bits, (Bytes{1, 2, 3, 4, 5, 6, 7, 8}));
}

TEST(DecodeTest, RefusesWhatIsNotAPcxWithoutAllocating) {
    Bytes file = pcxtest::pcxFile(header256(8, 1, 8), Bytes(8, 1), pcxtest::paletteTrailer());
    for (const Bytes &bad : {Bytes(file.begin(), file.begin() + 127), Bytes{}}) {
        TPCXImage image;
        EXPECT_FALSE(image.Decode(bad.data(), static_cast<std::int32_t>(bad.size())));
        EXPECT_EQ(image.Header(), nullptr);
        EXPECT_EQ(image.GetBitsSize(), 0);
        EXPECT_EQ(image.GetInfoSize(), 0);
    }
    file[0] = 0x0B;
    TPCXImage image;
    EXPECT_FALSE(image.Decode(file.data(), static_cast<std::int32_t>(file.size())));
    EXPECT_EQ(image.Header(), nullptr);
    EXPECT_FALSE(TPCXImage::IsPcxHeader(file.data(), 2048));
    file[0] = 0x0A;
    EXPECT_TRUE(TPCXImage::IsPcxHeader(file.data(), 128));
    EXPECT_FALSE(TPCXImage::IsPcxHeader(file.data(), 127));
}

// Sizes beyond 32-bit signed arithmetic fail before anything is allocated.
TEST(DecodeTest, RefusesBuffersBeyond32BitArithmetic) {
    struct Case {
        int bitsPerPixel, planes, bytesPerLine;
    };
    for (const Case c : {Case{8, 3, 65535}, Case{8, 1, 65535}, Case{1, 4, 65535}}) {
        PcxHeader h;
        h.bitsPerPixel = c.bitsPerPixel;
        h.planes = c.planes;
        h.xMax = 65535;
        h.yMax = 65535;
        h.bytesPerLine = c.bytesPerLine;
        const Bytes file = pcxtest::pcxFile(h, {}, pcxtest::paletteTrailer());
        TPCXImage image;
        EXPECT_FALSE(image.Decode(file.data(), static_cast<std::int32_t>(file.size())))
            << c.bitsPerPixel << "x" << c.planes;
        EXPECT_EQ(image.Header(), nullptr);
    }
}

TEST(DecodeTest, Refuses256ColourFileWhosePaletteWouldOverlapTheHeader) {
    const Bytes header = pcxtest::headerBytes(header256(8, 1, 8));
    Bytes file = header;
    file.resize(128 + 767, 0);
    EXPECT_FALSE(decode(file).ok);
    file.resize(128 + 768, 0);
    EXPECT_TRUE(decode(file).ok);
}

// --- the 16-colour layout --------------------------------------------------------------

TEST(Decode16Test, PlaneBitsMakeTheIndexAndTheFirstLineGoesToTheBottom) {
    PcxHeader h;
    h.bitsPerPixel = 1;
    h.planes = 4;
    h.xMax = 7;
    h.yMax = 1;
    h.bytesPerLine = 1;
    for (std::size_t k = 0; k < 16; ++k) {
        h.palette16[3 * k] = static_cast<std::uint8_t>(k);          // red
        h.palette16[3 * k + 1] = static_cast<std::uint8_t>(16 + k); // green
        h.palette16[3 * k + 2] = static_cast<std::uint8_t>(32 + k); // blue
    }
    // Line 0: planes 80 00 00 80; line 1: all zero.
    const Decoded d = decode(pcxtest::pcxFile(h, {0x80, 0x00, 0x00, 0x80, 0, 0, 0, 0}));
    ASSERT_TRUE(d.ok);
    EXPECT_EQ(d.header.biHeight, 2);
    EXPECT_EQ(d.bits, (Bytes{0, 0, 0, 0, 0, 0, 0, 0, 9, 0, 0, 0, 0, 0, 0, 0}));
    // RGBQUAD is blue, green, red, 0.
    ASSERT_EQ(d.info.size(), 104u);
    EXPECT_EQ(d.info[40 + 4 * 9 + 0], 32 + 9);
    EXPECT_EQ(d.info[40 + 4 * 9 + 1], 16 + 9);
    EXPECT_EQ(d.info[40 + 4 * 9 + 2], 9);
    EXPECT_EQ(d.info[40 + 4 * 9 + 3], 0);
}

TEST(Decode16Test, BytesOfAPlaneLinePastTheRowAreDropped) {
    // Width 20: W 24, 3 bytes a plane row; bpl 4, so the 4th byte of each plane line is
    // dropped. Plane 0 carries FF in its 4th byte, which must show nowhere.
    PcxHeader h;
    h.bitsPerPixel = 1;
    h.planes = 4;
    h.xMax = 19;
    h.yMax = 0;
    h.bytesPerLine = 4;
    const Bytes planes = {0x80, 0x00, 0x01, 0xFF,  // plane 0
                          0x00, 0x80, 0x00, 0x00,  // plane 1
                          0x00, 0x00, 0x00, 0x00,  // plane 2
                          0x00, 0x00, 0x00, 0x00}; // plane 3
    const Decoded d = decode(pcxtest::pcxFile(h, pcxtest::encodeRle(planes)));
    ASSERT_TRUE(d.ok);
    ASSERT_EQ(d.bits.size(), 24u);
    Bytes expected(24, 0);
    expected[0] = 1;
    expected[8] = 2;
    expected[23] = 1;
    EXPECT_EQ(d.bits, expected);
}

TEST(Decode16Test, FourBitsInOnePlaneAreReadAsFourPlanes) {
    PcxHeader planar;
    planar.bitsPerPixel = 1;
    planar.planes = 4;
    planar.xMax = 7;
    planar.bytesPerLine = 1;
    PcxHeader packed = planar;
    packed.bitsPerPixel = 4;
    packed.planes = 1;
    const Bytes data = {0x12, 0x34, 0x56, 0x78};
    const Decoded a = decode(pcxtest::pcxFile(planar, data));
    const Decoded b = decode(pcxtest::pcxFile(packed, data));
    ASSERT_TRUE(a.ok);
    ASSERT_TRUE(b.ok);
    EXPECT_EQ(a.bits, b.bits);
    // A packed reading would have given 1, 2, 3, 4, ... in the first columns.
    EXPECT_NE(b.bits, (Bytes{1, 2, 3, 4, 5, 6, 7, 8}));
}

TEST(Decode16Test, HeaderOnlyFileDecodesToZeroPixels) {
    PcxHeader h;
    h.bitsPerPixel = 1;
    h.planes = 4;
    h.xMax = 9;
    h.yMax = 4;
    h.bytesPerLine = 2;
    const Decoded d = decode(pcxtest::headerBytes(h));
    ASSERT_TRUE(d.ok);
    EXPECT_EQ(d.bits, Bytes(std::size_t{16} * 5, 0));
}

// --- the 256-colour layout -------------------------------------------------------------

TEST(Decode256Test, FirstLineOnTopAndPaletteFromTheLast768Bytes) {
    const Bytes lines = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    const Decoded d =
        decode(pcxtest::pcxFile(header256(8, 2, 8), lines, pcxtest::paletteTrailer(0x00)));
    ASSERT_TRUE(d.ok);
    EXPECT_EQ(d.header.biHeight, -2);
    EXPECT_EQ(d.bits, lines);
    ASSERT_EQ(d.info.size(), 1064u);
    // Entry 5 of the trailer is red 5, green 250, blue 2 (the mark before it is not examined).
    EXPECT_EQ(d.info[40 + 4 * 5 + 0], 2);
    EXPECT_EQ(d.info[40 + 4 * 5 + 1], 250);
    EXPECT_EQ(d.info[40 + 4 * 5 + 2], 5);
    EXPECT_EQ(d.info[40 + 4 * 5 + 3], 0);
}

TEST(Decode256Test, EncodingZeroIsStillExpanded) {
    PcxHeader h = header256(8, 1, 8);
    h.encoding = 0;
    const Decoded d = decode(pcxtest::pcxFile(h, {0xC8, 0x03}, pcxtest::paletteTrailer()));
    ASSERT_TRUE(d.ok);
    EXPECT_EQ(d.bits, Bytes(8, 0x03));
}

// Lines play no part in the expansion: runs go on across them, and pixels the data does not
// supply stay 0. The palette trailer here is all zero-length runs (C0 00), which end the data
// without adding pixels.
TEST(Decode256Test, RowsComeFromOneContinuousExpansion) {
    struct Case {
        const char *name;
        Bytes data;
        Bytes trailerEnd; // the trailer's last bytes, after the zero-length runs
        Bytes expected;   // two rows of 8
    };
    const Case cases[] = {
        {"RunAcrossLines",
         {0xC4, 0x01, 0xCC, 0x02, 0xC4, 0x03},
         {},
         {1, 1, 1, 1, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2}},
        {"ShortRunThenEnd", {0xC3, 0x07}, {}, {7, 7, 7, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"CountByteLast",
         {0x05, 0x06},
         {0x09, 0xC5},
         {5, 6, 9, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
    };
    for (const Case &c : cases) {
        Bytes trailer;
        while (trailer.size() + c.trailerEnd.size() < 768) {
            trailer.push_back(0xC0);
            trailer.push_back(0x00);
        }
        trailer.insert(trailer.end(), c.trailerEnd.begin(), c.trailerEnd.end());
        ASSERT_EQ(trailer.size(), 768u);
        const Decoded d = decode(pcxtest::pcxFile(header256(8, 2, 8), c.data, trailer));
        ASSERT_TRUE(d.ok) << c.name;
        EXPECT_EQ(d.bits, c.expected) << c.name;
    }
}

TEST(Decode16Test, ShortRunAtTheEndOfTheDataLeavesTheRestZero) {
    // A 16-colour file (no trailer) whose data ends after a run of 3: the rest of the
    // plane line, and of the picture, is 0.
    PcxHeader h;
    h.bitsPerPixel = 1;
    h.planes = 4;
    h.xMax = 63; // 8 bytes a plane row
    h.yMax = 0;
    h.bytesPerLine = 8;
    const Decoded d = decode(pcxtest::pcxFile(h, {0xC3, 0xFF}));
    ASSERT_TRUE(d.ok);
    Bytes expected(64, 0);
    for (int x = 0; x < 24; ++x)
        expected[x] = 1; // plane 0 only
    EXPECT_EQ(d.bits, expected);
}

TEST(Decode256Test, ShortLinesLeaveTheRestOfTheRowZero) {
    // Width 10 (W 16) with 10 bytes a line: columns 10 to 15 are not in the file.
    Bytes lines;
    for (int i = 1; i <= 20; ++i)
        lines.push_back(static_cast<std::uint8_t>(i));
    const Decoded d =
        decode(pcxtest::pcxFile(header256(10, 2, 10), lines, pcxtest::paletteTrailer()));
    ASSERT_TRUE(d.ok);
    Bytes expected(32, 0);
    for (int x = 0; x < 10; ++x) {
        expected[x] = static_cast<std::uint8_t>(1 + x);
        expected[16 + x] = static_cast<std::uint8_t>(11 + x);
    }
    EXPECT_EQ(d.bits, expected);
}

TEST(Decode256Test, LinesLongerThanTheRowKeepEveryLine) {
    // Width 8, bpl 10: each line carries two bytes beyond the row; the third line must still
    // arrive in the third row.
    Bytes lines;
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 10; ++x)
            lines.push_back(static_cast<std::uint8_t>(10 * y + x));
    const Decoded d =
        decode(pcxtest::pcxFile(header256(8, 3, 10), lines, pcxtest::paletteTrailer()));
    ASSERT_TRUE(d.ok);
    Bytes expected;
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 8; ++x)
            expected.push_back(static_cast<std::uint8_t>(10 * y + x));
    EXPECT_EQ(d.bits, expected);
}

// --- the 24-bit layout -----------------------------------------------------------------

TEST(Decode24Test, PlanesBecomeBlueGreenRed) {
    PcxHeader h;
    h.bitsPerPixel = 8;
    h.planes = 3;
    h.xMax = 7;
    h.yMax = 1;
    h.bytesPerLine = 8;
    Bytes data;
    // Line 0: red FF at column 0; line 1: green 0x40 at column 7, blue 0x20 at column 7.
    Bytes line0(24, 0);
    line0[0] = 0xFF;
    Bytes line1(24, 0);
    line1[8 + 7] = 0x40;
    line1[16 + 7] = 0x20;
    data = line0;
    data.insert(data.end(), line1.begin(), line1.end());
    const Decoded d = decode(pcxtest::pcxFile(h, pcxtest::encodeRle(data)));
    ASSERT_TRUE(d.ok);
    EXPECT_EQ(d.header.biHeight, -2);
    ASSERT_EQ(d.bits.size(), 48u);
    EXPECT_EQ(d.bits[0], 0x00);
    EXPECT_EQ(d.bits[1], 0x00);
    EXPECT_EQ(d.bits[2], 0xFF);
    EXPECT_EQ(d.bits[(8 + 7) * 3 + 0], 0x20);
    EXPECT_EQ(d.bits[(8 + 7) * 3 + 1], 0x40);
    EXPECT_EQ(d.bits[(8 + 7) * 3 + 2], 0x00);
}

TEST(Decode24Test, LinesLongerThanTheRowKeepEveryLine) {
    PcxHeader h;
    h.bitsPerPixel = 8;
    h.planes = 3;
    h.xMax = 7;
    h.yMax = 2;
    h.bytesPerLine = 12;
    Bytes data;
    for (int y = 0; y < 3; ++y)
        for (int c = 0; c < 3; ++c)
            for (int x = 0; x < 12; ++x)
                data.push_back(static_cast<std::uint8_t>(y * 40 + c * 12 + x));
    const Decoded d = decode(pcxtest::pcxFile(h, pcxtest::encodeRle(data)));
    ASSERT_TRUE(d.ok);
    // Last row, column 7: blue from plane 2, green plane 1, red plane 0 of line 2.
    const std::size_t at = std::size_t{2 * 8 + 7} * 3;
    EXPECT_EQ(d.bits[at + 0], 2 * 40 + 24 + 7);
    EXPECT_EQ(d.bits[at + 1], 2 * 40 + 12 + 7);
    EXPECT_EQ(d.bits[at + 2], 2 * 40 + 7);
}

TEST(Decode24Test, TruncatedDataLeavesZeroPixels) {
    PcxHeader h;
    h.bitsPerPixel = 8;
    h.planes = 3;
    h.xMax = 7;
    h.yMax = 3;
    h.bytesPerLine = 8;
    const Decoded d = decode(pcxtest::pcxFile(h, {0xC8, 0x11, 0xC8, 0x22, 0xC8, 0x33, 0xC5}));
    ASSERT_TRUE(d.ok);
    ASSERT_EQ(d.bits.size(), 8u * 4 * 3);
    EXPECT_EQ(d.bits[0], 0x33);
    EXPECT_EQ(d.bits[1], 0x22);
    EXPECT_EQ(d.bits[2], 0x11);
    EXPECT_EQ(Bytes(d.bits.begin() + 24, d.bits.end()), Bytes(72, 0));
}

// --- whole pictures against a plain reference decoder ----------------------------------

namespace {

// The decoder as the format describes it, one byte at a time: expand the whole data into one
// work buffer of the length the layout asks for, then take rows, planes and palettes from it.
// The buffer holds every file line also when lines are longer than the rows (bpl above W).
Decoded referenceDecode(const Bytes &file) {
    Decoded d;
    const auto u16 = [&file](std::size_t at) { return file[at] | (file[at + 1] << 8); };
    const int width = u16(8) - u16(4) + 1;
    const int height = u16(10) - u16(6) + 1;
    const int w = (width + 7) / 8 * 8;
    const int bpl = u16(66);
    const int product = file[3] * file[65];
    const Bytes data(file.begin() + 128, file.end());
    d.ok = true;
    d.header.biSize = 40;
    d.header.biWidth = w;
    d.header.biPlanes = 1;
    d.header.biSizeImage = static_cast<std::uint32_t>(w * height);
    int entries = 0;
    if (product == 4) {
        d.header.biBitCount = 8;
        d.header.biClrUsed = 16;
        d.header.biHeight = height;
        const Bytes stream = referenceExpand(data, static_cast<std::size_t>(bpl) * height * 4);
        d.bits.assign(static_cast<std::size_t>(w) * height, 0);
        for (int y = 0; y < height; ++y)
            for (int j = 0; j < std::min(bpl, w / 8); ++j)
                for (int k = 7; k >= 0; --k) {
                    int index = 0;
                    for (int p = 0; p < 4; ++p) {
                        const std::size_t at = static_cast<std::size_t>(4 * y + p) * bpl + j;
                        index |= (at < stream.size() ? (stream[at] >> k) & 1 : 0) << p;
                    }
                    d.bits[static_cast<std::size_t>(height - 1 - y) * w +
                           8 * static_cast<std::size_t>(j) + 7 - k] =
                        static_cast<std::uint8_t>(index);
                }
        entries = 16;
    } else if (product == 8) {
        d.header.biBitCount = 8;
        d.header.biHeight = -height;
        const Bytes stream =
            referenceExpand(data, static_cast<std::size_t>(std::max(w, bpl)) * height);
        d.bits.assign(static_cast<std::size_t>(w) * height, 0);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < std::min(bpl, w); ++x) {
                const std::size_t at = static_cast<std::size_t>(y) * bpl + x;
                d.bits[static_cast<std::size_t>(y) * w + x] = at < stream.size() ? stream[at] : 0;
            }
        entries = 256;
    } else {
        d.header.biBitCount = 24;
        d.header.biHeight = -height;
        d.header.biSizeImage = static_cast<std::uint32_t>(3 * w * height);
        const Bytes stream =
            referenceExpand(data, static_cast<std::size_t>(3) * std::max(w, bpl) * height);
        d.bits.assign(static_cast<std::size_t>(3) * w * height, 0);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < std::min(bpl, w); ++x)
                for (int c = 0; c < 3; ++c) {
                    const std::size_t at = static_cast<std::size_t>(3 * y + c) * bpl + x;
                    d.bits[(static_cast<std::size_t>(y) * w + x) * 3 + 2 - c] =
                        at < stream.size() ? stream[at] : 0;
                }
    }
    d.info.assign(40 + 4 * static_cast<std::size_t>(entries), 0);
    std::memcpy(d.info.data(), &d.header, 40);
    for (int k = 0; k < entries; ++k) {
        const std::size_t k3 = 3 * static_cast<std::size_t>(k);
        const std::size_t from = entries == 16 ? 16 + k3 : file.size() - 768 + k3;
        for (int c = 0; c < 3; ++c)
            d.info[40 + 4 * k + c] = file[from + 2 - c];
    }
    return d;
}

} // namespace

// Random pictures of the three layouts: widths on and off multiples of 8, lines shorter and
// longer than the rows, runs crossing lines and planes, count-looking values, flat areas with
// long runs, and data that ends early. Every decoding must be the reference's, byte for byte.
TEST(DecodeTest, RandomPicturesMatchThePlainReference) {
    std::mt19937 random(20261215);
    for (int round = 0; round < 150; ++round) {
        const int product = (round % 3 == 0) ? 4 : (round % 3 == 1) ? 8 : 24;
        PcxHeader h;
        h.bitsPerPixel = product == 4 ? 1 : 8;
        h.planes = product == 4 ? 4 : product == 8 ? 1 : 3;
        const int width = 1 + static_cast<int>(random() % 700);
        const int height = 1 + static_cast<int>(random() % 60);
        h.xMin = static_cast<int>(random() % 5);
        h.xMax = h.xMin + width - 1;
        h.yMax = height - 1;
        const int natural = product == 4 ? (width + 7) / 8 : width;
        h.bytesPerLine = std::max(0, natural + static_cast<int>(random() % 9) - 4);
        for (std::uint8_t &b : h.palette16)
            b = static_cast<std::uint8_t>(random());
        // Grain (literals, and runs of at most two bytes as photographs give: values of 0xC0
        // and more escaped as runs of one), in every other round with runs of any length, in
        // some with flat stretches of long runs.
        const std::size_t want = static_cast<std::size_t>(h.bytesPerLine + 8) * height * h.planes;
        const std::uint32_t longestRun = round % 2 == 0 ? 3 : 64;
        Bytes data;
        while (data.size() < want) {
            const std::uint32_t r = random();
            if (round % 4 == 1 && r % 50 == 0) {
                const std::uint8_t value = static_cast<std::uint8_t>(r >> 8);
                for (int i = 0; i < 1 + static_cast<int>(r >> 16) % 40; ++i) {
                    data.push_back(0xFF);
                    data.push_back(value);
                }
            } else if ((r & 3) == 0) {
                data.push_back(static_cast<std::uint8_t>(0xC0 + (r >> 8) % longestRun));
                data.push_back(static_cast<std::uint8_t>(r >> 16));
            } else {
                const auto literal = static_cast<std::uint8_t>(r >> 8);
                if (literal >= 0xC0 && longestRun < 64)
                    data.push_back(0xC1); // as a writer escapes it
                data.push_back(literal);
            }
        }
        if (round % 5 == 4)
            data.resize(data.size() * (random() % 100) / 100); // ends early
        Bytes trailer;
        if (product == 8) {
            trailer.push_back(0x0C);
            for (int i = 0; i < 768; ++i)
                trailer.push_back(static_cast<std::uint8_t>(random()));
        }
        const Bytes file = pcxtest::pcxFile(h, data, trailer);
        const Decoded got = decode(file);
        const Decoded expected = referenceDecode(file);
        ASSERT_TRUE(got.ok) << "round " << round;
        EXPECT_EQ(std::memcmp(&got.header, &expected.header, sizeof got.header), 0)
            << "round " << round;
        EXPECT_EQ(got.info, expected.info) << "round " << round;
        ASSERT_EQ(got.bits.size(), expected.bits.size()) << "round " << round;
        EXPECT_TRUE(got.bits == expected.bits)
            << "round " << round << " layout " << product << " width " << width << " bpl "
            << h.bytesPerLine << " height " << height;
    }
}
