/*
 * Tests loadMainSettings and saveMainSettings against a Registry whose store file lives in a
 * temporary config home from ScopedConfigHome. The cases cover first-run defaults with no file
 * created, and values saved and read back through separate Registry objects. They also cover
 * switches written directly by name, keeping the restored geometry when the window is maximised,
 * and values of the wrong type or length. Raw values are written between openKey and closeKey on
 * the product key, so loadMainSettings meets them exactly as stored.
 */
#include "core/commalist.h"
#include "core/mainsettings.h"
#include "platform/registry.h"
#include "tests/support/testsupport.h"

#include <QFileInfo>
#include <gtest/gtest.h>

using namespace velmora;

// Loading from an empty store succeeds and only reads: no store file appears, no window position
// is set, and no toolbar state is returned.
TEST(MainSettings, FirstRunKeepsDefaultsAndCreatesNothing) {
    test::ScopedConfigHome home;
    Registry registry;
    MainSettings s;
    EXPECT_TRUE(loadMainSettings(registry, s).ok());
    EXPECT_EQ(s.Flags, 2);
    EXPECT_EQ(s.SameNameAction, SameNamePolicy::Ask);
    EXPECT_EQ(s.SortType, 0);
    EXPECT_TRUE(s.ShowToolBar);
    EXPECT_EQ(s.AsNumericChar, QStringLiteral("_()~[]"));
    EXPECT_EQ(s.FileListColumn, (QList<int>{165, 100, 100, 100}));
    EXPECT_FALSE(s.WindowTop.has_value());
    EXPECT_FALSE(loadToolBarState(registry).value().has_value());
    EXPECT_FALSE(QFileInfo::exists(home.storeFile()));
}

TEST(MainSettings, ValuesWrittenAtExitReadBack) {
    test::ScopedConfigHome home;
    MainSettings written;
    written.DefaultDir = QStringLiteral("/home/u/写真");
    written.SortType = SortByDate;
    written.VSplitter = 300;
    written.HSplitter = 150;
    // The top edge is stored under the name WindowX and the left edge under WindowY, as the raw
    // reads below confirm.
    written.WindowTop = 40;   // stored as "WindowX"
    written.WindowLeft = 700; // stored as "WindowY"
    written.WindowHeight = 500;
    written.WindowWidth = 800;
    written.FileListColumn = {200, 90, 120, 80};
    written.ShowToolBar = false;
    written.DeleteAfterPerform = true;
    // One toolbar byte differs from the default, so the toolbar state read back cannot be mistaken
    // for the default.
    written.ToolBar[4] = 0;
    {
        // This Registry writes and checks raw values inside its own scope, and the load below uses
        // a fresh Registry object.
        Registry registry;
        ASSERT_TRUE(saveMainSettings(registry, written).ok());
        registry.openKey(kProductKey, false);
        EXPECT_EQ(registry.readInteger(QStringLiteral("WindowX")), 40); // the top edge
        EXPECT_EQ(registry.readInteger(QStringLiteral("WindowY")), 700);
    }
    Registry registry;
    MainSettings read;
    EXPECT_TRUE(loadMainSettings(registry, read).ok());
    EXPECT_EQ(read.DefaultDir, written.DefaultDir);
    EXPECT_EQ(read.SortType, 2);
    EXPECT_EQ(read.VSplitter, 300);
    EXPECT_EQ(read.HSplitter, 150);
    EXPECT_EQ(read.WindowTop, 40);
    EXPECT_EQ(read.WindowLeft, 700);
    EXPECT_EQ(read.FileListColumn, written.FileListColumn);
    EXPECT_FALSE(read.ShowToolBar);
    EXPECT_TRUE(read.DeleteAfterPerform);
    // loadToolBarState gives a result whose value is an optional; here it holds the bytes written.
    EXPECT_EQ(loadToolBarState(registry).value(), written.ToolBar);
}

// The sorting switches are read at start-up with the other values; the option dialog stores
// them.
TEST(MainSettings, SortingSwitchesAreReadAtStartUp) {
    test::ScopedConfigHome home;
    Registry registry;
    // Written raw to show that loadMainSettings reads these switches, with 1 read as true and 0 as
    // false.
    registry.openKey(kProductKey, true);
    registry.writeInteger(QStringLiteral("SelectNextAfterMove"), 1);
    registry.writeInteger(QStringLiteral("NumberKeyMove"), 1);
    registry.writeInteger(QStringLiteral("PreviewFit"), 0);
    registry.writeInteger(QStringLiteral("DeleteToTrash"), 1);
    registry.closeKey();
    MainSettings read;
    ASSERT_TRUE(loadMainSettings(registry, read).ok());
    EXPECT_TRUE(read.SelectNextAfterMove);
    EXPECT_TRUE(read.NumberKeyMove);
    EXPECT_FALSE(read.PreviewFit);
    EXPECT_TRUE(read.DeleteToTrash);
}

TEST(MainSettings, MaximisedExitKeepsTheRestoredGeometry) {
    test::ScopedConfigHome home;
    MainSettings s;
    s.WindowTop = 10;
    s.WindowLeft = 20;
    s.WindowHeight = 300;
    s.WindowWidth = 400;
    Registry registry;
    ASSERT_TRUE(saveMainSettings(registry, s).ok());
    // With WindowState set, the second save keeps the geometry from the first, so the full-screen
    // size is not stored and the earlier size is read back.
    s.WindowState = true;
    s.WindowTop = 0;
    s.WindowLeft = 0;
    s.WindowHeight = 1080;
    s.WindowWidth = 1920;
    ASSERT_TRUE(saveMainSettings(registry, s).ok());
    MainSettings read;
    ASSERT_TRUE(loadMainSettings(registry, read).ok());
    EXPECT_TRUE(read.WindowState);
    EXPECT_EQ(read.WindowTop, 10);
    EXPECT_EQ(read.WindowWidth, 400);
}

TEST(MainSettings, WrongTypeStopsReadingAndKeepsWhatWasRead) {
    test::ScopedConfigHome home;
    Registry registry;
    registry.openKey(kProductKey, true);
    registry.writeString(QStringLiteral("DefaultDir"), QStringLiteral("/data"));
    // SameNameAction is stored as a string where a number is expected, so loading fails at that
    // value.
    registry.writeString(QStringLiteral("SameNameAction"), QStringLiteral("not a number"));
    registry.writeInteger(QStringLiteral("SortType"), 3);
    registry.writeString(QStringLiteral("FileListColumn"), QStringLiteral("80,x"));
    registry.closeKey();
    MainSettings s;
    EXPECT_FALSE(loadMainSettings(registry, s).ok());
    // DefaultDir comes before the bad value in read order; SortType and FileListColumn come after
    // it and keep their defaults, even though SortType 3 is stored.
    EXPECT_EQ(s.DefaultDir, QStringLiteral("/data")); // read before the fault
    EXPECT_EQ(s.SortType, 0);                         // after it: defaults
    EXPECT_EQ(s.FileListColumn, (QList<int>{165, 100, 100, 100}));
}

TEST(MainSettings, OptionValuesAndToolBarOfWrongLength) {
    test::ScopedConfigHome home;
    Registry registry;
    MainSettings s;
    s.Flags = 0x7F;
    s.DeleteExtension = {QStringLiteral(".a b"), QStringLiteral(".c")};
    registry.openKey(kProductKey, true);
    registry.writeInteger(QStringLiteral("Flags"), s.Flags);
    registry.writeString(QStringLiteral("DeleteExtension"), QStringLiteral("\".a b\",.c"));
    // Twenty zero bytes for a toolbar of 21 buttons: a value of the wrong length.
    registry.writeBinary(QStringLiteral("ToolBar"), QByteArray(20, '\0'));
    registry.writeString(QStringLiteral("FileListColumn"), QStringLiteral("80,x"));
    registry.closeKey();
    MainSettings read;
    ASSERT_TRUE(loadMainSettings(registry, read).ok());
    EXPECT_EQ(read.Flags, 0x7F);
    EXPECT_EQ(read.DeleteExtension, s.DeleteExtension);
    // The column list is read leniently: x becomes 50, missing widths keep their defaults, and
    // this value does not fail the load.
    EXPECT_EQ(read.FileListColumn, (QList<int>{80, 50, 100, 100}));
    EXPECT_FALSE(
        loadToolBarState(registry).value().has_value()); // 20 bytes for 21 buttons: ignored
}
