#pragma once

#include "core/settingstable.h"
#include "core/settingstore.h"
#include "platform/result.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace velmora {

class Registry;

// The values the option dialog edits. The main window holds them (as part of its settings),
// the file-name tools read them from there, and the dialog edits a copy of them.
struct NameOptions {
    int Flags = settings::Flags.fallback;
    SameNamePolicy SameNameAction = settings::SameNameAction.fallback;
    QString AsNumericChar = settings::AsNumericChar.fallback;
    QStringList DeleteExtension = settings::DeleteExtension.fallback;
    QStringList ConvertExtension = settings::ConvertExtension.fallback;
    int DeleteCharCount = settings::DeleteCharCount.fallback;
    // The sorting switches.
    bool SelectNextAfterMove = settings::SelectNextAfterMove.fallback;
    bool NumberKeyMove = settings::NumberKeyMove.fallback;
    bool PreviewFit = settings::PreviewFit.fallback;
    bool DeleteToTrash = settings::DeleteToTrash.fallback;
    int PrefetchAhead = settings::PrefetchAhead.fallback;

    bool operator==(const NameOptions &) const = default;
};

// The main window's in-memory copies of the stored values, with their defaults. All code
// reads these fields, never the store.
struct MainSettings : NameOptions {
    QString DefaultDir = settings::DefaultDir.fallback;
    bool DeleteAfterPerform = settings::DeleteAfterPerform.fallback;
    SortKey SortType = settings::SortType.fallback;
    QList<int> FileListColumn = settings::FileListColumn.fallback;
    QList<int> DirListColumn = settings::DirListColumn.fallback;
    bool ShowToolBar = settings::ShowToolBar.fallback;
    int VSplitter = settings::VSplitter.fallback;
    int HSplitter = settings::HSplitter.fallback;
    bool ZoomLock = settings::ZoomLock.fallback;
};

// Each value of MainSettings bound to its member: its place when the product key is read at
// start-up and, for the values written at exit, in that save. The ranks leave room between
// them for the main window's own values (geometry, toolbar), which interleave with these.
// S is MainSettings or a struct built on it.
template <typename S> std::vector<SettingRow<S>> mainSettingsRows() {
    using M = MainSettings;
    using N = NameOptions;
    return {
        bindSetting<S>(settings::DefaultDir, &M::DefaultDir, 10, 10),
        bindSetting<S>(settings::Flags, &N::Flags, 20),
        bindSetting<S>(settings::SameNameAction, &N::SameNameAction, 30),
        bindSetting<S>(settings::AsNumericChar, &N::AsNumericChar, 40),
        bindSetting<S>(settings::DeleteAfterPerform, &M::DeleteAfterPerform, 50, 130),
        bindSetting<S>(settings::DeleteExtension, &N::DeleteExtension, 60),
        bindSetting<S>(settings::ConvertExtension, &N::ConvertExtension, 70),
        bindSetting<S>(settings::DeleteCharCount, &N::DeleteCharCount, 80),
        bindSetting<S>(settings::SortType, &M::SortType, 90, 20),
        bindSetting<S>(settings::FileListColumn, &M::FileListColumn, 100, 100),
        bindSetting<S>(settings::DirListColumn, &M::DirListColumn, 110, 110),
        bindSetting<S>(settings::ShowToolBar, &M::ShowToolBar, 120, 120),
        // 130-170: the window's placement and size, and whether it is maximised.
        bindSetting<S>(settings::VSplitter, &M::VSplitter, 180, 30),
        bindSetting<S>(settings::HSplitter, &M::HSplitter, 190, 40),
        bindSetting<S>(settings::SelectNextAfterMove, &N::SelectNextAfterMove, 200),
        bindSetting<S>(settings::NumberKeyMove, &N::NumberKeyMove, 210),
        bindSetting<S>(settings::PreviewFit, &N::PreviewFit, 220),
        bindSetting<S>(settings::DeleteToTrash, &N::DeleteToTrash, 230),
        bindSetting<S>(settings::PrefetchAhead, &N::PrefetchAhead, 235),
        // Stored by its menu command when it is switched.
        bindSetting<S>(settings::ZoomLock, &M::ZoomLock, 236),
        // 240: the toolbar's buttons, read and written last.
    };
}

// The maker's home page: the "HomePage" value of the product key, else the built-in address.
// Opened by the Help menu and written into CRC lists.
QString storedHomePage(Registry &registry);
// The code page of the text files: "CodePage" when it holds 65001, else 932.
int storedCodePage(Registry &registry);
// The language chosen for the windows: "Language" when it holds "ja" or "en", else "auto".
QString storedLanguage(Registry &registry);

// Reads the product key's values in their stored order, each only when it exists, without
// creating anything. A value of the wrong type stops the reading there: the values read
// before it are kept, and the failure says why.
Result<void> loadMainSettings(Registry &registry, MainSettings &settings);

// Writes the values stored at exit, in order. The first value that cannot be written ends
// the writing.
Result<void> saveMainSettings(Registry &registry, const MainSettings &settings);

} // namespace velmora
