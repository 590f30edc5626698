/*
 * Runs the rename batch over real files in a temporary folder and checks both the results it
 * returns and what ends up on disk. The NameBatch fixture connects runNameBatch to FailingOps, a
 * ScriptedMover that answers same-name questions from a list, and recorders for notices and
 * progress. Each test first sets flags, a policy or refused names, then calls run. It reads
 * results by the index of the matching input path and compares the folder listing, file contents,
 * notices and progress calls. A parameterised suite swaps in RefusingOps with NoReplaceMover to
 * check the error number each outcome carries, and the last test uses the system operations on
 * symbolic and hard links.
 */
#include "fakes.h"
#include "tests/support/refusingops.h"
#include "tests/support/testsupport.h"
#include "tools/names/namebatch.h"
#include "tools/names/noreplacemover.h"
#include "tools/names/options.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <unistd.h>

using namespace velmora;
using namespace velmora::test;

namespace {

// All five rule flags together. Traced on "Pic-01 (2).jpg": " (2)" goes, then "-01", then the name
// is lowered and the extension kept, giving "pic.jpg".
constexpr int kAll = FlagDeleteWithExtension | FlagRemoveParentheses | FlagConvertExtension |
                     FlagForceLowerCase | FlagRemoveHyphen;

// The members are built in declaration order, and mover holds a reference to ops. ops must
// therefore stay declared before mover.
class NameBatch : public testing::Test {
protected:
    QTemporaryDir dir;
    FailingOps ops;
    ScriptedMover mover{ops};
    RecordingMessages messages;
    RecordingProgress progress;
    NameBatchSettings settings;

    // The ASSERT stops the test when no temporary folder could be made. Every test then starts
    // with all rules on and the default delete and convert lists.
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        settings.rules.flags = kAll;
        settings.rules.deleteExtension = Options::defaultDeleteExtension();
        settings.rules.convertExtension = Options::defaultConvertExtension();
    }
    // Only joins text with '/' and never checks that the file exists. It serves both for inputs
    // and for the paths expected back.
    QString path(const QString &name) const { return dir.path() + QLatin1Char('/') + name; }
    // Empty content writes the file's own name as its content, while the default writes "x".
    // Callers use the returned text as the file's path.
    QString make(const QString &name, const QByteArray &content = "x") {
        return writeFile(path(name), content.isEmpty() ? name.toUtf8() : content);
    }
    // Lists only plain files, sorted by name. Expected lists are therefore written in name order,
    // and subfolders never appear in them.
    QStringList files() const { return QDir(dir.path()).entryList(QDir::Files, QDir::Name); }
    // Passes the fixture's own mover and ops, so the refused names and scripted answers set by a
    // test take effect.
    FileResults run(const QStringList &paths) {
        return runNameBatch(paths, settings, mover, ops, progress, messages);
    }
};

// "Pic (2)-01.jpg" keeps " (2)" because that group is not at the end until the hyphen rule has
// run, and the bracket rule is not applied again afterwards. "readme.TXT" is deleted by the delete
// list. Progress begins once with 4, receives positions 0 to 3, and ends hidden.
TEST_F(NameBatch, ExamplesOnRealFiles) {
    const QStringList paths = {
        make(QStringLiteral("Sunset (2).JPEG"), "1"), make(QStringLiteral("Pic-01 (2).jpg"), "2"),
        make(QStringLiteral("Pic (2)-01.jpg"), "3"), make(QStringLiteral("readme.TXT"), "4")};
    const FileResults results = run(paths);
    ASSERT_EQ(results.size(), 4);
    EXPECT_EQ(files(), (QStringList{QStringLiteral("pic (2).jpg"), QStringLiteral("pic.jpg"),
                                    QStringLiteral("sunset.jpg")}));
    EXPECT_EQ(results[0].path, path(QStringLiteral("sunset.jpg")));
    EXPECT_EQ(results[0].outcome, FileOutcome::Moved);
    EXPECT_FALSE(results[0].dropFromList);
    EXPECT_TRUE(results[0].deselect);
    EXPECT_EQ(results[1].path, path(QStringLiteral("pic.jpg")));
    EXPECT_EQ(results[2].path, path(QStringLiteral("pic (2).jpg")));
    EXPECT_EQ(results[3].outcome, FileOutcome::Deleted);
    EXPECT_TRUE(results[3].dropFromList);
    // The content "2" shows that pic.jpg came from "Pic-01 (2).jpg" and not from another input.
    EXPECT_EQ(readFile(path(QStringLiteral("pic.jpg"))), QByteArray("2"));
    EXPECT_TRUE(messages.messages.isEmpty());
    EXPECT_EQ(progress.maxima, QList<int>{4});
    EXPECT_EQ(progress.positions, (QList<int>{0, 1, 2, 3}));
    EXPECT_FALSE(progress.visible);
}

// With only the bracket rule, the case of the name and the ".JPEG" extension stay as they were.
TEST_F(NameBatch, OnlyTheDefaultRule) {
    settings.rules.flags = FlagRemoveParentheses;
    const FileResults results = run({make(QStringLiteral("Sunset (2).JPEG"))});
    EXPECT_EQ(results[0].path, path(QStringLiteral("Sunset.JPEG")));
    EXPECT_EQ(files(), QStringList{QStringLiteral("Sunset.JPEG")});
}

// Even with every flag off, spaces around the base name are trimmed. A name that does not change
// comes back as Moved at the same path, because ScriptedMover treats from == to as a move and asks
// nothing.
TEST_F(NameBatch, EveryRuleOffOnlyTrims) {
    settings.rules.flags = 0;
    const QString untouched = make(QStringLiteral("b (1).jpg"));
    const FileResults results = run({make(QStringLiteral(" a .jpg")), untouched});
    EXPECT_EQ(results[0].path, path(QStringLiteral("a.jpg")));
    EXPECT_EQ(results[1].path, untouched);
    EXPECT_EQ(results[1].outcome, FileOutcome::Moved);
    EXPECT_EQ(mover.questions, QStringList());
}

// Lowering touches only the file name, so "Holiday" keeps its capital. The file must really exist
// at the new path.
TEST_F(NameBatch, LowerCaseKeepsTheRealFolder) {
    settings.rules.flags = FlagForceLowerCase;
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("Holiday")));
    const FileResults results = run({make(QStringLiteral("Holiday/IMG.JPG"))});
    EXPECT_EQ(results[0].outcome, FileOutcome::Moved);
    EXPECT_EQ(results[0].path, path(QStringLiteral("Holiday/img.jpg")));
    EXPECT_TRUE(QFile::exists(results[0].path));
}

// The refused names are matched by file name. Each refused deletion adds exactly one notice, is
// reported DeleteFailed and is still dropped from the list, while c.mid is deleted normally.
TEST_F(NameBatch, FailedDeleteShowsOneMessagePerFileAndLeavesTheList) {
    ops.failRemove = {QStringLiteral("a.txt"), QStringLiteral("b.doc")};
    const FileResults results = run({make(QStringLiteral("a.txt")), make(QStringLiteral("b.doc")),
                                     make(QStringLiteral("c.mid"))});
    EXPECT_EQ(messages.messages, (QStringList{QString::fromUtf8("a.txtは削除できませんでした."),
                                              QString::fromUtf8("b.docは削除できませんでした.")}));
    EXPECT_EQ(results[0].outcome, FileOutcome::DeleteFailed);
    EXPECT_TRUE(results[0].dropFromList);
    EXPECT_EQ(results[2].outcome, FileOutcome::Deleted);
    EXPECT_EQ(files(), (QStringList{QStringLiteral("a.txt"), QStringLiteral("b.doc")}));
}

// The first path is never created. It comes back Vanished and dropped, with no notice, and the
// batch still renames the next file.
TEST_F(NameBatch, VanishedFileLeavesTheListSilently) {
    const FileResults results =
        run({path(QStringLiteral("gone.jpg")), make(QStringLiteral("x (1).jpg"))});
    EXPECT_EQ(results[0].outcome, FileOutcome::Vanished);
    EXPECT_TRUE(results[0].dropFromList);
    EXPECT_EQ(results[1].path, path(QStringLiteral("x.jpg")));
    EXPECT_TRUE(messages.messages.isEmpty());
}

// Both files map to a.jpg. The first takes the name; for the second the name is taken and the
// policy is Skip, so ScriptedMover skips without asking. The result is Kept, the path unchanged
// and the row deselected; content "1" confirms the first file kept a.jpg.
TEST_F(NameBatch, CollisionFollowsThePolicy) {
    settings.sameNameAction = SameNamePolicy::Skip; // skip
    const FileResults results =
        run({make(QStringLiteral("a (1).jpg"), "1"), make(QStringLiteral("a (2).jpg"), "2")});
    EXPECT_EQ(results[0].outcome, FileOutcome::Moved);
    EXPECT_EQ(results[1].outcome, FileOutcome::Kept);
    EXPECT_EQ(results[1].path, results[1].oldPath);
    EXPECT_TRUE(results[1].deselect);
    EXPECT_EQ(readFile(path(QStringLiteral("a.jpg"))), QByteArray("1"));
    EXPECT_TRUE(QFile::exists(path(QStringLiteral("a (2).jpg"))));
}

// The first collision asks one question and gets Cancel. From then on every result, including the
// first, is NotReached with its old path, neither deselected nor dropped. All four files stay, so
// b (1) is not renamed and c.txt is not deleted, and progress still ends hidden.
TEST_F(NameBatch, CancelEndsTheBatchAndLeavesTheRestSelected) {
    settings.sameNameAction = SameNamePolicy::Ask;
    mover.answers = {AnswerCancel};
    make(QStringLiteral("a.jpg"), "old");
    const FileResults results =
        run({make(QStringLiteral("a (1).jpg"), "new"), make(QStringLiteral("b (1).jpg")),
             make(QStringLiteral("c.txt"))});
    EXPECT_EQ(mover.questions, QStringList{path(QStringLiteral("a.jpg"))});
    for (const FileResult &result : results) {
        EXPECT_EQ(result.outcome, FileOutcome::NotReached);
        EXPECT_FALSE(result.deselect);
        EXPECT_FALSE(result.dropFromList);
        EXPECT_EQ(result.path, result.oldPath);
    }
    EXPECT_EQ(files().size(), 4);
    EXPECT_FALSE(progress.visible);
}

// The three files are unchanged, renamed and skipped in turn. All of them leave the list, and
// same.jpg is still on disk, so the flag affects the list and not the files.
TEST_F(NameBatch, DeleteAfterPerformDropsEveryHandledFile) {
    settings.deleteAfterPerform = true;
    settings.sameNameAction = SameNamePolicy::Skip;
    make(QStringLiteral("taken.jpg"));
    const FileResults results =
        run({make(QStringLiteral("same.jpg")), make(QStringLiteral("x (3).jpg")),
             make(QStringLiteral("taken (1).jpg"))});
    for (const FileResult &result : results)
        EXPECT_TRUE(result.dropFromList) << result.oldPath.toStdString();
    EXPECT_EQ(results[2].outcome, FileOutcome::Kept);
    EXPECT_TRUE(QFile::exists(path(QStringLiteral("same.jpg"))));
}

// The rename away from "b (1).jpg" fails inside renameNoReplace. That file is reported Kept at its
// old path with its content intact, and its neighbours before and after are still renamed.
TEST_F(NameBatch, RefusedRenameMidwayLosesNothing) {
    ops.failRenameFrom = {QStringLiteral("b (1).jpg")};
    const FileResults results =
        run({make(QStringLiteral("a (1).jpg"), "a"), make(QStringLiteral("b (1).jpg"), "b"),
             make(QStringLiteral("c (1).jpg"), "c")});
    EXPECT_EQ(results[1].outcome, FileOutcome::Kept);
    EXPECT_EQ(results[1].path, results[1].oldPath);
    EXPECT_EQ(files(), (QStringList{QStringLiteral("a.jpg"), QStringLiteral("b (1).jpg"),
                                    QStringLiteral("c.jpg")}));
    EXPECT_EQ(readFile(path(QStringLiteral("b (1).jpg"))), QByteArray("b"));
}

// What velmora-cli names --apply reports: each file the batch could not rename or delete
// carries the reason from the file-operation layer (which refuses here whoever runs the test).
struct RefusedChange {
    // Names the instance, is printed by PrintTo and becomes the test name.
    const char *label;
    QString name;  // the file in the batch
    QString taken; // a file already there, or empty
    bool refuse;   // the file-operation layer refuses to rename or delete the file
    // The expected outcome, and in the next field the expected error number, which is 0 when the
    // change succeeds.
    FileOutcome outcome;
    int error;
    QString after; // the file's name afterwards, or empty when deleted
    friend void PrintTo(const RefusedChange &c, std::ostream *os) { *os << c.label; }
};

// Reuses the fixture's folder, helpers and settings. The test passes its own ops and mover instead
// of the fixture's.
class RefusedChanges : public NameBatch, public testing::WithParamInterface<RefusedChange> {};

TEST_P(RefusedChanges, CarryTheReason) {
    const RefusedChange &c = GetParam();
    RefusingOps refusing;
    NoReplaceMover realMover(refusing);
    // Only brackets and deletion are on, so a ".jpg" file is renamed and a ".txt" file is deleted
    // through the default delete list.
    settings.rules.flags = FlagRemoveParentheses | FlagDeleteWithExtension;
    const QString file = make(c.name, "file");
    if (!c.taken.isEmpty())
        make(c.taken, "taken");
    // RefusingOps is given the full path, whereas FailingOps matches bare file names.
    if (c.refuse)
        refusing.refused.insert(file);
    const FileResults results =
        runNameBatch({file}, settings, realMover, refusing, progress, messages);
    ASSERT_EQ(results.size(), 1);
    EXPECT_EQ(results[0].outcome, c.outcome);
    EXPECT_EQ(results[0].error, c.error);
    // An empty after means the file was deleted, so only its absence is checked. Otherwise, the
    // content "file" proves the batch's own file ended at that name and not the one already there.
    if (c.after.isEmpty()) {
        EXPECT_FALSE(QFileInfo::exists(file));
    } else {
        EXPECT_EQ(results[0].path, path(c.after));
        EXPECT_EQ(readFile(path(c.after)), QByteArray("file"));
    }
}

// Five cases: a plain rename, a refused rename (Kept with EROFS), a taken name (Kept with EEXIST
// and the old name), a deletion, and a refused deletion (DeleteFailed with EROFS).
INSTANTIATE_TEST_SUITE_P(
    NameBatch, RefusedChanges,
    testing::Values(RefusedChange{"Renamed",
                                  QStringLiteral("a (1).jpg"),
                                  {},
                                  false,
                                  FileOutcome::Moved,
                                  0,
                                  QStringLiteral("a.jpg")},
                    RefusedChange{"RenameRefused",
                                  QStringLiteral("a (1).jpg"),
                                  {},
                                  true,
                                  FileOutcome::Kept,
                                  EROFS,
                                  QStringLiteral("a (1).jpg")},
                    RefusedChange{"NameTaken", QStringLiteral("a (1).jpg"), QStringLiteral("a.jpg"),
                                  false, FileOutcome::Kept, EEXIST, QStringLiteral("a (1).jpg")},
                    RefusedChange{
                        "Deleted", QStringLiteral("b.txt"), {}, false, FileOutcome::Deleted, 0, {}},
                    RefusedChange{"DeleteRefused",
                                  QStringLiteral("b.txt"),
                                  {},
                                  true,
                                  FileOutcome::DeleteFailed,
                                  EROFS,
                                  QStringLiteral("b.txt")}),
    [](const testing::TestParamInfo<RefusedChange> &paramInfo) { return paramInfo.param.label; });

} // namespace

// The mover of velmora-cli names: one file under two names is renamed only when the names
// differ in case alone. A link never replaces the file it points to, and hard links are not
// reported as renamed, since rename(2) between them changes nothing.
TEST_F(NameBatch, NoReplaceMoverKeepsLinksAndTheirFiles) {
    // "photo (1).jpg" is a symbolic link to photo.jpg, which is also the name the bracket rule
    // aims for. The result must be Kept, leaving the link as a link and photo.jpg a regular file
    // with its content.
    NoReplaceMover realMover(FileOps::system());
    settings.rules.flags = FlagRemoveParentheses;
    const QString photo = make(QStringLiteral("photo.jpg"), "picture");
    ASSERT_TRUE(QFile::link(photo, path(QStringLiteral("photo (1).jpg"))));
    const QString first = make(QStringLiteral("hard.jpg"), "hard");
    // link(2) returns 0 on success. It gives hard.jpg a second name, so both names reach the same
    // file.
    ASSERT_TRUE(::link(QFile::encodeName(first).constData(),
                       QFile::encodeName(path(QStringLiteral("hard (1).jpg"))).constData()) == 0);
    const QString other = make(QStringLiteral("free (1).jpg"), "free");

    const FileResults results = runNameBatch(
        {path(QStringLiteral("photo (1).jpg")), path(QStringLiteral("hard (1).jpg")), other},
        settings, realMover, FileOps::system(), progress, messages);
    ASSERT_EQ(results.size(), 3);
    EXPECT_EQ(results[0].outcome, FileOutcome::Kept);
    EXPECT_EQ(results[0].path, path(QStringLiteral("photo (1).jpg")));
    EXPECT_FALSE(QFileInfo(photo).isSymLink());
    EXPECT_EQ(readFile(photo), QByteArray("picture"));
    EXPECT_TRUE(QFileInfo(path(QStringLiteral("photo (1).jpg"))).isSymLink());
    // The hard link is reported Kept under its old name rather than renamed, and hard.jpg keeps
    // its content.
    EXPECT_EQ(results[1].outcome, FileOutcome::Kept);
    EXPECT_EQ(results[1].path, path(QStringLiteral("hard (1).jpg")));
    EXPECT_EQ(readFile(first), QByteArray("hard"));
    // A file with no other name is renamed as usual.
    EXPECT_EQ(results[2].outcome, FileOutcome::Moved);
    EXPECT_EQ(readFile(path(QStringLiteral("free.jpg"))), QByteArray("free"));
}
