/*
 * Tests the settings table and the store functions built on it. forEachSetting visits every
 * Setting entry from settings::all() and settings::mainWindowAll(), so the name, default and
 * round-trip checks cover every entry whatever its value type. otherValue makes a value that
 * differs from each entry's default, which lets the write-and-read test tell a stored value from a
 * fallback. Further tests fix the key paths, the stored numbers and forms, and how reads handle
 * missing keys and wrong types. Others check that a store refusing writes reports a failure and
 * leaves its file unchanged, and that the stored code page is read without creating anything.
 */
#include "core/mainsettings.h"
#include "core/settingstable.h"
#include "core/settingstore.h"
#include "main/mainwindowsettings.h"
#include "platform/registry.h"
#include "tests/support/testsupport.h"
#include "tests/support/unreadableops.h"

#include <QFileInfo>
#include <QSet>
#include <gtest/gtest.h>

#include <cerrno>
#include <tuple>

namespace velmora {
namespace {

// std::tuple_cat joins the two tables and std::apply expands them into a comma fold, calling visit
// once per entry in table order. Each call gets the entry's own Setting type, so visit must be a
// generic lambda.
template <typename Visit> void forEachSetting(Visit visit) {
    std::apply([&](const auto &...setting) { (visit(setting), ...); },
               std::tuple_cat(settings::all(), settings::mainWindowAll()));
}

// A value of every stored type that differs from each entry's default (and that the entry's
// own check accepts).
template <typename T> T otherValue(const Setting<T> &setting) {
    // An entry with an accept check needs a value that passes it. An int entry gets kCodePageUtf8
    // if accepted, otherwise its fallback plus one. A QString gets "en", and a QByteArray gets
    // zero bytes of the default's length. Other checked types fall through to the rules below.
    if (setting.accept) {
        if constexpr (std::is_same_v<T, int>)
            return setting.accept(kCodePageUtf8) ? kCodePageUtf8 : setting.fallback + 1;
        else if constexpr (std::is_same_v<T, QString>)
            return QStringLiteral("en");
        else if constexpr (std::is_same_v<T, QByteArray>)
            return QByteArray(setting.fallback.size(), '\0');
    }
    // Without a check: a bool flips, an optional int becomes -7, and integers and enums step up by
    // one (a default of 2 gives 3). A string gets a suffix with a non-ASCII character, quotes and
    // a comma, and a string list gets items with a blank and with quotes. A width list keeps its
    // length filled with 77, and bytes become zeros of the default's length plus one 0x7f byte.
    if constexpr (std::is_same_v<T, bool>)
        return !setting.fallback;
    else if constexpr (std::is_same_v<T, std::optional<int>>)
        return -7;
    else if constexpr (std::is_integral_v<T> || std::is_enum_v<T>)
        return static_cast<T>(static_cast<int>(setting.fallback) + 1);
    else if constexpr (std::is_same_v<T, QString>)
        return setting.fallback + QStringLiteral("、\"x, y\"");
    else if constexpr (std::is_same_v<T, QStringList>)
        return setting.fallback + QStringList{QStringLiteral("a b"), QStringLiteral("\"q\"")};
    else if constexpr (std::is_same_v<T, QList<int>>)
        return QList<int>(setting.fallback.size(), 77);
    else
        return QByteArray(setting.fallback.size(), '\0') + "\x7f";
}

TEST(SettingsTable, KeyPaths) {
    // Paths are given from the root with backslashes; the DirList, Thumbnail and class keys sit
    // under the product key, while the news extractor key lies outside it.
    EXPECT_EQ(settingsKeyPath(SettingsKey::Product), QStringLiteral("\\Software\\Drosk\\Velmora"));
    EXPECT_EQ(settingsKeyPath(SettingsKey::DirList),
              QStringLiteral("\\Software\\Drosk\\Velmora\\DirList"));
    EXPECT_EQ(settingsKeyPath(SettingsKey::Thumbnail),
              QStringLiteral("\\Software\\Drosk\\Velmora\\Thumbnail"));
    EXPECT_EQ(settingsKeyPath(SettingsKey::NewsExtractor),
              QStringLiteral("\\Software\\Kisora\\NewsExtr\\FILE"));
    // classKeyPath appends the class name under DirList as given, non-ASCII characters included.
    EXPECT_EQ(classKeyPath(QStringLiteral("風景")),
              QStringLiteral("\\Software\\Drosk\\Velmora\\DirList\\風景"));
    EXPECT_EQ(kProductKey, settingsKeyPath(SettingsKey::Product));
}

TEST(SettingsTable, EveryNameIsUniqueWithinItsKey) {
    QSet<QString> seen;
    int count = 0;
    forEachSetting([&](const auto &setting) {
        // Names are compared case-folded, so two names in one key that differ only in case count
        // as duplicates.
        const QString id = settingsKeyPath(setting.key) + u'|' + setting.valueName().toCaseFolded();
        EXPECT_FALSE(seen.contains(id)) << qPrintable(id);
        seen.insert(id);
        ++count;
    });
    // The count pins the table size: adding or removing an entry means updating this number.
    EXPECT_EQ(count, 60);
}

// The values the product key holds and their defaults, as stored files know them.
TEST(SettingsTable, DefaultsOfTheMainWindow) {
    // A default-constructed MainWindowSettings must hold the defaults that stored files assume.
    const MainWindowSettings s;
    EXPECT_EQ(s.DefaultDir, QString());
    EXPECT_EQ(s.Flags, 2);
    EXPECT_EQ(s.SameNameAction, SameNamePolicy::Ask);
    EXPECT_EQ(s.AsNumericChar, QStringLiteral("_()~[]"));
    EXPECT_FALSE(s.DeleteAfterPerform);
    EXPECT_EQ(s.DeleteExtension,
              (QStringList{QStringLiteral(".txt"), QStringLiteral(".doc"), QStringLiteral(".htm"),
                           QStringLiteral(".html"), QStringLiteral(".mid")}));
    EXPECT_EQ(s.ConvertExtension,
              (QStringList{QStringLiteral(".jpeg=.jpg"), QStringLiteral(".jpe=.jpg"),
                           QStringLiteral(".mpeg=.mpg"), QStringLiteral(".htm=.html")}));
    EXPECT_EQ(s.DeleteCharCount, 3);
    EXPECT_EQ(s.SortType, 0);
    EXPECT_EQ(s.FileListColumn, (QList<int>{165, 100, 100, 100}));
    EXPECT_EQ(s.DirListColumn, (QList<int>{100, 150}));
    EXPECT_TRUE(s.ShowToolBar);
    EXPECT_FALSE(s.WindowState);
    EXPECT_EQ(s.VSplitter, 256);
    EXPECT_EQ(s.HSplitter, 132);
    EXPECT_EQ(s.ToolBar, QByteArray(21, '\1'));
    EXPECT_FALSE(s.SelectNextAfterMove);
    EXPECT_FALSE(s.NumberKeyMove);
    EXPECT_FALSE(s.PreviewFit);
    EXPECT_FALSE(s.DeleteToTrash);
    EXPECT_FALSE(s.ZoomLock);
    EXPECT_EQ(s.PrefetchAhead, 2);
    // The CodePage default is checked on the table entry itself.
    EXPECT_EQ(settings::CodePage.fallback, 932);
}

// The stored numbers of the policies are the ones files already hold.
TEST(SettingsTable, PolicyNumbers) {
    // Enum values are stored as their integers (CompareSize is written as 1 in StoredForms), so
    // these numbers must not change.
    EXPECT_EQ(static_cast<int>(SameNamePolicy::Cancel), -1);
    EXPECT_EQ(static_cast<int>(SameNamePolicy::Skip), 0);
    EXPECT_EQ(static_cast<int>(SameNamePolicy::CompareSize), 1);
    EXPECT_EQ(static_cast<int>(SameNamePolicy::CompareContents), 2);
    EXPECT_EQ(static_cast<int>(SameNamePolicy::Overwrite), 3);
    EXPECT_EQ(static_cast<int>(SameNamePolicy::Ask), 4);
    EXPECT_EQ(SortByName, 0);
    EXPECT_EQ(SortBySize, 1);
    EXPECT_EQ(SortByDate, 2);
    EXPECT_EQ(SortByFolder, 3);
    EXPECT_EQ(PreviewNewFile, 1);
    EXPECT_EQ(PreviewExistingFile, 2);
    EXPECT_EQ(PreviewDeletedFile, 4);
}

// Reading each entry from an empty store gives its fallback, the read never creates the entry's
// key, and no store file appears.
TEST(SettingsTable, AnEmptyStoreGivesEveryDefaultAndStaysEmpty) {
    test::ScopedConfigHome home;
    Registry registry;
    forEachSetting([&](const auto &setting) {
        SCOPED_TRACE(qPrintable(setting.valueName()));
        EXPECT_FALSE(settingsKeyExists(registry, setting.key));
        EXPECT_EQ(settingValue(registry, setting), setting.fallback);
    });
    EXPECT_FALSE(QFileInfo::exists(home.storeFile()));
}

TEST(SettingsTable, EveryValueReadsBackWhatWasWritten) {
    test::ScopedConfigHome home;
    Registry registry;
    forEachSetting([&](const auto &setting) {
        SCOPED_TRACE(qPrintable(setting.valueName()));
        // Each entry is saved and then read through a new Registry on the store file, so the value
        // must have reached the file. The read starts from the fallback, must succeed, and must
        // report true. Both loadSetting and settingValue must return the written value.
        const auto written = otherValue(setting);
        EXPECT_TRUE(saveSetting(registry, setting, written).ok());
        Registry reread(home.storeFile());
        ASSERT_TRUE(settingsKeyExists(reread, setting.key));
        auto field = setting.fallback;
        const Result<bool> read = loadSetting(reread, setting, field);
        ASSERT_TRUE(read.ok());
        EXPECT_TRUE(read.value());
        EXPECT_EQ(field, written);
        EXPECT_EQ(settingValue(reread, setting), written);
    });
}

// The stored form of each type: what the store file holds for it.
TEST(SettingsTable, StoredForms) {
    test::ScopedConfigHome home;
    Registry registry;
    {
        // SettingsWriter writes several entries to the store and reports the outcome through
        // status().
        SettingsWriter key(registry);
        key.write(settings::Flags, 0x22);
        key.write(settings::DeleteAfterPerform, true);
        key.write(settings::SameNameAction, SameNamePolicy::CompareSize);
        key.write(settings::DeleteExtension, {QStringLiteral(".a b"), QStringLiteral(".c")});
        key.write(settings::FileListColumn, {80, 90});
        key.write(settings::ToolBar, QByteArray("\x01\x00", 2));
        // An empty optional writes nothing, so no WindowX value exists afterwards.
        key.write(settings::WindowX, std::optional<int>()); // writes nothing
        ASSERT_TRUE(key.status().ok());
    }
    ASSERT_TRUE(registry.keyExists(kProductKey));
    EXPECT_EQ(registry.read<int>(kProductKey, QStringLiteral("Flags")), 0x22);
    // A bool is stored as the integer 1, an enum as its number, a string list as comma-list text,
    // and a width list as bare numbers; bytes stay bytes.
    EXPECT_EQ(registry.read<int>(kProductKey, QStringLiteral("DeleteAfterPerform")), 1);
    EXPECT_EQ(registry.read<int>(kProductKey, QStringLiteral("SameNameAction")), 1);
    EXPECT_EQ(registry.read<QString>(kProductKey, QStringLiteral("DeleteExtension")),
              QStringLiteral("\".a b\",.c"));
    EXPECT_EQ(registry.read<QString>(kProductKey, QStringLiteral("FileListColumn")),
              QStringLiteral("80,90"));
    EXPECT_EQ(registry.read<QByteArray>(kProductKey, QStringLiteral("ToolBar")),
              QByteArray("\x01\x00", 2));
    EXPECT_FALSE(registry.valueExists(kProductKey, QStringLiteral("WindowX")));
}

// Nothing stays open between calls: reading one key never changes where another reads.
TEST(SettingsStore, EveryCallNamesItsKey) {
    // Writes go to two different keys in turn and the reads alternate between them, so neither
    // call relies on a key left open by the other.
    test::ScopedConfigHome home;
    Registry registry;
    ASSERT_TRUE(saveSetting(registry, settings::thumbnail::Title, QStringLiteral("t")).ok());
    ASSERT_TRUE(saveSetting(registry, settings::Flags, 0x22).ok());
    EXPECT_EQ(settingValue(registry, settings::thumbnail::Title), QStringLiteral("t"));
    EXPECT_EQ(settingValue(registry, settings::Flags), 0x22);
    // A key that is not there reads as defaults, and is not made by reading.
    EXPECT_FALSE(settingsKeyExists(registry, SettingsKey::NewsExtractor));
    // Reading from the absent news extractor key gives the empty default and leaves the key
    // absent; the only subkey under the product key is Thumbnail.
    EXPECT_EQ(settingValue(registry, settings::newsExtractor::OutDir), QString());
    EXPECT_FALSE(settingsKeyExists(registry, SettingsKey::NewsExtractor));
    EXPECT_EQ(registry.subKeyNames(kProductKey), QStringList{QStringLiteral("Thumbnail")});
}

TEST(SettingsStore, AWrongTypeEndsStrictReadingButNotLenientReading) {
    test::ScopedConfigHome home;
    Registry registry;
    // Flags is stored as a string where the table expects an integer; DeleteCharCount has the
    // expected type.
    registry.write(kProductKey, QStringLiteral("Flags"), QStringLiteral("2"));
    registry.write(kProductKey, QStringLiteral("DeleteCharCount"), 9);

    int flags = 5;
    // The lenient read takes a valid value and returns true. On a wrong type it returns false and
    // leaves the field untouched, while settingValue falls back to the default 2.
    EXPECT_TRUE(loadSettingIfValid(registry, settings::DeleteCharCount, flags));
    EXPECT_EQ(flags, 9);
    flags = 5;
    EXPECT_FALSE(loadSettingIfValid(registry, settings::Flags, flags));
    EXPECT_EQ(flags, 5);
    EXPECT_EQ(settingValue(registry, settings::Flags), 2); // the default

    // The strict read fails instead, with an error naming the value, and still leaves the field as
    // it was.
    const Result<bool> strict = loadSetting(registry, settings::Flags, flags);
    EXPECT_FALSE(strict.ok());
    EXPECT_EQ(strict.error(), QStringLiteral("'Flags' のデータ型が不正です"));
    EXPECT_EQ(flags, 5);
    // Reading a struct's rows: after the failure nothing more is read.
    MainSettings s;
    // loadMainSettings stops at the bad Flags, so DeleteCharCount, though stored as 9, keeps its
    // default 3.
    const Result<void> loaded = loadMainSettings(registry, s);
    EXPECT_EQ(loaded.error(), QStringLiteral("'Flags' のデータ型が不正です"));
    EXPECT_EQ(s.DeleteCharCount, 3);
}

TEST(SettingsStore, AStoreThatCannotBeWrittenIsAFailureNotAnException) {
    test::ScopedConfigHome home;
    // Seeds the store file with one value so that the check at the end can show the file is
    // unchanged byte for byte.
    test::writeFile(
        home.storeFile(),
        "Windows Registry Editor Version 5.00\r\n\r\n"
        "[HKEY_CURRENT_USER\\Software\\Drosk\\Velmora]\r\n\"Flags\"=dword:00000002\r\n");
    // UnreadableOps refuses the store file with EIO, so every attempt to write it fails.
    test::UnreadableOps ops;
    ops.refuse.insert(home.storeFile(), EIO);
    Registry registry(home.storeFile(), ops);
    const QByteArray before = test::readFile(home.storeFile());
    // Creating a key, saving one entry, writing through SettingsWriter and saveMainSettings each
    // report a failure instead of throwing; saveMainSettings' message contains the text checked
    // below.
    EXPECT_FALSE(createSettingsKey(registry, SettingsKey::Thumbnail).ok());
    EXPECT_FALSE(saveSetting(registry, settings::thumbnail::Title, QStringLiteral("x")).ok());
    SettingsWriter key(registry);
    key.write(settings::thumbnail::Title, QStringLiteral("x"));
    EXPECT_FALSE(key.status().ok());
    MainSettings s;
    s.DefaultDir = QStringLiteral("/data");
    const Result<void> saved = saveMainSettings(registry, s);
    EXPECT_FALSE(saved.ok());
    EXPECT_TRUE(saved.error().contains(QStringLiteral("書き込みませんでした")))
        << qPrintable(saved.error());
    EXPECT_EQ(test::readFile(home.storeFile()), before);
    // takeDamageReport is called on the class, not on an object, so the report is shared between
    // Registry objects; taking it here keeps it from carrying into later tests.
    Registry::takeDamageReport();
}

// One case: a store file text, or none, and the code page storedCodePage must give for it.
struct StoredCase {
    const char *name;
    const char *storeText; // nullptr: no store file
    int expected;
};

class StoredCodePageTest : public ::testing::TestWithParam<StoredCase> {};

// Besides the code page, each case checks that reading neither changes the file nor creates it.
TEST_P(StoredCodePageTest, ReadsTheSettingWithoutCreatingAnything) {
    test::ScopedConfigHome home;
    if (GetParam().storeText)
        test::writeFile(home.storeFile(), GetParam().storeText);
    const QByteArray before = test::readFile(home.storeFile());
    Registry store;
    EXPECT_EQ(storedCodePage(store), GetParam().expected);
    EXPECT_EQ(test::readFile(home.storeFile()), before);
    EXPECT_EQ(QFileInfo::exists(home.storeFile()), GetParam().storeText != nullptr);
    Registry::takeDamageReport();
}

// The opening lines of a store file with the product key as its section, shared by the cases
// below.
#define STORE_HEAD                                                                                 \
    "Windows Registry Editor Version "                                                             \
    "5.00\r\n\r\n[HKEY_CURRENT_USER\\Software\\Drosk\\Velmora]\r\n"
// Only a CodePage value of the right type under the product key changes the result: the utf8 case
// gives 65001. Every other case falls back to 932, including a number that is not accepted, a
// string value, and the value placed under another key.
INSTANTIATE_TEST_SUITE_P(
    Cases, StoredCodePageTest,
    ::testing::Values(StoredCase{"no_file", nullptr, 932},
                      StoredCase{"no_value", STORE_HEAD "\"Flags\"=dword:00000002\r\n", 932},
                      StoredCase{"utf8", STORE_HEAD "\"CodePage\"=dword:0000fde9\r\n", 65001},
                      StoredCase{"cp932", STORE_HEAD "\"CodePage\"=dword:000003a4\r\n", 932},
                      StoredCase{"other_number", STORE_HEAD "\"CodePage\"=dword:000004e4\r\n", 932},
                      StoredCase{"wrong_type", STORE_HEAD "\"CodePage\"=\"65001\"\r\n", 932},
                      StoredCase{"other_key_only",
                                 "Windows Registry Editor Version 5.00\r\n\r\n"
                                 "[HKEY_CURRENT_USER\\Software\\Other]\r\n"
                                 "\"CodePage\"=dword:0000fde9\r\n",
                                 932}),
    [](const auto &paramInfo) { return std::string(paramInfo.param.name); });

} // namespace
} // namespace velmora
