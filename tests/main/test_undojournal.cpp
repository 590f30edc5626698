// The undo journal and taking a move batch back, without a window: the journal's file in a
// temporary folder, a list model with its selection, scripted answers.
#include "core/progress.h"
#include "main/fileinfo.h"
#include "main/filelistmodel.h"
#include "main/movebatch.h"
#include "main/undojournal.h"
#include "main/undomoves.h"
#include "platform/filename.h"
#include "platform/fileops.h"
#include "tests/support/scriptedaskers.h"
#include "tests/support/testsupport.h"

#include <QDir>
#include <QFile>
#include <QItemSelectionModel>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <climits>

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

struct UndoJournalTest : ::testing::Test {
    QTemporaryDir dir;
    QString folder() const { return dir.path() + QStringLiteral("/state/velmora"); }
    QStringList damagedFiles() const {
        return QDir(folder()).entryList({QStringLiteral("undo.journal.damaged-*")}, QDir::Files);
    }
};

} // namespace

TEST_F(UndoJournalTest, ReadsBackWhatABatchRecorded) {
    const QString odd = decodeFileName(QByteArray("/in/\x95\x5c #%.jpg")); // CP932 表, a blank
    const QList<UndoMove> moves = {{odd, QStringLiteral("/out/表 #%.jpg"), 12, 345, 1, 2},
                                   moveOf(2)};
    {
        UndoJournal journal(folder());
        EXPECT_TRUE(journal.load().batches.isEmpty()); // nothing yet, nothing made
        EXPECT_FALSE(QFile::exists(journal.filePath()));
        recordBatch(journal, moves);
    }
    UndoJournal reopened(folder()); // as after a restart
    const UndoJournal::Loaded loaded = reopened.load();
    ASSERT_EQ(loaded.batches.size(), 1);
    EXPECT_EQ(loaded.batches.first().moves, moves);
    EXPECT_TRUE(loaded.keptAside.isEmpty());
    EXPECT_EQ(loaded.error, 0);
}

TEST_F(UndoJournalTest, KeepsTheLastHundredBatches) {
    UndoJournal journal(folder());
    for (int n = 0; n < UndoJournal::kMaxBatches + 5; ++n)
        recordBatch(journal, {moveOf(n)});
    const UndoJournal::Loaded loaded = journal.load();
    ASSERT_EQ(loaded.batches.size(), UndoJournal::kMaxBatches);
    EXPECT_EQ(loaded.batches.first().moves, QList<UndoMove>{moveOf(5)});
    EXPECT_EQ(loaded.batches.last().moves, QList<UndoMove>{moveOf(UndoJournal::kMaxBatches + 4)});
    // The file itself does not grow beyond them.
    const QByteArray text = test::readFile(journal.filePath());
    EXPECT_LE(text.count("\nB "), UndoJournal::kMaxBatches);
}

TEST_F(UndoJournalTest, WithdrawnMovesAreNotOfferedAgain) {
    UndoJournal journal(folder());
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

TEST_F(UndoJournalTest, ABatchCutShortByACrashIsKeptAndATornLineDropped) {
    UndoJournal journal(folder());
    recordBatch(journal, {moveOf(1)});
    ASSERT_EQ(journal.beginBatch(), 0);
    ASSERT_EQ(journal.record(moveOf(2)), 0);
    // The crash: no end record, and half a line that never reached the disk whole.
    {
        QFile file(journal.filePath());
        ASSERT_TRUE(file.open(QIODevice::Append));
        file.write("M 1234 5 6");
    }
    UndoJournal afterRestart(folder());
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
        UndoJournal journal(folder());
        recordBatch(journal, {moveOf(1), moveOf(2)});
        damaged = GetParam().apply(test::readFile(journal.filePath()));
        test::writeFile(journal.filePath(), damaged);
    }
    UndoJournal journal(folder());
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
    ::testing::Values(Damage{"a changed digit",
                             [](QByteArray t) { return t.replace(" 2 1002 ", " 3 1002 "); }},
                      Damage{"another program's file",
                             [](QByteArray) { return QByteArray("<html>\nnot a journal\n"); }},
                      Damage{"a lost line",
                             [](QByteArray t) {
                                 const qsizetype b = t.indexOf("\nB ") + 1;
                                 return t.remove(b, t.indexOf('\n', b) + 1 - b);
                             }},
                      Damage{"an unknown record", [](QByteArray t) { return t + "Z 1 #0000\n"; }}),
    [](const ::testing::TestParamInfo<Damage> &info) {
        QByteArray name = info.param.what;
        return name.replace(' ', '_').replace('\'', '_').toStdString();
    });

struct StateChange {
    const char *what;
    void (*apply)(FileStat &st);
    bool still;
};

class MovedOn : public ::testing::TestWithParam<StateChange> {};

TEST_P(MovedOn, IsToldFromAFileStillAsMoved) {
    const UndoMove move = moveOf(1);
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
                      StateChange{"a folder now", [](FileStat &st) { st.isDir = true; }, false}),
    [](const ::testing::TestParamInfo<StateChange> &info) {
        return QByteArray(info.param.what).replace(' ', '_').toStdString();
    });

TEST(UndoJournalPlace, FollowsXdgStateHome) {
    const QByteArray previous = qgetenv("XDG_STATE_HOME");
    const QByteArray home = qgetenv("HOME");
    qputenv("XDG_STATE_HOME", "/somewhere/state");
    EXPECT_EQ(UndoJournal::defaultFolder(), QStringLiteral("/somewhere/state/velmora"));
    qputenv("XDG_STATE_HOME", "relative/state"); // not absolute: ignored
    qputenv("HOME", "/home/u");
    EXPECT_EQ(UndoJournal::defaultFolder(), QStringLiteral("/home/u/.local/state/velmora"));
    qunsetenv("XDG_STATE_HOME");
    EXPECT_EQ(UndoJournal::defaultFolder(), QStringLiteral("/home/u/.local/state/velmora"));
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
    FileListModel model;
    QItemSelectionModel selection{&model};
    RecordingView view;
    ScriptedAskers askers;
    UndoJournal journal{dir.path() + QStringLiteral("/state")};
    MoveBatch batch{model, selection, view};
    UndoMoves undo{model, selection, view};
    StoppingProgress progress;

    QString path(const QString &relative) const { return dir.path() + QLatin1Char('/') + relative; }
    // Lists the files, selects them all and moves them into `to` with the journal on.
    void listAndMove(const QStringList &names, const QString &to) {
        AddFilesObserver quiet;
        QStringList paths;
        for (const QString &name : names)
            paths << test::writeFile(path(QStringLiteral("in/") + name), name.toUtf8());
        model.AddFiles(paths, false, quiet);
        selection.select(QItemSelection(model.index(0, 0), model.index(model.rowCount() - 1, 0)),
                         QItemSelectionModel::Select | QItemSelectionModel::Rows);
        QDir().mkpath(path(to));
        batch.moveTo(path(to), SameNameSkip, askers, askers, FileOps::system(), false, &journal);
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
    askers.answers = {{false, SameNameCancel}}; // キャンセル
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
