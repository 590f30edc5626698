/*
 * Tests joining part files: JoinFiles for one series, PartJoiner for several series staged and
 * then committed together, PartFilePath for where a log entry's part lives, and CheckParts for the
 * checks made before a join. The tests expect the parts to be written into a working ".new" file
 * beside the first part. That file is then renamed over the first part, and only then are the
 * other parts deleted. A FileOps subclass records each rename and remove by file name and can
 * refuse chosen calls with an errno. This lets the tests check the order of operations, and check
 * with folder snapshots that a failed join leaves the folder as it was.
 */
#include "platform/fileops.h"
#include "tests/support/testsupport.h"
#include "tools/newsextractor/extractlog.h"
#include "tools/newsextractor/partjoin.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QMap>
#include <QTemporaryDir>

#include <cerrno>
#include <functional>

namespace velmora {
namespace {

using test::readFile;
using test::writeFile;

// Every file of a folder with its contents.
QMap<QString, QByteArray> snapshot(const QString &folder) {
    // A QMap orders entries by name, so two snapshots compare equal whatever order the folder
    // listing gave.
    QMap<QString, QByteArray> files;
    const QStringList names =
        QDir(folder).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden);
    for (const QString &name : names)
        files.insert(name, readFile(folder + u'/' + name));
    return files;
}

// File operations that can refuse chosen calls and remember what was asked of them.
class ScriptedFileOps : public FileOps {
public:
    // A nonzero errno returned here makes the call fail with it; zero, or no function set, lets
    // the real operation run.
    std::function<int(const QString &, const QString &)> onRename;
    std::function<int(const QString &)> onRemove;
    // Every call is recorded, refused ones included, so tests can check the order of operations
    // even when one fails.
    QStringList calls;

    Result<void> rename(const Path &from, const Path &to) override {
        // Only file names are recorded, so expected strings do not depend on the temporary
        // folder's path.
        calls << QStringLiteral("rename ") + QFileInfo(from.text()).fileName() + u' ' +
                     QFileInfo(to.text()).fileName();
        if (onRename)
            if (const int error = onRename(from.text(), to.text()))
                return failure(error);
        return FileOps::rename(from, to);
    }
    Result<void> removeFile(const Path &path) override {
        calls << QStringLiteral("remove ") + QFileInfo(path.text()).fileName();
        if (onRemove)
            if (const int error = onRemove(path.text()))
                return failure(error);
        return FileOps::removeFile(path);
    }
};

class JoinFilesTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString path(const char *name) const { return dir.path() + u'/' + QString::fromUtf8(name); }
    // The second part holds a NUL and a CRLF, so the join must copy bytes as they are: 11 + 9 + 5
    // = 25 bytes in all.
    QStringList threeParts() {
        return {writeFile(path("a.uue"), "first part\n"),
                writeFile(path("img0002.dat"), QByteArray("\0second\r\n", 9)),
                writeFile(path("img0003.dat"), "third")};
    }
};

TEST_F(JoinFilesTest, JoinsInOrderUnderTheFirstNameAndThenDeletesTheParts) {
    ScriptedFileOps ops;
    const QStringList parts = threeParts();
    const Result<void> result = JoinFiles(parts, ops);
    ASSERT_TRUE(result.ok());
    // A successful result carries an empty error text.
    EXPECT_TRUE(result.error().isEmpty());
    const QMap<QString, QByteArray> expected{
        {QStringLiteral("a.uue"), QByteArray("first part\n\0second\r\nthird", 25)}};
    // Only the joined file is left; the working file and the later parts are gone.
    EXPECT_EQ(snapshot(dir.path()), expected);
    // The working file takes the first part's name before any part is deleted.
    EXPECT_EQ(ops.calls, (QStringList{QStringLiteral("rename a.new a.uue"),
                                      QStringLiteral("remove img0002.dat"),
                                      QStringLiteral("remove img0003.dat")}));
}

// The working name is the first part's name with its extension replaced by ".new". A taken name
// gets a counter: ".1.new", then ".2.new", and so on.
TEST_F(JoinFilesTest, NeverUsesAWorkingNameThatExists) {
    struct Case {
        QList<QPair<const char *, QByteArray>> parts;
        QList<QPair<const char *, QByteArray>> others; // files that must stay as they are
        const char *workingName;
    };
    const QList<Case> cases = {
        // A first part that already ends in ".new".
        {{{"a.new", "one"}, {"b.dat", "two"}}, {}, "a.1.new"},
        // An unrelated file holds the usual working name (and the next one).
        {{{"a.uue", "one"}, {"b.dat", "two"}},
         {{"a.new", "keep me"}, {"a.1.new", "me too"}},
         "a.2.new"},
        // A name without an extension; a dot at the start is no extension.
        {{{".part", "one"}, {"b.dat", "two"}}, {}, ".part.new"},
    };
    for (const Case &c : cases) {
        // Each case gets a fresh folder, so files from one case cannot take a name in the next.
        QTemporaryDir folder;
        QStringList parts;
        for (const auto &[name, data] : c.parts)
            parts << writeFile(folder.path() + u'/' + QString::fromUtf8(name), data);
        QMap<QString, QByteArray> expected;
        for (const auto &[name, data] : c.others) {
            writeFile(folder.path() + u'/' + QString::fromUtf8(name), data);
            expected.insert(QString::fromUtf8(name), data);
        }
        ScriptedFileOps ops;
        ASSERT_TRUE(JoinFiles(parts, ops).ok()) << c.workingName;
        // The files in others must be unchanged, and the joined content sits under the first
        // part's name.
        expected.insert(QString::fromUtf8(c.parts.first().first), "onetwo");
        EXPECT_EQ(snapshot(folder.path()), expected) << c.workingName;
        // The first recorded call is the rename from the working file, which shows the name that
        // was chosen.
        EXPECT_EQ(ops.calls.first(), QStringLiteral("rename ") + QString::fromUtf8(c.workingName) +
                                         u' ' + QString::fromUtf8(c.parts.first().first));
    }
}

struct FailureCase {
    const char *name;
    // Breaks the join: changes the files, the list of parts or the file operations.
    std::function<void(QStringList &parts, ScriptedFileOps &ops)> arrange;
    // The error text the failed join must return.
    const char *message;
};

// Builds on JoinFilesTest so each case starts from the same three parts.
class JoinFailureTest : public JoinFilesTest, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(JoinFailureTest, LeavesEveryPartAndNoWorkingFile) {
    QStringList parts = threeParts();
    ScriptedFileOps ops;
    GetParam().arrange(parts, ops);
    // The snapshot is taken after arrange, so a failed join must leave the folder exactly as the
    // case left it, with no working file added.
    const QMap<QString, QByteArray> before = snapshot(dir.path());
    const Result<void> result = JoinFiles(parts, ops);
    EXPECT_FALSE(result.ok());
    EXPECT_EQ(result.error(), QString::fromUtf8(GetParam().message));
    EXPECT_EQ(snapshot(dir.path()), before);
    // No later part may be deleted when the join fails.
    for (const QString &call : std::as_const(ops.calls))
        EXPECT_FALSE(call.startsWith(QLatin1String("remove img"))) << qPrintable(call);
}

const char *const kJoinFailed = "結合中にエラーが発生しました.";

INSTANTIATE_TEST_SUITE_P(
    Failures, JoinFailureTest,
    ::testing::Values(
        // A directory opens but every read of it fails: the second part cannot be read.
        FailureCase{"second part unreadable",
                    [](QStringList &parts, ScriptedFileOps &) {
                        // The path now names a directory, so the second part opens but cannot be
                        // read.
                        QFile::remove(parts[1]);
                        QDir().mkdir(parts[1]);
                    },
                    kJoinFailed},
        FailureCase{"second part gone",
                    [](QStringList &parts, ScriptedFileOps &) { QFile::remove(parts[1]); },
                    kJoinFailed},
        FailureCase{"rename refused",
                    [](QStringList &, ScriptedFileOps &ops) {
                        // Every rename is refused, so the joined data never replaces the first
                        // part, and the working file must still be gone afterwards.
                        ops.onRename = [](const QString &, const QString &) { return EACCES; };
                    },
                    kJoinFailed},
        // Joined into itself, then deleted as a "part": refused before anything is written.
        FailureCase{"same file twice",
                    [](QStringList &parts, ScriptedFileOps &) { parts << parts.first(); },
                    kJoinFailed},
        FailureCase{"same file under another name",
                    [](QStringList &parts, ScriptedFileOps &) {
                        // The third part becomes a symbolic link to the first, so the same file is
                        // listed under another name and must be refused.
                        QFile::remove(parts[2]);
                        QFile::link(parts[0], parts[2]);
                    },
                    kJoinFailed}),
    [](const ::testing::TestParamInfo<FailureCase> &paramInfo) {
        QString name = QString::fromUtf8(paramInfo.param.name);
        // Blanks are replaced because a test name built from a parameter may not contain them.
        name.replace(u' ', u'_');
        return name.toStdString();
    });

TEST_F(JoinFilesTest, WorkingFileThatCannotBeCreatedIsReported) {
    // The first part's folder is a plain file, so nothing can be created beside the "part".
    const QString blocker = writeFile(path("notafolder"), "x");
    const QString second = writeFile(path("b.dat"), "two");
    ScriptedFileOps ops;
    const Result<void> result = JoinFiles({blocker + QStringLiteral("/a.uue"), second}, ops);
    EXPECT_FALSE(result.ok());
    EXPECT_EQ(result.error(), QString::fromUtf8("一時ファイルの作成に失敗しました"));
    EXPECT_EQ(readFile(second), "two");
    // No rename or remove is attempted once the working file cannot be made.
    EXPECT_TRUE(ops.calls.isEmpty());
}

TEST_F(JoinFilesTest, APartThatCannotBeDeletedAfterTheJoinStaysBehind) {
    ScriptedFileOps ops;
    // Only the removal of img0002.dat is refused.
    ops.onRemove = [](const QString &p) {
        return p.endsWith(QLatin1String("img0002.dat")) ? EACCES : 0;
    };
    // The join still counts as done when a part cannot be deleted afterwards.
    ASSERT_TRUE(JoinFiles(threeParts(), ops).ok());
    const QMap<QString, QByteArray> files = snapshot(dir.path());
    EXPECT_EQ(files.value(QStringLiteral("a.uue")),
              QByteArray("first part\n\0second\r\nthird", 25));
    EXPECT_TRUE(files.contains(QStringLiteral("img0002.dat")));
    // Deleting goes on past the refused part: img0003.dat is removed.
    EXPECT_FALSE(files.contains(QStringLiteral("img0003.dat")));
}

// Many series are joined and then made durable together.
TEST_F(JoinFilesTest, ACommitRenamesEverySeriesBeforeItDeletesAnyPart) {
    const QString a1 = writeFile(path("a1"), "a1;");
    const QString a2 = writeFile(path("a2"), "a2;");
    // The extension of b1.dat is replaced, so its working name is b1.new.
    const QString b1 = writeFile(path("b1.dat"), "b1;");
    const QString b2 = writeFile(path("b2"), "b2;");
    ScriptedFileOps ops;
    PartJoiner joiner(ops);
    ASSERT_TRUE(joiner.add({a1, a2}).ok);
    ASSERT_TRUE(joiner.add({b1, b2}).ok);
    EXPECT_EQ(joiner.pendingCount(), 2);
    // Two joined files of 6 bytes each ("a1;a2;" and "b1;b2;") give 12.
    EXPECT_EQ(joiner.pendingBytes(), 12);
    // Until the commit only the working files are new.
    EXPECT_EQ(snapshot(dir.path()), (QMap<QString, QByteArray>{{QStringLiteral("a1"), "a1;"},
                                                               {QStringLiteral("a1.new"), "a1;a2;"},
                                                               {QStringLiteral("a2"), "a2;"},
                                                               {QStringLiteral("b1.dat"), "b1;"},
                                                               {QStringLiteral("b1.new"), "b1;b2;"},
                                                               {QStringLiteral("b2"), "b2;"}}));
    // Adding a series writes only its working file: nothing is renamed or removed before the
    // commit.
    EXPECT_TRUE(ops.calls.isEmpty());

    // Results come back in the order the series were added.
    const QList<JoinOutcome> results = joiner.commit();
    ASSERT_EQ(results.size(), 2);
    EXPECT_TRUE(results.at(0).ok);
    EXPECT_TRUE(results.at(1).ok);
    EXPECT_EQ(snapshot(dir.path()),
              (QMap<QString, QByteArray>{{QStringLiteral("a1"), "a1;a2;"},
                                         {QStringLiteral("b1.dat"), "b1;b2;"}}));
    // Every rename comes before any remove.
    EXPECT_EQ(ops.calls, (QStringList{QStringLiteral("rename a1.new a1"),
                                      QStringLiteral("rename b1.new b1.dat"),
                                      QStringLiteral("remove a2"), QStringLiteral("remove b2")}));
    // A commit empties the joiner.
    EXPECT_EQ(joiner.pendingCount(), 0);
    EXPECT_EQ(joiner.pendingBytes(), 0);
}

TEST_F(JoinFilesTest, ASeriesWhoseRenameFailsInACommitKeepsItsPartsAndTheOthersAreJoined) {
    const QString a1 = writeFile(path("a1"), "a1;");
    const QString a2 = writeFile(path("a2"), "a2;");
    const QString b1 = writeFile(path("b1"), "b1;");
    const QString b2 = writeFile(path("b2"), "b2;");
    ScriptedFileOps ops;
    // Only the rename onto a1 is refused, so series "a" fails while "b" goes through.
    ops.onRename = [](const QString &, const QString &to) {
        return to.endsWith(QLatin1String("/a1")) ? EACCES : 0;
    };
    PartJoiner joiner(ops);
    ASSERT_TRUE(joiner.add({a1, a2}).ok);
    ASSERT_TRUE(joiner.add({b1, b2}).ok);
    const QList<JoinOutcome> results = joiner.commit();
    ASSERT_EQ(results.size(), 2);
    EXPECT_FALSE(results.at(0).ok);
    EXPECT_EQ(results.at(0).message, QString::fromUtf8(kJoinFailed));
    // The failure belongs to series "a" alone and is not marked as shared.
    EXPECT_FALSE(results.at(0).sharedFailure);
    EXPECT_TRUE(results.at(1).ok);
    // Series "a" keeps both of its parts and leaves no working file; "b" is joined under b1.
    EXPECT_EQ(snapshot(dir.path()), (QMap<QString, QByteArray>{{QStringLiteral("a1"), "a1;"},
                                                               {QStringLiteral("a2"), "a2;"},
                                                               {QStringLiteral("b1"), "b1;b2;"}}));
}

TEST_F(JoinFilesTest, SeriesNotCommittedLeaveNothingBehind) {
    const QStringList parts = threeParts();
    const QMap<QString, QByteArray> before = snapshot(dir.path());
    ScriptedFileOps ops;
    {
        // The joiner is destroyed without a commit, which must take its working files away.
        PartJoiner joiner(ops);
        ASSERT_TRUE(joiner.add(parts).ok);
    }
    EXPECT_EQ(snapshot(dir.path()), before);
}

// Joining b's parts while a waits could put b's result where a's commit deletes a part.
TEST_F(JoinFilesTest, ASeriesUsingAFileOfAWaitingSeriesWaitsForTheCommit) {
    const QString a1 = writeFile(path("a1"), "a1;");
    const QString a2 = writeFile(path("a2"), "a2;");
    const QString b2 = writeFile(path("b2"), "b2;");
    ScriptedFileOps ops;
    PartJoiner joiner(ops);
    ASSERT_TRUE(joiner.add({a1, a2}).ok);
    const QMap<QString, QByteArray> waiting = snapshot(dir.path());
    // Each set touches series "a": it shares a2, shares a1, or names a1.new, the working file of
    // "a".
    for (const QStringList &other :
         {QStringList{a2, b2}, QStringList{b2, a1}, QStringList{b2, path("a1.new")}}) {
        // Each such series is refused and marked as waiting for the commit, and the folder stays
        // unchanged.
        const JoinOutcome result = joiner.add(other);
        EXPECT_FALSE(result.ok) << qPrintable(other.join(u' '));
        EXPECT_TRUE(result.waitsForCommit) << qPrintable(other.join(u' '));
        EXPECT_EQ(snapshot(dir.path()), waiting);
    }
    EXPECT_EQ(joiner.pendingCount(), 1);
    // Only series "a" was staged, so the commit returns one result and b2 keeps its content.
    EXPECT_EQ(joiner.commit().size(), 1);
    EXPECT_EQ(readFile(a1), "a1;a2;");
    EXPECT_EQ(readFile(b2), "b2;");
}

// A series of more parts than are kept open at once reads the rest by name again.
TEST_F(JoinFilesTest, ASeriesOfManyPartsIsJoinedInOrder) {
    QStringList parts;
    QByteArray expected;
    for (int i = 0; i < 150; ++i) {
        const QByteArray data = QByteArray::number(i) + ';';
        // The names are zero-padded to three digits, p000 to p149, so the first part is p000 and
        // the map of the folder lists it alone.
        parts << writeFile(
            path(QStringLiteral("p%1").arg(i, 3, 10, QLatin1Char('0')).toUtf8().constData()), data);
        expected += data;
    }
    ScriptedFileOps ops;
    ASSERT_TRUE(JoinFiles(parts, ops).ok());
    EXPECT_EQ(snapshot(dir.path()),
              (QMap<QString, QByteArray>{{QStringLiteral("p000"), expected}}));
}

} // namespace
} // namespace velmora

namespace velmora {
namespace {

// The folder is passed with its trailing slash and used as it is. The sender becomes a subfolder
// only when fromDir is set. A sender or file name that is not a single path element is refused:
// empty, ".", "..", or one containing '/'.
TEST(PartFilePath, StaysInsideTheLogsFolder) {
    struct Case {
        const char *sender;
        const char *fileName;
        bool fromDir;
        const char *expected; // nullptr: refused
    } cases[] = {
        {"bob", "a.uue", false, "/logs/a.uue"},
        {"bob", "a.uue", true, "/logs/bob/a.uue"},
        {"bob@example.com (Bob)", "a.uue", true, "/logs/bob@example.com (Bob)/a.uue"},
        {"a..b", "a.uue", true, "/logs/a..b/a.uue"}, // one element, stays inside
        {"../x", "a.uue", false, "/logs/a.uue"},     // the sender plays no part here
        {"..", "a.uue", true, nullptr},
        {"../../etc", "a.uue", true, nullptr},
        {"bob/sub", "a.uue", true, nullptr},
        {"", "a.uue", true, nullptr},
        {".", "a.uue", true, nullptr},
        {"bob", "../a.uue", false, nullptr},
        {"bob", "..", false, nullptr},
        {"bob", "", false, nullptr},
    };
    for (const Case &c : cases) {
        ExtractLogEntry entry;
        entry.sender = QString::fromUtf8(c.sender);
        entry.fileName = QString::fromUtf8(c.fileName);
        const std::optional<QString> path =
            PartFilePath(entry, QStringLiteral("/logs/"), c.fromDir);
        if (c.expected) {
            ASSERT_TRUE(path.has_value()) << c.sender << " " << c.fileName;
            EXPECT_EQ(*path, QString::fromUtf8(c.expected));
        } else {
            EXPECT_FALSE(path.has_value()) << c.sender << " " << c.fileName;
        }
    }
    // The folder of a log keeps its trailing slash, even at the root.
    EXPECT_EQ(ExtractLogFolder(QStringLiteral("/logs/extract.lst")), QStringLiteral("/logs/"));
    EXPECT_EQ(ExtractLogFolder(QStringLiteral("/extract.lst")), QStringLiteral("/"));
}

TEST(CheckParts, CodesForMissingPartsNamesAndTooFewParts) {
    QTemporaryDir dir;
    const QString folder = dir.path() + u'/';
    // Data word: full subject length 10 (high), adjusted length 4 (low). "img" must stand at
    // position 6 (low + 2) or 10 (high), counted from 1.
    const quint32 word = (10u << 16) | 4u;
    const QString first = writeFile(folder + QStringLiteral("first.uue"), "1");
    const QString atLow = writeFile(folder + QStringLiteral("abcdeIMG0002.dat"), "2");
    const QString atHigh = writeFile(folder + QStringLiteral("123456789img3.dat"), "3");
    const QString elsewhere = writeFile(folder + QStringLiteral("img0004.dat"), "4");
    QDir().mkdir(folder + QStringLiteral("folder"));
    struct Case {
        QStringList paths;
        bool subjectNaming;
        int code;
    } cases[] = {
        {{first}, false, TooFewParts},
        {{}, false, TooFewParts},
        {{first, atLow, atHigh}, true, PartsOk},
        {{elsewhere, atLow}, true, PartsOk}, // the first part's name is never looked at
        {{first, elsewhere}, true, PartsNotSplit},
        {{first, elsewhere}, false, PartsOk},
        {{first, atLow, folder + QStringLiteral("missing.dat")}, false, PartMissing},
        {{first, folder + QStringLiteral("folder")}, false, PartMissing},
        // The check ends at the first failure.
        {{first, folder + QStringLiteral("missing.dat"), elsewhere}, true, PartsNotSplit},
    };
    for (const Case &c : cases) {
        QList<PartFile> parts;
        for (const QString &p : c.paths)
            parts << PartFile{p, word};
        EXPECT_EQ(CheckParts(parts, c.subjectNaming, FileOps::system()), c.code)
            << qPrintable(c.paths.join(u' '));
    }
}

} // namespace
} // namespace velmora
