/*
 * Exercises moving, deleting, size formatting, content comparison and stale-temporary cleanup
 * against a real temporary folder. Each test builds files under MoveFixture's QTemporaryDir, then
 * drives moveFileDetailed, MoveFileWithPolicy, PolicyMover or DeleteFileWithPrompt. A
 * ScriptedAsker supplies queued answers, and a FileOps subclass can refuse cross-folder renames or
 * make copies and deletes fail. The asker records every question, so tests check both the outcome
 * and how many prompts were raised. The policy or delete state passed by reference is checked
 * afterwards to see how an answer changed it. Parameterised suites run each same-name policy once
 * with working renames and once with forced copy-and-delete.
 */
#include "main/fileinfo.h"
#include "main/movefile.h"
#include "main/policymover.h"
#include "platform/fileops.h"
#include "tests/support/testsupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cerrno>
#include <deque>
#include <sys/wait.h>
#include <unistd.h>

using namespace velmora;
using test::readFile;
using test::writeFile;

namespace {

// Answers from a script, one per question; records the questions.
struct ScriptedAsker final : OverwriteAsker, DeleteAsker {
    // One scripted reply: result is what the Ask call returns, and newAction is written back
    // through the caller's reference as described beside it.
    struct Answer {
        bool result;
        int newAction; // the batch action / delete state after the answer; INT_MIN: unchanged
    };
    // Consumed front to back by take(); each question removes exactly one entry.
    std::deque<Answer> answers;
    // Each AskOverwrite adds "source -> destination" and each AskDelete adds the path, so size()
    // counts the prompts raised.
    QStringList asked;
    bool AskOverwrite(const QString &source, const QString &destination,
                      SameNamePolicy &action) override {
        asked << source + QStringLiteral(" -> ") + destination;
        return take(action);
    }
    bool AskDelete(const QString &path, DeleteState &state) override {
        asked << path;
        return take(state);
    }
    // Shared by both questions. With the queue empty it records a test failure and answers false,
    // so an unexpected prompt fails the test instead of blocking. Otherwise it pops one answer,
    // casts newAction into value unless it is INT_MIN, and returns its result.
    template <typename T> bool take(T &value) {
        if (answers.empty()) {
            ADD_FAILURE() << "unexpected question";
            return false;
        }
        const Answer a = answers.front();
        answers.pop_front();
        if (a.newAction != INT_MIN)
            value = static_cast<T>(a.newAction);
        return a.result;
    }
};

// The real file system, except that each folder acts as a file system of its own (rename()
// between folders is refused with EXDEV), and copies or deletes can be made to fail.
struct FaultyOps final : FileOps {
    bool refuseRename = false; // rename() and renameNoReplace() between folders answer EXDEV
    bool failCopy = false;     // writes half of the file, then fails (leaving the half)
    bool failRemoveOf = false; // removeFile() of `removeTarget` fails
    QString removeTarget;
    // Counts every copyFile call, failing ones included.
    int copies = 0;
    Result<void> rename(const Path &from, const Path &to) override {
        return crosses(from, to) ? failure(EXDEV) : FileOps::rename(from, to);
    }
    Result<void> renameNoReplace(const Path &from, const Path &to) override {
        return crosses(from, to) ? failure(EXDEV) : FileOps::renameNoReplace(from, to);
    }
    // True only when refuseRename is set and the two paths lie in different folders; a rename
    // within one folder still reaches the real file system.
    bool crosses(const Path &from, const Path &to) const {
        return refuseRename && folderOfPath(from.text()) != folderOfPath(to.text());
    }
    Result<void> copyFile(const Path &from, const Path &to) override {
        ++copies;
        if (!failCopy)
            return FileOps::copyFile(from, to);
        // A failing copy still creates the destination and writes the first half, for "the new
        // picture" (15 bytes) the first 7. It then reports ENOSPC, so tests can see whether the
        // mover removes the partial file.
        QFile out(to.text());
        if (!out.open(QIODevice::WriteOnly))
            return failure(EIO);
        const QByteArray data = readFile(from.text());
        out.write(data.left(data.size() / 2));
        return failure(ENOSPC);
    }
    Result<void> removeFile(const Path &path) override {
        // Fails only for the exact path in removeTarget; every other delete goes to the real file
        // system.
        return failRemoveOf && path == removeTarget ? failure(EACCES) : FileOps::removeFile(path);
    }
};

// Each test gets a fresh temporary folder, removed with the fixture, plus its own asker and a
// FaultyOps with all faults off.
struct MoveFixture : ::testing::Test {
    QTemporaryDir dir;
    ScriptedAsker asker;
    FaultyOps ops;
    // Joins a relative name onto the temporary folder with '/'.
    QString path(const QString &relative) const { return dir.path() + QLatin1Char('/') + relative; }
    QString file(const QString &relative, const QByteArray &content) {
        return writeFile(path(relative), content);
    }
    // Lists files only, hidden ones included, so dot-named temporaries left in a folder show up in
    // the comparisons. With no argument it lists the temporary folder itself.
    QStringList entries(const QString &relative = QString()) const {
        return QDir(path(relative)).entryList(QDir::Files | QDir::Hidden);
    }
};

} // namespace

// A move onto the same path succeeds without touching the file, and a move into a free name in
// another folder moves it. Moving a path that no longer exists fails. None of these consult the
// asker or change the Ask policy.
TEST_F(MoveFixture, MovesIntoAFreeNameAndLeavesAnIdenticalPathAlone) {
    const QString a = file(QStringLiteral("a.jpg"), "A");
    QDir().mkpath(path(QStringLiteral("class")));
    SameNamePolicy action = SameNamePolicy::Ask;
    EXPECT_TRUE(MoveFileWithPolicy(a, a, action, asker, ops)); // into the folder it is in
    EXPECT_EQ(readFile(a), "A");
    EXPECT_TRUE(MoveFileWithPolicy(a, path(QStringLiteral("class/a.jpg")), action, asker, ops));
    EXPECT_FALSE(QFile::exists(a));
    EXPECT_EQ(readFile(path(QStringLiteral("class/a.jpg"))), "A");
    // a was moved away by the previous call, so this source is missing.
    EXPECT_EQ(moveFileDetailed(a, path(QStringLiteral("b.jpg")), action, asker, ops),
              MoveResult::Failed);
    EXPECT_TRUE(asker.asked.isEmpty());
    EXPECT_EQ(action, SameNamePolicy::Ask);
}

// Changing only the case of the name is expected to count as a rename, not a same-name conflict.
// Even Skip lets it through, and the folder ends with only the renamed entry.
TEST_F(MoveFixture, CaseOnlyRenameOfOneFileKeepsItsContent) {
    const QString a = file(QStringLiteral("a.jpg"), "A");
    SameNamePolicy action = SameNamePolicy::Skip; // skip: a case change is no conflict
    EXPECT_TRUE(MoveFileWithPolicy(a, path(QStringLiteral("A.JPG")), action, asker, ops));
    EXPECT_EQ(entries(), QStringList{QStringLiteral("A.JPG")});
}

// Here two distinct files exist whose names differ only in case, so the destination counts as
// taken and Skip leaves both contents untouched.
TEST_F(MoveFixture, NamesDifferingOnlyInCaseAreTwoFilesUnderThePolicy) {
    const QString a = file(QStringLiteral("a.jpg"), "small"),
                  b = file(QStringLiteral("A.jpg"), "other");
    SameNamePolicy action = SameNamePolicy::Skip;
    EXPECT_EQ(moveFileDetailed(a, b, action, asker, ops), MoveResult::Skipped);
    EXPECT_EQ(readFile(a), "small");
    EXPECT_EQ(readFile(b), "other");
}

// link.jpg is a symbolic link made by QFile::link pointing at a.jpg. Moving it onto a.jpg with
// Overwrite must fail, and a.jpg must keep its content.
TEST_F(MoveFixture, SecondNameOfTheSameFileIsNeverMovedOntoIt) {
    const QString a = file(QStringLiteral("a.jpg"), "A");
    ASSERT_TRUE(QFile::link(a, path(QStringLiteral("link.jpg"))));
    SameNamePolicy action = SameNamePolicy::Overwrite;
    EXPECT_EQ(moveFileDetailed(path(QStringLiteral("link.jpg")), a, action, asker, ops),
              MoveResult::Failed);
    EXPECT_EQ(readFile(a), "A");
}

// One same-name scenario: the starting policy, the contents of the source and of the already taken
// destination, the scripted answers, and the expected result and policy afterwards.
struct PolicyCase {
    const char *name;
    SameNamePolicy action;
    QByteArray source, destination;
    std::vector<ScriptedAsker::Answer> answers;
    MoveResult result;
    SameNamePolicy actionAfter;
};

class PolicyTest : public MoveFixture, public ::testing::WithParamInterface<PolicyCase> {};

// Each case runs twice, first with plain renames and then with cross-folder renames refused with
// EXDEV. Both files are rewritten and the asker reset on each pass. The number of questions must
// equal the number of scripted answers. A Skipped or Failed result must leave both files as they
// were.
TEST_P(PolicyTest, TakenDestinationFollowsTheAction) {
    const PolicyCase &c = GetParam();
    for (bool crossDevice : {false, true}) {
        SCOPED_TRACE(crossDevice ? "across file systems" : "one file system");
        asker.answers.assign(c.answers.begin(), c.answers.end());
        asker.asked.clear();
        ops.refuseRename = crossDevice;
        const QString src = file(QStringLiteral("new/x.jpg"), c.source);
        const QString dst = file(QStringLiteral("old/x.jpg"), c.destination);
        SameNamePolicy action = c.action;
        EXPECT_EQ(moveFileDetailed(src, dst, action, asker, ops), c.result);
        EXPECT_EQ(action, c.actionAfter);
        EXPECT_EQ(asker.asked.size(), qsizetype(c.answers.size()));
        if (c.result == MoveResult::Moved) {
            EXPECT_FALSE(QFile::exists(src));
            EXPECT_EQ(readFile(dst), c.source);
        } else {
            EXPECT_EQ(readFile(src), c.source);
            EXPECT_EQ(readFile(dst), c.destination);
        }
        EXPECT_EQ(entries(QStringLiteral("old")).size(), 1); // no temporary left behind
        // Drops a source that was kept so the next pass starts from a freshly written one.
        QFile::remove(src);
    }
}

// "abc" and "xyz" are both 3 bytes, so CompareSize moves without asking, while "abcd" (4 bytes)
// makes it ask. CompareContents asks only when the bytes differ. The cases expect answer {true, 3}
// to leave the policy at Overwrite, {false, -1} at Cancel and {false, 0} at Skip. The value 7,
// outside the named policies, still asks and is left as it was.
INSTANTIATE_TEST_SUITE_P(SameName, PolicyTest,
                         ::testing::Values(PolicyCase{"skip",
                                                      SameNamePolicy::Skip,
                                                      "new",
                                                      "old",
                                                      {},
                                                      MoveResult::Skipped,
                                                      SameNamePolicy::Skip},
                                           PolicyCase{"sizesEqual",
                                                      SameNamePolicy::CompareSize,
                                                      "abc",
                                                      "xyz",
                                                      {},
                                                      MoveResult::Moved,
                                                      SameNamePolicy::CompareSize},
                                           PolicyCase{"sizesDifferAskedYes",
                                                      SameNamePolicy::CompareSize,
                                                      "abcd",
                                                      "xyz",
                                                      {{true, INT_MIN}},
                                                      MoveResult::Moved,
                                                      SameNamePolicy::CompareSize},
                                           PolicyCase{"sizesDifferAskedNo",
                                                      SameNamePolicy::CompareSize,
                                                      "abcd",
                                                      "xyz",
                                                      {{false, INT_MIN}},
                                                      MoveResult::Skipped,
                                                      SameNamePolicy::CompareSize},
                                           PolicyCase{"contentsEqual",
                                                      SameNamePolicy::CompareContents,
                                                      "same",
                                                      "same",
                                                      {},
                                                      MoveResult::Moved,
                                                      SameNamePolicy::CompareContents},
                                           PolicyCase{"contentsDifferSkipAll",
                                                      SameNamePolicy::CompareContents,
                                                      "abc",
                                                      "xyz",
                                                      {{false, 0}},
                                                      MoveResult::Skipped,
                                                      SameNamePolicy::Skip},
                                           PolicyCase{"overwrite",
                                                      SameNamePolicy::Overwrite,
                                                      "new",
                                                      "old",
                                                      {},
                                                      MoveResult::Moved,
                                                      SameNamePolicy::Overwrite},
                                           PolicyCase{"askOverwriteAll",
                                                      SameNamePolicy::Ask,
                                                      "new",
                                                      "old",
                                                      {{true, 3}},
                                                      MoveResult::Moved,
                                                      SameNamePolicy::Overwrite},
                                           PolicyCase{"askCancel",
                                                      SameNamePolicy::Ask,
                                                      "new",
                                                      "old",
                                                      {{false, -1}},
                                                      MoveResult::Skipped,
                                                      SameNamePolicy::Cancel},
                                           PolicyCase{"unknownValueAsks",
                                                      static_cast<SameNamePolicy>(7),
                                                      "new",
                                                      "old",
                                                      {{false, INT_MIN}},
                                                      MoveResult::Skipped,
                                                      static_cast<SameNamePolicy>(7)}),
                         [](const ::testing::TestParamInfo<PolicyCase> &paramInfo) {
                             // Names each instance after its case, for example
                             // SameName/PolicyTest.TakenDestinationFollowsTheAction/skip.
                             return std::string(paramInfo.param.name);
                         });

// With renames refused between folders, a move copies exactly once and removes the source. Only
// the finished file remains in the destination folder, with all 300000 bytes intact.
TEST_F(MoveFixture, AcrossFileSystemsCopiesThenDeletesTheSource) {
    ops.refuseRename = true;
    const QString src = file(QStringLiteral("a.jpg"), QByteArray(300000, 'p'));
    QDir().mkpath(path(QStringLiteral("class")));
    SameNamePolicy action = SameNamePolicy::Ask;
    EXPECT_TRUE(MoveFileWithPolicy(src, path(QStringLiteral("class/a.jpg")), action, asker, ops));
    EXPECT_EQ(ops.copies, 1);
    EXPECT_FALSE(QFile::exists(src));
    EXPECT_EQ(readFile(path(QStringLiteral("class/a.jpg"))), QByteArray(300000, 'p'));
    EXPECT_EQ(entries(QStringLiteral("class")), QStringList{QStringLiteral("a.jpg")});
}

// A copy that dies halfway must fail the move, keep the source and keep an existing destination's
// old content. It must also remove the half-written file: with a free name the folder ends empty,
// with a taken one only the original a.jpg remains.
TEST_F(MoveFixture, FailedCopyKeepsSourceAndDestinationAndLeavesNoPart) {
    ops.refuseRename = true;
    ops.failCopy = true;
    for (bool taken : {false, true}) {
        SCOPED_TRACE(taken ? "overwriting" : "free name");
        const QString src = file(QStringLiteral("a.jpg"), "the new picture");
        const QString dst = path(QStringLiteral("class/a.jpg"));
        QDir().mkpath(path(QStringLiteral("class")));
        if (taken)
            writeFile(dst, "the old picture");
        SameNamePolicy action = SameNamePolicy::Overwrite;
        EXPECT_EQ(moveFileDetailed(src, dst, action, asker, ops), MoveResult::Failed);
        EXPECT_EQ(readFile(src), "the new picture");
        if (taken) {
            EXPECT_EQ(readFile(dst), "the old picture");
        }
        EXPECT_EQ(entries(QStringLiteral("class")),
                  taken ? QStringList{QStringLiteral("a.jpg")} : QStringList{});
        // Clears the destination so the next pass starts from a free or freshly written name.
        QFile::remove(dst);
    }
}

// The copy succeeds but the source cannot be deleted. The move reports failure, yet both files
// remain.
TEST_F(MoveFixture, SourceThatCannotBeDeletedAfterTheCopyIsKeptAndReported) {
    ops.refuseRename = true;
    const QString src = file(QStringLiteral("a.jpg"), "A");
    ops.failRemoveOf = true;
    ops.removeTarget = src;
    QDir().mkpath(path(QStringLiteral("class")));
    SameNamePolicy action = SameNamePolicy::Ask;
    EXPECT_FALSE(MoveFileWithPolicy(src, path(QStringLiteral("class/a.jpg")), action, asker, ops));
    EXPECT_EQ(readFile(src), "A"); // two copies, never none
    EXPECT_EQ(readFile(path(QStringLiteral("class/a.jpg"))), "A");
}

// PolicyMover reports MoveOutcome values. b is taken under Skip, the second call's source does not
// exist, and c.jpg is free. a is still present at the third call because the first call skipped
// it.
TEST_F(MoveFixture, PolicyMoverReportsTheOutcomes) {
    PolicyMover mover(asker, ops);
    const QString a = file(QStringLiteral("a.jpg"), "A"), b = file(QStringLiteral("b.jpg"), "B");
    SameNamePolicy action = SameNamePolicy::Skip;
    EXPECT_EQ(mover.moveFile(a, b, action), MoveOutcome::Skipped);
    EXPECT_EQ(mover.moveFile(path(QStringLiteral("gone.jpg")), b, action), MoveOutcome::Failed);
    EXPECT_EQ(mover.moveFile(a, path(QStringLiteral("c.jpg")), action), MoveOutcome::Moved);
}

// The first answer declines and keeps a. The second accepts and sets the state to 1, after which b
// is deleted without a question, so two prompts in all. Deleting a path that is already gone
// returns false without asking.
TEST_F(MoveFixture, DeleteAsksWhileTheStateIsZero) {
    const QString a = file(QStringLiteral("a.jpg"), "A"), b = file(QStringLiteral("b.jpg"), "B");
    DeleteState state = DeleteState::Ask;
    asker.answers = {{false, INT_MIN}};
    EXPECT_FALSE(DeleteFileWithPrompt(a, state, asker, ops)); // "いいえ"
    EXPECT_TRUE(QFile::exists(a));
    asker.answers = {{true, 1}};
    EXPECT_TRUE(DeleteFileWithPrompt(a, state, asker, ops)); // "すべてはい"
    EXPECT_TRUE(DeleteFileWithPrompt(b, state, asker, ops)); // not asked again
    EXPECT_EQ(asker.asked.size(), 2);
    EXPECT_FALSE(DeleteFileWithPrompt(a, state, asker, ops)); // gone: no question
    EXPECT_EQ(asker.asked.size(), 2);
}

// Shows the byte count and the size in KB to one decimal: 1536 / 1024 = 1.5. An empty file gives
// 0.0 KB and a missing one an empty string.
TEST_F(MoveFixture, FormatFileSize) {
    EXPECT_EQ(FormatFileSize(file(QStringLiteral("a"), QByteArray(1536, 'x')), FileOps::system()),
              QStringLiteral("1536 Bytes (1.5 KB)"));
    EXPECT_EQ(FormatFileSize(file(QStringLiteral("e"), QByteArray()), FileOps::system()),
              QStringLiteral("0 Bytes (0.0 KB)"));
    EXPECT_EQ(FormatFileSize(path(QStringLiteral("missing")), FileOps::system()), QString());
}

// 3 << 20 bytes is 3 MiB. Only the byte at offset 2 MiB + 5 differs, so the comparison must read
// past the first two MiB to notice it. A missing file never compares equal.
TEST_F(MoveFixture, ContentComparison) {
    const QByteArray big(3 << 20, 'q');
    QByteArray changed = big;
    changed[(2 << 20) + 5] = 'r';
    EXPECT_TRUE(sameFileContents(file(QStringLiteral("a"), big), file(QStringLiteral("b"), big)));
    EXPECT_FALSE(sameFileContents(path(QStringLiteral("a")), file(QStringLiteral("c"), changed)));
    EXPECT_FALSE(sameFileContents(path(QStringLiteral("a")), path(QStringLiteral("missing"))));
}

// Checks the optional error out-parameter. It starts at -1, so each call must overwrite it: with
// the errno of a failure, or 0 for a skip or a completed move.
TEST_F(MoveFixture, FailuresReportTheirErrorAndSkipsReportNone) {
    // Unlike FaultyOps, it refuses every rename with the chosen errno regardless of folders and
    // leaves copies alone.
    struct RefusingOps final : FileOps {
        int renameError = 0; // rename() and renameNoReplace() answer this when set
        int removeError = 0; // removeFile() answers this when set
        Result<void> rename(const Path &from, const Path &to) override {
            return renameError ? failure(renameError) : FileOps::rename(from, to);
        }
        Result<void> renameNoReplace(const Path &from, const Path &to) override {
            return renameError ? failure(renameError) : FileOps::renameNoReplace(from, to);
        }
        Result<void> removeFile(const Path &path) override {
            return removeError ? failure(removeError) : FileOps::removeFile(path);
        }
    };
    struct Case {
        const char *what;
        const char *source; // below the temporary folder; made unless it starts with "gone"
        const char *destination;
        SameNamePolicy action;
        int renameError;
        MoveResult result;
        int error;
    };
    // EROFS from rename is passed through. A destination under the missing gone/ folder and a
    // missing source both give ENOENT. A taken name under Skip reports no error.
    const Case cases[] = {
        {"read-only file system", "a.jpg", "class/a.jpg", SameNamePolicy::Ask, EROFS,
         MoveResult::Failed, EROFS},
        {"class folder gone", "a.jpg", "gone/a.jpg", SameNamePolicy::Ask, 0, MoveResult::Failed,
         ENOENT},
        {"source gone", "gone.jpg", "class/gone.jpg", SameNamePolicy::Ask, 0, MoveResult::Failed,
         ENOENT},
        {"name taken, policy skip", "a.jpg", "class/taken.jpg", SameNamePolicy::Skip, 0,
         MoveResult::Skipped, 0},
        {"moved", "a.jpg", "class/a.jpg", SameNamePolicy::Ask, 0, MoveResult::Moved, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Rebuilds class/ holding only taken.jpg before each case, so a file moved in an earlier
        // case does not linger.
        QDir(path(QStringLiteral("class"))).removeRecursively();
        file(QStringLiteral("class/taken.jpg"), "T");
        const QString source = path(QString::fromLatin1(c.source));
        if (!QString::fromLatin1(c.source).startsWith(QStringLiteral("gone")))
            file(QString::fromLatin1(c.source), "A");
        RefusingOps refusing;
        refusing.renameError = c.renameError;
        SameNamePolicy action = c.action;
        int error = -1;
        EXPECT_EQ(moveFileDetailed(source, path(QString::fromLatin1(c.destination)), action, asker,
                                   refusing, &error),
                  c.result);
        EXPECT_EQ(error, c.error);
    }
    // Deleting: a refused delete and a missing file report their error, a declined one none.
    RefusingOps refusing;
    const QString a = file(QStringLiteral("del.jpg"), "D");
    // YesToAll deletes without asking, so the refused delete reaches removeFile and reports
    // EACCES.
    DeleteState state = DeleteState::YesToAll;
    int error = -1;
    refusing.removeError = EACCES;
    EXPECT_FALSE(DeleteFileWithPrompt(a, state, asker, refusing, &error));
    EXPECT_EQ(error, EACCES);
    EXPECT_FALSE(
        DeleteFileWithPrompt(path(QStringLiteral("gone.jpg")), state, asker, refusing, &error));
    EXPECT_EQ(error, ENOENT);
    // Back to Ask with a declined answer: nothing is deleted, and the error becomes 0, not the
    // ENOENT left by the previous call.
    state = DeleteState::Ask;
    asker.answers = {{false, INT_MIN}};
    EXPECT_FALSE(DeleteFileWithPrompt(a, state, asker, refusing, &error));
    EXPECT_EQ(error, 0);
    refusing.removeError = 0;
    // With removes allowed again, the delete succeeds and clears the error.
    state = DeleteState::YesToAll;
    EXPECT_TRUE(DeleteFileWithPrompt(a, state, asker, refusing, &error));
    EXPECT_EQ(error, 0);
}

// ---- copies left behind by a killed move ----

namespace {

// One leftover name, built from the given process id, and whether cleanup is expected to delete
// it.
struct LeftCopy {
    const char *what;
    QString (*name)(pid_t dead);
    bool removed;
};

class LeftCopies : public MoveFixture, public ::testing::WithParamInterface<LeftCopy> {};

} // namespace

// A file with the case's name and an ordinary picture are written into cats/.
// removeStaleMoveCopies must return how many files it deleted, 1 or 0, and never touch the
// picture.
TEST_P(LeftCopies, OnlyThoseOfDeadProcessesAreRemoved) {
    // The test treats this id as a process that is no longer running; ASSERT_GT stops the test if
    // no positive id came back.
    const pid_t dead = test::exitedProcessId();
    ASSERT_GT(dead, 0);
    const QString file = writeFile(path(QStringLiteral("cats/") + GetParam().name(dead)), "part");
    const QString picture = writeFile(path(QStringLiteral("cats/a.jpg")), "a");
    EXPECT_EQ(removeStaleMoveCopies(path(QStringLiteral("cats")), FileOps::system()),
              GetParam().removed ? 1 : 0);
    EXPECT_EQ(QFile::exists(file), !GetParam().removed);
    EXPECT_EQ(readFile(picture), QByteArray("a"));
}

// Only the dot-prefixed name carrying a pid, a counter and a .tmp ending, with a pid of no running
// process, is removed. The same name for this process or its parent stays. So do a name without
// the counter, one without the leading dot and one with another ending.
INSTANTIATE_TEST_SUITE_P(
    Names, LeftCopies,
    ::testing::Values(
        LeftCopy{"of_a_dead_process",
                 [](pid_t dead) { return QStringLiteral(".velmora-move-%1-3.tmp").arg(dead); },
                 true},
        LeftCopy{"of_this_process",
                 [](pid_t) { return QStringLiteral(".velmora-move-%1-3.tmp").arg(::getpid()); },
                 false},
        // Another process by that number: the writer, or whoever took a dead one's number.
        LeftCopy{"of_another_running_process",
                 [](pid_t) { return QStringLiteral(".velmora-move-%1-3.tmp").arg(::getppid()); },
                 false},
        LeftCopy{"without_a_number",
                 [](pid_t dead) { return QStringLiteral(".velmora-move-%1.tmp").arg(dead); },
                 false},
        LeftCopy{"a_picture_named_alike",
                 [](pid_t dead) { return QStringLiteral("velmora-move-%1-3.tmp").arg(dead); },
                 false},
        LeftCopy{"another_ending",
                 [](pid_t dead) { return QStringLiteral(".velmora-move-%1-3.jpg").arg(dead); },
                 false}),
    [](const ::testing::TestParamInfo<LeftCopy> &paramInfo) {
        // Names each instance after its what field.
        return std::string(paramInfo.param.what);
    });
