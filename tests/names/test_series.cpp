/*
 * Tests grouping files into series by name and moving each series into its own folder.
 * DeriveSeriesName cuts the trailing number, and a short suffix after it, from a base name
 * according to SeriesRules. classifyBySeries groups the input files by that name and hands the
 * groups to a reviewer that may accept, cancel or edit them. It then makes a folder per series
 * under the root and moves the files through a mover and a FailingOps layer, returning one
 * FileResults entry per input file in input order. combineSeries and renameSeries edit the groups,
 * as the reviewer's edit callbacks do, and IsUsableSeriesName decides which series names may
 * become folders below the root.
 */
#include "fakes.h"
#include "tests/support/testsupport.h"
#include "tools/names/series.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace velmora;
using namespace velmora::test;

namespace {

struct SeriesCase {
    const char *name;
    const char *series; // nullptr: none
    // A suffix after the number is dropped only while it is shorter than this count. With 3, "a"
    // and "ab" go but "abc" stays, and then nothing is cut, so "Sunset012abc" is its own series.
    int deleteCharCount = 3;
    // Characters trimmed along with the digits, such as the underscore in "DSC_0012" or the
    // brackets in "Sunset [01]".
    const char *numeric = "_()~[]";
};

class Series : public testing::TestWithParam<SeriesCase> {};

TEST_P(Series, Derived) {
    const SeriesCase &c = GetParam();
    SeriesRules rules{QString::fromUtf8(c.numeric), c.deleteCharCount};
    // Seeded with a value so the test sees the output overwritten on success and cleared when no
    // series is found.
    QString series = QStringLiteral("stale");
    const bool found = DeriveSeriesName(QString::fromUtf8(c.name), series, rules);
    if (!c.series) {
        EXPECT_FALSE(found);
        EXPECT_TRUE(series.isEmpty());
    } else {
        EXPECT_TRUE(found);
        EXPECT_EQ(series, QString::fromUtf8(c.series));
    }
    // The rules passed in must come back unchanged.
    EXPECT_EQ(rules.asNumericChar, QString::fromUtf8(c.numeric));
}

// Rows with nullptr expect no series, among them the all-digit "2001" and the empty name. A name
// with no number, such as "Sunset", is its own series. Only the trailing run is cut, so "a1b2"
// keeps "a1b", and "pic 01-02" stops at the '-', which is not in the set.
INSTANTIATE_TEST_SUITE_P(
    Examples, Series,
    testing::Values(SeriesCase{"Sunset012", "Sunset"}, SeriesCase{"Sunset012a", "Sunset"},
                    SeriesCase{"Sunset012ab", "Sunset"}, SeriesCase{"Sunset012abc", "Sunset012abc"},
                    SeriesCase{"Sunset_012", "Sunset"}, SeriesCase{"Sunset(3)", "Sunset"},
                    SeriesCase{"Sunset [01]", "Sunset"}, SeriesCase{"DSC_0012", "DSC"},
                    SeriesCase{"a1b2", "a1b"}, SeriesCase{"pic 01-02", "pic 01-"},
                    SeriesCase{"Sunset", "Sunset"}, SeriesCase{"2001", nullptr},
                    SeriesCase{"__01", "__"}, SeriesCase{"(1)", "("}, SeriesCase{"", nullptr},
                    // the suffix count
                    SeriesCase{"Sunset012a", "Sunset012a", 0},
                    SeriesCase{"Sunset012a", "Sunset012a", 1},
                    SeriesCase{"Sunset012abc", "Sunset", 4}, SeriesCase{"ab", "ab", 4},
                    // no numeric characters of its own: only the digits count, no second pass
                    SeriesCase{"__01", "__", 3, ""}, SeriesCase{"2001", nullptr, 3, ""},
                    SeriesCase{"Sunset_012", "Sunset_", 3, ""}, SeriesCase{" 12", nullptr}));

class Classify : public testing::Test {
protected:
    QTemporaryDir dir;
    FailingOps ops;
    // The mover is built on ops, so failures scripted there reach the moves.
    ScriptedMover mover{ops};
    RecordingProgress progress;
    // seen records the groups it was shown; setting accept to false cancels the review, and edit
    // may change the groups before they are used.
    ScriptedReviewer reviewer;
    SeriesRules rules;
    DistributionSettings settings;
    QString root;

    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        // Series folders go under this root, apart from the in folder that holds the source files,
        // so tests can check that nothing is created elsewhere.
        root = dir.path() + QStringLiteral("/out/");
        ASSERT_TRUE(QDir().mkpath(root));
    }
    // Source files go in the in subfolder; the returned path is what the results are compared
    // with.
    QString make(const QString &name, const QByteArray &content = "x") {
        return writeFile(dir.path() + QStringLiteral("/in/") + name, content);
    }
    FileResults run(const QStringList &files) {
        return classifyBySeries(files, root, rules, settings, reviewer, mover, ops, progress);
    }
};

TEST_F(Classify, FirstFormNamesTheSeriesAndFilesStayListedUnderNewPaths) {
    // " SUNSET014 .jpg" has blanks around its base name, and "gone.jpg" is never written, so it
    // has vanished by the time it is classified.
    const QStringList files = {
        make(QStringLiteral("Sunset012.jpg")),   make(QStringLiteral("sunset013.jpg")),
        make(QStringLiteral(" SUNSET014 .jpg")), make(QStringLiteral("2001.jpg")),
        make(QStringLiteral("DSC_0001.png")),    dir.path() + QStringLiteral("/in/gone.jpg")};
    const FileResults results = run(files);
    // Both series are shown in first-seen order. The name comes from the first file's form,
    // "Sunset", while "sunset013" and " SUNSET014 " join it regardless of case and blanks.
    ASSERT_EQ(reviewer.seen.size(), 2);
    EXPECT_EQ(reviewer.seen[0].name, QStringLiteral("Sunset"));
    EXPECT_EQ(reviewer.seen[0].files.size(), 3);
    EXPECT_EQ(reviewer.seen[0].files[2].baseName, QStringLiteral("SUNSET014"));
    EXPECT_EQ(reviewer.seen[1].name, QStringLiteral("DSC"));

    // A moved file keeps its own base name, trimmed, inside its series folder.
    EXPECT_EQ(results[0].path, root + QStringLiteral("Sunset/Sunset012.jpg"));
    EXPECT_EQ(results[2].path, root + QStringLiteral("Sunset/SUNSET014.jpg"));
    EXPECT_TRUE(QFile::exists(results[2].path));
    EXPECT_EQ(results[4].path, root + QStringLiteral("DSC/DSC_0001.png"));
    for (int i : {0, 1, 2, 4}) {
        EXPECT_EQ(results[i].outcome, FileOutcome::Moved);
        EXPECT_FALSE(results[i].dropFromList);
        EXPECT_TRUE(results[i].deselect);
    }
    // A file without a series is deselected but stays listed; a vanished file is dropped from the
    // list.
    EXPECT_EQ(results[3].outcome, FileOutcome::NoSeries);
    EXPECT_TRUE(results[3].deselect);
    EXPECT_FALSE(results[3].dropFromList);
    EXPECT_EQ(results[5].outcome, FileOutcome::Vanished);
    EXPECT_TRUE(results[5].dropFromList);
    // No progress display is left showing once the run returns.
    EXPECT_FALSE(progress.visible);
}

TEST_F(Classify, DeleteAfterPerformDropsHandledFiles) {
    settings.deleteAfterPerform = true;
    const FileResults results =
        run({make(QStringLiteral("a01.jpg")), make(QStringLiteral("2001.jpg"))});
    // With deleteAfterPerform a moved file leaves the list, while a file without a series stays on
    // it.
    EXPECT_TRUE(results[0].dropFromList);
    EXPECT_EQ(results[0].outcome, FileOutcome::Moved);
    EXPECT_FALSE(results[1].dropFromList);
}

TEST_F(Classify, CancelledReviewMovesNothing) {
    reviewer.accept = false;
    const QString file = make(QStringLiteral("a01.jpg"));
    const FileResults results = run({file});
    // A cancelled review leaves the file in place, deselects it, and creates no series folder.
    EXPECT_TRUE(QFile::exists(file));
    EXPECT_EQ(results[0].path, file);
    EXPECT_TRUE(results[0].deselect);
    EXPECT_FALSE(QFileInfo::exists(root + QStringLiteral("a")));
}

TEST_F(Classify, NestedSeriesNameNeedsItsParentFolder) {
    // A backslash in a series name means nested folders. Only the last level is made: b lands in
    // top/b because top exists, while a is kept because deep does not.
    reviewer.edit = [](SeriesGroups &groups) {
        EXPECT_TRUE(
            renameSeries(groups, QStringLiteral("a"), QStringLiteral("deep\\a")).error().isEmpty());
        EXPECT_TRUE(
            renameSeries(groups, QStringLiteral("b"), QStringLiteral("top\\b")).error().isEmpty());
    };
    settings.deleteAfterPerform = true;
    ASSERT_TRUE(QDir(root).mkdir(QStringLiteral("top")));
    const QString a = make(QStringLiteral("a01.jpg"));
    const FileResults results = run({a, make(QStringLiteral("b01.jpg"))});
    EXPECT_EQ(results[0].outcome, FileOutcome::Kept);
    EXPECT_EQ(results[0].path, a);
    EXPECT_TRUE(QFile::exists(a));
    EXPECT_TRUE(results[0].dropFromList); // skipped, but handled
    EXPECT_EQ(results[1].path, root + QStringLiteral("top/b/b01.jpg"));
    EXPECT_TRUE(QFile::exists(results[1].path));
}

// "..01.jpg" made the series "..", and its files went into the root's parent.
TEST_F(Classify, DotSeriesNamesAreSkippedAndTheirFilesStay) {
    // These names yield the series "." and ".." for three of the files; only "ok" may reach the
    // reviewer.
    const QStringList files = {make(QStringLiteral("..01.jpg")), make(QStringLiteral(".01.jpg")),
                               make(QStringLiteral("ok01.jpg")), make(QStringLiteral("..02.jpg"))};
    const FileResults results = run(files);
    ASSERT_EQ(reviewer.seen.size(), 1);
    EXPECT_EQ(reviewer.seen[0].name, QStringLiteral("ok"));
    for (int i : {0, 1, 3}) {
        EXPECT_EQ(results[i].outcome, FileOutcome::NoSeries) << i;
        EXPECT_EQ(results[i].path, files[i]);
        EXPECT_TRUE(results[i].deselect);
        EXPECT_FALSE(results[i].dropFromList);
        EXPECT_TRUE(QFile::exists(files[i]));
    }
    EXPECT_EQ(results[2].path, root + QStringLiteral("ok/ok01.jpg"));
    // Nothing appears beside in and out, and out holds only the ok folder, hidden entries
    // included.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              (QStringList{QStringLiteral("in"), QStringLiteral("out")}));
    EXPECT_EQ(QDir(root).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{QStringLiteral("ok")});
}

// A name the window would refuse, put into the groups all the same, moves nothing.
TEST_F(Classify, UnusableSeriesNamesFromTheReviewMoveNothing) {
    reviewer.edit = [](SeriesGroups &groups) {
        // These names are set directly on the groups, bypassing the checks of renameSeries.
        groups[0].name = QStringLiteral("..");
        groups[1].name = QString();
    };
    settings.deleteAfterPerform = true;
    const QStringList files = {make(QStringLiteral("a01.jpg")), make(QStringLiteral("b01.jpg"))};
    const FileResults results = run(files);
    for (int i : {0, 1}) {
        EXPECT_EQ(results[i].outcome, FileOutcome::Kept) << i;
        EXPECT_EQ(results[i].path, files[i]);
        // Unlike the case of a missing parent folder, a series with an unusable name keeps its
        // files listed even with deleteAfterPerform.
        EXPECT_FALSE(results[i].dropFromList);
        EXPECT_TRUE(results[i].deselect);
        EXPECT_TRUE(QFile::exists(files[i]));
    }
    EXPECT_TRUE(QDir(root).isEmpty());
}

TEST_F(Classify, FolderThatCannotBeMadeSkipsItsFiles) {
    // Making folder a fails, so only that series' file is kept; series b still moves.
    ops.failMakeDir = {QStringLiteral("a")};
    const FileResults results =
        run({make(QStringLiteral("a01.jpg")), make(QStringLiteral("b01.jpg"))});
    EXPECT_EQ(results[0].outcome, FileOutcome::Kept);
    EXPECT_EQ(results[1].outcome, FileOutcome::Moved);
}

TEST_F(Classify, CancelInThePromptEndsAllSeries) {
    settings.sameNameAction = SameNamePolicy::Ask;
    // The single scripted answer cancels the first same-name prompt, which a02.jpg raises against
    // the existing a/a02.jpg.
    mover.answers = {AnswerCancel};
    writeFile(root + QStringLiteral("a/a02.jpg"), "old");
    const QStringList files = {make(QStringLiteral("a01.jpg")), make(QStringLiteral("a02.jpg")),
                               make(QStringLiteral("a03.jpg")), make(QStringLiteral("b01.jpg"))};
    const FileResults results = run(files);
    // a01 moved before the prompt; everything after it, the whole of series b included, stays put,
    // and the existing file keeps its content.
    EXPECT_EQ(results[0].outcome, FileOutcome::Moved);
    for (int i : {1, 2, 3}) {
        EXPECT_EQ(results[i].path, files[i]);
        EXPECT_TRUE(QFile::exists(files[i]));
    }
    EXPECT_EQ(readFile(root + QStringLiteral("a/a02.jpg")), QByteArray("old"));
    EXPECT_FALSE(QFileInfo::exists(root + QStringLiteral("b")));
}

TEST_F(Classify, RefusedMoveMidwayLosesNothing) {
    // Moving a02.jpg is refused, so it stays with its content, and the rest of the series still
    // moves.
    ops.failRenameFrom = {QStringLiteral("a02.jpg")};
    const QStringList files = {make(QStringLiteral("a01.jpg"), "1"),
                               make(QStringLiteral("a02.jpg"), "2"),
                               make(QStringLiteral("a03.jpg"), "3")};
    const FileResults results = run(files);
    EXPECT_EQ(results[1].outcome, FileOutcome::Kept);
    EXPECT_EQ(readFile(files[1]), QByteArray("2"));
    EXPECT_EQ(readFile(results[2].path), QByteArray("3"));
    EXPECT_EQ(results[2].path, root + QStringLiteral("a/a03.jpg"));
}

TEST(SeriesGroups, CombineKeepsTargetNameAndAppendsInOrder) {
    SeriesGroups groups = {
        {QStringLiteral("b"), {{QStringLiteral("b1"), 0}}},
        {QStringLiteral("a"), {{QStringLiteral("a1"), 1}, {QStringLiteral("a2"), 2}}},
        {QStringLiteral("c"), {{QStringLiteral("c1"), 3}}},
        {QStringLiteral("d"), {{QStringLiteral("d1"), 4}}}};
    // Sources 0 and 2 merge into target 1, "a", whose own files come first, then b1 and c1 in
    // source order. With b gone, a becomes group 0 and d follows.
    combineSeries(groups, 1, {0, 2});
    ASSERT_EQ(groups.size(), 2);
    EXPECT_EQ(groups[0].name, QStringLiteral("a"));
    ASSERT_EQ(groups[0].files.size(), 4);
    EXPECT_EQ(groups[0].files[2].baseName, QStringLiteral("b1"));
    EXPECT_EQ(groups[0].files[3].baseName, QStringLiteral("c1"));
    EXPECT_EQ(groups[1].name, QStringLiteral("d"));
}

TEST(SeriesGroups, RenameRefusesNamesInUseIncludingItsOwn) {
    SeriesGroups groups = {{QStringLiteral("Sunset"), {}}, {QStringLiteral("Pic"), {}}};
    // Names compare without case, both when looking up the series and when checking for a clash,
    // and a group's own name counts as in use. A refusal leaves the name as it was, and its
    // message carries the requested name.
    EXPECT_EQ(renameSeries(groups, QStringLiteral("Sunset"), QStringLiteral("Sunset")).error(),
              QString::fromUtf8("Sunsetはすでに存在します"));
    EXPECT_EQ(renameSeries(groups, QStringLiteral("Sunset"), QStringLiteral("SUNSET")).error(),
              QString::fromUtf8("SUNSETはすでに存在します"));
    EXPECT_EQ(renameSeries(groups, QStringLiteral("Sunset"), QStringLiteral("pic")).error(),
              QString::fromUtf8("picはすでに存在します"));
    EXPECT_EQ(groups[0].name, QStringLiteral("Sunset"));
    EXPECT_TRUE(
        renameSeries(groups, QStringLiteral("sunset"), QStringLiteral("Dawn")).error().isEmpty());
    EXPECT_EQ(groups[0].name, QStringLiteral("Dawn"));
}

TEST(SeriesGroups, RenameRefusesNamesThatDoNotNameAFolderBelowTheRoot) {
    struct Case {
        const char *name;
        const char *message; // nullptr: renamed
    };
    // A slash is refused anywhere, while a backslash separates levels and no level may be "." or
    // "..". Names that merely start with dots, or are three dots, are accepted.
    const Case cases[] = {
        {"", "シリーズ名が空です"},
        {".", ".はシリーズ名に使えません"},
        {"..", "..はシリーズ名に使えません"},
        {"a/b", "a/bはシリーズ名に使えません"},
        {"/abs", "/absはシリーズ名に使えません"},
        {"..\\x", "..\\xはシリーズ名に使えません"},
        {"x\\..", "x\\..はシリーズ名に使えません"},
        {"x\\.\\y", "x\\.\\yはシリーズ名に使えません"},
        {"...", nullptr},
        {".hidden", nullptr},
        {"a\\b", nullptr},
        {"..a", nullptr},
    };
    for (const Case &c : cases) {
        // A fresh group per case, so an accepted rename does not carry into the next case.
        SeriesGroups groups = {{QStringLiteral("Sunset"), {}}};
        const QString name = QString::fromUtf8(c.name);
        const QString refusal = renameSeries(groups, QStringLiteral("Sunset"), name).error();
        if (c.message) {
            EXPECT_EQ(refusal, QString::fromUtf8(c.message)) << c.name;
            EXPECT_EQ(groups[0].name, QStringLiteral("Sunset")) << c.name;
        } else {
            EXPECT_TRUE(refusal.isEmpty()) << c.name;
            EXPECT_EQ(groups[0].name, name) << c.name;
        }
        // IsUsableSeriesName must agree with renameSeries on every case.
        EXPECT_EQ(IsUsableSeriesName(name), c.message == nullptr) << c.name;
    }
}

} // namespace
