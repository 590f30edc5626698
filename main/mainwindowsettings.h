#pragma once

// The main window's own stored values: where it stands, how large it is, whether it is
// maximised, and which toolbar buttons it shows. They live in the product key beside the
// settings every part shares (core/mainsettings.h), and are read and written with them.

#include "core/mainsettings.h"
#include "core/settingstable.h"

#include <QByteArray>

#include <optional>

namespace velmora {

class Registry;

namespace settings {
// "WindowX" holds the window's TOP edge and "WindowY" its LEFT edge: stored files rely on
// that swap, so it stays. Absent: the platform's default placement and size.
inline const Setting<std::optional<int>> WindowX{SettingsKey::Product, u"WindowX", std::nullopt};
inline const Setting<std::optional<int>> WindowY{SettingsKey::Product, u"WindowY", std::nullopt};
inline const Setting<std::optional<int>> WindowHeight{SettingsKey::Product, u"WindowHeight",
                                                      std::nullopt};
inline const Setting<std::optional<int>> WindowWidth{SettingsKey::Product, u"WindowWidth",
                                                     std::nullopt};
inline const Setting<bool> WindowState{SettingsKey::Product, u"WindowState", false}; // maximised
// One byte per toolbar button (separators included): 1 shown, 0 hidden. Bytes of another
// count read as not stored.
inline const Setting<QByteArray> ToolBar{
    SettingsKey::Product, u"ToolBar", QByteArray(kToolBarButtonCount, '\1'),
    [](const QByteArray &v) { return v.size() == kToolBarButtonCount; }};

// The entries above, for code that walks the whole table (with settings::all()).
inline auto mainWindowAll() {
    return std::tie(WindowX, WindowY, WindowHeight, WindowWidth, WindowState, ToolBar);
}
} // namespace settings

// The main window's in-memory copies of the stored values, with their defaults. All code
// reads these fields, never the store.
struct MainWindowSettings : MainSettings {
    // Window placement: absent means the platform's default placement and size.
    // WindowTop is stored as "WindowX" and WindowLeft as "WindowY".
    std::optional<int> WindowTop, WindowLeft, WindowHeight, WindowWidth;
    bool WindowState = settings::WindowState.fallback; // maximised
    QByteArray ToolBar = settings::ToolBar.fallback;
};

// Each value bound to its member, merged by rank with mainSettingsRows(): the store is read
// and written in the order it always was.
std::vector<SettingRow<MainWindowSettings>> mainWindowSettingsRows();

// Reads the product key's values in their stored order, each only when it exists, without
// creating anything. A value of the wrong type stops the reading there: the values read
// before it are kept, and the failure says why. *toolBarStored says whether "ToolBar" was
// read (with one byte per button).
Result<void> loadMainWindowSettings(Registry &registry, MainWindowSettings &settings,
                                    bool *toolBarStored = nullptr);

// Writes the values stored at exit, in order; the geometry only when not maximised, the
// toolbar last. The first value that cannot be written ends the writing.
Result<void> saveMainWindowSettings(Registry &registry, const MainWindowSettings &settings);

} // namespace velmora
