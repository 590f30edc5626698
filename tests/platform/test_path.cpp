#include "platform/filename.h"
#include "platform/path.h"

#include <QHash>
#include <gtest/gtest.h>

namespace velmora {
namespace {

struct PathCase {
    const char *name;
    const char *bytes; // hex: the file system's own bytes
    bool escaped;      // the QString form holds escapes
    const char16_t *shown;
};

class PathTest : public ::testing::TestWithParam<PathCase> {};

// bytes -> QString form -> bytes, and QString form -> Path -> the same QString form: no byte and
// no character is lost either way, and the display text is the one for messages.
TEST_P(PathTest, RoundTripsBytesTextAndDisplay) {
    const PathCase &c = GetParam();
    const QByteArray bytes = QByteArray::fromHex(c.bytes);
    const Path fromBytes = Path::fromBytes(bytes);
    EXPECT_EQ(fromBytes.bytes(), bytes);
    EXPECT_EQ(QByteArray(fromBytes.data()), bytes); // NUL-terminated for the system calls
    EXPECT_EQ(fromBytes.isEmpty(), bytes.isEmpty());
    EXPECT_EQ(fromBytes.hasEscapedBytes(), c.escaped);

    const QString text = fromBytes.text();
    EXPECT_EQ(text, decodeFileName(bytes));
    EXPECT_EQ(hasEscapedBytes(text), c.escaped);
    const Path fromText = text; // the program's QString form converts without a call
    EXPECT_EQ(fromText.bytes(), bytes);
    EXPECT_EQ(fromText, fromBytes);
    EXPECT_EQ(qHash(fromText), qHash(fromBytes));
    EXPECT_EQ(fromText.text(), text);

    EXPECT_EQ(fromBytes.displayText(), QStringView(c.shown).toString());
    EXPECT_EQ(fromBytes.displayText(), displayFileName(text));
}

INSTANTIATE_TEST_SUITE_P(
    Paths, PathTest,
    ::testing::Values(PathCase{"empty", "", false, u""},
                      PathCase{"ascii", "2f746d702f612e6a7067", false, u"/tmp/a.jpg"},
                      PathCase{"utf8", "2fe8a1a82e6a7067", false, u"/表.jpg"},
                      PathCase{"cp932", "2f955c8e862e6a7067", true, u"/表紙.jpg"},
                      PathCase{"cp932_folder", "2f955c2f612e6a7067", true, u"/表/a.jpg"},
                      PathCase{"neither", "2f61ff80622e6a7067", true, u"/a\\xFF\\x80b.jpg"},
                      PathCase{"dot_dot", "612f2e2e2f62", false, u"a/../b"}, // kept, not resolved
                      PathCase{"cp932_dot_dot", "955c2f2e2e2f62", true, u"表/../b"}, // 表/../b
                      PathCase{"trailing_slash", "2f746d702f", false, u"/tmp/"},   // kept as given
                      PathCase{"cp932_trailing_slash", "2f955c2f", true, u"/表/"}, // /表/ in CP932
                      PathCase{"doubled_slash", "612f2f62", false, u"a//b"},       // not normalised
                      PathCase{"relative", "2e2f61", false, u"./a"},
                      PathCase{"emoji", "2ff09f93b7", false, u"/\U0001F4F7"}),
    [](const auto &paramInfo) { return std::string(paramInfo.param.name); });

TEST(Path, DefaultIsEmpty) {
    EXPECT_TRUE(Path().isEmpty());
    EXPECT_EQ(Path(), Path(QString()));
    EXPECT_TRUE(Path().text().isEmpty());
}

TEST(Path, DiffersByBytesNotByDisplay) {
    // "/表" in CP932 and in UTF-8 read alike but are two files.
    const Path cp932 = Path::fromBytes(QByteArray::fromHex("2f955c"));
    const Path utf8 = Path::fromBytes(QByteArray::fromHex("2fe8a1a8"));
    EXPECT_EQ(cp932.displayText(), utf8.displayText());
    EXPECT_NE(cp932, utf8);
    QHash<Path, int> seen{{cp932, 1}, {utf8, 2}};
    EXPECT_EQ(seen.size(), 2);
}

} // namespace
} // namespace velmora
