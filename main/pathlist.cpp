/*
 * Adds and re-keys entries in one QHash keyed by exact path text; the hash holds a shared pointer
 * to each entry and owns it.
 */
#include "main/pathlist.h"

namespace velmora {

TFileInfo *PathList::obtain(const QString &path, bool *created) {
    std::shared_ptr<TFileInfo> &slot = m_entries[path]; // one lookup for the test and the insert
    *created = !slot;
    // operator[] above has already inserted an empty slot for a new path, so it is filled here; a
    // path that is already listed keeps its entry.
    if (!slot)
        slot = std::make_shared<TFileInfo>(path);
    return slot.get();
}

TFileInfo *PathList::adopt(std::shared_ptr<TFileInfo> entry, bool *created) {
    std::shared_ptr<TFileInfo> &slot = m_entries[entry->FullPath];
    *created = !slot;
    if (!slot)
        slot = std::move(entry);
    return slot.get();
}

void PathList::rekey(const QString &oldPath, const QString &newPath) {
    auto it = m_entries.find(oldPath);
    if (it == m_entries.end())
        return;
    // The shared pointer is copied out before erase() destroys the slot, so the entry survives the
    // move and pointers to it stay valid.
    std::shared_ptr<TFileInfo> entry = *it;
    m_entries.erase(it);
    m_entries.insert(newPath, entry);
}

} // namespace velmora
