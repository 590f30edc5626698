/*
 * Reads single stored values, and loads or saves all the main settings through the one row table,
 * so reading and writing follow the ranks given in mainSettingsRows.
 */
#include "core/mainsettings.h"

#include "core/settingstore.h"
#include "platform/registry.h"

namespace velmora {

QString storedHomePage(Registry &registry) {
    // A wrong-typed value falls back to the built-in address.
    return settingValue(registry, settings::HomePage);
}

// Whether the value is limited to 65001 or 932 depends on the setting's own definition, which
// settingValue applies.
int storedCodePage(Registry &registry) {
    return settingValue(registry, settings::CodePage);
}

QString storedLanguage(Registry &registry) {
    return settingValue(registry, settings::Language);
}

Result<void> loadMainSettings(Registry &registry, MainSettings &s) {
    return loadRows(registry, mainSettingsRows<MainSettings>(), s);
}

Result<void> saveMainSettings(Registry &registry, const MainSettings &s) {
    return saveRows(registry, mainSettingsRows<MainSettings>(), s);
}

} // namespace velmora
