#pragma once

#include "platform/registryfile.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

namespace velmora {

class FileOps;

// Per-user settings store with registry semantics, kept in one regedit-style text file
// ($XDG_CONFIG_HOME/velmora/registry.reg). Holds HKEY_CURRENT_USER.
//
// Every call names its key: a path below HKEY_CURRENT_USER with "\" as separator
// ("\Software\Drosk\Velmora"; the leading "\" may be left out, a trailing one is ignored).
// Key and value names compare without regard to case. The empty value name "" is the key's
// default value. Nothing is kept open between calls.
//
// Every write goes to the file at once, under a file lock, merged with what another
// instance wrote since (read, change, write atomically); a write that changes nothing leaves
// the file alone. Writes throw RegistryError when the store file cannot be written.
class Registry {
public:
    // The two without file operations read through the real file system: for start-up,
    // velmora-cli and tests (and the main window made without a store, which only tests make);
    // other code is handed its store or its file operations.
    Registry();                                       // the user's store file
    explicit Registry(const QString &storeFile);      // a given store file
    Registry(const QString &storeFile, FileOps &ops); // ... read through the given file operations
    ~Registry();
    Registry(const Registry &) = delete;
    Registry &operator=(const Registry &) = delete;

    static QString defaultStoreFile();

    bool keyExists(const QString &key) const;
    // Creates the key with every missing one above it. False when its path is malformed or a
    // name holds a line break; throws RegistryError when it cannot be written.
    bool createKey(const QString &key);
    QStringList subKeyNames(const QString &key) const; // case-insensitive order
    QStringList valueNames(const QString &key) const;  // stored order
    bool removeKey(const QString &key);                // with all its sub-keys
    bool removeValue(const QString &key, const QString &name);

    bool valueExists(const QString &key, const QString &name) const;
    // Bytes as the registry counts them (text: UTF-16 with its terminating zero, integer: 4);
    // -1 when missing.
    int dataSize(const QString &key, const QString &name) const;

    // The value as T: int (REG_DWORD), QString (REG_SZ and REG_EXPAND_SZ, up to a zero inside
    // it, as the registry reads it) or QByteArray (REG_BINARY and any type the program has no
    // reader for). nullopt when the key or value is missing; throws RegistryError when the
    // value has another type.
    template <typename T> std::optional<T> read(const QString &key, const QString &name) const;

    // Creates or replaces the value (REG_DWORD, REG_SZ, REG_BINARY), creating the key too.
    // Throws RegistryError when the name cannot be stored or the file cannot be written.
    void write(const QString &key, const QString &name, int value);
    void write(const QString &key, const QString &name, const QString &value);
    void write(const QString &key, const QString &name, const QByteArray &value);

    // A store file that could not be parsed is moved aside once and the program goes on with
    // an empty store; one that exists but cannot be read (EACCES, EISDIR, EIO) is left where
    // it is, read as empty and never written. Returns the message to show for either (once
    // per file and process), else empty.
    static QString takeDamageReport();

    // The store file's text form on its own (tests, fuzzing): the data parsed and written out
    // again as the store would write it, or nullopt (and the reason in *error) when it does not
    // parse.
    static std::optional<QByteArray> normalizeStoreText(const QByteArray &data,
                                                        QString *error = nullptr);

private:
    void writeValue(const QString &key, const QString &name, int type, const QByteArray &data);

    std::unique_ptr<RegistryFile> m_file;
};

template <> std::optional<int> Registry::read<int>(const QString &, const QString &) const;
template <> std::optional<QString> Registry::read<QString>(const QString &, const QString &) const;
template <>
std::optional<QByteArray> Registry::read<QByteArray>(const QString &, const QString &) const;

} // namespace velmora
