// The desktop trash through FileOps, and deleting to it: the freedesktop.org layout in a
// temporary $XDG_DATA_HOME.
#include "main/movefile.h"
#include "platform/filename.h"
#include "platform/fileops.h"
#include "tests/support/scriptedaskers.h"
#include "tests/support/testsupport.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>
#include <gtest/gtest.h>

#include <cerrno>
#include <climits>

using namespace velmora;
using velmora::test::ScriptedAskers;

namespace {

struct TrashTest : ::testing::Test {
    test::ScopedConfigHome home; // $XDG_DATA_HOME/Trash is the home trash
    QTemporaryDir dir;
    QString path(const QString &relative) const { return dir.path() + QLatin1Char('/') + relative; }
    QString trash(const QString &relative) const {
        return home.dataHome() + QStringLiteral("/Trash/") + relative;
    }
};

// The named files' file system has no trash.
struct PartlyTrashlessOps final : FileOps {
    QSet<QString> noTrash;
    QString trashFolder(const QString &path) override {
        return noTrash.contains(path) ? QString() : FileOps::trashFolder(path);
    }
};

} // namespace

TEST_F(TrashTest, AFileGoesToTheHomeTrashWithItsInfoFile) {
    const QString file = test::writeFile(path(QStringLiteral("in/a b.png")), "picture");
    EXPECT_EQ(FileOps::system().trashFolder(file), home.dataHome() + QStringLiteral("/Trash"));
    ASSERT_EQ(FileOps::system().moveToTrash(file), 0);
    EXPECT_FALSE(QFileInfo::exists(file));
    EXPECT_EQ(test::readFile(trash(QStringLiteral("files/a b.png"))), QByteArray("picture"));
    const QByteArray info = test::readFile(trash(QStringLiteral("info/a b.png.trashinfo")));
    EXPECT_TRUE(info.startsWith("[Trash Info]\nPath=")) << info.constData();
    EXPECT_TRUE(info.contains("\nPath=" + encodeFileName(file).toPercentEncoding("/") + '\n'))
        << info.constData();
    EXPECT_TRUE(info.contains("\nDeletionDate=")) << info.constData();
}

TEST_F(TrashTest, ATakenNameInTheTrashGetsANumberAndANameThatIsNotUtf8Survives) {
    const QString first = test::writeFile(path(QStringLiteral("1/a.png")), "first");
    const QString second = test::writeFile(path(QStringLiteral("2/a.png")), "second");
    ASSERT_EQ(FileOps::system().moveToTrash(first), 0);
    ASSERT_EQ(FileOps::system().moveToTrash(second), 0);
    EXPECT_EQ(test::readFile(trash(QStringLiteral("files/a.png"))), QByteArray("first"));
    EXPECT_EQ(test::readFile(trash(QStringLiteral("files/a.2.png"))), QByteArray("second"));
    EXPECT_TRUE(QFileInfo::exists(trash(QStringLiteral("info/a.2.png.trashinfo"))));

    QDir().mkpath(path(QStringLiteral("raw")));
    const QString raw = test::writeRawFile(path(QStringLiteral("raw")), "\x95\x5c.png", "cp932");
    ASSERT_EQ(FileOps::system().moveToTrash(raw), 0);
    EXPECT_EQ(test::rawNames(trash(QStringLiteral("files"))).count("\x95\x5c.png"), 1);
}

TEST_F(TrashTest, YesToAllForTheTrashDoesNotCoverAFileThatWouldBeGoneForGood) {
    const QString a = test::writeFile(path(QStringLiteral("in/a.png")), "a");
    const QString b = test::writeFile(path(QStringLiteral("in/b.png")), "b");
    const QString c = test::writeFile(path(QStringLiteral("in/c.png")), "c");
    const QString d = test::writeFile(path(QStringLiteral("in/d.png")), "d");
    PartlyTrashlessOps ops;
    ops.noTrash = {b, d};
    ScriptedAskers askers;
    // すべてはい for the trash; はい (this one only) for b and for d.
    askers.answers = {{true, 1}, {true, INT_MIN}, {true, INT_MIN}};
    int state = 0;
    for (const QString &file : {a, b, c, d})
        EXPECT_TRUE(DeleteFileWithPrompt(file, state, askers, ops, nullptr, DeleteTarget::Trash));
    EXPECT_EQ(askers.asked, (QStringList{QStringLiteral("a.png"), QStringLiteral("b.png"),
                                         QStringLiteral("d.png")}));
    EXPECT_TRUE(QFileInfo::exists(trash(QStringLiteral("files/a.png"))));
    EXPECT_FALSE(QFileInfo::exists(trash(QStringLiteral("files/b.png")))); // gone for good
    EXPECT_TRUE(QFileInfo::exists(trash(QStringLiteral("files/c.png"))));
    EXPECT_TRUE(QDir(path(QStringLiteral("in"))).isEmpty());
}

TEST_F(TrashTest, WithoutTheTrashTheFileIsDeletedAndNothingGoesThere) {
    const QString a = test::writeFile(path(QStringLiteral("in/a.png")), "a");
    ScriptedAskers askers;
    askers.answers = {{true, INT_MIN}};
    int state = 0;
    EXPECT_TRUE(DeleteFileWithPrompt(a, state, askers, FileOps::system()));
    EXPECT_FALSE(QFileInfo::exists(a));
    EXPECT_FALSE(QFileInfo::exists(trash(QStringLiteral("files"))));
}
