// The image component given a FIFO, a socket or a device named like a picture: the load says
// it cannot load, at once, and reads nothing. Where the fault is, opening a FIFO waits for a
// writer for ever and /dev/zero never ends, so this test runs on its own with a short time
// limit (CMakeLists.txt).

#include "haldex/ihaldexserver.h"
#include "haldex/taskalloc.h"
#include "platform/filename.h"
#include "platform/haldexbinding.h"
#include "tests/support/specialfiles.h"

#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace velmora;
using test::SpecialFile;
using test::SpecialKind;

namespace {

using namespace Qt::StringLiterals;

// The real component: the module CTest names, else the one this test was built with.
HaldexServerPtr realServer() {
    if (qEnvironmentVariableIsEmpty("VELMORA_HALDEX"))
        qputenv("VELMORA_HALDEX", VELMORA_HALDEX_MODULE);
    return createHaldexServer().valueOr(nullptr);
}

// One load through the interface: fitted into a box (the preview, the catalog) or at the
// picture's own size (the size of a CRC list).
struct LoadCase {
    SpecialKind kind;
    bool fit;
};

std::string loadCaseName(const ::testing::TestParamInfo<LoadCase> &info) {
    return std::string(test::specialKindName(info.param.kind)) + (info.param.fit ? "Fit" : "Own");
}

struct SpecialLoad : ::testing::TestWithParam<LoadCase> {};

} // namespace

TEST_P(SpecialLoad, CannotLoad) {
    const HaldexServerPtr server = realServer();
    ASSERT_NE(server, nullptr);
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    for (const QString &name : {u"b.jpg"_s, u"b.png"_s, u"b.heic"_s, u"b.jxl"_s}) {
        SCOPED_TRACE(name.toStdString());
        const QString path = dir.filePath(name);
        const SpecialFile special(GetParam().kind, path);
        ASSERT_TRUE(special.ok());
        QByteArray native = encodeFileName(path);
        std::int32_t height = GetParam().fit ? 300 : 0;
        std::int32_t width = GetParam().fit ? 400 : 0;
        std::uint8_t *block = nullptr;
        EXPECT_EQ(server->LoadImage(native.data(), &height, &width, GetParam().fit ? 1 : 0, &block),
                  haldex::E_FAIL);
        EXPECT_EQ(block, nullptr);
        haldex::taskFree(block);
        // The program's own call says the same: nothing loaded.
        const LoadedImage loaded = loadImageViaComponent(server.get(), path, 300, 400, true);
        EXPECT_FALSE(loaded.ok);
        EXPECT_TRUE(loaded.image.isNull());
        struct ::stat st {};
        ASSERT_EQ(::stat(native.constData(), &st), 0);
        EXPECT_FALSE(S_ISREG(st.st_mode));
    }

    // A picture beside them still loads.
    QImage picture(40, 30, QImage::Format_RGB32);
    picture.fill(Qt::blue);
    ASSERT_TRUE(picture.save(dir.filePath(u"a.png"_s)));
    const LoadedImage loaded =
        loadImageViaComponent(server.get(), dir.filePath(u"a.png"_s), 0, 0, false);
    EXPECT_TRUE(loaded.ok);
    EXPECT_EQ(loaded.width, 40);
    EXPECT_EQ(loaded.height, 30);
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, SpecialLoad,
    ::testing::Values(LoadCase{SpecialKind::Fifo, true}, LoadCase{SpecialKind::Fifo, false},
                      LoadCase{SpecialKind::Socket, true}, LoadCase{SpecialKind::Socket, false},
                      LoadCase{SpecialKind::Device, true}, LoadCase{SpecialKind::Device, false}),
    loadCaseName);
