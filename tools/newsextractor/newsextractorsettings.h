#pragma once

// Settings of the News Extractor support: the window's own values under the product key, and
// News Extractor's values that say where its part files lie and how its log is written.

#include "core/settingstable.h"
#include "platform/result.h"

#include <QCoreApplication>
#include <QList>
#include <QString>

#include <optional>

namespace velmora {

class UserPrompt;
class Registry;

inline QString productKeyPath() {
    return settingsKeyPath(SettingsKey::Product);
}
inline QString newsExtractorKeyPath() {
    return settingsKeyPath(SettingsKey::NewsExtractor);
}

struct ExtractLogWindowSettings {
    QList<int> columnWidths = settings::ExtractLogColumn.fallback;
    std::optional<int> top, left, height, width;
};

// Reads the values that exist (only when the product key exists); a value of the wrong type
// keeps its default.
ExtractLogWindowSettings ReadExtractLogWindowSettings(Registry &registry);
// Writes every value, creating the key when missing. The first value that cannot be written
// ends the writing.
Result<void> WriteExtractLogWindowSettings(Registry &registry,
                                           const ExtractLogWindowSettings &settings);

struct NewsExtractorOptions {
    QString outDir;              // "OutDir": initial folder of the open dialog
    bool fromDir = false;        // "From-Dir"
    bool subjectNaming = false;  // "File-Name" is 2
    bool closeRequested = false; // the user declined to go on with a log in the wrong form
};

inline QString questionSeparatorContinue() {
    return QCoreApplication::translate(
        "NewsExtractorSettings",
        "抽出ログの「区切り文字」はタブ文字である必要があります.\n続行しますか？");
}
inline QString questionSeparatorFix() {
    return QCoreApplication::translate("NewsExtractorSettings",
                                       "抽出ログの「区切り文字」をタブ文字に設定しますか？");
}
inline QString questionQuoteContinue() {
    return QCoreApplication::translate(
        "NewsExtractorSettings",
        "抽出ログの「ダブルクォーテーション」はオフである必要があります.\n続行しますか？");
}
inline QString questionQuoteFix() {
    return QCoreApplication::translate(
        "NewsExtractorSettings", "抽出ログの「ダブルクォーテーション」をオフに設定しますか？");
}
inline QString noticeSettingsChanged() {
    return QCoreApplication::translate(
        "NewsExtractorSettings",
        "News Extractorの設定を変更しました。\nもう一度抽出しなおしてください。");
}

// Reads News Extractor's settings and checks the two that the log's layout depends on
// ("Separater" must be a TAB or backslash and "t"; "Dblquort" must be false), asking whether
// to go on and whether to change them.
NewsExtractorOptions ReadNewsExtractorOptions(Registry &registry, UserPrompt &prompt);

} // namespace velmora
