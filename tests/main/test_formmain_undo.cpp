// "元に戻す" on the real main window: Ctrl+Z takes back move batches, asks before a taken
// name is replaced, and finds the batches of an earlier run in the journal.
#include "main/fileinfo.h"
#include "main/filelistmodel.h"
#include "main/formdeleteprompt.h"
#include "main/formmain.h"
#include "main/formoverwriteprompt.h"
#include "platform/fileops.h"
#include "platform/haldexbinding.h"
#include "tests/main/mainwindowfixture.h"
#include "tests/support/mainwindowcontrols.h"
#include "tests/support/modalanswer.h"
#include "tests/support/refusingops.h"
#include "tests/support/testsupport.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include <cerrno>
#include <memory>

using namespace velmora;

namespace {

// The fixture's settings home holds the state folder, where the journal lives.
struct UndoWindowTest : test::MainWindowFixtureOf<> {
    // The base setup runs first and any fatal failure in it stops here, so every test starts from
    // a window that exists and is on screen.
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(test::MainWindowFixtureOf<>::SetUp());
        showActive();
    }
    // A window as at start-up, on screen and active so that its shortcuts work.
    void startWindow() {
        // The old window is destroyed before the new one is built on the same environment. The new
        // one then starts from the state folder and the journal the old one left behind.
        form.reset();
        form = std::make_unique<TFormMain>(*environment);
        showActive();
    }
    void showActive() {
        form->show();
        QApplication::setActiveWindow(form.get());
        ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    }
    // The relative part is joined under the fixture's temporary folder with a slash.
    QString path(const QString &relative) const { return dir.path() + QLatin1Char('/') + relative; }
    QString folder(const QString &relative) const {
        QDir().mkpath(path(relative));
        return path(relative);
    }
    // Each picture is 4 by 3 and filled with one color. That size is why the preview's status
    // reads "H:3 W:4". The color lets a test tell two files of the same name apart by the pixel at
    // 0,0.
    QString picture(const QString &relative, const QColor &color = Qt::darkCyan) const {
        QImage image(4, 3, QImage::Format_RGB32);
        image.fill(color);
        QDir().mkpath(QFileInfo(path(relative)).path());
        EXPECT_TRUE(image.save(path(relative), "PNG"));
        return path(relative);
    }
    // The class rows are cats at 0 and dogs at 1; moveWithSpace's classRow refers to these
    // indexes.
    void addClasses() {
        form->moves().addTargetRow(QStringLiteral("cats"), folder(QStringLiteral("cats")));
        form->moves().addTargetRow(QStringLiteral("dogs"), folder(QStringLiteral("dogs")));
    }
    // The first row whose name matches wins. It returns -1 when no listed file has the name.
    int rowOf(const QString &name) const {
        for (int row = 0; row < model()->rowCount(); ++row)
            if (model()->entryAt(row)->fileName() == name)
                return row;
        return -1;
    }
    // Selects the named files and presses Space with the class chosen.
    void moveWithSpace(const QStringList &names, int classRow) {
        // The selection is cleared first so that only the named rows are selected. Rows are
        // selected whole so that isRowSelected reports them.
        ui().FileList()->selectionModel()->clearSelection();
        for (const QString &name : names)
            ui().FileList()->selectionModel()->select(model()->index(rowOf(name), 0),
                                                      QItemSelectionModel::Select |
                                                          QItemSelectionModel::Rows);
        // Space moves the selection to the folder of the class that is current in the target list,
        // so that class is chosen before the key is sent.
        ui().TargetDirList()->setCurrentItem(ui().TargetDirList()->topLevelItem(classRow));
        ui().FileList()->setFocus();
        QTest::keyClick(ui().FileList(), Qt::Key_Space);
    }
    // The key goes to the file list and reaches the undo action through its window shortcut.
    void pressCtrlZ() { QTest::keyClick(ui().FileList(), Qt::Key_Z, Qt::ControlModifier); }
    // The names come back in row order, which is the order the tests compare against.
    QStringList selectedNames() const {
        QStringList names;
        for (int row = 0; row < model()->rowCount(); ++row)
            if (ui().FileList()->selectionModel()->isRowSelected(row, QModelIndex()))
                names << model()->entryAt(row)->fileName();
        return names;
    }
    QStringList listedNames() const {
        QStringList names;
        for (int row = 0; row < model()->rowCount(); ++row)
            names << model()->entryAt(row)->fileName();
        return names;
    }
    QStringList files(const QString &relative) const {
        return QDir(path(relative)).entryList(QDir::Files, QDir::Name);
    }
};

} // namespace

TEST_F(UndoWindowTest, IsInTheFileMenuAndThePopUpButNotOnTheToolbar) {
    QAction *undo = ui().action("AcUndo");
    ASSERT_NE(undo, nullptr);
    EXPECT_EQ(undo->text(), QString::fromUtf8("元に戻す(&U)"));
    EXPECT_EQ(undo->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Z));
    EXPECT_TRUE(ui().menu("MnFile")->actions().contains(undo));
    EXPECT_TRUE(ui().menu("PmFileList")->actions().contains(undo));
    EXPECT_FALSE(ui().toolBarItems().contains(undo));
    EXPECT_EQ(ui().toolBarItems().size(), 21); // the stored layout's one byte per item
}

// Three batches are moved and then two are taken back. Each Ctrl+Z takes back the newest batch not
// yet undone: first d.png, then b.png and c.png together.
TEST_F(UndoWindowTest, CtrlZTwiceBringsTheLastTwoBatchesBackSelected) {
    addClasses();
    form->fileList().AddFiles(
        {picture(QStringLiteral("in/a.png")), picture(QStringLiteral("in/b.png")),
         picture(QStringLiteral("in/c.png")), picture(QStringLiteral("in/d.png"))});
    moveWithSpace({QStringLiteral("a.png")}, 0);                          // batch 1
    moveWithSpace({QStringLiteral("b.png"), QStringLiteral("c.png")}, 1); // batch 2
    moveWithSpace({QStringLiteral("d.png")}, 0);                          // batch 3
    ASSERT_EQ(model()->rowCount(), 0);

    pressCtrlZ();
    EXPECT_EQ(files(QStringLiteral("in")), QStringList{QStringLiteral("d.png")});
    EXPECT_EQ(selectedNames(), QStringList{QStringLiteral("d.png")});
    EXPECT_EQ(ui().statusPanel(0)->text(), QStringLiteral("1file(s)"));

    pressCtrlZ();
    EXPECT_EQ(
        files(QStringLiteral("in")),
        (QStringList{QStringLiteral("b.png"), QStringLiteral("c.png"), QStringLiteral("d.png")}));
    // Batch 2 was the only move into dogs, so taking it back leaves that folder empty while a.png
    // from batch 1 stays in cats.
    EXPECT_EQ(files(QStringLiteral("dogs")), QStringList());
    EXPECT_EQ(files(QStringLiteral("cats")), QStringList{QStringLiteral("a.png")});
    EXPECT_EQ(listedNames(), (QStringList{QStringLiteral("b.png"), QStringLiteral("c.png"),
                                          QStringLiteral("d.png")}));
    // The batch just taken back is the selection; the one before stays as it was.
    EXPECT_EQ(selectedNames(), (QStringList{QStringLiteral("b.png"), QStringLiteral("c.png")}));
    EXPECT_EQ(ui().statusPanel(1)->text(), QString::fromUtf8("2 件のファイルを元に戻しました"));
    EXPECT_TRUE(ui().action("AcSelectFile")->isEnabled()); // the commands are back
}

TEST_F(UndoWindowTest, AnUndoOntoATakenNameAsksWithTheOverwritePrompt) {
    addClasses();
    form->fileList().AddFiles({picture(QStringLiteral("in/a.png"), Qt::red)});
    moveWithSpace({QStringLiteral("a.png")}, 0);
    ASSERT_EQ(files(QStringLiteral("cats")), QStringList{QStringLiteral("a.png")});
    // A blue file now holds a.png's old name, while the moved red one sits in cats. Undoing would
    // replace it, so the overwrite prompt must ask.
    picture(QStringLiteral("in/a.png"), Qt::blue); // a new file under the old name

    auto asked = std::make_shared<QString>();
    // The prompt's OldFile is captured and the answer is Skip, so the blue file is left in place.
    test::answerNextModal<TFormOverwritePrompt>([asked](TFormOverwritePrompt *prompt) {
        *asked = prompt->OldFile;
        prompt->BtnSkip->click(); // "上書きしない"
    });
    pressCtrlZ();
    EXPECT_EQ(*asked, path(QStringLiteral("in/a.png")));
    // Nothing lost: both files are where they were.
    EXPECT_EQ(QImage(path(QStringLiteral("in/a.png"))).pixelColor(0, 0), QColor(Qt::blue));
    EXPECT_EQ(QImage(path(QStringLiteral("cats/a.png"))).pixelColor(0, 0), QColor(Qt::red));
    EXPECT_TRUE(ui().statusPanel(1)->text().contains(QString::fromUtf8("元の名前が使われていた")))
        << ui().statusPanel(1)->text().toStdString();

    // The file kept is still to be taken back: once its old name is free, it comes back.
    ASSERT_TRUE(QFile::remove(path(QStringLiteral("in/a.png"))));
    showActive(); // the prompt has been the active window
    // With its old name free again, the skipped file is still pending, and the same Ctrl+Z brings
    // the red file back and selects it.
    pressCtrlZ();
    EXPECT_EQ(QImage(path(QStringLiteral("in/a.png"))).pixelColor(0, 0), QColor(Qt::red));
    EXPECT_EQ(files(QStringLiteral("cats")), QStringList());
    EXPECT_EQ(selectedNames(), QStringList{QStringLiteral("a.png")});
}

// What an undo did stays said while the preview shows the files that came back, until the
// user changes the selection.
TEST_F(UndoWindowTest, TheSummaryStaysSaidUntilTheSelectionChanges) {
    const QString back = QString::fromUtf8("%1 件のファイルを元に戻しました");
    const QString changed = QString::fromUtf8(
        "%1 件のファイルは移動後に変更または削除されていたため、元に戻しませんでした");
    const QString failed = QString::fromUtf8("%1 件のファイルを元に戻せませんでした: ");
    const QString others = QString::fromUtf8("（ほか %1 件は別の理由）");
    // Each case moves a.png to e.png into cats and then prepares each file by its entry. With 0
    // the file comes back. With -1 the moved file is deleted before the undo. Any other value is
    // an errno that RefusingOps returns when it is asked to move that file.
    struct Case {
        const char *label;
        QList<int> errors; // for a.png to e.png once moved: 0 comes back, -1 deleted meanwhile
        QString said;
    };
    const QString twoSpaces = QStringLiteral("  ");
    // Trace of "refused": b and e come back, giving a count of 2. a, c and d fail, giving 3. The
    // expected text gives the EACCES message, EACCES being both the first and the most frequent
    // error, and counts the single EROFS failure as the one other. In "refused alike" only one
    // file fails, so there is no tail for other reasons.
    for (const Case &c :
         {Case{"changed", {0, -1, 0, -1, -1}, back.arg(2) + twoSpaces + changed.arg(3)},
          Case{"refused",
               {EACCES, 0, EROFS, EACCES, 0},
               back.arg(2) + twoSpaces + failed.arg(3) + FileOps::errorText(EACCES) +
                   others.arg(1)},
          Case{"refused alike",
               {0, 0, ENOSPC, 0, 0},
               back.arg(4) + twoSpaces + failed.arg(1) + FileOps::errorText(ENOSPC)}}) {
        SCOPED_TRACE(c.label);
        // Files refused in an earlier case are still in cats, so the folder is removed and then
        // made again by addClasses; every case starts with an empty class folder.
        QDir(path(QStringLiteral("cats"))).removeRecursively();
        startWindow();
        test::RefusingOps ops;
        // The window's file operations go through RefusingOps for this case only. It is unhooked
        // at the end of the loop body, before the local ops object is destroyed.
        environment->ops.use(&ops);
        addClasses();
        QStringList names;
        for (const char *name : {"a.png", "b.png", "c.png", "d.png", "e.png"})
            names << QString::fromLatin1(name);
        QStringList sources;
        for (const QString &name : names)
            sources << picture(QStringLiteral("in/") + name);
        // z.png lies outside in/ and is not moved, so it stays listed through the move.
        form->fileList().AddFiles(sources + QStringList{picture(QStringLiteral("z.png"))});
        moveWithSpace(names, 0);
        ASSERT_EQ(listedNames(), QStringList{QStringLiteral("z.png")});
        QStringList cameBack;
        for (qsizetype i = 0; i < names.size(); ++i) {
            const QString moved = path(QStringLiteral("cats/") + names.at(i));
            if (c.errors.at(i) == -1) {
                QFile::remove(moved); // deleted since
            } else if (c.errors.at(i) != 0) {
                ops.refused << moved;
                ops.errorOf.insert(moved, c.errors.at(i));
            } else {
                cameBack << names.at(i);
            }
        }
        pressCtrlZ();
        // The selection after the undo is exactly the files that came back, in row order, and none
        // of the refused or deleted ones.
        EXPECT_EQ(selectedNames(), cameBack);
        EXPECT_EQ(ui().statusPanel(1)->text(), c.said);

        // The preview shows the first file back, and has its size to say: the summary stays.
        letPreviewRest();
        // The wait of up to 5000 ms is for the preview to load a picture. Even after it loads, the
        // summary must not be replaced by that picture's size text.
        EXPECT_TRUE(QTest::qWaitFor(
            [&] { return !ui().child<QLabel>("Image1")->pixmap().isNull(); }, 5000));
        EXPECT_EQ(ui().statusPanel(1)->text(), c.said);

        // Pressing Down changes the selection to a single row. Only then does the status panel
        // give way to that picture's size.
        QTest::keyClick(ui().FileList(), Qt::Key_Down);
        EXPECT_EQ(selectedNames().size(), 1);
        letPreviewRest(); // the next file's size comes with its picture
        EXPECT_TRUE(QTest::qWaitFor(
            [&] { return ui().statusPanel(1)->text() == QStringLiteral("H:3 W:4"); }, 5000));
        environment->ops.use(nullptr);
    }
}

TEST_F(UndoWindowTest, ANewWindowUndoesTheBatchOfTheOldOne) {
    addClasses();
    form->fileList().AddFiles(
        {picture(QStringLiteral("in/a.png")), picture(QStringLiteral("in/b.png"))});
    moveWithSpace({QStringLiteral("a.png"), QStringLiteral("b.png")}, 1);
    ASSERT_EQ(files(QStringLiteral("dogs")),
              (QStringList{QStringLiteral("a.png"), QStringLiteral("b.png")}));

    // The new window begins with an empty list. Ctrl+Z still finds the two-file batch through the
    // journal in the state folder and lists and selects both files.
    startWindow(); // as after a restart, on the same state folder
    ASSERT_EQ(model()->rowCount(), 0);
    pressCtrlZ();
    EXPECT_EQ(files(QStringLiteral("in")),
              (QStringList{QStringLiteral("a.png"), QStringLiteral("b.png")}));
    EXPECT_EQ(selectedNames(), (QStringList{QStringLiteral("a.png"), QStringLiteral("b.png")}));
    // The journal is kept as a folder under the state home.
    EXPECT_TRUE(QFileInfo::exists(home.stateHome() + QStringLiteral("/velmora/undo.journal.d")));
}

// ---- deleting to the trash ----

namespace {

// A file system without a trash.
struct NoTrashOps final : FileOps {
    // With no trash folder and every move to the trash failing with ENOTSUP, the delete prompt has
    // to offer a permanent delete instead.
    QString trashFolder(const Path &) override { return {}; }
    Result<QString> moveToTrash(const Path &) override { return failure(ENOTSUP); }
};

} // namespace

// The file must go to the trash under the data home, into files/ with a .trashinfo record in info/
// as in the freedesktop trash layout, and not be removed outright.
TEST_F(UndoWindowTest, WithTheTrashOnADeletedFileIsFoundInTheTrash) {
    form->settings().DeleteToTrash = true;
    form->fileList().AddFiles({picture(QStringLiteral("in/a.png"))});
    ui().action("AcSelectAll")->trigger();
    auto question = std::make_shared<QString>();
    test::answerNextModal<TFormDeletePrompt>([question](TFormDeletePrompt *prompt) {
        *question = prompt->Label1->text();
        prompt->BtnYes->click();
    });
    ui().action("AcDeleteFile")->trigger();
    EXPECT_EQ(*question, QString::fromUtf8("このファイルをごみ箱に移動してよろしいですか？"));
    EXPECT_EQ(model()->rowCount(), 0);
    EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("in/a.png"))));
    EXPECT_TRUE(QFileInfo::exists(home.dataHome() + QStringLiteral("/Trash/files/a.png")));
    EXPECT_TRUE(QFileInfo::exists(home.dataHome() + QStringLiteral("/Trash/info/a.png.trashinfo")));
}

TEST_F(UndoWindowTest, WhereThereIsNoTrashThePromptSaysTheFileIsGoneForGood) {
    NoTrashOps ops;
    environment->ops.use(&ops);
    form->settings().DeleteToTrash = true;
    form->fileList().AddFiles({picture(QStringLiteral("in/a.png"))});
    ui().action("AcSelectAll")->trigger();
    auto question = std::make_shared<QString>();
    test::answerNextModal<TFormDeletePrompt>([question](TFormDeletePrompt *prompt) {
        *question = prompt->Label1->text();
        prompt->BtnYes->click();
    });
    ui().action("AcDeleteFile")->trigger();
    EXPECT_EQ(*question, QString::fromUtf8("このファイルはごみ箱に移動できません。\n"
                                           "完全に削除してよろしいですか？"));
    EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("in/a.png"))));
    // The file is gone after the Yes, and no Trash folder has been made anywhere.
    EXPECT_FALSE(QFileInfo::exists(home.dataHome() + QStringLiteral("/Trash")));
}

// The way back from a delete: the Delete key, the prompt answered はい, the file in the trash and
// the next one selected; Ctrl+Z brings it back from the trash under its old name, selected.
TEST_F(UndoWindowTest, ADeleteToTheTrashIsTakenBackByCtrlZ) {
    // With SelectNextAfterMove on, the row after the deleted one, c.png, becomes the selection.
    form->settings().DeleteToTrash = true;
    form->settings().SelectNextAfterMove = true;
    form->fileList().AddFiles({picture(QStringLiteral("in/a.png")),
                               picture(QStringLiteral("in/b.png"), Qt::red),
                               picture(QStringLiteral("in/c.png"))});
    ui().FileList()->setFocus();
    // ClearAndSelect with Rows makes b.png both the current row and the only selected one, which
    // the Delete key then acts on.
    ui().FileList()->selectionModel()->setCurrentIndex(
        model()->index(rowOf(QStringLiteral("b.png")), 0),
        QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    ASSERT_EQ(selectedNames(), QStringList{QStringLiteral("b.png")});
    auto asked = std::make_shared<QString>();
    test::answerNextModal<TFormDeletePrompt>([asked](TFormDeletePrompt *prompt) {
        *asked = prompt->EditFileName->text();
        prompt->BtnYes->click();
    });
    QTest::keyClick(ui().FileList(), Qt::Key_Delete);
    EXPECT_EQ(*asked, QStringLiteral("b.png"));
    const QString trashed = home.dataHome() + QStringLiteral("/Trash/files/b.png");
    const QString record = home.dataHome() + QStringLiteral("/Trash/info/b.png.trashinfo");
    EXPECT_TRUE(QFileInfo::exists(trashed));
    EXPECT_TRUE(QFileInfo::exists(record));
    EXPECT_EQ(listedNames(), (QStringList{QStringLiteral("a.png"), QStringLiteral("c.png")}));
    EXPECT_EQ(selectedNames(), QStringList{QStringLiteral("c.png")}); // and so previewed

    showActive(); // the prompt has been the active window
    pressCtrlZ();
    // The red pixel shows that the restored file is the one that went to the trash.
    EXPECT_EQ(QImage(path(QStringLiteral("in/b.png"))).pixelColor(0, 0), QColor(Qt::red));
    // Both the trashed file and its .trashinfo record are gone once the file is restored.
    EXPECT_FALSE(QFileInfo::exists(trashed));
    EXPECT_FALSE(QFileInfo::exists(record));
    EXPECT_TRUE(listedNames().contains(QStringLiteral("b.png")));
    EXPECT_EQ(selectedNames(), QStringList{QStringLiteral("b.png")});
    EXPECT_EQ(model()->entryAt(ui().FileList()->currentIndex().row())->fileName(),
              QStringLiteral("b.png"));
    EXPECT_EQ(ui().statusPanel(1)->text(), QString::fromUtf8("1 件のファイルを元に戻しました"));
}

// A file deleted for good cannot come back: Ctrl+Z says so and takes nothing else back; the
// next Ctrl+Z takes back the move before it.
TEST_F(UndoWindowTest, CtrlZAfterAPermanentDeleteSaysSoThenTakesBackTheMoveBefore) {
    form->settings().DeleteToTrash = false;
    addClasses();
    form->fileList().AddFiles(
        {picture(QStringLiteral("in/a.png")), picture(QStringLiteral("in/b.png"))});
    moveWithSpace({QStringLiteral("a.png")}, 0);
    ASSERT_EQ(files(QStringLiteral("cats")), QStringList{QStringLiteral("a.png")});
    // Only b.png is still listed, so selecting all and deleting removes it for good.
    ui().action("AcSelectAll")->trigger();
    test::answerNextModal<TFormDeletePrompt>(
        [](TFormDeletePrompt *prompt) { prompt->BtnYes->click(); });
    ui().action("AcDeleteFile")->trigger();
    ASSERT_EQ(files(QStringLiteral("in")), QStringList());

    showActive(); // the prompt has been the active window
    // The newest batch is the permanent delete. Ctrl+Z reports that it cannot be taken back and
    // leaves the earlier move where it is.
    pressCtrlZ();
    EXPECT_EQ(ui().statusPanel(1)->text(),
              QString::fromUtf8("1 件のファイルは完全に削除したため、元に戻せません"));
    EXPECT_EQ(files(QStringLiteral("cats")), QStringList{QStringLiteral("a.png")});
    EXPECT_EQ(files(QStringLiteral("in")), QStringList());

    // The next Ctrl+Z reaches the batch before it, the move of a.png, and brings it back selected.
    pressCtrlZ();
    EXPECT_EQ(files(QStringLiteral("in")), QStringList{QStringLiteral("a.png")});
    EXPECT_EQ(selectedNames(), QStringList{QStringLiteral("a.png")});
}
