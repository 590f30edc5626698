#include "platform/codepage.h"
#include "platform/filename.h"
#include "tests/support/testsupport.h"
#include "tools/lists/crc.h"
#include "tools/lists/listfill.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>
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

// Rows and the matched paths of a verified list.
struct Matches final : ListFillSink {
    QList<ListRow> rows;
    QStringList matched;
    void addRow(const ListRow &row, const QString &path) override {
        rows << row;
        if (!path.isEmpty())
            matched << path;
    }
    void lineFault(const QString &) override {}
};

struct NameCase {
    const char *what;
    QByteArray bytes;
    const char16_t *shown;
    int codePage;
    bool written; // the list holds the name's own bytes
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
    const FileChecksum crc32 = GetFileCRC32(path, FileOps::system());
    ASSERT_TRUE(crc32.ok()) << crc32.error.toStdString();
    EXPECT_EQ(crc32.crc, 0xCBF43926u); // the check value of CRC-32 for "123456789"
    EXPECT_EQ(crc32.size, 9);
    const FileChecksum crc16 = fileCRC16(path, FileOps::system());
    ASSERT_TRUE(crc16.ok());
    EXPECT_EQ(crc16.crc, CalcCRC16(content.constData(), size_t(content.size())));
}

// A CP932 list holds a name kept in CP932 bytes as those very bytes, and verifying the list
// finds the file again. Any other name that is not UTF-8 (and every such name in a UTF-8 list)
// is refused with a message naming the file as the list shows it, and nothing is written.
TEST_P(ListedNameFile, ListExportWritesCp932BytesAndRefusesOthers) {
    const NameCase &c = GetParam();
    const QString path = test::writeRawFile(dir.path(), c.bytes, "abc");
    Rows sink;
    const FillResult filled = fillFromFiles({path}, {}, sink, noProgress(), FileOps::system());
    ASSERT_TRUE(filled.error.isEmpty());
    ASSERT_EQ(sink.rows.size(), 1);
    EXPECT_EQ(encodeFileName(sink.rows.first().name), c.bytes);
    const QString message = QString::fromUtf8("文字コードに変換できない文字が含まれています: ") +
                            QStringView(c.shown).toString();
    for (bool crcList : {false, true}) {
        SCOPED_TRACE(crcList ? "crc" : "csv");
        const QString list =
            dir.path() + (crcList ? QStringLiteral("/out.crc") : QStringLiteral("/out.csv"));
        const Result<void> saved = saveList(list, crcList, sink.rows, QString(),
                                            TextCodec(c.codePage), QStringLiteral("h"));
        if (!c.written) {
            EXPECT_EQ(saved.error(), message);
            EXPECT_NE(::access(encodeFileName(list).constData(), F_OK), 0);
            continue;
        }
        ASSERT_TRUE(saved.ok()) << saved.error().toStdString();
        const QByteArray data = test::readFile(list);
        EXPECT_TRUE(data.contains(c.bytes + (crcList ? "  " : ",3,352441C2,")))
            << data.toHex().constData();
        Matches verified;
        const FillResult read = fillFromList(list, crcList, TextCodec(c.codePage), verified,
                                             noProgress(), FileOps::system());
        ASSERT_TRUE(read.error.isEmpty()) << read.error.toStdString();
        ASSERT_EQ(verified.rows.size(), 1);
        EXPECT_EQ(verified.rows.first().status, 0);
        EXPECT_EQ(verified.rows.first().name, QStringView(c.shown).toString());
        EXPECT_EQ(verified.matched, QStringList{path});
    }
}

INSTANTIATE_TEST_SUITE_P(
    Names, ListedNameFile,
    ::testing::Values(NameCase{"cp932_in_cp932", QByteArray("\x95\x5c\x8e\x86.jpg"), u"表紙.jpg",
                               TextCodec::Cp932, true},
                      NameCase{"cp932_in_utf8", QByteArray("\x95\x5c\x8e\x86.jpg"), u"表紙.jpg",
                               TextCodec::Utf8, false},
                      NameCase{"neither_in_cp932", QByteArray("\x80\xff\x81.jpg"),
                               u"\\x80\\xFF\\x81.jpg", TextCodec::Cp932, false},
                      NameCase{"neither_in_utf8", QByteArray("\x80\xff\x81.jpg"),
                               u"\\x80\\xFF\\x81.jpg", TextCodec::Utf8, false}),
    [](const ::testing::TestParamInfo<NameCase> &paramInfo) {
        return std::string(paramInfo.param.what);
    });

namespace {

struct WindowsListCase {
    const char *what;
    int codePage;     // of the list
    bool crcList;     // else a CSV list
    bool bytesOnDisk; // a file named 表紙.jpg in CP932 bytes, content "abc"
    bool utf8OnDisk;  // a file named 表紙.jpg in UTF-8, content "abc"
    int status;
    const char *matched; // "bytes", "utf8" or "" (none)
};

class ListFromWindows : public ::testing::TestWithParam<WindowsListCase> {
protected:
    test::RawTempDir dir;
};

} // namespace

// A list made on Windows names 表紙.jpg in CP932. Unpacked here without conversion the file's
// name is those bytes; converted, it is UTF-8. Verifying finds either (the UTF-8 name first),
// reports it as status 0 and hands on the path of the file that is there. A UTF-8 list names
// only the UTF-8 file.
TEST_P(ListFromWindows, FindsTheFileByTheNamesBytes) {
    const WindowsListCase &c = GetParam();
    const QByteArray cp932Name("\x95\x5c\x8e\x86.jpg");
    const QString bytesPath = decodeFileName(encodeFileName(dir.path()) + '/' + cp932Name);
    const QString utf8Path = dir.path() + QString::fromUtf8("/表紙.jpg");
    if (c.bytesOnDisk)
        test::writeRawFile(dir.path(), cp932Name, "abc");
    if (c.utf8OnDisk)
        test::writeRawFile(dir.path(), QString::fromUtf8("表紙.jpg").toUtf8(), "abc");
    const QByteArray name =
        c.codePage == TextCodec::Cp932 ? cp932Name : QString::fromUtf8("表紙.jpg").toUtf8();
    // The name column is as wide as the name (at least 8 bytes), as a CRC list writes it.
    const qsizetype width = std::max<qsizetype>(8, name.size());
    const QByteArray separator =
        QByteArray(width, '-') + "  ----------  -----------  --------  \r\n";
    const QByteArray data = c.crcList
                                ? "Filename" + QByteArray(width - 8, ' ') +
                                      "   Filesize      W x H      CRC-32   Description\r\n" +
                                      separator + name + QByteArray(width - name.size(), ' ') +
                                      "           3    64 x   48  352441C2  \r\n" + separator
                                : name + ",3,352441C2,\r\n";
    const QString list = test::writeRawFile(dir.path(), c.crcList ? "list.crc" : "list.csv", data);
    Matches verified;
    const FillResult read = fillFromList(list, c.crcList, TextCodec(c.codePage), verified,
                                         noProgress(), FileOps::system());
    ASSERT_TRUE(read.error.isEmpty()) << read.error.toStdString();
    ASSERT_EQ(verified.rows.size(), 1);
    EXPECT_EQ(verified.rows.first().name, QString::fromUtf8("表紙.jpg"));
    EXPECT_EQ(verified.rows.first().status, c.status);
    const QString expected = QByteArray(c.matched) == "bytes"  ? bytesPath
                             : QByteArray(c.matched) == "utf8" ? utf8Path
                                                               : QString();
    EXPECT_EQ(verified.matched, expected.isEmpty() ? QStringList() : QStringList{expected});
}

INSTANTIATE_TEST_SUITE_P(
    Lists, ListFromWindows,
    ::testing::Values(
        WindowsListCase{"csv_bytes_on_disk", TextCodec::Cp932, false, true, false, 0, "bytes"},
        WindowsListCase{"crc_bytes_on_disk", TextCodec::Cp932, true, true, false, 0, "bytes"},
        WindowsListCase{"csv_utf8_on_disk", TextCodec::Cp932, false, false, true, 0, "utf8"},
        WindowsListCase{"crc_both_on_disk", TextCodec::Cp932, true, true, true, 0, "utf8"},
        WindowsListCase{"csv_neither_on_disk", TextCodec::Cp932, false, false, false, 3, ""},
        WindowsListCase{"utf8_list_bytes_on_disk", TextCodec::Utf8, false, true, false, 3, ""}),
    [](const auto &paramInfo) { return std::string(paramInfo.param.what); });
