#pragma once

#include "core/mainsettings.h"

#include <QString>
#include <QStringList>

namespace velmora {

class Registry;

// The values the option dialog edits. The main window keeps them in its fields; the dialog
// gets a copy and hands back the edited copy on OK.
struct Options {
    int flags = FlagRemoveParentheses;
    int sameNameAction = 4;
    QString asNumericChar = QStringLiteral("_()~[]");
    QStringList deleteExtension = defaultDeleteExtension();
    QStringList convertExtension = defaultConvertExtension();
    int deleteCharCount = 3;
    int codePage = 932;  // code page of the text files: 932 or 65001

    static QStringList defaultDeleteExtension();
    static QStringList defaultConvertExtension();
    bool operator==(const Options &) const = default;
};

// Stores the options on OK of the option dialog: opens the product key (creating it) and
// writes "Flags", "SameNameAction", "AsNumericChar", "DeleteExtension", "ConvertExtension",
// "DeleteCharCount" in this order, then "CodePage". Throws RegistryError when the store
// cannot be written.
void saveOptions(Registry &registry, const Options &options);

}  // namespace velmora

namespace velmora {

// An extension as the option dialog stores it: trimmed, with a leading "." added when
// missing. Empty when nothing is left after trimming.
QString normalizedExtension(const QString &text);
// The index of the entry of an "old=new" list whose old part equals `extension` (case
// ignored), or -1.
qsizetype findMapping(const QStringList &map, const QString &extension);

}  // namespace velmora
