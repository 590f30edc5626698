/*
 * Exercises FileListController on its own, built from a bare QTreeView, MainSettings and a
 * TestEnvironment. Results are read back through the controller's model, the view's selection
 * model, the status labels and the controller's signals. The tests cover ordering on add,
 * collecting and removing the selection, and nested batches that hold back drops and closing until
 * the last end. They also cover sort type validation, which row ends up selected after a fill or a
 * navigation key, and the stem the rename editor selects. Files are real empty files in a
 * temporary folder, created before they are added.
 */
#include "main/filelistcontroller.h"

#include "core/mainsettings.h"
#include "main/fileinfo.h"
#include "main/filelistmodel.h"
#include "main/filenamedelegate.h"
#include "main/statuspaneltext.h"
#include "tests/support/testenvironment.h"
#include "tests/support/testsupport.h"

#include <QFile>
#include <QItemSelectionModel>
#include <QLabel>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>
#include <gtest/gtest.h>

using namespace velmora;

namespace {

// A file list on its own: a view, its controller, and the two status panels.
class FileListControllerTest : public ::testing::Test {
protected:
    // Holds the test files; the folder and its contents go when the fixture is destroyed.
    QTemporaryDir dir;
    MainSettings settings;
    QTreeView view;
    QLabel panel0, panel1;
    // Declared after panel1 because it wraps that label and must not outlive it.
    StatusPanelText panel1Text{&panel1};
    test::TestEnvironment environment;
    // Declared last so that the view, settings, panels and environment it is given are constructed
    // before it and destroyed after it.
    FileListController files{&view, settings, environment, nullptr};

    void SetUp() override {
        view.setSelectionMode(QAbstractItemView::ExtendedSelection); // as the window's list
        // The panels are handed over after construction, so messages the controller writes while
        // being built are not expected here.
        files.setStatusPanels(&panel0, &panel1Text);
    }
    // Opening for write creates an empty file; the path is returned whether or not the open
    // succeeded.
    QString file(const QString &name) {
        const QString path = dir.filePath(name);
        QFile(path).open(QIODevice::WriteOnly);
        return path;
    }
    // Takes the text after the last '/', so only file names are compared, in row order.
    QStringList listed() const {
        QStringList names;
        for (int row = 0; row < files.model()->rowCount(); ++row)
            names << files.model()->entryAt(row)->FullPath.section(QLatin1Char('/'), -1);
        return names;
    }
    // Counts a row only when it is selected as a whole row under the root.
    QList<int> selectedRows() const {
        QList<int> rows;
        for (int row = 0; row < files.model()->rowCount(); ++row)
            if (view.selectionModel()->isRowSelected(row, QModelIndex()))
                rows << row;
        return rows;
    }
    // Four files, a.jpg to d.jpg, listed.
    void listFour() {
        files.AddFiles({file(QStringLiteral("a.jpg")), file(QStringLiteral("b.jpg")),
                        file(QStringLiteral("c.jpg")), file(QStringLiteral("d.jpg"))});
    }
};

// b is given before a but the list shows a then b, so the order comes from the model, not from the
// order of the paths passed.
TEST_F(FileListControllerTest, GivesTheViewItsModelAndCountsTheFiles) {
    EXPECT_EQ(view.model(), files.model());
    files.AddFiles({file(QStringLiteral("b.jpg")), file(QStringLiteral("a.jpg"))});
    EXPECT_EQ(listed(), (QStringList{QStringLiteral("a.jpg"), QStringLiteral("b.jpg")}));
    EXPECT_EQ(panel0.text(), QStringLiteral("2 file(s)")); // as the scan left it
}

// Added as c, a, b but collected as a, b, c, the display order. selectedEntries leaves the
// selection in place, whereas CollectSelectedFiles returns the count, fills the entries too and
// clears the selection.
TEST_F(FileListControllerTest, CollectsTheSelectionInDisplayOrderAndDeselects) {
    files.AddFiles({file(QStringLiteral("c.jpg")), file(QStringLiteral("a.jpg")),
                    file(QStringLiteral("b.jpg"))});
    files.selectAll();
    EXPECT_EQ(files.selectedEntries().size(), 3); // left selected
    QStringList paths;
    QList<TFileInfo *> entries;
    EXPECT_EQ(files.CollectSelectedFiles(paths, &entries), 3);
    EXPECT_EQ(paths, (QStringList{dir.filePath(QStringLiteral("a.jpg")),
                                  dir.filePath(QStringLiteral("b.jpg")),
                                  dir.filePath(QStringLiteral("c.jpg"))}));
    EXPECT_EQ(entries.size(), 3);
    EXPECT_FALSE(view.selectionModel()->hasSelection());
}

// Row 0 is a.jpg after sorting; removing it drops only the row, and the file itself stays on disk.
TEST_F(FileListControllerTest, RemovingTheSelectionLeavesTheFilesOnDisk) {
    const QString a = file(QStringLiteral("a.jpg"));
    files.AddFiles({a, file(QStringLiteral("b.jpg"))});
    view.selectionModel()->select(files.model()->index(0, 0),
                                  QItemSelectionModel::Select | QItemSelectionModel::Rows);
    files.removeSelected();
    EXPECT_EQ(listed(), QStringList{QStringLiteral("b.jpg")});
    EXPECT_TRUE(QFile::exists(a));
    EXPECT_EQ(panel0.text(), QStringLiteral("1file(s)"));
}

// Batches nest: the commands go at the first begin and come back at the last end.
TEST_F(FileListControllerTest, NestedBatchesDisableTheCommandsOnce) {
    QSignalSpy controls(&files, &FileListController::controlsChanged);
    files.beginBatch();
    files.beginBatch();
    EXPECT_TRUE(files.batchRunning());
    files.endBatch();
    EXPECT_TRUE(files.batchRunning());
    files.endBatch();
    EXPECT_FALSE(files.batchRunning());
    // Four calls give only two emissions: false at the outermost begin and true at the outermost
    // end.
    ASSERT_EQ(controls.size(), 2);
    EXPECT_FALSE(controls.at(0).at(0).toBool());
    EXPECT_TRUE(controls.at(1).at(0).toBool());
}

// The drop is held while the batch runs, so the model stays empty until endBatch lists the file.
TEST_F(FileListControllerTest, FilesDroppedDuringABatchComeInAtItsEnd) {
    const QString a = file(QStringLiteral("a.jpg"));
    files.beginBatch();
    files.dropFiles({a});
    EXPECT_EQ(files.model()->rowCount(), 0);
    files.endBatch();
    EXPECT_EQ(listed(), QStringList{QStringLiteral("a.jpg")});
    EXPECT_FALSE(files.batchRunning());
}

// The request is kept during the batch and emitted once when it ends.
TEST_F(FileListControllerTest, ClosingDuringABatchIsAskedForAtItsEnd) {
    QSignalSpy close(&files, &FileListController::closeRequested);
    files.beginBatch();
    files.closeAfterBatch();
    EXPECT_EQ(close.size(), 0);
    files.endBatch();
    EXPECT_EQ(close.size(), 1);
}

struct SortCase {
    int given;
    int shown; // the type in force
};

class FileListSorting : public FileListControllerTest,
                        public ::testing::WithParamInterface<SortCase> {};

// One emission per call. Values outside the known types, such as 7 or -1, are replaced by
// settings::SortType.fallback both in the signal and in the stored setting.
TEST_P(FileListSorting, ShowsTheTypeInForce) {
    const SortCase &c = GetParam();
    QSignalSpy shown(&files, &FileListController::sortTypeShown);
    files.setSortType(c.given);
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown.at(0).at(0).toInt(), c.shown);
    EXPECT_EQ(int(settings.SortType), c.shown);
}

INSTANTIATE_TEST_SUITE_P(Types, FileListSorting,
                         ::testing::Values(SortCase{SortByName, SortByName},
                                           SortCase{SortBySize, SortBySize},
                                           SortCase{SortByDate, SortByDate},
                                           SortCase{SortByFolder, SortByFolder},
                                           SortCase{7, settings::SortType.fallback},
                                           SortCase{-1, settings::SortType.fallback}));

// ---- filling the list selects its first row ----

struct FillCase {
    const char *what;
    // Index in the list of b.jpg and d.jpg present before the second add.
    int selectedBefore; // -1: none
    bool inBatch;       // added by a batch that runs around the scan (a tool's)
    QList<int> selected;
    int current;
};

class FileListFilling : public FileListControllerTest,
                        public ::testing::WithParamInterface<FillCase> {};

// The list starts as b, d; the second add brings a and c, so it ends as a, b, c, d.
TEST_P(FileListFilling, SelectsTheFirstRowWhenNothingWasSelected) {
    const FillCase &c = GetParam();
    files.AddFiles({file(QStringLiteral("b.jpg")), file(QStringLiteral("d.jpg"))});
    // Clears the first-row selection that the first fill made, so each case starts from its own
    // selection.
    view.selectionModel()->clear();
    if (c.selectedBefore >= 0)
        view.selectionModel()->setCurrentIndex(files.model()->index(c.selectedBefore, 0),
                                               QItemSelectionModel::ClearAndSelect |
                                                   QItemSelectionModel::Rows);
    QSignalSpy moved(&files, &FileListController::selectionMoved);
    if (c.inBatch)
        files.beginBatch();
    files.AddFiles({file(QStringLiteral("a.jpg")), file(QStringLiteral("c.jpg"))});
    if (c.inBatch)
        files.endBatch();
    EXPECT_EQ(selectedRows(), c.selected);
    EXPECT_EQ(view.currentIndex().row(), c.current);
    // Only when the fill itself chose a row must selectionMoved have fired; a kept selection need
    // not move.
    if (!c.selected.isEmpty() && c.selectedBefore < 0) {
        EXPECT_GE(moved.size(), 1); // and so previewed
    }
}

// The list a.jpg b.jpg c.jpg d.jpg after the add.
INSTANTIATE_TEST_SUITE_P(
    Table, FileListFilling,
    ::testing::Values(FillCase{"nothing selected", -1, false, {0}, 0},
                      FillCase{"a row selected", 1, false, {3}, 3}, // d.jpg stays selected
                      FillCase{"a batch's own add", -1, true, {}, -1}),
    [](const ::testing::TestParamInfo<FillCase> &paramInfo) {
        // Names the cases by index, since the labels hold spaces that a test name cannot take.
        return std::to_string(paramInfo.index);
    });

// Sorted as a, b, the first row is selected and current without any selection made by the test.
TEST_F(FileListControllerTest, AFreshListStartsWithItsFirstRowSelected) {
    files.AddFiles({file(QStringLiteral("b.jpg")), file(QStringLiteral("a.jpg"))});
    EXPECT_EQ(selectedRows(), QList<int>{0});
    EXPECT_EQ(view.currentIndex().row(), 0);
}

// ---- the navigation keys select the row they land on ----

struct NavigationCase {
    const char *what;
    int current; // the current row before the key, not selected unless listed
    QList<int> selectedBefore;
    int key;
    Qt::KeyboardModifiers modifiers;
    QList<int> selected; // after the key
    int currentAfter;
};

class FileListNavigation : public FileListControllerTest,
                           public ::testing::WithParamInterface<NavigationCase> {};

TEST_P(FileListNavigation, SelectsTheRowReached) {
    const NavigationCase &c = GetParam();
    listFour();
    // Gives the view a real height so PageUp and PageDown have a page to move by.
    view.resize(300, 400);
    QItemSelectionModel *selection = view.selectionModel();
    selection->clear();
    // NoUpdate makes the row current without selecting it, so "current but unselected" can be set
    // up.
    selection->setCurrentIndex(files.model()->index(c.current, 0), QItemSelectionModel::NoUpdate);
    for (int row : c.selectedBefore)
        selection->select(files.model()->index(row, 0),
                          QItemSelectionModel::Select | QItemSelectionModel::Rows);
    // The key goes to the view itself, as a user's key press would.
    QTest::keyClick(&view, Qt::Key(c.key), c.modifiers);
    EXPECT_EQ(selectedRows(), c.selected) << c.what;
    EXPECT_EQ(view.currentIndex().row(), c.currentAfter) << c.what;
}

// A key that lands on the row already current still selects it. Home with rows 0 and 2 selected
// leaves row 0 alone, as a click would. Ctrl+Down moves the current row from 0 to 1 while the
// selection stays {0}.
INSTANTIATE_TEST_SUITE_P(
    Table, FileListNavigation,
    ::testing::Values(
        // The row reached was already current: before, nothing was selected.
        NavigationCase{"Home on the first row", 0, {}, Qt::Key_Home, Qt::NoModifier, {0}, 0},
        NavigationCase{"End on the last row", 3, {}, Qt::Key_End, Qt::NoModifier, {3}, 3},
        NavigationCase{"Up on the first row", 0, {}, Qt::Key_Up, Qt::NoModifier, {0}, 0},
        NavigationCase{"Down on the last row", 3, {}, Qt::Key_Down, Qt::NoModifier, {3}, 3},
        NavigationCase{"PageUp on the first row", 0, {}, Qt::Key_PageUp, Qt::NoModifier, {0}, 0},
        NavigationCase{"PageDown on the last row", 3, {}, Qt::Key_PageDown, Qt::NoModifier, {3}, 3},
        NavigationCase{"Home from the keypad", 0, {}, Qt::Key_Home, Qt::KeypadModifier, {0}, 0},
        // As a click: the row reached alone.
        NavigationCase{"Home with more selected", 0, {0, 2}, Qt::Key_Home, Qt::NoModifier, {0}, 0},
        // Moving on selects as it always did.
        NavigationCase{"Down", 1, {}, Qt::Key_Down, Qt::NoModifier, {2}, 2},
        NavigationCase{"Home", 2, {2}, Qt::Key_Home, Qt::NoModifier, {0}, 0},
        NavigationCase{"End", 0, {}, Qt::Key_End, Qt::NoModifier, {3}, 3},
        // With Ctrl the current row moves without selecting, as the list has always done.
        NavigationCase{"Ctrl+Down", 0, {0}, Qt::Key_Down, Qt::ControlModifier, {0}, 1}),
    [](const ::testing::TestParamInfo<NavigationCase> &paramInfo) {
        return std::to_string(paramInfo.index);
    });

// ---- the rename editor's first selection ----

struct StemCase {
    const char *name;
    qsizetype stem;
};

class FileNameStem : public ::testing::TestWithParam<StemCase> {};

TEST_P(FileNameStem, IsTheTextBeforeTheLastDot) {
    const StemCase &c = GetParam();
    EXPECT_EQ(FileNameDelegate::stemLength(QString::fromUtf8(c.name)), c.stem) << c.name;
}

// The stem ends at the last dot, so "archive.tar.gz" gives 11. A name whose only dot leads, like
// ".hidden", gives its full length 7, and ".hidden.png" also gives 7. With no dot the whole name
// counts. Lengths are in UTF-16 units, so 表紙.jpeg gives 2.
INSTANTIATE_TEST_SUITE_P(Table, FileNameStem,
                         ::testing::Values(StemCase{"photo.jpg", 5}, StemCase{"archive.tar.gz", 11},
                                           StemCase{"README", 6}, StemCase{".hidden", 7},
                                           StemCase{".hidden.png", 7}, StemCase{"name.", 4},
                                           StemCase{"表紙.jpeg", 2}, StemCase{"", 0}));

} // namespace
