/*
 * Drives the main window through moves, deletes, renames and class (target folder) edits, and
 * checks both the file list model and the real files in the fixture's temporary folder.
 * MoveWindowFixture builds on the shared main-window fixture and sends the move code's overwrite
 * and delete questions to a ScriptedAskers. Each test queues that object's answers before starting
 * a batch and checks the names it records as asked afterwards. Tests that need the real prompt
 * dialogs call startWindow(false) and click the prompts through test::answerNextModal. File-system
 * failures come from CrossDeviceOps or RefusingOps, which are installed with environment->ops.use
 * and taken away again with use(nullptr) before the test ends.
 */
#include "main/fileinfo.h"
#include "main/filelistmodel.h"
#include "main/formdeleteprompt.h"
#include "main/formeditclass.h"
#include "main/formmain.h"
#include "main/formoverwriteprompt.h"
#include "main/movefile.h"
#include "main/targetlist.h"
#include "platform/fileops.h"
#include "platform/haldexbinding.h"
#include "platform/registry.h"
#include "tests/main/mainwindowfixture.h"
#include "tests/support/mainwindowcontrols.h"
#include "tests/support/modalanswer.h"
#include "tests/support/refusingops.h"
#include "tests/support/scriptedaskers.h"
#include "tests/support/testsupport.h"
#include "tools/lists/formeditcsv.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QScrollArea>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeView>
#include <QTreeWidget>
#include <QWindow>
#include <gtest/gtest.h>

#include <cerrno>
#include <climits>
#include <deque>
#include <functional>
#include <memory>

using namespace velmora;
using velmora::test::RefusingOps;
using velmora::test::ScriptedAskers;

namespace {

// Each folder a file system of its own (rename() between folders refused with EXDEV), and
// copies into one named file fail half-way.
struct CrossDeviceOps final : FileOps {
    // The test sets this after the pictures exist. copyFile compares each source path with it, and
    // only that source takes the failing branch; every other copy goes to the base FileOps.
    QString failCopyOf; // the source whose copy fails
    // Two paths cross when their folders differ. A rename inside one folder still reaches the base
    // FileOps, while any rename into another folder fails, so a move between folders has to copy
    // instead.
    static bool crosses(const Path &from, const Path &to) {
        return folderOfPath(from.text()) != folderOfPath(to.text());
    }
    Result<void> rename(const Path &from, const Path &to) override {
        return crosses(from, to) ? failure(EXDEV) : FileOps::rename(from, to);
    }
    // The no-replace variant follows the same rule, so neither kind of rename can carry a file
    // into another folder.
    Result<void> renameNoReplace(const Path &from, const Path &to) override {
        return crosses(from, to) ? failure(EXDEV) : FileOps::renameNoReplace(from, to);
    }
    Result<void> copyFile(const Path &from, const Path &to) override {
        if (from != failCopyOf)
            return FileOps::copyFile(from, to);
        // A partial destination is written before the failure is reported. The cross-file-system
        // test then expects the class folder to hold no b.png, so the move itself must remove what
        // the failed copy left.
        test::writeFile(to.text(), "half");
        return failure(ENOSPC);
    }
};

struct MoveWindowFixture : test::MainWindowFixtureOf<> {
    // One object is passed as both asker, so overwrite and delete questions share its queue of
    // answers and its list of asked names.
    ScriptedAskers askers;

    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(test::MainWindowFixtureOf<>::SetUp());
        // Runs only after the base SetUp has built the form; the ASSERT stops here if that SetUp
        // failed, so form is never touched when it may not exist.
        form->moves().setMoveAskers(&askers, &askers);
    }
    // A new window in place of the current one, reading the same store; scripted: its prompts
    // answered by `askers`, otherwise the real ones open.
    void startWindow(bool scripted = true) {
        // The old window is destroyed before the new one is built, so two windows never hold the
        // same environment at once and the new one reads the store as the old one left it.
        form.reset();
        form = std::make_unique<TFormMain>(*environment);
        if (scripted)
            form->moves().setMoveAskers(&askers, &askers);
    }
    // Only joins the names; nothing is created on disk.
    QString path(const QString &relative) const { return dir.path() + QLatin1Char('/') + relative; }
    // mkpath also makes missing parents and does nothing if the folder exists, so calling this
    // twice for one folder is harmless.
    QString folder(const QString &relative) const {
        QDir().mkpath(path(relative));
        return path(relative);
    }
    // Every picture is 4 by 3 pixels, which is why later checks expect a height of 3, a width of 4
    // and "H:3 W:4". The fill colour lets a test tell which of two same-named files ended up in a
    // folder.
    QString picture(const QString &relative, const QColor &color = Qt::darkCyan) {
        QImage image(4, 3, QImage::Format_RGB32);
        image.fill(color);
        QDir().mkpath(QFileInfo(path(relative)).path());
        // EXPECT rather than ASSERT, so a failed save is reported and the path is still returned
        // to the caller.
        EXPECT_TRUE(image.save(path(relative), "PNG"));
        return path(relative);
    }
    // File names only, in model row order, so a check sees both which files remain and where they
    // sit.
    QStringList listedNames() const {
        QStringList names;
        for (int row = 0; row < model()->rowCount(); ++row)
            names << model()->entryAt(row)->fileName();
        return names;
    }
    // Rows come back in ascending order and count only when the whole row is selected under the
    // invalid root index.
    QList<int> selectedRows() const {
        QList<int> rows;
        for (int row = 0; row < model()->rowCount(); ++row)
            if (ui().FileList()->selectionModel()->isRowSelected(row, QModelIndex()))
                rows << row;
        return rows;
    }
    void selectRows(const QList<int> &rows) {
        // The old selection is cleared first, so afterwards exactly the given rows are selected.
        ui().FileList()->selectionModel()->clearSelection();
        for (int row : rows)
            ui().FileList()->selectionModel()->select(
                model()->index(row, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
    void selectClass(int row) {
        // Makes the row the current item, which the move, edit and delete commands take as the
        // chosen class.
        ui().TargetDirList()->setCurrentItem(ui().TargetDirList()->topLevelItem(row));
    }
    QStringList classNames() const {
        QStringList names;
        for (int i = 0; i < ui().TargetDirList()->topLevelItemCount(); ++i)
            names << ui().TargetDirList()->topLevelItem(i)->text(0);
        return names;
    }
    QStringList files(const QString &relative) const {
        // Files only, hidden ones included, sorted by name, so a check can compare ordered lists.
        // A folder that does not exist gives an empty list.
        return QDir(path(relative)).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    }
};

} // namespace

TEST_F(MoveWindowFixture, SpaceSendsTheSelectedFilesIntoTheClass) {
    const QString cats = folder(QStringLiteral("cats")), dogs = folder(QStringLiteral("dogs"));
    form->moves().addTargetRow(QStringLiteral("cats"), cats);
    form->moves().addTargetRow(QStringLiteral("dogs"), dogs);
    form->fileList().AddFiles({picture(QStringLiteral("in/a.png")),
                               picture(QStringLiteral("in/b.png")),
                               picture(QStringLiteral("in/c.png"))});
    // Rows are selected before any class exists.
    selectRows({0, 2});
    EXPECT_FALSE(ui().button("BtnMove")->isEnabled()); // no class yet
    // Space without a chosen class moves nothing, and all three rows stay.
    QTest::keyClick(ui().FileList(), Qt::Key_Space);
    EXPECT_EQ(model()->rowCount(), 3);
    QTest::keyClick(ui().FileList(), Qt::Key_Right); // nothing chosen: the first class
    // The second Right goes from the first class, cats, to dogs.
    QTest::keyClick(ui().FileList(), Qt::Key_Right);
    EXPECT_EQ(ui().TargetDirList()->currentItem()->text(0), QStringLiteral("dogs"));
    // Rows 0 and 2 are selected again so that the move does not depend on what the arrow keys left
    // selected.
    selectRows({0, 2});
    EXPECT_TRUE(ui().button("BtnMove")->isEnabled());
    QTest::keyClick(ui().FileList(), Qt::Key_Space);
    // a.png and c.png leave, and b.png, formerly row 1, is the only row left.
    EXPECT_EQ(listedNames(), QStringList{QStringLiteral("b.png")});
    EXPECT_EQ(files(QStringLiteral("dogs")),
              (QStringList{QStringLiteral("a.png"), QStringLiteral("c.png")}));
    // After a move the count has no space before its unit. The last test relies on this: adding
    // files writes " file(s)" with a space.
    EXPECT_EQ(ui().statusPanel(0)->text(), QStringLiteral("1file(s)"));
    // No file in dogs shares a name with a moved file, so nothing is asked.
    EXPECT_TRUE(askers.asked.isEmpty());
    EXPECT_TRUE(ui().action("AcSelectFile")->isEnabled()); // the batch gave the commands back
}

TEST_F(MoveWindowFixture, ArrowsWalkTheClassesAndStopAtTheEnds) {
    for (const char *name : {"a", "b", "c"})
        form->moves().addTargetRow(QString::fromLatin1(name), folder(QString::fromLatin1(name)));
    QTest::keyClick(ui().FileList(), Qt::Key_Left); // nothing chosen: the last class
    EXPECT_EQ(ui().TargetDirList()->currentItem()->text(0), QStringLiteral("c"));
    // Right at the last class stays there rather than wrapping round.
    QTest::keyClick(ui().FileList(), Qt::Key_Right);
    EXPECT_EQ(ui().TargetDirList()->currentItem()->text(0), QStringLiteral("c"));
    // Three Lefts from c go to b, then a, and then stay at a.
    QTest::keyClick(ui().FileList(), Qt::Key_Left);
    QTest::keyClick(ui().FileList(), Qt::Key_Left);
    QTest::keyClick(ui().FileList(), Qt::Key_Left);
    EXPECT_EQ(ui().TargetDirList()->currentItem()->text(0), QStringLiteral("a"));
    // Once a class is current, its edit and delete buttons are on.
    EXPECT_TRUE(ui().button("BtnEditTarget")->isEnabled());
    EXPECT_TRUE(ui().button("BtnDeleteTarget")->isEnabled());
}

TEST_F(MoveWindowFixture, AllAnswersHoldForTheRestOfTheirBatchOnly) {
    const QString target = folder(QStringLiteral("class"));
    form->moves().addTargetRow(QStringLiteral("class"), target);
    selectClass(0);
    QStringList sources;
    // Each name exists both in in/ (red) and in class/ (blue), so every file in the batch clashes.
    for (const char *name : {"1.png", "2.png", "3.png"}) {
        sources << picture(QStringLiteral("in/") + QString::fromLatin1(name), Qt::red);
        picture(QStringLiteral("class/") + QString::fromLatin1(name), Qt::blue);
    }
    form->fileList().AddFiles(sources);
    ui().action("AcSelectAll")->trigger();
    // One queued answer only. If a second question came, the script would have nothing left, and
    // the check of asked names shows that only 1.png was asked.
    askers.answers = {{true, 3}}; // "すべて上書きする"
    form->moves().moveToChosenClass();
    EXPECT_EQ(askers.asked, QStringList{QStringLiteral("1.png")});
    EXPECT_EQ(model()->rowCount(), 0);
    // Red in class/3.png shows that the third file overwrote without being asked.
    EXPECT_EQ(QImage(path(QStringLiteral("class/3.png"))).pixelColor(0, 0), QColor(Qt::red));

    // The next batch starts from the stored policy again and asks.
    sources.clear();
    // Green copies of the same names now clash with the red files moved in by the first batch.
    for (const char *name : {"1.png", "2.png", "3.png"})
        sources << picture(QStringLiteral("in/") + QString::fromLatin1(name), Qt::green);
    form->fileList().AddFiles(sources);
    ui().action("AcSelectAll")->trigger();
    // The list is cleared so that only this batch's questions are counted.
    askers.asked.clear();
    askers.answers = {{false, 0}}; // "すべて上書きしない"
    form->moves().moveToChosenClass();
    // Again one question: the earlier overwrite-all did not carry into this batch, and this
    // skip-all answer covers 2.png and 3.png.
    EXPECT_EQ(askers.asked, QStringList{QStringLiteral("1.png")});
    // Skipped files stay listed, but they are not left selected.
    EXPECT_EQ(model()->rowCount(), 3);
    EXPECT_TRUE(selectedRows().isEmpty());
    // class/2.png is still red from the first batch, so the green file was not written over it.
    EXPECT_EQ(QImage(path(QStringLiteral("class/2.png"))).pixelColor(0, 0), QColor(Qt::red));
}

TEST_F(MoveWindowFixture, CancelEndsTheBatchLeavingTheRestSelected) {
    const QString target = folder(QStringLiteral("class"));
    QStringList sources;
    for (const char *name : {"1.png", "2.png", "3.png"}) {
        sources << picture(QStringLiteral("in/") + QString::fromLatin1(name));
        picture(QStringLiteral("class/") + QString::fromLatin1(name));
    }
    form->fileList().AddFiles(sources);
    ui().action("AcSelectAll")->trigger();
    // Cancel at the first question, which concerns 1.png.
    askers.answers = {{false, -1}};
    form->moves().MoveSelectedTo(target);
    EXPECT_EQ(askers.asked.size(), 1);
    EXPECT_EQ(model()->rowCount(), 3);
    // Row 0, the file asked about, is no longer selected. Rows 1 and 2, which the batch never
    // reached, keep their selection.
    EXPECT_EQ(selectedRows(), (QList<int>{1, 2}));
    // All three sources are still in in/, so nothing moved.
    EXPECT_EQ(files(QStringLiteral("in")).size(), 3);
}

TEST_F(MoveWindowFixture, UndecodableNewFileIsSkippedWithoutAWindow) {
    startWindow(false); // the real prompt
    const QString target = folder(QStringLiteral("class"));
    // class/x.png and class/y.png exist, so in/x.png and in/y.png both clash.
    picture(QStringLiteral("class/x.png"));
    picture(QStringLiteral("class/y.png"));
    const QString broken = test::writeFile(path(QStringLiteral("in/x.png")), "not a picture");
    const QString good = picture(QStringLiteral("in/y.png"), Qt::red);
    // Pass 0 asks for previews through the settings flag, and pass 1 asks through the remembered
    // PromptPreviewFlags. In both passes the undecodable new file must be skipped without the
    // prompt opening.
    for (int mode : {0, 1}) {
        SCOPED_TRACE(mode == 0 ? "option 0x40" : "remembered preview");
        form->settings().Flags = mode == 0 ? 2 | FlagOverwriteWithValidImage : 2;
        form->moves().PromptPreviewFlags = mode == 0 ? 0 : 1;
        // Shared, so the handler that answerNextModal keeps writes to the same flag this pass
        // reads.
        auto shown = std::make_shared<bool>(false);
        // IfAny: the handler is allowed never to run, and no dialog is the expected outcome.
        test::answerNextModal(
            [shown](QWidget *w) {
                *shown = true;
                w->close();
            },
            test::Modal::IfAny);
        form->fileList().AddFiles({broken});
        ui().action("AcSelectAll")->trigger();
        form->moves().MoveSelectedTo(target);
        // Lets any dialog or queued event that the move posted run before the flag is read.
        QCoreApplication::processEvents();
        EXPECT_FALSE(*shown);
        // The broken file is neither moved nor changed.
        EXPECT_EQ(test::readFile(broken), "not a picture");
        EXPECT_EQ(model()->rowCount(), 1);
        // Removes the row from the list only, so the next pass starts with an empty list while the
        // file stays on disk.
        ui().action("AcDelete")->trigger();
    }
    // A decodable new file: the window comes with both previews loaded.
    form->settings().Flags = 2 | FlagOverwriteWithValidImage;
    form->moves().PromptPreviewFlags = 0;
    test::answerNextModal([](QWidget *w) {
        auto *prompt = qobject_cast<TFormOverwritePrompt *>(w);
        ASSERT_NE(prompt, nullptr);
        EXPECT_TRUE(prompt->ChkNewPreview->isChecked());
        EXPECT_TRUE(prompt->ChkOldPreview->isChecked());
        // Both pictures are 4 by 3, so the new file's height is 3 and the old file's width is 4.
        EXPECT_EQ(prompt->LbNewHeight->text(), QStringLiteral("3"));
        EXPECT_EQ(prompt->LbOldWidth->text(), QStringLiteral("4"));
        EXPECT_EQ(prompt->EditNewFileName->text(), QStringLiteral("y.png"));
        // The location label shows the folder of the existing file, ending with a slash.
        EXPECT_TRUE(prompt->LbOldLocate->text().endsWith(QStringLiteral("/class/")));
        EXPECT_TRUE(prompt->LbNewFileSize->text().endsWith(QStringLiteral(" KB)")));
        prompt->BtnOverwrite->click();
    });
    SameNamePolicy action = SameNamePolicy::Ask;
    // The arguments are the new file, then the existing one. A single Overwrite returns true and
    // leaves the policy at Ask.
    EXPECT_TRUE(form->moves().AskOverwrite(good, path(QStringLiteral("class/y.png")), action));
    EXPECT_EQ(action, SameNamePolicy::Ask);
    // The prompt writes its preview choices back into PromptPreviewFlags. Starting from 0 with
    // both boxes checked, the test expects 3.
    EXPECT_EQ(form->moves().PromptPreviewFlags, 3);
}

TEST_F(MoveWindowFixture, OverwritePromptAnswersAndCloseBox) {
    startWindow(false);
    // The two files need not share a name: AskOverwrite just compares the pair it is given.
    const QString a = picture(QStringLiteral("a.png")), b = picture(QStringLiteral("b.png"));
    struct Case {
        const char *button; // null: the close box
        bool result;
        SameNamePolicy action;
    };
    // Single answers leave the policy at Ask, and the All buttons turn it into Skip or Overwrite.
    // Cancel sets Cancel, and the close box counts as a single skip: false, with Ask unchanged.
    for (const Case &c : {Case{"BtnSkip", false, SameNamePolicy::Ask},
                          Case{"BtnAllSkip", false, SameNamePolicy::Skip},
                          Case{"BtnOverwrite", true, SameNamePolicy::Ask},
                          Case{"BtnAllOverwrite", true, SameNamePolicy::Overwrite},
                          Case{"BtnCancel", false, SameNamePolicy::Cancel},
                          Case{nullptr, false, SameNamePolicy::Ask}}) {
        SCOPED_TRACE(c.button ? c.button : "close box");
        // c is captured by value because the handler runs later, inside AskOverwrite.
        test::answerNextModal([c](QWidget *w) {
            if (c.button)
                w->findChild<QPushButton *>(QString::fromLatin1(c.button))->click();
            else
                w->close();
        });
        // Reset for each case, so one case's result cannot leak into the next.
        SameNamePolicy action = SameNamePolicy::Ask;
        EXPECT_EQ(form->moves().AskOverwrite(a, b, action), c.result);
        EXPECT_EQ(action, c.action);
    }
}

// Enter gives the answer of the button that has the focus: the one focused when the prompt
// opens, another one the user tabbed to, and the default button while a check box has it.
TEST_F(MoveWindowFixture, EnterInThePromptsAnswersWithTheFocusedButton) {
    startWindow(false);
    const QString a = picture(QStringLiteral("a.png")), b = picture(QStringLiteral("b.png"));
    // Presses Enter where the prompt's focus is, after focusing `focus` (null: as it opened).
    auto pressEnter = [](const char *expectedFocus, const char *focus) {
        // The handler is queued before the call that opens the prompt, and it runs once that
        // prompt is modal.
        test::answerNextModal([expectedFocus, focus](QWidget *w) {
            if (focus)
                w->findChild<QWidget *>(QString::fromLatin1(focus))->setFocus();
            // A prompt that opens with no focus widget is recorded as a failure instead of
            // crashing on a null pointer.
            if (QWidget *target = w->focusWidget()) {
                EXPECT_EQ(target->objectName(), QString::fromLatin1(expectedFocus));
                QTest::keyClick(target, Qt::Key_Return);
            } else {
                ADD_FAILURE() << "nothing has the focus";
            }
            // If Enter did not close the prompt, Cancel ends the modal loop, so the test fails
            // instead of hanging.
            if (w->isVisible()) {
                ADD_FAILURE() << "Enter left the prompt open";
                w->findChild<QPushButton *>(QStringLiteral("BtnCancel"))->click();
            }
        });
    };
    struct OverwriteCase {
        const char *focus;
        const char *expectedFocus;
        bool result;
        SameNamePolicy action;
    };
    // The first case uses the focus as the prompt opens, on BtnOverwrite. The second tabs to
    // BtnAllSkip. The third focuses a check box, where Enter falls to the default button and gives
    // the same answer as Overwrite.
    for (const OverwriteCase &c :
         {OverwriteCase{nullptr, "BtnOverwrite", true, SameNamePolicy::Ask},
          OverwriteCase{"BtnAllSkip", "BtnAllSkip", false, SameNamePolicy::Skip},
          OverwriteCase{"ChkNewPreview", "ChkNewPreview", true, SameNamePolicy::Ask}}) {
        SCOPED_TRACE(c.expectedFocus);
        pressEnter(c.expectedFocus, c.focus);
        SameNamePolicy action = SameNamePolicy::Ask;
        EXPECT_EQ(form->moves().AskOverwrite(a, b, action), c.result);
        EXPECT_EQ(action, c.action);
    }
    struct DeleteCase {
        const char *focus;
        const char *expectedFocus;
        bool result;
        DeleteState state;
    };
    // The delete prompt opens on BtnYes; BtnNo gives false, and BtnAllYes gives YesToAll. With the
    // preview check box focused, Enter acts as Yes.
    for (const DeleteCase &c : {DeleteCase{nullptr, "BtnYes", true, DeleteState::Ask},
                                DeleteCase{"BtnNo", "BtnNo", false, DeleteState::Ask},
                                DeleteCase{"BtnAllYes", "BtnAllYes", true, DeleteState::YesToAll},
                                DeleteCase{"ChkPreview", "ChkPreview", true, DeleteState::Ask}}) {
        SCOPED_TRACE(c.expectedFocus);
        pressEnter(c.expectedFocus, c.focus);
        DeleteState state = DeleteState::Ask;
        EXPECT_EQ(form->moves().AskDelete(a, state), c.result);
        EXPECT_EQ(state, c.state);
    }
    EXPECT_EQ(files(QString()).size(), 2); // answering deletes nothing by itself
}

TEST_F(MoveWindowFixture, DeletingThreeWithYesToAllAsksOnce) {
    form->fileList().AddFiles({picture(QStringLiteral("1.png")), picture(QStringLiteral("2.png")),
                               picture(QStringLiteral("3.png"))});
    ui().action("AcSelectAll")->trigger();
    // A single yes-to-all answer. Only one recorded question proves that 2.png and 3.png went
    // without being asked.
    askers.answers = {{true, 1}};
    ui().action("AcDeleteFile")->trigger();
    EXPECT_EQ(askers.asked.size(), 1);
    EXPECT_EQ(model()->rowCount(), 0);
    // The files are gone from disk as well as from the list.
    EXPECT_TRUE(files(QString()).isEmpty());
}

// With "SelectNextAfterMove" a delete goes on to the next file as a move does: the row after
// the deleted ones is selected, and so previewed; without it that row is only the current one.
TEST_F(MoveWindowFixture, ADeleteSelectsTheNextRowAsAMoveDoes) {
    for (const bool selectNext : {true, false}) {
        SCOPED_TRACE(selectNext ? "SelectNextAfterMove" : "without SelectNextAfterMove");
        // Each pass gets a new window with an empty list. picture() writes b.png and c.png again
        // after the first pass deleted them.
        startWindow();
        form->settings().SelectNextAfterMove = selectNext;
        form->fileList().AddFiles(
            {picture(QStringLiteral("a.png")), picture(QStringLiteral("b.png")),
             picture(QStringLiteral("c.png")), picture(QStringLiteral("d.png"))});
        // b.png and c.png are deleted, which leaves a.png and d.png. d.png then sits at row 1,
        // just after the deleted rows.
        selectRows({1, 2});
        askers.answers = {{true, 1}}; // すべてはい
        ui().action("AcDeleteFile")->trigger();
        EXPECT_EQ(listedNames(), (QStringList{QStringLiteral("a.png"), QStringLiteral("d.png")}));
        // d.png becomes the current row in both passes. Only the setting decides whether it is
        // also selected.
        EXPECT_EQ(ui().FileList()->currentIndex().row(), 1);
        EXPECT_EQ(selectedRows(), selectNext ? QList<int>{1} : QList<int>{});
        letPreviewRest();
        // Only a selected row is previewed, and then panel 1 shows the 4 by 3 size. The test waits
        // up to five seconds for the asynchronous load.
        if (selectNext) {
            EXPECT_TRUE(QTest::qWaitFor(
                [&] { return ui().statusPanel(1)->text() == QStringLiteral("H:3 W:4"); }, 5000))
                << ui().statusPanel(1)->text().toStdString();
        }
    }
}

TEST_F(MoveWindowFixture, ClosingTheDeletePromptDeletesNothingAndEndsTheBatch) {
    startWindow(false);
    // The preview is remembered as on for the delete prompt, so the prompt opens with its size
    // already filled in.
    form->moves().PromptPreviewFlags = 4;
    form->fileList().AddFiles({picture(QStringLiteral("1.png")), picture(QStringLiteral("2.png"))});
    ui().action("AcSelectAll")->trigger();
    test::answerNextModal([](QWidget *w) {
        auto *prompt = qobject_cast<TFormDeletePrompt *>(w);
        ASSERT_NE(prompt, nullptr);
        EXPECT_EQ(prompt->EditFileName->text(), QStringLiteral("1.png"));
        EXPECT_EQ(prompt->LbHeight->text(), QStringLiteral("3")); // the remembered preview
        EXPECT_TRUE(prompt->LbFileSize->text().endsWith(QStringLiteral(" Bytes")));
        // The box is unchecked before closing, and this choice is expected to write back as 0.
        prompt->ChkPreview->setChecked(false);
        prompt->close();
    });
    ui().action("AcDeleteFile")->trigger();
    // Closing the prompt deletes neither file.
    EXPECT_EQ(files(QString()).size(), 2);
    EXPECT_EQ(model()->rowCount(), 2);
    // As after Cancel, the file asked about loses its selection, and the unreached 2.png at row 1
    // keeps it.
    EXPECT_EQ(selectedRows(), QList<int>{1});
    EXPECT_EQ(form->moves().PromptPreviewFlags, 0);
}

TEST_F(MoveWindowFixture, CaseOnlyRenameKeepsTheRowsPlace) {
    form->fileList().AddFiles({picture(QStringLiteral("a.jpg")), picture(QStringLiteral("b.jpg")),
                               picture(QStringLiteral("c.jpg"))});
    // The in-place edit of the first row, as the list's editor commits it.
    model()->setData(model()->index(0, FileListModel::ColName), QStringLiteral("A.JPG"),
                     Qt::EditRole);
    // Lets any queued handling of the edit run before the list and disk are read.
    QCoreApplication::processEvents();
    // The renamed row stays first instead of moving by its new name, and the file on disk carries
    // the new case.
    EXPECT_EQ(listedNames(), (QStringList{QStringLiteral("A.JPG"), QStringLiteral("b.jpg"),
                                          QStringLiteral("c.jpg")}));
    EXPECT_EQ(files(QString()), (QStringList{QStringLiteral("A.JPG"), QStringLiteral("b.jpg"),
                                             QStringLiteral("c.jpg")}));
    // A rename onto another file follows the policy: skipped without a question, or asked.
    form->settings().SameNameAction = SameNamePolicy::Skip;
    form->moves().FileListEdited(model()->entryAt(1), QStringLiteral("c.jpg"));
    EXPECT_EQ(listedNames(), (QStringList{QStringLiteral("A.JPG"), QStringLiteral("b.jpg"),
                                          QStringLiteral("c.jpg")}));
    EXPECT_TRUE(askers.asked.isEmpty());
    form->settings().SameNameAction = SameNamePolicy::Ask;
    // A declining answer. The name recorded is the file being renamed, b.jpg, not the one in the
    // way.
    askers.answers = {{false, INT_MIN}};
    form->moves().FileListEdited(model()->entryAt(1), QStringLiteral("c.jpg"));
    EXPECT_EQ(askers.asked, QStringList{QStringLiteral("b.jpg")});
    EXPECT_EQ(listedNames(), (QStringList{QStringLiteral("A.JPG"), QStringLiteral("b.jpg"),
                                          QStringLiteral("c.jpg")}));
    // All three files survive the declined rename.
    EXPECT_EQ(files(QString()).size(), 3);
}

TEST_F(MoveWindowFixture, MoveMenuIsRebuiltFromTheClassesOnEveryOpening) {
    const QString cats = folder(QStringLiteral("cats")), other = folder(QStringLiteral("other"));
    // The name contains "&", which a QAction treats as a mnemonic marker, so the menu text is
    // expected with it doubled to show a literal ampersand.
    form->moves().addTargetRow(QStringLiteral("Cats & Dogs"), cats);
    // Emitting aboutToShow rebuilds PmMove from the class rows, as opening the pop-up does.
    emit ui().menu("PmFileList")->aboutToShow();
    auto texts = [this] {
        QStringList t;
        for (QAction *a : ui().menu("PmMove")->actions())
            t << (a->isSeparator() ? QStringLiteral("-") : a->text());
        return t;
    };
    // One item per class, a separator, then the item for another folder.
    EXPECT_EQ(texts(), (QStringList{QStringLiteral("Cats && Dogs"), QStringLiteral("-"),
                                    QString::fromUtf8("その他のフォルダ")}));
    // A second class that differs only in case is listed as an item of its own: two classes, a
    // separator and the other-folder item make 4.
    form->moves().addTargetRow(QStringLiteral("cats & dogs"), other);
    emit ui().menu("PmFileList")->aboutToShow();
    EXPECT_EQ(texts().size(), 4);

    // An item finds its class without regard to case, trying the first row last.
    form->fileList().AddFiles(
        {picture(QStringLiteral("in/a.png")), picture(QStringLiteral("in/b.png"))});
    selectRows({0});
    // The first item is "Cats & Dogs". Since the search ignores case and tries the first row last,
    // it lands on the second row, whose folder is other.
    ui().menu("PmMove")->actions().at(0)->trigger();
    EXPECT_EQ(ui().TargetDirList()->currentItem()->text(1), other);
    EXPECT_EQ(files(QStringLiteral("other")), QStringList{QStringLiteral("a.png")});

    // "その他のフォルダ" moves into the folder picked.
    form->moves().setOtherFolderPicker([this] { return folder(QStringLiteral("picked")); });
    selectRows({0});
    // The last action is the other-folder item. The only row left, b.png, moves into picked.
    ui().menu("PmMove")->actions().last()->trigger();
    EXPECT_EQ(files(QStringLiteral("picked")), QStringList{QStringLiteral("b.png")});
    EXPECT_EQ(model()->rowCount(), 0);
}

// "その他のフォルダ" on the real folder dialog: a typed name that does not exist leads to the
// question, and Yes makes the folder and moves into it; No keeps the dialog open and makes
// nothing; an existing folder is taken without a question.
TEST_F(MoveWindowFixture, OtherFolderDialogMakesATypedNewFolderAfterAsking) {
    const QString previous = QDir::currentPath();
    QDir::setCurrent(dir.path()); // the dialog opens in the current folder
    form->fileList().AddFiles(
        {picture(QStringLiteral("in/a.png")), picture(QStringLiteral("in/b.png"))});
    // An existing folder, so typing its name should need no question.
    folder(QStringLiteral("old"));
    struct Step {
        const char *typed;
        QMessageBox::StandardButton answer; // NoButton: no question expected
        bool stillOpen;                     // the dialog is still open afterwards
    };
    // Types into the dialog's name box, presses Enter, answers the question if one comes.
    auto drive = [](const QList<Step> &steps, const std::shared_ptr<QStringList> &questions) {
        test::answerNextModal([steps, questions](QWidget *w) {
            auto *dialog = qobject_cast<QFileDialog *>(w);
            ASSERT_NE(dialog, nullptr) << "no folder dialog";
            auto *name = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
            ASSERT_NE(name, nullptr);
            for (const Step &step : steps) {
                // The user types into the name box, which has the focus: the dialog then
                // leaves its text alone.
                QApplication::setActiveWindow(dialog);
                name->setFocus();
                name->clear();
                QTest::keyClicks(name, QString::fromLatin1(step.typed));
                // A click does what Enter does.
                EXPECT_TRUE(dialog->findChild<QDialogButtonBox *>()
                                ->button(QDialogButtonBox::Open)
                                ->isEnabled());
                QObject guard; // an answer left waiting goes with it when nothing asked
                test::answerNextModal<QMessageBox>(
                    [questions, answer = step.answer](QMessageBox *box) {
                        *questions << box->text();
                        // NoButton maps to No, so an unexpected question is declined. A box
                        // without the wanted button is closed.
                        if (QAbstractButton *button = box->button(
                                answer == QMessageBox::NoButton ? QMessageBox::No : answer))
                            button->click();
                        else
                            box->close(); // not our question
                    },
                    test::Modal::IfAny, &guard);
                // Enter in the name box accepts. A typed name that does not exist brings up the
                // question first.
                QTest::keyClick(name, Qt::Key_Return);
                EXPECT_EQ(dialog->isVisible(), step.stillOpen) << step.typed;
            }
            // Rejecting an open dialog makes moveToOtherFolder return instead of waiting.
            if (dialog->isVisible())
                dialog->reject();
        });
    };

    auto questions = std::make_shared<QStringList>();
    selectRows({0});
    // The first step says No and the dialog stays open; the second step repeats the name and says
    // Yes. The same question is therefore expected twice, and the folder is made once.
    drive({{"photos 2026", QMessageBox::No, true}, {"photos 2026", QMessageBox::Yes, false}},
          questions);
    // The handler queued by drive runs when this call opens the dialog.
    form->moves().moveToOtherFolder();
    const QString made = path(QStringLiteral("photos 2026"));
    EXPECT_EQ(
        *questions,
        (QStringList(2, QString::fromUtf8("フォルダ %1 は存在しません。作成しますか？").arg(made))))
        << questions->join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(QFileInfo(made).isDir());
    EXPECT_EQ(files(QStringLiteral("photos 2026")), QStringList{QStringLiteral("a.png")});

    questions->clear();
    selectRows({0});
    // old already exists, so no question comes, the dialog closes, and b.png, now row 0, moves
    // into it.
    drive({{"old", QMessageBox::NoButton, false}}, questions);
    form->moves().moveToOtherFolder();
    EXPECT_TRUE(questions->isEmpty());
    EXPECT_EQ(files(QStringLiteral("old")), QStringList{QStringLiteral("b.png")});
    EXPECT_EQ(model()->rowCount(), 0);
    // Puts the process's current folder back so later tests do not start in this temporary one.
    QDir::setCurrent(previous);
}

TEST_F(MoveWindowFixture, ClassCommandsKeepTheStoreEqualToTheList) {
    const QString a = folder(QStringLiteral("a")), b = folder(QStringLiteral("b"));
    form->moves().addTargetRow(QStringLiteral("keep"), a);
    {
        // Writes a stale list straight into the store. The window's list still shows only "keep".
        Registry registry; // a stale class the list does not show
        ASSERT_TRUE(saveTargetList(registry, {{QStringLiteral("stale"), b}}).ok());
    }
    // The add dialog is cancelled, yet the store afterwards equals the list. Even a cancelled add
    // writes the list back over the stale entry.
    test::answerNextModal([](QWidget *w) { static_cast<QDialog *>(w)->reject(); });
    ui().button("BtnAddTarget")->click();
    {
        Registry registry;
        EXPECT_EQ(loadTargetList(registry), (QList<TargetClass>{{QStringLiteral("keep"), a}}));
    }
    // Adding: OK follows the name and the folder.
    test::answerNextModal([b](QWidget *w) {
        auto *dialog = qobject_cast<TFormEditClass *>(w);
        ASSERT_NE(dialog, nullptr);
        // OK stays off while the name is empty, while it contains "/" or "=", and turns on for
        // "KEEP", which differs from "keep" only in case.
        EXPECT_FALSE(dialog->BtnOK->isEnabled());
        dialog->EditFolder->setText(b);
        dialog->EditClass->setText(QStringLiteral("x/y"));
        EXPECT_FALSE(dialog->BtnOK->isEnabled());
        dialog->EditClass->setText(QStringLiteral("x=y"));
        EXPECT_FALSE(dialog->BtnOK->isEnabled());
        dialog->EditClass->setText(QStringLiteral("KEEP"));
        EXPECT_TRUE(dialog->BtnOK->isEnabled());
        dialog->BtnOK->click();
    });
    ui().button("BtnAddTarget")->click();
    EXPECT_EQ(classNames(), (QStringList{QStringLiteral("keep"), QStringLiteral("KEEP")}));

    // After a restart the two names that differ in case are one class (its key keeps the
    // first spelling, as the store's keys do) with the later row's folder.
    startWindow();
    // Only the first spelling survives as the name. The folder check on the next line shows that
    // the later row's folder is kept.
    ASSERT_EQ(classNames(), QStringList{QStringLiteral("keep")});
    EXPECT_EQ(ui().TargetDirList()->topLevelItem(0)->text(1), b);
    // After a restart no class is current, so Edit is off.
    EXPECT_FALSE(ui().button("BtnEditTarget")->isEnabled());

    // Editing renames; removing the last row removes the key.
    selectClass(0);
    test::answerNextModal([](QWidget *w) {
        auto *dialog = qobject_cast<TFormEditClass *>(w);
        // An existing class opens with valid fields, so OK is already on.
        EXPECT_TRUE(dialog->BtnOK->isEnabled());
        dialog->EditClass->setText(QStringLiteral("renamed"));
        dialog->BtnOK->click();
    });
    ui().button("BtnEditTarget")->click();
    EXPECT_EQ(classNames(), QStringList{QStringLiteral("renamed")});
    selectClass(0);
    // No modal handler is queued, so deleting a class is expected to open no prompt.
    ui().button("BtnDeleteTarget")->click();
    EXPECT_TRUE(classNames().isEmpty());
    // With the list empty, the whole key is gone from the store.
    EXPECT_FALSE(Registry().keyExists(kDirListKey));
    // Removing a class leaves its folder on disk.
    EXPECT_TRUE(QFileInfo(b).isDir());
}

TEST_F(MoveWindowFixture, LegacyClassFileIsMigratedAtStart) {
    const QString a = folder(QStringLiteral("a"));
    const QString previous = QDir::currentPath();
    // The legacy file is looked up in the current folder, so the window must be built while the
    // current folder is the temporary one.
    QDir::setCurrent(dir.path());
    // One line in the name=folder form, ending in CRLF.
    test::writeFile(path(QStringLiteral("DirList")), "old=" + a.toUtf8() + "\r\n");
    startWindow();
    // The migration happens while the window is built, so the current folder can be restored
    // straight after.
    QDir::setCurrent(previous);
    EXPECT_EQ(classNames(), QStringList{QStringLiteral("old")});
    // After migration the legacy file is removed.
    EXPECT_FALSE(QFile::exists(path(QStringLiteral("DirList"))));
}

TEST_F(MoveWindowFixture, MissingClassFolderMakesMoveDoNothing) {
    const QString gone = folder(QStringLiteral("gone"));
    form->moves().addTargetRow(QStringLiteral("gone"), gone);
    // The folder is removed after its row was added, so the row exists but points nowhere.
    QDir(gone).removeRecursively();
    form->fileList().AddFiles({picture(QStringLiteral("in/a.png"))});
    selectRows({0});
    selectClass(0);
    // Space does nothing: the row stays listed and selected.
    QTest::keyClick(ui().FileList(), Qt::Key_Space);
    EXPECT_EQ(model()->rowCount(), 1);
    EXPECT_EQ(selectedRows(), QList<int>{0});
}

// A class whose folder is not there at start (a disk or share not mounted yet) stays listed
// and stored, greyed with the reason; moving to it says why nothing moves; once the folder is
// there it is a class like any other.
TEST_F(MoveWindowFixture, ClassWhoseFolderIsMissingStaysAndComesBackWhenItAppears) {
    const QString cats = folder(QStringLiteral("cats"));
    // This folder is never created at first.
    const QString usb = path(QStringLiteral("usb/photos"));
    {
        Registry registry;
        ASSERT_TRUE(
            saveTargetList(registry, {{QStringLiteral("cats"), cats}, {QStringLiteral("usb"), usb}})
                .ok());
    }
    startWindow();
    ASSERT_EQ(classNames(), (QStringList{QStringLiteral("cats"), QStringLiteral("usb")}));
    QTreeWidgetItem *row = ui().TargetDirList()->topLevelItem(1);
    const QString reason = QString::fromUtf8("フォルダが見つかりません: ") + usb;
    // A row counts as greyed when a foreground colour is set on it; ordinary rows have none.
    auto greyed = [](QTreeWidgetItem *item) { return item->data(0, Qt::ForegroundRole).isValid(); };
    EXPECT_EQ(row->toolTip(0), reason);
    EXPECT_EQ(row->toolTip(1), reason);
    EXPECT_TRUE(greyed(row));
    EXPECT_FALSE(greyed(ui().TargetDirList()->topLevelItem(0)));
    EXPECT_TRUE(ui().TargetDirList()->topLevelItem(0)->toolTip(0).isEmpty());

    // A change of the list keeps it in the store.
    test::answerNextModal([](QWidget *w) { static_cast<QDialog *>(w)->reject(); });
    ui().button("BtnAddTarget")->click();
    {
        Registry registry;
        EXPECT_EQ(loadTargetList(registry), (QList<TargetClass>{{QStringLiteral("cats"), cats},
                                                                {QStringLiteral("usb"), usb}}));
    }

    // Space, the move button and the pop-up menu say that the folder is not available.
    const QString a = picture(QStringLiteral("in/a.png"));
    form->fileList().AddFiles({a});
    const QString unavailable = QString::fromUtf8("移動先のフォルダ %1 が利用できません").arg(usb);
    selectRows({0});
    selectClass(1);
    QTest::keyClick(ui().FileList(), Qt::Key_Space);
    // Space and the move button each put the reason in panel 1, which is cleared between checks so
    // each one sees its own message.
    EXPECT_EQ(ui().statusPanel(1)->text(), unavailable);
    ui().statusPanel(1)->clear();
    ui().button("BtnMove")->click();
    EXPECT_EQ(ui().statusPanel(1)->text(), unavailable);
    ui().statusPanel(1)->clear();
    selectClass(0);
    // With cats current, the second menu item, usb, makes its row current and reports the reason
    // instead of moving.
    emit ui().menu("PmFileList")->aboutToShow();
    ui().menu("PmMove")->actions().at(1)->trigger();
    EXPECT_EQ(ui().TargetDirList()->currentItem(), row);
    EXPECT_EQ(ui().statusPanel(1)->text(), unavailable);
    EXPECT_EQ(listedNames(), QStringList{QStringLiteral("a.png")});
    EXPECT_EQ(selectedRows(), QList<int>{0});

    // The disk is mounted: coming back to the window shows the class as usual, and it moves.
    QDir().mkpath(usb);
    // Activating the window makes the class rows be checked again, which clears the tooltip and
    // grey once the folder exists.
    QEvent activate(QEvent::WindowActivate);
    QCoreApplication::sendEvent(form.get(), &activate);
    EXPECT_TRUE(row->toolTip(0).isEmpty());
    EXPECT_FALSE(greyed(row));
    // usb is still the current class from the menu, so Space now moves into it.
    QTest::keyClick(ui().FileList(), Qt::Key_Space);
    EXPECT_EQ(files(QStringLiteral("usb/photos")), QStringList{QStringLiteral("a.png")});
    EXPECT_EQ(model()->rowCount(), 0);

    // Unmounted again: choosing the class shows it.
    QDir(path(QStringLiteral("usb"))).removeRecursively();
    // Choosing another class and then this one again checks the folder anew, and the reason comes
    // back.
    selectClass(0);
    selectClass(1);
    EXPECT_EQ(row->toolTip(0), reason);
    EXPECT_TRUE(greyed(row));
}

TEST_F(MoveWindowFixture, FailedCopyAcrossFileSystemsKeepsTheFileListedAndGoesOn) {
    CrossDeviceOps ops;
    // The environment now sends file operations to this object until use(nullptr).
    environment->ops.use(&ops);
    const QString target = folder(QStringLiteral("class"));
    const QString a = picture(QStringLiteral("in/a.png")),
                  b = picture(QStringLiteral("in/b.png"), Qt::red),
                  c = picture(QStringLiteral("in/c.png"));
    const QByteArray bBytes = test::readFile(b);
    // Set after the pictures are written, so only the copy of b.png fails; a.png and c.png copy
    // normally.
    ops.failCopyOf = b;
    form->fileList().AddFiles({a, b, c});
    ui().action("AcSelectAll")->trigger();
    form->moves().MoveSelectedTo(target);
    EXPECT_EQ(listedNames(), QStringList{QStringLiteral("b.png")});
    // The failed file stays listed and selected, ready for another try.
    EXPECT_EQ(selectedRows(), QList<int>{0}); // to be tried again
    // The source keeps its bytes even though the copy failed.
    EXPECT_EQ(test::readFile(b), bBytes);
    // No partial b.png is left in the class folder.
    EXPECT_EQ(files(QStringLiteral("class")),
              (QStringList{QStringLiteral("a.png"), QStringLiteral("c.png")}));
    EXPECT_EQ(files(QStringLiteral("in")), QStringList{QStringLiteral("b.png")});
    environment->ops.use(nullptr);
}

TEST_F(MoveWindowFixture, MovingIntoItsOwnFolderLeavesTheFileAndTakesTheRow) {
    const QString a = picture(QStringLiteral("a.png"));
    const QByteArray bytes = test::readFile(a);
    form->fileList().AddFiles({a});
    ui().action("AcSelectAll")->trigger();
    // Source and target folder are the same. The row is taken, the file stays as it was, and no
    // question is asked.
    form->moves().MoveSelectedTo(dir.path());
    EXPECT_EQ(model()->rowCount(), 0);
    EXPECT_EQ(test::readFile(a), bytes);
    EXPECT_TRUE(askers.asked.isEmpty());
}

TEST_F(MoveWindowFixture, ScatteredRowsLeavingTogetherDoNotEndTheBatch) {
    // Every other one of the first 70 files is refused, so the rows that leave before the
    // question about 070.dat form 35 separate runs; the rest of the batch must go on from
    // the rows selected at its start. The refused files end up selected.
    struct Case {
        int answer; // to the question about 070.dat: 3 overwrite all, -1 cancel
        int listed;
        QList<int> selected;
    };
    // Rows from first up to, but not including, end.
    const auto rows = [](int first, int end) {
        QList<int> list;
        for (int row = first; row < end; ++row)
            list << row;
        return list;
    };
    // With overwrite-all, only the 35 refused files stay, at rows 0 to 34, all selected. With
    // Cancel, 070.dat to 079.dat also stay, giving 45 rows. 070.dat sits at row 35 and is the one
    // asked about, so it is not selected, while rows 36 to 44 keep their selection.
    for (const Case &c : {Case{3, 35, rows(0, 35)}, Case{-1, 45, rows(0, 35) + rows(36, 45)}}) {
        SCOPED_TRACE(c.answer);
        startWindow();
        RefusingOps ops;
        environment->ops.use(&ops);
        // Each pass uses its own folders, so the second pass never meets the first pass's files.
        const QString target = folder(QStringLiteral("class%1").arg(c.answer));
        QStringList sources;
        for (int i = 0; i < 80; ++i) {
            // Three-digit names make 070.dat match the clashing file and keep name order equal to
            // index order.
            sources << test::writeFile(
                path(QStringLiteral("in%1/%2.dat").arg(c.answer).arg(i, 3, 10, QLatin1Char('0'))),
                "x");
            // The odd numbers from 1 to 69 are refused, 35 files in all.
            if (i < 70 && i % 2 == 1)
                ops.refused << sources.last();
        }
        // The only clash, and so the only question.
        test::writeFile(target + QStringLiteral("/070.dat"), "taken");
        form->settings().SameNameAction = SameNamePolicy::Ask;
        askers.asked.clear();
        // The first value is true only for the overwrite-all case.
        askers.answers = {{c.answer == 3, c.answer}};
        form->fileList().AddFiles(sources);
        ui().action("AcSelectAll")->trigger();
        form->moves().MoveSelectedTo(target);
        EXPECT_EQ(askers.asked, QStringList{QStringLiteral("070.dat")});
        EXPECT_EQ(model()->rowCount(), c.listed);
        EXPECT_EQ(selectedRows(), c.selected);
        environment->ops.use(nullptr);
    }
}

TEST_F(MoveWindowFixture, KeysAndClicksDuringABatchLeaveItsSelectionAlone) {
    const QString cats = folder(QStringLiteral("cats")), dogs = folder(QStringLiteral("dogs"));
    form->moves().addTargetRow(QStringLiteral("cats"), cats);
    form->moves().addTargetRow(QStringLiteral("dogs"), dogs);
    QStringList sources;
    for (const char *name : {"1.png", "2.png", "3.png", "4.png", "5.png", "6.png"})
        sources << picture(QStringLiteral("in/") + QString::fromLatin1(name));
    // An existing cats/2.png makes 2.png the first question, after 1.png has moved.
    picture(QStringLiteral("cats/2.png"));
    form->settings().SameNameAction = SameNamePolicy::Ask;
    // Shown, so key and mouse events reach the widgets.
    form->show();
    form->fileList().AddFiles(sources);
    ui().action("AcSelectAll")->trigger();
    selectClass(0);
    QCoreApplication::processEvents();
    auto currentClass = [this] { return ui().TargetDirList()->selectedItems().value(0)->text(0); };
    // The batch pumps events between files; here the input arrives at the question about 2.png.
    askers.onAsk = [&] {
        const QList<int> before = selectedRows();
        // At the question 1.png is gone, and 2.png to 6.png are rows 0 to 4. 2.png, the row asked
        // about, is unselected, and 3.png to 6.png at rows 1 to 4 remain selected.
        ASSERT_EQ(before, (QList<int>{1, 2, 3, 4}));
        QTest::keyClick(ui().FileList(), Qt::Key_Down);
        QTest::keyClick(ui().FileList(), Qt::Key_Right);
        QTest::mouseClick(ui().FileList()->viewport(), Qt::LeftButton, {},
                          ui().FileList()->visualRect(model()->index(0, 0)).center());
        QTest::keyClick(ui().TargetDirList(), Qt::Key_Down);
        QTest::mouseClick(
            ui().TargetDirList()->viewport(), Qt::LeftButton, {},
            ui().TargetDirList()->visualItemRect(ui().TargetDirList()->topLevelItem(1)).center());
        // None of the keys or clicks changed the file selection or the chosen class while the
        // batch ran.
        EXPECT_EQ(selectedRows(), before);
        EXPECT_EQ(currentClass(), QStringLiteral("cats"));
    };
    askers.answers = {{false, -1}}; // Cancel
    form->moves().moveToChosenClass();
    askers.onAsk = nullptr;
    EXPECT_EQ(askers.asked, QStringList{QStringLiteral("2.png")});
    // 1.png moved, and 2.png is the file that was already there; Cancel stopped everything after
    // it.
    EXPECT_EQ(files(QStringLiteral("cats")),
              (QStringList{QStringLiteral("1.png"), QStringLiteral("2.png")}));
    // The rows the batch did not reach stay selected after Cancel.
    EXPECT_EQ(selectedRows(), (QList<int>{1, 2, 3, 4}));
    EXPECT_EQ(currentClass(), QStringLiteral("cats"));
    // After the batch the lists take input again.
    QTest::keyClick(ui().TargetDirList(), Qt::Key_Down);
    EXPECT_EQ(currentClass(), QStringLiteral("dogs"));
}

TEST_F(MoveWindowFixture, FilesDroppedDuringABatchAreAddedWhenItEnds) {
    const QString target = folder(QStringLiteral("class"));
    QStringList sources;
    for (const char *name : {"1.png", "2.png", "3.png"})
        sources << picture(QStringLiteral("in/") + QString::fromLatin1(name));
    picture(QStringLiteral("class/2.png"));
    // A folder holding x.png, plus a single file z.png, are dropped together.
    picture(QStringLiteral("drop/x.png"));
    const QString z = picture(QStringLiteral("z.png"));
    form->settings().SameNameAction = SameNamePolicy::Ask;
    form->show(); // the window takes drops once it is on screen
    form->fileList().AddFiles(sources);
    ui().action("AcSelectAll")->trigger();
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(path(QStringLiteral("drop"))), QUrl::fromLocalFile(z)});
    askers.onAsk = [&] {
        const int rows = model()->rowCount();
        // Dragged onto the preview pane and dropped, as the platform delivers it.
        QWindow *window = form->windowHandle();
        const QPoint pos =
            ui().child<QScrollArea>("ScrollBox1")
                ->mapTo(form.get(), ui().child<QScrollArea>("ScrollBox1")->rect().center());
        QDragEnterEvent enter(pos, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(window, &enter);
        QDragMoveEvent move(pos, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        // The move event carries the enter event's action and acceptance, as one real drag does
        // from step to step.
        move.setDropAction(enter.dropAction());
        move.setAccepted(enter.isAccepted());
        QCoreApplication::sendEvent(window, &move);
        QDropEvent drop(QPointF(pos), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        drop.setDropAction(move.dropAction());
        QCoreApplication::sendEvent(window, &drop);
        EXPECT_TRUE(drop.isAccepted());
        EXPECT_EQ(model()->rowCount(), rows); // not in the middle of the move
    };
    // A single overwrite for 2.png; 3.png has no clash.
    askers.answers = {{true, INT_MIN}}; // overwrite
    form->moves().MoveSelectedTo(target);
    askers.onAsk = nullptr;
    EXPECT_EQ(
        files(QStringLiteral("class")),
        (QStringList{QStringLiteral("1.png"), QStringLiteral("2.png"), QStringLiteral("3.png")}));
    // After the batch all three sources have gone, and the drop then adds x.png from the folder
    // and z.png.
    EXPECT_EQ(listedNames(), (QStringList{QStringLiteral("x.png"), QStringLiteral("z.png")}));
    EXPECT_FALSE(form->fileList().batchRunning());
    // The commands turned off for the batch are on again.
    EXPECT_TRUE(ui().action("AcSelectFile")->isEnabled());
    EXPECT_TRUE(ui().action("AcSelectAll")->isEnabled());
}

TEST_F(MoveWindowFixture, FilesLeftBehindByABatchAreCountedWithTheFirstReason) {
    RefusingOps ops;
    environment->ops.use(&ops);
    const QString target = folder(QStringLiteral("class"));
    QStringList sources;
    for (const char *name : {"1.png", "2.png", "3.png", "4.png", "5.png"})
        sources << picture(QStringLiteral("in/") + QString::fromLatin1(name));
    picture(QStringLiteral("class/5.png")); // skipped by the policy: no failure
    // 2.png and 4.png are refused. The expected text names EROFS, the reason given while ops.error
    // is left unset.
    ops.refused = {sources.at(1), sources.at(3)};
    form->settings().SameNameAction = SameNamePolicy::Skip;
    form->fileList().AddFiles(sources);
    // Emptied, so the check sees only what this batch says.
    ui().statusPanel(1)->setText(QString());
    ui().action("AcSelectAll")->trigger();
    form->moves().MoveSelectedTo(target);
    // 5.png is still listed because it was skipped, not failed, and so the count is 2.
    EXPECT_EQ(listedNames(), (QStringList{QStringLiteral("2.png"), QStringLiteral("4.png"),
                                          QStringLiteral("5.png")}));
    EXPECT_EQ(ui().statusPanel(1)->text(),
              QString::fromUtf8("2 件のファイルを移動できませんでした: ") +
                  FileOps::errorText(EROFS));

    // A batch where nothing failed says nothing new (the preview takes its size away with
    // the picture that went).
    selectRows({2});
    ui().statusPanel(1)->setText(QStringLiteral("before"));
    form->moves().MoveSelectedTo(target);
    EXPECT_EQ(ui().statusPanel(1)->text(), QString());

    // Deleting: the refused file is counted, the one the user kept is not.
    ops.error = EACCES;
    ui().action("AcSelectAll")->trigger();
    // Yes to 2.png, which is refused and counted, No to 4.png, which is kept and not counted, and
    // Yes to 5.png, which is deleted. That leaves one failure.
    askers.answers = {{true, INT_MIN}, {false, INT_MIN}, {true, INT_MIN}};
    ui().action("AcDeleteFile")->trigger();
    EXPECT_EQ(askers.asked, (QStringList{QStringLiteral("2.png"), QStringLiteral("4.png"),
                                         QStringLiteral("5.png")}));
    EXPECT_EQ(listedNames(), (QStringList{QStringLiteral("2.png"), QStringLiteral("4.png")}));
    EXPECT_EQ(ui().statusPanel(1)->text(),
              QString::fromUtf8("1 件のファイルを削除できませんでした: ") +
                  FileOps::errorText(EACCES));
    environment->ops.use(nullptr);
}

// What a batch could not do stays said in panel 1 while the preview comes and goes, and the
// files it could not handle stay selected, until the user changes the selection.
TEST_F(MoveWindowFixture, FailuresStaySaidAndSelectedUntilTheSelectionChanges) {
    struct Case {
        const char *label;
        bool deleting;
        QList<int> errors; // one per listed file (0: it goes), in list order
        const char *said;  // what panel 1 says after the count
        int reason;        // the reason said
        int others;        // files that failed for another reason
    };
    const char *moved = "%1 件のファイルを移動できませんでした";
    const char *deleted = "%1 件のファイルを削除できませんでした";
    // In the second case four files fail, three with ENOSPC and one with EACCES: the message
    // counts 4, names ENOSPC and mentions 1 other. In the fourth case two of four failures are
    // EACCES, so EACCES is named, with 2 others.
    for (const Case &c :
         {Case{"move, disk full", false, {ENOSPC, 0, ENOSPC, ENOSPC, 0}, moved, ENOSPC, 0},
          Case{"move, two reasons", false, {EACCES, ENOSPC, 0, ENOSPC, ENOSPC}, moved, ENOSPC, 1},
          Case{"delete, refused", true, {0, EACCES, EACCES, 0, EACCES}, deleted, EACCES, 0},
          Case{"delete, three reasons",
               true,
               {EROFS, EACCES, EBUSY, EACCES, 0},
               deleted,
               EACCES,
               2}}) {
        SCOPED_TRACE(c.label);
        // A new window for each case; each case's folders sit under its own label.
        startWindow();
        RefusingOps ops;
        environment->ops.use(&ops);
        const QString label = QString::fromLatin1(c.label);
        const QString target = folder(label + QStringLiteral("/class"));
        QStringList sources, failed;
        int count = 0;
        for (qsizetype i = 0; i < c.errors.size(); ++i) {
            sources << picture(label + QStringLiteral("/in/%1.png").arg(i));
            // A zero means the file goes; every other value refuses that file with that error.
            if (c.errors.at(i) == 0)
                continue;
            ops.refused << sources.last();
            ops.errorOf.insert(sources.last(), c.errors.at(i));
            failed << QStringLiteral("%1.png").arg(i);
            ++count;
        }
        form->show();
        form->fileList().AddFiles(sources);
        ui().action("AcSelectAll")->trigger();
        if (c.deleting) {
            // One yes-to-all answer, so every selected file is tried without further questions.
            askers.answers = {{true, 1}}; // "すべてはい"
            ui().action("AcDeleteFile")->trigger();
        } else {
            form->moves().MoveSelectedTo(target);
        }
        QString said = QString::fromUtf8(c.said).arg(count) + QStringLiteral(": ") +
                       FileOps::errorText(c.reason);
        if (c.others > 0)
            said += QString::fromUtf8("（ほか %1 件は別の理由）").arg(c.others);
        EXPECT_EQ(listedNames(), failed);
        EXPECT_EQ(selectedRows().size(), failed.size());
        EXPECT_EQ(ui().statusPanel(1)->text(), said);

        // Hints come and go over it.
        form->ShowHint(QStringLiteral("hint"));
        EXPECT_EQ(ui().statusPanel(1)->text(), QStringLiteral("hint"));
        form->ShowHint(QString());
        EXPECT_EQ(ui().statusPanel(1)->text(), said);
        // The preview shows the first failed file and has its size to say: the message stays.
        letPreviewRest();
        EXPECT_TRUE(QTest::qWaitFor(
            [&] { return !ui().child<QLabel>("Image1")->pixmap().isNull(); }, 5000));
        EXPECT_EQ(ui().statusPanel(1)->text(), said);
        EXPECT_EQ(selectedRows().size(), failed.size());

        // The user goes on to the next file: the preview's size is back.
        ui().FileList()->setFocus();
        // Moving to the next file changes the selection, which ends the kept message. Panel 1 then
        // shows the new picture's size.
        QTest::keyClick(ui().FileList(), Qt::Key_Down);
        EXPECT_EQ(selectedRows(), QList<int>{1});
        letPreviewRest(); // the next file's size comes with its picture
        EXPECT_TRUE(QTest::qWaitFor(
            [&] { return ui().statusPanel(1)->text() == QStringLiteral("H:3 W:4"); }, 5000));
        environment->ops.use(nullptr);
    }
}

TEST_F(MoveWindowFixture, RefusedRenameSaysWhy) {
    RefusingOps ops;
    environment->ops.use(&ops);
    const QString a = picture(QStringLiteral("a.png"));
    form->fileList().AddFiles({a});
    const QString failed = QString::fromUtf8("ファイル名を変更できませんでした: ");
    struct Case {
        const char *typed;
        QString reason;
    };
    ops.refused = {a};
    // A name containing "/" is turned down before any file operation. "b.png" reaches the refusing
    // operations and fails with EROFS.
    for (const Case &c : {Case{"x/b.png", QString::fromUtf8("ファイル名に / は使えません")},
                          Case{"b.png", FileOps::errorText(EROFS)}}) {
        SCOPED_TRACE(c.typed);
        ui().statusPanel(1)->setText(QString());
        model()->setData(model()->index(0, FileListModel::ColName), QString::fromLatin1(c.typed),
                         Qt::EditRole);
        QCoreApplication::processEvents();
        EXPECT_EQ(ui().statusPanel(1)->text(), failed + c.reason);
        EXPECT_EQ(listedNames(), QStringList{QStringLiteral("a.png")});
        EXPECT_EQ(files(QString()), QStringList{QStringLiteral("a.png")});
    }
    // A "/" never reaches the file system, whatever it would have said.
    ops.refused.clear();
    // Folder x exists, so a rename carrying a path would have somewhere to land; it must still
    // stay empty.
    folder(QStringLiteral("x"));
    model()->setData(model()->index(0, FileListModel::ColName), QStringLiteral("x/b.png"),
                     Qt::EditRole);
    QCoreApplication::processEvents();
    EXPECT_EQ(files(QStringLiteral("x")), QStringList{});
    EXPECT_EQ(listedNames(), QStringList{QStringLiteral("a.png")});
    environment->ops.use(nullptr);
}

TEST_F(MoveWindowFixture, FileCountEqualsTheRowsWhenEachOperationEnds) {
    const QString target = folder(QStringLiteral("class"));
    // Eight pictures in each folder: one for scanning, one for the command line.
    for (int i = 0; i < 8; ++i) {
        picture(QStringLiteral("scan/%1.png").arg(i));
        picture(QStringLiteral("line/%1.png").arg(i));
    }
    test::writeFile(path(QStringLiteral("csv/same.jpg")), "123456789");
    test::writeFile(path(QStringLiteral("csv/b.jpg")), "abc");
    // Each line names a file whose size matches the bytes written just above.
    const QString list = test::writeFile(path(QStringLiteral("csv/l.csv")),
                                         "same.jpg,9,CBF43926,one\r\nb.jpg,3,352441c2,two\r\n");
    // Selects rows by looking each file's path up in the model, since row numbers shift as the
    // cases run.
    auto select = [this](const QStringList &relatives) {
        ui().FileList()->selectionModel()->clearSelection();
        for (const QString &relative : relatives)
            ui().FileList()->selectionModel()->select(
                model()->index(model()->rowOf(model()->find(path(relative))), 0),
                QItemSelectionModel::Select | QItemSelectionModel::Rows);
    };
    struct Case {
        const char *what;
        std::function<void()> run;
        const char *unit; // after the number
    };
    // The unit after the count depends on the operation: " file(s)" with a space after adding
    // files and the /CSV list, none after a folder scan or the command line, and "file(s)" without
    // a space after moving, deleting, renaming and removing.
    const Case cases[] = {
        {"adding files",
         [&] {
             form->fileList().AddFiles({picture(QStringLiteral("a/1.png")),
                                        picture(QStringLiteral("a/2.png")),
                                        picture(QStringLiteral("a/3.png"))});
         },
         " file(s)"},
        {"adding with a missing file",
         [&] {
             // The missing path is left out, and only 4.png is added.
             form->fileList().AddFiles(
                 {path(QStringLiteral("a/missing.png")), picture(QStringLiteral("a/4.png"))});
         },
         " file(s)"},
        {"scanning a folder", [&] { form->fileList().AddFiles({path(QStringLiteral("scan"))}); },
         ""},
        {"command line with a folder, a missing file and /CSV",
         [&] {
             // FormShow reads the command line that was just set. The folder is scanned and the
             // missing file left out.
             form->setCommandLine({path(QStringLiteral("line")), path(QStringLiteral("gone.png")),
                                   QStringLiteral("/CSV")});
             form->FormShow();
         },
         ""},
        {"/CSV list",
         [&] {
             // Polls until the CSV dialog is modal and filled, then clicks OK and deletes itself
             // so it stops firing.
             auto *timer = new QTimer(form.get()); // goes with the window at the latest
             QObject::connect(timer, &QTimer::timeout, timer, [timer] {
                 auto *dialog = qobject_cast<TFormEditCSV *>(QApplication::activeModalWidget());
                 if (!dialog || !dialog->isFilled())
                     return;
                 timer->deleteLater();
                 dialog->BtnOK->click();
             });
             timer->start(0);
             form->setCommandLine({QStringLiteral("/CSV"), list});
             form->FormShow();
             // b.jpg is listed once the dialog has been accepted.
             EXPECT_TRUE(model()->find(path(QStringLiteral("csv/b.jpg"))));
         },
         " file(s)"},
        {"moving",
         [&] {
             // Two files from different folders move in one batch.
             select({QStringLiteral("a/1.png"), QStringLiteral("scan/6.png")});
             form->moves().MoveSelectedTo(target);
         },
         "file(s)"},
        {"deleting",
         [&] {
             select({QStringLiteral("scan/2.png")});
             askers.answers = {{true, INT_MIN}};
             ui().action("AcDeleteFile")->trigger();
         },
         "file(s)"},
        {"renaming onto another listed file",
         [&] {
             // With Overwrite, renaming a/3.png onto the listed a/4.png happens without a question
             // and leaves one row fewer.
             form->settings().SameNameAction = SameNamePolicy::Overwrite;
             form->moves().FileListEdited(model()->find(path(QStringLiteral("a/3.png"))),
                                          QStringLiteral("4.png"));
         },
         "file(s)"},
        {"removing from the list",
         [&] {
             select({QStringLiteral("scan/3.png"), QStringLiteral("scan/5.png")});
             // Removes the rows from the list only; the files stay on disk.
             ui().action("AcDelete")->trigger();
         },
         "file(s)"},
    };
    int rows = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        c.run();
        EXPECT_NE(model()->rowCount(), rows); // each case changes the list
        rows = model()->rowCount();
        // The count always equals the rows left by the operation just run, whatever unit follows
        // it.
        EXPECT_EQ(ui().statusPanel(0)->text(), QString::number(rows) + QString::fromLatin1(c.unit));
    }
}
