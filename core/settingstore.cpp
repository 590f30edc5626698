/*
 * Maps table settings to key paths in the store and turns the store's RegistryError exceptions
 * into results. Reads report a SettingRead outcome and write to their output only when a value was
 * found. Writes go through put, which skips keys the store cannot hold without writing anything.
 */
#include "core/settingstore.h"

namespace velmora {

QString settingsKeyPath(SettingsKey key, const QString &subKey) {
    // An empty subKey gives the setting's own key; DirList with "Photos" gives the DirList path
    // plus "\Photos".
    return subKey.isEmpty() ? settingsKeyPath(key)
                            : settingsKeyPath(key) + QLatin1Char('\\') + subKey;
}

bool settingsKeyExists(const Registry &registry, SettingsKey key, const QString &subKey) {
    return registry.keyExists(settingsKeyPath(key, subKey));
}

QStringList settingsSubKeys(const Registry &registry, SettingsKey key) {
    return registry.subKeyNames(settingsKeyPath(key));
}

namespace {

// A key name the store cannot hold (a line break or zero in it): such a key is never made,
// and writing below it writes nothing, as a class named so was never stored.
bool isStorableKey(const QString &key) {
    // Every character is checked; a single CR, LF or NUL anywhere makes the whole key unstorable.
    for (const QChar c : key)
        if (c == u'\r' || c == u'\n' || c == u'\0')
            return false;
    return true;
}

} // namespace

Result<void> createSettingsKey(Registry &registry, SettingsKey key, const QString &subKey) {
    try {
        // Only RegistryError is turned into a Failure carrying its message; any other exception
        // passes out of the call.
        registry.createKey(settingsKeyPath(key, subKey));
    } catch (const RegistryError &e) {
        return Failure(e.message());
    }
    return {};
}

Result<void> removeSettingsKey(Registry &registry, SettingsKey key) {
    try {
        registry.removeKey(settingsKeyPath(key));
    } catch (const RegistryError &e) {
        return Failure(e.message());
    }
    return {};
}

namespace settingstore {

namespace {

template <typename T>
SettingRead take(const Registry &registry, const QString &key, QStringView name, T &out,
                 QString *error) {
    try {
        // An empty optional means the value is absent. A value stored with another type throws,
        // which is reported as WrongType with the reason in *error, so error must not be null.
        std::optional<T> value = registry.read<T>(key, name.toString());
        if (!value)
            return SettingRead::Absent;
        // Assigned only after a successful read, so Absent and WrongType leave the caller's field
        // unchanged.
        out = std::move(*value);
    } catch (const RegistryError &e) {
        *error = e.message();
        return SettingRead::WrongType;
    }
    return SettingRead::Taken;
}

template <typename T>
Result<void> put(Registry &registry, const QString &key, QStringView name, const T &value) {
    // Reports success for an unstorable key, so a SettingsWriter chain goes on to its next value.
    if (!isStorableKey(key))
        return {};
    try {
        registry.write(key, name.toString(), value);
    } catch (const RegistryError &e) {
        return Failure(e.message());
    }
    return {};
}

} // namespace

// These wrappers fix the three stored forms (int, QString, QByteArray) that take is built for.
SettingRead readInteger(const Registry &registry, const QString &key, QStringView name, int &out,
                        QString *error) {
    return take(registry, key, name, out, error);
}

SettingRead readText(const Registry &registry, const QString &key, QStringView name, QString &out,
                     QString *error) {
    return take(registry, key, name, out, error);
}

SettingRead readBinary(const Registry &registry, const QString &key, QStringView name,
                       QByteArray &out, QString *error) {
    return take(registry, key, name, out, error);
}

Result<void> write(Registry &registry, const QString &key, QStringView name, int value) {
    return put(registry, key, name, value);
}

Result<void> write(Registry &registry, const QString &key, QStringView name, const QString &value) {
    return put(registry, key, name, value);
}

Result<void> write(Registry &registry, const QString &key, QStringView name,
                   const QByteArray &value) {
    return put(registry, key, name, value);
}

} // namespace settingstore

} // namespace velmora
