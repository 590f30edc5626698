// The output tools run from the main window: what they do to the user's selection.
#include "main/filelistmodel.h"
#include "main/formmain.h"
#include "platform/haldexbinding.h"
#include "tests/main/mainwindowfixture.h"
#include "tests/support/modalanswer.h"
#include "tests/support/testsupport.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QFileDialog>
#include <QItemSelectionModel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeView>
#include <gtest/gtest.h>

#include <memory>

using namespace velmora;

namespace {

// Which of the HTML export's two dialogs the user cancels (-1: neither).
class ExportHtmlSelection : public test::MainWindowFixtureOf<::testing::TestWithParam<int>> {
protected:
    // Counts the rows the view's selection model reports as wholly selected, finding the list by
    // its object name on each call.
    int selectedRows() const {
        return int(form->findChild<QTreeView *>(QStringLiteral("FileList"))
                       ->selectionModel()
                       ->selectedRows()
                       .size());
    }
};

TEST_P(ExportHtmlSelection, ACancelledExportKeepsTheSelection) {
    const int cancelled = GetParam();
    for (const char *name : {"a.jpg", "b.jpg", "c.jpg"})
        test::writeFile(dir.filePath(QString::fromUtf8(name)), "x");
    form->fileList().AddFiles({dir.path()});
    form->show();
    ui().action("AcSelectAll")->trigger();
    ASSERT_EQ(selectedRows(), 3);

    const QString page = dir.filePath(QStringLiteral("page.html"));
    // Both answer callbacks bump this counter and the test reads it after the trigger returns, so
    // it sits behind a shared_ptr that each lambda copies. The first dialog takes index 0 and the
    // save dialog index 1; the dialog whose index equals the parameter is rejected.
    auto dialogsSeen = std::make_shared<int>(0);
    test::answerNextModal<QDialog>([dialogsSeen, cancelled, page](QDialog *dialog) {
        if ((*dialogsSeen)++ == cancelled) {
            dialog->reject();
            return;
        }
        // This is registered before BtnOK is clicked, because the click is what opens the save
        // dialog.
        test::answerNextModal<QDialog>(
            [dialogsSeen, cancelled, page](QDialog *next) { // the save dialog comes next
                if ((*dialogsSeen)++ == cancelled) {
                    next->reject();
                    return;
                }
                auto *save = qobject_cast<QFileDialog *>(next);
                ASSERT_NE(save, nullptr);
                save->selectFile(page);
                static_cast<QDialog *>(save)->accept();
            });
        dialog->findChild<QPushButton *>(QStringLiteral("BtnOK"))->click();
    });
    ui().action("AcExportHTML")->trigger();

    // Cancelling the first dialog (0) ends the export before the save dialog opens, so only one
    // dialog is counted; in the other cases both are.
    EXPECT_EQ(*dialogsSeen, cancelled == 0 ? 1 : 2);
    if (cancelled >= 0) {
        EXPECT_EQ(selectedRows(), 3);
        EXPECT_FALSE(QFile::exists(page));
    } else {
        // Only a finished export clears the selection and writes the page.
        EXPECT_EQ(selectedRows(), 0);
        EXPECT_TRUE(QFile::exists(page));
    }
}

INSTANTIATE_TEST_SUITE_P(Dialogs, ExportHtmlSelection, ::testing::Values(0, 1, -1));

} // namespace
