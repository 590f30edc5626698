#include "tests/support/testsupport.h"
#include "tests/support/unreadableops.h"
#include "tools/lists/crc.h"

#include <QByteArray>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

using namespace velmora;

namespace {

using Crc32Fn = quint32 (*)(quint32, const void *, std::size_t);
using Crc16Fn = quint16 (*)(quint16, const void *, std::size_t);

struct CheckCase {
    const char *text;
    quint16 crc16;
    quint32 crc32;
};

const CheckCase kChecks[] = {
    {"", 0xFFFF, 0x00000000u},
    {"123456789", 0x6F91, 0xCBF43926u},
    {"abc", 0x61DA, 0x352441C2u},
};

std::vector<Crc32Fn> crc32Paths() {
    std::vector<Crc32Fn> paths{&crc32Bytewise, &crc32Sliced, &crc32};
    if (crc32FoldingAvailable())
        paths.push_back(&crc32Folding);
    return paths;
}

QByteArray randomBytes(int length, quint32 seed) {
    QByteArray data(length, Qt::Uninitialized);
    QRandomGenerator gen(seed);
    for (char &c : data)
        c = static_cast<char>(gen.generate() & 0xFF);
    return data;
}

} // namespace

TEST(Crc, CheckValuesOnEveryPath) {
    for (const CheckCase &c : kChecks) {
        const std::size_t n = std::strlen(c.text);
        for (Crc32Fn fn : crc32Paths())
            EXPECT_EQ(fn(0, c.text, n), c.crc32) << c.text;
        EXPECT_EQ(CalcCRC16(c.text, n), c.crc16) << c.text;
        EXPECT_EQ(crc16UpdateBytewise(kCrc16Initial, c.text, n), c.crc16) << c.text;
        EXPECT_EQ(crc16UpdateSliced(kCrc16Initial, c.text, n), c.crc16) << c.text;
    }
    EXPECT_EQ(crc32TableEntry(0), 0u);
    EXPECT_EQ(crc32TableEntry(1), 0x77073096u);
    EXPECT_EQ(crc32TableEntry(128), 0xEDB88320u);
    EXPECT_EQ(crc32TableEntry(255), 0x2D02EF8Du);
}

TEST(Crc, TextForms) {
    EXPECT_EQ(crc16Text(0x0A3F), QStringLiteral("0A3F"));
    EXPECT_EQ(crc16Text(0xFFFF), QStringLiteral("FFFF"));
    EXPECT_EQ(crc32Text(0xBEEF), QStringLiteral("0000BEEF"));
    EXPECT_EQ(crc32Text(0xCBF43926u), QStringLiteral("CBF43926"));
}

// Every length from 0 to 300 at every offset 0-15 (so every head and tail of the 16-byte
// steps and the 64-byte folds), plus a few long blocks; all paths agree with the reference.
TEST(Crc, AllPathsAgreeOnOddLengthsAndAlignments) {
    const QByteArray data = randomBytes(70000, 7);
    const auto *base = reinterpret_cast<const unsigned char *>(data.constData());
    for (std::size_t offset = 0; offset < 16; ++offset) {
        for (std::size_t length = 0; length <= 300; ++length) {
            const unsigned char *p = base + offset;
            const quint32 ref32 = crc32Bytewise(0x12345678u, p, length);
            for (Crc32Fn fn : crc32Paths())
                ASSERT_EQ(fn(0x12345678u, p, length), ref32) << offset << ' ' << length;
            ASSERT_EQ(crc16UpdateSliced(0x1D0F, p, length), crc16UpdateBytewise(0x1D0F, p, length))
                << offset << ' ' << length;
        }
    }
    // Around and above the length where the register runs as four streams.
    for (std::size_t length : {1023, 1024, 1025, 1039, 1100, 4096, 65535, 69999}) {
        const quint32 ref32 = crc32Bytewise(0, base + 1, length);
        for (Crc32Fn fn : crc32Paths())
            EXPECT_EQ(fn(0, base + 1, length), ref32) << length;
        EXPECT_EQ(crc16UpdateSliced(kCrc16Initial, base + 1, length),
                  crc16UpdateBytewise(kCrc16Initial, base + 1, length));
    }
}

// Feeding a block in pieces gives the CRC of the whole block, on every path.
TEST(Crc, ContinuesAcrossPieces) {
    const QByteArray data = randomBytes(10000, 11);
    const quint32 whole = crc32Bytewise(0, data.constData(), data.size());
    const quint16 whole16 = crc16UpdateBytewise(kCrc16Initial, data.constData(), data.size());
    for (Crc32Fn fn : crc32Paths()) {
        quint32 crc = 0;
        quint16 crc16 = kCrc16Initial;
        qsizetype pos = 0;
        for (qsizetype piece : {1, 63, 64, 65, 17, 1000, 3333}) {
            crc = fn(crc, data.constData() + pos, piece);
            crc16 = crc16Update(crc16, data.constData() + pos, piece);
            pos += piece;
        }
        crc = fn(crc, data.constData() + pos, data.size() - pos);
        crc16 = crc16Update(crc16, data.constData() + pos, data.size() - pos);
        EXPECT_EQ(crc, whole);
        EXPECT_EQ(crc16, whole16);
    }
}

TEST(CrcFile, ChecksumsOfFiles) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    struct FileCase {
        QByteArray content;
        quint16 crc16;
        quint32 crc32;
    };
    const QByteArray big = randomBytes(3 * 256 * 1024 + 123, 5); // several read blocks
    const FileCase cases[] = {
        {QByteArray(), 0xFFFF, 0},
        {QByteArray("123456789"), 0x6F91, 0xCBF43926u},
        {QByteArray("abc"), 0x61DA, 0x352441C2u},
        {big, crc16UpdateBytewise(kCrc16Initial, big.constData(), big.size()),
         crc32Bytewise(0, big.constData(), big.size())},
    };
    int i = 0;
    for (const FileCase &c : cases) {
        const QString path =
            test::writeFile(dir.filePath(QStringLiteral("f%1.bin").arg(i++)), c.content);
        const FileChecksum c32 = GetFileCRC32(path, FileOps::system());
        ASSERT_TRUE(c32.ok());
        EXPECT_EQ(c32.crc, c.crc32);
        EXPECT_EQ(c32.size, c.content.size());
        const FileChecksum c16 = fileCRC16(path, FileOps::system());
        ASSERT_TRUE(c16.ok());
        EXPECT_EQ(c16.crc, c.crc16);
    }
}

TEST(CrcFile, MissingAndFolderAreMissing) {
    QTemporaryDir dir;
    EXPECT_EQ(GetFileCRC32(dir.filePath(QStringLiteral("none")), FileOps::system()).status,
              FileChecksum::Missing);
    EXPECT_EQ(GetFileCRC32(dir.path(), FileOps::system()).status, FileChecksum::Missing);
    EXPECT_EQ(GetFileCRC32(QString(), FileOps::system()).status, FileChecksum::Missing);
    const QString plain = test::writeFile(dir.filePath(QStringLiteral("plain")), "x");
    const FileChecksum notDir = GetFileCRC32(plain + QStringLiteral("/below"), FileOps::system());
    EXPECT_EQ(notDir.status, FileChecksum::Missing);
}

// A file that exists but cannot be opened is Unreadable with the system's reason, for both
// checksums; the failure is injected so that it holds for root as well.
class CrcUnreadable : public ::testing::TestWithParam<int> {};

TEST_P(CrcUnreadable, ReportsTheReason) {
    const int error = GetParam();
    QTemporaryDir dir;
    const QString locked = test::writeFile(dir.filePath(QStringLiteral("locked")), "x");
    test::UnreadableOps ops;
    ops.refuse.insert(locked, error);
    for (const FileChecksum &r : {GetFileCRC32(locked, ops), fileCRC16(locked, ops)}) {
        EXPECT_EQ(r.status, FileChecksum::Unreadable);
        EXPECT_EQ(r.error, FileOps::errorText(error));
        EXPECT_FALSE(r.error.isEmpty());
    }
    EXPECT_EQ(ops.refused, 2);
    // The same file through the real system reads fine: only the injection made it fail.
    EXPECT_TRUE(GetFileCRC32(locked, FileOps::system()).ok());
}

INSTANTIATE_TEST_SUITE_P(Errors, CrcUnreadable, ::testing::Values(EACCES, EIO, EPERM),
                         [](const ::testing::TestParamInfo<int> &paramInfo) {
                             return std::string(paramInfo.param == EACCES ? "EACCES"
                                                : paramInfo.param == EIO  ? "EIO"
                                                                          : "EPERM");
                         });

// A file of 2 GiB and more (sparse, so it costs no disk) has its true 64-bit size.
TEST(CrcFile, SizesBeyondTwoGibibytes) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("sparse.bin"));
    const qint64 size = (qint64(1) << 31) + 5;
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_TRUE(f.resize(size));
    }
    int polls = 0;
    const FileChecksum r = GetFileCRC32(path, FileOps::system(), [&polls] {
        ++polls;
        return true;
    });
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(r.size, size);
    EXPECT_GT(polls, 0);
    // The CRC of n zero bytes, in pieces (the paths were shown to agree above).
    std::vector<unsigned char> zeros(1 << 20, 0);
    quint32 expected = 0;
    for (qint64 left = size; left > 0;) {
        const std::size_t n =
            static_cast<std::size_t>(std::min<qint64>(left, qint64(zeros.size())));
        expected = crc32(expected, zeros.data(), n);
        left -= n;
    }
    EXPECT_EQ(r.crc, expected);
    // A poll that says stop ends the reading without a result.
    EXPECT_EQ(GetFileCRC32(path, FileOps::system(), [] { return false; }).status,
              FileChecksum::Unreadable);
}
