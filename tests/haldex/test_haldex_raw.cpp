// Camera raw pictures through the image component: DNG files made here by the tests' own TIFF
// writer (tests/support/dngwriter.h), with and without a JPEG preview, turned, cut short and
// lying about their sizes.

#include "haldex/decodebudget.h"
#include "haldex/rawdecoder.h"
#include "platform/filename.h"
#include "platform/haldexbinding.h"
#include "tests/support/dngwriter.h"
#include "tests/support/quadrantpicture.h"
#include "tests/support/testsupport.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QPainter>
#include <QPointF>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <functional>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

using namespace velmora;

namespace {

using Turn = std::function<QPointF(QPointF)>;
// Where a point of the stored picture (in fractions of its size) is seen, for each orientation.
const Turn kAsStored = [](QPointF p) { return p; };
const Turn kMirrored = [](QPointF p) { return QPointF(1 - p.x(), p.y()); };      // 2
const Turn kHalfTurn = [](QPointF p) { return QPointF(1 - p.x(), 1 - p.y()); };  // 3
const Turn kClockwise = [](QPointF p) { return QPointF(1 - p.y(), p.x()); };     // 6
const Turn kAnticlockwise = [](QPointF p) { return QPointF(p.y(), 1 - p.x()); }; // 8

void expectQuadrants(const QImage &image, int tolerance, const Turn &at) {
    auto pixel = [&](double fx, double fy) {
        const QPointF p = at(QPointF(fx, fy));
        return image.pixel(int(p.x() * image.width()), int(p.y() * image.height()));
    };
    EXPECT_PRED3(test::nearColour, pixel(0.25, 0.25), qRgb(255, 0, 0), tolerance);
    EXPECT_PRED3(test::nearColour, pixel(0.75, 0.25), qRgb(0, 255, 0), tolerance);
    EXPECT_PRED3(test::nearColour, pixel(0.25, 0.75), qRgb(0, 0, 255), tolerance);
    EXPECT_PRED3(test::nearColour, pixel(0.75, 0.75), qRgb(255, 255, 0), tolerance);
}

// The grey level at a point (in fractions of the picture's size).
int greyAt(const QImage &image, double fx, double fy) {
    return qGray(image.pixel(int(fx * image.width()), int(fy * image.height())));
}

QByteArray encoded(const QImage &image, const char *format) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

constexpr QSize kRaw(320, 240);

test::DngSpec withPreview(int orientation) {
    test::DngSpec spec;
    spec.raw = kRaw;
    spec.preview = test::quadrantPicture(kRaw.width(), kRaw.height());
    spec.orientation = orientation;
    return spec;
}

test::DngSpec withoutPreview(int orientation) {
    test::DngSpec spec;
    spec.raw = kRaw;
    spec.orientation = orientation;
    return spec;
}

class RawTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_dir.isValid());
        Result<HaldexServerPtr> created = createHaldexServer();
        ASSERT_TRUE(created) << qPrintable(created.error());
        m_server = std::move(created).value();
    }
    QString write(const QString &name, const QByteArray &bytes) {
        return test::writeFile(m_dir.filePath(name), bytes);
    }
    LoadedImage load(const QString &file, QSize box, bool fit) {
        return loadImageViaComponent(m_server.get(), file, box.height(), box.width(), fit);
    }

    QTemporaryDir m_dir;
    HaldexServerPtr m_server;
};

} // namespace

// ---- the tests' DNG files ----

// Qt's TIFF reader takes a DNG's first directory, the tiny thumbnail, for the picture: the
// component must never hand it a raw file.
TEST(DngWriter, QtsTiffReaderSeesOnlyTheThumbnail) {
    QByteArray dng = test::makeDng(withPreview(1));
    QBuffer buffer(&dng);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "tiff");
    EXPECT_EQ(reader.size(), QSize(64, 24));
    EXPECT_GT(test::dngPreviewOffset(dng), 0);
    EXPECT_EQ(test::dngPreviewOffset(test::makeDng(withoutPreview(1))), -1);
}

// ---- shown from the preview ----

struct PreviewCase {
    const char *name;
    int orientation;
    bool fit;
    QSize own;   // as viewed
    QSize shown; // the picture handed out
    Turn at;
};

void PrintTo(const PreviewCase &c, std::ostream *out) {
    *out << c.name;
}

class RawPreviewTest : public RawTest, public ::testing::WithParamInterface<PreviewCase> {};

TEST_P(RawPreviewTest, ShowsThePreviewTurnedAndReportsTheOwnSize) {
    const PreviewCase &c = GetParam();
    const QString file = write(QStringLiteral("p.dng"), test::makeDng(withPreview(c.orientation)));
    const LoadedImage li = load(file, QSize(100, 100), c.fit);
    ASSERT_TRUE(li.ok);
    EXPECT_FALSE(li.damaged);
    EXPECT_EQ(QSize(li.width, li.height), c.own);
    ASSERT_EQ(li.image.size(), c.shown);
    expectQuadrants(li.image, 32, c.at);
}

INSTANTIATE_TEST_SUITE_P(
    Dng, RawPreviewTest,
    ::testing::Values(
        PreviewCase{"uprightFit", 1, true, QSize(320, 240), QSize(100, 75), kAsStored},
        PreviewCase{"uprightWhole", 1, false, QSize(320, 240), QSize(320, 240), kAsStored},
        PreviewCase{"mirroredFit", 2, true, QSize(320, 240), QSize(100, 75), kMirrored},
        PreviewCase{"halfTurnFit", 3, true, QSize(320, 240), QSize(100, 75), kHalfTurn},
        PreviewCase{"clockwiseFit", 6, true, QSize(240, 320), QSize(75, 100), kClockwise},
        PreviewCase{"clockwiseWhole", 6, false, QSize(240, 320), QSize(240, 320), kClockwise},
        PreviewCase{"anticlockwiseWhole", 8, false, QSize(240, 320), QSize(240, 320),
                    kAnticlockwise}),
    [](const auto &paramInfo) { return std::string(paramInfo.param.name); });

// ---- developed where no preview is large enough ----

enum class Bright { Top, Bottom, Left, Right };

struct DevelopCase {
    const char *name;
    int orientation;
    QSize preview; // none when empty
    QSize box;
    bool fit;
    QSize own;
    QSize shown;
    Bright bright; // where the stored picture's bright upper half is seen
};

void PrintTo(const DevelopCase &c, std::ostream *out) {
    *out << c.name;
}

class RawDevelopTest : public RawTest, public ::testing::WithParamInterface<DevelopCase> {};

TEST_P(RawDevelopTest, DevelopsTheSensorsPicture) {
    const DevelopCase &c = GetParam();
    test::DngSpec spec = withoutPreview(c.orientation);
    if (!c.preview.isEmpty())
        spec.preview = test::quadrantPicture(c.preview.width(), c.preview.height());
    const QString file = write(QStringLiteral("d.dng"), test::makeDng(spec));
    const LoadedImage li = load(file, c.box, c.fit);
    ASSERT_TRUE(li.ok);
    EXPECT_EQ(QSize(li.width, li.height), c.own);
    ASSERT_EQ(li.image.size(), c.shown);
    // The developed sensor: grey levels, never the preview's colours.
    const QRgb middle = li.image.pixel(li.image.width() / 4, li.image.height() / 4);
    EXPECT_LE(std::abs(qRed(middle) - qBlue(middle)), 24);
    const int top = greyAt(li.image, 0.5, 0.1), bottom = greyAt(li.image, 0.5, 0.9);
    const int left = greyAt(li.image, 0.1, 0.5), right = greyAt(li.image, 0.9, 0.5);
    switch (c.bright) {
    case Bright::Top:
        EXPECT_GT(top, bottom + 100);
        break;
    case Bright::Bottom:
        EXPECT_GT(bottom, top + 100);
        break;
    case Bright::Left:
        EXPECT_GT(left, right + 100);
        break;
    case Bright::Right:
        EXPECT_GT(right, left + 100);
        break;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Dng, RawDevelopTest,
    ::testing::Values(DevelopCase{"halfSizeFit", 1, QSize(), QSize(80, 80), true, QSize(320, 240),
                                  QSize(80, 60), Bright::Top},
                      DevelopCase{"wholeWhenNotFit", 1, QSize(), QSize(80, 80), false,
                                  QSize(320, 240), QSize(320, 240), Bright::Top},
                      DevelopCase{"fitLargerThanHalf", 1, QSize(), QSize(300, 300), true,
                                  QSize(320, 240), QSize(300, 225), Bright::Top},
                      DevelopCase{"halfTurn", 3, QSize(), QSize(80, 80), true, QSize(320, 240),
                                  QSize(80, 60), Bright::Bottom},
                      DevelopCase{"clockwise", 6, QSize(), QSize(80, 80), true, QSize(240, 320),
                                  QSize(60, 80), Bright::Right},
                      DevelopCase{"previewTooSmall", 1, QSize(64, 48), QSize(200, 200), true,
                                  QSize(320, 240), QSize(200, 150), Bright::Top},
                      DevelopCase{"previewTooSmallWhole", 8, QSize(160, 120), QSize(100, 100),
                                  false, QSize(240, 320), QSize(240, 320), Bright::Left}),
    [](const auto &paramInfo) { return std::string(paramInfo.param.name); });

// A reduced load develops at half size: it reserves a quarter of the developed picture that a
// whole load does.
TEST(RawDecoder, AReducedLoadDevelopsAtHalfSize) {
    const QByteArray dng = test::makeDng(withoutPreview(1));
    const auto *data = reinterpret_cast<const std::uint8_t *>(dng.constData());
    haldex::DecodeBudget budget(std::uint64_t(1) << 30);
    haldex::DecodeRequest request;
    request.budget = &budget;
    request.box = QSize(80, 80);
    request.fit = true;
    const auto half = haldex::decodeRaw(data, std::size_t(dng.size()), request);
    request.fit = false;
    const auto whole = haldex::decodeRaw(data, std::size_t(dng.size()), request);
    ASSERT_TRUE(half && whole);
    EXPECT_EQ(half->image.size(), QSize(160, 120));
    EXPECT_EQ(whole->image.size(), kRaw);
    EXPECT_LT(half->reserved.bytes(), whole->reserved.bytes());
}

// ---- sizes ----

TEST_F(RawTest, MeasuringReportsTheOutputSizeTurned) {
    struct Case {
        const char *name;
        test::DngSpec spec;
        QSize own;
    };
    const std::vector<Case> cases = {
        {"preview", withPreview(1), QSize(320, 240)},
        {"previewClockwise", withPreview(6), QSize(240, 320)},
        {"noPreviewAnticlockwise", withoutPreview(8), QSize(240, 320)}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray dng = test::makeDng(c.spec);
        // Named as a TIFF: the contents decide.
        const QString file = write(QString::fromLatin1(c.name) + QStringLiteral(".tif"), dng);
        const MeasuredImage measured = measureImageViaComponent(m_server.get(), file);
        ASSERT_TRUE(measured.ok);
        EXPECT_EQ(QSize(measured.width, measured.height), c.own);
        const auto *data = reinterpret_cast<const std::uint8_t *>(dng.constData());
        EXPECT_EQ(haldex::rawSize(data, std::size_t(dng.size())).value_or(QSize()), c.own);
    }
}

// ---- damaged, lying and misnamed files ----

TEST_F(RawTest, DamagedFilesFailAndNamesDoNotDecide) {
    const QByteArray dng = test::makeDng(withPreview(1));
    const QByteArray bare = test::makeDng(withoutPreview(1));
    const qsizetype preview = test::dngPreviewOffset(dng);
    ASSERT_GT(preview, 0);
    test::DngSpec lying = withoutPreview(1);
    lying.declaredRaw = QSize(60000, 60000);
    const QImage plain = test::quadrantPicture(40, 20);
    enum Outcome { Fails, TooLarge, Loads, LoadsDamaged };
    struct Case {
        const char *name;
        QByteArray bytes;
        Outcome outcome;
        QSize own; // when it loads
    };
    const std::vector<Case> cases = {
        {"cutInPreview.dng", dng.left(preview + 200), Fails, {}},
        {"cutInSensorData.dng", dng.left(dng.size() - 1000), LoadsDamaged, kRaw},
        {"cutInSensorDataNoPreview.dng", bare.left(bare.size() - 1000), Fails, {}},
        {"directoriesOnly.dng", bare.left(400), Fails, {}},
        {"headerOnly.dng", bare.left(8), Fails, {}},
        {"directoryThenNoise.dng", bare.left(300) + QByteArray(4000, '\x5A'), Fails, {}},
        {"empty.dng", QByteArray(), Fails, {}},
        {"hugeSensor.dng", test::makeDng(lying), TooLarge, {}},
        {"orfHeaderThenNoise.orf",
         QByteArray("IIRO\x08\0\0\0", 8) + QByteArray(500, '\x11'),
         Fails,
         {}},
        {"dngNamed.tif", dng, Loads, kRaw},
        {"dngNamed.jpg", dng, Loads, kRaw},
        {"jpegNamed.dng", encoded(plain, "JPEG"), Loads, QSize(40, 20)},
        {"tiffNamed.dng", encoded(plain, "TIFF"), Loads, QSize(40, 20)}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = write(QLatin1String(c.name), c.bytes);
        for (const bool fit : {false, true}) {
            SCOPED_TRACE(fit ? "fit" : "whole");
            const LoadedImage li = load(file, QSize(100, 100), fit);
            const bool loads = c.outcome == Loads || c.outcome == LoadsDamaged;
            ASSERT_EQ(li.ok, loads);
            EXPECT_EQ(li.tooLarge, c.outcome == TooLarge);
            if (loads) {
                EXPECT_EQ(li.damaged, c.outcome == LoadsDamaged);
                EXPECT_EQ(QSize(li.width, li.height), c.own);
                // Reduced into the box, never enlarged.
                const QSize reduced = c.own.width() > 100 || c.own.height() > 100
                                          ? c.own.scaled(100, 100, Qt::KeepAspectRatio)
                                          : c.own;
                EXPECT_EQ(li.image.size(), fit ? reduced : c.own);
                expectQuadrants(li.image, 40, kAsStored);
            } else {
                EXPECT_TRUE(li.image.isNull());
            }
        }
        // Measuring reads the headers only: the size of what loads.
        if (c.outcome == Loads || c.outcome == LoadsDamaged) {
            const MeasuredImage measured = measureImageViaComponent(m_server.get(), file);
            EXPECT_TRUE(measured.ok);
            EXPECT_EQ(QSize(measured.width, measured.height), c.own);
        }
    }
}

// ---- paths and threads ----

// A name in CP932 bytes and a path longer than a name may be load, from several threads at once,
// each decode on its own.
TEST_F(RawTest, SeveralThreadsAndAnyPathLoad) {
    QString dir = m_dir.path() + QStringLiteral("/写真");
    while (QFile::encodeName(dir).size() < 300)
        dir += QStringLiteral("/a_rather_long_folder_name_of_forty_chars");
    ASSERT_TRUE(QDir().mkpath(dir));
    const QString longPath =
        test::writeFile(dir + QStringLiteral("/IMG_0001.DNG"), test::makeDng(withPreview(6)));
    const QByteArray cp932 = QFile::encodeName(m_dir.path()) + "/\x95\x5c\x8e\x86.dng";
    {
        const QByteArray bytes = test::makeDng(withoutPreview(3));
        const int fd = ::open(cp932.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::write(fd, bytes.constData(), size_t(bytes.size())), ssize_t(bytes.size()));
        ::close(fd);
    }
    const QStringList files = {longPath, decodeFileName(cp932)};
    std::vector<QImage> first;
    for (const QString &f : files) {
        const LoadedImage li = load(f, QSize(60, 60), true);
        ASSERT_TRUE(li.ok);
        first.push_back(li.image);
    }
    EXPECT_EQ(first[0].size(), QSize(45, 60));
    EXPECT_EQ(first[1].size(), QSize(60, 45));
    std::vector<int> wrong(8, 0);
    std::vector<std::thread> threads;
    threads.reserve(8);
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([&, t] {
            for (int round = 0; round < 3; ++round)
                for (qsizetype i = 0; i < files.size(); ++i) {
                    const bool fit = (t + round) % 2 == 0;
                    const LoadedImage li =
                        loadImageViaComponent(m_server.get(), files[i], 60, 60, fit);
                    const QSize own = i == 0 ? QSize(240, 320) : QSize(320, 240);
                    const bool same =
                        fit ? li.image == first[std::size_t(i)] : li.image.size() == own;
                    wrong[std::size_t(t)] += !(li.ok && same);
                }
        });
    for (std::thread &t : threads)
        t.join();
    for (int w : wrong)
        EXPECT_EQ(w, 0);
    ::unlink(cp932.constData()); // QTemporaryDir cannot reach it
}

// ---- the list of extensions and the helpers ----

TEST_F(RawTest, ExtensionsNameTheRawFormats) {
    const QStringList exts = componentExtensions(m_server.get());
    for (const char *e : {".cr2", ".cr3", ".nef", ".nrw", ".arw", ".sr2", ".raf", ".orf", ".rw2",
                          ".pef", ".srw", ".dng", ".3fr", ".iiq", ".tif", ".jpg"})
        EXPECT_TRUE(exts.contains(QLatin1String(e))) << e << " in " << qPrintable(exts.join(u','));
}

TEST(RawSniff, TellsRawFilesByTheirFirstBytes) {
    const QByteArray dng = test::makeDng(withoutPreview(1));
    struct Case {
        const char *name;
        QByteArray head;
        haldex::RawKind kind;
    };
    const std::vector<Case> cases = {
        {"dng", dng.left(4096), haldex::RawKind::Raw},
        {"dngDirectoryPastTheHead", dng.left(16), haldex::RawKind::MaybeRaw},
        {"plainTiff", encoded(test::quadrantPicture(8, 8), "TIFF"), haldex::RawKind::MaybeRaw},
        {"bigEndianTiff", QByteArray("MM\0*\0\0\0\x08", 8), haldex::RawKind::MaybeRaw},
        {"cr2", QByteArray("II*\0\x10\0\0\0CR\x02\0", 12), haldex::RawKind::Raw},
        {"orf", QByteArray("IIRO\x08\0\0\0", 8), haldex::RawKind::Raw},
        {"rw2", QByteArray("IIU\0\x08\0\0\0", 8), haldex::RawKind::Raw},
        {"raf", QByteArray("FUJIFILMCCD-RAW ", 16), haldex::RawKind::Raw},
        {"cr3",
         QByteArray("\0\0\0\x18"
                    "ftypcrx \0\0\0\x01",
                    16),
         haldex::RawKind::Raw},
        {"mrw", QByteArray("\0MRM\0\0\0\0", 8), haldex::RawKind::Raw},
        {"heic",
         QByteArray("\0\0\0\x18"
                    "ftypheic\0\0\0\0",
                    16),
         haldex::RawKind::None},
        {"jpeg", encoded(test::quadrantPicture(8, 8), "JPEG"), haldex::RawKind::None},
        {"png", encoded(test::quadrantPicture(8, 8), "PNG"), haldex::RawKind::None},
        {"short", QByteArray("II*", 3), haldex::RawKind::None}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(haldex::sniffRaw(reinterpret_cast<const std::uint8_t *>(c.head.constData()),
                                   std::size_t(c.head.size())),
                  c.kind);
    }
}

TEST(RawSniff, FlipValuesAreExifOrientations) {
    // dcraw's flip of each Exif orientation 1-8: "50132467"[orientation & 7].
    const int flips[] = {0, 1, 3, 2, 4, 6, 7, 5};
    for (int orientation = 1; orientation <= 8; ++orientation)
        EXPECT_EQ(haldex::orientationOfFlip(flips[orientation - 1]), orientation) << orientation;
}
