#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <stdexcept>

namespace velmora {

class FileOps;

// Raised for a value that is missing when read or holds another type than asked for,
// the way the Windows registry refuses such a read.
class RegistryError : public std::runtime_error {
public:
    explicit RegistryError(const QString &message);
    QString message() const;
};

// Per-user settings store with registry semantics, kept in one regedit-style text file
// ($XDG_CONFIG_HOME/velmora/registry.reg). Holds HKEY_CURRENT_USER.
//
// Key paths use "\" as separator. A path that starts with "\" is absolute from the root;
// otherwise it is relative to the open key. Key and value names compare without regard to
// case. The empty value name "" is the key's default value.
//
// Every write goes to the file at once, under a file lock, merged with what another
// instance wrote since (read, change, write atomically).
class Registry {
public:
    Registry();                                       // the user's store file
    explicit Registry(const QString &storeFile);      // a given store file (tests)
    Registry(const QString &storeFile, FileOps &ops); // ... read through the given file operations
    ~Registry();
    Registry(const Registry &) = delete;
    Registry &operator=(const Registry &) = delete;

    static QString defaultStoreFile();

    // Opens a key; with canCreate a missing key is created (and written). Returns false when
    // the key does not exist and may not be created (or its name holds a line break); throws
    // RegistryError when creating it cannot be written to the store file.
    bool openKey(const QString &key, bool canCreate);
    void closeKey();
    QString currentPath() const; // "\Software\Drosk\Velmora", empty when no key is open

    bool keyExists(const QString &key) const;
    bool valueExists(const QString &name) const;
    QStringList getKeyNames() const; // sub-keys of the open key, case-insensitive order
    QStringList getValueNames() const;
    bool deleteKey(const QString &key); // with all its sub-keys
    bool deleteValue(const QString &name);

    // Reads throw RegistryError when the value is missing or has another type.
    int readInteger(const QString &name) const;
    bool readBool(const QString &name) const;      // any non-zero integer is true
    QString readString(const QString &name) const; // up to a zero inside it, as the registry reads
    QByteArray readBinary(const QString &name) const;
    // Bytes as the registry counts them (text: UTF-16 with its terminating zero, integer: 4);
    // -1 when missing.
    int getDataSize(const QString &name) const;

    // Writes throw RegistryError when the store file cannot be written.
    void writeInteger(const QString &name, int value);
    void writeBool(const QString &name, bool value);
    void writeString(const QString &name, const QString &value);
    void writeBinary(const QString &name, const QByteArray &value);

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
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace velmora
