/*
 * Checks the comma-list text form used for stored string lists. parseCommaList splits text into
 * items, honouring double quotes, doubled quotes and blanks. formatCommaList writes the items back
 * and quotes only those that need it, so parsing its output gives the same list. The same file
 * checks applyColumnWidths and formatColumnWidths, which read and write column widths in this
 * form, and the version line built from a fixed file-info record. Every check compares whole
 * results, so any change in separators or quoting fails an equality.
 */
#include "core/commalist.h"
#include "core/versionstring.h"

#include <gtest/gtest.h>

using namespace velmora;

// One table row: the input text and the items it must split into, kept as C strings and converted
// to QString inside the test.
struct CommaCase {
    const char *text;
    std::vector<const char *> items;
};

class ParseCommaList : public ::testing::TestWithParam<CommaCase> {};

// Builds the expected list from the row's items and compares it with the parse; the streamed text
// names the failing input in the gtest output.
TEST_P(ParseCommaList, SplitsLikeTheStoredForm) {
    QStringList expected;
    for (const char *item : GetParam().items)
        expected << QString::fromUtf8(item);
    EXPECT_EQ(parseCommaList(QString::fromUtf8(GetParam().text)), expected) << GetParam().text;
}

// Together the rows fix the parser's rules. A comma ends an item even when the item is empty. An
// unquoted blank also ends an item, but runs of blanks before or around items add none. A quote
// opens a span where commas and blanks are literal and a doubled quote stands for one quote. A
// trailing comma adds no empty last item.
INSTANTIATE_TEST_SUITE_P(
    Cases, ParseCommaList,
    ::testing::Values(CommaCase{"", {}}, CommaCase{".txt,.doc", {".txt", ".doc"}},
                      CommaCase{"a,,b", {"a", "", "b"}}, // two commas: an empty item
                      CommaCase{"a b", {"a", "b"}},      // an unquoted blank separates
                      CommaCase{"  a b", {"a", "b"}},    // leading blanks are skipped
                      CommaCase{"  a , b", {"a", "b"}},  // blanks around items are skipped
                      CommaCase{"a , b", {"a", "b"}},
                      CommaCase{"\"a,b\",c", {"a,b", "c"}},            // quoted comma
                      CommaCase{"\"say \"\"hi\"\"\"", {"say \"hi\""}}, // doubled quote
                      CommaCase{"\"a,b\",\"say \"\"hi\"\"\"", {"a,b", "say \"hi\""}},
                      CommaCase{"\"x,\"\"y\"\"\" z",
                                {"x,\"y\"", "z"}},   // a quoted item, then a blank
                      CommaCase{"\"open", {"open"}}, // an unclosed quote runs to the end
                      CommaCase{"a,", {"a"}},        // a final comma adds nothing
                      CommaCase{".jpeg=.jpg,.jpe=.jpg", {".jpeg=.jpg", ".jpe=.jpg"}}));

// A NUL character stops parsing as if the text ended there: four NULs give an empty list, and the
// ",c" after the NUL is never read.
TEST(CommaList, NulEndsTheText) {
    EXPECT_EQ(parseCommaList(QString(4, QChar(0))), QStringList());
    EXPECT_EQ(parseCommaList(QStringLiteral("a,b") + QChar(0) + QStringLiteral(",c")),
              (QStringList{QStringLiteral("a"), QStringLiteral("b")}));
}

// Items holding a blank, a comma or a quote are wrapped in quotes, with inner quotes doubled,
// while ".txt" goes out bare; an empty list formats to an empty string.
TEST(CommaList, FormatQuotesOnlyWhatNeedsIt) {
    EXPECT_EQ(formatCommaList({QStringLiteral(".txt"), QStringLiteral("a b"), QStringLiteral("x,y"),
                               QStringLiteral("q\"")}),
              QStringLiteral(".txt,\"a b\",\"x,y\",\"q\"\"\""));
    EXPECT_EQ(formatCommaList({}), QString());
    // Whatever is written reads back unchanged.
    const QStringList items{QStringLiteral("a"), QString(), QStringLiteral(" lead"),
                            QStringLiteral("\"")};
    // " lead" contains a blank, so it is written quoted and keeps the leading blank the parser
    // would otherwise skip; the empty item survives as nothing between two commas, as in "a,,b".
    EXPECT_EQ(parseCommaList(formatCommaList(items)), items);
}

TEST(CommaList, RoundTrips) {
    const QStringList items = {QStringLiteral(".jpeg=.jpg"),
                               QStringLiteral("with blank"),
                               QStringLiteral("a,b"),
                               QStringLiteral("q\"q"),
                               QString(),
                               QString::fromUtf8(".表")};
    const QString text = formatCommaList(items);
    // The empty item shows as nothing between two commas, and the non-ASCII item is written
    // unquoted because it has no blank, comma or quote.
    EXPECT_EQ(text, QString::fromUtf8(".jpeg=.jpg,\"with blank\",\"a,b\",\"q\"\"q\",,.表"));
    EXPECT_EQ(parseCommaList(text), items);
}

TEST(CommaList, ColumnWidthsTakeFiftyForNonNumbersAndIgnoreExtras) {
    QList<int> widths{165, 100, 100, 100};
    // For "80,x" the first width becomes 80, the non-number x becomes 50, and the two columns with
    // no item keep their old 100.
    applyColumnWidths(widths, QStringLiteral("80,x"));
    EXPECT_EQ(widths, (QList<int>{80, 50, 100, 100}));
    // Six items for four columns: the extra two are dropped and the list keeps its length of four.
    applyColumnWidths(widths, QStringLiteral("1,2,3,4,5,6"));
    EXPECT_EQ(widths, (QList<int>{1, 2, 3, 4}));
    // Widths are written as bare decimal numbers joined by commas.
    EXPECT_EQ(formatColumnWidths({165, 100}), QStringLiteral("165,100"));
}

// The program's record is copied so that fileFlags can be changed below without touching the
// original; with its own flags the text ends in a blank and carries no tag.
TEST(VersionString, FormatsTheRecordAndItsFlags) {
    FixedFileInfo record = *programVersionRecord();
    EXPECT_EQ(BuildVersionString(&record), QStringLiteral("Version 2.1.2 Build 341 "));
    EXPECT_EQ(versionString(), QStringLiteral("Version 2.1.2 Build 341 "));
    const std::pair<quint32, const char *> flags[] = {
        {1, "Version 2.1.2 Build 341 [beta]"},
        {2, "Version 2.1.2 Build 341 [Preview Release]"},
        {3, "Version 2.1.2 Build 341 "}, // compared as a whole, not bit by bit
    };
    // fileFlags 1 and 2 each add their own tag, while 3 holds both bits, equals neither value and
    // adds none.
    for (const auto &[value, text] : flags) {
        record.fileFlags = value;
        EXPECT_EQ(BuildVersionString(&record), QString::fromLatin1(text));
    }
    // A null record gives an empty string.
    EXPECT_EQ(BuildVersionString(nullptr), QString());
}
