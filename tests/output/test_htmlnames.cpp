#include "platform/codepage.h"
#include "platform/filename.h"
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
};

class PageWithName : public ::testing::TestWithParam<PageCase> {};

} // namespace

// A page names the picture in its text code page, which cannot hold a name that is not UTF-8:
// the write is refused with a message naming it readably, and no page is left behind.
TEST_P(PageWithName, RefusesTheNameWithAMessage) {
    const PageCase &c = GetParam();
    QTemporaryDir dir;
    const QString picture = decodeFileName(encodeFileName(dir.path()) + "/in/" + c.name);
    THTMLProperty property;
    property.OutputType = 1;
    property.LinkPathType = c.linkPathType;
    property.Targets = {picture};
    property.Captions = {QStringLiteral("caption")};
    const QString page = dir.path() + QStringLiteral("/page.html");
    const Result<void> result = WriteImageListHTML(page, property, c.codePage);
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
                               TextCodec::Cp932, 0},
                      PageCase{"cp932_utf8_page", QByteArray("\x95\x5c\x8e\x86.jpg"), u"表紙.jpg",
                               TextCodec::Utf8, 0},
                      PageCase{"cp932_absolute", QByteArray("\x95\x5c\x8e\x86.jpg"), u"表紙.jpg",
                               TextCodec::Cp932, 1},
                      PageCase{"neither_relative", QByteArray("\x80\xff.jpg"), u"\\x80\\xFF.jpg",
                               TextCodec::Cp932, 0}),
    [](const ::testing::TestParamInfo<PageCase> &info) { return std::string(info.param.what); });

// The folder index finds a picture named in CP932 by its bytes; the page cannot hold the name in
// either code page, so it is refused with the name as the list shows it (it was linked before
// under a name with U+FFFD in it, which does not exist).
TEST(FolderIndexNames, APictureNamedInCp932IsRefusedByName) {
    for (int codePage : {int(TextCodec::Cp932), int(TextCodec::Utf8)}) {
        SCOPED_TRACE(codePage);
        test::RawTempDir dir;
        test::writeRawFile(dir.path(), "\x95\x5c\x8e\x86.jpg", "jpeg");
        test::writeRawFile(dir.path(), "plain.jpg", "jpeg");
        THTMLProperty property;
        const QString page = dir.path() + QStringLiteral("/index.html");
        const Result<FolderPictures> scan =
            MakeFolderIndex(QString(), dir.path(), true, property, codePage);
        EXPECT_EQ(scan->count, 2);
        const Result<FolderPictures> result =
            MakeFolderIndex(page, dir.path(), false, property, codePage);
        EXPECT_FALSE(result.ok());
        EXPECT_TRUE(result.error().startsWith(
            QString::fromUtf8("文字コードに変換できない文字が含まれています: ")));
        EXPECT_TRUE(result.error().contains(QString::fromUtf8("表紙.jpg")))
            << result.error().toStdString();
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
