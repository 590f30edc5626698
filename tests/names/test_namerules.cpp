/*
 * Table tests for the separate name rules. They cover removing a trailing bracket group until
 * nothing changes, removing a hyphen number once, the integer conversion the hyphen rule relies
 * on, and splitting a path into folder, base name and extension. They also run decideName with
 * several flag sets and the default lists. Parameterised suites pair an input with its expected
 * text, and the plain TESTs check return values and the extension list lookups.
 */
#include "tools/names/namerules.h"
#include "tools/names/options.h"

#include <gtest/gtest.h>

using namespace velmora;

namespace {

// An input text and the text expected after the rule, both UTF-8 literals.
struct Case {
    const char *before;
    const char *after;
};

// Decodes the literals as UTF-8 so names such as full-width brackets compare as text.
QString u8(const char *text) {
    return QString::fromUtf8(text);
}

class Brackets : public testing::TestWithParam<Case> {};

// Calls the rule until it reports no change, so "Sunset(1)(2)" loses "(2)" and then "(1)". Empty
// brackets count and no space is needed before the group, but "(12)" is kept whole. Letters in the
// brackets, text after them, full-width brackets and an unclosed group all leave the name
// unchanged.
TEST_P(Brackets, AppliedUntilNoChange) {
    QString name = u8(GetParam().before);
    while (RemoveParenthesizedNumber(name)) {
    }
    EXPECT_EQ(name, u8(GetParam().after));
}

INSTANTIATE_TEST_SUITE_P(Examples, Brackets,
                         testing::Values(Case{"Sunset (2)", "Sunset"},
                                         Case{"Sunset(1)(2)", "Sunset"},
                                         Case{"Sunset ()", "Sunset"}, Case{"a(12)", "a"},
                                         Case{"(12)", "(12)"}, Case{"Sunset (a1)", "Sunset (a1)"},
                                         Case{"Sunset (1) b", "Sunset (1) b"}, Case{"", ""},
                                         Case{")", ")"}, Case{"Sunset （2）", "Sunset （2）"},
                                         Case{"a(1", "a(1"}));

// One call removes only the last group and returns true, and it returns false when the name stays
// the same.
TEST(Brackets, ReportsWhetherItChanged) {
    QString name = QStringLiteral("Sunset(1)(2)");
    EXPECT_TRUE(RemoveParenthesizedNumber(name));
    EXPECT_EQ(name, QStringLiteral("Sunset(1)"));
    QString unchanged = QStringLiteral("(12)");
    EXPECT_FALSE(RemoveParenthesizedNumber(unchanged));
}

class Hyphen : public testing::TestWithParam<Case> {};

// The returned flag must match exactly whether the text changed.
TEST_P(Hyphen, AppliedOnce) {
    QString name = u8(GetParam().before);
    const bool changed = RemoveHyphenNumber(name);
    EXPECT_EQ(name, u8(GetParam().after));
    EXPECT_EQ(changed, name != u8(GetParam().before));
}

// Only the text after the last hyphen is tried, so "a-b-3" becomes "a-b" and "Sunset--1" becomes
// "Sunset-". Spaces around the hyphen go with the number, and a hyphen at the very start does not
// count. The tail must convert through strToInt32, so a trailing space, full-width digits or a
// value above the 32-bit range keep the name.
INSTANTIATE_TEST_SUITE_P(
    Examples, Hyphen,
    testing::Values(
        Case{"Sunset-01", "Sunset"}, Case{"Sunset - 12", "Sunset"}, Case{"a-b-3", "a-b"},
        Case{"Sunset--1", "Sunset-"}, Case{"Sunset-$1F", "Sunset"}, Case{"Sunset-x10", "Sunset"},
        Case{"Sunset-12a", "Sunset-12a"}, Case{"-12", "-12"}, Case{"Sunset-", "Sunset-"},
        // the conversion's own edges
        Case{"Sunset-0X1f", "Sunset"}, Case{"Sunset-+7", "Sunset"},
        Case{"Sunset-2147483647", "Sunset"}, Case{"Sunset-2147483648", "Sunset-2147483648"},
        Case{"Sunset-$FFFFFFFF", "Sunset-$FFFFFFFF"}, // converts to -1, which does not count
        Case{"Sunset-$FFFFFFFE", "Sunset"}, Case{"Sunset-$100000000", "Sunset-$100000000"},
        Case{"Sunset-$", "Sunset-$"}, Case{"Sunset-12 ", "Sunset-12 "},
        Case{"Sunset-１２", "Sunset-１２"}, Case{"a b", "a b"}));

// When converts is false, value is not checked.
struct IntCase {
    const char *text;
    bool converts;
    qint32 value;
};

class StrToInt : public testing::TestWithParam<IntCase> {};

// Leading spaces, a sign, and a "$", "x" or "0x" prefix are accepted. Hexadecimal wraps to 32
// bits, so "$FFFFFFFF" gives -1, while a decimal value beyond the qint32 range, trailing
// characters or a bare prefix give no value.
TEST_P(StrToInt, ConvertsLikeThePlatform) {
    const auto value = strToInt32(u8(GetParam().text));
    ASSERT_EQ(value.has_value(), GetParam().converts) << GetParam().text;
    if (value) {
        EXPECT_EQ(*value, GetParam().value);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, StrToInt,
    testing::Values(IntCase{"12", true, 12}, IntCase{"  12", true, 12}, IntCase{"-12", true, -12},
                    IntCase{"+12", true, 12}, IntCase{"$1F", true, 31}, IntCase{"x10", true, 16},
                    IntCase{"X10", true, 16}, IntCase{"0x10", true, 16}, IntCase{"0X10", true, 16},
                    IntCase{"-$10", true, -16}, IntCase{"$FFFFFFFF", true, -1},
                    IntCase{"-2147483648", true, qint32(-2147483647 - 1)},
                    IntCase{"2147483648", false, 0}, IntCase{"", false, 0},
                    IntCase{"   ", false, 0}, IntCase{"-", false, 0}, IntCase{"0x", false, 0},
                    IntCase{"12a", false, 0}, IntCase{"1 2", false, 0}, IntCase{"$G", false, 0},
                    IntCase{"99999999999999999999", false, 0}, IntCase{"0", true, 0},
                    IntCase{"007", true, 7}));

// Spaces and a tab around the base name are dropped, as in " Sunset (2) " becoming "Sunset (2)".
// The extension is taken only from the last part of the path, so "/my.folder/readme" has none and
// ".jpg" alone is an extension with an empty base name.
TEST(SplitName, FolderBaseAndExtension) {
    NameParts parts = splitName(QStringLiteral("/img/ Sunset (2) .JPEG"));
    EXPECT_EQ(parts.folder, QStringLiteral("/img/"));
    EXPECT_EQ(parts.baseName, QStringLiteral("Sunset (2)"));
    EXPECT_EQ(parts.extension, QStringLiteral(".JPEG"));

    parts = splitName(QStringLiteral("/img/.jpg"));
    EXPECT_EQ(parts.baseName, QString());
    EXPECT_EQ(parts.extension, QStringLiteral(".jpg"));

    parts = splitName(QStringLiteral("/my.folder/readme"));
    EXPECT_EQ(parts.folder, QStringLiteral("/my.folder/"));
    EXPECT_EQ(parts.baseName, QStringLiteral("readme"));
    EXPECT_EQ(parts.extension, QString());

    // A folder whose name holds characters that end in 0x5C in code page 932.
    parts = splitName(QString::fromUtf8("/写真/表ソ\t.png"));
    EXPECT_EQ(parts.folder, QString::fromUtf8("/写真/"));
    EXPECT_EQ(parts.baseName, QString::fromUtf8("表ソ"));
    EXPECT_EQ(parts.extension, QStringLiteral(".png"));
}

// A null result means decideName must mark the file for removal.
struct RuleCase {
    const char *file;
    int flags;
    const char *result; // nullptr: deleted
};

class Rules : public testing::TestWithParam<RuleCase> {};

constexpr int kAll = FlagDeleteWithExtension | FlagRemoveParentheses | FlagConvertExtension |
                     FlagForceLowerCase | FlagRemoveHyphen;

// Every input sits under "/Img/", and the expected text is the whole new path, folder included.
TEST_P(Rules, ApplyInOrder) {
    NameRuleSettings settings;
    settings.flags = GetParam().flags;
    settings.deleteExtension = Options::defaultDeleteExtension();
    settings.convertExtension = Options::defaultConvertExtension();
    const NameDecision decision =
        decideName(QStringLiteral("/Img/") + u8(GetParam().file), settings);
    if (!GetParam().result) {
        EXPECT_TRUE(decision.remove);
        return;
    }
    EXPECT_FALSE(decision.remove);
    EXPECT_EQ(decision.newPath, u8(GetParam().result));
}

// "(12).jpg" and ".jpg" come through every rule unchanged, the convert rule alone turns ".jpeg"
// into ".jpg", and with the bracket rule alone "Sunset-01" keeps its hyphen number.
INSTANTIATE_TEST_SUITE_P(
    Examples, Rules,
    testing::Values(
        // All rules on: the folder keeps its real name, only the file name is lowered.
        RuleCase{"Sunset (2).JPEG", kAll, "/Img/sunset.jpg"},
        RuleCase{"Pic-01 (2).jpg", kAll, "/Img/pic.jpg"},
        RuleCase{"Pic (2)-01.jpg", kAll, "/Img/pic (2).jpg"}, RuleCase{"readme.TXT", kAll, nullptr},
        RuleCase{"Sunset (2).JPEG", FlagRemoveParentheses, "/Img/Sunset.JPEG"},
        RuleCase{" a .jpg", 0, "/Img/a.jpg"},
        RuleCase{"a.jpeg", FlagConvertExtension, "/Img/a.jpg"},
        RuleCase{"(12).jpg", kAll, "/Img/(12).jpg"}, RuleCase{".jpg", kAll, "/Img/.jpg"},
        // The delete rule does not match an empty extension.
        RuleCase{"readme", kAll, "/Img/readme"},
        RuleCase{"readme.txt", kAll & ~FlagDeleteWithExtension, "/Img/readme.txt"},
        RuleCase{"Sunset-01.jpg", FlagRemoveParentheses, "/Img/Sunset-01.jpg"}));

// An empty entry in the list does not match a missing extension, and matching ignores case, so
// ".TXT" is found.
TEST(Rules, EmptyItemInDeleteListDeletesNothingWithoutExtension) {
    const QStringList list = {QStringLiteral(".txt"), QString()};
    EXPECT_FALSE(isListedExtension(list, QString()));
    EXPECT_TRUE(isListedExtension(list, QStringLiteral(".TXT")));
}

// An entry without "=" such as "junk" matches nothing, and the left side matches whatever its
// case. The first matching entry wins, so ".jpe" is never used; with no match the result is
// std::nullopt.
TEST(Rules, FirstMatchingConversionWins) {
    const QStringList map = {QStringLiteral("junk"), QStringLiteral(".JPEG=.jpg"),
                             QStringLiteral(".jpeg=.jpe")};
    EXPECT_EQ(convertedExtension(map, QStringLiteral(".jpeg")), QStringLiteral(".jpg"));
    EXPECT_EQ(convertedExtension(map, QStringLiteral(".png")), std::nullopt);
}

} // namespace
