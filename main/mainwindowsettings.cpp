/*
 * Builds the main window's setting rows on top of the shared ones and reads or writes them all
 * through the registry. Loading works on its own copy of the rows, whose toolbar loader is swapped
 * to note whether the bytes were stored.
 */
#include "main/mainwindowsettings.h"

#include "core/settingstore.h"
#include "platform/registry.h"

namespace velmora {

std::vector<SettingRow<MainWindowSettings>> mainWindowSettingsRows() {
    using W = MainWindowSettings;
    // Passed to the four geometry rows only, so placement and size depend on the window not being
    // maximised.
    const auto notMaximised = [](const W &s) { return !s.WindowState; };
    std::vector<SettingRow<W>> rows = mainSettingsRows<W>();
    for (SettingRow<W> row : {
             bindSetting<W>(settings::WindowX, &W::WindowTop, 130, 60, notMaximised),
             bindSetting<W>(settings::WindowY, &W::WindowLeft, 140, 70, notMaximised),
             bindSetting<W>(settings::WindowHeight, &W::WindowHeight, 150, 80, notMaximised),
             bindSetting<W>(settings::WindowWidth, &W::WindowWidth, 160, 90, notMaximised),
             bindSetting<W>(settings::WindowState, &W::WindowState, 170, 50),
             bindSetting<W>(settings::ToolBar, &W::ToolBar, 240, 140),
         })
        rows.push_back(std::move(row));
    return rows;
}

Result<void> loadMainWindowSettings(Registry &registry, MainWindowSettings &s,
                                    bool *toolBarStored) {
    std::vector<SettingRow<MainWindowSettings>> rows = mainWindowSettingsRows();
    bool stored = false;
    // The toolbar row also notes whether the bytes were there.
    for (SettingRow<MainWindowSettings> &row : rows) {
        if (row.name == settings::ToolBar.name) {
            // Only this call's copy of the row changes; the lambda holds a reference to stored,
            // which is safe because the rows are gone before the function returns.
            row.load = [&stored](const Registry &r, MainWindowSettings &w) {
                Result<bool> loaded = loadSetting(r, settings::ToolBar, w.ToolBar);
                stored = loaded.ok() && loaded.value();
                return loaded;
            };
        }
    }
    const Result<void> loaded = loadRows(registry, rows, s);
    // Written even when loadRows stopped early; if reading ended before the toolbar row, it stays
    // false.
    if (toolBarStored)
        *toolBarStored = stored;
    return loaded;
}

Result<void> saveMainWindowSettings(Registry &registry, const MainWindowSettings &s) {
    return saveRows(registry, mainWindowSettingsRows(), s);
}

} // namespace velmora
