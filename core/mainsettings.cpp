#include "core/mainsettings.h"

#include "core/scopedkey.h"
#include "platform/registry.h"

namespace velmora {

QString storedHomePage(Registry &registry) {
    // A wrong-typed value falls back to the built-in address.
    return ScopedKey(registry, SettingsKey::Product, ScopedKey::OpenExisting)
        .value(settings::HomePage);
}

int storedCodePage(Registry &registry) {
    const int stored = ScopedKey(registry, SettingsKey::Product, ScopedKey::OpenExisting)
                           .value(settings::CodePage);
    return stored == kCodePageUtf8 ? kCodePageUtf8 : kCodePageShiftJis;
}

QString storedLanguage(Registry &registry) {
    const QString stored = ScopedKey(registry, SettingsKey::Product, ScopedKey::OpenExisting)
                               .value(settings::Language);
    return stored == QLatin1String("ja") || stored == QLatin1String("en")
               ? stored
               : settings::Language.fallback;
}

Result<void> loadMainSettings(Registry &registry, MainSettings &s) {
    ScopedKey key(registry, SettingsKey::Product, ScopedKey::OpenExisting);
    key.read(settings::DefaultDir, s.DefaultDir);
    key.read(settings::Flags, s.Flags);
    key.read(settings::SameNameAction, s.SameNameAction);
    key.read(settings::AsNumericChar, s.AsNumericChar);
    key.read(settings::DeleteAfterPerform, s.DeleteAfterPerform);
    key.read(settings::DeleteExtension, s.DeleteExtension);
    key.read(settings::ConvertExtension, s.ConvertExtension);
    key.read(settings::DeleteCharCount, s.DeleteCharCount);
    key.read(settings::SortType, s.SortType);
    key.read(settings::FileListColumn, s.FileListColumn);
    key.read(settings::DirListColumn, s.DirListColumn);
    key.read(settings::ShowToolBar, s.ShowToolBar);
    key.read(settings::WindowX, s.WindowTop);
    key.read(settings::WindowY, s.WindowLeft);
    key.read(settings::WindowHeight, s.WindowHeight);
    key.read(settings::WindowWidth, s.WindowWidth);
    key.read(settings::WindowState, s.WindowState);
    key.read(settings::VSplitter, s.VSplitter);
    key.read(settings::HSplitter, s.HSplitter);
    key.read(settings::SelectNextAfterMove, s.SelectNextAfterMove);
    key.read(settings::NumberKeyMove, s.NumberKeyMove);
    key.read(settings::PreviewFit, s.PreviewFit);
    key.read(settings::DeleteToTrash, s.DeleteToTrash);
    return key.status();
}

Result<std::optional<QByteArray>> loadToolBarState(Registry &registry) {
    ScopedKey key(registry, SettingsKey::Product, ScopedKey::OpenExisting);
    QByteArray bytes;
    const bool stored = key.read(settings::ToolBar, bytes);
    if (!key.status().ok())
        return key.status().failure();
    if (!stored || bytes.size() != kToolBarButtonCount)
        return std::optional<QByteArray>();
    return std::optional<QByteArray>(bytes);
}

Result<void> saveMainSettings(Registry &registry, const MainSettings &s) {
    {
        ScopedKey key(registry, SettingsKey::Product, ScopedKey::Create);
        key.write(settings::DefaultDir, s.DefaultDir);
        key.write(settings::SortType, s.SortType);
        key.write(settings::VSplitter, s.VSplitter);
        key.write(settings::HSplitter, s.HSplitter);
        key.write(settings::WindowState, s.WindowState);
        if (!s.WindowState) {
            key.write(settings::WindowX, s.WindowTop);
            key.write(settings::WindowY, s.WindowLeft);
            key.write(settings::WindowHeight, s.WindowHeight);
            key.write(settings::WindowWidth, s.WindowWidth);
        }
        key.write(settings::FileListColumn, s.FileListColumn);
        key.write(settings::DirListColumn, s.DirListColumn);
        key.write(settings::ShowToolBar, s.ShowToolBar);
        key.write(settings::DeleteAfterPerform, s.DeleteAfterPerform);
        if (!key.status().ok())
            return key.status();
    }
    // The toolbar goes in a second pass over the key, as the settings were always written.
    ScopedKey key(registry, SettingsKey::Product, ScopedKey::Create);
    key.write(settings::ToolBar, s.ToolBar);
    return key.status();
}

} // namespace velmora
