// The undo journal and taking a move batch back, without a window: the journal's file in a
// temporary folder, a list model with its selection, scripted answers.
#include "core/environment.h"
#include "core/progress.h"
#include "main/fileinfo.h"
#include "main/filelistmodel.h"
#include "main/movebatch.h"
#include "main/movefile.h"
#include "main/undojournal.h"
#include "main/undomoves.h"
#include "platform/filename.h"
#include "platform/fileops.h"
#include "tests/support/refusingops.h"
#include "tests/support/scriptedaskers.h"
#include "tests/support/testsupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QItemSelectionModel>
#include <QSet>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <functional>
#include <sys/wait.h>
#include <unistd.h>

using namespace velmora;
using velmora::test::ScriptedAskers;

namespace {

UndoMove moveOf(int n) {
    return {QStringLiteral("/old/%1.jpg").arg(n),
            QStringLiteral("/new/%1.jpg").arg(n),
            n,
            1000 + n,
            7,
            quint64(100 + n)};
}

void recordBatch(UndoJournal &journal, const QList<UndoMove> &moves) {
    ASSERT_EQ(journal.beginBatch(), 0);
    for (const UndoMove &move : moves)
        ASSERT_EQ(journal.record(move), 0);
    ASSERT_EQ(journal.endBatch(), 0);
}

// A journal line as it is stored: its text, " #" and its CRC-16.
QByteArray line(const QByteArray &text) {
    return text + " #" +
           QByteArray::number(qChecksum(QByteArrayView(text)), 16).rightJustified(4, '0') + '\n';
}

QByteArray moveText(const char *kind, const QByteArray &id, const UndoMove &m) {
    return QByteArray(kind) + ' ' + id + ' ' + QByteArray::number(m.size) + ' ' +
           QByteArray::number(m.mtimeMs) + ' ' + QByteArray::number(m.device) + ' ' +
           QByteArray::number(m.inode) + ' ' + encodeFileName(m.oldPath).toPercentEncoding("/") +
           ' ' + encodeFileName(m.newPath).toPercentEncoding("/");
}

// Runs `body` in a child process and returns its exit status (128 + the signal when it was
// killed, -1 when it could not be started): a journal writer that dies as a killed program
// does, its destructors never run and its locks dropped by the system.
int inChildProcess(const std::function<int()> &body) {
    std::fflush(nullptr);
    const pid_t pid = ::fork();
    if (pid < 0)
        return -1;
    if (pid == 0)
        ::_exit(body());
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR)
            return -1;
    }
    if (WIFSIGNALED(status))
        return 128 + WTERMSIG(status);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

struct UndoJournalTest : ::testing::Test {
    QTemporaryDir dir;
    QString folder() const { return dir.path() + QStringLiteral("/state/velmora"); }
    QStringList damagedFiles() const {
        return QDir(folder()).entryList({QStringLiteral("undo.journal.damaged-*")}, QDir::Files);
    }
    // The files of the batches, oldest first.
    QStringList batchFiles() const {
        QStringList paths;
        const QString segments = folder() + QStringLiteral("/undo.journal.d");
        for (const QString &name : QDir(segments).entryList(QDir::Files, QDir::Name))
            paths << segments + QLatin1Char('/') + name;
        return paths;
    }
};

} // namespace

TEST_F(UndoJournalTest, ReadsBackWhatABatchRecorded) {
    const QString odd = decodeFileName(QByteArray("/in/\x95\x5c #%.jpg")); // CP932 表, a blank
    const QList<UndoMove> moves = {{odd, QStringLiteral("/out/表 #%.jpg"), 12, 345, 1, 2},
                                   moveOf(2)};
    {
        UndoJournal journal(folder(), FileOps::system());
        EXPECT_TRUE(journal.load().batches.isEmpty()); // nothing yet, nothing made
        EXPECT_FALSE(QFile::exists(journal.filePath()));
        recordBatch(journal, moves);
    }
    UndoJournal reopened(folder(), FileOps::system()); // as after a restart
    const UndoJournal::Loaded loaded = reopened.load();
    ASSERT_EQ(loaded.batches.size(), 1);
    EXPECT_EQ(loaded.batches.first().moves, moves);
    EXPECT_TRUE(loaded.keptAside.isEmpty());
    EXPECT_EQ(loaded.error, 0);
}

TEST_F(UndoJournalTest, EachMoveIsRecordedBeforeItIsMadeAndAgainOnceDone) {
    UndoJournal journal(folder(), FileOps::system());
    UndoMove copied = moveOf(2); // between disks: another file at the new path
    copied.device += 1;
    copied.inode += 1;
    ASSERT_EQ(journal.beginBatch(), 0);
    ASSERT_EQ(journal.intend(moveOf(1)), 0);
    ASSERT_EQ(journal.record(moveOf(1)), 0); // renamed: the same file
    ASSERT_EQ(journal.intend(moveOf(2)), 0);
    ASSERT_EQ(journal.record(copied), 0);
    ASSERT_EQ(journal.intend(moveOf(3)), 0);
    ASSERT_EQ(journal.notMoved(), 0); // skipped or failed
    ASSERT_EQ(journal.intend(moveOf(4)), 0);
    // Read while the batch is in the middle of moving the fourth file.
    UndoMove inFlight = moveOf(4);
    inFlight.done = false;
    UndoJournal other(folder(), FileOps::system());
    const UndoJournal::Loaded loaded = other.load();
    ASSERT_EQ(loaded.batches.size(), 1);
    EXPECT_EQ(loaded.batches.first().moves, (QList<UndoMove>{moveOf(1), copied, inFlight}));
    ASSERT_EQ(journal.record(moveOf(4)), 0);
    ASSERT_EQ(journal.endBatch(), 0);
    EXPECT_EQ(other.load().batches.first().moves, (QList<UndoMove>{moveOf(1), copied, moveOf(4)}));
}

TEST_F(UndoJournalTest, KeepsTheLastHundredBatches) {
    UndoJournal journal(folder(), FileOps::system());
    for (int n = 0; n < UndoJournal::kMaxBatches + 5; ++n)
        recordBatch(journal, {moveOf(n)});
    const UndoJournal::Loaded loaded = journal.load();
    ASSERT_EQ(loaded.batches.size(), UndoJournal::kMaxBatches);
    EXPECT_EQ(loaded.batches.first().moves, QList<UndoMove>{moveOf(5)});
    EXPECT_EQ(loaded.batches.last().moves, QList<UndoMove>{moveOf(UndoJournal::kMaxBatches + 4)});
    // The files do not grow beyond them.
    EXPECT_EQ(batchFiles().size(), UndoJournal::kMaxBatches);
}

TEST_F(UndoJournalTest, WithdrawnMovesAreNotOfferedAgain) {
    UndoJournal journal(folder(), FileOps::system());
    recordBatch(journal, {moveOf(1)});
    recordBatch(journal, {moveOf(2), moveOf(3), moveOf(4)});
    ASSERT_EQ(journal.withdraw(journal.load().batches.last().id, 1), 0);
    UndoJournal::Loaded loaded = journal.load();
    ASSERT_EQ(loaded.batches.size(), 2);
    EXPECT_EQ(loaded.batches.last().moves, QList<UndoMove>{moveOf(2)});
    ASSERT_EQ(journal.withdraw(loaded.batches.last().id, 0), 0);
    loaded = journal.load();
    ASSERT_EQ(loaded.batches.size(), 1);
    EXPECT_EQ(loaded.batches.last().moves, QList<UndoMove>{moveOf(1)});
}

// A move batch is stored as it always was; a delete batch holds records of its own, in a file
// whose first line says so.
TEST_F(UndoJournalTest, DeleteBatchesReadBackAndMoveBatchesKeepTheirFormat) {
    const UndoMove trashed{QStringLiteral("/in/a.jpg"),
                           QStringLiteral("/home/u/.local/share/Trash/files/a.jpg"),
                           5,
                           1005,
                           7,
                           105,
                           true,
                           UndoKind::Trashed};
    const UndoMove gone{
        QStringLiteral("/in/b c.jpg"), QString(), 6, 1006, 7, 106, true, UndoKind::Deleted};
    {
        UndoJournal journal(folder(), FileOps::system());
        recordBatch(journal, {moveOf(1)});
        ASSERT_EQ(journal.beginBatch(nullptr, true), 0);
        ASSERT_EQ(journal.record(trashed), 0);
        ASSERT_EQ(journal.record(gone), 0);
        ASSERT_EQ(journal.endBatch(), 0);
    }
    UndoJournal reopened(folder(), FileOps::system());
    const UndoJournal::Loaded loaded = reopened.load();
    ASSERT_EQ(loaded.batches.size(), 2);
    EXPECT_EQ(loaded.batches.first().moves, QList<UndoMove>{moveOf(1)});
    EXPECT_EQ(loaded.batches.last().moves, (QList<UndoMove>{trashed, gone}));
    const QStringList files = batchFiles();
    ASSERT_EQ(files.size(), 2);
    const QByteArray moves = loaded.batches.first().id, deletes = loaded.batches.last().id;
    EXPECT_EQ(test::readFile(files.at(0)), "VelmoraUndo 2\n" + line("B " + moves) +
                                               line(moveText("M", moves, moveOf(1))) +
                                               line("E " + moves));
    EXPECT_EQ(test::readFile(files.at(1)),
              "VelmoraUndo 3\n" + line("B " + deletes) + line(moveText("T", deletes, trashed)) +
                  line("G " + deletes + " 6 1006 7 106 /in/b%20c.jpg") + line("E " + deletes));

    // A file in the trash whose old name was taken stays to be taken back later.
    ASSERT_EQ(reopened.withdraw(deletes, 0, {trashed}), 0);
    EXPECT_EQ(reopened.load().batches.last().moves, QList<UndoMove>{trashed});
}

// An undo that met a taken old name leaves that move in the journal, wherever it was in its
// batch; the moves it took back are gone from it.
TEST_F(UndoJournalTest, MovesLeftWhereTheyWereStayForTheNextUndo) {
    UndoJournal journal(folder(), FileOps::system());
    recordBatch(journal, {moveOf(1)});
    recordBatch(journal, {moveOf(2), moveOf(3), moveOf(4), moveOf(5)});
    const QByteArray id = journal.load().batches.last().id;
    struct Step {
        int keep;
        QList<UndoMove> stay;
        QList<UndoMove> left; // what the last batch holds afterwards
    };
    for (const Step &step :
         {Step{1, {moveOf(4)}, {moveOf(2), moveOf(4)}}, Step{0, {moveOf(4)}, {moveOf(4)}}}) {
        ASSERT_EQ(journal.withdraw(id, step.keep, step.stay), 0);
        UndoJournal reopened(folder(), FileOps::system());
        const UndoJournal::Loaded loaded = reopened.load();
        ASSERT_EQ(loaded.batches.size(), 2);
        EXPECT_EQ(loaded.batches.last().moves, step.left);
        EXPECT_EQ(loaded.batches.last().id, id);
        EXPECT_TRUE(loaded.keptAside.isEmpty());
    }
    ASSERT_EQ(journal.withdraw(id, 0), 0);
    const UndoJournal::Loaded loaded = journal.load();
    ASSERT_EQ(loaded.batches.size(), 1);
    EXPECT_EQ(loaded.batches.last().moves, QList<UndoMove>{moveOf(1)});
}

TEST_F(UndoJournalTest, ABatchCutShortByACrashIsKeptAndATornLineDropped) {
    {
        UndoJournal journal(folder(), FileOps::system());
        recordBatch(journal, {moveOf(1)});
    }
    // The crash: no end record, and half a line that never reached the disk whole.
    ASSERT_EQ(inChildProcess([this] {
                  UndoJournal journal(folder(), FileOps::system());
                  if (journal.beginBatch() != 0 || journal.record(moveOf(2)) != 0)
                      return 1;
                  QFile file(batchFiles().last());
                  if (!file.open(QIODevice::Append) || file.write("M 1234 5 6") != 10)
                      return 1;
                  file.close();
                  ::_exit(0); // killed: nothing more of the batch is written
              }),
              0);
    UndoJournal afterRestart(folder(), FileOps::system());
    UndoJournal::Loaded loaded = afterRestart.load();
    EXPECT_TRUE(loaded.keptAside.isEmpty());
    ASSERT_EQ(loaded.batches.size(), 2);
    EXPECT_EQ(loaded.batches.last().moves, QList<UndoMove>{moveOf(2)});
    // What is appended next starts on a line of its own.
    recordBatch(afterRestart, {moveOf(3)});
    loaded = afterRestart.load();
    EXPECT_TRUE(loaded.keptAside.isEmpty());
    ASSERT_EQ(loaded.batches.size(), 3);
    EXPECT_EQ(loaded.batches.last().moves, QList<UndoMove>{moveOf(3)});
}

struct Damage {
    const char *what;
    QByteArray (*apply)(QByteArray text);
};

class DamagedJournal : public UndoJournalTest, public ::testing::WithParamInterface<Damage> {};

TEST_P(DamagedJournal, IsKeptAsideReportedAndNeverTrusted) {
    QByteArray damaged;
    {
        UndoJournal journal(folder(), FileOps::system());
        recordBatch(journal, {moveOf(1), moveOf(2)});
        ASSERT_EQ(batchFiles().size(), 1);
        damaged = GetParam().apply(test::readFile(batchFiles().first()));
        test::writeFile(batchFiles().first(), damaged);
    }
    UndoJournal journal(folder(), FileOps::system());
    const UndoJournal::Loaded loaded = journal.load();
    EXPECT_TRUE(loaded.batches.isEmpty());
    ASSERT_FALSE(loaded.keptAside.isEmpty());
    EXPECT_EQ(test::readFile(loaded.keptAside), damaged); // kept as it was
    EXPECT_EQ(damagedFiles().size(), 1);
    // The history starts again and works.
    EXPECT_TRUE(journal.load().keptAside.isEmpty());
    recordBatch(journal, {moveOf(3)});
    ASSERT_EQ(journal.load().batches.size(), 1);
    EXPECT_EQ(journal.load().batches.first().moves, QList<UndoMove>{moveOf(3)});
}

INSTANTIATE_TEST_SUITE_P(
    Damages, DamagedJournal,
    ::testing::Values(
        Damage{"a changed digit", [](QByteArray b) { return b.replace(" 2 1002 ", " 3 1002 "); }},
        Damage{"another program's file",
               // NOLINTNEXTLINE(performance-unnecessary-value-param): as the table's type
               [](QByteArray) { return QByteArray("<html>\nnot a journal\n"); }},
        Damage{"a lost line break", [](QByteArray b) { return b.remove(b.indexOf("\nM "), 1); }},
        // NOLINTNEXTLINE(performance-unnecessary-value-param): the table's type takes it by value
        Damage{"an unknown record", [](QByteArray b) { return b + "Z 1 #0000\n"; }}),
    [](const ::testing::TestParamInfo<Damage> &paramInfo) {
        QByteArray name = paramInfo.param.what;
        return name.replace(' ', '_').replace('\'', '_').toStdString();
    });

TEST_F(UndoJournalTest, TrimmingNeverDropsABatchAnotherWindowIsStillRecording) {
    UndoJournal slow(folder(), FileOps::system()); // a window moving many files
    ASSERT_EQ(slow.beginBatch(), 0);
    ASSERT_EQ(slow.record(moveOf(1)), 0);
    UndoJournal busy(folder(),
                     FileOps::system()); // another window, sorting one file at a time meanwhile
    for (int n = 0; n < UndoJournal::kMaxBatches + 1; ++n)
        recordBatch(busy, {moveOf(1000 + n)});
    ASSERT_EQ(slow.record(moveOf(2)), 0);
    ASSERT_EQ(slow.endBatch(), 0);

    UndoJournal reader(folder(), FileOps::system());
    const UndoJournal::Loaded loaded = reader.load();
    EXPECT_TRUE(loaded.keptAside.isEmpty());
    EXPECT_TRUE(damagedFiles().isEmpty());
    ASSERT_EQ(loaded.batches.size(), UndoJournal::kMaxBatches);
    EXPECT_EQ(loaded.batches.first().moves, (QList<UndoMove>{moveOf(1), moveOf(2)}));
    EXPECT_EQ(loaded.batches.last().moves,
              QList<UndoMove>{moveOf(1000 + UndoJournal::kMaxBatches)});
    // Once it has ended, it is the oldest and goes first.
    recordBatch(busy, {moveOf(3000)});
    EXPECT_EQ(reader.load().batches.first().moves, QList<UndoMove>{moveOf(1002)});
}

TEST_F(UndoJournalTest, OnlyTheLastBatchIsReadToTakeItBack) {
    UndoJournal journal(folder(), FileOps::system());
    recordBatch(journal, {moveOf(1)});
    recordBatch(journal, {moveOf(2)});
    recordBatch(journal, {moveOf(3)});
    // The oldest batch's file has gone bad: neither recording nor taking back the last batch
    // reads it.
    const QString oldest = batchFiles().first();
    const QByteArray bad = test::readFile(oldest).replace(" 1 1001 ", " 9 1001 ");
    test::writeFile(oldest, bad);
    recordBatch(journal, {moveOf(4)});
    const UndoJournal::Loaded last = journal.load(1);
    EXPECT_TRUE(last.keptAside.isEmpty());
    ASSERT_EQ(last.batches.size(), 1);
    EXPECT_EQ(last.batches.first().moves, QList<UndoMove>{moveOf(4)});
    EXPECT_EQ(test::readFile(oldest), bad);
    // Reading the whole history finds it and sets it aside alone.
    const UndoJournal::Loaded all = journal.load();
    ASSERT_EQ(all.batches.size(), 3);
    EXPECT_EQ(all.batches.first().moves, QList<UndoMove>{moveOf(2)});
    EXPECT_EQ(test::readFile(all.keptAside), bad);
}

TEST_F(UndoJournalTest, TheSingleJournalOfEarlierVersionsIsStillTakenBack) {
    // As earlier versions wrote it: two windows' batches interleaved, a batch taken back in
    // part, and the lines of a batch whose beginning was dropped while its window still
    // recorded (they made the whole journal unreadable then).
    const QByteArray a = "1a2b", b = "3c4d", lost = "5e6f";
    QByteArray text = "VelmoraUndo 1\n";
    text += line("B " + a);
    text += line(moveText("M", a, moveOf(1)));
    text += line("B " + b);
    text += line(moveText("M", b, moveOf(2)));
    text += line(moveText("M", a, moveOf(3)));
    text += line(moveText("M", b, moveOf(4)));
    text += line("E " + a);
    text += line(moveText("M", lost, moveOf(5)));
    text += line(moveText("M", b, moveOf(6)));
    text += line("E " + b);
    text += line("W " + b + " 1");
    text += line("E " + lost);
    text += line("W 7a8b 0");
    UndoJournal journal(folder(), FileOps::system());
    test::writeFile(journal.filePath(), text);

    UndoJournal::Loaded loaded = journal.load();
    EXPECT_TRUE(loaded.keptAside.isEmpty());
    EXPECT_EQ(loaded.error, 0);
    ASSERT_EQ(loaded.batches.size(), 3);
    EXPECT_EQ(loaded.batches.at(0).moves, (QList<UndoMove>{moveOf(1), moveOf(3)}));
    EXPECT_EQ(loaded.batches.at(1).moves, QList<UndoMove>{moveOf(2)});
    EXPECT_EQ(loaded.batches.at(2).moves, QList<UndoMove>{moveOf(5)});
    // Read once: from now on each batch has a file of its own, and the history goes on.
    EXPECT_FALSE(QFile::exists(journal.filePath()));
    EXPECT_EQ(batchFiles().size(), 3);
    recordBatch(journal, {moveOf(7)});
    ASSERT_EQ(journal.withdraw(journal.load().batches.last().id, 0), 0);
    loaded = journal.load();
    ASSERT_EQ(loaded.batches.size(), 3);
    EXPECT_EQ(loaded.batches.last().moves, QList<UndoMove>{moveOf(5)});
    EXPECT_TRUE(damagedFiles().isEmpty());
}

TEST_F(UndoJournalTest, ADamagedJournalOfEarlierVersionsIsKeptAsideAndReported) {
    UndoJournal journal(folder(), FileOps::system());
    const QByteArray damaged = "VelmoraUndo 1\n" + line("B 1a2b") + "M 1a2b 1 2 3 #0000\n";
    test::writeFile(journal.filePath(), damaged);
    QString aside;
    ASSERT_EQ(journal.beginBatch(&aside), 0); // as the first move of a batch finds it
    ASSERT_EQ(journal.record(moveOf(1)), 0);
    ASSERT_EQ(journal.endBatch(), 0);
    ASSERT_FALSE(aside.isEmpty());
    EXPECT_EQ(test::readFile(aside), damaged);
    EXPECT_FALSE(QFile::exists(journal.filePath()));
    const UndoJournal::Loaded loaded = journal.load();
    EXPECT_TRUE(loaded.keptAside.isEmpty());
    ASSERT_EQ(loaded.batches.size(), 1);
    EXPECT_EQ(loaded.batches.first().moves, QList<UndoMove>{moveOf(1)});
}

struct StateChange {
    const char *what;
    void (*apply)(FileStat &st);
    bool still;
    bool done = true; // false: only the intent to move was recorded (the program was killed)
};

class MovedOn : public ::testing::TestWithParam<StateChange> {};

TEST_P(MovedOn, IsToldFromAFileStillAsMoved) {
    UndoMove move = moveOf(1);
    move.done = GetParam().done;
    FileStat now;
    now.exists = true;
    now.size = move.size;
    now.mtimeMs = move.mtimeMs;
    now.device = move.device;
    now.inode = move.inode;
    GetParam().apply(now);
    EXPECT_EQ(stillAsMoved(move, now), GetParam().still);
}

INSTANTIATE_TEST_SUITE_P(
    Changes, MovedOn,
    ::testing::Values(StateChange{"unchanged", [](FileStat &) {}, true},
                      StateChange{"gone", [](FileStat &st) { st = FileStat(); }, false},
                      StateChange{"rewritten", [](FileStat &st) { st.mtimeMs += 2000; }, false},
                      StateChange{"grown", [](FileStat &st) { st.size += 1; }, false},
                      StateChange{"replaced", [](FileStat &st) { st.inode += 1; }, false},
                      StateChange{"another disk", [](FileStat &st) { st.device += 1; }, false},
                      StateChange{"a folder now", [](FileStat &st) { st.isDir = true; }, false},
                      // Moved between disks by a copy before the kill: another inode.
                      StateChange{"copied and never recorded as done",
                                  [](FileStat &st) {
                                      st.device += 1;
                                      st.inode += 1;
                                  },
                                  true, false},
                      StateChange{"rewritten and never recorded as done",
                                  [](FileStat &st) { st.mtimeMs += 2000; }, false, false},
                      StateChange{"gone and never recorded as done",
                                  [](FileStat &st) { st = FileStat(); }, false, false}),
    [](const ::testing::TestParamInfo<StateChange> &paramInfo) {
        return QByteArray(paramInfo.param.what).replace(' ', '_').toStdString();
    });

TEST(UndoJournalPlace, FollowsXdgStateHome) {
    const QByteArray previous = qgetenv("XDG_STATE_HOME");
    const QByteArray home = qgetenv("HOME");
    qputenv("XDG_STATE_HOME", "/somewhere/state");
    EXPECT_EQ(StateFolders::fromXdg().state, QStringLiteral("/somewhere/state/velmora"));
    qputenv("XDG_STATE_HOME", "relative/state"); // not absolute: ignored
    qputenv("HOME", "/home/u");
    EXPECT_EQ(StateFolders::fromXdg().state, QStringLiteral("/home/u/.local/state/velmora"));
    qunsetenv("XDG_STATE_HOME");
    EXPECT_EQ(StateFolders::fromXdg().state, QStringLiteral("/home/u/.local/state/velmora"));
    qputenv("HOME", home);
    qputenv("XDG_STATE_HOME", previous);
}

// ---- taking a batch back ----

namespace {

struct RecordingView final : BatchView {
    int started = 0, ended = 0;
    QStringList reports;
    void batchStarted() override { ++started; }
    void batchEnded() override { ++ended; }
    void rowsLeft() override {}
    void keepPainting() override {}
    void report(const QString &text) override { reports << text; }
};

// Stops once `steps` files have been looked at.
struct StoppingProgress final : ProgressSink {
    int steps = INT_MAX;
    int taken = 0;
    void step() override { ++taken; }
    bool cancelled() const override { return taken > steps; }
};

struct UndoMovesTest : ::testing::Test {
    QTemporaryDir dir;
    FileListModel model{FileOps::system()};
    QItemSelectionModel selection{&model};
    RecordingView view;
    ScriptedAskers askers;
    UndoJournal journal{dir.path() + QStringLiteral("/state"), FileOps::system()};
    MoveBatch batch{model, selection, view};
    UndoMoves undo{model, selection, view};
    StoppingProgress progress;

    QString path(const QString &relative) const { return dir.path() + QLatin1Char('/') + relative; }
    // Lists the files (each holding its name) and selects them all.
    void listFiles(const QStringList &names) {
        AddFilesObserver quiet;
        QStringList paths;
        for (const QString &name : names)
            paths << test::writeFile(path(QStringLiteral("in/") + name), name.toUtf8());
        model.AddFiles(paths, false, quiet);
        selection.select(QItemSelection(model.index(0, 0), model.index(model.rowCount() - 1, 0)),
                         QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
    // Lists the files, selects them all and moves them into `to` with the journal on.
    void listAndMove(const QStringList &names, const QString &to,
                     FileOps &ops = FileOps::system()) {
        listFiles(names);
        QDir().mkpath(path(to));
        batch.moveTo(path(to), SameNamePolicy::Skip, askers, askers, ops, false, &journal);
    }
    QStringList selectedNames() const {
        QStringList names;
        for (int row = 0; row < model.rowCount(); ++row)
            if (selection.isRowSelected(row, QModelIndex()))
                names << model.entryAt(row)->fileName();
        return names;
    }
    QStringList files(const QString &relative) const {
        return QDir(path(relative)).entryList(QDir::Files, QDir::Name);
    }
    void clearList() {
        QList<TFileInfo *> entries;
        for (int row = 0; row < model.rowCount(); ++row)
            entries << model.entryAt(row);
        model.destroyEntries(entries);
    }
};

} // namespace

TEST_F(UndoMovesTest, BringsTheBatchBackSelectedAndSkipsFilesThatMovedOn) {
    listAndMove({QStringLiteral("a.jpg"), QStringLiteral("b.jpg"), QStringLiteral("c.jpg")},
                QStringLiteral("cats"));
    ASSERT_EQ(model.rowCount(), 0);
    // b.jpg has been edited since it was sorted.
    test::writeFile(path(QStringLiteral("cats/b.jpg")), "edited since");
    ASSERT_TRUE(undo.undoLast(journal, askers, FileOps::system(), progress));
    EXPECT_EQ(files(QStringLiteral("in")),
              (QStringList{QStringLiteral("a.jpg"), QStringLiteral("c.jpg")}));
    EXPECT_EQ(files(QStringLiteral("cats")), QStringList{QStringLiteral("b.jpg")});
    EXPECT_EQ(selectedNames(), (QStringList{QStringLiteral("a.jpg"), QStringLiteral("c.jpg")}));
    ASSERT_FALSE(view.reports.isEmpty());
    EXPECT_TRUE(view.reports.last().contains(QString::fromUtf8("移動後に変更または削除されていた")))
        << view.reports.last().toStdString();
    EXPECT_EQ(view.started, view.ended);
    EXPECT_TRUE(askers.asked.isEmpty());
    // The batch is taken back: nothing more to undo.
    EXPECT_FALSE(undo.undoLast(journal, askers, FileOps::system(), progress));
    EXPECT_EQ(view.reports.last(), QString::fromUtf8("元に戻せる移動はありません"));
}

TEST_F(UndoMovesTest, StoppedPartWayLeavesTheRestForTheNextUndo) {
    listAndMove({QStringLiteral("a.jpg"), QStringLiteral("b.jpg"), QStringLiteral("c.jpg")},
                QStringLiteral("cats"));
    progress.steps = 1; // the last file moved comes back, then the user stops
    ASSERT_TRUE(undo.undoLast(journal, askers, FileOps::system(), progress));
    EXPECT_EQ(files(QStringLiteral("in")), QStringList{QStringLiteral("c.jpg")});
    ASSERT_EQ(journal.load().batches.size(), 1);
    EXPECT_EQ(journal.load().batches.last().moves.size(), 2);
    progress = StoppingProgress();
    ASSERT_TRUE(undo.undoLast(journal, askers, FileOps::system(), progress));
    EXPECT_EQ(
        files(QStringLiteral("in")),
        (QStringList{QStringLiteral("a.jpg"), QStringLiteral("b.jpg"), QStringLiteral("c.jpg")}));
    EXPECT_TRUE(journal.load().batches.isEmpty());
}

TEST_F(UndoMovesTest, ATakenOldNameAsksAndCancelKeepsTheFileForLater) {
    listAndMove({QStringLiteral("a.jpg"), QStringLiteral("b.jpg")}, QStringLiteral("cats"));
    test::writeFile(path(QStringLiteral("in/b.jpg")), "a new b");
    askers.answers = {{false, SameNamePolicy::Cancel}}; // キャンセル
    ASSERT_TRUE(undo.undoLast(journal, askers, FileOps::system(), progress));
    EXPECT_EQ(askers.asked, QStringList{QStringLiteral("b.jpg")});
    EXPECT_EQ(test::readFile(path(QStringLiteral("in/b.jpg"))), QByteArray("a new b"));
    EXPECT_EQ(files(QStringLiteral("cats")),
              (QStringList{QStringLiteral("a.jpg"), QStringLiteral("b.jpg")}));
    EXPECT_EQ(journal.load().batches.last().moves.size(), 2);
    // Overwriting is the user's answer, never the policy's.
    askers.answers = {{true, INT_MIN}};
    ASSERT_TRUE(undo.undoLast(journal, askers, FileOps::system(), progress));
    EXPECT_EQ(test::readFile(path(QStringLiteral("in/b.jpg"))), QByteArray("b.jpg"));
    EXPECT_EQ(files(QStringLiteral("in")),
              (QStringList{QStringLiteral("a.jpg"), QStringLiteral("b.jpg")}));
}

// Answering 上書きしない (or すべて上書きしない) leaves the file where the batch put it, and in
// the journal: once its old name is free, the next undo brings it back.
TEST_F(UndoMovesTest, AFileKeptForATakenNameComesBackOnceTheNameIsFree) {
    struct Case {
        const char *label;
        ScriptedAskers::Answer answer;
    };
    for (const Case &c : {Case{"上書きしない", {false, INT_MIN}},
                          Case{"すべて上書きしない", {false, SameNamePolicy::Skip}}}) {
        SCOPED_TRACE(c.label);
        listAndMove({QStringLiteral("a.jpg"), QStringLiteral("b.jpg"), QStringLiteral("c.jpg")},
                    QStringLiteral("cats"));
        test::writeFile(path(QStringLiteral("in/b.jpg")), "a new b");
        askers.asked.clear();
        askers.answers = {c.answer};
        ASSERT_TRUE(undo.undoLast(journal, askers, FileOps::system(), progress));
        EXPECT_EQ(askers.asked, QStringList{QStringLiteral("b.jpg")});
        EXPECT_EQ(files(QStringLiteral("cats")), QStringList{QStringLiteral("b.jpg")});
        EXPECT_EQ(test::readFile(path(QStringLiteral("in/b.jpg"))), QByteArray("a new b"));
        ASSERT_FALSE(view.reports.isEmpty());
        EXPECT_TRUE(view.reports.last().contains(
            QString::fromUtf8("残りの 1 件はもう一度「元に戻す」で戻せます")))
            << view.reports.last().toStdString();

        ASSERT_TRUE(QFile::remove(path(QStringLiteral("in/b.jpg"))));
        ASSERT_TRUE(undo.undoLast(journal, askers, FileOps::system(), progress));
        EXPECT_EQ(files(QStringLiteral("cats")), QStringList());
        EXPECT_EQ(test::readFile(path(QStringLiteral("in/b.jpg"))), QByteArray("b.jpg"));
        EXPECT_EQ(selectedNames(), QStringList{QStringLiteral("b.jpg")});
        EXPECT_EQ(askers.asked.size(), 1);
        EXPECT_FALSE(undo.undoLast(journal, askers, FileOps::system(), progress));
        clearList();
    }
}

// ---- taking back deletes ----

namespace {

struct UndoDeletesTest : UndoMovesTest {
    test::ScopedConfigHome home; // $XDG_DATA_HOME/Trash is the home trash
    QString trash(const QString &relative) const {
        return home.dataHome() + QStringLiteral("/Trash/") + relative;
    }
    // Lists the files and deletes those named in `chosen`, answering すべてはい.
    void listAndDelete(const QStringList &names, const QStringList &chosen, bool toTrash,
                       FileOps &ops = FileOps::system()) {
        listFiles(names);
        selection.clearSelection();
        for (int row = 0; row < model.rowCount(); ++row)
            if (chosen.contains(model.entryAt(row)->fileName()))
                selection.select(model.index(row, 0),
                                 QItemSelectionModel::Select | QItemSelectionModel::Rows);
        askers.answers = {{true, DeleteState::YesToAll}};
        batch.deleteFiles(askers, askers, ops, toTrash, true, &journal);
    }
    QStringList trashed(const QString &folder) const {
        return QDir(trash(folder)).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    }
};

// The file system has no trash for the named files.
struct PartlyTrashlessOps final : FileOps {
    QSet<QString> noTrash;
    QString trashFolder(const Path &path) override {
        return noTrash.contains(path.text()) ? QString() : FileOps::trashFolder(path);
    }
};

} // namespace

TEST_F(UndoDeletesTest, FilesDeletedToTheTrashComeBackFromItSelected) {
    listAndDelete({QStringLiteral("a.jpg"), QStringLiteral("b.jpg"), QStringLiteral("c.jpg")},
                  {QStringLiteral("a.jpg"), QStringLiteral("b.jpg")}, true);
    ASSERT_EQ(files(QStringLiteral("in")), QStringList{QStringLiteral("c.jpg")});
    ASSERT_EQ(trashed(QStringLiteral("files")),
              (QStringList{QStringLiteral("a.jpg"), QStringLiteral("b.jpg")}));
    EXPECT_EQ(selectedNames(), QStringList{QStringLiteral("c.jpg")}); // the next one, as a move

    ASSERT_TRUE(undo.undoLast(journal, askers, FileOps::system(), progress));
    EXPECT_EQ(
        files(QStringLiteral("in")),
        (QStringList{QStringLiteral("a.jpg"), QStringLiteral("b.jpg"), QStringLiteral("c.jpg")}));
    EXPECT_EQ(test::readFile(path(QStringLiteral("in/a.jpg"))), QByteArray("a.jpg"));
    EXPECT_EQ(trashed(QStringLiteral("files")), QStringList());
    EXPECT_EQ(trashed(QStringLiteral("info")), QStringList()); // the records went with them
    EXPECT_EQ(selectedNames(), (QStringList{QStringLiteral("a.jpg"), QStringLiteral("b.jpg")}));
    EXPECT_EQ(view.reports.last(), QString::fromUtf8("2 件のファイルを元に戻しました"));
    EXPECT_EQ(askers.asked, QStringList{QStringLiteral("a.jpg")}); // the delete's one question
    EXPECT_FALSE(undo.undoLast(journal, askers, FileOps::system(), progress));
}

// What undo says about a delete batch, and what it leaves: a file deleted for good stays gone,
// said so; one whose trash refuses to give it back stays there with its record.
TEST_F(UndoDeletesTest, WhatCannotComeBackIsSaidAndLeftAsItIs) {
    const QString back = QString::fromUtf8("%1 件のファイルを元に戻しました");
    const QString gone = QString::fromUtf8("%1 件のファイルは完全に削除したため、元に戻せません");
    const QString failed = QString::fromUtf8("%1 件のファイルを元に戻せませんでした: ");
    struct Case {
        const char *label;
        bool toTrash;
        QStringList noTrash;  // files whose file system has none: gone for good
        QStringList refused;  // files the trash will not give back
        QStringList cameBack; // in list order
        QString said;
    };
    const QString twoSpaces = QStringLiteral("  ");
    for (const Case &c :
         {Case{"trash off", false, {}, {}, {}, gone.arg(2)},
          Case{"no trash for one",
               true,
               {QStringLiteral("a.jpg")},
               {},
               {QStringLiteral("b.jpg")},
               back.arg(1) + twoSpaces + gone.arg(1)},
          Case{"trash refuses",
               true,
               {},
               {QStringLiteral("b.jpg")},
               {QStringLiteral("a.jpg")},
               back.arg(1) + twoSpaces + failed.arg(1) + FileOps::errorText(EROFS)}}) {
        SCOPED_TRACE(c.label);
        PartlyTrashlessOps deleting;
        for (const QString &name : c.noTrash)
            deleting.noTrash << path(QStringLiteral("in/") + name);
        listAndDelete({QStringLiteral("a.jpg"), QStringLiteral("b.jpg")},
                      {QStringLiteral("a.jpg"), QStringLiteral("b.jpg")}, c.toTrash, deleting);
        ASSERT_EQ(files(QStringLiteral("in")), QStringList());
        test::RefusingOps undoing;
        for (const QString &name : c.refused)
            undoing.refused << trash(QStringLiteral("files/") + name);
        const int started = view.started;
        ASSERT_TRUE(undo.undoLast(journal, askers, undoing, progress));
        EXPECT_EQ(files(QStringLiteral("in")), c.cameBack);
        EXPECT_EQ(selectedNames(), c.cameBack);
        EXPECT_EQ(view.reports.last(), c.said);
        // Nothing of a batch of files gone for good is touched: no batch runs.
        EXPECT_EQ(view.started, started + (c.cameBack.isEmpty() ? 0 : 1));
        for (const QString &name : c.refused) {
            EXPECT_TRUE(QFileInfo::exists(trash(QStringLiteral("files/") + name)));
            EXPECT_TRUE(QFileInfo::exists(
                trash(QStringLiteral("info/") + name + QStringLiteral(".trashinfo"))));
        }
        // Said once: the next undo has nothing of it left.
        EXPECT_FALSE(undo.undoLast(journal, askers, FileOps::system(), progress));
        QDir(trash(QString())).removeRecursively();
        clearList();
    }
}

// ---- a move batch killed part-way ----

namespace {

// Where the kill strikes: at a file operation on b.jpg, the second of three files.
struct KillPoint {
    enum Op { Rename, Copy, Remove };
    enum When { Before, Halfway, After };
    const char *what;
    bool otherDisk; // the class is on another disk: moved by a copy, then the source deleted
    Op op;
    When when;
    const char *file = "b.jpg";
};

// The real file system, with "in" on a disk of its own when asked, and a process that is
// killed at one operation.
struct DyingOps final : FileOps {
    KillPoint kill;
    explicit DyingOps(KillPoint at) : kill(at) {}
    bool fromIn(const Path &path) const { return path.text().contains(QStringLiteral("/in/")); }
    bool struck(KillPoint::Op op, const Path &path) const {
        return kill.op == op && path.text().endsWith(QLatin1Char('/') + QLatin1String(kill.file));
    }
    static void die() { ::kill(::getpid(), SIGKILL); }
    Result<void> renameNoReplace(const Path &from, const Path &to) override {
        if (kill.otherDisk && fromIn(from))
            return failure(EXDEV);
        const bool at = struck(KillPoint::Rename, to);
        if (at && kill.when == KillPoint::Before)
            die();
        Result<void> done = FileOps::renameNoReplace(from, to);
        if (at)
            die();
        return done;
    }
    Result<void> rename(const Path &from, const Path &to) override {
        return kill.otherDisk && fromIn(from) ? failure(EXDEV) : FileOps::rename(from, to);
    }
    Result<void> copyFile(const Path &from, const Path &to) override {
        if (struck(KillPoint::Copy, from)) {
            if (kill.when == KillPoint::Halfway) {
                const QByteArray bytes = test::readFile(from.text());
                test::writeFile(to.text(), bytes.left(bytes.size() / 2));
            }
            if (kill.when != KillPoint::After)
                die();
        }
        Result<void> done = FileOps::copyFile(from, to);
        if (struck(KillPoint::Copy, from))
            die();
        return done;
    }
    Result<void> removeFile(const Path &path) override {
        const bool at = struck(KillPoint::Remove, path);
        if (at && kill.when == KillPoint::Before)
            die();
        Result<void> done = FileOps::removeFile(path);
        if (at)
            die();
        return done;
    }
};

class KilledBatch : public UndoMovesTest, public ::testing::WithParamInterface<KillPoint> {};

} // namespace

TEST_P(KilledBatch, EveryFileItMovedIsTakenBackAfterARestart) {
    const QStringList names = {QStringLiteral("a.jpg"), QStringLiteral("b.jpg"),
                               QStringLiteral("c.jpg")};
    listFiles(names);
    QDir().mkpath(path(QStringLiteral("cats")));
    ASSERT_EQ(inChildProcess([this] {
                  DyingOps ops(GetParam());
                  batch.moveTo(path(QStringLiteral("cats")), SameNamePolicy::Skip, askers, askers,
                               ops, false, &journal);
                  return 3; // never killed
              }),
              128 + SIGKILL);

    UndoJournal restarted(dir.path() + QStringLiteral("/state"), FileOps::system());
    ASSERT_TRUE(undo.undoLast(restarted, askers, FileOps::system(), progress));
    EXPECT_EQ(files(QStringLiteral("in")), names);
    for (const QString &name : names)
        EXPECT_EQ(test::readFile(path(QStringLiteral("in/") + name)), name.toUtf8());
    EXPECT_EQ(files(QStringLiteral("cats")), QStringList());
    EXPECT_TRUE(askers.asked.isEmpty());
    EXPECT_EQ(undo.undoLast(restarted, askers, FileOps::system(), progress), false);
    // A copy left half made by the killed process goes with the next move into its folder.
    removeStaleMoveCopies(path(QStringLiteral("cats")), FileOps::system());
    EXPECT_EQ(QDir(path(QStringLiteral("cats"))).entryList(QDir::Files | QDir::Hidden),
              QStringList());
}

INSTANTIATE_TEST_SUITE_P(
    Steps, KilledBatch,
    ::testing::Values(
        KillPoint{"before_a_rename", false, KillPoint::Rename, KillPoint::Before},
        KillPoint{"after_a_rename", false, KillPoint::Rename, KillPoint::After},
        KillPoint{"after_the_last_rename", false, KillPoint::Rename, KillPoint::After, "c.jpg"},
        KillPoint{"before_a_copy", true, KillPoint::Copy, KillPoint::Before},
        KillPoint{"halfway_through_a_copy", true, KillPoint::Copy, KillPoint::Halfway},
        KillPoint{"after_a_copy", true, KillPoint::Copy, KillPoint::After},
        KillPoint{"after_the_copy_took_its_name", true, KillPoint::Rename, KillPoint::After},
        KillPoint{"before_the_source_was_deleted", true, KillPoint::Remove, KillPoint::Before},
        KillPoint{"after_the_source_was_deleted", true, KillPoint::Remove, KillPoint::After}),
    [](const ::testing::TestParamInfo<KillPoint> &paramInfo) {
        return std::string(paramInfo.param.what);
    });

TEST_F(UndoMovesTest, CopiesLeftByADeadProcessGoBeforeTheNextMoveIntoTheFolder) {
    const pid_t dead = test::exitedProcessId();
    ASSERT_GT(dead, 0);
    const QString left = test::writeFile(
        path(QStringLiteral("cats/.velmora-move-%1-7.tmp").arg(dead)), "half a picture");
    const QString running = test::writeFile(
        path(QStringLiteral("cats/.velmora-move-%1-7.tmp").arg(::getppid())), "being copied");
    listAndMove({QStringLiteral("a.jpg")}, QStringLiteral("cats"));
    EXPECT_FALSE(QFile::exists(left));
    EXPECT_TRUE(QFile::exists(running));
    EXPECT_EQ(files(QStringLiteral("cats")), QStringList{QStringLiteral("a.jpg")});
}
