// The desktop trash through FileOps, and deleting to it: the freedesktop.org layout in a
// temporary $XDG_DATA_HOME.
#include "main/movefile.h"
#include "platform/filename.h"
#include "platform/fileops.h"
#include "platform/trash.h"
#include "tests/support/scriptedaskers.h"
#include "tests/support/testsupport.h"

#include <QDir>
#include <QFileInfo>
#include <QScopeGuard>
#include <QSet>
#include <gtest/gtest.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <functional>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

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
    QString trashFolder(const Path &path) override {
        return noTrash.contains(path.text()) ? QString() : FileOps::trashFolder(path);
    }
};

} // namespace

TEST_F(TrashTest, AFileGoesToTheHomeTrashWithItsInfoFile) {
    const QString file = test::writeFile(path(QStringLiteral("in/a b.png")), "picture");
    EXPECT_EQ(FileOps::system().trashFolder(file), home.dataHome() + QStringLiteral("/Trash"));
    ASSERT_EQ(FileOps::system().moveToTrash(file).errorCode(), 0);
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
    ASSERT_EQ(FileOps::system().moveToTrash(first).errorCode(), 0);
    ASSERT_EQ(FileOps::system().moveToTrash(second).errorCode(), 0);
    EXPECT_EQ(test::readFile(trash(QStringLiteral("files/a.png"))), QByteArray("first"));
    EXPECT_EQ(test::readFile(trash(QStringLiteral("files/a.2.png"))), QByteArray("second"));
    EXPECT_TRUE(QFileInfo::exists(trash(QStringLiteral("info/a.2.png.trashinfo"))));

    QDir().mkpath(path(QStringLiteral("raw")));
    const QString raw = test::writeRawFile(path(QStringLiteral("raw")), "\x95\x5c.png", "cp932");
    ASSERT_EQ(FileOps::system().moveToTrash(raw).errorCode(), 0);
    EXPECT_EQ(test::rawNames(trash(QStringLiteral("files"))).count("\x95\x5c.png"), 1);
}

// Where the file went is what an undo brings it back from: its files/ entry, and the record
// beside it in info/.
TEST_F(TrashTest, TheMoveSaysWhereInTheTrashTheFileWent) {
    const QString first = test::writeFile(path(QStringLiteral("1/a.png")), "first");
    const QString second = test::writeFile(path(QStringLiteral("2/a.png")), "second");
    const Result<QString> firstPlace = FileOps::system().moveToTrash(first);
    const Result<QString> secondPlace = FileOps::system().moveToTrash(second);
    ASSERT_TRUE(firstPlace.ok());
    ASSERT_TRUE(secondPlace.ok());
    EXPECT_EQ(*firstPlace, trash(QStringLiteral("files/a.png")));
    EXPECT_EQ(*secondPlace, trash(QStringLiteral("files/a.2.png")));
    EXPECT_EQ(test::readFile(*secondPlace), QByteArray("second"));
    EXPECT_TRUE(QFileInfo::exists(trashInfoFile(*secondPlace)));
}

TEST(TrashInfoFile, IsTheRecordBesideTheFilesEntry) {
    struct Case {
        const char *trashed;
        const char *info;
    };
    for (const Case &c : {
             Case{"/home/u/.local/share/Trash/files/a.png",
                  "/home/u/.local/share/Trash/info/a.png.trashinfo"},
             Case{"/disk/.Trash-1000/files/a.2.png", "/disk/.Trash-1000/info/a.2.png.trashinfo"},
             Case{"/disk/.Trash/1000/files/.hidden", "/disk/.Trash/1000/info/.hidden.trashinfo"},
             Case{"/files/a b.jpg", "/info/a b.jpg.trashinfo"},
             Case{"/disk/pics/a.png", ""},    // not in a trash
             Case{"/disk/myfiles/a.png", ""}, // a folder that only ends like one
             Case{"/disk/.Trash-1000/files/", ""},
             Case{"a.png", ""},
         }) {
        SCOPED_TRACE(c.trashed);
        EXPECT_EQ(trashInfoFile(QString::fromUtf8(c.trashed)), QString::fromUtf8(c.info));
    }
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
    DeleteState state = DeleteState::Ask;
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
    DeleteState state = DeleteState::Ask;
    EXPECT_TRUE(DeleteFileWithPrompt(a, state, askers, FileOps::system()));
    EXPECT_FALSE(QFileInfo::exists(a));
    EXPECT_FALSE(QFileInfo::exists(trash(QStringLiteral("files"))));
}

namespace {

// A folder of another user's on a shared disk, with what a planted link would put there.
constexpr uid_t kOtherUser = 4242;

QByteArray uidText() {
    return QByteArray::number(::getuid());
}

// What another user (or the administrator) left at the top of the disk before we trash a file.
struct TopTrashCase {
    const char *name;
    std::function<void(const QByteArray &top, const QByteArray &theirs)> plant;
    QByteArray expectedTrash; // relative to top; empty: no usable trash
    bool plantAfterLookUp;    // planted between the look-up and the move
    bool asOtherUser;         // the trash is looked up for another user than the folder's owner
};

void symlinkTo(const QByteArray &target, const QByteArray &link) {
    ASSERT_EQ(::symlink(target.constData(), link.constData()), 0) << link.constData();
}

// mkdir with the exact mode (the umask would drop the sticky bit and the write bits).
void makeFolder(const QByteArray &path, mode_t mode) {
    ASSERT_EQ(::mkdir(path.constData(), 0700), 0) << path.constData();
    ASSERT_EQ(::chmod(path.constData(), mode), 0) << path.constData();
}

void plantNothing(const QByteArray &, const QByteArray &) {}

const TopTrashCase kTopTrashCases[] = {
    {"NothingThere_OwnTrashIsMade", plantNothing, ".Trash-" + uidText(), false, false},
    {"StickySharedTrash_OwnFolderInIt",
     [](const QByteArray &top, const QByteArray &) { makeFolder(top + "/.Trash", 01777); },
     ".Trash/" + uidText(), false, false},
    {"SharedTrashWithoutStickyBit_OwnTrashInstead",
     [](const QByteArray &top, const QByteArray &) { makeFolder(top + "/.Trash", 0777); },
     ".Trash-" + uidText(), false, false},
    {"OwnTrashIsALink",
     [](const QByteArray &top, const QByteArray &theirs) {
         symlinkTo(theirs, top + "/.Trash-" + uidText());
     },
     {},
     false,
     false},
    {"OwnTrashBecomesALinkAfterTheLookUp",
     [](const QByteArray &top, const QByteArray &theirs) {
         symlinkTo(theirs, top + "/.Trash-" + uidText());
     },
     {},
     true,
     false},
    {"UserFolderInTheSharedTrashIsALink_OwnTrashInstead",
     [](const QByteArray &top, const QByteArray &theirs) {
         makeFolder(top + "/.Trash", 01777);
         symlinkTo(theirs, top + "/.Trash/" + uidText());
     },
     ".Trash-" + uidText(), false, false},
    {"FilesFolderIsALink",
     [](const QByteArray &top, const QByteArray &theirs) {
         makeFolder(top + "/.Trash-" + uidText(), 0700);
         symlinkTo(theirs, top + "/.Trash-" + uidText() + "/files");
     },
     {},
     false,
     false},
    {"InfoFolderBecomesALinkAfterTheLookUp",
     [](const QByteArray &top, const QByteArray &theirs) {
         makeFolder(top + "/.Trash-" + uidText(), 0700);
         symlinkTo(theirs, top + "/.Trash-" + uidText() + "/info");
     },
     {},
     true,
     false},
    {"OwnTrashBelongsToAnotherUser",
     [](const QByteArray &top, const QByteArray &) {
         // Made by us, so not the folder of the user the trash is looked up for.
         makeFolder(top + "/.Trash-" + QByteArray::number(kOtherUser), 0700);
     },
     {},
     false,
     true},
};

class TopTrashTest : public TrashTest, public ::testing::WithParamInterface<TopTrashCase> {};

} // namespace

// The trash at the top of a shared disk is reached without following links and only through
// folders of our own: a link planted by another user, before the look-up or between the look-up
// and the move, never takes the file into their folder.
TEST_P(TopTrashTest, PlantedLinksAndForeignFoldersAreNeverUsed) {
    const TopTrashCase &c = GetParam();
    const uid_t user = c.asOtherUser ? kOtherUser : ::getuid();
    const QString top = path(QStringLiteral("top"));
    const QString file = test::writeFile(top + QStringLiteral("/pics/a.jpg"), "photo");
    QDir().mkpath(path(QStringLiteral("theirs")));
    const QByteArray topBytes = encodeFileName(top),
                     theirs = encodeFileName(path(QStringLiteral("theirs")));
    if (::geteuid() == 0) {
        ASSERT_EQ(::chown(theirs.constData(), kOtherUser, kOtherUser), 0);
    }
    if (!c.plantAfterLookUp)
        c.plant(topBytes, theirs);
    const QString expected = c.expectedTrash.isEmpty()
                                 ? QString()
                                 : top + QLatin1Char('/') + decodeFileName(c.expectedTrash);
    EXPECT_EQ(topTrashFolder(top, user),
              c.plantAfterLookUp ? top + QStringLiteral("/.Trash-") + QString::number(::getuid())
                                 : expected);
    if (c.plantAfterLookUp)
        c.plant(topBytes, theirs);

    QString trashedAs;
    const int error = moveToTopTrash(FileOps::system(), file, top, user, &trashedAs);
    EXPECT_TRUE(QDir(path(QStringLiteral("theirs"))).isEmpty()) << "a file went into their folder";
    if (expected.isEmpty()) {
        EXPECT_EQ(error, ENOTSUP);
        EXPECT_EQ(test::readFile(file), QByteArray("photo"));
        return;
    }
    ASSERT_EQ(error, 0);
    EXPECT_FALSE(QFileInfo::exists(file));
    EXPECT_EQ(test::readFile(expected + QStringLiteral("/files/a.jpg")), QByteArray("photo"));
    EXPECT_EQ(trashedAs, expected + QStringLiteral("/files/a.jpg"));
    const QByteArray info = test::readFile(expected + QStringLiteral("/info/a.jpg.trashinfo"));
    EXPECT_TRUE(info.contains("\nPath=pics/a.jpg\n")) << info.constData();
    struct ::stat st {};
    ASSERT_EQ(::stat(encodeFileName(expected).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    EXPECT_EQ(st.st_uid, ::getuid());
}

INSTANTIATE_TEST_SUITE_P(Trash, TopTrashTest, ::testing::ValuesIn(kTopTrashCases),
                         [](const auto &paramInfo) { return std::string(paramInfo.param.name); });

// The same through FileOps on a disk of its own (a tmpfs mounted for the test, as root): a
// file there goes to the trash at that disk's top, never through a planted link.
TEST_F(TrashTest, OnAnotherDiskAPlantedTrashLinkLeavesTheFileWhereItIs) {
    const QString top = path(QStringLiteral("disk"));
    QDir().mkpath(top);
    // Where no disk can be mounted (not root), the trash of `top` is asked for directly: the
    // same code as below the device look-up.
    const bool mounted =
        ::geteuid() == 0 &&
        ::mount("velmora-test", encodeFileName(top).constData(), "tmpfs", 0, "size=1m") == 0;
    const auto unmount = qScopeGuard([&] {
        if (mounted)
            ::umount2(encodeFileName(top).constData(), MNT_DETACH);
    });
    const auto trashFolderOf = [&](const QString &file) {
        return mounted ? FileOps::system().trashFolder(file) : topTrashFolder(top);
    };
    const auto moveToTrash = [&](const QString &file) {
        return mounted ? FileOps::system().moveToTrash(file).errorCode()
                       : moveToTopTrash(FileOps::system(), file, top);
    };
    QDir().mkpath(top + QStringLiteral("/theirs"));
    const QString file = test::writeFile(top + QStringLiteral("/a.jpg"), "photo");
    symlinkTo(encodeFileName(top + QStringLiteral("/theirs")),
              encodeFileName(top + QStringLiteral("/.Trash-")) + uidText());
    EXPECT_TRUE(trashFolderOf(file).isEmpty());
    EXPECT_NE(moveToTrash(file), 0);
    EXPECT_EQ(test::readFile(file), QByteArray("photo"));
    EXPECT_TRUE(QDir(top + QStringLiteral("/theirs")).isEmpty());

    ::unlink((encodeFileName(top + QStringLiteral("/.Trash-")) + uidText()).constData());
    EXPECT_EQ(trashFolderOf(file), top + QStringLiteral("/.Trash-") + QString::number(::getuid()));
    EXPECT_EQ(moveToTrash(file), 0);
    EXPECT_EQ(test::readFile(top + QStringLiteral("/.Trash-") + QString::number(::getuid()) +
                             QStringLiteral("/files/a.jpg")),
              QByteArray("photo"));
}
