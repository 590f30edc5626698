#include "core/settingstable.h"

namespace velmora {

QString settingsKeyPath(SettingsKey key) {
    // The maker's and the program's names as the first Windows release stored them.
    const QString product = QStringLiteral("\\Software\\Drosk\\Velmora");
    switch (key) {
    case SettingsKey::Product:
        return product;
    case SettingsKey::DirList:
        return product + QStringLiteral("\\DirList");
    case SettingsKey::Thumbnail:
        return product + QStringLiteral("\\Thumbnail");
    case SettingsKey::NewsExtractor:
        return QStringLiteral("\\Software\\Kisora\\NewsExtr\\FILE");
    }
    return product;
}

QString classKeyPath(const QString &className) {
    return settingsKeyPath(SettingsKey::DirList) + QLatin1Char('\\') + className;
}

} // namespace velmora
