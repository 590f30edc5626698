#include "platform/codepage.h"
#include "platform/filename.h"
#include "tests/support/testsupport.h"
#include "tools/lists/crc.h"
#include "tools/lists/listfill.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <filesystem>
#include <unistd.h>

using namespace velmora;

namespace {

struct Rows final : ListFillSink {
    QList<ListRow> rows;
    void addRow(const ListRow &row, const QString &) override { rows << row; }
    void lineFault(const QString &) override {}
};

struct NameCase {
    const char *what;
    QByteArray bytes;
    const char16_t *shown;
    int codePage;
};

class ListedNameFile : public ::testing::TestWithParam<NameCase> {
protected:
    test::RawTempDir dir;
};

} // namespace

// The checksums read the file by its bytes, whatever its name.
TEST_P(ListedNameFile, ChecksumsReadTheFile) {
    const QByteArray content("123456789");
    const QString path = test::writeRawFile(dir.path(), GetParam().bytes, content);
    const FileChecksum crc32 = GetFileCRC32(path);
    ASSERT_TRUE(crc32.ok()) << crc32.error.toStdString();
    EXPECT_EQ(crc32.crc, 0xCBF43926u); // the check value of CRC-32 for "123456789"
    EXPECT_EQ(crc32.size, 9);
    const FileChecksum crc16 = fileCRC16(path);
    ASSERT_TRUE(crc16.ok());
    EXPECT_EQ(crc16.crc, CalcCRC16(content.constData(), size_t(content.size())));
}

// A list names the file in its text code page, which cannot hold such a name: the save is
// refused with a message naming the file as the list shows it, and nothing is written.
TEST_P(ListedNameFile, ListExportRefusesTheNameWithAMessage) {
    const NameCase &c = GetParam();
    const QString path = test::writeRawFile(dir.path(), c.bytes, "abc");
    Rows sink;
    const FillResult filled = fillFromFiles({path}, {}, sink, noProgress());
    ASSERT_TRUE(filled.error.isEmpty());
    ASSERT_EQ(sink.rows.size(), 1);
    EXPECT_EQ(encodeFileName(sink.rows.first().name), c.bytes);
    const QString message = QString::fromUtf8("文字コードに変換できない文字が含まれています: ") +
                            QStringView(c.shown).toString();
    for (bool crcList : {false, true}) {
        SCOPED_TRACE(crcList ? "crc" : "csv");
        const QString list =
            dir.path() + (crcList ? QStringLiteral("/out.crc") : QStringLiteral("/out.csv"));
        EXPECT_EQ(saveList(list, crcList, sink.rows, QString(), TextCodec(c.codePage),
                           QStringLiteral("h"))
                      .error(),
                  message);
        EXPECT_NE(::access(encodeFileName(list).constData(), F_OK), 0);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Names, ListedNameFile,
    ::testing::Values(NameCase{"cp932_in_cp932", QByteArray("\x95\x5c\x8e\x86.jpg"), u"表紙.jpg",
                               TextCodec::Cp932},
                      NameCase{"cp932_in_utf8", QByteArray("\x95\x5c\x8e\x86.jpg"), u"表紙.jpg",
                               TextCodec::Utf8},
                      NameCase{"neither_in_cp932", QByteArray("\x80\xff\x81.jpg"),
                               u"\\x80\\xFF\\x81.jpg", TextCodec::Cp932},
                      NameCase{"neither_in_utf8", QByteArray("\x80\xff\x81.jpg"),
                               u"\\x80\\xFF\\x81.jpg", TextCodec::Utf8}),
    [](const ::testing::TestParamInfo<NameCase> &info) { return std::string(info.param.what); });
