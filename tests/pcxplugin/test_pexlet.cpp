// The four exports of the native pexlet.so, loaded with dlopen like a host loads a plug-in.

#include "fixtures.h"
#include "nativeplugin.h"
#include "pcxbuilder.h"
#include "pexletversion.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <string>

using pcxtest::Bytes;
using pcxtest::PcxHeader;

namespace {

// The exact text expected for info number 1; sizeof Title counts the terminator, so sizeof Title -
// 1 is the text length, and the cases below give it once as a buffer one byte too small and once
// as an exact fit.
constexpr char Title[] = "PCX Plug-in (v1.0.0 Build 25) " PEXLET_NOTICE;

// All tests share one loaded library, created once per suite, and every test reads it through
// plugin() or native.
class PexletTest : public testing::Test {
protected:
    static void SetUpTestSuite() { native = new pcxtest::NativePlugin(PEXLET_NATIVE_PATH); }
    static void TearDownTestSuite() {
        delete native;
        native = nullptr;
    }
    // An assertion in SetUp ends the test before its body, so no test calls into a library that
    // failed to load.
    void SetUp() override { ASSERT_EQ(native->error, ""); }

    const pexlethost::Plugin &plugin() const { return native->plugin; }

    // Every byte, padding included, is 0xA5, so a memcmp against a fresh sentinel detects any
    // write the plug-in makes to the record.
    static pexlet::PictureInfo sentinelRecord() {
        pexlet::PictureInfo info;
        std::memset(&info, 0xA5, sizeof info);
        return info;
    }

    // The file's bytes are passed as memory input with their size as length; the flag defaults to
    // 1.
    int pictureInfo(const Bytes &file, pexlet::PictureInfo &info, unsigned flag = 1) const {
        return plugin().getPictureInfo(reinterpret_cast<const char *>(file.data()),
                                       static_cast<pexlet::LengthArg>(file.size()), flag, &info);
    }

    static pcxtest::NativePlugin *native;
};

pcxtest::NativePlugin *PexletTest::native = nullptr;

// The fixtures are rebuilt into a fresh map on each call; at() on this map throws
// std::out_of_range for a name that is not among them.
std::map<std::string, Bytes> fixtures() {
    std::map<std::string, Bytes> m;
    for (auto &[name, bytes] : pcxtest::fixtureFiles())
        m[name] = bytes;
    return m;
}

} // namespace

// --- GetPluginInfo ----------------------------------------------------------------------

struct InfoCase {
    int infono;
    // Passed straight through as the buffer length; the cases include 0 and -1.
    int bufferLength;
    int expectedResult;
    const char *expectedText; // null: the buffer stays untouched
};

class PluginInfoTest : public PexletTest, public testing::WithParamInterface<InfoCase> {};

// The buffer is filled with 0x7E. The cases show the text is copied only when the length leaves
// room for the terminator: info 0 with length 4 answers 0 and writes nothing, while length 5
// answers 4 and holds "00IN".
TEST_P(PluginInfoTest, CopiesOnlyWhatFitsWithItsTerminator) {
    const InfoCase &c = GetParam();
    char buffer[300];
    std::memset(buffer, 0x7E, sizeof buffer);
    EXPECT_EQ(plugin().getPluginInfo(c.infono, buffer, c.bufferLength), c.expectedResult);
    if (c.expectedText) {
        EXPECT_STREQ(buffer, c.expectedText);
        // For "00IN", bytes 0 to 3 hold the text and byte 4 the terminator, so byte 5 is the first
        // one that must still be 0x7E.
        EXPECT_EQ(buffer[std::strlen(c.expectedText) + 1], 0x7E)
            << "nothing written past the terminator";
    } else {
        // When no text is expected, all 300 bytes must keep the fill, not just the first few.
        for (char ch : buffer)
            ASSERT_EQ(ch, 0x7E) << "the buffer must stay untouched";
    }
}

// Info numbers 0 to 3 have texts; 4, -1 and 1000 answer 0 and leave the buffer alone even with 300
// bytes of room.
INSTANTIATE_TEST_SUITE_P(
    Cases, PluginInfoTest,
    testing::Values(InfoCase{0, 4, 0, nullptr}, InfoCase{0, 5, 4, "00IN"},
                    InfoCase{0, 0, 0, nullptr}, InfoCase{0, -1, 0, nullptr},
                    InfoCase{2, 5, 0, nullptr}, InfoCase{2, 6, 5, "*.PCX"},
                    InfoCase{3, 9, 0, nullptr}, InfoCase{3, 10, 9, "PCX Image"},
                    InfoCase{1, sizeof Title - 1, 0, nullptr},
                    InfoCase{1, sizeof Title, static_cast<int>(sizeof Title - 1), Title},
                    InfoCase{4, 300, 0, nullptr}, InfoCase{-1, 300, 0, nullptr},
                    InfoCase{1000, 300, 0, nullptr}));

// --- IsSupported ------------------------------------------------------------------------

TEST_F(PexletTest, IsSupportedLooksOnlyAtTheFirstByteOfMemory) {
    // The first byte decides: 0x0A is accepted even under the name "a.bmp", and 0x0B is refused
    // even under "a.pcx", so the name plays no part in these cases.
    std::vector<char> head(2048, 0);
    head[0] = 0x0A;
    // i * 13 wraps when narrowed to char, which fills the rest with varied bytes.
    for (std::size_t i = 1; i < head.size(); ++i)
        head[i] = static_cast<char>(i * 13); // anything at all after the mark
    EXPECT_EQ(plugin().isSupported("a.bmp", reinterpret_cast<pexlet::SupportDataArg>(head.data())),
              1);
    head[0] = 0x0B;
    EXPECT_EQ(plugin().isSupported("a.pcx", reinterpret_cast<pexlet::SupportDataArg>(head.data())),
              0);
}

// Every value here fits in 16 bits, and each one must answer 0.
TEST_F(PexletTest, IsSupportedDoesNotReadFileHandles) {
    // Upper 16 bits 0: a file handle, 0 whatever file it names.
    for (pexlet::SupportDataArg handle :
         {pexlet::SupportDataArg{0}, pexlet::SupportDataArg{0x1C}, pexlet::SupportDataArg{0xFFFF}})
        EXPECT_EQ(plugin().isSupported("a.pcx", handle), 0) << handle;
}

// --- GetPictureInfo ---------------------------------------------------------------------

struct RecordCase {
    const char *file;
    // 0 for success, 2 for failure; width, height and depth are checked only when it is 0.
    int result;
    int width;
    int height;
    int depth;
};

class PictureInfoTest : public PexletTest, public testing::WithParamInterface<RecordCase> {};

TEST_P(PictureInfoTest, SameAnswerForEveryWayOfInput) {
    const RecordCase &c = GetParam();
    // Every fixture is written to a temporary folder, so the same file can be given both as memory
    // and as a path.
    pcxtest::TempFolder folder;
    const std::vector<std::string> names = pcxtest::writeFixtures(folder);
    const Bytes file = fixtures().at(c.file);
    const std::string path = folder.file(c.file);

    struct Way {
        const char *source;
        pexlet::LengthArg length;
        unsigned flag;
    };
    // Four memory inputs with flags 1, 2, 4 and 0xFF, then three path inputs whose flags have the
    // low three bits clear.
    const Way ways[] = {
        {reinterpret_cast<const char *>(file.data()), static_cast<pexlet::LengthArg>(file.size()),
         1},
        {reinterpret_cast<const char *>(file.data()), static_cast<pexlet::LengthArg>(file.size()),
         2},
        {reinterpret_cast<const char *>(file.data()), static_cast<pexlet::LengthArg>(file.size()),
         4},
        {reinterpret_cast<const char *>(file.data()), static_cast<pexlet::LengthArg>(file.size()),
         0xFF},
        {path.c_str(), 0, 0},
        {path.c_str(), 0, 0x10}, // low three bits 0: still file input
        {path.c_str(), 4096, 0}, // the offset argument is not used
    };
    for (const Way &way : ways) {
        // A fresh sentinel on each pass, so a write by one way cannot hide a write by the next.
        pexlet::PictureInfo info = sentinelRecord();
        ASSERT_EQ(plugin().getPictureInfo(way.source, way.length, way.flag, &info), c.result)
            << "flag " << way.flag;
        if (c.result != pexlet::ResultOk) {
            const pexlet::PictureInfo untouched = sentinelRecord();
            EXPECT_EQ(std::memcmp(&info, &untouched, sizeof info), 0)
                << "the record must stay untouched";
            continue;
        }
        // On success only width, height and colour depth vary between files; the position,
        // densities and hInfo are always zero.
        EXPECT_EQ(info.left, 0);
        EXPECT_EQ(info.top, 0);
        EXPECT_EQ(info.width, c.width);
        EXPECT_EQ(info.height, c.height);
        EXPECT_EQ(info.xDensity, 0);
        EXPECT_EQ(info.yDensity, 0);
        EXPECT_EQ(info.colorDepth, c.depth);
        EXPECT_EQ(info.hInfo, 0u);
    }
}

// The 16-colour files still report depth 8; mono, two-bit, truncated and non-PCX inputs all fail
// with 2.
INSTANTIATE_TEST_SUITE_P(
    Cases, PictureInfoTest,
    testing::Values(RecordCase{"pal16.pcx", 0, 24, 5, 8}, RecordCase{"pal256.pcx", 0, 24, 6, 8},
                    RecordCase{"rgb24.pcx", 0, 16, 4, 24}, RecordCase{"header16.pcx", 0, 24, 5, 8},
                    RecordCase{"header24.pcx", 0, 16, 4, 24}, RecordCase{"mono.pcx", 2, 0, 0, 0},
                    RecordCase{"twobit.pcx", 2, 0, 0, 0}, RecordCase{"short.pcx", 2, 0, 0, 0},
                    RecordCase{"notpcx.bin", 2, 0, 0, 0}));

// A single sentinel record serves all three failing calls, so the final memcmp proves that none of
// them wrote to it.
TEST_F(PexletTest, MissingFileAndBadLengthsFailWithTwo) {
    pexlet::PictureInfo info = sentinelRecord();
    EXPECT_EQ(plugin().getPictureInfo("/nonexistent/folder/x.pcx", 0, 0, &info), 2);
    const Bytes file = fixtures().at("rgb24.pcx");
    EXPECT_EQ(plugin().getPictureInfo(reinterpret_cast<const char *>(file.data()), -5, 1, &info),
              2);
    EXPECT_EQ(plugin().getPictureInfo(reinterpret_cast<const char *>(file.data()), 127, 1, &info),
              2);
    const pexlet::PictureInfo untouched = sentinelRecord();
    EXPECT_EQ(std::memcmp(&info, &untouched, sizeof info), 0);
}

// --- GetPicture -------------------------------------------------------------------------

TEST_F(PexletTest, GetPictureHandsOverTwoUnlockedBlocks) {
    // Counts blocks that are live in the native plug-in's local allocator, so the difference after
    // the call shows exactly what the plug-in allocated and kept.
    const long before = native->liveLocalBlocks();
    const Bytes file = fixtures().at("rgb24.pcx");
    void *info = nullptr;
    void *bits = nullptr;
    ASSERT_EQ(plugin().getPicture(reinterpret_cast<const char *>(file.data()),
                                  static_cast<pexlet::LengthArg>(file.size()), 1, &info, &bits,
                                  nullptr, 0),
              0);
    ASSERT_NE(info, nullptr);
    ASSERT_NE(bits, nullptr);
    EXPECT_EQ(native->liveLocalBlocks(), before + 2);
    // The info block is a 40-byte header; the pixel block holds 16 columns by 4 lines at 3 bytes
    // each, which is 192 bytes.
    EXPECT_EQ(plugin().size(info), 40u);
    EXPECT_EQ(plugin().size(bits), 16u * 4 * 3);

    // The fields are read with memcpy at offsets 4, 8 and 14 to avoid unaligned loads; a height of
    // -4 stores the four lines top-down, so the first line comes first in the block.
    auto *header = static_cast<const std::uint8_t *>(plugin().lock(info));
    std::int32_t width, height;
    std::uint16_t bitCount;
    std::memcpy(&width, header + 4, 4);
    std::memcpy(&height, header + 8, 4);
    std::memcpy(&bitCount, header + 14, 2);
    EXPECT_EQ(width, 16);
    EXPECT_EQ(height, -4);
    EXPECT_EQ(bitCount, 24);
    // This test took one lock, so an unlock result of 0 means no lock by the plug-in was still
    // held.
    EXPECT_EQ(plugin().unlock(info), 0) << "the plug-in left the block locked";

    // Red FF in column 0 of the first line: blue, green, red = 00 ?? FF; here green is 20.
    auto *pixels = static_cast<const std::uint8_t *>(plugin().lock(bits));
    // Pixels are stored blue, green, red, so the first pixel's red, green and blue values of FF,
    // 20 and 40 sit at offsets 2, 1 and 0.
    EXPECT_EQ(pixels[2], 0xFF);
    EXPECT_EQ(pixels[1], 20);
    EXPECT_EQ(pixels[0], 40);
    EXPECT_EQ(plugin().unlock(bits), 0) << "the plug-in left the block locked";

    plugin().release(info);
    plugin().release(bits);
    EXPECT_EQ(native->liveLocalBlocks(), before);
}

TEST_F(PexletTest, GetPictureFailureLeavesHandlesAndLeaksNothing) {
    const Bytes file = fixtures().at("pal256.pcx");
    const auto length = static_cast<pexlet::LengthArg>(file.size());
    const long before = native->liveLocalBlocks();
    // The pointer is only compared and never dereferenced, so the value just has to differ from
    // anything the plug-in would write.
    void *const sentinel = reinterpret_cast<void *>(std::uintptr_t{0x5A5A0000});

    // 1: the information block cannot be had; 2: the pixel block cannot be had after the
    // information block was allocated.
    for (int failing : {1, 2}) {
        // The injected failure is cleared at once after the call, so the checks and later tests
        // allocate normally.
        native->failLocalAlloc(failing);
        void *info = sentinel;
        void *bits = sentinel;
        EXPECT_EQ(plugin().getPicture(reinterpret_cast<const char *>(file.data()), length, 1, &info,
                                      &bits, nullptr, 0),
                  2);
        native->failLocalAlloc(0);
        EXPECT_EQ(info, sentinel);
        EXPECT_EQ(bits, sentinel);
        // When the second allocation fails, the first block must already have been released, so
        // the count must still match before.
        EXPECT_EQ(native->liveLocalBlocks(), before) << "allocation " << failing;
    }

    // Not a supported PCX, or too short: nothing allocated, nothing written.
    for (const char *name : {"mono.pcx", "short.pcx"}) {
        // These inputs fail before any allocation, which is checked once after the loop.
        const Bytes bad = fixtures().at(name);
        void *info = sentinel;
        void *bits = sentinel;
        EXPECT_EQ(plugin().getPicture(reinterpret_cast<const char *>(bad.data()),
                                      static_cast<pexlet::LengthArg>(bad.size()), 1, &info, &bits,
                                      nullptr, 0),
                  2);
        EXPECT_EQ(info, sentinel);
        EXPECT_EQ(bits, sentinel);
    }
    EXPECT_EQ(native->liveLocalBlocks(), before);
}

TEST_F(PexletTest, MemoryInputIsCopiedAndNeverWritten) {
    const Bytes file = fixtures().at("pal16.pcx");
    // NOLINTNEXTLINE(performance-unnecessary-copy-initialization): the bytes before the call
    const Bytes copy = file;
    pexlet::PictureInfo info = sentinelRecord();
    EXPECT_EQ(pictureInfo(file, info), 0);
    // Byte-for-byte equality with the copy taken beforehand shows the call never wrote to the
    // caller's memory.
    EXPECT_EQ(file, copy);
}

// The scripted host's report over the native library: the wine64 test compares the real
// Windows DLL's report with this one.
TEST_F(PexletTest, ScriptedHostReportHoldsTheExpectedAnswers) {
    pcxtest::TempFolder folder;
    const std::vector<std::string> names = pcxtest::writeFixtures(folder);
    // The trailing slash lets the report join the folder and the fixture names directly.
    const std::string text = pexlethost::report(plugin(), folder.path() + "/", names);
    EXPECT_NE(text.find(std::string("GetPluginInfo(1, 512) = ") + std::to_string(sizeof Title - 1) +
                        " \"" + Title + "\""),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("IsSupported(handle) = 0"), std::string::npos);
    // Neither marker may appear anywhere in the report.
    EXPECT_EQ(text.find("LOCKED"), std::string::npos);
    EXPECT_EQ(text.find("HANDLES WRITTEN"), std::string::npos);
    EXPECT_NE(text.find("GetPicture(memory, 127 bytes) = 2 untouched"), std::string::npos);
}

// --- against an independent encoder -----------------------------------------------------

namespace {

bool runCommand(const std::string &command) {
    // Only an exit status of 0 counts as success; a shell that cannot run and a failing command
    // both give false.
    return std::system(command.c_str()) == 0;
}

// An empty rgb after reading means the file was missing, was not an 8-bit P6 file, or was short.
struct Ppm {
    int width = 0;
    int height = 0;
    Bytes rgb;
};

Ppm readPpm(const std::string &path) {
    Ppm ppm;
    std::FILE *f = std::fopen(path.c_str(), "rb");
    if (!f)
        return ppm;
    int maxval = 0;
    // Spaces in the format skip any whitespace; only a maxval of 255 is accepted, so each sample
    // is one byte.
    if (std::fscanf(f, "P6 %d %d %d", &ppm.width, &ppm.height, &maxval) == 3 && maxval == 255) {
        // Consumes the single whitespace byte that ends the header, so the read below starts at
        // the first pixel.
        std::fgetc(f);
        ppm.rgb.resize(static_cast<std::size_t>(ppm.width) * ppm.height * 3);
        // A short read clears the pixels but leaves width and height as parsed.
        if (std::fread(ppm.rgb.data(), 1, ppm.rgb.size(), f) != ppm.rgb.size())
            ppm.rgb.clear();
    }
    std::fclose(f);
    return ppm;
}

// Red ramps across, green ramps down, and blue is a blocky pattern; at x=60, y=22 of 61x23, red is
// 60*255/61 = 250 and blue is (15^7)*37 = 296, which wraps to 40.
void writePpm(const std::string &path, int width, int height) {
    Bytes data;
    const std::string head =
        "P6\n" + std::to_string(width) + " " + std::to_string(height) + "\n255\n";
    data.assign(head.begin(), head.end());
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            data.push_back(static_cast<std::uint8_t>(x * 255 / width));
            data.push_back(static_cast<std::uint8_t>(y * 255 / height));
            data.push_back(static_cast<std::uint8_t>(((x / 4) ^ (y / 3)) * 37));
        }
    }
    pcxtest::writeBytes(path, data);
}

} // namespace

struct EncoderCase {
    const char *name;
    // Appended to the ImageMagick command line that writes the PCX.
    const char *options;
    int depth;
};

class IndependentEncoderTest : public PexletTest,
                               public testing::WithParamInterface<EncoderCase> {};

TEST_P(IndependentEncoderTest, DecodesToThePixelsTheEncoderReadsBack) {
    const std::string convert = PEXLET_IM_CONVERT;
    // An empty configured path means the encoder is absent, and the test is skipped rather than
    // failed.
    if (convert.empty())
        GTEST_SKIP() << "ImageMagick is not installed";
    pcxtest::TempFolder folder;
    const std::string source = folder.file("source.ppm");
    const std::string pcx = folder.file("im.pcx");
    const std::string back = folder.file("back.ppm");
    writePpm(source, 61, 23); // an odd width: W is 64
    // The PCX is decoded back by the same tool and that result is the reference, since palette
    // reduction to 200 colours can change pixels relative to the source.
    ASSERT_TRUE(runCommand(convert + " " + source + " " + GetParam().options + " " + pcx));
    ASSERT_TRUE(runCommand(convert + " " + pcx + " -depth 8 " + back));
    const Ppm expected = readPpm(back);
    ASSERT_EQ(expected.width, 61);
    ASSERT_EQ(expected.height, 23);

    pexlet::PictureInfo record{};
    // Path input: length 0 and flag 0.
    ASSERT_EQ(plugin().getPictureInfo(pcx.c_str(), 0, 0, &record), 0);
    EXPECT_EQ(record.colorDepth, GetParam().depth);
    void *info = nullptr;
    void *bits = nullptr;
    ASSERT_EQ(plugin().getPicture(pcx.c_str(), 0, 0, &info, &bits, nullptr, 0), 0);
    const auto *header = static_cast<const std::uint8_t *>(plugin().lock(info));
    const auto *pixels = static_cast<const std::uint8_t *>(plugin().lock(bits));
    std::int32_t w = 0;
    std::memcpy(&w, header + 4, 4);
    // Lines in the pixel block are 64 entries apart, not 61, so the index math below uses 64 and
    // only the first 61 columns are compared.
    ASSERT_EQ(w, 64);
    int mismatches = 0;
    for (int y = 0; y < 23; ++y) {
        for (int x = 0; x < 61; ++x) {
            std::uint8_t bgr[3];
            // At depth 24 each pixel is 3 bytes at (y*64+x)*3; at depth 8 it is one index byte,
            // and its colour comes from 4-byte palette entries after the 40-byte header, so index
            // 5 reads header bytes 60 to 62.
            if (GetParam().depth == 24) {
                std::memcpy(bgr, pixels + (static_cast<std::size_t>(y) * 64 + x) * 3, 3);
            } else {
                const std::uint8_t index = pixels[static_cast<std::size_t>(y) * 64 + x];
                std::memcpy(bgr, header + 40 + 4 * std::size_t{index}, 3);
            }
            const std::uint8_t *want = &expected.rgb[(static_cast<std::size_t>(y) * 61 + x) * 3];
            // The plug-in's bytes are blue, green, red while PPM is red, green, blue, hence the
            // crossed indices.
            if (bgr[2] != want[0] || bgr[1] != want[1] || bgr[0] != want[2])
                ++mismatches;
        }
    }
    EXPECT_EQ(mismatches, 0);
    // Each block is unlocked once to match its single lock, then released.
    plugin().unlock(bits);
    plugin().unlock(info);
    plugin().release(bits);
    plugin().release(info);
}

// Each case's name becomes the test's suffix, giving TrueColour and Palette.
INSTANTIATE_TEST_SUITE_P(Formats, IndependentEncoderTest,
                         testing::Values(EncoderCase{"TrueColour", "-type TrueColor", 24},
                                         EncoderCase{"Palette", "-colors 200 -type Palette", 8}),
                         [](const testing::TestParamInfo<EncoderCase> &paramInfo) {
                             return std::string(paramInfo.param.name);
                         });
