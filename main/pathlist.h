#pragma once

#include "main/fileinfo.h"

#include <QHash>
#include <QString>

#include <memory>

namespace velmora {

// Every listed path with its entry; owns the entries. Paths are found by their exact text:
// on Linux a.jpg and A.jpg are two files. Lookup and insertion are constant time, so adding
// 100,000 files never degrades into a quadratic duplicate test.
class PathList {
public:
    TFileInfo *find(const QString &path) const { return m_entries.value(path).get(); }
    bool contains(const QString &path) const { return m_entries.contains(path); }
    qsizetype count() const { return m_entries.size(); }

    // Creates the entry of a path that is not listed yet; returns the existing one otherwise.
    TFileInfo *obtain(const QString &path, bool *created);
    // Registers an entry made elsewhere under its path, unless the path is listed already:
    // then the listed entry is returned and the new one dropped.
    TFileInfo *adopt(std::shared_ptr<TFileInfo> entry, bool *created);
    // Moves an entry to another key (the caller has made sure the new key is free).
    void rekey(const QString &oldPath, const QString &newPath);
    // Destroys the entry registered under the path.
    void remove(const QString &path) { m_entries.remove(path); }
    void clear() { m_entries.clear(); }

private:
    QHash<QString, std::shared_ptr<TFileInfo>> m_entries;
};

} // namespace velmora
