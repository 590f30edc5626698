/*
 * Checks the catalog drawer. The drawer lays out scaled pictures in a grid, each in a place of box
 * size plus 4 pixels inside a 4-pixel margin, with captions under the pictures and an optional
 * title line. The tests also cover its size checks, extension rule, cancellation, parallel
 * decoding and saving. Most tests draw through FakeLoader, which makes flat-coloured pictures from
 * a path table, so each place is checked by sampling one pixel against colorOf(index) on the white
 * background. The component tests decode real files through the server from createHaldexServer,
 * and the last test round-trips the thumbnail settings through a Registry under a scoped config
 * home.
 */
#include "tools/output/catalog.h"

#include "platform/haldexbinding.h"
#include "platform/registry.h"
#include "tests/output/recordingprogress.h"
#include "tests/support/encoders.h"
#include "tests/support/testsupport.h"

#include <QFontMetrics>
#include <QHash>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <random>

namespace velmora {
namespace {

using namespace Qt::StringLiterals;

// Pictures of a given size and colour per path; unknown paths fail to load.
class FakeLoader final : public CatalogPictureLoader {
public:
    // Size is the picture's full size; the image handed back is that size fitted into the box.
    struct Picture {
        QSize size;
        QColor color;
    };
    QHash<QString, Picture> pictures;
    bool jitter = false; // random delays, to shuffle the order in which decoders finish

    // Unknown paths return a LoadedImage with ok left false. Known ones are scaled to fit the box
    // with the aspect kept, then bounded by their own size so they are never enlarged: 200 x 90
    // into 120 x 120 gives 120 x 54, while 60 x 40 stays 60 x 40. Width and height report the
    // unscaled size.
    LoadedImage load(const QString &path, int boxWidth, int boxHeight) const override {
        if (jitter) {
            // The generator is thread_local because this const method may be called from several
            // decoding threads at once; each thread seeds its own generator.
            thread_local std::mt19937 random(std::random_device{}());
            // Sleeps from 0 to 2999 microseconds.
            QThread::usleep(random() % 3000);
        }
        LoadedImage loaded;
        const auto it = pictures.constFind(path);
        if (it == pictures.cend())
            return loaded;
        const QSize size =
            it->size.scaled(QSize(boxWidth, boxHeight), Qt::KeepAspectRatio).boundedTo(it->size);
        loaded.ok = true;
        loaded.image = QImage(size, QImage::Format_RGB32);
        loaded.image.fill(it->color);
        loaded.width = it->size.width();
        loaded.height = it->size.height();
        return loaded;
    }
};

// Hues step by 37 degrees modulo 360, and 37 shares no factor with 360, so indices 0 to 359 all
// get different hues: 0 gives 0, 5 gives 185, and 10 gives 10 (370 mod 360).
QRgb colorOf(int i) {
    return QColor::fromHsv((i * 37) % 360, 255, 200).rgb();
}
QRgb rgbAt(const QImage &image, int x, int y) {
    // Forces the alpha byte to opaque, so comparisons look only at red, green and blue.
    return image.pixel(x, y) | 0xFF000000u;
}
constexpr QRgb kWhite = 0xFFFFFFFFu;

// A font whose text height is exactly `height` pixels, when one can be found.
QFont fontOfHeight(int height) {
    // Walks pixel sizes down from the target because the line height usually exceeds the pixel
    // size. Tests that need the exact height still measure it with QFontMetrics.
    for (int pixels = height; pixels > 2; --pixels) {
        QFont font(u"DejaVu Sans"_s);
        font.setPixelSize(pixels);
        if (QFontMetrics(font).height() == height)
            return font;
    }
    // When no size matched, the font gets three quarters of the target (9 pixels for 12), and the
    // measured height then differs from the request.
    QFont font(u"DejaVu Sans"_s);
    font.setPixelSize(height * 3 / 4);
    return font;
}

class Catalog : public ::testing::Test {
protected:
    // Registers count pictures named /pics/<prefix><i>.jpg, each coloured colorOf(i), so the
    // picture at index i of the returned list can be found by its colour. Two calls share colours
    // for equal indices.
    QStringList addPictures(int count, QSize size = {120, 120}, const QString &prefix = u"p"_s) {
        QStringList files;
        for (int i = 0; i < count; ++i) {
            const QString path = u"/pics/%1%2.jpg"_s.arg(prefix).arg(i);
            m_loader.pictures.insert(path, {size, QColor(colorOf(i))});
            files.append(path);
        }
        return files;
    }
    // Apart from the font and the text colour, everything stays at the CatalogOptions defaults,
    // which the layout numbers below rely on: box 120, five per line.
    CatalogOptions options() const {
        CatalogOptions o;
        o.captionFont = fontOfHeight(12);
        o.textColor = Qt::white; // names never match the picture colours checked below
        return o;
    }
    FakeLoader m_loader;
    test::RecordingProgress m_progress;
};

// The width is the 4-pixel margin plus perLine places of box + 4: 4 + 5 × 124 = 624. The title's
// left edge is 4 for alignment 0, 624 − 100 − 4 = 520 for alignment 2, and (624 − 100) / 2 − 4 =
// 258 for alignment 1. Rows round up: 12 pictures in fives make 3 rows, 10 make 2 and 0 make 0.
TEST(CatalogLayout, Arithmetic) {
    EXPECT_EQ(catalogWidth(120, 5), 624);
    EXPECT_EQ(catalogTitleLeft(0, 624, 100), 4);
    EXPECT_EQ(catalogTitleLeft(1, 624, 100), 258);
    EXPECT_EQ(catalogTitleLeft(2, 624, 100), 520);
    // (624 − 701) / 2 truncates to −38, and less 4 gives −42.
    EXPECT_EQ(catalogTitleLeft(1, 624, 701), -42); // halved toward zero, cut at both edges
    EXPECT_EQ(catalogRows(12, 5), 3);
    EXPECT_EQ(catalogRows(7, 5), 2);
    EXPECT_EQ(catalogRows(10, 5), 2);
    EXPECT_EQ(catalogRows(0, 5), 0);
}

// A row is the box plus 4 plus the measured caption height, so with ch = 12 the height is 4 + 3 ×
// 136 = 412.
TEST_F(Catalog, TwelvePicturesThreeRows) {
    const QStringList files = addPictures(12);
    const CatalogOptions o = options();
    const int ch = QFontMetrics(o.captionFont).height();
    const CatalogResult result = drawCatalog(files, o, m_loader, m_progress);
    ASSERT_TRUE(result.ok) << qPrintable(result.error);
    EXPECT_EQ(result.image.width(), 624);
    EXPECT_EQ(result.image.height(), 4 + 3 * (124 + ch));
    // Checked only when the font search found an exact 12-pixel height.
    if (ch == 12) {
        EXPECT_EQ(result.image.height(), 412);
    }
    for (int i = 0; i < 12; ++i) {
        // Place i sits in column i % 5 and row i / 5. The samples hit the picture's first and last
        // pixels and the gap pixel to its left.
        const int x = 4 + (i % 5) * 124, y = 4 + (i / 5) * (124 + ch);
        EXPECT_EQ(rgbAt(result.image, x, y), colorOf(i)) << i;
        EXPECT_EQ(rgbAt(result.image, x + 119, y + 119), colorOf(i)) << i;
        EXPECT_EQ(rgbAt(result.image, x - 1, y), kWhite) << i;
    }
    // The two empty places of the last row stay background.
    EXPECT_EQ(rgbAt(result.image, 4 + 2 * 124 + 10, 4 + 2 * (124 + ch) + 10), kWhite);
}

TEST_F(Catalog, FailedPictureLeavesNoGap) {
    QStringList files = addPictures(5);
    // The second path now fails to load. The later pictures move up one place instead of leaving
    // that place blank, so column 4 stays background.
    m_loader.pictures.remove(files.at(1));
    const CatalogResult result = drawCatalog(files, options(), m_loader, m_progress);
    ASSERT_TRUE(result.ok);
    EXPECT_EQ(rgbAt(result.image, 4 + 10, 10), colorOf(0));
    EXPECT_EQ(rgbAt(result.image, 4 + 124 + 10, 10), colorOf(2));
    EXPECT_EQ(rgbAt(result.image, 4 + 2 * 124 + 10, 10), colorOf(3));
    EXPECT_EQ(rgbAt(result.image, 4 + 3 * 124 + 10, 10), colorOf(4));
    EXPECT_EQ(rgbAt(result.image, 4 + 4 * 124 + 10, 10), kWhite);
}

TEST_F(Catalog, CaptionUnderRealHeightAndRowsByBox) {
    QStringList files = addPictures(1, {120, 60});
    // mid(1) drops q0, whose colour colorOf(0) would equal the first picture's.
    files += addPictures(6, {120, 120}, u"q"_s).mid(1); // five more of 120 x 120: the second row
    const CatalogOptions o = options();
    const int ch = QFontMetrics(o.captionFont).height();
    const CatalogResult result = drawCatalog(files, o, m_loader, m_progress);
    ASSERT_TRUE(result.ok);
    // This is the last pixel row of the 120 x 60 picture.
    EXPECT_EQ(rgbAt(result.image, 10, 4 + 59), colorOf(0));
    // Below the name, which sits directly under the 60-pixel picture: background.
    EXPECT_EQ(rgbAt(result.image, 10, 4 + 60 + ch + 1), kWhite);
    // The second row starts after the full box height even though the first picture is only 60
    // high; the pixel just above it lies in the spacing and stays background.
    const int secondRow = 4 + 124 + ch;
    EXPECT_EQ(rgbAt(result.image, 4 + 124 * 4 + 1, secondRow - 1), kWhite);
}

// With a title, the first row starts at 4 + th + 4, and one row makes the image 8 + th + 124 + ch
// high. Black text lets title ink differ from the white background, and alignment 1 is the centred
// case.
TEST_F(Catalog, TitleMovesFirstRowAndHeight) {
    const QStringList files = addPictures(3);
    CatalogOptions o = options();
    o.title = u"Holiday"_s;
    o.titleFont = fontOfHeight(16);
    o.alignment = 1;
    o.textColor = Qt::black;
    const int th = QFontMetrics(o.titleFont).height();
    const int ch = QFontMetrics(o.captionFont).height();
    const CatalogResult result = drawCatalog(files, o, m_loader, m_progress);
    ASSERT_TRUE(result.ok);
    EXPECT_EQ(rgbAt(result.image, 10, 4 + th + 4), colorOf(0));
    EXPECT_EQ(rgbAt(result.image, 10, 4 + th + 3), kWhite);
    EXPECT_EQ(result.image.height(), 8 + th + 124 + ch);
    // Title pixels only inside the title line, around the centre less 4.
    const int tw = QFontMetrics(o.titleFont).horizontalAdvance(o.title);
    const int left = catalogTitleLeft(1, 624, tw);
    bool inked = false;
    for (int y = 4; y < 4 + th; ++y)
        for (int x = 0; x < 624; ++x)
            if (rgbAt(result.image, x, y) != kWhite) {
                inked = true;
                // Two pixels of slack on each side allow for antialiasing beyond the advance
                // width.
                EXPECT_GE(x, left - 2);
                EXPECT_LE(x, left + tw + 2);
            }
    EXPECT_TRUE(inked);
}

TEST_F(Catalog, NoFilesNoTitleIsEightHigh) {
    // No rows and no title still give an image 8 pixels high at the default width.
    const CatalogResult result = drawCatalog({}, options(), m_loader, m_progress);
    ASSERT_TRUE(result.ok);
    EXPECT_EQ(result.image.size(), QSize(624, 8));
}

TEST_F(Catalog, ProgressRunsThroughEveryPlace) {
    const QStringList files = addPictures(7);
    ASSERT_TRUE(drawCatalog(files, options(), m_loader, m_progress).ok);
    EXPECT_EQ(m_progress.maximums, QList<int>({7}));
    // Seven files make two rows of five, which is ten places. The expected list is a leading 0,
    // then one position per place from 0 to 9, the three empty places included, while begin
    // receives the file count 7.
    EXPECT_EQ(m_progress.positions, QList<int>({0, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
}

TEST_F(Catalog, RefusesUnusableCounts) {
    const QStringList files = addPictures(3);
    // Zero and negative counts all fail with the same shared message.
    for (int perLine : {0, -1, -100}) {
        CatalogOptions o = options();
        o.perLine = perLine;
        const CatalogResult result = drawCatalog(files, o, m_loader, m_progress);
        EXPECT_FALSE(result.ok);
        EXPECT_EQ(result.error, perLineRefusedMessage());
    }
    CatalogOptions o = options();
    // A box this wide is refused as well.
    o.boxWidth = 100000;
    EXPECT_FALSE(drawCatalog(files, o, m_loader, m_progress).ok);
}

struct SizeCase {
    const char *name;
    int boxWidth, boxHeight, perLine, files;
    bool usable;
};

// The whole catalog (width, height and bytes) is checked before anything is drawn; a box
// height near the integer limit no longer wraps around into a catalog without pictures.
TEST_F(Catalog, RefusesCatalogsTooLargeToHold) {
    // Worked sizes: heightNearIntLimit adds the 4-pixel spacing to INT_MAX − 2, which passes the
    // int range. rowsPastIntLimit has 10000 rows of at least 100004 pixels. bytesPastTwoGigabytes
    // is 4 × 8004 + 4 = 32020 wide and 25 rows of more than 8004 pixels high, over two gigabytes
    // even at one byte a pixel.
    const SizeCase cases[] = {
        {"defaults2000Pictures", 120, 120, 5, 2000, true},
        {"heightNearIntLimit", 120, INT_MAX - 2, 5, 3, false},
        {"heightNearIntLimitOnePicture", 120, INT_MAX - 4, 1, 1, false},
        {"rowsPastIntLimit", 120, 100000, 5, 50000, false},
        {"bytesPastTwoGigabytes", 8000, 8000, 4, 100, false},
        {"widthPastLimit", 100000, 120, 1, 1, false},
        {"manyRowsOfSmallBoxes", 16, 16, 1, 2000000, false},
    };
    for (const SizeCase &c : cases) {
        SCOPED_TRACE(c.name);
        CatalogOptions o = options();
        o.boxWidth = c.boxWidth;
        o.boxHeight = c.boxHeight;
        o.perLine = c.perLine;
        // checkCatalogOptions yields an empty error for a usable size and a message otherwise.
        const QString message = checkCatalogOptions(o, c.files).error();
        EXPECT_EQ(message.isEmpty(), c.usable) << qPrintable(message);
        if (!c.usable) {
            EXPECT_TRUE(message.contains(u"大きすぎます"_s)) << qPrintable(message);
            test::RecordingProgress progress;
            // drawCatalog gets the same file count (three loadable pictures plus copies of an
            // unknown path), so it must hit the same size refusal and return exactly that message.
            const CatalogResult result =
                drawCatalog(addPictures(std::min(c.files, 3)) +
                                QStringList(std::max(c.files - 3, 0), u"/x.jpg"_s),
                            o, m_loader, progress);
            EXPECT_FALSE(result.ok);
            EXPECT_EQ(result.error, message);
            EXPECT_TRUE(progress.maximums.isEmpty()); // refused before drawing
        }
    }
}

struct ExtensionCase {
    const char *path;
    int fileType;
    const char *expected;
};

TEST(CatalogExtension, BothTypesAddTheirExtensionByOneRule) {
    const ExtensionCase cases[] = {
        {"/out/cat", 0, "/out/cat.bmp"},         {"/out/cat", 1, "/out/cat.jpg"},
        {"/out/cat.bmp", 0, "/out/cat.bmp"},     {"/out/cat.jpg", 1, "/out/cat.jpg"},
        {"/out/cat.BMP", 0, "/out/cat.BMP"},     {"/out/cat.JPG", 1, "/out/cat.JPG"},
        {"/out/cat.jpeg", 1, "/out/cat.jpeg"},   {"/out/cat.jpg", 0, "/out/cat.jpg.bmp"},
        {"/out/cat.bmp", 1, "/out/cat.bmp.jpg"}, {"/out.d/cat", 1, "/out.d/cat.jpg"},
        {"/out/cat.", 0, "/out/cat..bmp"},
    };
    for (const ExtensionCase &c : cases)
        EXPECT_EQ(applyCatalogExtension(QString::fromUtf8(c.path), c.fileType),
                  QString::fromUtf8(c.expected))
            << c.path << " " << c.fileType;
}

// A sink that asks to stop once the drawing reached a given place.
class StoppingProgress final : public ProgressSink {
public:
    explicit StoppingProgress(int at) : m_at(at) {}
    void setPosition(int position) override { m_position = position; }
    // Reports cancelled from the moment the drawer sets position 6 or higher.
    bool cancelled() const override { return m_position >= m_at; }

private:
    int m_at;
    int m_position = 0;
};

// A cancelled draw sets only cancelled, with no image and no error text, so a caller can tell it
// apart from a failure.
TEST_F(Catalog, StopsWhenTheSinkIsCancelled) {
    const QStringList files = addPictures(12);
    StoppingProgress progress(6);
    const CatalogResult result = drawCatalog(files, options(), m_loader, progress);
    EXPECT_FALSE(result.ok);
    EXPECT_TRUE(result.cancelled);
    EXPECT_TRUE(result.image.isNull());
    EXPECT_TRUE(result.error.isEmpty());
}

// The catalog is drawn once with 1 and once with 8 as the last argument while jitter scrambles
// load timing. The two missing paths must close up the same places both times, so the images match
// pixel for pixel; 200 x 90 pictures scale to 120 x 54.
TEST_F(Catalog, ParallelDecodingDrawsTheSame) {
    QStringList files = addPictures(40, {200, 90});
    files.insert(7, u"/missing.jpg"_s);
    files.insert(20, u"/missing2.jpg"_s);
    m_loader.jitter = true;
    const CatalogResult one = drawCatalog(files, options(), m_loader, m_progress, 1);
    const CatalogResult many = drawCatalog(files, options(), m_loader, m_progress, 8);
    ASSERT_TRUE(one.ok && many.ok);
    EXPECT_EQ(one.image, many.image);
}

TEST(CatalogComponent, SavesBmpAndJpegThroughComponent) {
    Result<HaldexServerPtr> created = createHaldexServer();
    const QString error = created.error();
    // The error is read before valueOr moves the value out of the Result.
    const HaldexServerPtr server = std::move(created).valueOr(nullptr);
    ASSERT_NE(server, nullptr) << qPrintable(error);
    QTemporaryDir dir;
    QStringList files;
    for (int i = 0; i < 3; ++i) {
        QImage picture(1600, 1200, QImage::Format_RGB32);
        picture.fill(QColor(colorOf(i)));
        files.append(dir.filePath(u"pic%1.jpg"_s.arg(i)));
        ASSERT_TRUE(picture.save(files.last(), "JPEG", 95));
    }
    // An undecodable file in second position must leave no empty place.
    files.insert(1, dir.filePath(u"broken.jpg"_s));
    test::writeFile(files.at(1), "not a picture");
    const ComponentPictureLoader loader(server.get());
    CatalogOptions o;
    o.captionFont = fontOfHeight(12);
    o.textColor = Qt::white;
    const CatalogResult result = drawCatalog(files, o, loader, noProgress());
    ASSERT_TRUE(result.ok);

    const QString bmp = dir.filePath(u"cat.bmp"_s);
    // File type 0 writes BMP and type 1 writes JPEG, the same types applyCatalogExtension takes.
    ASSERT_TRUE(saveCatalog(server.get(), bmp, QImage(result.image), 0, 90));
    const QImage saved(bmp);
    ASSERT_EQ(saved.size(), result.image.size());
    // 1600 x 1200 reduced into 120 x 120 is 120 x 90; the broken file leaves no place.
    for (int i = 0; i < 3; ++i) {
        // Samples the centre of each 120 x 90 picture. The hue is allowed to differ by 4 because
        // the sources went through JPEG.
        const QColor c = QColor(rgbAt(saved, 4 + i * 124 + 60, 4 + 45));
        EXPECT_NEAR(c.hue(), QColor(colorOf(i)).hue(), 4) << i;
    }
    EXPECT_EQ(rgbAt(saved, 4 + 3 * 124 + 60, 4 + 45), kWhite);
    // Two pixels below the caption under the 90-high picture is background.
    EXPECT_EQ(rgbAt(saved, 4 + 60, 4 + 90 + QFontMetrics(o.captionFont).height() + 2), kWhite);

    const QString jpg = dir.filePath(u"cat.jpg"_s);
    ASSERT_TRUE(saveCatalog(server.get(), jpg, QImage(result.image), 1, 50));
    EXPECT_EQ(QImage(jpg).size(), result.image.size());
    // Saving into a missing folder, or to an empty path, reports failure.
    EXPECT_FALSE(saveCatalog(server.get(), dir.filePath(u"no/such/folder/c.bmp"_s),
                             QImage(result.image), 0, 90));
    EXPECT_FALSE(saveCatalog(server.get(), QString(), QImage(result.image), 0, 90));
}

// Pictures from phones (HEIC), the web (AVIF) and archives (JPEG XL) take their places like any.
TEST(CatalogComponent, DrawsHeifAvifAndJpegXlPictures) {
    Result<HaldexServerPtr> created = createHaldexServer();
    const QString error = created.error();
    const HaldexServerPtr server = std::move(created).valueOr(nullptr);
    ASSERT_NE(server, nullptr) << qPrintable(error);
    QTemporaryDir dir;
    // Each source is saved as PNG, then converted by the matching encoder; encodePicture returns
    // an empty string on success.
    const test::Encoder encoders[] = {test::Encoder::Heif, test::Encoder::Avif, test::Encoder::Jxl};
    const char *names[] = {"phone.heic", "web.avif", "archive.jxl"};
    QStringList files;
    for (int i = 0; i < 3; ++i) {
        QImage picture(480, 360, QImage::Format_RGB32);
        picture.fill(QColor(colorOf(i)));
        const QString png = dir.filePath(u"source.png"_s);
        ASSERT_TRUE(picture.save(png));
        files.append(dir.filePath(QString::fromLatin1(names[i])));
        const QString failure = test::encodePicture(encoders[i], png, files.last());
        ASSERT_TRUE(failure.isEmpty()) << qPrintable(failure);
    }
    const ComponentPictureLoader loader(server.get());
    CatalogOptions o;
    o.captionFont = fontOfHeight(12);
    o.textColor = Qt::white;
    const CatalogResult result = drawCatalog(files, o, loader, noProgress());
    ASSERT_TRUE(result.ok);
    // 480 x 360 reduced into 120 x 120 is 120 x 90, one place after another.
    for (int i = 0; i < 3; ++i) {
        const QColor c = QColor(rgbAt(result.image, 4 + i * 124 + 60, 4 + 45));
        // The hue tolerance and the saturation floor check that the colour itself survived the
        // lossy codecs, not merely that something was drawn.
        EXPECT_NEAR(c.hue(), QColor(colorOf(i)).hue(), 6) << names[i];
        EXPECT_GT(c.saturation(), 200) << names[i];
    }
    EXPECT_EQ(rgbAt(result.image, 4 + 3 * 124 + 60, 4 + 45), kWhite);
}

TEST(ThumbnailSettingsStore, DefaultsRoundTripAndWrongTypes) {
    // Points the settings store at a temporary config home for this scope.
    test::ScopedConfigHome home;
    ThumbnailSettings settings;
    {
        Registry registry;
        // With nothing stored yet, load returns false and the defaults stay.
        EXPECT_FALSE(settings.load(registry));
    }
    EXPECT_EQ(settings.imageWidth, 120);
    EXPECT_EQ(settings.fontColor, kWindowTextColor);
    EXPECT_EQ(settings.titleFont().pixelSize(), 12);

    settings.title = u"T"_s;
    settings.textAlign = 2;
    settings.imagePerLine = 7;
    settings.bgColor = 0x00123456;
    settings.fontBold = true;
    settings.fontStrikeOut = true;
    settings.jpegQuality = 40;
    settings.filterIndex = 2;
    {
        Registry registry;
        ASSERT_TRUE(settings.store(registry).ok());
        ASSERT_TRUE(registry.keyExists(thumbnailSettingsKey()));
        // store writes 15 values under the settings key.
        EXPECT_EQ(registry.valueNames(thumbnailSettingsKey()).size(), 15);
        registry.write(thumbnailSettingsKey(), u"ImageHeight"_s,
                       u"tall"_s); // wrong type: keeps the default
    }
    ThumbnailSettings loaded;
    Registry registry;
    ASSERT_TRUE(loaded.load(registry));
    EXPECT_EQ(loaded.title, u"T"_s);
    EXPECT_EQ(loaded.textAlign, 2);
    EXPECT_EQ(loaded.imagePerLine, 7);
    // The value of the wrong type falls back to 120, while the other values load and load still
    // returns true.
    EXPECT_EQ(loaded.imageHeight, 120);
    EXPECT_EQ(loaded.bgColor, 0x00123456u);
    // The stored colour is in Windows order with red in the low byte, so 0x00123456 is red 0x56,
    // green 0x34, blue 0x12.
    EXPECT_EQ(colorFromWindowsValue(loaded.bgColor), QColor(0x56, 0x34, 0x12));
    EXPECT_TRUE(loaded.fontBold && loaded.fontStrikeOut && !loaded.fontItalic &&
                !loaded.fontUnderline);
    EXPECT_EQ(loaded.jpegQuality, 40);
    EXPECT_EQ(loaded.filterIndex, 2);
}

} // namespace
} // namespace velmora
