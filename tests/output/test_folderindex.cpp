/*
 * Tests MakeFolderIndex, which writes an HTML page for a folder. The page lists its sub-folders
 * with picture counts and, where there are pictures, a preview of the first one. A rule follows,
 * then the folder's own pictures sorted without regard to case, with sizes in KB. The fixture's
 * index() sets LinkFile, which makes folder entries link to the folder, to an existing index.html,
 * or to an index.html written at every level, and sets OutputType 2 for preview entries. Further
 * tests cover links, loops, code page 932 names, scan-only runs and failures.
 */
#include "tools/output/folderindex.h"

#include "platform/codepage.h"
#include "platform/fileops.h"
#include "tests/support/testsupport.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/stat.h>

namespace velmora {
namespace {

using namespace Qt::StringLiterals;

// The body lines of a page (between <BODY> and </BODY>).
QList<QByteArray> bodyOf(const QString &page) {
    const QByteArray text = test::readFile(page);
    const qsizetype from = text.indexOf("<BODY>\r\n");
    const qsizetype to = text.indexOf("</BODY>\r\n");
    // Missing markers give an empty list, which fails any comparison with expected lines.
    if (from < 0 || to < 0)
        return {};
    // The 8 skips the bytes of the BODY line. Splitting on LF leaves an empty piece after the
    // final CR LF, which is removed next, and each line keeps its CR until it is chopped. An empty
    // body becomes an empty list.
    QList<QByteArray> lines = text.mid(from + 8, to - from - 8).split('\n');
    lines.removeLast();
    for (QByteArray &line : lines)
        line.chop(1); // the CR
    return lines;
}

// Expected preview entry: a link to target wrapping the preview image and the caption.
QByteArray previewLine(const char *target, const char *preview, const char *caption) {
    return QByteArray("<A HREF=\"") + target + "\"><IMG SRC=\"" + preview + "\"><BR>" + caption +
           "</A><BR><P>";
}
// Expected link-only entry, used where a folder has no pictures.
QByteArray linkLine(const char *target, const char *caption) {
    return QByteArray("<A HREF=\"") + target + "\">" + caption + "</A><BR>";
}

class FolderIndex : public ::testing::Test {
protected:
    QString path(const QString &relative) const { return m_dir.filePath(relative); }
    void file(const QString &relative, qsizetype size = 10) {
        test::writeFile(path(relative), QByteArray(size, 'x'));
    }
    void folder(const QString &relative) { QDir().mkpath(path(relative)); }
    // OutputType 2 asks for preview entries, and false makes the run write pages instead of only
    // scanning.
    Result<FolderPictures> index(const QString &page, const QString &folder, int linkFile) {
        m_property.LinkFile = linkFile;
        m_property.OutputType = 2;
        return MakeFolderIndex(page, folder, false, m_property, TextCodec::Utf8, FileOps::system());
    }
    QTemporaryDir m_dir;
    THTMLProperty m_property;
};

TEST_F(FolderIndex, PicturesOnlySortedWithSizes) {
    file(u"top/c.Gif"_s, 5000);
    file(u"top/a.jpg"_s, 1023);
    file(u"top/B.JPG"_s, 2048);
    // Every type browsers show is a picture; other names are not.
    for (const char *other :
         {"d.jpeg", "e.png", "f.bmp", "g.JPE", "h.webp", "jpg", "i.jpg.txt", "j.tif", "k.pcx"})
        file(u"top/"_s + QString::fromUtf8(other));
    file(u"top/.hidden.jpg"_s, 1024);
    // Sizes are whole KB rounded down: 5000 bytes gives 4, 1023 gives 0 and 2048 gives 2. Sorting
    // ignores case (a, B, c), a leading dot sorts first and hidden files count. A bare jpg, a name
    // ending in .txt, .tif and .pcx are left out, which leaves 9.
    const Result<FolderPictures> result = index(path(u"out.html"_s), path(u"top"_s), 0);
    ASSERT_TRUE(result.ok()) << qPrintable(result.error());
    EXPECT_EQ(result->count, 9);
    // firstPicture is the full path of the first picture in sorted order.
    EXPECT_EQ(result->firstPicture, path(u"top/.hidden.jpg"_s));
    EXPECT_EQ(
        bodyOf(path(u"out.html"_s)),
        QList<QByteArray>({previewLine("top/.hidden.jpg", "top/.hidden.jpg", ".hidden.jpg (1 KB)"),
                           previewLine("top/a.jpg", "top/a.jpg", "a.jpg (0 KB)"),
                           previewLine("top/B.JPG", "top/B.JPG", "B.JPG (2 KB)"),
                           previewLine("top/c.Gif", "top/c.Gif", "c.Gif (4 KB)"),
                           previewLine("top/d.jpeg", "top/d.jpeg", "d.jpeg (0 KB)"),
                           previewLine("top/e.png", "top/e.png", "e.png (0 KB)"),
                           previewLine("top/f.bmp", "top/f.bmp", "f.bmp (0 KB)"),
                           previewLine("top/g.JPE", "top/g.JPE", "g.JPE (0 KB)"),
                           previewLine("top/h.webp", "top/h.webp", "h.webp (0 KB)")}));
}

// A folder holding only newer picture types counts them.
TEST_F(FolderIndex, NewerTypesCountInTheFolderLine) {
    file(u"top/sub/only.png"_s);
    file(u"top/sub/also.webp"_s);
    // The preview is also.webp, the first in sorted order, and with LinkFile 0 the entry links to
    // the folder itself.
    const Result<FolderPictures> result = index(path(u"top/index.html"_s), path(u"top"_s), 0);
    ASSERT_TRUE(result.ok()) << qPrintable(result.error());
    EXPECT_EQ(bodyOf(path(u"top/index.html"_s)),
              QList<QByteArray>({previewLine("sub", "sub/also.webp", "sub (2 files)")}));
}

// Pages are written only inside the chosen tree: a link to a folder outside it is listed (its
// own index.html linked when there is one) but that page is left as it was.
TEST_F(FolderIndex, LinkOutsideTheTreeIsNotWrittenInto) {
    file(u"top/a/x.jpg"_s);
    file(u"elsewhere/y.jpg"_s);
    test::writeFile(path(u"elsewhere/index.html"_s), "theirs");
    // out leads outside top. With LinkFile 2 its entry links to the index.html already there, and
    // its picture is counted and previewed under the link's name.
    ASSERT_TRUE(QFile::link(path(u"elsewhere"_s), path(u"top/out"_s)));
    ASSERT_TRUE(QFile::link(path(u"top/a"_s), path(u"top/alias"_s))); // inside: written
    const Result<FolderPictures> result = index(path(u"top/index.html"_s), path(u"top"_s), 2);
    ASSERT_TRUE(result.ok()) << qPrintable(result.error());
    EXPECT_EQ(test::readFile(path(u"elsewhere/index.html"_s)), "theirs");
    EXPECT_TRUE(bodyOf(path(u"top/index.html"_s))
                    .contains(previewLine("out/index.html", "out/y.jpg", "out (1 files)")))
        << test::readFile(path(u"top/index.html"_s)).constData();
    EXPECT_TRUE(QFile::exists(path(u"top/a/index.html"_s)));
}

// what names each test instance; place selects the kind of entry made at the sub-page's name.
struct SubPageInPlaceCase {
    const char *what;
    const char *place; // what stands at top/S/index.html
};

class SubPageInPlace : public ::testing::TestWithParam<SubPageInPlaceCase> {
protected:
    QString path(const QString &relative) const { return m_dir.filePath(relative); }
    QTemporaryDir m_dir;
};

// A sub-folder's page is written only as a regular file of its own: whatever else stands at its
// name (a link to a file outside the tree or inside it, a link to nothing, a FIFO) is left as
// it is, the file a link leads to keeps its contents, and the run stops with a message naming
// the page.
TEST_P(SubPageInPlace, IsLeftAloneAndReported) {
    const QString place = QString::fromUtf8(GetParam().place);
    test::writeFile(path(u"top/S/x.jpg"_s), "x");
    test::writeFile(path(u"top/a.jpg"_s), "a");
    const QString outside = test::writeFile(path(u"outside.txt"_s), "precious");
    const QString inside = test::writeFile(path(u"top/notes.txt"_s), "mine");
    const QString subPage = path(u"top/S/index.html"_s);
    if (place == u"link_outside"_s)
        ASSERT_TRUE(QFile::link(outside, subPage));
    else if (place == u"link_inside"_s)
        ASSERT_TRUE(QFile::link(inside, subPage));
    else if (place == u"dangling_link"_s)
        ASSERT_TRUE(QFile::link(path(u"nowhere.html"_s), subPage));
    else
        ASSERT_EQ(::mkfifo(QFile::encodeName(subPage).constData(), 0600), 0);
    // Recorded now so that the link state and target can be compared after the run.
    const QFileInfo before(subPage);

    THTMLProperty property;
    property.LinkFile = 2;
    property.OutputType = 2;
    const Result<FolderPictures> result =
        MakeFolderIndex(path(u"top/index.html"_s), path(u"top"_s), false, property, TextCodec::Utf8,
                        FileOps::system());
    EXPECT_FALSE(result.ok());
    // The message must begin with the sub-page's path and a colon.
    EXPECT_TRUE(result.error().startsWith(subPage + u": "_s)) << qPrintable(result.error());
    EXPECT_EQ(test::readFile(outside), "precious");
    EXPECT_EQ(test::readFile(inside), "mine");
    const QFileInfo after(subPage);
    EXPECT_EQ(after.isSymLink(), before.isSymLink());
    EXPECT_EQ(after.symLinkTarget(), before.symLinkTarget());
    EXPECT_EQ(after.isFile(), before.isFile());
    EXPECT_FALSE(QFile::exists(path(u"nowhere.html"_s)));
    // QDir::System also lists the FIFO and a dangling link, so any third entry would be something
    // the run left behind.
    EXPECT_EQ(
        QDir(path(u"top/S"_s)).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot),
        (QStringList{u"index.html"_s, u"x.jpg"_s})); // no temporary file left behind
}

// The name generator uses what, so each instance is named after its place.
INSTANTIATE_TEST_SUITE_P(Places, SubPageInPlace,
                         ::testing::Values(SubPageInPlaceCase{"link_outside", "link_outside"},
                                           SubPageInPlaceCase{"link_inside", "link_inside"},
                                           SubPageInPlaceCase{"dangling_link", "dangling_link"},
                                           SubPageInPlaceCase{"fifo", "fifo"}),
                         [](const auto &paramInfo) { return std::string(paramInfo.param.what); });

TEST_F(FolderIndex, SubFoldersOnlyInListingOrder) {
    file(u"top/one/p.jpg"_s);
    file(u"top/one/q.gif"_s);
    folder(u"top/empty"_s);
    file(u"top/.dot/z.jpg"_s);
    file(u"top/readme.txt"_s);
    // Sub-folders keep the listing order, so the expected list is built from the same listing. The
    // hidden .dot folder is skipped although it holds a picture, the empty folder becomes a plain
    // link with 0 files, and readme.txt is not listed.
    ASSERT_TRUE(index(path(u"top/index.html"_s), path(u"top"_s), 0).ok());
    QList<QByteArray> expected;
    QDirIterator it(path(u"top"_s), QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden);
    while (it.hasNext()) {
        const QString name = QFileInfo(it.next()).fileName();
        if (name == u"one"_s)
            expected.append(previewLine("one", "one/p.jpg", "one (2 files)"));
        else if (name == u"empty"_s)
            expected.append(linkLine("empty", "empty (0 files)"));
    }
    EXPECT_EQ(bodyOf(path(u"top/index.html"_s)), expected);
}

TEST_F(FolderIndex, BothWithRuleBetween) {
    file(u"top/sub/only.jpg"_s);
    file(u"top/pic.jpg"_s, 3072);
    // A trailing slash on the folder gives the same relative links, and 3072 bytes shows as 3 KB.
    ASSERT_TRUE(index(path(u"top/index.html"_s), path(u"top/"_s), 0).ok());
    EXPECT_EQ(bodyOf(path(u"top/index.html"_s)),
              QList<QByteArray>({previewLine("sub", "sub/only.jpg", "sub (1 files)"), "<HR>",
                                 previewLine("pic.jpg", "pic.jpg", "pic.jpg (3 KB)")}));
}

TEST_F(FolderIndex, LinkFileOneUsesExistingIndexOnly) {
    file(u"top/with/index.html"_s);
    folder(u"top/without"_s);
    // LinkFile 1 links with/index.html because it exists and the bare folder otherwise, and writes
    // no sub-page. An index.html is not counted as a picture.
    ASSERT_TRUE(index(path(u"top/index.html"_s), path(u"top"_s), 1).ok());
    const QList<QByteArray> body = bodyOf(path(u"top/index.html"_s));
    EXPECT_TRUE(body.contains(linkLine("with/index.html", "with (0 files)")));
    EXPECT_TRUE(body.contains(linkLine("without", "without (0 files)")));
    EXPECT_FALSE(QFile::exists(path(u"top/without/index.html"_s)));
}

TEST_F(FolderIndex, LinkFileTwoWritesEveryLevel) {
    file(u"top/a/a.jpg"_s);
    file(u"top/a/b/c/deep.gif"_s);
    test::writeFile(path(u"top/a/b/index.html"_s), "old page");
    // The chosen page lies outside top, so its links start with top/. Counts cover only a folder's
    // own pictures: a has 1 and b has 0, although c below b holds deep.gif. b's old page is
    // replaced, and no page is written into top itself.
    const Result<FolderPictures> result = index(path(u"chosen.html"_s), path(u"top"_s), 2);
    ASSERT_TRUE(result.ok());
    EXPECT_EQ(bodyOf(path(u"chosen.html"_s)),
              QList<QByteArray>({previewLine("top/a/index.html", "top/a/a.jpg", "a (1 files)")}));
    EXPECT_EQ(bodyOf(path(u"top/a/index.html"_s)),
              QList<QByteArray>({linkLine("b/index.html", "b (0 files)"), "<HR>",
                                 previewLine("a.jpg", "a.jpg", "a.jpg (0 KB)")}));
    EXPECT_EQ(bodyOf(path(u"top/a/b/index.html"_s)),
              QList<QByteArray>({previewLine("c/index.html", "c/deep.gif", "c (1 files)")}));
    EXPECT_EQ(bodyOf(path(u"top/a/b/c/index.html"_s)),
              QList<QByteArray>({previewLine("deep.gif", "deep.gif", "deep.gif (0 KB)")}));
    EXPECT_FALSE(QFile::exists(path(u"top/index.html"_s)));
}

TEST_F(FolderIndex, ScanOnlyWritesNothing) {
    file(u"top/b.jpg"_s);
    file(u"top/a.gif"_s);
    m_property.LinkFile = 2;
    const Result<FolderPictures> result = MakeFolderIndex(
        path(u"p.html"_s), path(u"top"_s), true, m_property, TextCodec::Utf8, FileOps::system());
    EXPECT_EQ(result->count, 2);
    EXPECT_EQ(result->firstPicture, path(u"top/"_s) + u"a.gif"_s);
    EXPECT_FALSE(QFile::exists(path(u"p.html"_s)));
}

TEST_F(FolderIndex, LinkLoopEndsAndIsLinked) {
    file(u"top/a/x.jpg"_s);
    ASSERT_TRUE(QFile::link(path(u"top"_s), path(u"top/a/up"_s)));
    const Result<FolderPictures> result = index(path(u"top/index.html"_s), path(u"top"_s), 2);
    ASSERT_TRUE(result.ok());
    // The link is shown (its own folder's page exists by then) but not entered again.
    EXPECT_EQ(bodyOf(path(u"top/a/index.html"_s)),
              QList<QByteArray>({linkLine("up", "up (0 files)"), "<HR>",
                                 previewLine("x.jpg", "x.jpg", "x.jpg (0 KB)")}));
    // The loop does not stop the run, which still writes the top page.
    EXPECT_TRUE(QFile::exists(path(u"top/index.html"_s)));
}

// The same names must come out in code page 932 both in the top page's folder entry and in the
// sub-page's own entry.
TEST_F(FolderIndex, TrailByteFiveCNamesInCodePage932) {
    file(u"top/表/ソ.jpg"_s, 2048);
    m_property.LinkFile = 2;
    m_property.OutputType = 2;
    ASSERT_TRUE(MakeFolderIndex(path(u"top/index.html"_s), path(u"top"_s), false, m_property,
                                TextCodec::Cp932, FileOps::system())
                    .ok());
    // 表 is 95 5C and ソ is 83 5C: the second bytes are no separators.
    EXPECT_TRUE(
        test::readFile(path(u"top/index.html"_s))
            .contains("<A HREF=\"\x95\x5C/index.html\"><IMG "
                      "SRC=\"\x95\x5C/\x83\x5C.jpg\"><BR>\x95\x5C (1 files)</A><BR><P>\r\n"));
    EXPECT_TRUE(test::readFile(path(u"top/表/index.html"_s))
                    .contains("<A HREF=\"\x83\x5C.jpg\"><IMG SRC=\"\x83\x5C.jpg\"><BR>\x83\x5C.jpg "
                              "(2 KB)</A><BR><P>\r\n"));
}

TEST_F(FolderIndex, MissingFolderIsError) {
    // A missing folder gives a message and creates no page.
    const Result<FolderPictures> result = index(path(u"p.html"_s), path(u"nothing"_s), 0);
    EXPECT_FALSE(result.ok());
    EXPECT_FALSE(result.error().isEmpty());
    EXPECT_FALSE(QFile::exists(path(u"p.html"_s)));
}

TEST_F(FolderIndex, UnwritableSubPageStopsTheRun) {
    file(u"top/a/x.jpg"_s);
    // A non-empty folder at the sub-page's name blocks that page, so the run fails and top.html is
    // never created.
    folder(u"top/a/index.html/blocker"_s); // a folder where the page must go
    const Result<FolderPictures> result = index(path(u"top.html"_s), path(u"top"_s), 2);
    EXPECT_FALSE(result.ok());
    EXPECT_FALSE(QFile::exists(path(u"top.html"_s)));
}

} // namespace
} // namespace velmora
