#pragma once

#include "core/mainsettings.h"
#include "platform/result.h"

#include <QString>
#include <QStringList>

namespace velmora {

class Registry;

// The values the option dialog edits: the main window's option fields, and the code page of
// the text files, which is read from the store whenever it is used.
struct Options : NameOptions {
    int codePage = kCodePageShiftJis;               // 932 or 65001
    QString language = settings::Language.fallback; // "auto", "ja" or "en"

    static QStringList defaultDeleteExtension() { return settings::DeleteExtension.fallback; }
    static QStringList defaultConvertExtension() { return settings::ConvertExtension.fallback; }
    bool operator==(const Options &) const = default;
};

// Stores the options on OK of the option dialog: opens the product key (creating it) and
// writes "Flags", "SameNameAction", "AsNumericChar", "DeleteExtension", "ConvertExtension",
// "DeleteCharCount" in this order, then "CodePage", then the sorting switches
// ("SelectNextAfterMove", "NumberKeyMove", "PreviewFit", "DeleteToTrash"), "PrefetchAhead",
// then "Language". The first value that cannot be written ends the writing.
Result<void> saveOptions(Registry &registry, const Options &options);

} // namespace velmora

namespace velmora {

// An extension as the option dialog stores it: trimmed, with a leading "." added when
// missing. Empty when nothing is left after trimming.
QString normalizedExtension(const QString &text);
// The index of the entry of an "old=new" list whose old part equals `extension` (case
// ignored), or -1.
qsizetype findMapping(const QStringList &map, const QString &extension);

} // namespace velmora
