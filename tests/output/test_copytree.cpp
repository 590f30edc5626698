/*
 * Tests copyFolderTree, which recreates a source folder's sub-folders under a destination but
 * leaves out files and .git. It reports each folder as it tries it and rewrites that report when
 * the folder fails. The fixture builds the source tree, and run() gathers the per-folder lines and
 * stores the failure count in failed. Expected lines follow the file system's listing order, with
 * parents before children.
 */
#include "tools/output/copytree.h"

#include "tests/support/testsupport.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cerrno>

namespace velmora {
namespace {

using namespace Qt::StringLiterals;

// Lists the names of folder's direct sub-folders, hidden ones included, in the file system's own
// order, so expected lines do not assume sorting.
QStringList listed(const QString &folder) {
    QStringList names;
    QDirIterator it(folder, QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden);
    while (it.hasNext())
        names.append(QFileInfo(it.next()).fileName());
    return names;
}

class CopyTree : public ::testing::Test {
protected:
    CopyTree() {
        for (const char *f : {"src/A/A1", "src/B/B1", "src/.git/objects", "dst"})
            QDir().mkpath(m_dir.filePath(QString::fromUtf8(f)));
        test::writeFile(m_dir.filePath(u"src/A/file.jpg"_s), "x");
        test::writeFile(m_dir.filePath(u"src/top.txt"_s), "x");
    }
    // The failure callback must name the line just started and replaces it, so a failed folder
    // still yields one line.
    QStringList run(FileOps &ops, const QString &dest) {
        QStringList lines;
        failed = copyFolderTree(
            m_dir.filePath(u"src"_s), dest, ops, [&](const QString &r) { lines.append(r); },
            [&](const QString &r, int error) {
                ASSERT_EQ(lines.last(), r);
                lines.last() = copyTreeLine(r, error);
            });
        return lines;
    }
    static QString failedWith(int error) {
        return u" :失敗 ("_s + FileOps::errorText(error) + u')';
    }
    // Gives every top-level name first, then each child, which the fixture names as its parent
    // plus 1. A listing of A, B gives A, B, A/A1, B/B1.
    QStringList expected(const QString &suffix) const {
        QStringList order = listed(m_dir.filePath(u"src"_s));
        order.removeAll(u".git"_s);
        QStringList lines;
        for (const QString &name : order)
            lines.append(name + suffix);
        for (const QString &name : order)
            lines.append(name + u"/"_s + name + u"1"_s + suffix);
        return lines;
    }
    QTemporaryDir m_dir;
    // -1 until run() stores a count, so an unset value is not mistaken for zero failures.
    int failed = -1;
};

TEST_F(CopyTree, ParentsFirstThenFailsOnSecondRun) {
    const QString dest = m_dir.filePath(u"dst"_s);
    EXPECT_EQ(run(FileOps::system(), dest), expected(u" :作成"_s));
    EXPECT_EQ(failed, 0);
    EXPECT_TRUE(QFileInfo(dest + u"/A/A1"_s).isDir());
    EXPECT_TRUE(QFileInfo(dest + u"/B/B1"_s).isDir());
    EXPECT_FALSE(QFile::exists(dest + u"/.git"_s));
    EXPECT_FALSE(QFile::exists(dest + u"/A/file.jpg"_s));
    EXPECT_FALSE(QFile::exists(dest + u"/top.txt"_s));
    // All four folders now exist, so each fails with EEXIST; the trailing slash leaves the
    // relative names unchanged.
    EXPECT_EQ(run(FileOps::system(), dest + u"/"_s), expected(failedWith(EEXIST)));
    EXPECT_EQ(failed, 4);
}

TEST_F(CopyTree, MissingDestinationFailsEverything) {
    EXPECT_EQ(run(FileOps::system(), m_dir.filePath(u"nowhere"_s)), expected(failedWith(ENOENT)));
    EXPECT_EQ(failed, 4);
    EXPECT_FALSE(QFile::exists(m_dir.filePath(u"nowhere"_s)));
}

TEST_F(CopyTree, RefusedFolderFailsItsChildren) {
    class RefuseA final : public FileOps {
    public:
        Result<void> makeDir(const Path &path) override {
            return path.text().endsWith(u"/A"_s) ? failure(EACCES)
                                                 : FileOps::system().makeDir(path);
        }
    } ops;
    // A/A1 fails with ENOENT because its parent was refused, while B and B/B1 succeed, which makes
    // two failures. contains() is used because the order follows the listing.
    const QStringList lines = run(ops, m_dir.filePath(u"dst"_s));
    EXPECT_TRUE(lines.contains(u"A"_s + failedWith(EACCES))) << lines.join(u'|').toStdString();
    EXPECT_TRUE(lines.contains(u"A/A1"_s + failedWith(ENOENT)));
    EXPECT_TRUE(lines.contains(u"B/B1 :作成"_s));
    EXPECT_EQ(failed, 2);
}

TEST(CopyTreeMessages, TheClosingMessageCountsTheFailures) {
    EXPECT_EQ(copyTreeFinishedMessage(0), u"終了しました."_s);
    EXPECT_EQ(copyTreeFinishedMessage(3), u"終了しました. 3 個のフォルダを作成できませんでした."_s);
}

TEST_F(CopyTree, EmptyOrMissingSourceTriesNothing) {
    QStringList folders;
    CollectFolders(FileOps::system(), m_dir.filePath(u"dst/"_s), QString(), folders);
    EXPECT_TRUE(folders.isEmpty());
    CollectFolders(FileOps::system(), m_dir.filePath(u"absent/"_s), QString(), folders);
    EXPECT_TRUE(folders.isEmpty());
}

TEST_F(CopyTree, LinkLoopIsListedOnce) {
    ASSERT_TRUE(QFile::link(m_dir.filePath(u"src"_s), m_dir.filePath(u"src/A/A1/back"_s)));
    QStringList folders;
    CollectFolders(FileOps::system(), m_dir.filePath(u"src"_s), QString(), folders);
    // A, A/A1, B, B/B1 and the link itself: the link is listed but not entered, and .git is left
    // out.
    EXPECT_EQ(folders.size(), 5);
    EXPECT_TRUE(folders.contains(u"A/A1/back"_s));
}

TEST(CopyTreeStart, EnabledOnlyForTwoDifferentTexts) {
    const struct {
        const char *source, *dest;
        bool enabled;
    } cases[] = {{"", "", false},    {"/a", "", false},   {"", "/b", false}, {"/a", "/a", false},
                 {"/a", "/A", true}, {"/a", "/a/", true}, {"/a", "/b", true}};
    // Both texts must be non-empty and differ, and the comparison is exact, so case or a trailing
    // slash counts as a difference.
    for (const auto &c : cases)
        EXPECT_EQ(copyTreeCanStart(QString::fromUtf8(c.source), QString::fromUtf8(c.dest)),
                  c.enabled)
            << c.source << " " << c.dest;
}

} // namespace
} // namespace velmora
