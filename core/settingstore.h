#pragma once

// Reading and writing the settings of the table through the store, one call per value:
// nothing stays open between calls. The store's failures come back as results, never as
// exceptions. Rows bind a setting to the struct member that holds it, so that a struct's
// settings load and save by walking its rows.

#include "core/commalist.h"
#include "core/settingstable.h"
#include "platform/registry.h"
#include "platform/result.h"

#include <QString>
#include <QStringList>

#include <algorithm>
#include <functional>
#include <optional>
#include <type_traits>
#include <vector>

namespace velmora {

// The key a setting lives under; with a sub-key (a class below "DirList"), that one.
QString settingsKeyPath(SettingsKey key, const QString &subKey);

bool settingsKeyExists(const Registry &registry, SettingsKey key, const QString &subKey = {});
QStringList settingsSubKeys(const Registry &registry, SettingsKey key);
// Creates the key (with the ones above it) when it is not there.
Result<void> createSettingsKey(Registry &registry, SettingsKey key, const QString &subKey = {});
// Removes a key with all its sub-keys; removing a key that is not there is no failure.
Result<void> removeSettingsKey(Registry &registry, SettingsKey key);

// What reading one value found.
enum class SettingRead { Absent, Taken, WrongType, Refused };

// Reads a stored value into `field`. Absent leaves `field` as it is; so do WrongType (the
// store's reason in *error) and Refused (a value the setting's own check turns down).
template <typename T>
SettingRead readSetting(const Registry &registry, const Setting<T> &setting, T &field,
                        const QString &subKey = {}, QString *error = nullptr);

// Reads a value that is stored into `field`: true when it was, false when it is absent (or
// turned down by the setting's check), a failure when it has another type.
template <typename T>
Result<bool> loadSetting(const Registry &registry, const Setting<T> &setting, T &field,
                         const QString &subKey = {}) {
    QString error;
    switch (readSetting(registry, setting, field, subKey, &error)) {
    case SettingRead::Taken:
        return true;
    case SettingRead::WrongType:
        return Failure(error);
    default:
        return false;
    }
}

// The same, but a value of another type is passed over like an absent one.
template <typename T>
bool loadSettingIfValid(const Registry &registry, const Setting<T> &setting, T &field,
                        const QString &subKey = {}) {
    return readSetting(registry, setting, field, subKey) == SettingRead::Taken;
}

// The stored value, or the table's default when absent, of another type or turned down.
template <typename T>
T settingValue(const Registry &registry, const Setting<T> &setting, const QString &subKey = {}) {
    T field = setting.fallback;
    loadSettingIfValid(registry, setting, field, subKey);
    return field;
}

// Writes (creating or replacing) the value, and the key with it. An unset optional writes
// nothing.
template <typename T>
Result<void> saveSetting(Registry &registry, const Setting<T> &setting,
                         const std::type_identity_t<T> &value, const QString &subKey = {});

// Writes values one after another until one cannot be written; status() is the first failure.
class SettingsWriter {
public:
    explicit SettingsWriter(Registry &registry) : m_registry(registry) {}
    template <typename T>
    SettingsWriter &write(const Setting<T> &setting, const std::type_identity_t<T> &value,
                          const QString &subKey = {}) {
        if (m_status.ok())
            m_status = saveSetting(m_registry, setting, value, subKey);
        return *this;
    }
    const Result<void> &status() const { return m_status; }

private:
    Registry &m_registry;
    Result<void> m_status;
};

// One setting bound to the member of S that holds it in memory.
template <typename S> struct SettingRow {
    QStringView name;
    // The row's place when its struct is loaded, and in the save at exit (1 first; 0 for a
    // value saved elsewhere). Two structs' rows merge by these ranks, so that the values
    // keep the order the store has always read and written them in.
    int loadRank = 0;
    int saveRank = 0;
    // Read the value into the struct (a failure for a value of another type).
    std::function<Result<bool>(const Registry &, S &)> load;
    std::function<Result<void>(Registry &, const S &)> save;
    // Saved only when this holds (unset: always).
    std::function<bool(const S &)> saveIf;
};

template <typename S, typename Base, typename T>
SettingRow<S> bindSetting(const Setting<T> &setting, T Base::*member, int loadRank,
                          int saveRank = 0, std::function<bool(const S &)> saveIf = {}) {
    static_assert(std::is_base_of_v<Base, S>);
    return SettingRow<S>{
        setting.name,
        loadRank,
        saveRank,
        [&setting, member](const Registry &r, S &s) { return loadSetting(r, setting, s.*member); },
        [&setting, member](Registry &r, const S &s) { return saveSetting(r, setting, s.*member); },
        std::move(saveIf)};
}

// Reads the rows' values in their load order, each only when it is stored. A value of another
// type stops the reading there: the values read before it are kept, and the failure says why.
template <typename S>
Result<void> loadRows(const Registry &registry, const std::vector<SettingRow<S>> &rows, S &s) {
    std::vector<const SettingRow<S> *> order;
    order.reserve(rows.size());
    for (const SettingRow<S> &row : rows)
        order.push_back(&row);
    std::stable_sort(order.begin(), order.end(),
                     [](const auto *a, const auto *b) { return a->loadRank < b->loadRank; });
    for (const SettingRow<S> *row : order)
        if (const Result<bool> loaded = row->load(registry, s); !loaded.ok())
            return loaded.failure();
    return {};
}

// Writes the rows that have a save rank, in its order; the first value that cannot be
// written ends the writing.
template <typename S>
Result<void> saveRows(Registry &registry, const std::vector<SettingRow<S>> &rows, const S &s) {
    std::vector<const SettingRow<S> *> order;
    for (const SettingRow<S> &row : rows)
        if (row.saveRank > 0)
            order.push_back(&row);
    std::stable_sort(order.begin(), order.end(),
                     [](const auto *a, const auto *b) { return a->saveRank < b->saveRank; });
    for (const SettingRow<S> *row : order) {
        if (row->saveIf && !row->saveIf(s))
            continue;
        if (Result<void> saved = row->save(registry, s); !saved.ok())
            return saved;
    }
    return {};
}

// ---- the templates' bodies ----

namespace settingstore {
SettingRead readInteger(const Registry &registry, const QString &key, QStringView name, int &out,
                        QString *error);
SettingRead readText(const Registry &registry, const QString &key, QStringView name, QString &out,
                     QString *error);
SettingRead readBinary(const Registry &registry, const QString &key, QStringView name,
                       QByteArray &out, QString *error);
Result<void> write(Registry &registry, const QString &key, QStringView name, int value);
Result<void> write(Registry &registry, const QString &key, QStringView name, const QString &value);
Result<void> write(Registry &registry, const QString &key, QStringView name,
                   const QByteArray &value);
} // namespace settingstore

template <typename T>
SettingRead readSetting(const Registry &registry, const Setting<T> &setting, T &field,
                        const QString &subKey, QString *error) {
    QString ignored;
    QString *why = error ? error : &ignored;
    const QString key = settingsKeyPath(setting.key, subKey);
    T value = field;
    SettingRead outcome;
    if constexpr (std::is_same_v<T, bool>) {
        int number = 0;
        outcome = settingstore::readInteger(registry, key, setting.name, number, why);
        value = number != 0;
    } else if constexpr (std::is_same_v<T, std::optional<int>>) {
        int number = 0;
        outcome = settingstore::readInteger(registry, key, setting.name, number, why);
        value = number;
    } else if constexpr (std::is_integral_v<T> || std::is_enum_v<T>) {
        int number = 0;
        outcome = settingstore::readInteger(registry, key, setting.name, number, why);
        value = static_cast<T>(number);
    } else if constexpr (std::is_same_v<T, QByteArray>) {
        outcome = settingstore::readBinary(registry, key, setting.name, value, why);
    } else {
        QString text;
        outcome = settingstore::readText(registry, key, setting.name, text, why);
        if constexpr (std::is_same_v<T, QString>)
            value = text;
        else if constexpr (std::is_same_v<T, QStringList>)
            value = parseCommaList(text);
        else if constexpr (std::is_same_v<T, QList<int>>)
            applyColumnWidths(value, text);
        else
            static_assert(std::is_same_v<T, QString>, "no stored form for this type");
    }
    if (outcome != SettingRead::Taken)
        return outcome;
    if (setting.accept && !setting.accept(value))
        return SettingRead::Refused;
    field = std::move(value);
    return SettingRead::Taken;
}

template <typename T>
Result<void> saveSetting(Registry &registry, const Setting<T> &setting,
                         const std::type_identity_t<T> &value, const QString &subKey) {
    const QString key = settingsKeyPath(setting.key, subKey);
    if constexpr (std::is_same_v<T, bool>)
        return settingstore::write(registry, key, setting.name, value ? 1 : 0);
    else if constexpr (std::is_same_v<T, std::optional<int>>)
        return value ? settingstore::write(registry, key, setting.name, *value) : Result<void>();
    else if constexpr (std::is_integral_v<T> || std::is_enum_v<T>)
        return settingstore::write(registry, key, setting.name, static_cast<int>(value));
    else if constexpr (std::is_same_v<T, QByteArray> || std::is_same_v<T, QString>)
        return settingstore::write(registry, key, setting.name, value);
    else if constexpr (std::is_same_v<T, QStringList>)
        return settingstore::write(registry, key, setting.name, formatCommaList(value));
    else if constexpr (std::is_same_v<T, QList<int>>)
        return settingstore::write(registry, key, setting.name, formatColumnWidths(value));
    else
        static_assert(std::is_same_v<T, QString>, "no stored form for this type");
}

} // namespace velmora
