#include "main/targetlist.h"
#include "platform/codepage.h"
#include "platform/filename.h"
#include "platform/registry.h"
#include "tests/support/testsupport.h"
#include "tests/support/unreadableops.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cerrno>
#include <gtest/gtest.h>

using namespace velmora;

namespace {

struct TargetListFixture : ::testing::Test {
    test::ScopedConfigHome home;
    QTemporaryDir dir;
    QString folder(const QString &name) const {
        const QString path = dir.path() + QLatin1Char('/') + name;
        QDir().mkpath(path);
        return path;
    }
    QList<TargetClass> reload() {
        Registry registry;
        return loadTargetList(registry);
    }
};

} // namespace

TEST_F(TargetListFixture, SavedClassesComeBackInTheListsOrder) {
    const QString a = folder(QStringLiteral("a")), b = folder(QStringLiteral("表")),
                  c = folder(QStringLiteral("c"));
    const QList<TargetClass> list{
        {QStringLiteral("zeta"), a}, {QStringLiteral(" 風景 "), b}, {QStringLiteral("Alpha"), c}};
    {
        Registry registry;
        ASSERT_TRUE(saveTargetList(registry, list).ok());
        ASSERT_TRUE(registry.keyExists(classKeyPath(QStringLiteral("Alpha"))));
        EXPECT_EQ(*registry.read<QString>(classKeyPath(QStringLiteral("Alpha")), QString()), c);
        EXPECT_EQ(
            *registry.read<int>(classKeyPath(QStringLiteral("Alpha")), QStringLiteral("Order")), 2);
    }
    EXPECT_EQ(reload(), list);
}

// Classes without a place (stored before places were kept, or with one of another type)
// follow the placed ones in the store's order: sub-keys enumerate without regard to case, and
// blanks stay part of the name.
TEST_F(TargetListFixture, ClassesWithoutAPlaceFollowInTheStoresOrder) {
    const QString a = folder(QStringLiteral("a"));
    Registry registry;
    const auto store = [&](const char *name, const char *order) {
        ASSERT_TRUE(registry.createKey(classKeyPath(QString::fromUtf8(name))));
        registry.write(classKeyPath(QString::fromUtf8(name)), QString(), a);
        if (order)
            registry.write(classKeyPath(QString::fromUtf8(name)), QStringLiteral("Order"),
                           QString::fromLatin1(order));
    };
    store("zeta", nullptr);
    store(" 風景 ", nullptr);
    store("Alpha", nullptr);
    store("beta", "1"); // text, not a number: no place
    EXPECT_EQ(reload(), (QList<TargetClass>{{QStringLiteral(" 風景 "), a},
                                            {QStringLiteral("Alpha"), a},
                                            {QStringLiteral("beta"), a},
                                            {QStringLiteral("zeta"), a}}));
    ASSERT_TRUE(registry.keyExists(classKeyPath(QStringLiteral("zeta"))));
    registry.write(classKeyPath(QStringLiteral("zeta")), QStringLiteral("Order"), 5);
    ASSERT_TRUE(registry.keyExists(classKeyPath(QStringLiteral("Alpha"))));
    registry.write(classKeyPath(QStringLiteral("Alpha")), QStringLiteral("Order"), 0);
    EXPECT_EQ(reload(), (QList<TargetClass>{{QStringLiteral("Alpha"), a},
                                            {QStringLiteral("zeta"), a},
                                            {QStringLiteral(" 風景 "), a},
                                            {QStringLiteral("beta"), a}}));
}

TEST_F(TargetListFixture, NamesEqualButForCaseLeaveTheLaterFolder) {
    const QString a = folder(QStringLiteral("a")), b = folder(QStringLiteral("b"));
    {
        Registry registry;
        ASSERT_TRUE(
            saveTargetList(registry, {{QStringLiteral("Cats"), a}, {QStringLiteral("cats"), b}})
                .ok());
    }
    const QList<TargetClass> classes = reload();
    ASSERT_EQ(classes.size(), 1);
    EXPECT_EQ(classes.first().folder, b);
}

// A folder on a disk that is not mounted yet is still the user's class: it is read back, and
// writing the list read rewrites the store exactly as it was.
TEST_F(TargetListFixture, MissingFoldersAreKeptAndAnEmptyListDeletesTheKey) {
    const QString a = folder(QStringLiteral("a")), gone = folder(QStringLiteral("gone"));
    Registry registry;
    ASSERT_TRUE(
        saveTargetList(registry, {{QStringLiteral("a"), a}, {QStringLiteral("gone"), gone}}).ok());
    QDir(gone).removeRecursively();
    const QByteArray stored = test::readFile(home.storeFile());
    const QList<TargetClass> classes = reload();
    EXPECT_EQ(classes,
              (QList<TargetClass>{{QStringLiteral("a"), a}, {QStringLiteral("gone"), gone}}));
    EXPECT_TRUE(isClassFolderAvailable(a, FileOps::system()));
    EXPECT_FALSE(isClassFolderAvailable(gone, FileOps::system()));
    EXPECT_FALSE(isClassFolderAvailable(QString(), FileOps::system()));
    ASSERT_TRUE(saveTargetList(registry, classes).ok());
    EXPECT_EQ(test::readFile(home.storeFile()), stored);
    ASSERT_TRUE(saveTargetList(registry, {}).ok());
    EXPECT_FALSE(registry.keyExists(kDirListKey));
    EXPECT_TRUE(reload().isEmpty());
}

TEST_F(TargetListFixture, KeysWithoutAFolderValueAreNoClasses) {
    const QString a = folder(QStringLiteral("a"));
    Registry registry;
    ASSERT_TRUE(registry.createKey(kDirListKey + QStringLiteral("\\outer\\inner")));
    registry.write((kDirListKey + QStringLiteral("\\outer\\inner")), QString(), a);
    ASSERT_TRUE(registry.createKey(kDirListKey + QStringLiteral("\\number")));
    registry.write((kDirListKey + QStringLiteral("\\number")), QString(), 5);
    EXPECT_TRUE(reload().isEmpty());
}

TEST_F(TargetListFixture, LegacyFileIsMigratedLineByLineAndDeleted) {
    const QString a = folder(QStringLiteral("a")), b = folder(QStringLiteral("b"));
    const QString legacy = dir.path() + QStringLiteral("/DirList");
    QByteArray content;
    content += "=" + a.toUtf8() + "\r\n";                // empty name
    content += "no separator\r\n";                       // no "=": empty name
    content += "missing=" + a.toUtf8() + "/nothere\r\n"; // folder not there now: kept
    content += "nofolder=\r\n";                          // empty folder
    content += "nest\\ed=" + a.toUtf8() + "\r\n";        // would nest store keys
    content += "cats=" + a.toUtf8() + "\n";
    content += "\x95\x97\x8c\x69=" + b.toUtf8(); // 風景 in code page 932, last line without an end
    test::writeFile(legacy, content);
    {
        Registry registry;
        ASSERT_TRUE(
            migrateLegacyDirList(registry, legacy, TextCodec::Cp932, FileOps::system()).ok());
    }
    EXPECT_FALSE(QFile::exists(legacy));
    EXPECT_EQ(reload(),
              (QList<TargetClass>{{QStringLiteral("cats"), a},
                                  {QStringLiteral("missing"), a + QStringLiteral("/nothere")},
                                  {QStringLiteral("風景"), b}}));
}

// Injected, so that it holds for root as well.
TEST_F(TargetListFixture, UnreadableLegacyFileIsKept) {
    const QString a = folder(QStringLiteral("a"));
    const QString legacy =
        test::writeFile(dir.path() + QStringLiteral("/DirList"), "x=" + a.toUtf8() + "\r\n");
    test::UnreadableOps ops;
    ops.refuse.insert(legacy, EACCES);
    {
        Registry registry;
        ASSERT_TRUE(migrateLegacyDirList(registry, legacy, TextCodec::Cp932, ops).ok());
    }
    EXPECT_EQ(ops.refused, 1);
    EXPECT_TRUE(QFile::exists(legacy));
    EXPECT_TRUE(reload().isEmpty());
}

struct AcceptCase {
    const char *name;
    QString className;
    bool folderExists;
    bool accepted;
};

class AcceptTest : public TargetListFixture, public ::testing::WithParamInterface<AcceptCase> {};

TEST_P(AcceptTest, DialogAcceptsOnlyStorableClasses) {
    const AcceptCase &c = GetParam();
    const QString f =
        c.folderExists ? folder(QStringLiteral("f")) : dir.path() + QStringLiteral("/none");
    EXPECT_EQ(isAcceptableClass(c.className, f, FileOps::system()), c.accepted);
}

INSTANTIATE_TEST_SUITE_P(
    Names, AcceptTest,
    ::testing::Values(AcceptCase{"plain", QStringLiteral("cats"), true, true},
                      AcceptCase{"blanksKept", QStringLiteral(" "), true, true},
                      AcceptCase{"empty", QString(), true, false},
                      AcceptCase{"equalsSign", QStringLiteral("a=b"), true, false},
                      AcceptCase{"backslash", QStringLiteral("a\\b"), true, false},
                      AcceptCase{"slash", QStringLiteral("a/b"), true, false},
                      AcceptCase{"noFolder", QStringLiteral("cats"), false, false}),
    [](const ::testing::TestParamInfo<AcceptCase> &paramInfo) {
        return std::string(paramInfo.param.name);
    });

// A folder named in bytes that are not UTF-8 (CP932 from a Windows archive) is a folder like
// any other: both checks see what is there under the path's own bytes.
struct FolderCase {
    const char *name;
    enum Kind { Folder, File, Missing } kind;
    QByteArray bytes; // the last part's name as the file system holds it
    bool available;
};

class FolderKindTest : public ::testing::TestWithParam<FolderCase> {
protected:
    test::ScopedConfigHome home;
    test::RawTempDir dir;
};

TEST_P(FolderKindTest, ClassFolderChecksSeeTheFolderUnderItsOwnBytes) {
    const FolderCase &c = GetParam();
    ASSERT_TRUE(dir.isValid());
    QString path;
    switch (c.kind) {
    case FolderCase::Folder:
        path = test::makeRawFolder(dir.path(), c.bytes);
        break;
    case FolderCase::File:
        path = test::writeRawFile(dir.path(), c.bytes);
        break;
    case FolderCase::Missing:
        path = decodeFileName(encodeFileName(dir.path()) + '/' + c.bytes);
        break;
    }
    EXPECT_EQ(test::rawNames(dir.path()).contains(c.bytes), c.kind != FolderCase::Missing);
    EXPECT_EQ(isClassFolderAvailable(path, FileOps::system()), c.available);
    EXPECT_EQ(isAcceptableClass(QStringLiteral("cats"), path, FileOps::system()), c.available);
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, FolderKindTest,
    ::testing::Values(FolderCase{"utf8Folder", FolderCase::Folder, "\xe8\xa1\xa8", true},
                      FolderCase{"cp932Folder", FolderCase::Folder, "\x95\x5c\x8e\x86", true},
                      FolderCase{"missingFolder", FolderCase::Missing, "\x95\x5c\x8e\x86", false},
                      FolderCase{"fileNotFolder", FolderCase::File, "\x95\x5c\x8e\x86", false}),
    [](const ::testing::TestParamInfo<FolderCase> &paramInfo) {
        return std::string(paramInfo.param.name);
    });

TEST_F(TargetListFixture, RelativeFolderIsTakenFromTheCurrentFolder) {
    folder(QStringLiteral("rel"));
    const QString previous = QDir::currentPath();
    QDir::setCurrent(dir.path());
    EXPECT_TRUE(isAcceptableClass(QStringLiteral("r"), QStringLiteral("rel"), FileOps::system()));
    EXPECT_FALSE(isAcceptableClass(QStringLiteral("r"), QString(), FileOps::system()));
    QDir::setCurrent(previous);
}
