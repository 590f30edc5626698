// The image component (libhaldex.so) and the program's binding to it.

#include "haldex/bmpfile.h"
#include "haldex/ihaldexserver.h"
#include "haldex/taskalloc.h"
#include "platform/filename.h"
#include "platform/haldexbinding.h"
#include "tests/support/picturebombs.h"
#include "tests/support/quadrantpicture.h"
#include "tests/support/testsupport.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageWriter>
#include <QPainter>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <memory>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace velmora;
using haldex::HRESULT;
using haldex::IHaldexServer;

namespace {

// Sets (or clears) an environment variable for one scope.
class ScopedEnv {
public:
    // A null value unsets the variable, while an empty but non-null one sets it empty. The old
    // value, and whether the variable was set at all, are kept so the destructor puts back exactly
    // what was there.
    ScopedEnv(const char *name, const QByteArray &value)
        : m_name(name), m_had(qEnvironmentVariableIsSet(name)), m_old(qgetenv(name)) {
        if (value.isNull())
            qunsetenv(name);
        else
            qputenv(name, value);
    }
    ~ScopedEnv() {
        if (m_had)
            qputenv(m_name, m_old);
        else
            qunsetenv(m_name);
    }

private:
    const char *m_name;
    bool m_had;
    QByteArray m_old;
};

using ServerPtr = HaldexServerPtr;

// The server, or null with the reason in *error.
ServerPtr loadModule(const QByteArray &file, QString *error = nullptr) {
    // VELMORA_HALDEX names the module that createHaldexServer loads; it is set only for this call,
    // and a null file unsets it so the default lookup runs.
    ScopedEnv env("VELMORA_HALDEX", file);
    Result<HaldexServerPtr> created = createHaldexServer();
    if (error)
        *error = created.error();
    // The error is read before the result is moved from.
    return std::move(created).valueOr(nullptr);
}

// The real component: the module CTest names, else the one this test was built with.
ServerPtr realServer() {
    QByteArray file = qgetenv("VELMORA_HALDEX");
    if (file.isEmpty())
        file = VELMORA_HALDEX_MODULE;
    return loadModule(file);
}

// Checks the quadrant colours of a (possibly reduced) picture, away from the edges.
void expectQuadrants(const QImage &image, int tolerance) {
    // Samples the centre of each quadrant, at a quarter and three quarters of each side, so
    // blended edges from scaling or lossy coding never count; the expected layout from top-left is
    // red, green, blue, yellow.
    const int w = image.width(), h = image.height();
    EXPECT_PRED3(test::nearColour, image.pixel(w / 4, h / 4), qRgb(255, 0, 0), tolerance);
    EXPECT_PRED3(test::nearColour, image.pixel(3 * w / 4, h / 4), qRgb(0, 255, 0), tolerance);
    EXPECT_PRED3(test::nearColour, image.pixel(w / 4, 3 * h / 4), qRgb(0, 0, 255), tolerance);
    EXPECT_PRED3(test::nearColour, image.pixel(3 * w / 4, 3 * h / 4), qRgb(255, 255, 0), tolerance);
}

// Qt reads GIF but does not write it: a GIF file built byte by byte, 256-colour global table
// taken from the picture (at most 256 colours), the LZW stream kept uncompressed by a clear
// code every 250 pixels so the code width stays 9 bits.
QByteArray makeGif(const QImage &picture) {
    // Each pixel gets the index of its colour in first-seen order; the alpha byte is forced to
    // opaque so colours that differ only in alpha share an entry.
    const QImage image = picture.convertToFormat(QImage::Format_RGB32);
    QList<QRgb> colours;
    std::vector<std::uint8_t> indices;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QRgb c = image.pixel(x, y) | 0xFF000000u;
            qsizetype i = colours.indexOf(c);
            if (i < 0) {
                i = colours.size();
                colours.append(c);
            }
            indices.push_back(std::uint8_t(i));
        }
    QByteArray out("GIF89a");
    auto u16 = [&out](int v) {
        out.append(char(v & 0xFF));
        out.append(char((v >> 8) & 0xFF));
    };
    // Logical screen size, little-endian like every 16-bit GIF field.
    u16(image.width());
    u16(image.height());
    out.append(char(0xF7)); // global table of 256 entries
    // Background colour index and pixel aspect ratio, both zero.
    out.append('\0');
    out.append('\0');
    for (int i = 0; i < 256; ++i) {
        const QRgb c = i < colours.size() ? colours[i] : 0;
        out.append(char(qRed(c)));
        out.append(char(qGreen(c)));
        out.append(char(qBlue(c)));
    }
    // Image descriptor: placed at 0,0, the whole picture's size, and flags zero so the global
    // table applies.
    out.append(',');
    u16(0);
    u16(0);
    u16(image.width());
    u16(image.height());
    out.append('\0');
    // With a minimum code size of 8, code 256 clears the table and code 257 ends the data.
    out.append(char(8)); // minimum code size
    QByteArray data;
    std::uint32_t bits = 0;
    int count = 0;
    // Packs each 9-bit code into the byte stream least significant bit first, writing whole bytes
    // as they fill; count holds the bits still waiting.
    auto code = [&](int c) {
        bits |= std::uint32_t(c) << count;
        count += 9;
        while (count >= 8) {
            data.append(char(bits & 0xFF));
            bits >>= 8;
            count -= 8;
        }
    };
    for (std::size_t i = 0; i < indices.size(); ++i) {
        // A clear every 250 codes keeps the decoder's table below 512 entries. After a clear the
        // table starts at 258 and grows by one per code after the first, reaching at most 507, so
        // the code width never leaves 9 bits.
        if (i % 250 == 0)
            code(256);
        code(indices[i]);
    }
    code(257);
    // The last partial byte, padded with zero bits.
    if (count > 0)
        data.append(char(bits & 0xFF));
    // Data sub-blocks of at most 255 bytes, each after its length byte; a zero length then ends
    // the image, and ';' ends the file.
    for (qsizetype at = 0; at < data.size(); at += 255) {
        const QByteArray chunk = data.mid(at, 255);
        out.append(char(chunk.size()));
        out.append(chunk);
    }
    out.append('\0');
    out.append(';');
    return out;
}

// Pixels as the eye sees them, whatever the storage format.
QImage asRgb32(const QImage &image) {
    return image.convertToFormat(QImage::Format_RGB32);
}

// Each test gets a fresh temporary folder and the real component; SetUp fails the test if either
// is missing, so test bodies use m_server without checking.
class HaldexTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_dir.isValid());
        m_server = realServer();
        ASSERT_TRUE(m_server);
    }
    QString path(const QString &name) const { return m_dir.filePath(name); }
    // GIF goes through makeGif because Qt cannot write it; other formats are saved with quality
    // 95, which only lossy formats use.
    QString writePicture(const QString &name, const QImage &image, const char *format) {
        const QString file = path(name);
        if (qstrcmp(format, "GIF") == 0)
            test::writeFile(file, makeGif(image));
        else
            EXPECT_TRUE(image.save(file, format, 95)) << qPrintable(file);
        return file;
    }
    // Calls the component's own LoadImage with the file name in local 8-bit encoding; height and
    // width go in as the box and come back as the picture's size.
    HRESULT rawLoad(const QString &file, std::int32_t *height, std::int32_t *width, bool fit,
                    std::uint8_t **block) {
        QByteArray name = QFile::encodeName(file);
        return m_server->LoadImage(name.data(), height, width, fit ? 1 : 0, block);
    }

    QTemporaryDir m_dir;
    ServerPtr m_server;
};

} // namespace

// ---- module loading ----

struct ModuleCase {
    const char *name;
    QByteArray file;
    // Whether createHaldexServer should give a server; when false, only a non-empty error is
    // required.
    bool loads;
    // The version the module must report once loaded.
    unsigned major, minor;
};

class ModuleLoadTest : public ::testing::TestWithParam<ModuleCase> {};

// Setup is called before GetVersion and must succeed on every module that loads.
TEST_P(ModuleLoadTest, LoadsOrFailsWithAReason) {
    const ModuleCase &c = GetParam();
    QString error;
    ServerPtr server = loadModule(c.file, &error);
    ASSERT_EQ(bool(server), c.loads) << qPrintable(error);
    if (!c.loads) {
        EXPECT_FALSE(error.isEmpty());
        return;
    }
    std::uint32_t version = 0;
    EXPECT_EQ(server->Setup(), haldex::S_OK);
    ASSERT_EQ(server->GetVersion(&version), haldex::S_OK);
    EXPECT_EQ(haldex::versionMajor(version), c.major);
    EXPECT_EQ(haldex::versionMinor(version), c.minor);
}

// The VELMORA_FAKE_HALDEX modules differ only in version or in failure switch; notAModule names a
// source file, so it fails to load as a library.
INSTANTIATE_TEST_SUITE_P(
    Modules, ModuleLoadTest,
    ::testing::Values(ModuleCase{"real", VELMORA_HALDEX_MODULE, true, 1, 2},
                      ModuleCase{"v1_0", VELMORA_FAKE_HALDEX_1_0, true, 1, 0},
                      ModuleCase{"v1_1", VELMORA_FAKE_HALDEX_1_1, true, 1, 1},
                      ModuleCase{"v1_9", VELMORA_FAKE_HALDEX_1_9, true, 1, 9},
                      ModuleCase{"v2_0", VELMORA_FAKE_HALDEX_2_0, true, 2, 0},
                      ModuleCase{"missingFile", "/nonexistent/folder/libhaldex.so", false, 0, 0},
                      ModuleCase{"notAModule", VELMORA_TEST_SOURCE_FILE, false, 0, 0},
                      ModuleCase{"noFactory", VELMORA_FAKE_HALDEX_NO_FACTORY, false, 0, 0},
                      ModuleCase{"factoryFails", VELMORA_FAKE_HALDEX_FAILING, false, 0, 0}),
    [](const auto &paramInfo) { return std::string(paramInfo.param.name); });

TEST(HaldexModule, WithoutVariableLoadsFromTheProgramFolder) {
    // The test program does not live beside libhaldex.so: the lookup fails and says where it
    // looked.
    QString error;
    // A null name unsets VELMORA_HALDEX, which sends createHaldexServer to its default place.
    ServerPtr server = loadModule(QByteArray(), &error);
    if (server)
        GTEST_SKIP() << "a libhaldex.so lies beside the test program";
    EXPECT_TRUE(error.contains(QStringLiteral("libhaldex.so"))) << qPrintable(error);
}

// The working folder is moved to the module's folder and put back before the check, so a failed
// check does not leave it changed for later tests.
TEST(HaldexModule, RelativeNameMeansTheWorkingFolder) {
    const QFileInfo module(QString::fromLocal8Bit(VELMORA_HALDEX_MODULE));
    const QString previous = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(module.absolutePath()));
    QString error;
    // Only the bare file name, with no folder.
    ServerPtr server = loadModule(QFile::encodeName(module.fileName()), &error);
    QDir::setCurrent(previous);
    EXPECT_TRUE(server) << qPrintable(error);
}

TEST(HaldexModule, FactoryChecksClassAndInterface) {
    auto server = realServer();
    ASSERT_TRUE(server);
    // Starts non-null, so the test sees the failed query write null.
    void *object = reinterpret_cast<void *>(1);
    // An interface id that is not IHaldexServer's.
    const haldex::Guid other = {1, 2, 3, {4, 5, 6, 7, 8, 9, 10, 11}};
    EXPECT_EQ(server->QueryInterface(other, &object), haldex::E_NOINTERFACE);
    EXPECT_EQ(object, nullptr);
    ASSERT_EQ(server->QueryInterface(haldex::IID_IHaldexServer, &object), haldex::S_OK);
    // The object handed out is the server itself.
    EXPECT_EQ(object, server.get());
    EXPECT_EQ(server->Release(), 1u); // the reference the query added
    // AddRef and Release return the new count, so these pin the count at one: the reference the
    // pointer holds.
    EXPECT_EQ(server->AddRef(), 2u);
    EXPECT_EQ(server->Release(), 1u);
    EXPECT_EQ(server->GetVersion(nullptr), haldex::E_POINTER);
}

// A HaldexServerPtr built from a raw pointer adopts a reference without adding one, and releases
// it when it goes.
TEST(HaldexModule, PointerHandsItsReferenceBackWhenItGoes) {
    const ServerPtr server = realServer();
    ASSERT_TRUE(server);
    // This AddRef's reference is adopted by the pointer in the next block, which releases it at
    // its closing brace.
    EXPECT_EQ(server->AddRef(), 2u);
    { const HaldexServerPtr extra(server.get()); }
    EXPECT_EQ(server->AddRef(), 2u); // the pointer above took the count back to one
    // Adopts the reference added by the second AddRef, so the count is back to one when both
    // pointers go at the end.
    const HaldexServerPtr again(server.get());
}

// ---- version word ----

struct VersionCase {
    // Major sits in the top four bits, minor in the next four, release in the next byte and build
    // in the low sixteen bits; for example, 0x1102000F decodes to 1, 1, 2, 15.
    std::uint32_t word;
    unsigned major, minor, release, build;
};

class VersionWordTest : public ::testing::TestWithParam<VersionCase> {};

TEST_P(VersionWordTest, DecodesTheFourFields) {
    const VersionCase &c = GetParam();
    EXPECT_EQ(haldex::versionMajor(c.word), c.major);
    EXPECT_EQ(haldex::versionMinor(c.word), c.minor);
    EXPECT_EQ(haldex::versionRelease(c.word), c.release);
    EXPECT_EQ(haldex::versionBuild(c.word), c.build);
    // Encoding the four fields gives back the word, so no field spills into another.
    EXPECT_EQ(haldex::makeVersion(c.major, c.minor, c.release, c.build), c.word);
}

INSTANTIATE_TEST_SUITE_P(Words, VersionWordTest,
                         ::testing::Values(VersionCase{0x12000000u, 1, 2, 0, 0},
                                           VersionCase{0x1102000Fu, 1, 1, 2, 15},
                                           VersionCase{0x10FFFFFFu, 1, 0, 255, 65535},
                                           VersionCase{0xF9010203u, 15, 9, 1, 0x0203},
                                           VersionCase{0x00000000u, 0, 0, 0, 0}));

// Only major and minor are checked: 1.1 or any later version passes.
TEST_F(HaldexTest, ReportsVersionOnePointOneOrLater) {
    std::uint32_t v = 0;
    ASSERT_EQ(m_server->GetVersion(&v), haldex::S_OK);
    EXPECT_TRUE(haldex::versionMajor(v) > 1 ||
                (haldex::versionMajor(v) == 1 && haldex::versionMinor(v) >= 1));
}

// ---- task allocator and extensions ----

TEST(TaskAllocator, RemembersLengthsAndFrees) {
    for (std::size_t size :
         {std::size_t(0), std::size_t(1), std::size_t(255), std::size_t(1) << 20}) {
        // Every size, zero included, gets a block aligned to 16 bytes whose size taskGetSize
        // reports; filling it checks that the whole length is usable.
        void *block = haldex::taskAlloc(size);
        ASSERT_NE(block, nullptr);
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(block) % 16, 0u);
        EXPECT_EQ(haldex::taskGetSize(block), size);
        std::memset(block, 0xAB, size);
        haldex::taskFree(block);
    }
    // Sizes at the top of the range return null instead of a block.
    EXPECT_EQ(haldex::taskAlloc(SIZE_MAX), nullptr);
    EXPECT_EQ(haldex::taskAlloc(SIZE_MAX - 8), nullptr);
    // Null has size zero, and freeing null is allowed.
    EXPECT_EQ(haldex::taskGetSize(nullptr), 0u);
    haldex::taskFree(nullptr);
}

TEST_F(HaldexTest, ExtensionsNameWhatThePluginsRead) {
    char *text = nullptr;
    ASSERT_EQ(m_server->GetExtensions(&text), haldex::S_OK);
    ASSERT_NE(text, nullptr);
    // The block holds exactly the text and its terminator.
    EXPECT_EQ(haldex::taskGetSize(text), std::strlen(text) + 1);
    haldex::taskFree(text);
    EXPECT_EQ(m_server->GetExtensions(nullptr), haldex::E_POINTER);

    // componentExtensions turns the text into a list in which each entry is one lowercase suffix
    // with a single leading dot.
    const QStringList exts = componentExtensions(m_server.get());
    for (const char *e : {".jpg", ".jpeg", ".jpe", ".png", ".gif", ".bmp"})
        EXPECT_TRUE(exts.contains(QLatin1String(e))) << e << " in " << qPrintable(exts.join(u','));
    for (const QString &e : exts) {
        EXPECT_TRUE(e.startsWith(u'.') && e.size() > 1 && e.count(u'.') == 1) << qPrintable(e);
        EXPECT_EQ(e, e.toLower());
    }
    // Without a server the list is empty.
    EXPECT_TRUE(componentExtensions(nullptr).isEmpty());
}

// ---- LoadImage ----

struct LoadCase {
    const char *name;
    // A Qt image writer name, or GIF, which goes through makeGif.
    const char *format;
    // The box handed to the load; ignored when fit is false.
    int boxWidth, boxHeight;
    bool fit;
    int expectWidth, expectHeight; // of the image handed back
    int tolerance;                 // per channel, for lossy coding and scaling
};

class LoadImageTest : public HaldexTest, public ::testing::WithParamInterface<LoadCase> {};

// The 400x200 quadrant picture is loaded once through the raw call and once through the binding,
// and both must give the same pixels.
TEST_P(LoadImageTest, ReturnsABitmapFileOfThePicture) {
    const LoadCase &c = GetParam();
    const QString file =
        writePicture(QStringLiteral("picture.") + QString::fromLatin1(c.format).toLower(),
                     test::quadrantPicture(400, 200), c.format);

    // The raw call: one complete bitmap file, its length the block's size.
    std::int32_t height = c.boxHeight, width = c.boxWidth;
    std::uint8_t *block = nullptr;
    ASSERT_EQ(rawLoad(file, &height, &width, c.fit, &block), haldex::S_OK);
    ASSERT_NE(block, nullptr);
    // Whatever the box, height and width come back as the picture's own size.
    EXPECT_EQ(height, 200);
    EXPECT_EQ(width, 400);
    const std::size_t length = haldex::taskGetSize(block);
    // A bitmap file has at least its 14-byte file header and its 40-byte info header.
    ASSERT_GE(length, 54u);
    EXPECT_EQ(block[0], 'B');
    EXPECT_EQ(block[1], 'M');
    // The file header's size field equals the block's size, so the block holds exactly one file.
    EXPECT_EQ(haldex::bmp::getU32(block + 2), length);
    EXPECT_EQ(haldex::bmp::getU32(block + 14), 40u); // BITMAPINFOHEADER
    EXPECT_EQ(std::int32_t(haldex::bmp::getU32(block + 18)), c.expectWidth);
    EXPECT_EQ(std::int32_t(haldex::bmp::getU32(block + 22)), c.expectHeight); // positive: bottom-up
    const auto view = haldex::bmp::parse(block, length);
    ASSERT_TRUE(view);
    EXPECT_EQ(view->stride % 4, 0u);
    // Pixel data runs from offBits to the end with no bytes left over, and rows are padded to four
    // bytes.
    EXPECT_EQ(std::uint64_t(view->offBits) +
                  std::uint64_t(view->stride) * std::uint64_t(c.expectHeight),
              length);
    // Any BMP reader sees the same picture.
    const QImage parsed = QImage::fromData(
        QByteArray(reinterpret_cast<const char *>(block), qsizetype(length)), "BMP");
    // The block is freed as soon as Qt has its own copy.
    haldex::taskFree(block);
    ASSERT_EQ(parsed.size(), QSize(c.expectWidth, c.expectHeight));
    expectQuadrants(parsed, c.tolerance);

    // Through the binding.
    const LoadedImage li =
        loadImageViaComponent(m_server.get(), file, c.boxHeight, c.boxWidth, c.fit);
    // li.height and li.width are the picture's size; the binding takes the box height before the
    // width, as the call above shows.
    ASSERT_TRUE(li.ok);
    EXPECT_EQ(li.height, 200);
    EXPECT_EQ(li.width, 400);
    ASSERT_EQ(li.image.size(), QSize(c.expectWidth, c.expectHeight));
    // Compared as RGB32, since the binding's image format may differ from that of Qt's BMP reader.
    EXPECT_EQ(asRgb32(li.image), asRgb32(parsed));
    expectQuadrants(li.image, c.tolerance);
}

// Fitting keeps the aspect ratio and never enlarges. A 100x100 box gives 100x50, a 300x30 box
// gives 60x30, and 333x333 gives 333x166, because 200 x 333 / 400 is 166.5, cut down. Tolerances
// grow with JPEG coding and scaling.
INSTANTIATE_TEST_SUITE_P(
    Formats, LoadImageTest,
    ::testing::Values(LoadCase{"pngFull", "PNG", 50, 50, false, 400, 200, 0},
                      LoadCase{"pngFit", "PNG", 100, 100, true, 100, 50, 0},
                      LoadCase{"pngFitTall", "PNG", 300, 30, true, 60, 30, 0},
                      LoadCase{"pngFitLargerBoxNotEnlarged", "PNG", 2000, 1000, true, 400, 200, 0},
                      LoadCase{"jpegFull", "JPEG", 0, 0, false, 400, 200, 12},
                      LoadCase{"jpegFit", "JPEG", 100, 100, true, 100, 50, 24},
                      LoadCase{"jpegFitOddSize", "JPEG", 333, 333, true, 333, 166, 24},
                      LoadCase{"jpegFitExactBox", "JPEG", 400, 200, true, 400, 200, 12},
                      LoadCase{"bmpFull", "BMP", 10, 10, false, 400, 200, 0},
                      LoadCase{"bmpFit", "BMP", 200, 200, true, 200, 100, 0},
                      LoadCase{"gifFull", "GIF", 0, 0, false, 400, 200, 0},
                      LoadCase{"gifFit", "GIF", 40, 40, true, 40, 20, 8}),
    [](const auto &paramInfo) { return std::string(paramInfo.param.name); });

namespace {

// A JPEG whose Exif orientation says "turn 90 degrees clockwise to view" (value 6).
QByteArray withExifOrientation6(const QByteArray &jpeg) {
    const char tiff[] = {'I',  'I',  42, 0, 8, 0, 0, 0, // little-endian TIFF, first IFD at 8
                         1,    0,                       // one entry
                         0x12, 0x01, 3,  0, 1, 0, 0, 0,
                         6,    0,    0,  0,  // Orientation, SHORT, 1, value 6
                         0,    0,    0,  0}; // no next IFD
    // The APP1 payload: the Exif name with its two zero bytes, then the TIFF block.
    QByteArray app1("Exif\0\0", 6);
    app1.append(tiff, sizeof tiff);
    QByteArray segment("\xFF\xE1", 2);
    // A JPEG segment length counts its own two bytes but not the marker.
    const int length = int(app1.size()) + 2;
    segment.append(char(length >> 8));
    segment.append(char(length & 0xFF));
    segment.append(app1);
    // Inserted straight after the two-byte start-of-image marker, ahead of every other segment.
    return jpeg.left(2) + segment + jpeg.mid(2);
}

} // namespace

// The stored picture is 400x200; turned, it is viewed as 200x400, and fitting that into a 100x100
// box gives 50x100.
TEST_F(HaldexTest, CameraOrientationIsApplied) {
    QByteArray stored;
    {
        QBuffer buffer(&stored);
        buffer.open(QIODevice::WriteOnly);
        ASSERT_TRUE(test::quadrantPicture(400, 200).save(&buffer, "JPEG", 95));
    }
    const QString file =
        test::writeFile(path(QStringLiteral("turned.jpg")), withExifOrientation6(stored));
    struct Case {
        bool fit;
        QSize expect;
    };
    for (const Case &c : {Case{false, QSize(200, 400)}, Case{true, QSize(50, 100)}}) {
        const LoadedImage li = loadImageViaComponent(m_server.get(), file, 100, 100, c.fit);
        ASSERT_TRUE(li.ok);
        // The reported size is the turned one, in full and fitted loads alike.
        EXPECT_EQ(li.width, 200); // the picture as it is viewed
        EXPECT_EQ(li.height, 400);
        ASSERT_EQ(li.image.size(), c.expect);
        // Turned clockwise: the stored top-left (red) is now top-right.
        EXPECT_PRED3(test::nearColour,
                     li.image.pixel(3 * c.expect.width() / 4, c.expect.height() / 4),
                     qRgb(255, 0, 0), 24);
    }
}

TEST_F(HaldexTest, LargeCameraPictureLoads) {
    // 36 megapixels need 144 MB as 32-bit pixels, past Qt's default decoding limit of 128 MB.
    QImage big(7200, 5000, QImage::Format_RGB32);
    big.fill(qRgb(10, 200, 30));
    const QString file = writePicture(QStringLiteral("big.jpg"), big, "JPEG");
    // The 144 MB source is dropped before loading, so only the decoded copy is held in memory.
    big = QImage();
    const LoadedImage li = loadImageViaComponent(m_server.get(), file, 0, 0, false);
    ASSERT_TRUE(li.ok);
    EXPECT_EQ(li.image.size(), QSize(7200, 5000));
    EXPECT_PRED3(test::nearColour, li.image.pixel(7199, 4999), qRgb(10, 200, 30), 4);
}

// Transparent PNG pixels come back composited on white, while the opaque blue pixel keeps its
// colour.
TEST_F(HaldexTest, TransparentPixelsComeBackOnWhite) {
    QImage image(20, 10, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    image.setPixel(3, 3, qRgba(0, 0, 255, 255));
    const QString file = writePicture(QStringLiteral("alpha.png"), image, "PNG");
    const LoadedImage li = loadImageViaComponent(m_server.get(), file, 0, 0, false);
    ASSERT_TRUE(li.ok);
    EXPECT_EQ(li.image.pixel(0, 0), qRgb(255, 255, 255));
    EXPECT_EQ(li.image.pixel(3, 3), qRgb(0, 0, 255));
}

TEST_F(HaldexTest, LongAndJapanesePathsLoad) {
    // Deeper than the 255 bytes a fixed buffer would keep.
    QString dir = m_dir.path() + QStringLiteral("/表ソ能");
    // Adds 41-byte segments until the encoded folder is at least 300 bytes long; the Japanese part
    // takes more UTF-8 bytes than it has characters.
    while (QFile::encodeName(dir).size() < 300)
        dir += QStringLiteral("/a_rather_long_folder_name_of_forty_chars");
    ASSERT_TRUE(QDir().mkpath(dir));
    const QString file = dir + QStringLiteral("/写真.png");
    ASSERT_GT(QFile::encodeName(file).size(), 255);
    ASSERT_TRUE(test::quadrantPicture(40, 20).save(file, "PNG"));
    const LoadedImage li = loadImageViaComponent(m_server.get(), file, 0, 0, false);
    ASSERT_TRUE(li.ok);
    EXPECT_EQ(li.image.size(), QSize(40, 20));
}

// A file name is bytes: one unpacked from a Windows archive is often CP932, or neither UTF-8
// nor CP932. The picture is read by those bytes, its kind found by content as before.
TEST_F(HaldexTest, NamesThatAreNotUtf8Load) {
    // A 6x4 PNG kept in memory and written under each raw byte name.
    QByteArray picture;
    {
        QBuffer buffer(&picture);
        buffer.open(QIODevice::WriteOnly);
        ASSERT_TRUE(test::quadrantPicture(6, 4).save(&buffer, "PNG"));
    }
    struct Case {
        const char *name; // raw bytes
    };
    // The last name puts the same PNG bytes under a .jpg suffix, so the kind must come from the
    // content.
    for (const Case c :
         {Case{"\x95\x5c\x8e\x86.png"}, Case{"\x80\xff\x81.png"}, Case{"\x95\x5c\x8e\x86.jpg"}}) {
        const QByteArray name = QFile::encodeName(m_dir.path()) + '/' + QByteArray(c.name);
        SCOPED_TRACE(name.toHex().constData());
        // Created with open(2) on the raw bytes, so the name reaches the disk exactly as given.
        const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::write(fd, picture.constData(), size_t(picture.size())),
                  ssize_t(picture.size()));
        ::close(fd);
        // decodeFileName turns the raw bytes into a QString, and the load must still reach the
        // file those bytes name.
        const LoadedImage li =
            loadImageViaComponent(m_server.get(), decodeFileName(name), 0, 0, false);
        ASSERT_TRUE(li.ok);
        EXPECT_EQ(li.image.size(), QSize(6, 4));
        EXPECT_EQ(li.image.pixel(0, 0), qRgb(255, 0, 0));
        ::unlink(name.constData()); // QTemporaryDir cannot reach it
    }
}

// Each unreadable file must fail both through the raw call, leaving no block, and through the
// binding.
TEST_F(HaldexTest, UndecodableFilesFailWithoutABlock) {
    const QString garbage = test::writeFile(path(QStringLiteral("broken.jpg")),
                                            QByteArray("\xFF\xD8\xFF not a jpeg", 15));
    const QString empty = test::writeFile(path(QStringLiteral("empty.png")), QByteArray());
    const QString text =
        test::writeFile(path(QStringLiteral("note.bmp")), QByteArray("BM just text"));
    // A small JPEG whose frame header claims 20000 x 20000 pixels (1.6 GB to decode).
    QByteArray claim;
    {
        QBuffer buffer(&claim);
        buffer.open(QIODevice::WriteOnly);
        ASSERT_TRUE(test::quadrantPicture(16, 16).save(&buffer, "JPEG"));
    }
    // Finds the baseline frame header. Its marker is followed by a two-byte length and one
    // precision byte, then height and width as big-endian 16-bit values at +5 and +7.
    const qsizetype sof = claim.indexOf(QByteArray("\xFF\xC0", 2));
    ASSERT_GT(sof, 0);
    claim[sof + 5] = claim[sof + 7] = char(20000 >> 8);
    claim[sof + 6] = claim[sof + 8] = char(20000 & 0xFF);
    const QString huge = test::writeFile(path(QStringLiteral("huge.jpg")), claim);
    // In full it is past the decoding limit; reduced, it decodes what the file holds.
    EXPECT_FALSE(loadImageViaComponent(m_server.get(), huge, 100, 100, false).ok);
    const LoadedImage reduced = loadImageViaComponent(m_server.get(), huge, 100, 100, true);
    // A reduced load may fail, but if it succeeds it must fill the 100x100 box and report the
    // declared width.
    EXPECT_TRUE(!reduced.ok || (reduced.image.size() == QSize(100, 100) && reduced.width == 20000));
    // A missing file and a folder must fail in the same way as bad content.
    for (const QString &file :
         {garbage, empty, text, path(QStringLiteral("missing.png")), m_dir.path()}) {
        for (bool fit : {false, true}) {
            std::int32_t height = 100, width = 100;
            // Starts non-null, so the test sees a failed load write null.
            std::uint8_t *block = reinterpret_cast<std::uint8_t *>(16);
            EXPECT_NE(rawLoad(file, &height, &width, fit, &block), haldex::S_OK)
                << qPrintable(file);
            EXPECT_EQ(block, nullptr);
            EXPECT_FALSE(loadImageViaComponent(m_server.get(), file, 100, 100, fit).ok);
        }
    }
    std::int32_t h = 0, w = 0;
    std::uint8_t *block = nullptr;
    // A null path is refused with E_POINTER, and the block is still cleared.
    EXPECT_EQ(m_server->LoadImage(nullptr, &h, &w, 0, &block), haldex::E_POINTER);
    EXPECT_EQ(block, nullptr);
    // The binding with no server gives a failed load.
    EXPECT_FALSE(loadImageViaComponent(nullptr, garbage, 0, 0, false).ok);
}

// Only the low byte of the fit argument counts.
TEST_F(HaldexTest, FitUsesOnlyTheLowByte) {
    const QString file =
        writePicture(QStringLiteral("p.png"), test::quadrantPicture(400, 200), "PNG");
    std::int32_t height = 50, width = 50;
    std::uint8_t *block = nullptr;
    QByteArray name = QFile::encodeName(file);
    ASSERT_EQ(m_server->LoadImage(name.data(), &height, &width, 0x100, &block), haldex::S_OK);
    // Offset 18 holds the bitmap's width, and 400 means the full picture.
    EXPECT_EQ(haldex::bmp::getU32(block + 18), 400u); // 0x100: low byte zero, no fit
    haldex::taskFree(block);
}

// Four formats and eight sizes. Odd-numbered jobs are fitted into 100x100 and even ones loaded
// whole, with the expected size worked out by the same KeepAspectRatio scaling.
TEST_F(HaldexTest, LoadsFromEightThreadsAtOnce) {
    struct Job {
        QString file;
        bool fit;
        QSize expect;
    };
    std::vector<Job> jobs;
    const char *formats[] = {"PNG", "JPEG", "BMP", "GIF"};
    for (int i = 0; i < 8; ++i) {
        const char *format = formats[i % 4];
        const QString file =
            writePicture(QStringLiteral("t%1.%2").arg(i).arg(QLatin1String(format)),
                         test::quadrantPicture(300 + 10 * i, 150), format);
        const QSize own(300 + 10 * i, 150);
        jobs.push_back(
            {file, i % 2 == 1, i % 2 == 1 ? own.scaled(100, 100, Qt::KeepAspectRatio) : own});
    }
    std::vector<int> failures(8, 0);
    std::vector<std::thread> threads;
    threads.reserve(8);
    // Each thread runs six rounds starting from its own job, so the threads load different files
    // at once and each file is loaded by several threads over the run.
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([&, t] {
            for (int round = 0; round < 6; ++round) {
                const Job &job = jobs[std::size_t((t + round) % 8)];
                const LoadedImage li =
                    loadImageViaComponent(m_server.get(), job.file, 100, 100, job.fit);
                // Failures are counted per thread, each thread writing only its own slot, and
                // checked after the join.
                if (!li.ok || li.image.size() != job.expect || li.height != 150)
                    ++failures[std::size_t(t)];
            }
        });
    }
    for (std::thread &th : threads)
        th.join();
    for (int t = 0; t < 8; ++t)
        EXPECT_EQ(failures[std::size_t(t)], 0) << "thread " << t;
}

// ---- damaged files ----

namespace {

// A picture with detail everywhere, so that its coded data fills the file evenly.
QImage detailedPicture(int width, int height) {
    // Every fifth pixel of each row, starting at a per-row offset, gets a colour from its
    // position, so no region compresses to almost nothing and cutting the file in half cuts the
    // picture in half.
    QImage image = test::quadrantPicture(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = (y * 7) % 5; x < width; x += 5)
            image.setPixel(x, y, qRgb((x * 13) % 256, (y * 29) % 256, ((x + y) * 7) % 256));
    return image;
}

// Encodes to memory at quality 90; the progressive setting matters only to formats that have one.
QByteArray encoded(const QImage &image, const char *format, bool progressive = false) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    writer.setQuality(90);
    writer.setProgressiveScanWrite(progressive);
    EXPECT_TRUE(writer.write(image)) << format;
    return bytes;
}

struct DamageCase {
    const char *name;
    // Built when the case runs, so each case encodes only its own file.
    std::function<QByteArray()> bytes;
    bool loads;
    bool damaged;
};

class DamagedFileTest : public HaldexTest, public ::testing::WithParamInterface<DamageCase> {};

} // namespace

// A file cut short (a card that failed while writing) still shows what could be decoded, and
// the component says it is damaged; whole files, whatever their size or what follows their
// picture, are not.
TEST_P(DamagedFileTest, LoadReportsWhetherTheFileWasCutShort) {
    const DamageCase &c = GetParam();
    const QString file = test::writeFile(path(QLatin1String(c.name)), c.bytes());
    // Full and reduced loads must give the same result and the same damage state.
    for (const bool fit : {false, true}) {
        SCOPED_TRACE(fit ? "reduced" : "full");
        const LoadedImage li = loadImageViaComponent(m_server.get(), file, 100, 100, fit);
        ASSERT_EQ(li.ok, c.loads);
        EXPECT_EQ(li.damaged, c.damaged);
        // The same through the raw interface.
        void *object = nullptr;
        // Asking for IHaldexServer2 adds a reference, which is released at the end of each pass.
        ASSERT_EQ(m_server->QueryInterface(haldex::IID_IHaldexServer2, &object), haldex::S_OK);
        auto *extended = static_cast<haldex::IHaldexServer2 *>(object);
        QByteArray name = QFile::encodeName(file);
        std::int32_t height = 100, width = 100;
        std::uint8_t *block = nullptr;
        // Starts at a value that neither result uses, so the test sees the component write the
        // state.
        std::uint32_t state = 0xFF;
        EXPECT_EQ(extended->LoadImageWithState(name.data(), &height, &width, fit, &block, &state) ==
                      haldex::S_OK,
                  c.loads);
        EXPECT_EQ(state, c.damaged ? haldex::kLoadDamaged : 0u);
        // Freeing null is allowed, for cases that get no block.
        haldex::taskFree(block);
        extended->Release();
    }
}

// Cut files are the first half of a whole one. Bytes trailing a complete JPEG do not count as
// damage, and neither does a picture so small that its whole file is short.
INSTANTIATE_TEST_SUITE_P(
    Files, DamagedFileTest,
    ::testing::Values(
        DamageCase{"whole.jpg", [] { return encoded(detailedPicture(400, 200), "JPEG"); }, true,
                   false},
        DamageCase{"cutInHalf.jpg",
                   [] {
                       const QByteArray b = encoded(detailedPicture(400, 200), "JPEG");
                       return b.left(b.size() / 2);
                   },
                   true, true},
        DamageCase{"progressiveCut.jpg",
                   [] {
                       const QByteArray b = encoded(detailedPicture(400, 200), "JPEG", true);
                       return b.left(b.size() / 2);
                   },
                   true, true},
        DamageCase{"progressiveWhole.jpg",
                   [] { return encoded(detailedPicture(400, 200), "JPEG", true); }, true, false},
        DamageCase{
            "bytesAfterTheEnd.jpg",
            [] { return encoded(detailedPicture(400, 200), "JPEG") + QByteArray(5000, '\x11'); },
            true, false},
        DamageCase{"tiny.jpg", [] { return encoded(test::quadrantPicture(8, 8), "JPEG"); }, true,
                   false},
        DamageCase{"whole.png", [] { return encoded(detailedPicture(400, 200), "PNG"); }, true,
                   false},
        DamageCase{"tiny.png", [] { return encoded(test::quadrantPicture(2, 2), "PNG"); }, true,
                   false},
        DamageCase{"whole.bmp", [] { return encoded(detailedPicture(400, 200), "BMP"); }, true,
                   false},
        DamageCase{"palette.bmp",
                   [] {
                       return encoded(
                           test::quadrantPicture(40, 20).convertToFormat(QImage::Format_Indexed8),
                           "BMP");
                   },
                   true, false},
        DamageCase{"tiny.bmp", [] { return encoded(test::quadrantPicture(2, 2), "BMP"); }, true,
                   false},
        DamageCase{"rowsMissing.bmp",
                   [] {
                       const QByteArray b = encoded(detailedPicture(400, 200), "BMP");
                       return b.left(b.size() / 2);
                   },
                   true, true},
        DamageCase{"whole.gif", [] { return makeGif(test::quadrantPicture(40, 20)); }, true, false},
        DamageCase{"whole.webp", [] { return encoded(detailedPicture(64, 32), "WEBP"); }, true,
                   false}),
    [](const auto &paramInfo) {
        // gtest names cannot hold dots, so they become underscores.
        std::string name = paramInfo.param.name;
        std::replace(name.begin(), name.end(), '.', '_');
        return name;
    });

// The extended interface is the same object, and a null state pointer fails with E_POINTER while
// still clearing the block.
TEST_F(HaldexTest, ExtendedInterfaceIsTheServerItself) {
    void *object = nullptr;
    ASSERT_EQ(m_server->QueryInterface(haldex::IID_IHaldexServer2, &object), haldex::S_OK);
    auto *extended = static_cast<haldex::IHaldexServer2 *>(object);
    EXPECT_EQ(static_cast<IHaldexServer *>(extended), m_server.get());
    const QString file =
        writePicture(QStringLiteral("p.png"), test::quadrantPicture(40, 20), "PNG");
    QByteArray name = QFile::encodeName(file);
    std::int32_t height = 0, width = 0;
    std::uint8_t *block = reinterpret_cast<std::uint8_t *>(16);
    EXPECT_EQ(extended->LoadImageWithState(name.data(), &height, &width, 0, &block, nullptr),
              haldex::E_POINTER);
    EXPECT_EQ(block, nullptr);
    extended->Release();
}

namespace {

// A stand-in that passes QueryInterface on to the component behind it, as a test double or a
// logging layer might, and counts its own loads.
class ForwardingServer final : public IHaldexServer {
public:
    // Holds inner without a reference; the real server outlives this object in every test.
    explicit ForwardingServer(IHaldexServer *inner) : m_inner(inner) {}
    // Forwarded, so a query for IHaldexServer2 answers with the inner server rather than this one.
    HRESULT QueryInterface(const haldex::Guid &iid, void **object) override {
        return m_inner->QueryInterface(iid, object);
    }
    // Constant counts: the object lives on the stack and is never freed by Release.
    std::uint32_t AddRef() override { return 2; }
    std::uint32_t Release() override { return 1; }
    HRESULT GetVersion(std::uint32_t *version) override { return m_inner->GetVersion(version); }
    HRESULT ShowSettings(void *owner) override { return m_inner->ShowSettings(owner); }
    HRESULT GetExtensions(char **text) override { return m_inner->GetExtensions(text); }
    HRESULT LoadImage(char *path, std::int32_t *height, std::int32_t *width, std::int32_t fit,
                      std::uint8_t **image) override {
        // Counts loads made through this object, so a test can see whether the binding used it.
        ++loads;
        return m_inner->LoadImage(path, height, width, fit, image);
    }
    HRESULT Setup() override { return m_inner->Setup(); }
    HRESULT SaveImage(char *path, const std::uint8_t *bitmap, std::int32_t length,
                      std::int32_t format, std::int32_t quality) override {
        return m_inner->SaveImage(path, bitmap, length, format, quality);
    }
    int loads = 0;

private:
    IHaldexServer *m_inner;
};

} // namespace

// A component known only by IHaldexServer is used through it: its loads are its own, and its
// pictures count as whole.
TEST_F(HaldexTest, AComponentWithoutTheExtendedInterfaceIsUsedAsBefore) {
    // QueryInterface hands back IHaldexServer2 from another object, and the binding must not use
    // it. The cut JPEG, damaged through the real component, loads through this server's own
    // LoadImage and counts as whole.
    ForwardingServer forwarding(m_server.get());
    const QByteArray jpeg = encoded(detailedPicture(400, 200), "JPEG");
    const QString cut =
        test::writeFile(path(QStringLiteral("cut.jpg")), jpeg.left(jpeg.size() / 2));
    const LoadedImage li = loadImageViaComponent(&forwarding, cut, 100, 100, true);
    EXPECT_TRUE(li.ok);
    EXPECT_FALSE(li.damaged);
    EXPECT_EQ(forwarding.loads, 1);
}

// ---- bitmap files handed in by a component: the binding's reader ----

namespace {

// Answers LoadImage with a prepared bitmap file, as another component might write it.
class CannedServer final : public IHaldexServer {
public:
    // Takes by value the bitmap file that every load hands out.
    explicit CannedServer(QByteArray file) : m_file(std::move(file)) {}
    HRESULT QueryInterface(const haldex::Guid &, void **) override { return haldex::E_NOINTERFACE; }
    std::uint32_t AddRef() override { return 1; }
    std::uint32_t Release() override { return 1; }
    HRESULT GetVersion(std::uint32_t *) override { return haldex::E_FAIL; }
    HRESULT ShowSettings(void *) override { return haldex::S_OK; }
    HRESULT GetExtensions(char **text) override {
        // Mixed case, spaces, an empty entry, a missing dot and a duplicate, for the cleanup test.
        const char list[] = " .JPG, .png ,,bmp,.png";
        *text = static_cast<char *>(haldex::taskAlloc(sizeof list));
        std::memcpy(*text, list, sizeof list);
        return haldex::S_OK;
    }
    // Ignores path, box and fit; it always reports a 7x9 picture and hands out a fresh copy of the
    // prepared file.
    HRESULT LoadImage(char *, std::int32_t *height, std::int32_t *width, std::int32_t,
                      std::uint8_t **image) override {
        *image = static_cast<std::uint8_t *>(haldex::taskAlloc(std::size_t(m_file.size())));
        std::memcpy(*image, m_file.constData(), std::size_t(m_file.size()));
        *height = 7;
        *width = 9;
        return haldex::S_OK;
    }
    HRESULT Setup() override { return haldex::S_OK; }
    HRESULT SaveImage(char *, const std::uint8_t *, std::int32_t, std::int32_t,
                      std::int32_t) override {
        return haldex::E_FAIL;
    }

private:
    QByteArray m_file;
};

// A bitmap file built byte by byte: width x height, bitCount 8/24/32, rows in the given order,
// pixels starting offBits into the file; pixel (x, y) gets colour(x, y).
QByteArray buildBmp(int width, int height, int bitCount, bool bottomUp, std::uint32_t offBits,
                    const std::function<QRgb(int, int)> &colour) {
    // Rows are padded to whole 32-bit words; for example, 9 pixels at 24 bits take 216 bits, so
    // (216 + 31) / 32 * 4 = 28 bytes.
    const std::uint32_t stride = std::uint32_t((width * bitCount + 31) / 32 * 4);
    // Headers, any gap up to offBits, then the pixel rows, and the file ends with the last row.
    QByteArray file(qsizetype(offBits + stride * std::uint32_t(height)), '\0');
    auto *d = reinterpret_cast<std::uint8_t *>(file.data());
    d[0] = 'B';
    d[1] = 'M';
    haldex::bmp::putU32(d + 2, std::uint32_t(file.size()));
    // Standard BMP header layout: the pixel offset at 10, the info header size at 14, width at 18,
    // height at 22 (negative for top-down rows), planes at 26 and bit count at 28.
    haldex::bmp::putU32(d + 10, offBits);
    haldex::bmp::putU32(d + 14, 40);
    haldex::bmp::putU32(d + 18, std::uint32_t(width));
    haldex::bmp::putU32(d + 22, std::uint32_t(bottomUp ? height : -height));
    haldex::bmp::putU16(d + 26, 1);
    haldex::bmp::putU16(d + 28, std::uint16_t(bitCount));
    if (bitCount == 8) {
        // Offset 46 is the number of palette entries used. The four entries follow the 54 bytes of
        // headers and end at 70, which is why the indexed cases start their pixels at 70 or later.
        haldex::bmp::putU32(d + 46, 4);
        for (int i = 0; i < 4; ++i) { // a grey ramp
            d[54 + 4 * i] = d[55 + 4 * i] = d[56 + 4 * i] = std::uint8_t(i * 80);
        }
    }
    for (int y = 0; y < height; ++y) {
        // When the file is bottom-up, image row y is stored height - 1 - y rows from the start.
        std::uint8_t *row = d + offBits + std::size_t(bottomUp ? height - 1 - y : y) * stride;
        for (int x = 0; x < width; ++x) {
            const QRgb c = colour(x, y);
            if (bitCount == 8) {
                // The palette index: red / 80 maps the ramp's 0, 80, 160 and 240 back to 0 to 3.
                row[x] = std::uint8_t(qRed(c) / 80);
            } else {
                std::uint8_t *p = row + std::ptrdiff_t{x} * (bitCount / 8);
                // Stored in blue, green, red order.
                p[0] = std::uint8_t(qBlue(c));
                p[1] = std::uint8_t(qGreen(c));
                p[2] = std::uint8_t(qRed(c));
                if (bitCount == 32)
                    p[3] = 0; // reserved: many writers leave it zero
            }
        }
    }
    return file;
}

struct ForeignCase {
    const char *name;
    int bitCount;
    bool bottomUp;
    // Where pixel data starts; values past the headers leave a gap, and 55 puts the pixels off any
    // word boundary.
    std::uint32_t offBits;
};

class ForeignBmpTest : public ::testing::TestWithParam<ForeignCase> {};

} // namespace

// Each pixel must come back in its own row and column, whatever the bit count, the row order or
// the gap before the pixels.
TEST_P(ForeignBmpTest, ReadsEveryRowInPlace) {
    const ForeignCase &c = GetParam();
    const int w = 9, h = 7;
    // For 8-bit files the colours keep to the four grey ramp levels; otherwise the channels vary
    // with x, with y and with both, so a swapped row or channel shows.
    auto colour = [&c](int x, int y) {
        if (c.bitCount == 8)
            return qRgb((x + y) % 4 * 80, (x + y) % 4 * 80, (x + y) % 4 * 80);
        return qRgb(x * 20, y * 30, 255 - x * y);
    };
    CannedServer server(buildBmp(w, h, c.bitCount, c.bottomUp, c.offBits, colour));
    const LoadedImage li = loadImageViaComponent(&server, QStringLiteral("/any"), 0, 0, false);
    ASSERT_TRUE(li.ok);
    EXPECT_EQ(li.height, 7);
    EXPECT_EQ(li.width, 9);
    ASSERT_EQ(li.image.size(), QSize(w, h));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            ASSERT_EQ(li.image.pixel(x, y), colour(x, y)) << x << "," << y; // opaque, right row
    // The image owns its pixels: painting on a copy leaves it alone.
    QImage copy = li.image;
    // The copy detaches from li.image before it is filled.
    copy.fill(1u);
    EXPECT_EQ(li.image.pixel(0, 0), colour(0, 0));
}

INSTANTIATE_TEST_SUITE_P(Layouts, ForeignBmpTest,
                         ::testing::Values(ForeignCase{"rgb32BottomUp", 32, true, 54},
                                           ForeignCase{"rgb32TopDown", 32, false, 64},
                                           ForeignCase{"rgb32OddOffset", 32, true, 55},
                                           ForeignCase{"rgb24BottomUp", 24, true, 54},
                                           ForeignCase{"rgb24TopDown", 24, false, 56},
                                           ForeignCase{"indexed8", 8, true, 70},
                                           ForeignCase{"indexed8TopDown", 8, false, 72}),
                         [](const auto &paramInfo) { return std::string(paramInfo.param.name); });

// Each file must be refused, not read as far as it goes.
TEST(ForeignBmp, DamagedFilesAreRefused) {
    const QByteArray good = buildBmp(4, 4, 32, true, 54, [](int, int) { return qRgb(1, 2, 3); });
    std::vector<QByteArray> bad;
    // 60 bytes keep the 54 bytes of headers but only 6 of the 64 pixel bytes.
    bad.push_back(good.left(60));                        // pixels cut off
    bad.push_back(QByteArray("BM"));                     // headers cut off
    bad.push_back(QByteArray(good).replace(0, 2, "XX")); // no signature
    QByteArray hugeWidth = good;
    // A width whose rows cannot fit in the file.
    haldex::bmp::putU32(reinterpret_cast<std::uint8_t *>(hugeWidth.data()) + 18, 0x7FFFFFFF);
    bad.push_back(hugeWidth);
    for (const QByteArray &file : bad) {
        CannedServer server(file);
        EXPECT_FALSE(loadImageViaComponent(&server, QStringLiteral("/any"), 0, 0, false).ok);
    }
}

// From " .JPG, .png ,,bmp,.png" spaces are trimmed and case lowered, the empty entry is dropped,
// the missing dot is added and the second .png is dropped, with order kept.
TEST(ForeignBmp, ExtensionListIsCleanedUp) {
    CannedServer server(QByteArray("BM"));
    EXPECT_EQ(
        componentExtensions(&server),
        (QStringList{QStringLiteral(".jpg"), QStringLiteral(".png"), QStringLiteral(".bmp")}));
}

// ---- encodeBmpFile and SaveImage ----

struct EncodeCase {
    const char *name;
    QImage::Format format;
    int bitCount;
};

class EncodeBmpTest : public ::testing::TestWithParam<EncodeCase> {};

TEST_P(EncodeBmpTest, WritesACompleteFileQtReadsBack) {
    const EncodeCase &c = GetParam();
    // Thirteen pixels leave row padding at every bit count.
    QImage source =
        test::quadrantPicture(13, 5).convertToFormat(c.format); // odd width: padded rows
    const QByteArray file = encodeBmpFile(source);
    const auto *d = reinterpret_cast<const std::uint8_t *>(file.constData());
    ASSERT_GE(file.size(), 54);
    EXPECT_EQ(haldex::bmp::getU32(d + 2), std::uint32_t(file.size()));
    // Colour formats become 32-bit files, and palette, grey and mono formats become 8-bit ones, as
    // the cases list.
    EXPECT_EQ(haldex::bmp::getU16(d + 28), c.bitCount);
    EXPECT_EQ(std::int32_t(haldex::bmp::getU32(d + 22)), 5); // bottom-up
    const QImage back = QImage::fromData(file, "BMP");
    EXPECT_EQ(asRgb32(back), asRgb32(source));
}

INSTANTIATE_TEST_SUITE_P(Formats, EncodeBmpTest,
                         ::testing::Values(EncodeCase{"rgb32", QImage::Format_RGB32, 32},
                                           EncodeCase{"argb32", QImage::Format_ARGB32, 32},
                                           EncodeCase{"rgb888", QImage::Format_RGB888, 32},
                                           EncodeCase{"indexed8", QImage::Format_Indexed8, 8},
                                           EncodeCase{"grayscale8", QImage::Format_Grayscale8, 8},
                                           EncodeCase{"mono", QImage::Format_Mono, 8}),
                         [](const auto &paramInfo) { return std::string(paramInfo.param.name); });

TEST(EncodeBmp, NullImageGivesNothing) {
    EXPECT_TRUE(encodeBmpFile(QImage()).isEmpty());
}

// Format 0 is BMP, which must round-trip exactly, small dark patch included; format 1 is JPEG,
// where quality 5 must give a smaller file than quality 95.
TEST_F(HaldexTest, SavesBmpExactlyAndJpegWithItsQuality) {
    QImage source = test::quadrantPicture(64, 48);
    QPainter(&source).fillRect(1, 1, 4, 4, QColor(12, 34, 56));

    const QString bmp = path(QStringLiteral("out.bmp"));
    ASSERT_TRUE(saveImageViaComponent(m_server.get(), bmp, source, 0, 90));
    QImage back(bmp, "BMP");
    EXPECT_EQ(asRgb32(back), source);

    const QString low = path(QStringLiteral("low.jpg")), high = path(QStringLiteral("high.jpg"));
    ASSERT_TRUE(saveImageViaComponent(m_server.get(), low, source, 1, 5));
    ASSERT_TRUE(
        saveImageViaComponent(m_server.get(), high, source, 1, 0x10000 | 95)); // high word ignored
    const QByteArray lowBytes = test::readFile(low), highBytes = test::readFile(high);
    EXPECT_TRUE(lowBytes.startsWith("\xFF\xD8"));
    EXPECT_LT(lowBytes.size(), highBytes.size());
    const QImage jpeg(high, "JPEG");
    ASSERT_EQ(jpeg.size(), source.size());
    expectQuadrants(jpeg, 12);
}

// Every failed save must leave the existing file unchanged and add no new or half-written file to
// the folder.
TEST_F(HaldexTest, SaveFailuresAreReportedAndLeaveNothingBehind) {
    const QByteArray good = encodeBmpFile(test::quadrantPicture(8, 8));
    const QString existing =
        test::writeFile(path(QStringLiteral("keep.bmp")), QByteArray("old contents"));
    struct Case {
        QString file;
        QByteArray data;
        std::int32_t format;
    };
    // A missing folder, bytes that are not a bitmap, a bitmap cut inside its headers, and an
    // unknown format number.
    const std::vector<Case> cases = {
        {path(QStringLiteral("no/such/folder/x.bmp")), good, 0},
        {existing, QByteArray("BM but not a bitmap"), 0},
        {existing, good.left(40), 1},
        {existing, good, 2}, // no such format
    };
    for (const Case &c : cases) {
        QByteArray name = QFile::encodeName(c.file);
        EXPECT_NE(m_server->SaveImage(name.data(),
                                      reinterpret_cast<const std::uint8_t *>(c.data.constData()),
                                      std::int32_t(c.data.size()), c.format, 90),
                  haldex::S_OK)
            << qPrintable(c.file);
    }
    EXPECT_FALSE(QFile::exists(path(QStringLiteral("no/such/folder/x.bmp"))));
    EXPECT_EQ(test::readFile(existing), QByteArray("old contents"));
    // Only keep.bmp remains, so no failed save left a temporary file behind.
    EXPECT_EQ(QDir(m_dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("keep.bmp")});
    QByteArray name = QFile::encodeName(existing);
    EXPECT_EQ(m_server->SaveImage(name.data(), nullptr, 10, 0, 90), haldex::E_POINTER);
    // The binding refuses a null image and a null server.
    EXPECT_FALSE(saveImageViaComponent(m_server.get(), existing, QImage(), 0, 90));
    EXPECT_FALSE(saveImageViaComponent(nullptr, existing, test::quadrantPicture(4, 4), 0, 90));
}

TEST_F(HaldexTest, SettingsWithoutWidgetsReturnAtOnce) {
    // A program without a widget application (this one, or velmora-cli) gets no dialog.
    EXPECT_EQ(m_server->ShowSettings(nullptr), haldex::S_OK);
}

// ---- reduced loads of every kind of picture, against an independent decoder ----

namespace {

struct ReducedCase {
    const char *name;
    int colours;         // in the source pattern
    const char *options; // ImageMagick's, writing the file
    const char *suffix;
    int pngBitDepth, pngColourType; // from the PNG header; 0 where not a PNG
    bool interlaced;
};

// A pattern of 40-pixel blocks in `colours` clearly different colours, at an odd size. Every
// other block is a one-pixel checker of two colours: reduced, it must become their mix, where a
// picture kept in its few colours would come out as dots of each.
bool isCheckerBlock(int x, int y) {
    // Blocks alternate like a chessboard: where block column plus block row is odd, the block is a
    // checker.
    return (x / 40 + y / 40) % 2 == 1;
}

QImage blockPattern(int colours) {
    static const QRgb palette[16] = {
        qRgb(0, 0, 0),     qRgb(255, 255, 255), qRgb(255, 0, 0),     qRgb(0, 160, 0),
        qRgb(0, 0, 255),   qRgb(255, 255, 0),   qRgb(0, 255, 255),   qRgb(255, 0, 255),
        qRgb(128, 64, 0),  qRgb(64, 128, 255),  qRgb(128, 128, 128), qRgb(255, 128, 0),
        qRgb(128, 0, 128), qRgb(0, 128, 128),   qRgb(200, 200, 100), qRgb(40, 40, 90)};
    QImage image(403, 201, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            // Neighbouring blocks get neighbouring palette entries, wrapping at the colour count.
            // In a checker block each pixel with an odd x + y takes the next entry, giving two
            // colours in one-pixel dots.
            const int block = x / 40 + 3 * (y / 40);
            const int shift = isCheckerBlock(x, y) && (x + y) % 2 ? 1 : 0;
            image.setPixel(x, y, palette[(block + shift) % colours]);
        }
    return image;
}

// The mean colour of the 40-pixel block holding (x, y).
QRgb blockMean(const QImage &image, int x, int y) {
    // Clipped to the picture: blocks at the right edge are only 3 pixels wide, as 403 = 10 * 40 +
    // 3, and blocks at the bottom are only 1 row high, as 201 = 5 * 40 + 1.
    const QRect block = QRect(x / 40 * 40, y / 40 * 40, 40, 40).intersected(image.rect());
    qint64 r = 0, g = 0, b = 0;
    for (int by = block.top(); by <= block.bottom(); ++by)
        for (int bx = block.left(); bx <= block.right(); ++bx) {
            const QRgb c = image.pixel(bx, by);
            r += qRed(c);
            g += qGreen(c);
            b += qBlue(c);
        }
    const qint64 n = qint64(block.width()) * block.height();
    return qRgb(int(r / n), int(g / n), int(b / n));
}

bool runConvert(const QStringList &arguments) {
    // execute returns the exit code, or a negative value when the program cannot start or crashes,
    // so only a clean exit counts.
    return QProcess::execute(QString::fromUtf8(VELMORA_IM_CONVERT), arguments) == 0;
}

} // namespace

class ReducedLoadTest : public HaldexTest, public ::testing::WithParamInterface<ReducedCase> {};

// A reduced load shows the picture that a full decode shows, only smaller: each reduced pixel
// whose source area (widened by the scaling filter's reach) lies inside one block has that
// block's mean colour as ImageMagick decodes the file.
TEST_P(ReducedLoadTest, ShowsThePicturesOwnPixels) {
    if (QString::fromUtf8(VELMORA_IM_CONVERT).isEmpty())
        GTEST_SKIP() << "ImageMagick is not installed";
    const ReducedCase &c = GetParam();
    const QString source = path(QStringLiteral("source.ppm"));
    ASSERT_TRUE(blockPattern(c.colours).save(source, "PPM"));
    const QString file = path(QStringLiteral("picture.") + QLatin1String(c.suffix));
    QStringList arguments{source};
    arguments += QString::fromLatin1(c.options).split(u' ', Qt::SkipEmptyParts);
    arguments += file;
    ASSERT_TRUE(runConvert(arguments));
    // PNG header bytes: 24 is the bit depth, 25 the colour type and 28 the interlace method,
    // checking that ImageMagick wrote the kind the case names.
    if (c.pngBitDepth) {
        const QByteArray head = test::readFile(file).left(29);
        ASSERT_EQ(head.size(), 29);
        ASSERT_EQ(int(head[24]), c.pngBitDepth);
        ASSERT_EQ(int(head[25]), c.pngColourType);
        ASSERT_EQ(head[28] != 0, c.interlaced);
    }
    const QString back = path(QStringLiteral("back.ppm"));
    // ImageMagick decodes its own file back to 8-bit PPM, the reference that both loads are held
    // to.
    ASSERT_TRUE(runConvert({file, QStringLiteral("-depth"), QStringLiteral("8"), back}));
    const QImage expected = asRgb32(QImage(back, "PPM"));
    ASSERT_EQ(expected.size(), QSize(403, 201));

    const LoadedImage full = loadImageViaComponent(m_server.get(), file, 100, 100, false);
    ASSERT_TRUE(full.ok);
    ASSERT_EQ(full.image.size(), expected.size());
    int fullMismatches = 0;
    for (int y = 0; y < expected.height(); ++y)
        for (int x = 0; x < expected.width(); ++x)
            fullMismatches += !test::nearColour(full.image.pixel(x, y), expected.pixel(x, y), 1);
    // The full load must match that reference within one per channel at every pixel.
    EXPECT_EQ(fullMismatches, 0);

    const LoadedImage reduced = loadImageViaComponent(m_server.get(), file, 120, 120, true);
    ASSERT_TRUE(reduced.ok);
    EXPECT_EQ(reduced.width, 403);
    EXPECT_EQ(reduced.height, 201);
    // The expected reduced size, from the same aspect-preserving scaling.
    const QSize size = QSize(403, 201).scaled(120, 120, Qt::KeepAspectRatio);
    ASSERT_EQ(reduced.image.size(), size);
    const double sx = 403.0 / size.width(), sy = 201.0 / size.height();
    int checked = 0, mismatches = 0;
    for (int y = 0; y < size.height(); ++y) {
        for (int x = 0; x < size.width(); ++x) {
            // The source span of reduced pixel x, widened by one reduced pixel on each side for
            // the filter's reach. With sx = 403 / 120, about 3.36, x = 2 covers source columns 3
            // to 13, all inside block 0.
            const int left = int((x - 1) * sx), right = int((x + 2) * sx);
            const int top = int((y - 1) * sy), bottom = int((y + 2) * sy);
            if (left < 0 || top < 0 || right >= 403 || bottom >= 201 || left / 40 != right / 40 ||
                top / 40 != bottom / 40)
                continue; // near a block's edge: a blend of two colours
            ++checked;
            // A checker's mix depends on where the filter's reach falls: a generous tolerance,
            // still far from either of its two colours.
            const bool checker = isCheckerBlock(left, top);
            const QRgb want = blockMean(expected, left, top);
            // Only the first five mismatches are reported; the rest are just counted.
            if (!test::nearColour(reduced.image.pixel(x, y), want, checker ? 40 : 6) &&
                ++mismatches <= 5)
                ADD_FAILURE() << "at " << x << "," << y << ": " << std::hex
                              << reduced.image.pixel(x, y) << " instead of " << want;
        }
    }
    // At least a third of the pixels must be away from block edges, so the test cannot pass by
    // checking almost nothing.
    EXPECT_GT(checked, size.width() * size.height() / 3);
    EXPECT_EQ(mismatches, 0);
}

// Palette PNGs of 1, 2 and 4 bits, a 16-bit PNG and interlaced ones cover the PNG paths; GIF, four
// JPEG kinds and lossless WebP cover the rest.
INSTANTIATE_TEST_SUITE_P(
    Kinds, ReducedLoadTest,
    ::testing::Values(
        ReducedCase{"png1BitPalette", 2,
                    "-colors 2 -define png:bit-depth=1 -define png:color-type=3", "png", 1, 3,
                    false},
        ReducedCase{"png2BitPalette", 4,
                    "-colors 4 -define png:bit-depth=2 -define png:color-type=3", "png", 2, 3,
                    false},
        ReducedCase{"png4BitPalette", 16,
                    "-colors 16 -define png:bit-depth=4 -define png:color-type=3", "png", 4, 3,
                    false},
        ReducedCase{"png16Bit", 16, "-define png:bit-depth=16 -define png:color-type=2", "png", 16,
                    2, false},
        ReducedCase{"pngInterlaced", 16,
                    "-interlace PNG -define png:bit-depth=8 -define png:color-type=2", "png", 8, 2,
                    true},
        ReducedCase{"png1BitInterlaced", 2,
                    "-colors 2 -interlace PNG -define png:bit-depth=1 -define png:color-type=3",
                    "png", 1, 3, true},
        ReducedCase{"gif", 16, "", "gif", 0, 0, false},
        // JPEGs reduced by libjpeg's DCT scaling, then scaled smoothly.
        ReducedCase{"jpeg", 16, "-quality 95", "jpg", 0, 0, false},
        ReducedCase{"jpegFullChroma", 16, "-quality 95 -sampling-factor 1x1", "jpg", 0, 0, false},
        ReducedCase{"jpegProgressive", 16, "-quality 95 -interlace JPEG", "jpg", 0, 0, false},
        ReducedCase{"jpegGrey", 16, "-quality 95 -colorspace Gray", "jpg", 0, 0, false},
        ReducedCase{"webpLossless", 16, "-define webp:lossless=true", "webp", 0, 0, false}),
    [](const auto &paramInfo) { return std::string(paramInfo.param.name); });

// ---- pictures larger than the component decodes ----

namespace {

struct BombCase {
    const char *name;
    // A plain function pointer, which lambdas without captures convert to.
    QByteArray (*bytes)();
    const char *suffix;
    bool tooLarge;
    // Height first, as LoadedImage reports it; checked only for tooLarge cases.
    int height, width; // the size a refusal reports
};

class PictureBombTest : public HaldexTest, public ::testing::WithParamInterface<BombCase> {};

} // namespace

// A file of a few dozen bytes that declares a huge picture (in its header, or as a grid canvas
// far beyond its stated size) is refused before anything is allocated, and reported as too
// large with the size it declares; a picture within the limit is not called too large even when
// it cannot be decoded.
TEST_P(PictureBombTest, IsRefusedAsTooLargeWithItsDeclaredSize) {
    // Loaded whole and fitted into 300x300, both must fail with no image, and only the cases that
    // expect it may report tooLarge.
    const BombCase &c = GetParam();
    const QString file = path(QStringLiteral("bomb.") + QLatin1String(c.suffix));
    test::writeFile(file, c.bytes());
    const LoadedImage full = loadImageViaComponent(m_server.get(), file, 0, 0, false);
    const LoadedImage fitted = loadImageViaComponent(m_server.get(), file, 300, 300, true);
    for (const LoadedImage *loaded : {&full, &fitted}) {
        EXPECT_FALSE(loaded->ok);
        EXPECT_TRUE(loaded->image.isNull());
        EXPECT_EQ(loaded->tooLarge, c.tooLarge);
        if (c.tooLarge) {
            EXPECT_EQ(loaded->height, c.height);
            EXPECT_EQ(loaded->width, c.width);
        }
    }
    // Through the first interface too: a failure, and no block.
    std::int32_t h = 0, w = 0;
    std::uint8_t *block = nullptr;
    // The raw call has no way to say too large, but it must still fail and leave no block.
    EXPECT_NE(rawLoad(file, &h, &w, false, &block), haldex::S_OK);
    EXPECT_EQ(block, nullptr);
}

// The header helpers take width first, so (20000, 15000) reports height 15000 and width 20000. The
// last two cases are within the limit and must still fail, yet not be called too large.
INSTANTIATE_TEST_SUITE_P(
    Files, PictureBombTest,
    ::testing::Values(
        BombCase{"webpLossless16383", [] { return test::webpLosslessHeader(16383, 16383); }, "webp",
                 true, 16383, 16383},
        BombCase{"webpJustPastTheLimit", [] { return test::webpLosslessHeader(14143, 14143); },
                 "webp", true, 14143, 14143},
        BombCase{"webpExtendedCanvas", [] { return test::webpExtendedHeader(20000, 15000); },
                 "webp", true, 15000, 20000},
        BombCase{"heicGridCanvas", [] { return test::heifGrid(25455, 27762); }, "heic", true, 27762,
                 25455},
        BombCase{"heicGridCanvasNamedJpeg", [] { return test::heifGrid(25455, 27762); }, "jpg",
                 true, 27762, 25455},
        BombCase{"heicHugeSizeProperty", [] { return test::heifGrid(64, 64, 30000, 30000); },
                 "heic", true, 30000, 30000},
        BombCase{"heicGridWithinTheLimit", [] { return test::heifGrid(64, 64); }, "heic", false, 0,
                 0},
        BombCase{"webpWithinTheLimit", [] { return test::webpLosslessHeader(64, 64); }, "webp",
                 false, 0, 0}),
    [](const auto &paramInfo) { return std::string(paramInfo.param.name); });

// The size of a picture for a list is read from its header: the 38-byte WebP that declares
// 16383 x 16383 (which no load decodes) is measured as such, and ordinary pictures measure as
// their load reports them, turned as they are viewed.
TEST_F(HaldexTest, MeasuringReadsTheSizeFromTheHeader) {
    const QString bomb = path(QStringLiteral("bomb.webp"));
    test::writeFile(bomb, test::webpLosslessHeader(16383, 16383));
    // Measuring reads the header, so the declared size comes back even though no load decodes it.
    const MeasuredImage measured = measureImageViaComponent(m_server.get(), bomb);
    EXPECT_TRUE(measured.ok);
    EXPECT_EQ(measured.height, 16383);
    EXPECT_EQ(measured.width, 16383);

    const QString grid = path(QStringLiteral("grid.heic"));
    test::writeFile(grid, test::heifGrid(25455, 27762));
    const MeasuredImage gridSize = measureImageViaComponent(m_server.get(), grid);
    EXPECT_TRUE(gridSize.ok);
    EXPECT_EQ(gridSize.height, 64); // what the picture says of itself
    EXPECT_EQ(gridSize.width, 64);

    const QImage picture = test::quadrantPicture(90, 50);
    // Each format Qt writes, plus GIF through makeGif, must measure as 90x50.
    for (const auto &[name, format] :
         {std::pair{"a.png", "PNG"}, std::pair{"a.jpg", "JPEG"}, std::pair{"a.gif", "GIF"},
          std::pair{"a.bmp", "BMP"}, std::pair{"a.webp", "WEBP"}}) {
        const QString file = writePicture(QString::fromLatin1(name), picture, format);
        const MeasuredImage size = measureImageViaComponent(m_server.get(), file);
        EXPECT_TRUE(size.ok) << name;
        EXPECT_EQ(size.height, 50) << name;
        EXPECT_EQ(size.width, 90) << name;
    }
    // A missing file and text that is no picture both fail.
    EXPECT_FALSE(measureImageViaComponent(m_server.get(), path(QStringLiteral("none.png"))).ok);
    const QString junk = path(QStringLiteral("junk.png"));
    test::writeFile(junk, QByteArray("not a picture at all"));
    EXPECT_FALSE(measureImageViaComponent(m_server.get(), junk).ok);
}

// A component without the measuring interface is asked for the whole picture instead.
TEST_F(HaldexTest, MeasuringFallsBackToALoadWithAnOlderComponent) {
    const QString file =
        writePicture(QStringLiteral("a.png"), test::quadrantPicture(70, 30), "PNG");
    ForwardingServer older(m_server.get());
    // ForwardingServer answers QueryInterface with the inner server, yet the binding must use this
    // server's own LoadImage, as the load count shows.
    const MeasuredImage size = measureImageViaComponent(&older, file);
    EXPECT_EQ(older.loads, 1);
    EXPECT_TRUE(size.ok);
    EXPECT_EQ(size.height, 30);
    EXPECT_EQ(size.width, 70);
}

// Every decode of the process reserves its memory from one budget before it allocates (here
// 4 MB, set for a process of its own): pictures that fit load side by side or wait for each
// other, and one that needs more than the whole budget is refused as too large at once.
TEST_F(HaldexTest, DecodesInFlightKeepToOneMemoryBudget) {
    // The threadsafe style re-runs the test binary for the child, so the child can start its own
    // threads.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const QString small =
        writePicture(QStringLiteral("small.png"), test::quadrantPicture(100, 100), "PNG");
    // 500 x 500 takes 2 MB as the component counts it: two fit at a time, the others wait.
    const QString medium =
        writePicture(QStringLiteral("medium.png"), test::quadrantPicture(500, 500), "PNG");
    const QString large =
        writePicture(QStringLiteral("large.png"), test::quadrantPicture(800, 800), "PNG");
    auto inChild = [&] {
        // Set only in the child, which creates its own server afterwards.
        qputenv("VELMORA_HALDEX_MEMORY", "4000000");
        ServerPtr server = realServer();
        // Each failed check sets its own bit, so the exit code shows which ones failed: 1 the
        // small load, 2 the six concurrent medium loads, 4 the refusal of the full large load, 8
        // the fitted one.
        int faults = 0;
        // 100 cannot be formed from the fault bits, so it marks a missing server on its own.
        if (!server)
            std::exit(100);
        if (!loadImageViaComponent(server.get(), small, 0, 0, false).ok)
            faults |= 1;
        std::vector<std::thread> threads;
        threads.reserve(6);
        std::atomic<int> loaded{0};
        for (int t = 0; t < 6; ++t)
            threads.emplace_back([&] {
                const LoadedImage li = loadImageViaComponent(server.get(), medium, 0, 0, false);
                // Atomic, since six threads add to it.
                loaded += li.ok && li.image.size() == QSize(500, 500);
            });
        for (std::thread &t : threads)
            t.join();
        if (loaded != 6)
            faults |= 2;
        const LoadedImage refused = loadImageViaComponent(server.get(), large, 0, 0, false);
        if (refused.ok || !refused.tooLarge || refused.height != 800 || refused.width != 800)
            faults |= 4;
        // Also when only a reduced picture is asked for: the whole one is decoded first.
        if (!loadImageViaComponent(server.get(), large, 50, 50, true).tooLarge)
            faults |= 8;
        // std::exit does not run the destructors of local objects, so the server is released here.
        server.reset();
        std::exit(faults);
    };
    // Runs in a child process, so the budget variable and the child's threads stay out of the
    // other tests; it passes only on exit code 0.
    EXPECT_EXIT(inChild(), ::testing::ExitedWithCode(0), "");
}
