#include "platform/codepage.h"
#include "platform/filename.h"
#include "tools/output/catalog.h"
#include "tools/output/htmlexport.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <unistd.h>

using namespace velmora;

namespace {

struct PageCase {
    const char *what;
    QByteArray name;
    const char16_t *shown;  // the name as the message shows it
    int codePage;
    int linkPathType;
};

class PageWithName : public ::testing::TestWithParam<PageCase> {};

}  // namespace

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
    const HtmlWriteResult result = WriteImageListHTML(page, property, c.codePage);
    EXPECT_FALSE(result.ok);
    const QString shown = QStringView(c.shown).toString();
    const QString expected = QString::fromUtf8("文字コードに変換できない文字が含まれています: ") +
                             (c.linkPathType == 0 ? QStringLiteral("in/") + shown : shown);
    if (c.linkPathType == 0)
        EXPECT_EQ(result.error, expected);
    else
        EXPECT_TRUE(result.error.endsWith(QStringLiteral("/in/") + shown)) << result.error.toStdString();
    EXPECT_NE(::access(encodeFileName(page).constData(), F_OK), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Names, PageWithName,
    ::testing::Values(PageCase{"cp932_relative", QByteArray("\x95\x5c\x8e\x86.jpg"), u"表紙.jpg", TextCodec::Cp932, 0},
                      PageCase{"cp932_utf8_page", QByteArray("\x95\x5c\x8e\x86.jpg"), u"表紙.jpg", TextCodec::Utf8, 0},
                      PageCase{"cp932_absolute", QByteArray("\x95\x5c\x8e\x86.jpg"), u"表紙.jpg", TextCodec::Cp932, 1},
                      PageCase{"neither_relative", QByteArray("\x80\xff.jpg"), u"\\x80\\xFF.jpg", TextCodec::Cp932, 0}),
    [](const ::testing::TestParamInfo<PageCase> &info) { return std::string(info.param.what); });
