#pragma once

#include "core/commalist.h"
#include "core/settingstable.h"
#include "platform/result.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <type_traits>

namespace velmora {

class Registry;

// One key of the store, open for the object's lifetime: the key the store had open before
// is open again afterwards, so no code path can leave a key open behind it. Values are
// addressed by their entries in the settings table, which also say how each is stored.
//
// The store's failures come back as results, never as exceptions. A failure (creating the
// key, a value of another type through read(), a write) is kept as status(); after it,
// read() and write() do nothing, as a failing read or write ends a sequence of them.
class ScopedKey {
public:
    enum Mode { OpenExisting, Create };

    ScopedKey(Registry &registry, SettingsKey key, Mode mode);
    // A sub-key below `key` (a class below "DirList").
    ScopedKey(Registry &registry, SettingsKey key, const QString &subKey, Mode mode);
    ~ScopedKey();
    ScopedKey(const ScopedKey &) = delete;
    ScopedKey &operator=(const ScopedKey &) = delete;

    // False when the key does not exist (OpenExisting), its name cannot be stored, or creating
    // it failed (then status() says why).
    bool isOpen() const { return m_open; }
    Result<void> status() const { return m_failure ? Result<void>(*m_failure) : Result<void>(); }

    QStringList subKeyNames() const;

    // Reads a value that is stored into `field`; true when it was. One of another type is a
    // failure (status()); an absent one leaves `field` as it is.
    template <typename T> bool read(const Setting<T> &setting, T &field);
    // The same, but a value of another type is passed over like an absent one.
    template <typename T> bool readIfValid(const Setting<T> &setting, T &field) const;
    // The stored value, or the table's default when absent or of another type.
    template <typename T> T value(const Setting<T> &setting) const;

    // Writes (creating or replacing) the value; false, with status() saying why, when the
    // store cannot be written. An unset optional writes nothing.
    template <typename T> bool write(const Setting<T> &setting, const T &value);

private:
    enum class Outcome { Absent, Taken, WrongType };
    template <typename T> Outcome take(const Setting<T> &setting, T &field, QString *error) const;
    Outcome readInteger(QStringView name, int &out, QString *error) const;
    Outcome readText(QStringView name, QString &out, QString *error) const;
    Outcome readBinary(QStringView name, QByteArray &out, QString *error) const;
    bool writeInteger(QStringView name, int value);
    bool writeText(QStringView name, const QString &value);
    bool writeBinary(QStringView name, const QByteArray &value);
    void open(const QString &path, Mode mode);

    Registry &m_registry;
    QString m_previous; // the key open before, reopened at the end
    bool m_open = false;
    std::optional<Failure> m_failure;
};

// Removes a key with all its sub-keys; removing a key that is not there is no failure.
Result<void> removeSettingsKey(Registry &registry, SettingsKey key);

template <typename T>
ScopedKey::Outcome ScopedKey::take(const Setting<T> &setting, T &field, QString *error) const {
    if constexpr (std::is_same_v<T, bool>) {
        int number = 0;
        const Outcome outcome = readInteger(setting.name, number, error);
        if (outcome == Outcome::Taken)
            field = number != 0;
        return outcome;
    } else if constexpr (std::is_same_v<T, std::optional<int>>) {
        int number = 0;
        const Outcome outcome = readInteger(setting.name, number, error);
        if (outcome == Outcome::Taken)
            field = number;
        return outcome;
    } else if constexpr (std::is_integral_v<T> || std::is_enum_v<T>) {
        int number = 0;
        const Outcome outcome = readInteger(setting.name, number, error);
        if (outcome == Outcome::Taken)
            field = static_cast<T>(number);
        return outcome;
    } else if constexpr (std::is_same_v<T, QByteArray>) {
        return readBinary(setting.name, field, error);
    } else {
        QString text;
        const Outcome outcome = readText(setting.name, text, error);
        if (outcome == Outcome::Taken) {
            if constexpr (std::is_same_v<T, QString>)
                field = text;
            else if constexpr (std::is_same_v<T, QStringList>)
                field = parseCommaList(text);
            else if constexpr (std::is_same_v<T, QList<int>>)
                applyColumnWidths(field, text);
            else
                static_assert(std::is_same_v<T, QString>, "no stored form for this type");
        }
        return outcome;
    }
}

template <typename T> bool ScopedKey::read(const Setting<T> &setting, T &field) {
    if (!m_open || m_failure)
        return false;
    QString error;
    const Outcome outcome = take(setting, field, &error);
    if (outcome == Outcome::WrongType)
        m_failure = Failure(error);
    return outcome == Outcome::Taken;
}

template <typename T> bool ScopedKey::readIfValid(const Setting<T> &setting, T &field) const {
    if (!m_open)
        return false;
    QString error;
    return take(setting, field, &error) == Outcome::Taken;
}

template <typename T> T ScopedKey::value(const Setting<T> &setting) const {
    T field = setting.fallback;
    readIfValid(setting, field);
    return field;
}

template <typename T> bool ScopedKey::write(const Setting<T> &setting, const T &value) {
    if (!m_open || m_failure)
        return false;
    if constexpr (std::is_same_v<T, bool>)
        return writeInteger(setting.name, value ? 1 : 0);
    else if constexpr (std::is_same_v<T, std::optional<int>>)
        return !value || writeInteger(setting.name, *value);
    else if constexpr (std::is_integral_v<T> || std::is_enum_v<T>)
        return writeInteger(setting.name, static_cast<int>(value));
    else if constexpr (std::is_same_v<T, QByteArray>)
        return writeBinary(setting.name, value);
    else if constexpr (std::is_same_v<T, QString>)
        return writeText(setting.name, value);
    else if constexpr (std::is_same_v<T, QStringList>)
        return writeText(setting.name, formatCommaList(value));
    else if constexpr (std::is_same_v<T, QList<int>>)
        return writeText(setting.name, formatColumnWidths(value));
    else
        static_assert(std::is_same_v<T, QString>, "no stored form for this type");
}

} // namespace velmora
