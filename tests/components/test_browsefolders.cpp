#include "components/browsefolders.h"
#include "tests/support/testsupport.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace velmora {
namespace {

using test::ScopedHome;

class BrowseFoldersTest : public ::testing::Test {
protected:
    test::ScopedConfigHome config;
    ScopedHome home;
};

TEST_F(BrowseFoldersTest, InitialFolderFallsBackToHome) {
    const QString pictures = home.make(QStringLiteral("pictures"));
    const QString missing = home.path() + QStringLiteral("/gone");
    struct Case {
        TSelectFolder folder;
        QString name;
        QString expected;
    } cases[] = {
        {sfManual, pictures, pictures},
        {sfManual, pictures + QStringLiteral("/../pictures/"), pictures},
        {sfManual, missing, home.path()},
        {sfManual, QString(), home.path()},
        {sfDesktop, pictures, home.path()}, // the text counts only for Manual
        {sfDrives, QString(), QDir::rootPath()},
        {sfDesktopDir, QString(), home.path()}, // no ~/Desktop yet
    };
    for (const Case &c : cases)
        EXPECT_EQ(initialFolder(c.folder, c.name), c.expected)
            << c.folder << " " << c.name.toStdString();

    const QString desktop = home.make(QStringLiteral("Desktop"));
    EXPECT_EQ(initialFolder(sfDesktopDir, QString()), desktop);
}

TEST_F(BrowseFoldersTest, RootFolder) {
    const QString top = home.make(QStringLiteral("top"));
    EXPECT_EQ(rootFolder(rfDesktop, top), QString());
    EXPECT_EQ(rootFolder(rfManual, top), top);
    EXPECT_EQ(rootFolder(rfManual, top + QStringLiteral("/none")), QString());
    EXPECT_EQ(rootFolder(rfDrives, QString()), QDir::rootPath());
    EXPECT_EQ(rootFolder(rfDesktopDir, QString()), std::nullopt);
}

TEST(BrowseFolders, IsInsideFolder) {
    struct Case {
        const char *path;
        const char *root;
        bool inside;
    } cases[] = {
        {"/a/b", "", true},  {"/a/b", "/", true},  {"/a/b", "/a", true},     {"/a", "/a", true},
        {"/a/", "/a", true}, {"/ab", "/a", false}, {"/a/../c", "/a", false}, {"/", "/a", false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(isInsideFolder(QString::fromUtf8(c.path), QString::fromUtf8(c.root)), c.inside)
            << c.path << " in " << c.root;
}

TEST(BrowseFolders, CenterScreenPosition) {
    // Across the work area's width, a third down its height, from the screen's origin.
    EXPECT_EQ(
        centerScreenPosition(QRect(0, 0, 1920, 1080), QRect(0, 0, 1920, 1040), QSize(400, 300)),
        QPoint(760, 246));
    EXPECT_EQ(centerScreenPosition(QRect(1920, 0, 1280, 1024), QRect(1980, 0, 1220, 1024),
                                   QSize(420, 324)),
              QPoint(1920 + 400, 233));
}

} // namespace
} // namespace velmora
