// The move and delete batch without a window: a list model, its selection, scripted answers
// and the file operations as the seam.
#include "main/fileinfo.h"
#include "main/filelistmodel.h"
#include "main/movebatch.h"
#include "main/movefile.h"
#include "platform/filename.h"
#include "platform/fileops.h"
#include "tests/support/refusingops.h"
#include "tests/support/scriptedaskers.h"
#include "tests/support/testsupport.h"

#include <QDir>
#include <QFileInfo>
#include <QItemSelectionModel>
#include <QSet>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cerrno>
#include <climits>
#include <deque>
#include <functional>

using namespace velmora;
using velmora::test::RefusingOps;
using velmora::test::ScriptedAskers;

namespace {

// What the batch told the window.
struct RecordingView final : BatchView {
    // The tests expect batchStarted and batchEnded once per batch, and rowsLeft at least once when
    // rows are removed.
    int started = 0, ended = 0, rowsLeftCalls = 0;
    QStringList reports;
    void batchStarted() override { ++started; }
    void batchEnded() override { ++ended; }
    void rowsLeft() override { ++rowsLeftCalls; }
    void keepPainting() override {}
    void report(const QString &text) override { reports << text; }
};

// The model lists files through FileOps::system(), while each batch call is handed RefusingOps.
// That refuses the paths in ops.refused, which the tests expect to be reported with EROFS.
struct MoveBatchTest : ::testing::Test {
    QTemporaryDir dir;
    FileListModel model{FileOps::system()};
    QItemSelectionModel selection{&model};
    RecordingView view;
    ScriptedAskers askers;
    RefusingOps ops;
    // Declared after model, selection and view because it takes them in its constructor, and
    // members are built in declaration order.
    MoveBatch batch{model, selection, view};

    QString path(const QString &relative) const { return dir.path() + QLatin1Char('/') + relative; }
    QString folder(const QString &relative) const {
        QDir().mkpath(path(relative));
        return path(relative);
    }
    // Lists the files (each holding its own name) in this order.
    void list(const QStringList &names) {
        AddFilesObserver quiet;
        QStringList paths;
        for (const QString &name : names)
            paths << test::writeFile(path(QStringLiteral("in/") + name), name.toUtf8());
        model.AddFiles(paths, false, quiet);
    }
    void select(const QList<int> &rows) {
        selection.clearSelection();
        // Rows selects the whole row, so isRowSelected below sees it.
        for (int row : rows)
            selection.select(model.index(row, 0),
                             QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
    QStringList listedNames() const {
        QStringList names;
        for (int row = 0; row < model.rowCount(); ++row)
            names << model.entryAt(row)->fileName();
        return names;
    }
    QStringList selectedNames() const {
        QStringList names;
        for (int row = 0; row < model.rowCount(); ++row)
            if (selection.isRowSelected(row, QModelIndex()))
                names << model.entryAt(row)->fileName();
        return names;
    }
    QStringList files(const QString &relative) const {
        // Files only, sorted by name, so the comparisons do not depend on directory order.
        return QDir(path(relative)).entryList(QDir::Files, QDir::Name);
    }
};

} // namespace

// Rows 0 and 2 move into the empty folder with no question asked; b.png stays listed but
// unselected.
TEST_F(MoveBatchTest, MovesTheSelectedFilesAndTheirRowsLeave) {
    const QString cats = folder(QStringLiteral("cats"));
    list({QStringLiteral("a.png"), QStringLiteral("b.png"), QStringLiteral("c.png")});
    select({0, 2});
    batch.moveTo(cats, SameNamePolicy::Ask, askers, askers, ops);
    EXPECT_EQ(listedNames(), QStringList{QStringLiteral("b.png")});
    EXPECT_TRUE(selectedNames().isEmpty());
    EXPECT_EQ(files(QStringLiteral("cats")),
              (QStringList{QStringLiteral("a.png"), QStringLiteral("c.png")}));
    EXPECT_TRUE(askers.asked.isEmpty());
    EXPECT_EQ(view.started, 1);
    EXPECT_EQ(view.ended, 1);
    EXPECT_GE(view.rowsLeftCalls, 1);
    EXPECT_TRUE(view.reports.isEmpty());
}

// Before each question the files already moved have left the list and the rows handled are
// unselected; the rest stays selected.
TEST_F(MoveBatchTest, AQuestionComesAfterTheHandledRowsLeft) {
    const QString cats = folder(QStringLiteral("cats"));
    // b.png already exists in the target with "old" in it, so a.png moves first and the question
    // comes at b.png.
    test::writeFile(path(QStringLiteral("cats/b.png")), "old");
    list({QStringLiteral("a.png"), QStringLiteral("b.png"), QStringLiteral("c.png")});
    select({0, 1, 2});
    QStringList listedAtQuestion, selectedAtQuestion;
    // Snapshots the list and selection at the moment of the question: a.png has already left,
    // b.png is unselected, and c.png is still selected.
    askers.onAsk = [&] {
        listedAtQuestion = listedNames();
        selectedAtQuestion = selectedNames();
    };
    // Overwrite this one without changing the policy; the final check sees b.png's own content in
    // the target.
    askers.answers = {{true, INT_MIN}}; // overwrite
    batch.moveTo(cats, SameNamePolicy::Ask, askers, askers, ops);
    EXPECT_EQ(askers.asked, QStringList{QStringLiteral("b.png")});
    EXPECT_EQ(listedAtQuestion, (QStringList{QStringLiteral("b.png"), QStringLiteral("c.png")}));
    EXPECT_EQ(selectedAtQuestion, QStringList{QStringLiteral("c.png")});
    EXPECT_TRUE(listedNames().isEmpty());
    EXPECT_EQ(test::readFile(path(QStringLiteral("cats/b.png"))), "b.png");
}

// The same-name answers: a table of the answer to the first of two taken names.
struct AnswerCase {
    const char *label;
    bool result;
    int newAction;      // what the answer sets for the rest of the batch (INT_MIN: nothing)
    int questions;      // how many questions the batch asks
    QStringList listed; // what stays listed
    QStringList selected;
};

class MoveBatchAnswers : public MoveBatchTest, public ::testing::WithParamInterface<AnswerCase> {};

TEST_P(MoveBatchAnswers, AnAnswerHoldsForTheRestOfTheBatch) {
    const AnswerCase &c = GetParam();
    const QString cats = folder(QStringLiteral("cats"));
    test::writeFile(path(QStringLiteral("cats/a.png")), "old");
    test::writeFile(path(QStringLiteral("cats/b.png")), "old");
    list({QStringLiteral("a.png"), QStringLiteral("b.png")});
    select({0, 1});
    // The second answer, skip, is used only if the batch asks again.
    askers.answers = {{c.result, c.newAction}, {false, INT_MIN}};
    batch.moveTo(cats, SameNamePolicy::Ask, askers, askers, ops);
    EXPECT_EQ(askers.asked.size(), c.questions);
    EXPECT_EQ(listedNames(), c.listed);
    EXPECT_EQ(selectedNames(), c.selected);
    EXPECT_EQ(view.ended, 1);
}

// "skip" asks twice and moves nothing. "skip all" and "overwrite all" ask once and then act alone.
// "cancel" asks once and stops, leaving b.png, which was not reached, selected.
INSTANTIATE_TEST_SUITE_P(
    Answers, MoveBatchAnswers,
    ::testing::Values(
        AnswerCase{
            "skip", false, INT_MIN, 2, {QStringLiteral("a.png"), QStringLiteral("b.png")}, {}},
        AnswerCase{"skip all", false, 0, 1, {QStringLiteral("a.png"), QStringLiteral("b.png")}, {}},
        AnswerCase{"overwrite all", true, 3, 1, {}, {}},
        AnswerCase{"cancel",
                   false,
                   -1,
                   1,
                   {QStringLiteral("a.png"), QStringLiteral("b.png")},
                   {QStringLiteral("b.png")}}),
    [](const ::testing::TestParamInfo<AnswerCase> &paramInfo) {
        // Spaces become underscores because gtest only takes letters, digits and underscores in
        // test names.
        return QString::fromLatin1(paramInfo.param.label)
            .replace(QLatin1Char(' '), QLatin1Char('_'))
            .toStdString();
    });

TEST_F(MoveBatchTest, RefusedFilesStayListedAndAreCountedWithTheFirstReason) {
    const QString cats = folder(QStringLiteral("cats"));
    list({QStringLiteral("a.png"), QStringLiteral("b.png"), QStringLiteral("c.png")});
    // a.png and c.png are refused and stay listed and selected, while b.png moves. One report
    // gives the count of 2 and the first reason.
    ops.refused = {path(QStringLiteral("in/a.png")), path(QStringLiteral("in/c.png"))};
    select({0, 1, 2});
    batch.moveTo(cats, SameNamePolicy::Ask, askers, askers, ops);
    EXPECT_EQ(listedNames(), (QStringList{QStringLiteral("a.png"), QStringLiteral("c.png")}));
    EXPECT_EQ(selectedNames(), (QStringList{QStringLiteral("a.png"), QStringLiteral("c.png")}));
    EXPECT_EQ(selection.currentIndex().row(), 0); // the first of them is previewed
    EXPECT_EQ(files(QStringLiteral("cats")), QStringList{QStringLiteral("b.png")});
    ASSERT_EQ(view.reports.size(), 1);
    EXPECT_EQ(view.reports.first(), QString::fromUtf8("2 件のファイルを移動できませんでした: ") +
                                        FileOps::errorText(EROFS));
}

TEST_F(MoveBatchTest, DeletingWithYesToAllAsksOnceAndRefusalsAreReported) {
    list({QStringLiteral("1.png"), QStringLiteral("2.png"), QStringLiteral("3.png")});
    ops.refused = {path(QStringLiteral("in/3.png"))};
    select({0, 1, 2});
    // Yes-to-all on the first question covers all three files. 3.png is refused, so it stays
    // listed and selected, and the report counts 1.
    askers.answers = {{true, 1}};
    batch.deleteFiles(askers, askers, ops);
    EXPECT_EQ(askers.asked, QStringList{QStringLiteral("1.png")});
    EXPECT_EQ(listedNames(), QStringList{QStringLiteral("3.png")});
    EXPECT_EQ(selectedNames(), QStringList{QStringLiteral("3.png")});
    EXPECT_EQ(files(QStringLiteral("in")), QStringList{QStringLiteral("3.png")});
    ASSERT_EQ(view.reports.size(), 1);
    EXPECT_EQ(view.reports.first(), QString::fromUtf8("1 件のファイルを削除できませんでした: ") +
                                        FileOps::errorText(EROFS));
}

TEST_F(MoveBatchTest, CancellingADeleteKeepsTheRestSelected) {
    list({QStringLiteral("1.png"), QStringLiteral("2.png"), QStringLiteral("3.png")});
    select({0, 1, 2});
    // 1.png is deleted on yes. Cancel at 2.png keeps it listed but unselected. 3.png, never
    // reached, stays selected, and cancelling reports nothing.
    askers.answers = {{true, INT_MIN}, {false, -1}};
    batch.deleteFiles(askers, askers, ops);
    EXPECT_EQ(askers.asked, (QStringList{QStringLiteral("1.png"), QStringLiteral("2.png")}));
    EXPECT_EQ(listedNames(), (QStringList{QStringLiteral("2.png"), QStringLiteral("3.png")}));
    EXPECT_EQ(selectedNames(), QStringList{QStringLiteral("3.png")});
    EXPECT_TRUE(view.reports.isEmpty());
    EXPECT_EQ(view.started, 1);
    EXPECT_EQ(view.ended, 1);
}
