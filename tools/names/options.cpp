/*
 * Stores the name-tool options through a SettingsWriter and provides helpers that normalize and
 * look up extension entries. saveOptions writes the fields in sequence and returns the writer's
 * status after the last write.
 */
#include "tools/names/options.h"

#include "core/settingstore.h"

namespace velmora {

Result<void> saveOptions(Registry &registry, const Options &options) {
    SettingsWriter key(registry);
    key.write(settings::Flags, options.Flags);
    key.write(settings::SameNameAction, options.SameNameAction);
    key.write(settings::AsNumericChar, options.AsNumericChar);
    key.write(settings::DeleteExtension, options.DeleteExtension);
    key.write(settings::ConvertExtension, options.ConvertExtension);
    key.write(settings::DeleteCharCount, options.DeleteCharCount);
    // Any code page other than UTF-8 is stored as Shift-JIS, so only those two values are written.
    key.write(settings::CodePage,
              options.codePage == kCodePageUtf8 ? kCodePageUtf8 : kCodePageShiftJis);
    key.write(settings::SelectNextAfterMove, options.SelectNextAfterMove);
    key.write(settings::NumberKeyMove, options.NumberKeyMove);
    key.write(settings::PreviewFit, options.PreviewFit);
    key.write(settings::DeleteToTrash, options.DeleteToTrash);
    key.write(settings::PrefetchAhead, options.PrefetchAhead);
    key.write(settings::Language, options.language);
    // The result is the writer's status after all the writes above.
    return key.status();
}

} // namespace velmora

#include "tools/names/namerules.h"

namespace velmora {

QString normalizedExtension(const QString &text) {
    QString result = trimBlanks(text);
    // A blank entry stays empty instead of becoming "."; "jpg" becomes ".jpg", and ".jpg" is kept
    // as it is.
    if (!result.isEmpty() && !result.startsWith(QLatin1Char('.')))
        result.prepend(QLatin1Char('.'));
    return result;
}

qsizetype findMapping(const QStringList &map, const QString &extension) {
    for (qsizetype i = 0; i < map.size(); ++i) {
        const QString &item = map.at(i);
        const qsizetype eq = item.indexOf(QLatin1Char('='));
        // An item without "=" counts as a bare extension, so findMapping also matches entries that
        // convertedExtension skips.
        const QString name = eq < 0 ? item : item.left(eq);
        if (name.compare(extension, Qt::CaseInsensitive) == 0)
            return i;
    }
    // -1 when no entry matches.
    return -1;
}

} // namespace velmora
