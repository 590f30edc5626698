#include "main/filelistcontroller.h"

#include "core/mainsettings.h"
#include "main/fileinfo.h"
#include "main/filelistmodel.h"
#include "main/statuspaneltext.h"
#include "tests/support/testenvironment.h"
#include "tests/support/testsupport.h"

#include <QFile>
#include <QItemSelectionModel>
#include <QLabel>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTreeView>
#include <gtest/gtest.h>

using namespace velmora;

namespace {

// A file list on its own: a view, its controller, and the two status panels.
class FileListControllerTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    MainSettings settings;
    QTreeView view;
    QLabel panel0, panel1;
    StatusPanelText panel1Text{&panel1};
    test::TestEnvironment environment;
    FileListController files{&view, settings, environment, nullptr};

    void SetUp() override {
        view.setSelectionMode(QAbstractItemView::ExtendedSelection); // as the window's list
        files.setStatusPanels(&panel0, &panel1Text);
    }
    QString file(const QString &name) {
        const QString path = dir.filePath(name);
        QFile(path).open(QIODevice::WriteOnly);
        return path;
    }
    QStringList listed() const {
        QStringList names;
        for (int row = 0; row < files.model()->rowCount(); ++row)
            names << files.model()->entryAt(row)->FullPath.section(QLatin1Char('/'), -1);
        return names;
    }
};

TEST_F(FileListControllerTest, GivesTheViewItsModelAndCountsTheFiles) {
    EXPECT_EQ(view.model(), files.model());
    files.AddFiles({file(QStringLiteral("b.jpg")), file(QStringLiteral("a.jpg"))});
    EXPECT_EQ(listed(), (QStringList{QStringLiteral("a.jpg"), QStringLiteral("b.jpg")}));
    EXPECT_EQ(panel0.text(), QStringLiteral("2 file(s)")); // as the scan left it
}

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
    ASSERT_EQ(controls.size(), 2);
    EXPECT_FALSE(controls.at(0).at(0).toBool());
    EXPECT_TRUE(controls.at(1).at(0).toBool());
}

TEST_F(FileListControllerTest, FilesDroppedDuringABatchComeInAtItsEnd) {
    const QString a = file(QStringLiteral("a.jpg"));
    files.beginBatch();
    files.dropFiles({a});
    EXPECT_EQ(files.model()->rowCount(), 0);
    files.endBatch();
    EXPECT_EQ(listed(), QStringList{QStringLiteral("a.jpg")});
    EXPECT_FALSE(files.batchRunning());
}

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

} // namespace
