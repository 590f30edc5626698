/*
 * Checks that the main window handles file names whose bytes are not valid UTF-8 when it lists,
 * moves into a class folder, renames, deletes, takes names from the command line and previews.
 * Each test writes files by their raw bytes into an "in" folder inside the fixture's temporary
 * folder and adds that folder to the list. It then drives the window's actions and keys and
 * compares the folder contents byte for byte through rawNames. The fixture installs an asker that
 * refuses every overwrite, approves every delete and records each path it is asked about.
 */
#include "main/filelistmodel.h"
#include "main/formmain.h"
#include "main/movefile.h"
#include "platform/filename.h"
#include "platform/haldexbinding.h"
#include "tests/main/mainwindowfixture.h"
#include "tests/support/mainwindowcontrols.h"
#include "tests/support/testsupport.h"

#include <QAction>
#include <QApplication>
#include <QBuffer>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include <algorithm>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

using namespace velmora;

namespace {

const QByteArray kCp932Name("\x95\x5c\x8e\x86.png"); // 表紙.png in CP932
const QByteArray kOddName("\x80\xff\x81.png");       // neither UTF-8 nor CP932

// Builds an in-memory PNG of the given size filled with one colour; the preview test reads its
// width and height back, and the command-line test compares a file's size to the length of a fresh
// call.
QByteArray png(int w, int h) {
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Serves as both move askers: it refuses every overwrite, approves every delete and appends each
// path it is asked to delete.
struct YesToDelete final : OverwriteAsker, DeleteAsker {
    QStringList asked;
    bool AskOverwrite(const QString &, const QString &, SameNamePolicy &) override { return false; }
    bool AskDelete(const QString &path, DeleteState &) override {
        asked << path;
        return true;
    }
};

// in holds the files a test writes; cls is the folder used as the class target.
struct NamesWindowFixture : test::MainWindowFixtureOf<> {
    YesToDelete askers;
    QString in, cls;

    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(test::MainWindowFixtureOf<>::SetUp());
        // The askers are installed before any action runs, so no dialog can block a test.
        form->moves().setMoveAskers(&askers, &askers);
        in = dir.path() + QStringLiteral("/in");
        cls = dir.path() + QStringLiteral("/class");
        // The folders are made through their encoded bytes, and setup fails if either one already
        // exists.
        ASSERT_EQ(::mkdir(encodeFileName(in).constData(), 0755), 0);
        ASSERT_EQ(::mkdir(encodeFileName(cls).constData(), 0755), 0);
    }
    void TearDown() override {
        // The form is destroyed before the tree is removed, so the window no longer works on those
        // files.
        form.reset();
        // QTemporaryDir cannot reach names that are not UTF-8: removed by their bytes.
        std::filesystem::remove_all(encodeFileName(dir.path()).toStdString());
        test::MainWindowFixtureOf<>::TearDown();
    }
    QString shownName(int row) const {
        return model()
            ->data(model()->index(row, FileListModel::ColName), Qt::DisplayRole)
            .toString();
    }
    // Returns the first row whose name column shows exactly text, or -1 when no row does.
    int rowShowing(const QString &text) const {
        for (int row = 0; row < model()->rowCount(); ++row)
            if (shownName(row) == text)
                return row;
        return -1;
    }
    void selectRow(int row) { ui().FileList()->setCurrentIndex(model()->index(row, 0)); }
    // F2 on the row, the editor's text replaced by `text` (null: left as it starts), Enter.
    QString editName(int row, const char *text) {
        form->show();
        selectRow(row);
        ui().action("AcRename")->trigger();
        auto *editor =
            qobject_cast<QLineEdit *>(ui().FileList()->indexWidget(model()->index(row, 0)));
        // Without a line edit on column 0, a sentinel text is returned so the caller's comparison
        // fails visibly.
        if (!editor)
            return QStringLiteral("no editor");
        // The text is captured before any replacement so the caller can check what the rename
        // started from.
        const QString started = editor->text();
        if (text)
            editor->setText(QString::fromUtf8(text));
        QTest::keyClick(editor, Qt::Key_Return);
        // The editor commits after the key, and the rename runs after the commit.
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
        return started;
    }
};

} // namespace

// The bug: such a file was listed with replacement characters and the move into a class left
// nothing there and said nothing.
TEST_F(NamesWindowFixture, SpaceMovesAFileNamedInCp932IntoTheClassByteForByte) {
    test::writeRawFile(in, kCp932Name, png(4, 3));
    test::writeRawFile(in, kOddName, png(4, 3));
    form->fileList().AddFiles({in});
    ASSERT_EQ(model()->rowCount(), 2);
    EXPECT_GE(rowShowing(QString::fromUtf8("表紙.png")), 0);
    // A name that does not decode is expected to be shown with one \xHH escape per byte.
    EXPECT_GE(rowShowing(QStringLiteral("\\x80\\xFF\\x81.png")), 0);

    // The new target row is made current, so Space moves the selection into cls.
    form->moves().addTargetRow(QStringLiteral("class"), cls);
    ui().TargetDirList()->setCurrentItem(ui().TargetDirList()->topLevelItem(0));
    ui().action("AcSelectAll")->trigger();
    QTest::keyClick(ui().FileList(), Qt::Key_Space);
    EXPECT_EQ(model()->rowCount(), 0);
    // Both files must arrive in cls with exactly the bytes they were written with.
    EXPECT_EQ(test::rawNames(cls), (QList<QByteArray>{kOddName, kCp932Name}));
    EXPECT_TRUE(test::rawNames(in).isEmpty());
}

TEST_F(NamesWindowFixture, RenameStartsFromTheShownNameAndUnchangedRenamesNothing) {
    test::writeRawFile(in, kCp932Name, png(4, 3));
    form->fileList().AddFiles({in});
    ASSERT_EQ(model()->rowCount(), 1);

    EXPECT_EQ(editName(0, nullptr), QString::fromUtf8("表紙.png"));
    // Committing the text unchanged leaves the CP932 bytes on disk and in the entry.
    EXPECT_EQ(test::rawNames(in), QList<QByteArray>{kCp932Name}); // committed unchanged: no rename
    EXPECT_EQ(encodeFileName(model()->entryAt(0)->fileName()), kCp932Name);

    // A second rename still starts from the decoded name, and its new name replaces the file on
    // disk.
    EXPECT_EQ(editName(0, "表紙-2.png"), QString::fromUtf8("表紙.png"));
    EXPECT_EQ(test::rawNames(in), QList<QByteArray>{QByteArray("\xe8\xa1\xa8\xe7\xb4\x99-2.png")});
    EXPECT_EQ(shownName(0), QString::fromUtf8("表紙-2.png"));
}

TEST_F(NamesWindowFixture, RenamedNameJoinsTheFolderByItsOwnBytes) {
    // The folder path is joined from encoded bytes and then decoded, so encodeFileName restores
    // the CP932 folder bytes.
    const QByteArray folderBytes("\x83\x5c\x83\x74\x83\x67"); // ソフト in CP932
    const QString folder = decodeFileName(encodeFileName(in) + '/' + folderBytes);
    ASSERT_EQ(::mkdir(encodeFileName(folder).constData(), 0755), 0);
    test::writeRawFile(folder, kOddName, png(4, 3));
    form->fileList().AddFiles({folder});
    ASSERT_EQ(model()->rowCount(), 1);
    // The editor starts from the escaped form of the odd name.
    EXPECT_EQ(editName(0, "a.png"), QStringLiteral("\\x80\\xFF\\x81.png"));
    EXPECT_EQ(test::rawNames(folder), QList<QByteArray>{QByteArray("a.png")});
    // The folder column shows the decoded folder name and ends with a slash.
    EXPECT_EQ(
        model()->data(model()->index(0, FileListModel::ColFolder), Qt::DisplayRole).toString(),
        in + QString::fromUtf8("/ソフト/"));
}

TEST_F(NamesWindowFixture, DeleteRemovesTheFileByItsBytes) {
    const QString path = test::writeRawFile(in, kOddName, "x");
    form->fileList().AddFiles({in}); // listed by the folder scan
    ui().action("AcSelectAll")->trigger();
    ui().action("AcDeleteFile")->trigger();
    // The delete asker must be asked about exactly the path writeRawFile returned.
    EXPECT_EQ(askers.asked, QStringList{path});
    EXPECT_EQ(model()->rowCount(), 0);
    EXPECT_TRUE(test::rawNames(in).isEmpty());
}

// A name given relative to the working folder is listed under its full path, bytes kept.
TEST_F(NamesWindowFixture, CommandLineArgumentsKeepTheirBytes) {
    const QString path = test::writeRawFile(in, kCp932Name, png(4, 3));
    QByteArray argument = kCp932Name;
    // The argument is passed as raw bytes, the form a program receives in argv.
    char *argv[] = {const_cast<char *>("velmora"), argument.data()};
    const QStringList arguments = decodeArguments(2, argv);
    ASSERT_EQ(encodeFileName(arguments.value(0)), kCp932Name);
    char previous[4096];
    ASSERT_NE(::getcwd(previous, sizeof previous), nullptr);
    // The working folder becomes in, so the bare name resolves to the file; the old folder is
    // restored before the remaining checks.
    ASSERT_EQ(::chdir(encodeFileName(in).constData()), 0);
    form->setCommandLine(arguments);
    form->FormShow();
    ASSERT_EQ(::chdir(previous), 0);
    ASSERT_EQ(model()->rowCount(), 1);
    EXPECT_EQ(encodeFileName(model()->entryAt(0)->FullPath), encodeFileName(path));
    // Matching the size of a 4 by 3 PNG shows that the listed file is the one written.
    EXPECT_EQ(model()->entryAt(0)->Size, png(4, 3).size());
}

TEST_F(NamesWindowFixture, PreviewLoadsAPictureNamedInCp932) {
    test::writeRawFile(in, kCp932Name, png(7, 5));
    form->fileList().AddFiles({in});
    form->show();
    selectRow(0);
    letPreviewRest();
    // Waits up to five seconds for the second status panel to be filled.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !ui().statusPanel(1)->text().isEmpty(); }, 5000));
    // A 7 by 5 picture is reported with height first, as H:5 W:7.
    EXPECT_EQ(ui().statusPanel(1)->text(), QStringLiteral("H:5 W:7"));
}
