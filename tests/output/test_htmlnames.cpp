#include "platform/codepage.h"
#include "platform/filename.h"
#include "platform/fileops.h"
#include "tests/support/testsupport.h"
#include "tools/output/catalog.h"
#include "tools/output/copytree.h"
#include "tools/output/folderindex.h"
#include "tools/output/htmlexport.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

using namespace velmora;

namespace {

QByteArray rawPath(const QString &folder, const QByteArray &name) {
    return encodeFileName(folder) + '/' + name;
}

struct PageCase {
    const char *what;
    QByteArray name;
    const char16_t *shown; // the name as the message shows it
    int codePage;
    int linkPathType;
    bool written; // a CP932 page holds the name's own bytes
};

class PageWithName : public ::testing::TestWithParam<PageCase> {};

} // namespace

// A CP932 page holds a name kept in CP932 bytes as those very bytes, in the link and the
// caption. A name that is no CP932 text, or any name that is not UTF-8 on a UTF-8 page, is
// refused with a message naming it readably, and no page is left behind.
TEST_P(PageWithName, WritesCp932BytesAndRefusesOthers) {
    const PageCase &c = GetParam();
    QTemporaryDir dir;
    const QString picture = decodeFileName(encodeFileName(dir.path()) + "/in/" + c.name);
    THTMLProperty property;
    property.OutputType = 1;
    property.LinkPathType = c.linkPathType;
    property.Targets = {picture};
    property.Captions = {decodeFileName(c.name)};
    const QString page = dir.path() + QStringLiteral("/page.html");
    const Result<void> result = WriteImageListHTML(page, property, c.codePage);
    if (c.written) {
        ASSERT_TRUE(result.ok()) << result.error().toStdString();
        const QByteArray link = c.linkPathType == 0
                                    ? "in/" + c.name
                                    : "file://" + encodeFileName(dir.path()) + "/in/" + c.name;
        EXPECT_TRUE(
            test::readFile(page).contains("<A HREF=\"" + link + "\">" + c.name + "</A><BR>\r\n"))
            << test::readFile(page).constData();
        return;
    }
    EXPECT_FALSE(result.ok());
    const QString shown = QStringView(c.shown).toString();
    const QString expected = QString::fromUtf8("文字コードに変換できない文字が含まれています: ") +
                             (c.linkPathType == 0 ? QStringLiteral("in/") + shown : shown);
    if (c.linkPathType == 0)
        EXPECT_EQ(result.error(), expected);
    else
        EXPECT_TRUE(result.error().endsWith(QStringLiteral("/in/") + shown))
            << result.error().toStdString();
    EXPECT_NE(::access(encodeFileName(page).constData(), F_OK), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Names, PageWithName,
    ::testing::Values(PageCase{"cp932_relative", QByteArray("\x95\x5c\x8e\x86.jpg"), u"表紙.jpg",
                               TextCodec::Cp932, 0, true},
                      PageCase{"cp932_utf8_page", QByteArray("\x95\x5c\x8e\x86.jpg"), u"表紙.jpg",
                               TextCodec::Utf8, 0, false},
                      PageCase{"cp932_absolute", QByteArray("\x95\x5c\x8e\x86.jpg"), u"表紙.jpg",
                               TextCodec::Cp932, 1, true},
                      PageCase{"cp932_utf8_page_absolute", QByteArray("\x95\x5c\x8e\x86.jpg"),
                               u"表紙.jpg", TextCodec::Utf8, 1, false},
                      PageCase{"neither_relative", QByteArray("\x80\xff.jpg"), u"\\x80\\xFF.jpg",
                               TextCodec::Cp932, 0, false}),
    [](const ::testing::TestParamInfo<PageCase> &paramInfo) {
        return std::string(paramInfo.param.what);
    });

// The folder index finds a picture named in CP932 by its bytes. A CP932 page links it under
// those bytes, so one such picture no longer costs the whole index; a UTF-8 page cannot hold
// the name and is refused with the name as the list shows it.
TEST(FolderIndexNames, APictureNamedInCp932IsLinkedByItsBytes) {
    for (int codePage : {int(TextCodec::Cp932), int(TextCodec::Utf8)}) {
        SCOPED_TRACE(codePage);
        test::RawTempDir dir;
        test::writeRawFile(dir.path(), "\x95\x5c\x8e\x86.jpg", "jpeg");
        test::writeRawFile(dir.path(), "plain.jpg", "jpeg");
        test::makeRawFolder(dir.path(), "sub");
        test::writeRawFile(dir.path() + QStringLiteral("/sub"), "\x83\x5c.jpg", "jpeg");
        THTMLProperty property;
        property.OutputType = 2;
        property.LinkFile = 2;
        const QString page = dir.path() + QStringLiteral("/index.html");
        const Result<FolderPictures> scan =
            MakeFolderIndex(QString(), dir.path(), true, property, codePage, FileOps::system());
        EXPECT_EQ(scan->count, 2); // directly in the folder
        const Result<FolderPictures> result =
            MakeFolderIndex(page, dir.path(), false, property, codePage, FileOps::system());
        if (codePage == TextCodec::Cp932) {
            ASSERT_TRUE(result.ok()) << result.error().toStdString();
            const QByteArray top = test::readFile(page);
            EXPECT_TRUE(top.contains("<A HREF=\"\x95\x5c\x8e\x86.jpg\"><IMG SRC=\"\x95\x5c\x8e"
                                     "\x86.jpg\"><BR>\x95\x5c\x8e\x86.jpg (0 KB)</A><BR><P>\r\n"))
                << top.constData();
            EXPECT_TRUE(top.contains("<A HREF=\"sub/index.html\"><IMG SRC=\"sub/\x83\x5c.jpg\">"))
                << top.constData();
            EXPECT_TRUE(test::readFile(dir.path() + QStringLiteral("/sub/index.html"))
                            .contains("<A HREF=\"\x83\x5c.jpg\">"));
            continue;
        }
        EXPECT_FALSE(result.ok());
        EXPECT_TRUE(result.error().startsWith(
            QString::fromUtf8("文字コードに変換できない文字が含まれています: ")));
        EXPECT_NE(::access(encodeFileName(page).constData(), F_OK), 0);
    }
}

// A folder named in CP932 is copied under its own bytes, its sub-folders too; the progress line
// names it readably.
TEST(CopyTreeNames, FoldersKeepTheirNameBytes) {
    test::RawTempDir source, dest;
    const QByteArray folder("\x83\x5c\x83\x74\x83\x67"); // ソフト in CP932
    ASSERT_EQ(::mkdir(rawPath(source.path(), folder).constData(), 0755), 0);
    ASSERT_EQ(::mkdir((rawPath(source.path(), folder) + "/\x80sub").constData(), 0755), 0);
    QStringList lines;
    copyFolderTree(
        source.path(), dest.path(), FileOps::system(), {},
        [&lines](const QString &relative, int error) { lines << copyTreeLine(relative, error); });
    struct ::stat st {};
    EXPECT_EQ(::stat((rawPath(dest.path(), folder) + "/\x80sub").constData(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    EXPECT_EQ(lines, (QStringList{QString::fromUtf8("ソフト :作成"),
                                  QString::fromUtf8("ソフト/\\x80sub :作成")}));
}
