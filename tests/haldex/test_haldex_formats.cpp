// HEIF/HEIC, AVIF and JPEG XL pictures through the image component: files made here by
// Debian's encoders (and, for thumbnails that differ from their picture, by libheif itself).

#include "haldex/modernformats.h"
#include "platform/haldexbinding.h"
#include "tests/support/encoders.h"
#include "tests/support/picturebombs.h"
#include "tests/support/quadrantpicture.h"
#include "tests/support/testsupport.h"

#include <QBuffer>
#include <QColorSpace>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageWriter>
#include <QPainter>
#include <QPointF>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <libheif/heif.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

using namespace velmora;
using test::Encoder;

namespace {

// The quadrant colours of a picture drawn by drawPicture, turned: `at` maps a point of the
// stored picture (in fractions of its size) to where it is seen.
void expectQuadrants(
    const QImage &image, int tolerance,
    const std::function<QPointF(QPointF)> &at = [](QPointF p) { return p; }) {
    auto pixel = [&](double fx, double fy) {
        const QPointF p = at(QPointF(fx, fy));
        return image.pixel(int(p.x() * image.width()), int(p.y() * image.height()));
    };
    EXPECT_PRED3(test::nearColour, pixel(0.25, 0.25), qRgb(255, 0, 0), tolerance);
    EXPECT_PRED3(test::nearColour, pixel(0.75, 0.25), qRgb(0, 255, 0), tolerance);
    EXPECT_PRED3(test::nearColour, pixel(0.25, 0.75), qRgb(0, 0, 255), tolerance);
    EXPECT_PRED3(test::nearColour, pixel(0.75, 0.75), qRgb(255, 255, 0), tolerance);
}

// The mean difference per channel between two pictures of one size.
double meanDifference(const QImage &a, const QImage &b) {
    const QImage x = a.convertToFormat(QImage::Format_RGB32);
    const QImage y = b.convertToFormat(QImage::Format_RGB32);
    double sum = 0;
    for (int j = 0; j < x.height(); ++j)
        for (int i = 0; i < x.width(); ++i) {
            const QRgb p = x.pixel(i, j), q = y.pixel(i, j);
            sum += std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) +
                   std::abs(qBlue(p) - qBlue(q));
        }
    return sum / (3.0 * x.width() * x.height());
}

QByteArray encodeJpeg(const QImage &image) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG", 95);
    return bytes;
}

// A TIFF block of one directory whose orientation is 6 ("turn 90 degrees clockwise to view").
QByteArray exifTiff6() {
    const char tiff[] = {'I',  'I',  42, 0, 8, 0, 0, 0, // little-endian TIFF, first IFD at 8
                         1,    0,                       // one entry
                         0x12, 0x01, 3,  0, 1, 0, 0, 0, 6, 0, 0, 0, // Orientation, SHORT, 1, 6
                         0,    0,    0,  0};                        // no next IFD
    return QByteArray(tiff, sizeof tiff);
}

// A JPEG whose Exif orientation says "turn 90 degrees clockwise to view" (value 6).
QByteArray withExifOrientation6(const QByteArray &jpeg) {
    const QByteArray app1 = QByteArray("Exif\0\0", 6) + exifTiff6();
    QByteArray segment("\xFF\xE1", 2);
    const int length = int(app1.size()) + 2;
    segment.append(char(length >> 8));
    segment.append(char(length & 0xFF));
    segment.append(app1);
    return jpeg.left(2) + segment + jpeg.mid(2);
}

class FormatsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_dir.isValid());
        Result<HaldexServerPtr> created = createHaldexServer();
        ASSERT_TRUE(created) << qPrintable(created.error());
        m_server = std::move(created).value();
    }
    QString path(const QString &name) const { return m_dir.filePath(name); }
    // Writes image as a PNG and encodes it; the encoded file's path.
    QString encoded(const QImage &image, Encoder encoder, const QString &name,
                    const QStringList &options = {}) {
        const QString png = path(name + QStringLiteral(".source.png"));
        EXPECT_TRUE(image.save(png, "PNG"));
        return encodedFrom(png, encoder, name, options);
    }
    QString encodedFrom(const QString &source, Encoder encoder, const QString &name,
                        const QStringList &options = {}) {
        const QString out = path(name);
        const QString error = test::encodePicture(encoder, source, out, options);
        EXPECT_TRUE(error.isEmpty()) << qPrintable(error);
        return out;
    }
    LoadedImage load(const QString &file, int boxWidth = 0, int boxHeight = 0, bool fit = false) {
        return loadImageViaComponent(m_server.get(), file, boxHeight, boxWidth, fit);
    }

    QTemporaryDir m_dir;
    HaldexServerPtr m_server;
};

} // namespace

// ---- each format decodes to its picture ----

struct FormatCase {
    const char *name;
    Encoder encoder;
    const char *suffix;
    QStringList options;
    int tolerance;    // per channel, away from the quadrants' edges
    double meanLimit; // the mean difference from the source over the whole picture
};

class FormatDecodeTest : public FormatsTest, public ::testing::WithParamInterface<FormatCase> {};

TEST_P(FormatDecodeTest, DecodesToTheSourcesPixels) {
    const FormatCase &c = GetParam();
    const QImage source = test::quadrantPicture(400, 200);
    const QString file =
        encoded(source, c.encoder, QStringLiteral("picture.") + QLatin1String(c.suffix), c.options);

    const LoadedImage full = load(file, 50, 50, false);
    ASSERT_TRUE(full.ok);
    EXPECT_EQ(full.width, 400);
    EXPECT_EQ(full.height, 200);
    ASSERT_EQ(full.image.size(), QSize(400, 200));
    expectQuadrants(full.image, c.tolerance);
    EXPECT_LE(meanDifference(full.image, source), c.meanLimit);

    const LoadedImage reduced = load(file, 100, 100, true);
    ASSERT_TRUE(reduced.ok);
    EXPECT_EQ(reduced.width, 400); // the picture's own size, whatever was decoded
    EXPECT_EQ(reduced.height, 200);
    ASSERT_EQ(reduced.image.size(), QSize(100, 50));
    expectQuadrants(reduced.image, c.tolerance + 8);
}

INSTANTIATE_TEST_SUITE_P(
    Formats, FormatDecodeTest,
    ::testing::Values(
        FormatCase{
            "heic", Encoder::Heif, "heic", {QStringLiteral("-q"), QStringLiteral("90")}, 16, 4.0},
        // Lossless RGB: libheif 1.15 brings full values back one step short (254), as its own
        // heif-convert does.
        FormatCase{"heicLossless",
                   Encoder::Heif,
                   "heif",
                   {QStringLiteral("-L"), QStringLiteral("-p"), QStringLiteral("chroma=444"),
                    QStringLiteral("--matrix_coefficients=0")},
                   1,
                   1.0},
        FormatCase{"avif",
                   Encoder::Avif,
                   "avif",
                   {QStringLiteral("-s"), QStringLiteral("9"), QStringLiteral("--min"),
                    QStringLiteral("0"), QStringLiteral("--max"), QStringLiteral("10")},
                   16,
                   4.0},
        // Full yellow gains some blue in the codec's own colours (djxl shows 26 of it).
        FormatCase{
            "jxl", Encoder::Jxl, "jxl", {QStringLiteral("-d"), QStringLiteral("1")}, 28, 4.0},
        FormatCase{"jxlLossless",
                   Encoder::Jxl,
                   "jxl",
                   {QStringLiteral("-d"), QStringLiteral("0")},
                   0,
                   0.0}),
    [](const auto &paramInfo) { return std::string(paramInfo.param.name); });

// A large picture reduced a lot: JPEG XL answers from its 1:8 pass, HEIF from its picture.
TEST_F(FormatsTest, StrongReductionShowsThePicture) {
    const QImage source = test::quadrantPicture(1600, 800);
    for (const Encoder e : {Encoder::Jxl, Encoder::Heif}) {
        const QString file = encoded(
            source, e, e == Encoder::Jxl ? QStringLiteral("big.jxl") : QStringLiteral("big.heic"));
        const LoadedImage li = load(file, 100, 100, true);
        ASSERT_TRUE(li.ok);
        EXPECT_EQ(li.width, 1600);
        EXPECT_EQ(li.height, 800);
        ASSERT_EQ(li.image.size(), QSize(100, 50));
        expectQuadrants(li.image, 24);
    }
}

// ---- every reduced load is the full picture, scaled ----

namespace {

// How a reduced-load fixture is made: written by Qt's own writer in `qtFormat`, or encoded from
// a PNG by a Debian encoder. The source is the quadrant picture with a band of each colour
// along its right edge, in 8 bits a channel or (deep) 16, or as a palette picture.
enum class Source { Rgb8, Rgb16, Palette2Bit, Palette8Bit };

struct ReducedCase {
    const char *name;
    Source source;
    const char *qtFormat; // null: encoded by `encoder`
    Encoder encoder;
    QStringList options;
    int lumaBits; // of a HEIF file as written; 0 where not checked
};

QImage reducedSource(Source source) {
    QImage image = test::quadrantPicture(
        800, 400, source == Source::Rgb16 ? QImage::Format_RGBX64 : QImage::Format_RGB32);
    if (source == Source::Palette2Bit) // four colours, two bits a pixel
        return image.convertToFormat(QImage::Format_Indexed8, Qt::ThresholdDither);
    QPainter p(&image);
    const QColor bands[] = {QColor(200, 120, 60), QColor(30, 30, 160), QColor(240, 240, 240),
                            QColor(10, 90, 10)};
    for (int i = 0; i < 4; ++i)
        p.fillRect(700, i * 100, 100, 100, bands[i]);
    p.end();
    if (source == Source::Palette8Bit)
        image = image.convertToFormat(QImage::Format_Indexed8, Qt::ThresholdDither);
    return image;
}

QByteArray bigEndian32(quint32 v) {
    QByteArray b(4, '\0');
    for (int i = 0; i < 4; ++i)
        b[i] = char(v >> (24 - 8 * i));
    return b;
}

// One PNG chunk: length, type, data and the CRC-32 of type and data.
QByteArray pngChunk(const char *type, const QByteArray &data) {
    const QByteArray body = QByteArray(type) + data;
    quint32 c = 0xFFFFFFFFu;
    for (const char byte : body) {
        c ^= quint8(byte);
        for (int k = 0; k < 8; ++k)
            c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1u)));
    }
    return bigEndian32(quint32(data.size())) + body + bigEndian32(~c);
}

// A PNG of a picture of at most four colours at two bits a pixel (Qt writes eight), as many
// tools write few colours.
QByteArray twoBitPng(const QImage &indexed) {
    const auto u32 = bigEndian32;
    QByteArray png("\x89PNG\r\n\x1A\n", 8);
    auto chunk = [&png](const char *type, const QByteArray &data) { png += pngChunk(type, data); };
    chunk("IHDR", u32(quint32(indexed.width())) + u32(quint32(indexed.height())) +
                      QByteArray("\x02\x03\0\0\0", 5));
    QByteArray palette;
    for (const QRgb c : indexed.colorTable()) {
        palette += char(qRed(c));
        palette += char(qGreen(c));
        palette += char(qBlue(c));
    }
    chunk("PLTE", palette);
    QByteArray rows;
    for (int y = 0; y < indexed.height(); ++y) {
        rows += '\0'; // no filter
        const uchar *line = indexed.constScanLine(y);
        for (int x = 0; x < indexed.width(); x += 4) {
            int packed = 0;
            for (int i = 0; i < 4; ++i)
                packed |= (x + i < indexed.width() ? line[x + i] & 3 : 0) << (6 - 2 * i);
            rows += char(packed);
        }
    }
    chunk("IDAT", qCompress(rows).mid(4)); // a zlib stream after Qt's length prefix
    chunk("IEND", {});
    return png;
}

} // namespace

class ReducedLoadTest : public FormatsTest, public ::testing::WithParamInterface<ReducedCase> {
protected:
    QString makeFile(const ReducedCase &c) {
        const QImage image = reducedSource(c.source);
        if (c.qtFormat) {
            const QString file = path(QStringLiteral("picture.") + QLatin1String(c.name));
            EXPECT_TRUE(image.save(file, c.qtFormat, 95)) << c.name;
            return file;
        }
        const QString png = path(QLatin1String(c.name) + QStringLiteral(".source.png"));
        if (c.source == Source::Palette2Bit) {
            EXPECT_EQ(image.colorCount(), 4);
            test::writeFile(png, twoBitPng(image));
            EXPECT_EQ(QImage(png).convertToFormat(QImage::Format_RGB32),
                      image.convertToFormat(QImage::Format_RGB32));
        } else {
            EXPECT_TRUE(image.save(png, "PNG"));
        }
        return encodedFrom(png, c.encoder, QLatin1String(c.name), c.options);
    }
};

// The catalog's boxes and the fitted preview ask for reduced pictures, which some decoders
// answer from a smaller source (a JPEG's DCT scaling, a HEIF thumbnail, a JPEG XL 1:8 pass):
// whatever the path and the depth, the picture is the one a full decode shows, only smaller.
TEST_P(ReducedLoadTest, ShowsTheFullPictureScaled) {
    const ReducedCase &c = GetParam();
    const QString file = makeFile(c);
    if (c.lumaBits) {
        const QByteArray bytes = test::readFile(file);
        std::unique_ptr<heif_context, void (*)(heif_context *)> context(heif_context_alloc(),
                                                                        heif_context_free);
        ASSERT_EQ(heif_context_read_from_memory(context.get(), bytes.constData(),
                                                std::size_t(bytes.size()), nullptr)
                      .code,
                  heif_error_Ok);
        heif_image_handle *handle = nullptr;
        ASSERT_EQ(heif_context_get_primary_image_handle(context.get(), &handle).code,
                  heif_error_Ok);
        EXPECT_EQ(heif_image_handle_get_luma_bits_per_pixel(handle), c.lumaBits);
        heif_image_handle_release(handle);
    }

    const LoadedImage full = load(file);
    ASSERT_TRUE(full.ok);
    ASSERT_EQ(full.image.size(), QSize(800, 400));
    // 60 wide: small enough for a thumbnail or a JPEG XL 1:8 pass to answer.
    for (const int box : {60, 150}) {
        SCOPED_TRACE(box);
        const LoadedImage reduced = load(file, box, box, true);
        ASSERT_TRUE(reduced.ok);
        EXPECT_EQ(reduced.width, 800);
        EXPECT_EQ(reduced.height, 400);
        const QSize size(box, box / 2);
        ASSERT_EQ(reduced.image.size(), size);
        const QImage expected = full.image.convertToFormat(QImage::Format_RGB32)
                                    .scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        EXPECT_LE(meanDifference(reduced.image, expected), 4.0);
        // Away from the edges between colours, every pixel matches.
        int mismatches = 0;
        for (int y = 2; y < size.height() - 2; ++y)
            for (int x = 2; x < size.width() - 2; ++x) {
                const int u = x * 800 / size.width(), v = y * 400 / size.height();
                const int margin = 3 * 800 / size.width();
                const auto nearEdge = [margin](int at, std::initializer_list<int> edges) {
                    for (const int e : edges)
                        if (std::abs(at - e) <= margin)
                            return true;
                    return false;
                };
                if (nearEdge(u, {400, 700}) || nearEdge(v, {100, 200, 300}))
                    continue;
                if (!test::nearColour(reduced.image.pixel(x, y), expected.pixel(x, y), 16) &&
                    ++mismatches <= 3)
                    ADD_FAILURE() << "at " << x << "," << y << ": " << std::hex
                                  << reduced.image.pixel(x, y) << " instead of "
                                  << expected.pixel(x, y);
            }
        EXPECT_EQ(mismatches, 0);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Decoders, ReducedLoadTest,
    ::testing::Values(
        ReducedCase{"jpg", Source::Rgb8, "JPEG", Encoder::Heif, {}, 0},
        ReducedCase{"png", Source::Rgb8, "PNG", Encoder::Heif, {}, 0},
        ReducedCase{"png16", Source::Rgb16, "PNG", Encoder::Heif, {}, 0},
        ReducedCase{"palette.png", Source::Palette8Bit, "PNG", Encoder::Heif, {}, 0},
        ReducedCase{"tif", Source::Rgb8, "TIFF", Encoder::Heif, {}, 0},
        ReducedCase{"tif16", Source::Rgb16, "TIFF", Encoder::Heif, {}, 0},
        ReducedCase{"webp", Source::Rgb8, "WEBP", Encoder::Heif, {}, 0},
        ReducedCase{"bmp", Source::Rgb8, "BMP", Encoder::Heif, {}, 0},
        ReducedCase{"heic8", Source::Rgb8, nullptr, Encoder::Heif, {}, 8},
        ReducedCase{"heic10",
                    Source::Rgb16,
                    nullptr,
                    Encoder::Heif,
                    {QStringLiteral("-b"), QStringLiteral("10")},
                    10},
        // A thumbnail answers small loads: at 8 and at 10 bits.
        ReducedCase{"heic8Thumbnail",
                    Source::Rgb8,
                    nullptr,
                    Encoder::Heif,
                    {QStringLiteral("-t"), QStringLiteral("80")},
                    8},
        ReducedCase{"heic10Thumbnail",
                    Source::Rgb16,
                    nullptr,
                    Encoder::Heif,
                    {QStringLiteral("-b"), QStringLiteral("10"), QStringLiteral("-t"),
                     QStringLiteral("80")},
                    10},
        // heif-enc writes a palette picture of fewer than 8 bits a pixel at 10 bits, reading
        // its rows as 16-bit ones: the file itself holds bands of other colours (libheif's
        // heif-convert shows them too), and a reduced load shows the same bands.
        ReducedCase{"heicFromPalette", Source::Palette2Bit, nullptr, Encoder::Heif, {}, 10},
        ReducedCase{"avif8",
                    Source::Rgb8,
                    nullptr,
                    Encoder::Avif,
                    {QStringLiteral("-s"), QStringLiteral("9")},
                    0},
        ReducedCase{
            "avif10",
            Source::Rgb16,
            nullptr,
            Encoder::Avif,
            {QStringLiteral("-s"), QStringLiteral("9"), QStringLiteral("-d"), QStringLiteral("10")},
            0},
        ReducedCase{"jxl8",
                    Source::Rgb8,
                    nullptr,
                    Encoder::Jxl,
                    {QStringLiteral("-d"), QStringLiteral("1")},
                    0},
        ReducedCase{
            "jxl10",
            Source::Rgb16,
            nullptr,
            Encoder::Jxl,
            {QStringLiteral("-d"), QStringLiteral("1"), QStringLiteral("--override_bitdepth=10")},
            0},
        ReducedCase{"jxl16Lossless",
                    Source::Rgb16,
                    nullptr,
                    Encoder::Jxl,
                    {QStringLiteral("-d"), QStringLiteral("0")},
                    0}),
    [](const auto &paramInfo) {
        std::string name = paramInfo.param.name;
        std::replace(name.begin(), name.end(), '.', '_');
        return name;
    });

// ---- transparency, depth ----

TEST_F(FormatsTest, TransparentPixelsComeBackOnWhite) {
    QImage image(64, 32, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter(&image).fillRect(32, 0, 32, 32, QColor(0, 0, 255));
    struct Case {
        Encoder encoder;
        const char *name;
        QStringList options;
    };
    const std::vector<Case> cases = {
        {Encoder::Heif, "alpha.heic", {QStringLiteral("-q"), QStringLiteral("95")}},
        {Encoder::Avif, "alpha.avif", {QStringLiteral("-s"), QStringLiteral("9")}},
        {Encoder::Jxl, "alpha.jxl", {QStringLiteral("-d"), QStringLiteral("0")}}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const LoadedImage li = load(encoded(image, c.encoder, QLatin1String(c.name), c.options));
        ASSERT_TRUE(li.ok);
        ASSERT_EQ(li.image.size(), QSize(64, 32));
        EXPECT_PRED3(test::nearColour, li.image.pixel(8, 16), qRgb(255, 255, 255), 6);
        EXPECT_PRED3(test::nearColour, li.image.pixel(56, 16), qRgb(0, 0, 255), 12);
    }
}

TEST_F(FormatsTest, TenAndSixteenBitPicturesBecomeEightBit) {
    // A 16-bit source: the encoders keep 10 bits (HEIF, AVIF) or all 16 (lossless JPEG XL).
    QImage deep = test::quadrantPicture(64, 32, QImage::Format_RGBX64);
    QPainter(&deep).fillRect(0, 0, 16, 32, QColor::fromRgba64(0x8000, 0x4000, 0x2000));
    struct Case {
        Encoder encoder;
        const char *name;
        QStringList options;
    };
    const std::vector<Case> cases = {
        {Encoder::Heif, "deep.heic", {QStringLiteral("-b"), QStringLiteral("10")}},
        {Encoder::Avif, "deep.avif", {QStringLiteral("-d"), QStringLiteral("10")}},
        {Encoder::Jxl, "deep.jxl", {QStringLiteral("-d"), QStringLiteral("0")}}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = encoded(deep, c.encoder, QLatin1String(c.name), c.options);
        ASSERT_EQ(
            test::readFile(path(QLatin1String(c.name) + QStringLiteral(".source.png"))).at(24),
            16); // the source really is 16 bits a channel
        const LoadedImage li = load(file);
        ASSERT_TRUE(li.ok);
        ASSERT_EQ(li.image.size(), QSize(64, 32));
        EXPECT_PRED3(test::nearColour, li.image.pixel(4, 16), qRgb(128, 64, 32), 8);
        EXPECT_PRED3(test::nearColour, li.image.pixel(40, 8), qRgb(0, 255, 0), 12);
        EXPECT_PRED3(test::nearColour, li.image.pixel(56, 24), qRgb(255, 255, 0), 12);
    }
}

// ---- colour profiles ----

TEST_F(FormatsTest, ColourProfilesAreApplied) {
    // A Display P3 picture (the PNG carries the profile, and the encoders keep it): shown in
    // sRGB, its colour is what Qt's own conversion makes of it, not its stored values.
    QImage p3(32, 16, QImage::Format_RGB32);
    p3.fill(qRgb(200, 120, 60));
    p3.setColorSpace(QColorSpace::DisplayP3);
    QImage expected = p3;
    expected.convertToColorSpace(QColorSpace::SRgb);
    const QRgb want = expected.pixel(0, 0);
    ASSERT_FALSE(test::nearColour(want, qRgb(200, 120, 60), 10)); // far enough apart to tell
    struct Case {
        Encoder encoder;
        const char *name;
        QStringList options;
    };
    const std::vector<Case> cases = {
        {Encoder::Heif,
         "p3.heic",
         {QStringLiteral("-L"), QStringLiteral("-p"), QStringLiteral("chroma=444"),
          QStringLiteral("--matrix_coefficients=0")}},
        {Encoder::Avif, "p3.avif", {QStringLiteral("-l")}},
        {Encoder::Jxl, "p3.jxl", {QStringLiteral("-d"), QStringLiteral("0")}},
        {Encoder::Jxl, "p3lossy.jxl", {QStringLiteral("-d"), QStringLiteral("1")}}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const LoadedImage li = load(encoded(p3, c.encoder, QLatin1String(c.name), c.options));
        ASSERT_TRUE(li.ok);
        EXPECT_PRED3(test::nearColour, li.image.pixel(16, 8), want, 4);
    }
}

// The formats Qt's readers decode: the profile a file embeds decides its colours too.

namespace {

enum class Profile { None, Srgb, AdobeRgb, DisplayP3, PngGammaChunk };

struct ProfileCase {
    const char *name;
    const char *format;
    Profile profile;
    QImage::Format pixels; // as the picture is written: palette, 8 or 16 bits a channel
    int tolerance;         // per channel, for lossy coding
};

// Skin as a camera stores it in Adobe RGB (1998), with a few other colours around it.
QImage profiledPicture(QImage::Format format) {
    QImage image(64, 32, QImage::Format_RGB32);
    image.fill(qRgb(224, 172, 140));
    QPainter(&image).fillRect(0, 0, 8, 32, QColor(40, 160, 90));
    return format == QImage::Format_Indexed8 ? image.convertToFormat(format, Qt::ThresholdDither)
                                             : image.convertToFormat(format);
}

} // namespace

class EmbeddedProfileTest : public FormatsTest,
                            public ::testing::WithParamInterface<ProfileCase> {};

TEST_P(EmbeddedProfileTest, PicturesAreShownInSrgb) {
    const ProfileCase &c = GetParam();
    QImage picture = profiledPicture(c.pixels);
    const QColorSpace space = c.profile == Profile::Srgb       ? QColorSpace(QColorSpace::SRgb)
                              : c.profile == Profile::AdobeRgb ? QColorSpace(QColorSpace::AdobeRgb)
                              : c.profile == Profile::DisplayP3
                                  ? QColorSpace(QColorSpace::DisplayP3)
                                  : QColorSpace();
    if (space.isValid())
        picture.setColorSpace(space);
    const QString file = path(QStringLiteral("skin.") + QString::fromLatin1(c.format).toLower());
    QImageWriter writer(file, c.format);
    writer.setQuality(100);
    ASSERT_TRUE(writer.write(picture)) << qPrintable(writer.errorString());
    if (c.profile == Profile::PngGammaChunk) {
        // gAMA 1/2.2 after the header, as ImageMagick and many others write: no profile.
        const QByteArray bytes = test::readFile(file);
        test::writeFile(file,
                        bytes.left(33) + pngChunk("gAMA", bigEndian32(45455)) + bytes.mid(33));
        ASSERT_TRUE(QImage(file).colorSpace().isValid()); // Qt makes a colour space of it
    } else {
        // The file carries the profile (the writers embed it as an ICC profile).
        ASSERT_EQ(QImage(file).colorSpace().isValid(), space.isValid());
    }

    // What the stored colours are in sRGB.
    QImage expected = picture.convertToFormat(QImage::Format_RGB32);
    if (space.isValid())
        expected.convertToColorSpace(QColorSpace::SRgb);
    const QRgb skin = expected.pixel(40, 16), green = expected.pixel(2, 16);
    if (c.profile == Profile::AdobeRgb) {
        ASSERT_PRED3(test::nearColour, skin, qRgb(242, 174, 140), 3);
    }
    for (const bool fit : {false, true}) {
        SCOPED_TRACE(fit ? "reduced" : "full");
        const LoadedImage li = load(file, 32, 32, fit);
        ASSERT_TRUE(li.ok);
        ASSERT_EQ(li.image.size(), fit ? QSize(32, 16) : QSize(64, 32));
        const int scale = fit ? 2 : 1;
        EXPECT_PRED3(test::nearColour, li.image.pixel(40 / scale, 16 / scale), skin, c.tolerance);
        EXPECT_PRED3(test::nearColour, li.image.pixel(2 / scale, 16 / scale), green,
                     c.tolerance + 2);
    }
}

INSTANTIATE_TEST_SUITE_P(
    QtFormats, EmbeddedProfileTest,
    ::testing::Values(
        ProfileCase{"jpegAdobeRgb", "JPEG", Profile::AdobeRgb, QImage::Format_RGB32, 3},
        ProfileCase{"jpegDisplayP3", "JPEG", Profile::DisplayP3, QImage::Format_RGB32, 3},
        ProfileCase{"jpegSrgb", "JPEG", Profile::Srgb, QImage::Format_RGB32, 3},
        ProfileCase{"jpegNone", "JPEG", Profile::None, QImage::Format_RGB32, 3},
        ProfileCase{"pngAdobeRgb", "PNG", Profile::AdobeRgb, QImage::Format_RGB32, 1},
        ProfileCase{"pngAlphaAdobeRgb", "PNG", Profile::AdobeRgb, QImage::Format_ARGB32, 1},
        ProfileCase{"png16AdobeRgb", "PNG", Profile::AdobeRgb, QImage::Format_RGBX64, 1},
        ProfileCase{"pngPaletteAdobeRgb", "PNG", Profile::AdobeRgb, QImage::Format_Indexed8, 1},
        ProfileCase{"pngSrgb", "PNG", Profile::Srgb, QImage::Format_RGB32, 0},
        ProfileCase{"pngNone", "PNG", Profile::None, QImage::Format_RGB32, 0},
        ProfileCase{"pngGammaChunkOnly", "PNG", Profile::PngGammaChunk, QImage::Format_RGB32, 0},
        ProfileCase{"webpAdobeRgb", "WEBP", Profile::AdobeRgb, QImage::Format_RGB32, 1},
        ProfileCase{"webpNone", "WEBP", Profile::None, QImage::Format_RGB32, 1},
        ProfileCase{"tiffAdobeRgb", "TIFF", Profile::AdobeRgb, QImage::Format_RGB32, 1},
        ProfileCase{"tiffDisplayP3", "TIFF", Profile::DisplayP3, QImage::Format_RGB32, 1},
        ProfileCase{"tiffNone", "TIFF", Profile::None, QImage::Format_RGB32, 0}),
    [](const auto &paramInfo) { return std::string(paramInfo.param.name); });

// ---- orientation ----

TEST_F(FormatsTest, OrientationIsApplied) {
    const QImage source = test::quadrantPicture(400, 200);
    const QString png = path(QStringLiteral("o.png"));
    ASSERT_TRUE(source.save(png, "PNG"));
    const QString turnedJpeg = test::writeFile(path(QStringLiteral("turned.jpg")),
                                               withExifOrientation6(encodeJpeg(source)));
    const QString exif = test::writeFile(path(QStringLiteral("exif6.tif")), exifTiff6());
    // Turned clockwise (Exif 6): the stored top-left is seen top-right.
    const auto clockwise = [](QPointF p) { return QPointF(1 - p.y(), p.x()); };
    // Turned anticlockwise (irot 1): the stored top-left is seen bottom-left.
    const auto anticlockwise = [](QPointF p) { return QPointF(p.y(), 1 - p.x()); };
    struct Case {
        const char *name;
        QString file;
        std::function<QPointF(QPointF)> at;
    };
    const std::vector<Case> cases = {
        // heif-enc keeps a JPEG's Exif block and adds no rotation property: Exif turns it.
        {"heicExif", encodedFrom(turnedJpeg, Encoder::Heif, QStringLiteral("exif.heic")),
         clockwise},
        // cjxl moves the Exif orientation into the codestream.
        {"jxlFromTurnedJpeg", encodedFrom(turnedJpeg, Encoder::Jxl, QStringLiteral("exif.jxl")),
         clockwise},
        {"avifIrot",
         encodedFrom(png, Encoder::Avif, QStringLiteral("irot.avif"),
                     {QStringLiteral("-s"), QStringLiteral("9"), QStringLiteral("--irot"),
                      QStringLiteral("1")}),
         anticlockwise},
        // With a rotation property, Exif only records how the camera stood: not turned twice.
        {"avifIrotAndExif",
         encodedFrom(png, Encoder::Avif, QStringLiteral("both.avif"),
                     {QStringLiteral("-s"), QStringLiteral("9"), QStringLiteral("--irot"),
                      QStringLiteral("1"), QStringLiteral("--exif"), exif}),
         anticlockwise}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        for (const bool fit : {false, true}) {
            const LoadedImage li = load(c.file, 100, 100, fit);
            ASSERT_TRUE(li.ok);
            EXPECT_EQ(li.width, 200); // the picture as it is viewed
            EXPECT_EQ(li.height, 400);
            ASSERT_EQ(li.image.size(), fit ? QSize(50, 100) : QSize(200, 400));
            expectQuadrants(li.image, 24, c.at);
        }
    }
}

// ---- HEIF thumbnails ----

namespace {

// A HEIC file of a quadrant picture whose thumbnail is plain magenta, so a test can tell which
// of the two a load showed. The thumbnail is made from a thumbSource picture, fitted into
// thumbBox.
QByteArray heicWithThumbnail(QSize picture, QSize thumbSource, int thumbBox) {
    struct Free {
        void operator()(heif_context *c) const { heif_context_free(c); }
        void operator()(heif_encoder *e) const { heif_encoder_release(e); }
        void operator()(heif_image *i) const { heif_image_release(i); }
        void operator()(heif_image_handle *h) const { heif_image_handle_release(h); }
    };
    auto toHeif = [](const QImage &image) {
        const QImage rgb = image.convertToFormat(QImage::Format_RGB888);
        heif_image *raw = nullptr;
        heif_image_create(rgb.width(), rgb.height(), heif_colorspace_RGB,
                          heif_chroma_interleaved_RGB, &raw);
        heif_image_add_plane(raw, heif_channel_interleaved, rgb.width(), rgb.height(), 8);
        int stride = 0;
        std::uint8_t *plane = heif_image_get_plane(raw, heif_channel_interleaved, &stride);
        for (int y = 0; y < rgb.height(); ++y)
            std::memcpy(plane + std::size_t(y) * std::size_t(stride), rgb.constScanLine(y),
                        std::size_t(rgb.width()) * 3);
        return std::unique_ptr<heif_image, Free>(raw);
    };
    std::unique_ptr<heif_context, Free> context(heif_context_alloc());
    heif_encoder *rawEncoder = nullptr;
    if (heif_context_get_encoder_for_format(context.get(), heif_compression_HEVC, &rawEncoder)
            .code != heif_error_Ok)
        return {};
    std::unique_ptr<heif_encoder, Free> encoder(rawEncoder);
    heif_encoder_set_lossy_quality(rawEncoder, 90);
    const auto main = toHeif(test::quadrantPicture(picture.width(), picture.height()));
    heif_image_handle *rawHandle = nullptr;
    if (heif_context_encode_image(context.get(), main.get(), rawEncoder, nullptr, &rawHandle)
            .code != heif_error_Ok)
        return {};
    std::unique_ptr<heif_image_handle, Free> handle(rawHandle);
    QImage magenta(thumbSource, QImage::Format_RGB32);
    magenta.fill(qRgb(255, 0, 255));
    const auto thumb = toHeif(magenta);
    heif_image_handle *rawThumb = nullptr;
    if (heif_context_encode_thumbnail(context.get(), thumb.get(), rawHandle, rawEncoder, nullptr,
                                      thumbBox, &rawThumb)
                .code != heif_error_Ok ||
        !rawThumb)
        return {};
    heif_image_handle_release(rawThumb);
    QByteArray bytes;
    heif_writer writer{};
    writer.writer_api_version = 1;
    writer.write = [](heif_context *, const void *data, size_t size, void *out) {
        static_cast<QByteArray *>(out)->append(static_cast<const char *>(data), qsizetype(size));
        return heif_error{heif_error_Ok, heif_suberror_Unspecified, ""};
    };
    heif_context_write(context.get(), &writer, &bytes);
    return bytes;
}

} // namespace

TEST_F(FormatsTest, HeifThumbnailServesSmallLoadsOnly) {
    const QString file = test::writeFile(path(QStringLiteral("thumb.heic")),
                                         heicWithThumbnail({800, 400}, {800, 400}, 200));
    const QString square = test::writeFile(path(QStringLiteral("square.heic")),
                                           heicWithThumbnail({800, 400}, {400, 400}, 200));
    struct Case {
        const char *name;
        QString file;
        int box;
        bool fit;
        QSize expect;
        bool thumbnail; // magenta: the thumbnail was shown
    };
    const std::vector<Case> cases = {
        {"smallBoxUsesThumbnail", file, 150, true, {150, 75}, true},
        {"thumbnailExactlyLargeEnough", file, 200, true, {200, 100}, true},
        {"largerBoxDecodesThePicture", file, 300, true, {300, 150}, false},
        {"fullLoadDecodesThePicture", file, 150, false, {800, 400}, false},
        {"otherProportionsAreNoThumbnail", square, 150, true, {150, 75}, false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const LoadedImage li = load(c.file, c.box, c.box, c.fit);
        ASSERT_TRUE(li.ok);
        EXPECT_EQ(li.width, 800);
        EXPECT_EQ(li.height, 400);
        ASSERT_EQ(li.image.size(), c.expect);
        if (c.thumbnail)
            EXPECT_PRED3(test::nearColour,
                         li.image.pixel(c.expect.width() / 4, c.expect.height() / 4),
                         qRgb(255, 0, 255), 16);
        else
            expectQuadrants(li.image, 24);
    }
}

// ---- bad input ----

namespace {

// The bytes with the first 'ispe' box's width and height replaced.
QByteArray withDeclaredSize(QByteArray file, quint32 width, quint32 height) {
    const qsizetype at = file.indexOf("ispe");
    if (at < 0)
        return {};
    for (int i = 0; i < 4; ++i) {
        file[at + 8 + i] = char(width >> (24 - 8 * i));
        file[at + 12 + i] = char(height >> (24 - 8 * i));
    }
    return file;
}

} // namespace

TEST_F(FormatsTest, BadFilesFailAndLyingNamesAreReadByContent) {
    const QImage source = test::quadrantPicture(400, 200);
    const QByteArray heic =
        test::readFile(encoded(source, Encoder::Heif, QStringLiteral("h.heic")));
    const QByteArray avif = test::readFile(encoded(source, Encoder::Avif, QStringLiteral("a.avif"),
                                                   {QStringLiteral("-s"), QStringLiteral("9")}));
    const QByteArray jxl = test::readFile(encoded(source, Encoder::Jxl, QStringLiteral("j.jxl")));
    QByteArray png;
    {
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        ASSERT_TRUE(source.save(&buffer, "PNG"));
    }
    ASSERT_FALSE(heic.isEmpty() || avif.isEmpty() || jxl.isEmpty());
    struct Case {
        const char *name;
        QByteArray bytes;
        bool loads;
    };
    const std::vector<Case> cases = {
        {"truncated.heic", heic.left(heic.size() / 2), false},
        {"truncatedNearEnd.heic", heic.left(heic.size() - 40), false},
        {"headerOnly.heic", heic.left(40), false},
        {"truncated.avif", avif.left(avif.size() / 2), false},
        {"truncated.jxl", jxl.left(jxl.size() / 2), false},
        {"signatureOnly.jxl", jxl.left(2), false},
        {"empty.heic", QByteArray(), false},
        {"brandThenNoise.heic", heic.left(32) + QByteArray(500, '\x5A'), false},
        {"jxlSignatureThenNoise.jxl", QByteArray("\xFF\x0A", 2) + QByteArray(300, '\xA5'), false},
        {"zeroSize.heic", withDeclaredSize(heic, 0, 0), false},
        {"hugeSize.heic", withDeclaredSize(heic, 60000, 60000), false},
        {"hugeSize.avif", withDeclaredSize(avif, 0x7FFFFFFF, 0x7FFFFFFF), false},
        {"jpegNamed.heic", encodeJpeg(source), true},
        {"pngNamed.jxl", png, true},
        {"heicNamed.png", heic, true},
        {"jxlNamed.avif", jxl, true},
        {"avifNamed.jpg", avif, true}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = test::writeFile(path(QLatin1String(c.name)), c.bytes);
        for (const bool fit : {false, true}) {
            const LoadedImage li = load(file, 100, 100, fit);
            ASSERT_EQ(li.ok, c.loads);
            if (c.loads) {
                EXPECT_EQ(li.width, 400);
                EXPECT_EQ(li.height, 200);
                expectQuadrants(li.image, 24);
            } else {
                EXPECT_TRUE(li.image.isNull());
            }
        }
    }
}

// ---- paths and threads ----

TEST_F(FormatsTest, SeveralThreadsAndLongPathsLoad) {
    QString dir = m_dir.path() + QStringLiteral("/表ソ能");
    while (QFile::encodeName(dir).size() < 300)
        dir += QStringLiteral("/a_rather_long_folder_name_of_forty_chars");
    ASSERT_TRUE(QDir().mkpath(dir));
    const QImage source = test::quadrantPicture(240, 120);
    QStringList files;
    for (const auto &[encoder, name] :
         {std::pair{Encoder::Heif, "写真.heic"}, std::pair{Encoder::Avif, "写真.avif"},
          std::pair{Encoder::Jxl, "写真.jxl"}}) {
        const QString png = path(QStringLiteral("threads.png"));
        ASSERT_TRUE(source.save(png, "PNG"));
        const QString out = dir + u'/' + QString::fromUtf8(name);
        const QString error = test::encodePicture(encoder, png, out);
        ASSERT_TRUE(error.isEmpty()) << qPrintable(error);
        ASSERT_GT(QFile::encodeName(out).size(), 255);
        files << out;
    }
    std::vector<QImage> first;
    for (const QString &f : files)
        first.push_back(load(f, 60, 60, true).image);
    std::vector<std::thread> threads;
    threads.reserve(8);
    std::vector<int> wrong(8, 0);
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([&, t] {
            for (int round = 0; round < 3; ++round)
                for (qsizetype i = 0; i < files.size(); ++i) {
                    const LoadedImage li = loadImageViaComponent(m_server.get(), files[i], 60, 60,
                                                                 (t + round) % 2 == 0);
                    const bool same = (t + round) % 2 == 0 ? li.image == first[std::size_t(i)]
                                                           : li.image.size() == QSize(240, 120);
                    wrong[std::size_t(t)] += !(li.ok && same);
                }
        });
    for (std::thread &t : threads)
        t.join();
    for (int w : wrong)
        EXPECT_EQ(w, 0);
    for (const QImage &image : first) {
        ASSERT_EQ(image.size(), QSize(60, 30));
        expectQuadrants(image, 24);
    }
}

// ---- sizes and memory ----

// The size of a HEIF, AVIF or JPEG XL picture comes from its headers, turned as it is viewed,
// and is the size a load reports.
TEST_F(FormatsTest, MeasuringReadsTheHeadersSize) {
    const QImage source = test::quadrantPicture(120, 70);
    for (const auto &[encoder, name] :
         {std::pair{Encoder::Heif, "m.heic"}, std::pair{Encoder::Avif, "m.avif"},
          std::pair{Encoder::Jxl, "m.jxl"}}) {
        const QString file = encoded(source, encoder, QString::fromLatin1(name));
        const MeasuredImage measured = measureImageViaComponent(m_server.get(), file);
        EXPECT_TRUE(measured.ok) << name;
        EXPECT_EQ(QSize(measured.width, measured.height), QSize(120, 70)) << name;
        const QByteArray bytes = test::readFile(file);
        const auto *data = reinterpret_cast<const std::uint8_t *>(bytes.constData());
        const std::optional<QSize> own = encoder == Encoder::Jxl
                                             ? haldex::jxlSize(data, std::size_t(bytes.size()))
                                             : haldex::heifSize(data, std::size_t(bytes.size()));
        EXPECT_EQ(own.value_or(QSize()), QSize(120, 70)) << name;
    }
}

// libheif allocates a grid's whole canvas, whatever the picture's size property says: the
// canvas is among the declared sizes, and a decode is refused on it before anything is reserved.
TEST_F(FormatsTest, AGridsCanvasIsADeclaredSize) {
    const QByteArray grid = test::heifGrid(25455, 27762);
    const auto *data = reinterpret_cast<const std::uint8_t *>(grid.constData());
    EXPECT_EQ(haldex::heifLargestDeclaredSize(data, std::size_t(grid.size())).value_or(QSize()),
              QSize(25455, 27762));
    const QByteArray wide = test::heifGrid(70000, 10);
    EXPECT_EQ(haldex::heifLargestDeclaredSize(reinterpret_cast<const std::uint8_t *>(wide.data()),
                                              std::size_t(wide.size()))
                  .value_or(QSize()),
              QSize(70000, 10));
    haldex::DecodeBudget budget(std::uint64_t(64) << 30);
    QSize refused;
    haldex::DecodeRequest request;
    request.budget = &budget;
    request.refusedSize = &refused;
    EXPECT_FALSE(haldex::decodeHeif(data, std::size_t(grid.size()), request));
    EXPECT_EQ(refused, QSize(25455, 27762));
    EXPECT_EQ(budget.peak(), 0u);

    // A real picture declares its own size (its coded size may be rounded up); a grid whose
    // description is missing cannot be read, by libheif either.
    const QString file =
        encoded(test::quadrantPicture(96, 48), Encoder::Heif, QStringLiteral("g.heic"));
    const QByteArray real = test::readFile(file);
    const QSize declared =
        haldex::heifLargestDeclaredSize(reinterpret_cast<const std::uint8_t *>(real.data()),
                                        std::size_t(real.size()))
            .value_or(QSize());
    EXPECT_TRUE(declared.width() >= 96 && declared.width() < 128 && declared.height() >= 48 &&
                declared.height() < 80)
        << declared.width() << "x" << declared.height();
    QByteArray lost = grid;
    lost.replace("idat", "free");
    EXPECT_FALSE(haldex::heifLargestDeclaredSize(
        reinterpret_cast<const std::uint8_t *>(lost.constData()), std::size_t(lost.size())));
}

struct BudgetCase {
    const char *name;
    Encoder encoder;
    std::uint64_t bytesPerPixel;
};

class DecodeBudgetTest : public FormatsTest, public ::testing::WithParamInterface<BudgetCase> {};

// Decodes in flight share one budget: with room for one picture and a half, three decodes of
// the picture on three threads all succeed, one after the other, never holding more than the
// budget; with less room than one picture, the picture is refused as too large at once.
TEST_P(DecodeBudgetTest, DecodesWaitForRoomOrAreRefused) {
    const BudgetCase &c = GetParam();
    const QString file =
        encoded(test::quadrantPicture(200, 100), c.encoder, QStringLiteral("budget"));
    const QByteArray bytes = test::readFile(file);
    const auto *data = reinterpret_cast<const std::uint8_t *>(bytes.constData());
    auto decode = c.encoder == Encoder::Jxl ? haldex::decodeJxl : haldex::decodeHeif;
    const std::uint64_t one = haldex::decodeCost(200, 100, c.bytesPerPixel);

    haldex::DecodeBudget budget(one + one / 2);
    std::atomic<int> decoded{0};
    std::vector<std::thread> threads;
    threads.reserve(3);
    for (int t = 0; t < 3; ++t)
        threads.emplace_back([&] {
            haldex::DecodeRequest request;
            request.budget = &budget;
            const auto picture = decode(data, std::size_t(bytes.size()), request);
            decoded += picture && picture->image.size() == QSize(200, 100) &&
                       picture->reserved.bytes() == one;
        });
    for (std::thread &t : threads)
        t.join();
    EXPECT_EQ(decoded, 3);
    EXPECT_EQ(budget.peak(), one);
    EXPECT_EQ(budget.inUse(), 0u);

    haldex::DecodeBudget small(one - 1);
    QSize refused;
    haldex::DecodeRequest request;
    request.budget = &small;
    request.refusedSize = &refused;
    EXPECT_FALSE(decode(data, std::size_t(bytes.size()), request));
    EXPECT_EQ(refused, QSize(200, 100));
    EXPECT_EQ(small.peak(), 0u);
    // Beyond the pixel limit, whatever the budget.
    refused = QSize();
    request.budget = &budget;
    request.maxPixels = 200 * 100 - 1;
    EXPECT_FALSE(decode(data, std::size_t(bytes.size()), request));
    EXPECT_EQ(refused, QSize(200, 100));
}

INSTANTIATE_TEST_SUITE_P(
    Decoders, DecodeBudgetTest,
    ::testing::Values(BudgetCase{"heic", Encoder::Heif, haldex::kHeifBytesPerPixel},
                      BudgetCase{"avif", Encoder::Avif, haldex::kHeifBytesPerPixel},
                      BudgetCase{"jxl", Encoder::Jxl, haldex::kJxlBytesPerPixel}),
    [](const auto &paramInfo) { return std::string(paramInfo.param.name); });

TEST_F(FormatsTest, ExtensionsNameTheNewFormats) {
    const QStringList exts = componentExtensions(m_server.get());
    for (const char *e : {".heic", ".heif", ".hif", ".avif", ".jxl", ".jpg", ".png"})
        EXPECT_TRUE(exts.contains(QLatin1String(e))) << e << " in " << qPrintable(exts.join(u','));
}

// ---- the decoders' helpers ----

TEST(ExifOrientation, ReadsTheFirstDirectorysValue) {
    struct Case {
        const char *name;
        QByteArray bytes;
        int expect;
    };
    const QByteArray little = exifTiff6();
    QByteArray big("MM\0\x2A\0\0\0\x08\0\x01\x01\x12\0\x03\0\0\0\x01\0\x03\0\0\0\0\0\0", 26);
    QByteArray outOfRange = little;
    outOfRange[18] = 9;
    const std::vector<Case> cases = {
        {"little", little, 6},       {"withExifPrefix", QByteArray("Exif\0\0", 6) + little, 6},
        {"bigEndian", big, 3},       {"outOfRange", outOfRange, 1},
        {"cut", little.left(20), 1}, {"noTiff", QByteArray("hello world, not tiff"), 1},
        {"empty", QByteArray(), 1}};
    for (const Case &c : cases)
        EXPECT_EQ(haldex::exifOrientation(reinterpret_cast<const std::uint8_t *>(c.bytes.data()),
                                          std::size_t(c.bytes.size())),
                  c.expect)
            << c.name;
}

TEST(ExifOrientation, EachValueTurnsAsTheCameraStood) {
    // 3 x 2, every pixel different; which stored pixel is seen at the top-left, and the size.
    QImage stored(3, 2, QImage::Format_RGB32);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            stored.setPixel(x, y, qRgb(x * 80, y * 80, 7));
    struct Case {
        int orientation;
        QPoint topLeftFrom;
        QPoint topRightFrom;
        QSize size;
    };
    for (const Case &c : {Case{1, {0, 0}, {2, 0}, {3, 2}}, Case{2, {2, 0}, {0, 0}, {3, 2}},
                          Case{3, {2, 1}, {0, 1}, {3, 2}}, Case{4, {0, 1}, {2, 1}, {3, 2}},
                          Case{5, {0, 0}, {0, 1}, {2, 3}}, Case{6, {0, 1}, {0, 0}, {2, 3}},
                          Case{7, {2, 1}, {2, 0}, {2, 3}}, Case{8, {2, 0}, {2, 1}, {2, 3}}}) {
        const QImage seen = haldex::applyExifOrientation(stored, c.orientation);
        ASSERT_EQ(seen.size(), c.size) << c.orientation;
        EXPECT_EQ(seen.pixel(0, 0), stored.pixel(c.topLeftFrom)) << c.orientation;
        EXPECT_EQ(seen.pixel(seen.width() - 1, 0), stored.pixel(c.topRightFrom)) << c.orientation;
    }
}
