#pragma once

#include "core/settingstable.h"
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
    // Window placement: absent means the platform's default placement and size.
    // WindowTop is stored as "WindowX" and WindowLeft as "WindowY" (see the settings table).
    std::optional<int> WindowTop, WindowLeft, WindowHeight, WindowWidth;
    bool WindowState = settings::WindowState.fallback; // maximised
    int VSplitter = settings::VSplitter.fallback;
    int HSplitter = settings::HSplitter.fallback;
    QByteArray ToolBar = settings::ToolBar.fallback;
};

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

// The "ToolBar" value, read on its own: used only when it has one byte per button.
Result<std::optional<QByteArray>> loadToolBarState(Registry &registry);

// Writes the values stored at exit, in order; the geometry only when not maximised. The
// first value that cannot be written ends the writing.
Result<void> saveMainSettings(Registry &registry, const MainSettings &settings);

} // namespace velmora
