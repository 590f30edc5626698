/*
 * Tests how the main window's settings are read from the store at start-up and written back at
 * exit. Each test opens a test::ScopedConfigHome and uses Registry objects on the store file it
 * names. The tests cover defaults on a first run, values round-tripping, a maximised exit keeping
 * the restored geometry, reading stopping at a value of the wrong type, and per-setting checks
 * that turn a value down. They also show that a load followed by a save leaves the file
 * byte-identical. storedToolBar runs the full load and reports the tool bar bytes only when the
 * load both succeeds and marks them as taken.
 */
#include "core/commalist.h"
#include "core/settingstore.h"
#include "main/mainwindowsettings.h"
#include "main/targetlist.h"
#include "platform/registry.h"
#include "tests/support/testsupport.h"

#include <QFileInfo>
#include <gtest/gtest.h>

#include <tuple>
#include <type_traits>

using namespace velmora;

namespace {

// The "ToolBar" bytes as the main window takes them at start-up, or nullopt when it would
// keep its own (not stored, of another count, or reading stopped before them).
std::optional<QByteArray> storedToolBar(Registry &registry) {
    MainWindowSettings s;
    bool stored = false;
    // Both tests are needed. A failed load may stop before ToolBar is reached, and a successful
    // load leaves stored false when the bytes are absent or of the wrong count, as the 20-byte
    // case below shows.
    if (!loadMainWindowSettings(registry, s, &stored).ok() || !stored)
        return std::nullopt;
    return s.ToolBar;
}

} // namespace

// With no store file, the load succeeds, every field keeps its default, and nothing is written:
// the store file still does not exist afterwards.
TEST(MainWindowSettings, FirstRunKeepsDefaultsAndCreatesNothing) {
    test::ScopedConfigHome home;
    Registry registry;
    MainWindowSettings s;
    EXPECT_TRUE(loadMainWindowSettings(registry, s).ok());
    EXPECT_EQ(s.Flags, 2);
    EXPECT_EQ(s.SameNameAction, SameNamePolicy::Ask);
    EXPECT_EQ(s.SortType, 0);
    EXPECT_TRUE(s.ShowToolBar);
    EXPECT_EQ(s.AsNumericChar, QStringLiteral("_()~[]"));
    EXPECT_EQ(s.FileListColumn, (QList<int>{165, 100, 100, 100}));
    EXPECT_FALSE(s.WindowTop.has_value());
    EXPECT_FALSE(storedToolBar(registry).has_value());
    EXPECT_FALSE(QFileInfo::exists(home.storeFile()));
}

// A full round trip: the values are saved through one Registry and read back through a fresh one.
TEST(MainWindowSettings, ValuesWrittenAtExitReadBack) {
    test::ScopedConfigHome home;
    MainWindowSettings written;
    written.DefaultDir = QStringLiteral("/home/u/写真");
    written.SortType = SortByDate;
    written.VSplitter = 300;
    written.HSplitter = 150;
    written.WindowTop = 40;   // stored as "WindowX"
    written.WindowLeft = 700; // stored as "WindowY"
    written.WindowHeight = 500;
    written.WindowWidth = 800;
    written.FileListColumn = {200, 90, 120, 80};
    written.ShowToolBar = false;
    written.DeleteAfterPerform = true;
    // Changing one byte of the default tool bar lets the last check prove that the stored bytes
    // were read rather than the defaults kept.
    written.ToolBar[4] = 0;
    {
        // The inner block ends the first Registry, so the values below come back through a new
        // Registry reading the store, not through the object that wrote them.
        Registry registry;
        ASSERT_TRUE(saveMainWindowSettings(registry, written).ok());
        EXPECT_EQ(*registry.read<int>(kProductKey, QStringLiteral("WindowX")), 40); // the top edge
        EXPECT_EQ(*registry.read<int>(kProductKey, QStringLiteral("WindowY")), 700);
    }
    Registry registry;
    MainWindowSettings read;
    EXPECT_TRUE(loadMainWindowSettings(registry, read).ok());
    EXPECT_EQ(read.DefaultDir, written.DefaultDir);
    // SortByDate is read back as the number 2.
    EXPECT_EQ(read.SortType, 2);
    EXPECT_EQ(read.VSplitter, 300);
    EXPECT_EQ(read.HSplitter, 150);
    EXPECT_EQ(read.WindowTop, 40);
    EXPECT_EQ(read.WindowLeft, 700);
    EXPECT_EQ(read.FileListColumn, written.FileListColumn);
    EXPECT_FALSE(read.ShowToolBar);
    EXPECT_TRUE(read.DeleteAfterPerform);
    EXPECT_EQ(storedToolBar(registry), written.ToolBar);
}

// The sorting switches are read at start-up with the other values; the option dialog stores
// them.
TEST(MainWindowSettings, SortingSwitchesAreReadAtStartUp) {
    // These switches are written as plain 0/1 numbers and come back as bools.
    test::ScopedConfigHome home;
    Registry registry;
    registry.createKey(kProductKey);
    registry.write(kProductKey, QStringLiteral("SelectNextAfterMove"), 1);
    registry.write(kProductKey, QStringLiteral("NumberKeyMove"), 1);
    registry.write(kProductKey, QStringLiteral("PreviewFit"), 0);
    registry.write(kProductKey, QStringLiteral("DeleteToTrash"), 1);
    MainWindowSettings read;
    ASSERT_TRUE(loadMainWindowSettings(registry, read).ok());
    EXPECT_TRUE(read.SelectNextAfterMove);
    EXPECT_TRUE(read.NumberKeyMove);
    EXPECT_FALSE(read.PreviewFit);
    EXPECT_TRUE(read.DeleteToTrash);
}

// The first save stores the restored geometry 10, 20, 300, 400. The second save is maximised at 0,
// 0, 1080, 1920. The read gives WindowState true but still 10 and 400, so a maximised save records
// only the state and leaves the stored geometry as it was.
TEST(MainWindowSettings, MaximisedExitKeepsTheRestoredGeometry) {
    test::ScopedConfigHome home;
    MainWindowSettings s;
    s.WindowTop = 10;
    s.WindowLeft = 20;
    s.WindowHeight = 300;
    s.WindowWidth = 400;
    Registry registry;
    ASSERT_TRUE(saveMainWindowSettings(registry, s).ok());
    s.WindowState = true;
    s.WindowTop = 0;
    s.WindowLeft = 0;
    s.WindowHeight = 1080;
    s.WindowWidth = 1920;
    ASSERT_TRUE(saveMainWindowSettings(registry, s).ok());
    MainWindowSettings read;
    ASSERT_TRUE(loadMainWindowSettings(registry, read).ok());
    EXPECT_TRUE(read.WindowState);
    EXPECT_EQ(read.WindowTop, 10);
    EXPECT_EQ(read.WindowWidth, 400);
}

// Reading goes in a fixed order. DefaultDir "/data" is taken, then the text in SameNameAction
// fails the load. SortType (stored as 3) and FileListColumn after it keep their defaults of 0 and
// 165,100,100,100.
TEST(MainWindowSettings, WrongTypeStopsReadingAndKeepsWhatWasRead) {
    test::ScopedConfigHome home;
    Registry registry;
    registry.createKey(kProductKey);
    registry.write(kProductKey, QStringLiteral("DefaultDir"), QStringLiteral("/data"));
    registry.write(kProductKey, QStringLiteral("SameNameAction"), QStringLiteral("not a number"));
    registry.write(kProductKey, QStringLiteral("SortType"), 3);
    registry.write(kProductKey, QStringLiteral("FileListColumn"), QStringLiteral("80,x"));
    MainWindowSettings s;
    EXPECT_FALSE(loadMainWindowSettings(registry, s).ok());
    EXPECT_EQ(s.DefaultDir, QStringLiteral("/data")); // read before the fault
    EXPECT_EQ(s.SortType, 0);                         // after it: defaults
    EXPECT_EQ(s.FileListColumn, (QList<int>{165, 100, 100, 100}));
}

// Unlike a wrongly typed value, a malformed column list does not fail the load. "80,x" reads as
// 80, 50, 100, 100. A 20-byte tool bar is simply left unused.
TEST(MainWindowSettings, OptionValuesAndToolBarOfWrongLength) {
    test::ScopedConfigHome home;
    Registry registry;
    MainWindowSettings s;
    s.Flags = 0x7F;
    s.DeleteExtension = {QStringLiteral(".a b"), QStringLiteral(".c")};
    registry.createKey(kProductKey);
    registry.write(kProductKey, QStringLiteral("Flags"), s.Flags);
    // The quotes keep ".a b", which holds a space, as one item of the comma list, so it reads back
    // as two entries.
    registry.write(kProductKey, QStringLiteral("DeleteExtension"), QStringLiteral("\".a b\",.c"));
    registry.write(kProductKey, QStringLiteral("ToolBar"), QByteArray(20, '\0'));
    registry.write(kProductKey, QStringLiteral("FileListColumn"), QStringLiteral("80,x"));
    MainWindowSettings read;
    ASSERT_TRUE(loadMainWindowSettings(registry, read).ok());
    EXPECT_EQ(read.Flags, 0x7F);
    EXPECT_EQ(read.DeleteExtension, s.DeleteExtension);
    EXPECT_EQ(read.FileListColumn, (QList<int>{80, 50, 100, 100}));
    EXPECT_FALSE(storedToolBar(registry).has_value()); // 20 bytes for 21 buttons: ignored
}

namespace {

// Joins the tuples of settings::all() and settings::mainWindowAll() and calls visit on each
// element in turn through a fold. The elements are Setting<T> of different T, so visit must be a
// generic lambda.
template <typename Visit> void forEachSetting(Visit visit) {
    std::apply([&](const auto &...setting) { (visit(setting), ...); },
               std::tuple_cat(settings::all(), settings::mainWindowAll()));
}

// A value other than the default that the setting's own check accepts.
template <typename T> T otherValue(const Setting<T> &setting) {
    // Chosen per type. A bool flips. An optional<int> becomes 33, stored as dword 00000021, which
    // the store check looks for. A checked number becomes kCodePageUtf8, an unchecked one fallback
    // + 1. A checked text becomes "en". A list gains an item with a space. A column list keeps its
    // length with each entry 77. Bytes keep their length as zeros, so the tool bar count check
    // still takes them.
    if constexpr (std::is_same_v<T, bool>)
        return !setting.fallback;
    else if constexpr (std::is_same_v<T, std::optional<int>>)
        return 33;
    else if constexpr (std::is_integral_v<T> || std::is_enum_v<T>)
        return setting.accept ? static_cast<T>(kCodePageUtf8)
                              : static_cast<T>(static_cast<int>(setting.fallback) + 1);
    else if constexpr (std::is_same_v<T, QString>)
        return setting.accept ? QStringLiteral("en") : setting.fallback + QStringLiteral("、x");
    else if constexpr (std::is_same_v<T, QStringList>)
        return setting.fallback + QStringList{QStringLiteral("a b")};
    else if constexpr (std::is_same_v<T, QList<int>>)
        return QList<int>(setting.fallback.size(), 77);
    else
        return QByteArray(setting.fallback.size(), '\0');
}

} // namespace

// What the main window reads at start-up and writes at exit, and the class list it rewrites,
// leave a store holding every setting as it was, byte for byte.
TEST(MainWindowSettings, LoadThenSaveLeavesAStoreOfEverySettingUnchanged) {
    // Run once restored and once maximised, because a maximised save treats the geometry
    // differently.
    for (const bool maximised : {false, true}) {
        SCOPED_TRACE(maximised ? "maximised" : "restored");
        test::ScopedConfigHome home;
        {
            Registry registry;
            // The class list is written through saveTargetList, so the DirList setting is skipped
            // in the loop below.
            ASSERT_TRUE(saveTargetList(registry, {{QStringLiteral("Cats"), QStringLiteral("/c")},
                                                  {QStringLiteral("Dogs"), QStringLiteral("/d")}})
                            .ok());
            forEachSetting([&](const auto &setting) {
                SCOPED_TRACE(qPrintable(setting.valueName()));
                if (setting.key == SettingsKey::DirList)
                    return; // the classes above
                auto value = otherValue(setting);
                // Only a bool setting can be WindowState; the constexpr test keeps the assignment
                // from being compiled for other types.
                if constexpr (std::is_same_v<std::decay_t<decltype(value)>, bool>)
                    if (setting.name == settings::WindowState.name)
                        value = maximised;
                ASSERT_TRUE(saveSetting(registry, setting, value).ok());
            });
        }
        // Snapshot of the file as written. The two checks confirm that non-default values really
        // reached it: the tool bar as zeros and WindowX as 33.
        const QByteArray before = test::readFile(home.storeFile());
        ASSERT_TRUE(before.contains("\"ToolBar\"=hex:00,00"));
        ASSERT_TRUE(before.contains("\"WindowX\"=dword:00000021"));

        Registry registry;
        MainWindowSettings s;
        bool toolBarStored = false;
        // Loads the settings and the classes as the window does, then saves both back; the file
        // must match the snapshot exactly.
        ASSERT_TRUE(loadMainWindowSettings(registry, s, &toolBarStored).ok());
        EXPECT_TRUE(toolBarStored);
        EXPECT_EQ(s.WindowState, maximised);
        const QList<TargetClass> classes = loadTargetList(registry);
        EXPECT_EQ(classes.size(), 2);
        ASSERT_TRUE(saveMainWindowSettings(registry, s).ok());
        ASSERT_TRUE(saveTargetList(registry, classes).ok());
        EXPECT_EQ(test::readFile(home.storeFile()), before);
    }
}

// A first exit writes the values in the order stored files have always had them.
TEST(MainWindowSettings, AFirstSaveWritesTheValuesInTheirOrder) {
    // Expected text: CRLF line ends, each parent key written as an empty section, values in a
    // fixed order, and numbers as eight hex digits. For example, the VSplitter default of 256
    // appears as 00000100 and WindowTop 1 as WindowX 00000001. The default tool bar is 21 bytes of
    // 01.
    test::ScopedConfigHome home;
    MainWindowSettings s;
    s.WindowTop = 1;
    s.WindowLeft = 2;
    s.WindowHeight = 3;
    s.WindowWidth = 4;
    Registry registry;
    ASSERT_TRUE(saveMainWindowSettings(registry, s).ok());
    const QByteArray expected =
        "Windows Registry Editor Version 5.00\r\n\r\n"
        "[HKEY_CURRENT_USER\\Software]\r\n\r\n"
        "[HKEY_CURRENT_USER\\Software\\Drosk]\r\n\r\n"
        "[HKEY_CURRENT_USER\\Software\\Drosk\\Velmora]\r\n"
        "\"DefaultDir\"=\"\"\r\n"
        "\"SortType\"=dword:00000000\r\n"
        "\"VSplitter\"=dword:00000100\r\n"
        "\"HSplitter\"=dword:00000084\r\n"
        "\"WindowState\"=dword:00000000\r\n"
        "\"WindowX\"=dword:00000001\r\n"
        "\"WindowY\"=dword:00000002\r\n"
        "\"WindowHeight\"=dword:00000003\r\n"
        "\"WindowWidth\"=dword:00000004\r\n"
        "\"FileListColumn\"=\"165,100,100,100\"\r\n"
        "\"DirListColumn\"=\"100,150\"\r\n"
        "\"ShowToolBar\"=dword:00000001\r\n"
        "\"DeleteAfterPerform\"=dword:00000000\r\n"
        "\"ToolBar\"=hex:01,01,01,01,01,01,01,01,01,01,01,01,01,01,01,01,01,01,01,01,01\r\n"
        "\r\n";
    EXPECT_EQ(test::readFile(home.storeFile()), expected);
}

// Names each instance. value is written as the right-hand side of all three of CodePage, Language
// and ToolBar; the other fields are the expected outcomes.
struct AcceptCase {
    const char *name;
    const char *value; // the stored line's right-hand side
    int codePage;      // storedCodePage()
    const char *language;
    bool toolBarTaken;
};

class SettingCheckTest : public ::testing::TestWithParam<AcceptCase> {};

// Each setting with a check reads a value it turns down as its default.
TEST_P(SettingCheckTest, ValuesTheCheckTurnsDownReadAsTheDefault) {
    const AcceptCase &c = GetParam();
    test::ScopedConfigHome home;
    // The same right-hand side goes to three names, so every case checks all three checks at once.
    // For example, a dword fails the language check and reads as "auto", and a quoted text fails
    // the code page check and reads as 932.
    test::writeFile(home.storeFile(), QByteArray("Windows Registry Editor Version 5.00\r\n\r\n"
                                                 "[HKEY_CURRENT_USER\\Software\\Drosk\\Velmora]\r\n"
                                                 "\"CodePage\"=") +
                                          c.value + "\r\n\"Language\"=" + c.value +
                                          "\r\n\"ToolBar\"=" + c.value + "\r\n");
    Registry registry;
    EXPECT_EQ(storedCodePage(registry), c.codePage);
    EXPECT_EQ(storedLanguage(registry), QString::fromLatin1(c.language));
    // Starting from the fallback, a refused read must leave the bytes untouched; only the 21-byte
    // case replaces them with zeros.
    QByteArray toolBar = settings::ToolBar.fallback;
    EXPECT_EQ(readSetting(registry, settings::ToolBar, toolBar) == SettingRead::Taken,
              c.toolBarTaken);
    EXPECT_EQ(toolBar, c.toolBarTaken ? QByteArray(21, '\0') : settings::ToolBar.fallback);
}

// A number other than 65001 or 932 reads as 932. Text other than "ja", "en" or "auto" (case
// included) reads as "auto". Only exactly 21 bytes are taken.
INSTANTIATE_TEST_SUITE_P(
    Cases, SettingCheckTest,
    ::testing::Values(
        AcceptCase{"utf8", "dword:0000fde9", 65001, "auto", false},
        AcceptCase{"cp932", "dword:000003a4", 932, "auto", false},
        AcceptCase{"other_number", "dword:000004e4", 932, "auto", false},
        AcceptCase{"ja", "\"ja\"", 932, "ja", false}, AcceptCase{"en", "\"en\"", 932, "en", false},
        AcceptCase{"auto", "\"auto\"", 932, "auto", false},
        AcceptCase{"other_text", "\"EN\"", 932, "auto", false},
        AcceptCase{"bytes_21", "hex:00,00,00,00,00,00,00,00,00,00,00,00,00,00,00,00,00,00,00,00,00",
                   932, "auto", true},
        AcceptCase{"bytes_20", "hex:00,00,00,00,00,00,00,00,00,00,00,00,00,00,00,00,00,00,00,00",
                   932, "auto", false},
        AcceptCase{"bytes_22",
                   "hex:00,00,00,00,00,00,00,00,00,00,00,00,00,00,00,00,00,00,00,00,00,00", 932,
                   "auto", false}),
    [](const auto &paramInfo) { return std::string(paramInfo.param.name); });
