/*
 * Opens a settings key on the shared Registry for the lifetime of a ScopedKey and, when it ends,
 * reopens the key that was current before. The registry holds one current key, so ScopedKeys nest:
 * each restores the path current when it was made, and they end in reverse order of making. Reads
 * report Absent, WrongType or Taken; writes return false and keep the error as the failure.
 * removeSettingsKey deletes a whole key.
 */
#include "core/scopedkey.h"

#include "platform/registry.h"

namespace velmora {

ScopedKey::ScopedKey(Registry &registry, SettingsKey key, Mode mode)
    : m_registry(registry), m_previous(registry.currentPath()) {
    open(settingsKeyPath(key), mode);
}

ScopedKey::ScopedKey(Registry &registry, SettingsKey key, const QString &subKey, Mode mode)
    : m_registry(registry), m_previous(registry.currentPath()) {
    // The sub key is joined below the key's path with a backslash.
    open(settingsKeyPath(key) + QLatin1Char('\\') + subKey, mode);
}

ScopedKey::~ScopedKey() {
    // The key open before comes back; one that went away meanwhile leaves none open.
    if (m_previous.isEmpty() || !m_registry.openKey(m_previous, false))
        m_registry.closeKey();
}

void ScopedKey::open(const QString &path, Mode mode) {
    try {
        // Only Create mode lets a missing key be made.
        m_open = m_registry.openKey(path, mode == Create);
    } catch (const RegistryError &error) {
        // The registry's error message becomes this key's failure.
        m_failure = Failure(error.message());
    }
    // A key that is not there must not leave the one before open for reads and writes meant
    // for this one.
    if (!m_open)
        m_registry.closeKey();
}

// A key that did not open gives an empty list, not the names under some other key.
QStringList ScopedKey::subKeyNames() const {
    return m_open ? m_registry.getKeyNames() : QStringList();
}

ScopedKey::Outcome ScopedKey::readInteger(QStringView name, int &out, QString *error) const {
    const QString n = name.toString();
    // For a missing value, out keeps what it held and error is not touched.
    if (!m_registry.valueExists(n))
        return Outcome::Absent;
    try {
        out = m_registry.readInteger(n);
    } catch (const RegistryError &e) {
        *error = e.message();
        return Outcome::WrongType;
    }
    return Outcome::Taken;
}

ScopedKey::Outcome ScopedKey::readText(QStringView name, QString &out, QString *error) const {
    const QString n = name.toString();
    if (!m_registry.valueExists(n))
        return Outcome::Absent;
    try {
        out = m_registry.readString(n);
    } catch (const RegistryError &e) {
        *error = e.message();
        return Outcome::WrongType;
    }
    return Outcome::Taken;
}

ScopedKey::Outcome ScopedKey::readBinary(QStringView name, QByteArray &out, QString *error) const {
    const QString n = name.toString();
    if (!m_registry.valueExists(n))
        return Outcome::Absent;
    try {
        out = m_registry.readBinary(n);
    } catch (const RegistryError &e) {
        *error = e.message();
        return Outcome::WrongType;
    }
    return Outcome::Taken;
}

bool ScopedKey::writeInteger(QStringView name, int value) {
    try {
        m_registry.writeInteger(name.toString(), value);
    } catch (const RegistryError &e) {
        // m_failure holds the latest write error, replacing any earlier one.
        m_failure = Failure(e.message());
        return false;
    }
    return true;
}

bool ScopedKey::writeText(QStringView name, const QString &value) {
    try {
        m_registry.writeString(name.toString(), value);
    } catch (const RegistryError &e) {
        m_failure = Failure(e.message());
        return false;
    }
    return true;
}

bool ScopedKey::writeBinary(QStringView name, const QByteArray &value) {
    try {
        m_registry.writeBinary(name.toString(), value);
    } catch (const RegistryError &e) {
        m_failure = Failure(e.message());
        return false;
    }
    return true;
}

Result<void> removeSettingsKey(Registry &registry, SettingsKey key) {
    try {
        registry.deleteKey(settingsKeyPath(key));
    } catch (const RegistryError &e) {
        // The deletion error goes back as a Failure; an empty Result means the key was deleted.
        return Failure(e.message());
    }
    return {};
}

} // namespace velmora
