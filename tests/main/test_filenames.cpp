#include "main/filelistmodel.h"
#include "main/movefile.h"
#include "platform/filename.h"
#include "platform/fileops.h"
#include "tests/support/testsupport.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

using namespace velmora;

namespace {

// Names unpacked from Windows archives: the bytes on disk are what counts.
const QByteArray kCp932Name("\x95\x5c\x8e\x86.jpg");       // 表紙.jpg in CP932
const QByteArray kOddName("\x80\xff\x81.jpg");             // neither UTF-8 nor CP932
const QByteArray kCp932Folder("\x83\x5c\x83\x74\x83\x67"); // ソフト in CP932

struct NoQuestions final : OverwriteAsker, DeleteAsker {
    bool AskOverwrite(const QString &, const QString &, SameNamePolicy &) override { return false; }
    bool AskDelete(const QString &, DeleteState &) override { return true; }
};

struct NameCase {
    const char *what;
    QByteArray bytes;
    const char16_t *shown;
};

class ListedName : public ::testing::TestWithParam<NameCase> {
protected:
    test::RawTempDir dir;
    FileListModel model{FileOps::system()};
    AddFilesObserver observer;
};

} // namespace

// A folder scan lists the file under its own bytes and shows it readably; every operation
// afterwards reaches it by those bytes.
TEST_P(ListedName, ScanKeepsTheBytesAndShowsTheNameReadably) {
    const NameCase &c = GetParam();
    test::writeRawFile(dir.path(), c.bytes, "12345");
    model.AddFiles({dir.path()}, false, observer);
    ASSERT_EQ(model.rowCount(), 1);
    TFileInfo *entry = model.entryAt(0);
    EXPECT_EQ(encodeFileName(entry->fileName()), c.bytes);
    EXPECT_EQ(entry->Size, 5); // the scan's record
    EXPECT_EQ(model.data(model.index(0, FileListModel::ColName), Qt::DisplayRole).toString(),
              QStringView(c.shown).toString());
    // The in-place edit starts from the text shown.
    EXPECT_EQ(model.data(model.index(0, FileListModel::ColName), Qt::EditRole).toString(),
              QStringView(c.shown).toString());

    entry->ReadFromDisk(FileOps::system());
    EXPECT_EQ(entry->Size, 5);
    EXPECT_EQ(FormatFileSize(entry->FullPath, FileOps::system()),
              QStringLiteral("5 Bytes (0.0 KB)"));
    EXPECT_EQ(FileOps::system().stat(entry->FullPath).size, 5);
}

// Moving, comparing and deleting such a file keep its name byte for byte.
TEST_P(ListedName, MoveCompareAndDeleteKeepTheBytes) {
    const NameCase &c = GetParam();
    const QString in = test::makeRawFolder(dir.path(), "in");
    const QString out = test::makeRawFolder(dir.path(), "out");
    const QString source = test::writeRawFile(in, c.bytes, "same");
    NoQuestions askers;
    SameNamePolicy action = SameNamePolicy::CompareContents; // when the name is taken
    ASSERT_TRUE(MoveFileWithPolicy(source, out + QLatin1Char('/') + fileNameOfPath(source), action,
                                   askers, FileOps::system()));
    EXPECT_EQ(test::rawNames(out), QList<QByteArray>{c.bytes});
    EXPECT_TRUE(test::rawNames(in).isEmpty());

    // A second file of that name with the same contents replaces it after the comparison.
    const QString again = test::writeRawFile(in, c.bytes, "same");
    const QString moved = out + QLatin1Char('/') + fileNameOfPath(again);
    EXPECT_TRUE(sameFileContents(again, moved));
    ASSERT_TRUE(MoveFileWithPolicy(again, moved, action, askers, FileOps::system()));
    EXPECT_EQ(test::rawNames(out), QList<QByteArray>{c.bytes});

    DeleteState state = DeleteState::Ask;
    EXPECT_TRUE(DeleteFileWithPrompt(moved, state, askers, FileOps::system()));
    EXPECT_TRUE(test::rawNames(out).isEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    Names, ListedName,
    ::testing::Values(NameCase{"utf8", QByteArray("\xe8\xa1\xa8\xe7\xb4\x99.jpg"), u"表紙.jpg"},
                      NameCase{"cp932", kCp932Name, u"表紙.jpg"},
                      NameCase{"neither", kOddName, u"\\x80\\xFF\\x81.jpg"}),
    [](const ::testing::TestParamInfo<NameCase> &paramInfo) {
        return std::string(paramInfo.param.what);
    });

// A sub-folder whose name is not UTF-8 is entered by a recursive scan; the folder column
// shows it readably and the files inside keep the folder's bytes.
TEST(ListedFolder, RecursionEntersAFolderNamedInCp932) {
    test::RawTempDir dir;
    const QString sub = test::makeRawFolder(dir.path(), kCp932Folder);
    test::writeRawFile(sub, kCp932Name);
    test::writeRawFile(sub, "plain.jpg");
    FileListModel model{FileOps::system()};
    AddFilesObserver observer;
    model.AddFiles({dir.path()}, true, observer);
    ASSERT_EQ(model.rowCount(), 2);
    for (int row = 0; row < 2; ++row) {
        const TFileInfo *entry = model.entryAt(row);
        EXPECT_EQ(encodeFileName(entry->folder()),
                  encodeFileName(dir.path()) + '/' + kCp932Folder + '/');
        EXPECT_EQ(
            model.data(model.index(row, FileListModel::ColFolder), Qt::DisplayRole).toString(),
            dir.path() + QString::fromUtf8("/ソフト/"));
        EXPECT_TRUE(FileOps::system().stat(entry->FullPath).exists);
    }
}

// Sorting by name follows the text shown: 表紙 (CP932 on disk) sorts with the other names
// by what the user reads.
TEST(ListedFolder, SortByNameUsesTheShownText) {
    test::RawTempDir dir;
    test::writeRawFile(dir.path(), "b.jpg");
    test::writeRawFile(dir.path(), "\x82\x60.jpg"); // Ａ.jpg (full-width A) in CP932
    test::writeRawFile(dir.path(), "c.jpg");
    FileListModel model{FileOps::system()};
    AddFilesObserver observer;
    model.AddFiles({dir.path()}, false, observer);
    model.sortBy(1);
    model.sortBy(0);
    QStringList shown;
    for (int row = 0; row < model.rowCount(); ++row)
        shown << model.data(model.index(row, FileListModel::ColName), Qt::DisplayRole).toString();
    // The escaped form "\x82..." would sort first; the shown Ａ sorts after the ASCII letters.
    EXPECT_EQ(shown.indexOf(QString::fromUtf8("Ａ.jpg")), 2);
}
