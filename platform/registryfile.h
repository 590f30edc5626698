#pragma once

// The store file: one regedit-style text file read through a cache shared by the process,
// changed under a file lock (read, change, write atomically), and moved aside when it does
// not parse. Knows nothing of keys or values beyond the tree it hands out.

#include "platform/registryformat.h"

#include <QString>

#include <functional>
#include <memory>
#include <stdexcept>

namespace velmora {

class FileOps;

// Raised for a value that is missing when read or holds another type than asked for,
// the way the Windows registry refuses such a read, and for a store file that cannot be
// locked or written.
class RegistryError : public std::runtime_error {
public:
    explicit RegistryError(const QString &message);
    QString message() const;
};

class RegistryFile {
public:
    RegistryFile(const QString &file, FileOps &ops); // `file` absolute; read through `ops`

    // The current contents for reading. Never creates anything; a damaged file is moved
    // aside (and reported), an unreadable one reads as empty (and is reported).
    std::shared_ptr<const regformat::Key> load() const;

    // Reads the file under the lock, applies one change and writes the result atomically.
    // `change` returns false when it changed nothing; then the file is left alone. Returns
    // what `change` returned; throws RegistryError when the file cannot be locked, read or
    // written (a file that cannot be read is never replaced).
    bool modify(const std::function<bool(regformat::Key &)> &change);

    const QString &path() const { return m_file; }

    // $XDG_CONFIG_HOME/velmora/registry.reg (~/.config when unset or relative).
    static QString defaultPath();
    // The messages about damaged or unreadable store files not yet taken, else empty.
    static QString takeDamageReport();

private:
    QString m_file;
    FileOps *m_ops;
};

} // namespace velmora
