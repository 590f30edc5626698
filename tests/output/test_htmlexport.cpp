/*
 * Tests the image list page: buildImageListHTML returns a page's bytes, WriteImageListHTML writes
 * them to a file, and applyHtmlExtensionRule settles the file name. Each entry pairs a target with
 * a caption and an optional preview. OutputType picks an image, a link or a linked preview,
 * PreviewSize an optional WIDTH, and LinkPathType relative, file URL or unchanged paths. Pages use
 * CR LF and a generator line, and text that the code page cannot hold is refused.
 */
#include "tools/output/htmlexport.h"

#include "core/versionstring.h"
#include "platform/codepage.h"
#include "tests/output/recordingprogress.h"
#include "tests/support/testsupport.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace velmora {
namespace {

using namespace Qt::StringLiterals;

// Expected page start; a title line, when given, goes before the generator line.
QByteArray head(const QByteArray &titleLine = {}) {
    return "<HTML>\r\n<HEAD>\r\n" + titleLine + "<META NAME=Generator CONTENT=\"" +
           versionString().toUtf8() + "\">\r\n</HEAD>\r\n<BODY>\r\n";
}
const QByteArray kTail = "</BODY>\r\n</HTML>\r\n";

TEST(ImageListHtml, WritesWholePageByteForByte) {
    QTemporaryDir dir;
    const QString page = dir.filePath(u"list.html"_s);
    THTMLProperty property;
    property.Title = u"My & <pics>"_s;
    property.OutputType = 2;
    property.PreviewSize = 0;
    property.Targets = {dir.filePath(u"a.jpg"_s), dir.filePath(u"b&c.jpg"_s)};
    property.Captions = {u"a.jpg"_s, u"b&c.jpg"_s};
    // Title, captions and paths are written without escaping, and targets become names relative to
    // the page's folder.
    ASSERT_TRUE(WriteImageListHTML(page, property, TextCodec::Utf8).ok());
    EXPECT_EQ(test::readFile(page),
              head("<TITLE>My & <pics></TITLE>\r\n") +
                  "<A HREF=\"a.jpg\"><IMG SRC=\"a.jpg\"><BR>a.jpg</A><BR><P>\r\n"
                  "<A HREF=\"b&c.jpg\"><IMG SRC=\"b&c.jpg\"><BR>b&c.jpg</A><BR><P>\r\n" +
                  kTail);
}

TEST(ImageListHtml, EmptyTitleKeepsGeneratorLine) {
    THTMLProperty property;
    // Only the bytes are built, so the path need not exist. With no title the header keeps just
    // the generator line.
    const auto page = buildImageListHTML(u"/tmp/x.html"_s, property, TextCodec::Utf8);
    ASSERT_TRUE(page);
    EXPECT_EQ(*page, head() + kTail);
}

struct EntryCase {
    const char *name;
    int outputType;
    int previewSize;
    int linkPathType;
    const char *target;  // relative to the page's folder /p/q (empty: rule line)
    const char *preview; // nullptr: no Previews list
    QByteArray line;     // expected body line without CR LF; empty: no line
};

class EntryLines : public ::testing::TestWithParam<EntryCase> {};

TEST_P(EntryLines, Line) {
    const EntryCase &c = GetParam();
    const QString base = u"/p/q/"_s;
    THTMLProperty property;
    property.OutputType = c.outputType;
    property.PreviewSize = c.previewSize;
    property.LinkPathType = c.linkPathType;
    const QString target = QString::fromUtf8(c.target);
    // Targets are absolute paths under /p/q/, cleaned so that ../ resolves; an empty one stays a
    // null string, which stands for a rule.
    property.Targets = {target.isEmpty() ? QString() : QDir::cleanPath(base + target)};
    // nullptr leaves Previews unset, while an empty preview string adds one null entry.
    if (c.preview) {
        const QString preview = QString::fromUtf8(c.preview);
        property.Previews =
            QStringList{preview.isEmpty() ? QString() : QDir::cleanPath(base + preview)};
    }
    property.Captions = {u"cap"_s};
    const auto page = buildImageListHTML(base + u"page.html"_s, property, TextCodec::Utf8);
    ASSERT_TRUE(page);
    EXPECT_EQ(*page, head() + (c.line.isEmpty() ? QByteArray() : c.line + "\r\n") + kTail);
}

// For preview entries WIDTH follows PreviewSize (1 gives 64, 3 gives 256, 4 gives 512) and is
// dropped for 0, for 7 and for image entries. An empty preview makes a plain link, and paths climb
// with ../ and treat q and Q as different folders. LinkPathType 1 writes a file URL and 5 keeps
// the path, kind 3 writes no line, and an empty target writes a rule.
INSTANTIATE_TEST_SUITE_P(
    Cases, EntryLines,
    ::testing::Values(
        EntryCase{"ImageHasNoWidth", 0, 2, 0, "a.jpg", nullptr,
                  "<IMG SRC=\"a.jpg\"><BR>cap<BR><P>"},
        EntryCase{"Link", 1, 4, 0, "a.jpg", nullptr, "<A HREF=\"a.jpg\">cap</A><BR>"},
        EntryCase{"PreviewNoWidth", 2, 0, 0, "a.jpg", nullptr,
                  "<A HREF=\"a.jpg\"><IMG SRC=\"a.jpg\"><BR>cap</A><BR><P>"},
        EntryCase{"PreviewWidth64", 2, 1, 0, "a.jpg", nullptr,
                  "<A HREF=\"a.jpg\"><IMG SRC=\"a.jpg\" WIDTH=64><BR>cap</A><BR><P>"},
        EntryCase{"PreviewWidth512", 2, 4, 0, "a.jpg", nullptr,
                  "<A HREF=\"a.jpg\"><IMG SRC=\"a.jpg\" WIDTH=512><BR>cap</A><BR><P>"},
        EntryCase{"WidthOutOfRange", 2, 7, 0, "a.jpg", nullptr,
                  "<A HREF=\"a.jpg\"><IMG SRC=\"a.jpg\"><BR>cap</A><BR><P>"},
        EntryCase{
            "SeparatePreview", 2, 3, 0, "sub/a.jpg", "../thumbs/a.gif",
            "<A HREF=\"sub/a.jpg\"><IMG SRC=\"../thumbs/a.gif\" WIDTH=256><BR>cap</A><BR><P>"},
        EntryCase{"EmptyPreviewIsLink", 2, 3, 0, "a.jpg", "", "<A HREF=\"a.jpg\">cap</A><BR>"},
        EntryCase{"EmptyPreviewImageKind", 0, 0, 0, "a.jpg", "", "<A HREF=\"a.jpg\">cap</A><BR>"},
        EntryCase{"Sibling", 1, 0, 0, "../r/a.jpg", nullptr, "<A HREF=\"../r/a.jpg\">cap</A><BR>"},
        EntryCase{"FarAway", 1, 0, 0, "../../x/y/a.jpg", nullptr,
                  "<A HREF=\"../../x/y/a.jpg\">cap</A><BR>"},
        EntryCase{"CaseDiffersIsOtherFolder", 1, 0, 0, "../Q/a.jpg", nullptr,
                  "<A HREF=\"../Q/a.jpg\">cap</A><BR>"},
        EntryCase{
            "Absolute", 2, 0, 1, "a.jpg", nullptr,
            "<A HREF=\"file:///p/q/a.jpg\"><IMG SRC=\"file:///p/q/a.jpg\"><BR>cap</A><BR><P>"},
        EntryCase{"PathUnchanged", 1, 0, 5, "s/a.jpg", nullptr,
                  "<A HREF=\"/p/q/s/a.jpg\">cap</A><BR>"},
        EntryCase{"UnknownKindNoLine", 3, 0, 0, "a.jpg", nullptr, ""},
        EntryCase{"EmptyTargetIsRule", 2, 0, 0, "", nullptr, "<HR>"}),
    [](const auto &paramInfo) { return std::string(paramInfo.param.name); });

TEST(ImageListHtml, ProgressCountsDown) {
    THTMLProperty property;
    property.OutputType = 1;
    property.Targets = {u"/a/1.jpg"_s, u"/a/2.jpg"_s, u"/a/3.jpg"_s};
    property.Captions = {u"1"_s, u"2"_s, u"3"_s};
    test::RecordingProgress progress;
    // The maximum is the entry count, set once; positions count the entries left, and the end is
    // reported once.
    ASSERT_TRUE(buildImageListHTML(u"/a/x.html"_s, property, TextCodec::Utf8, &progress));
    EXPECT_EQ(progress.maximums, QList<int>({3}));
    EXPECT_EQ(progress.positions, QList<int>({3, 2, 1}));
    EXPECT_EQ(progress.ends, 1);
}

// A browser reads a page without a declaration in its locale's code page, so a Shift-JIS page
// names its charset before the title; a UTF-8 page is read right without one and keeps its bytes.
TEST(ImageListHtml, OnlyShiftJisPagesDeclareTheirCharset) {
    THTMLProperty property;
    property.Title = u"表"_s;
    const auto sjis = buildImageListHTML(u"/tmp/x.html"_s, property, TextCodec::Cp932);
    ASSERT_TRUE(sjis);
    EXPECT_EQ(*sjis,
              "<HTML>\r\n<HEAD>\r\n"
              "<META HTTP-EQUIV=\"Content-Type\" CONTENT=\"text/html; charset=Shift_JIS\">\r\n"
              "<TITLE>\x95\x5c</TITLE>\r\n<META NAME=Generator CONTENT=\"" +
                  versionString().toUtf8() + "\">\r\n</HEAD>\r\n<BODY>\r\n" + kTail);
    const auto utf8 = buildImageListHTML(u"/tmp/x.html"_s, property, TextCodec::Utf8);
    ASSERT_TRUE(utf8);
    EXPECT_EQ(*utf8, head("<TITLE>表</TITLE>\r\n") + kTail);
}

TEST(ImageListHtml, CodePage932BytesAndRefusedText) {
    QTemporaryDir dir;
    const QString page = dir.filePath(u"p.html"_s);
    THTMLProperty property;
    property.OutputType = 1;
    property.Targets = {dir.filePath(u"表.jpg"_s)};
    property.Captions = {u"表.jpg"_s};
    // Both the relative link and the caption are written in the code page's bytes.
    ASSERT_TRUE(WriteImageListHTML(page, property, TextCodec::Cp932).ok());
    EXPECT_TRUE(test::readFile(page).contains("<A HREF=\"\x95\x5c.jpg\">\x95\x5c.jpg</A><BR>\r\n"));

    // A wave dash the code page cannot hold: a message naming it, the old page untouched.
    const QByteArray before = test::readFile(page);
    property.Captions = {u"a〜b"_s};
    const Result<void> result = WriteImageListHTML(page, property, TextCodec::Cp932);
    EXPECT_FALSE(result.ok());
    EXPECT_EQ(result.error(), TextCodec::unencodableMessage(u"a〜b"_s));
    EXPECT_EQ(test::readFile(page), before);
}

TEST(ImageListHtml, UnwritableFileIsError) {
    THTMLProperty property;
    // The page's folder does not exist, so writing fails with a non-empty message.
    const Result<void> result =
        WriteImageListHTML(u"/nonexistent-folder/x/p.html"_s, property, TextCodec::Utf8);
    EXPECT_FALSE(result.ok());
    EXPECT_FALSE(result.error().isEmpty());
}

TEST(ImageListHtml, ExtensionRule) {
    const struct {
        const char *typed;
        bool htmlFilter;
        const char *result;
    } cases[] = {
        {"/d/page", true, "/d/page.html"},       {"/d/page.txt", true, "/d/page.txt.html"},
        {"/d/page.ht", true, "/d/page.ht.html"}, {"/d/page.htm", true, "/d/page.htm"},
        {"/d/page.HTML", true, "/d/page.HTML"},  {"/d/x.htm/page", true, "/d/x.htm/page.html"},
        {"/d/page.txt", false, "/d/page.txt"},
    };
    // With the HTML filter, .html is added unless the name already ends in .htm or .html in any
    // case. .ht does not count, and neither does .htm in a folder name. Without the filter the
    // name is kept as typed.
    for (const auto &c : cases)
        EXPECT_EQ(applyHtmlExtensionRule(QString::fromUtf8(c.typed), c.htmlFilter),
                  QString::fromUtf8(c.result))
            << c.typed;
}

} // namespace
} // namespace velmora
