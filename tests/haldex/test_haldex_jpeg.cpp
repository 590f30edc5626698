// The component's reduced JPEG decoding: which DCT scaling it picks, and what it decodes itself
// and what it leaves to Qt's reader.

#include "haldex/decodebudget.h"
#include "haldex/jpegdecoder.h"
#include "tests/support/quadrantpicture.h"
#include "tests/support/testsupport.h"

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QImageWriter>
#include <QPainter>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <csetjmp>
#include <cstdio>
#include <functional>
#include <string>

#include <jpeglib.h>

using namespace velmora;
using haldex::JpegDecode;

namespace {

// ---- the scale denominator ----

struct ScaleCase {
    // Each case's name also becomes the test's name, through the lambda at the end of the
    // instantiation.
    const char *name;
    // The stored size is the size in the file, and the target is the smallest size the reduced
    // decode must still reach.
    QSize stored, target;
    // The expected divisor: 1, 2, 4 or 8 in the cases below, where 1 means no reduction.
    int denominator;
};

class JpegScaleTest : public ::testing::TestWithParam<ScaleCase> {};

} // namespace

// Worked example for "paneOf1000": 6000 / 8 = 750 is below 1000, but 6000 / 4 = 1500 and 4000 / 4
// = 1000 both cover 1000 x 666, so 4 is expected.
TEST_P(JpegScaleTest, IsTheLargestReductionThatStillCoversTheTarget) {
    const ScaleCase &c = GetParam();
    // Both the stored and the target size go in as given, so the cases can test odd sides, tall
    // pictures, empty targets and oversized targets directly.
    EXPECT_EQ(haldex::jpegScaleDenominator(c.stored, c.target), c.denominator);
}

// The cases sit just on either side of each boundary: 750 fits an eighth of 6000, but 751 needs a
// quarter, and 3001 needs the whole picture.
INSTANTIATE_TEST_SUITE_P(
    Sizes, JpegScaleTest,
    ::testing::Values(ScaleCase{"paneOf1000", {6000, 4000}, {1000, 666}, 4},
                      ScaleCase{"exactEighth", {6000, 4000}, {750, 500}, 8},
                      ScaleCase{"onePixelPastAnEighth", {6000, 4000}, {751, 500}, 4},
                      ScaleCase{"exactHalf", {6000, 4000}, {3000, 2000}, 2},
                      ScaleCase{"onePixelPastAHalf", {6000, 4000}, {3001, 2000}, 1},
                      // libjpeg rounds a reduced side up: 6001 / 8 gives 751.
                      ScaleCase{"oddSidesRoundUp", {6001, 4001}, {751, 501}, 8},
                      ScaleCase{"tallPicture", {3000, 6000}, {375, 750}, 8},
                      ScaleCase{"emptyTarget", {6000, 4000}, {0, 0}, 1},
                      ScaleCase{"targetLargerThanThePicture", {100, 100}, {200, 200}, 1}),
    [](const auto &paramInfo) { return std::string(paramInfo.param.name); });

namespace {

// ---- decoding ----

// Detail everywhere, so that the coded data fills the file evenly.
QImage detailed(int width, int height) {
    // The quadrant colours stay between the dots, but the cases that use this picture check no
    // pixels.
    QImage image = test::quadrantPicture(width, height);
    // A dot every fifth pixel, with a start that shifts by row through (y * 7) % 5, spreads
    // high-frequency detail over every row.
    for (int y = 0; y < height; ++y)
        for (int x = (y * 7) % 5; x < width; x += 5)
            image.setPixel(x, y, qRgb((x * 13) % 256, (y * 29) % 256, ((x + y) * 7) % 256));
    return image;
}

// Writes through QImageWriter into memory at quality 92, so the tests need no file on disk for
// encoding.
QByteArray encode(const QImage &image, bool progressive = false) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "JPEG");
    writer.setQuality(92);
    writer.setProgressiveScanWrite(progressive);
    // A failed write is recorded as a test failure, but the bytes are still returned, so the case
    // goes on and fails at its own checks.
    EXPECT_TRUE(writer.write(image));
    return bytes;
}

// The JPEG with an Exif block saying "turn 90 degrees clockwise to view" (orientation 6).
QByteArray turnedClockwise(const QByteArray &jpeg) {
    // The existing comment gives the bytes' meaning; they are used here only as the Exif payload.
    const char tiff[] = {'I', 'I', 42, 0, 8, 0, 0, 0, 1, 0, 0x12, 0x01, 3,
                         0,   1,   0,  0, 0, 6, 0, 0, 0, 0, 0,    0,    0};
    QByteArray app1("Exif\0\0", 6);
    app1.append(tiff, sizeof tiff);
    QByteArray segment("\xFF\xE1", 2);
    // The APP1 length field is big-endian and counts its own two bytes as well as the payload that
    // follows it.
    segment.append(char((app1.size() + 2) >> 8));
    segment.append(char((app1.size() + 2) & 0xFF));
    // The segment goes straight after the two-byte start-of-image marker, ahead of every other
    // segment of the encoded file.
    return jpeg.left(2) + segment + app1 + jpeg.mid(2);
}

// A CMYK JPEG, written by libjpeg itself (Qt 6.4 writes none).
QByteArray cmykJpeg(int width, int height) {
    // The libjpeg error manager must be the first member, so that the pointer libjpeg holds can be
    // cast back to the whole struct inside error_exit.
    struct Error {
        jpeg_error_mgr base;
        std::jmp_buf jump;
    } err{};
    jpeg_compress_struct info{};
    info.err = jpeg_std_error(&err.base);
    // libjpeg's default error_exit ends the process; a capture-free lambda converts to the plain
    // function pointer libjpeg expects and jumps back to the setjmp instead.
    err.base.error_exit = [](j_common_ptr c) {
        std::longjmp(reinterpret_cast<Error *>(c->err)->jump, 1);
    };
    unsigned char *out = nullptr;
    unsigned long size = 0;
    // One row of mid-level samples in all four channels, reused for every scanline.
    std::vector<JSAMPLE> row(std::size_t(width) * 4, 0x80);
    // On any libjpeg error the jump lands here: the compressor is destroyed, the memory buffer is
    // freed, and the test gets an empty array.
    if (setjmp(err.jump)) {
        jpeg_destroy_compress(&info);
        std::free(out);
        return {};
    }
    jpeg_create_compress(&info);
    // jpeg_mem_dest allocates the output buffer itself and reports its size, which is why it is
    // released with std::free.
    jpeg_mem_dest(&info, &out, &size);
    info.image_width = JDIMENSION(width);
    info.image_height = JDIMENSION(height);
    info.input_components = 4;
    // The colour space is set before jpeg_set_defaults, because the defaults are chosen from it.
    info.in_color_space = JCS_CMYK;
    jpeg_set_defaults(&info);
    jpeg_start_compress(&info, TRUE);
    while (info.next_scanline < info.image_height) {
        JSAMPROW r = row.data();
        jpeg_write_scanlines(&info, &r, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    // The bytes are copied into the QByteArray before the libjpeg buffer is freed.
    QByteArray bytes(reinterpret_cast<const char *>(out), qsizetype(size));
    std::free(out);
    return bytes;
}

// A small JPEG whose frame header claims 20000 x 20000 pixels.
QByteArray claimingHuge() {
    QByteArray bytes = encode(test::quadrantPicture(16, 16));
    // Looks for the baseline frame marker; QImageWriter writes a baseline file here, because
    // progressive is off by default in encode.
    const qsizetype sof = bytes.indexOf(QByteArray("\xFF\xC0", 2));
    EXPECT_GT(sof, 0);
    // In the frame header, the marker is followed by a two-byte length and a one-byte precision,
    // then height and width in big-endian order; the chained assignment writes the same high byte
    // to both.
    bytes[sof + 5] = bytes[sof + 7] = char(20000 >> 8);
    bytes[sof + 6] = bytes[sof + 8] = char(20000 & 0xFF);
    return bytes;
}

// Selects which pixel check the decode test runs on the result.
enum class Pixels { Quadrants, TurnedQuadrants, Grey, Any };

struct DecodeCase {
    const char *name;
    // A function rather than bytes, so each case builds its file only when its test runs.
    std::function<QByteArray()> bytes;
    QSize box;
    bool fit;
    // Decoded, LeftToQt or TooLarge; the checks after it depend on this value.
    JpegDecode::Outcome outcome;
    int denominator; // when decoded
    QSize image;     // when decoded
    QSize own;       // as viewed; also the size a refusal declares
    // Whether the decoder should report that the data ended before the picture did.
    bool ranOut;
    Pixels pixels;
};

// No fixture state: each test makes its own temporary file, descriptor and budget.
class JpegDecodeTest : public ::testing::TestWithParam<DecodeCase> {};

} // namespace

TEST_P(JpegDecodeTest, DecodesReducedOrLeavesItToQt) {
    const DecodeCase &c = GetParam();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The decoder takes a file descriptor, so the bytes must first be written to a real file.
    const QString file = test::writeFile(dir.filePath(QStringLiteral("p.jpg")), c.bytes());
    const int fd = ::open(QFile::encodeName(file).constData(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    // The descriptor's position does not matter: the decoder reads from the file's start.
    ASSERT_EQ(::lseek(fd, 7, SEEK_SET), 7);
    // A budget of 1 GiB, so that none of these cases is refused for memory; the limit tests cover
    // that separately.
    haldex::DecodeBudget budget(std::uint64_t(1) << 30);
    haldex::DecodeRequest request;
    request.box = c.box;
    request.fit = c.fit;
    request.budget = &budget;
    // The test closes the descriptor itself straight after the call.
    JpegDecode decoded = haldex::decodeJpegReduced(fd, request);
    ::close(fd);

    ASSERT_EQ(decoded.outcome, c.outcome);
    // A refusal still reports the size read from the frame header, which is 20000 x 20000 in the
    // one TooLarge case.
    if (c.outcome == JpegDecode::Outcome::TooLarge) {
        EXPECT_EQ(decoded.declared, c.own);
    }
    // Any result other than Decoded must carry no image and must have given back every byte it
    // reserved.
    if (c.outcome != JpegDecode::Outcome::Decoded) {
        EXPECT_TRUE(decoded.picture.image.isNull());
        EXPECT_EQ(budget.inUse(), 0u);
        return;
    }
    EXPECT_EQ(decoded.denominator, c.denominator);
    EXPECT_EQ(decoded.picture.own, c.own);
    // For a decoded picture, the declared size equals the viewed size, so in the turned case both
    // are 400 x 800.
    EXPECT_EQ(decoded.declared, c.own);
    EXPECT_EQ(decoded.ranOut, c.ranOut);
    const QImage &image = decoded.picture.image;
    // For example, "justUnderTheWhole" expects 790 x 592: at divisor 1, 600 scaled by 790 / 800 is
    // 592.5, and the expected height is 592.
    ASSERT_EQ(image.size(), c.image);
    // The memory stays reserved while the picture is held.
    EXPECT_GT(budget.inUse(), 0u);
    const int w = image.width(), h = image.height();
    // The samples sit at the centre of each quadrant, away from the edges where the colours meet
    // and DCT blurring mixes them.
    const QRgb tl = image.pixel(w / 4, h / 4), tr = image.pixel(3 * w / 4, h / 4);
    const QRgb bl = image.pixel(w / 4, 3 * h / 4), br = image.pixel(3 * w / 4, 3 * h / 4);
    switch (c.pixels) {
    case Pixels::Quadrants:
        // A tolerance of 16 per channel allows for JPEG loss and the reduced decode.
        EXPECT_PRED3(test::nearColour, tl, qRgb(255, 0, 0), 16);
        EXPECT_PRED3(test::nearColour, tr, qRgb(0, 255, 0), 16);
        EXPECT_PRED3(test::nearColour, bl, qRgb(0, 0, 255), 16);
        EXPECT_PRED3(test::nearColour, br, qRgb(255, 255, 0), 16);
        break;
    case Pixels::TurnedQuadrants: // turned clockwise: the stored top-left is seen top-right
        EXPECT_PRED3(test::nearColour, tl, qRgb(0, 0, 255), 16);
        EXPECT_PRED3(test::nearColour, tr, qRgb(255, 0, 0), 16);
        EXPECT_PRED3(test::nearColour, bl, qRgb(255, 255, 0), 16);
        EXPECT_PRED3(test::nearColour, br, qRgb(0, 255, 0), 16);
        break;
    case Pixels::Grey:
        // Only greyness and relative brightness are checked, since the grey levels of the four
        // colours are not fixed here.
        EXPECT_TRUE(image.allGray());
        EXPECT_LT(qGray(tl), qGray(br)); // red is darker than yellow
        break;
    case Pixels::Any:
        break;
    }
}

namespace {

using Outcome = JpegDecode::Outcome;

// The shared 800 x 600 source; the Quadrants check expects red, green, blue and yellow from
// top-left to bottom-right.
QByteArray quadrantJpeg() {
    return encode(test::quadrantPicture(800, 600));
}

} // namespace

// Worked example for "eighth": 800 / 8 = 100 and 600 / 8 = 75, so a 100 x 100 box gives a 100 x 75
// image at divisor 8.
INSTANTIATE_TEST_SUITE_P(
    Files, JpegDecodeTest,
    ::testing::Values(
        DecodeCase{"quarter",
                   quadrantJpeg,
                   {200, 150},
                   true,
                   Outcome::Decoded,
                   4,
                   {200, 150},
                   {800, 600},
                   false,
                   Pixels::Quadrants},
        DecodeCase{"eighth",
                   quadrantJpeg,
                   {100, 100},
                   true,
                   Outcome::Decoded,
                   8,
                   {100, 75},
                   {800, 600},
                   false,
                   Pixels::Quadrants},
        DecodeCase{"half",
                   quadrantJpeg,
                   {400, 400},
                   true,
                   Outcome::Decoded,
                   2,
                   {400, 300},
                   {800, 600},
                   false,
                   Pixels::Quadrants},
        DecodeCase{"justUnderTheWhole",
                   quadrantJpeg,
                   {790, 790},
                   true,
                   Outcome::Decoded,
                   1,
                   {790, 592},
                   {800, 600},
                   false,
                   Pixels::Quadrants},
        DecodeCase{"progressive",
                   [] { return encode(test::quadrantPicture(800, 600), true); },
                   {200, 150},
                   true,
                   Outcome::Decoded,
                   4,
                   {200, 150},
                   {800, 600},
                   false,
                   Pixels::Quadrants},
        DecodeCase{"grey",
                   [] {
                       return encode(test::quadrantPicture(800, 600).convertToFormat(
                           QImage::Format_Grayscale8));
                   },
                   {200, 200},
                   true,
                   Outcome::Decoded,
                   4,
                   {200, 150},
                   {800, 600},
                   false,
                   Pixels::Grey},
        // Stored 800 x 400, seen 400 x 800: the box applies to the picture as it is seen.
        DecodeCase{"turnedByExif",
                   [] { return turnedClockwise(encode(test::quadrantPicture(800, 400))); },
                   {100, 100},
                   true,
                   Outcome::Decoded,
                   8,
                   {50, 100},
                   {400, 800},
                   false,
                   Pixels::TurnedQuadrants},
        DecodeCase{"cutInHalf",
                   [] {
                       const QByteArray b = encode(detailed(800, 600));
                       // Cutting the file at half its length stops the coded data partway through
                       // the picture, so the case still expects Decoded, now with ranOut set.
                       return b.left(b.size() / 2);
                   },
                   {200, 150},
                   true,
                   Outcome::Decoded,
                   4,
                   {200, 150},
                   {800, 600},
                   true,
                   Pixels::Any},
        DecodeCase{"progressiveCut",
                   [] {
                       const QByteArray b = encode(detailed(800, 600), true);
                       return b.left(b.size() / 2);
                   },
                   {200, 150},
                   true,
                   Outcome::Decoded,
                   4,
                   {200, 150},
                   {800, 600},
                   true,
                   Pixels::Any},
        DecodeCase{"bytesAfterTheEnd",
                   [] { return encode(detailed(800, 600)) + QByteArray(5000, '\x11'); },
                   {200, 150},
                   true,
                   Outcome::Decoded,
                   4,
                   {200, 150},
                   {800, 600},
                   false,
                   Pixels::Any},
        // Wanted whole, or not reduced at all: Qt's reader decodes it in place.
        DecodeCase{"boxAsLargeAsThePicture",
                   quadrantJpeg,
                   {800, 600},
                   true,
                   Outcome::LeftToQt,
                   0,
                   {},
                   {},
                   false,
                   Pixels::Any},
        DecodeCase{"notFitted",
                   quadrantJpeg,
                   {200, 150},
                   false,
                   Outcome::LeftToQt,
                   0,
                   {},
                   {},
                   false,
                   Pixels::Any},
        DecodeCase{"cmyk",
                   [] { return cmykJpeg(400, 300); },
                   {100, 100},
                   true,
                   Outcome::LeftToQt,
                   0,
                   {},
                   {},
                   false,
                   Pixels::Any},
        DecodeCase{"notAJpeg",
                   [] { return QByteArray("\xFF\xD8\xFF not a jpeg", 15); },
                   {100, 100},
                   true,
                   Outcome::LeftToQt,
                   0,
                   {},
                   {},
                   false,
                   Pixels::Any},
        DecodeCase{"empty",
                   [] { return QByteArray(); },
                   {100, 100},
                   true,
                   Outcome::LeftToQt,
                   0,
                   {},
                   {},
                   false,
                   Pixels::Any},
        DecodeCase{"claimsTwentyThousandSquare",
                   claimingHuge,
                   {100, 100},
                   true,
                   Outcome::TooLarge,
                   0,
                   {},
                   {20000, 20000},
                   false,
                   Pixels::Any}),
    [](const auto &paramInfo) { return std::string(paramInfo.param.name); });

namespace {

// Each limit case makes the same 800 x 600 file too large in a different way.
struct LimitCase {
    const char *name;
    std::uint64_t budget;    // bytes
    // A case sets this one below 800 * 600, so the picture fails the pixel limit by one pixel.
    std::uint64_t maxPixels; // the most a declared picture may have
};

class JpegLimitTest : public ::testing::TestWithParam<LimitCase> {};

} // namespace

// A picture past the pixel limit, or a decode that needs more than the whole budget, is refused
// with the picture's size before anything is allocated.
TEST_P(JpegLimitTest, IsRefusedWithTheDeclaredSize) {
    const LimitCase &c = GetParam();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString file = test::writeFile(dir.filePath(QStringLiteral("p.jpg")), quadrantJpeg());
    const int fd = ::open(QFile::encodeName(file).constData(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    haldex::DecodeBudget budget(c.budget);
    haldex::DecodeRequest request;
    request.box = QSize(200, 150);
    request.fit = true;
    request.budget = &budget;
    // The decode tests leave maxPixels at the request's default; only these cases set it.
    request.maxPixels = c.maxPixels;
    const JpegDecode decoded = haldex::decodeJpegReduced(fd, request);
    ::close(fd);
    EXPECT_EQ(decoded.outcome, Outcome::TooLarge);
    EXPECT_EQ(decoded.declared, QSize(800, 600));
    EXPECT_TRUE(decoded.picture.image.isNull());
    // A peak of zero shows that nothing was ever reserved, not just that the reservations were
    // given back.
    EXPECT_EQ(budget.peak(), 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Limits, JpegLimitTest,
    ::testing::Values(LimitCase{"budgetTooSmall", 1000, haldex::kMaxPicturePixels},
                      LimitCase{"onePixelPastTheLimit", std::uint64_t(1) << 30, 800 * 600 - 1}),
    [](const auto &paramInfo) { return std::string(paramInfo.param.name); });
