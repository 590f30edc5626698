/*
 * Checks how News Extractor options and the extract-log window settings are read from and written
 * to the Registry, each test inside a ScopedConfigHome so that stored values start out empty. The
 * parameterised suite stores separator and quote values, runs ReadNewsExtractorOptions with
 * scripted yes/no answers, and compares the prompts shown, the closeRequested flag and the values
 * stored afterwards. The other tests cover the folder and naming values, a round trip of column
 * widths and window bounds, and how applyColumnWidths parses stored column text.
 */
#include "core/commalist.h"
#include "platform/registry.h"
#include "tests/support/scriptedprompt.h"
#include "tests/support/testsupport.h"
#include "tools/newsextractor/newsextractorsettings.h"

#include <gtest/gtest.h>

#include <functional>

namespace velmora {
namespace {

// Answers questions from a script (Yes for true) and records everything it was shown.
struct ScriptedAsker : test::ScriptedPrompt {
    // The answers are given to the script in order; true answers Yes.
    explicit ScriptedAsker(const QList<bool> &yes) { answerYesNo(yes); }
};

struct CheckCase {
    const char *name;
    std::function<void(Registry &)> store; // News Extractor's values
    // Consumed in order, one per question asked.
    QList<bool> answers;
    // Every question ("? ") and notice ("! ") expected, in the order shown.
    QStringList shown;
    bool closeRequested;
    QString separatorAfter; // empty: absent
    int quoteAfter;         // -1: absent
};

class SettingsCheckTest : public ::testing::TestWithParam<CheckCase> {
protected:
    // Each parameter runs under its own config home, so no case sees another's values.
    test::ScopedConfigHome home;
};

TEST_P(SettingsCheckTest, AsksAndWritesAsAnswered) {
    const CheckCase &c = GetParam();
    {
        // Values are stored through a separate Registry that is destroyed before reading, so the
        // read uses a fresh instance.
        Registry registry;
        ASSERT_TRUE(registry.createKey(newsExtractorKeyPath()));
        c.store(registry);
    }
    Registry registry;
    ScriptedAsker asker(c.answers);
    const NewsExtractorOptions options = ReadNewsExtractorOptions(registry, asker);
    EXPECT_EQ(asker.shown, c.shown);
    EXPECT_EQ(options.closeRequested, c.closeRequested);

    Registry after;
    ASSERT_TRUE(after.keyExists(newsExtractorKeyPath()));
    // "Separater" is the stored value name as spelled here; an absent value maps to an empty
    // string for comparison.
    EXPECT_EQ(after.valueExists(newsExtractorKeyPath(), QStringLiteral("Separater"))
                  ? *after.read<QString>(newsExtractorKeyPath(), QStringLiteral("Separater"))
                  : QString(),
              c.separatorAfter);
    // Any non-zero "Dblquort" maps to 1, and an absent value maps to -1.
    EXPECT_EQ(after.valueExists(newsExtractorKeyPath(), QStringLiteral("Dblquort"))
                  ? int(*after.read<int>(newsExtractorKeyPath(), QStringLiteral("Dblquort")) != 0)
                  : -1,
              c.quoteAfter);
}

// Expected prompt lines as the scripted prompt records them: "? " before questions and "! " before
// notices.
const QString kSepContinue = QStringLiteral("? ") + questionSeparatorContinue();
const QString kSepFix = QStringLiteral("? ") + questionSeparatorFix();
const QString kQuoteContinue = QStringLiteral("? ") + questionQuoteContinue();
const QString kQuoteFix = QStringLiteral("? ") + questionQuoteFix();
const QString kChanged = QStringLiteral("! ") + noticeSettingsChanged();

void separator(Registry &r, const char *value) {
    r.write(newsExtractorKeyPath(), QStringLiteral("Separater"), QString::fromUtf8(value));
}
void quote(Registry &r, bool value) {
    r.write(newsExtractorKeyPath(), QStringLiteral("Dblquort"), value ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SettingsCheckTest,
    ::testing::Values(CheckCase{"tab",
                                [](Registry &r) {
                                    // A real tab with quoting off is accepted: no question is
                                    // asked and both values stay as stored.
                                    separator(r, "\t");
                                    quote(r, false);
                                },
                                {},
                                {},
                                false,
                                QStringLiteral("\t"),
                                0},
                      CheckCase{"backslash_t",
                                [](Registry &r) { separator(r, "\\t"); },
                                {},
                                {},
                                false,
                                QStringLiteral("\\t"),
                                -1},
                      CheckCase{"nothing_stored", [](Registry &) {}, {}, {}, false, QString(), -1},
                      CheckCase{"comma_go_on_and_fix",
                                [](Registry &r) { separator(r, ","); },
                                {true, true},
                                {kSepContinue, kSepFix, kChanged},
                                false,
                                QStringLiteral("\\t"),
                                -1},
                      CheckCase{"comma_stop_but_fix",
                                [](Registry &r) { separator(r, ","); },
                                {false, true},
                                {kSepContinue, kSepFix, kChanged},
                                true,
                                QStringLiteral("\\t"),
                                -1},
                      CheckCase{"comma_go_on_unfixed",
                                [](Registry &r) { separator(r, ","); },
                                {true, false},
                                {kSepContinue, kSepFix},
                                false,
                                QStringLiteral(","),
                                -1},
                      CheckCase{"quoted_fix",
                                [](Registry &r) { quote(r, true); },
                                {true, true},
                                {kQuoteContinue, kQuoteFix, kChanged},
                                false,
                                QString(),
                                0},
                      CheckCase{"quoted_stop_unfixed",
                                [](Registry &r) { quote(r, true); },
                                {false, false},
                                {kQuoteContinue, kQuoteFix},
                                true,
                                QString(),
                                1},
                      // Closing requested by the first check skips the second.
                      CheckCase{"both_wrong_stop",
                                [](Registry &r) {
                                    // No to going on for the separator sets closeRequested, so the
                                    // quote is never asked about and both values stay.
                                    separator(r, ";");
                                    quote(r, true);
                                },
                                {false, false},
                                {kSepContinue, kSepFix},
                                true,
                                QStringLiteral(";"),
                                1},
                      CheckCase{"both_wrong_go_on",
                                [](Registry &r) {
                                    // The separator is kept as ";" (No to fixing), then both quote
                                    // questions get Yes, so only Dblquort becomes 0 and one notice
                                    // follows.
                                    separator(r, ";");
                                    quote(r, true);
                                },
                                {true, false, true, true},
                                {kSepContinue, kSepFix, kQuoteContinue, kQuoteFix, kChanged},
                                false,
                                QStringLiteral(";"),
                                0}),
    [](const ::testing::TestParamInfo<CheckCase> &paramInfo) {
        // Gives each instance the case name, so a failure names its case.
        return std::string(paramInfo.param.name);
    });

// Without the key, outDir is empty. From-Dir true and File-Name 2 turn on fromDir and
// subjectNaming. File-Name 1 turns subjectNaming off, and a From-Dir of the wrong type falls back
// to false. No prompt is ever shown.
TEST(NewsExtractorOptions, ReadsFolderAndNamingValues) {
    test::ScopedConfigHome home;
    ScriptedAsker asker({});
    {
        Registry registry;
        EXPECT_EQ(ReadNewsExtractorOptions(registry, asker).outDir, QString()); // no key at all
        ASSERT_TRUE(registry.createKey(newsExtractorKeyPath()));
        registry.write(newsExtractorKeyPath(), QStringLiteral("OutDir"),
                       QStringLiteral("/news/out"));
        registry.write(newsExtractorKeyPath(), QStringLiteral("From-Dir"), true);
        registry.write(newsExtractorKeyPath(), QStringLiteral("File-Name"), 2);
    }
    Registry registry;
    NewsExtractorOptions options = ReadNewsExtractorOptions(registry, asker);
    EXPECT_EQ(options.outDir, QStringLiteral("/news/out"));
    EXPECT_TRUE(options.fromDir);
    EXPECT_TRUE(options.subjectNaming);
    ASSERT_TRUE(registry.keyExists(newsExtractorKeyPath()));
    registry.write(newsExtractorKeyPath(), QStringLiteral("File-Name"), 1);
    registry.write(newsExtractorKeyPath(), QStringLiteral("From-Dir"),
                   QStringLiteral("wrong type")); // keeps its default
    options = ReadNewsExtractorOptions(registry, asker);
    EXPECT_FALSE(options.subjectNaming);
    EXPECT_FALSE(options.fromDir);
    EXPECT_TRUE(asker.shown.isEmpty());
}

// Defaults are five widths and no top; reading them creates no key. A write stores the widths as
// comma text under the product key, and a read returns every value written.
TEST(ExtractLogWindowSettings, ColumnWidthsAndBoundsRoundTrip) {
    test::ScopedConfigHome home;
    Registry registry;
    ExtractLogWindowSettings defaults = ReadExtractLogWindowSettings(registry);
    EXPECT_EQ(defaults.columnWidths, (QList<int>{240, 120, 100, 40, 50}));
    EXPECT_FALSE(defaults.top.has_value());
    EXPECT_FALSE(registry.keyExists(productKeyPath())); // reading creates nothing

    ExtractLogWindowSettings settings;
    settings.columnWidths = {10, 20, 30, 40, 60};
    settings.top = 5;
    settings.left = 6;
    settings.height = 300;
    settings.width = 400;
    ASSERT_TRUE(WriteExtractLogWindowSettings(registry, settings).ok());
    ASSERT_TRUE(registry.keyExists(productKeyPath()));
    EXPECT_EQ(*registry.read<QString>(productKeyPath(), QStringLiteral("ExtractLogColumn")),
              QStringLiteral("10,20,30,40,60"));
    const ExtractLogWindowSettings read = ReadExtractLogWindowSettings(registry);
    EXPECT_EQ(read.columnWidths, settings.columnWidths);
    EXPECT_EQ(read.top, 5);
    EXPECT_EQ(read.left, 6);
    EXPECT_EQ(read.height, 300);
    EXPECT_EQ(read.width, 400);
}

TEST(ExtractLogWindowSettings, StoredColumnTexts) {
    struct Case {
        const char *text;
        QList<int> widths;
    } cases[] = {
        {"240,120,100,40,50", {240, 120, 100, 40, 50}},
        {"300,abc,7", {300, 50, 7, 40, 50}},  // not an integer: 50; missing ones stay
        {"1,2,3,4,5,6,7", {1, 2, 3, 4, 5}},   // extra widths are ignored
        {" 1, 2 3,,\"4\"", {1, 2, 3, 50, 4}}, // blanks separate; an empty item reads as 50
        {"", {240, 120, 100, 40, 50}},
    };
    for (const Case &c : cases) {
        // Each case starts from the defaults, so it shows which positions keep their old value.
        // For "300,abc,7", position 1 becomes 50 rather than keeping 120, while positions 3 and 4
        // keep 40 and 50.
        QList<int> widths{240, 120, 100, 40, 50};
        applyColumnWidths(widths, QString::fromUtf8(c.text));
        EXPECT_EQ(widths, c.widths) << c.text;
    }
}

} // namespace
} // namespace velmora
