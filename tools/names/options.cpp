#include "tools/names/options.h"

#include "core/commalist.h"
#include "platform/registry.h"

namespace velmora {

// The defaults are the main window's.
QStringList Options::defaultDeleteExtension() { return MainSettings{}.DeleteExtension; }
QStringList Options::defaultConvertExtension() { return MainSettings{}.ConvertExtension; }

void saveOptions(Registry &registry, const Options &options) {
    registry.openKey(kProductKey, true);
    registry.writeInteger(QStringLiteral("Flags"), options.flags);
    registry.writeInteger(QStringLiteral("SameNameAction"), options.sameNameAction);
    registry.writeString(QStringLiteral("AsNumericChar"), options.asNumericChar);
    registry.writeString(QStringLiteral("DeleteExtension"), formatCommaList(options.deleteExtension));
    registry.writeString(QStringLiteral("ConvertExtension"), formatCommaList(options.convertExtension));
    registry.writeInteger(QStringLiteral("DeleteCharCount"), options.deleteCharCount);
    registry.writeInteger(QStringLiteral("CodePage"), options.codePage == 65001 ? 65001 : 932);
    registry.closeKey();
}

}  // namespace velmora

#include "tools/names/namerules.h"

namespace velmora {

QString normalizedExtension(const QString &text) {
    QString result = trimBlanks(text);
    if (!result.isEmpty() && !result.startsWith(QLatin1Char('.')))
        result.prepend(QLatin1Char('.'));
    return result;
}

qsizetype findMapping(const QStringList &map, const QString &extension) {
    for (qsizetype i = 0; i < map.size(); ++i) {
        const QString &item = map.at(i);
        const qsizetype eq = item.indexOf(QLatin1Char('='));
        const QString name = eq < 0 ? item : item.left(eq);
        if (name.compare(extension, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

}  // namespace velmora
