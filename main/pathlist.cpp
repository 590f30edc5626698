#include "main/pathlist.h"

namespace velmora {

TFileInfo *PathList::obtain(const QString &path, bool *created) {
    auto it = m_entries.find(path);
    if (it != m_entries.end()) {
        *created = false;
        return it->get();
    }
    *created = true;
    return m_entries.insert(path, std::make_shared<TFileInfo>(path))->get();
}

void PathList::rekey(const QString &oldPath, const QString &newPath) {
    auto it = m_entries.find(oldPath);
    if (it == m_entries.end())
        return;
    std::shared_ptr<TFileInfo> entry = *it;
    m_entries.erase(it);
    m_entries.insert(newPath, std::move(entry));
}

} // namespace velmora
