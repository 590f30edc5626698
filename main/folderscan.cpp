#include "main/folderscan.h"

#include "platform/filename.h"
#include "platform/fileops.h"

#include <QtGlobal>

#include <algorithm>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace velmora {

FolderScan::FolderScan(FileOps &ops, bool recursive, int sortType, int threads)
    : m_ops(ops), m_recursive(recursive), m_sortType(sortType) {
    m_pool.reserve(size_t(qMax(0, threads)));
    for (int i = 0; i < threads; ++i)
        m_pool.emplace_back(&FolderScan::work, this);
}

FolderScan::~FolderScan() {
    stop();
    for (std::thread &t : m_pool)
        t.join();
}

int FolderScan::defaultThreads() {
    return int(qBound(1u, std::thread::hardware_concurrency(), 8u));
}

void FolderScan::stop() {
    m_stop.store(true, std::memory_order_relaxed);
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_work.notify_all();
}

ScannedFolder *FolderScan::start(const QString &path) {
    ScannedFolder *top;
    {
        std::lock_guard lock(m_mutex);
        top = makeFolder(path, m_pool.empty());
        if (!top->byCaller)
            m_queue.push_back(top);
    }
    m_work.notify_one();
    return top;
}

ScannedFolder *FolderScan::makeFolder(const QString &path, bool byCaller) {
    ScannedFolder &folder = m_folders.emplace_back();
    folder.path = path;
    folder.byCaller = byCaller;
    return &folder;
}

void FolderScan::publish(ScannedFolder &folder, ScannedFolder::State state,
                         std::vector<QString> &&subNames) {
    // Queued last first: the pool takes the most recent folder first, so the first sub-folder
    // (the one the caller needs next) is read before its later siblings.
    folder.subFolders.reserve(subNames.size());
    for (const QString &name : subNames)
        folder.subFolders.push_back(
            makeFolder(folder.path + name + QLatin1Char('/'), folder.byCaller));
    if (!folder.byCaller)
        m_queue.insert(m_queue.end(), folder.subFolders.rbegin(), folder.subFolders.rend());
    folder.state = state;
}

void FolderScan::work() {
    // The pool takes a folder only once (device and inode): a second path to it is left to the
    // caller, so a link loop cannot keep the pool going round.
    auto claim = [this](const ScannedFolder &folder) {
        if (!folder.identified)
            return false;
        std::lock_guard lock(m_mutex);
        return m_claimed.insert({folder.device, folder.inode}).second;
    };
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_work.wait(lock, [this] { return m_stopping || !m_queue.empty(); });
        if (m_stopping)
            return;
        ScannedFolder *folder = m_queue.back();
        m_queue.pop_back();
        if (folder->taken)
            continue; // the caller read it itself
        folder->taken = true;
        lock.unlock();
        std::vector<QString> subNames;
        const ScannedFolder::State state = read(*folder, claim, subNames);
        lock.lock();
        const bool more = !subNames.empty();
        publish(*folder, state, std::move(subNames));
        // Only the folder the caller waits for wakes it: every wake-up of a thread costs
        // more than the wait itself on a busy machine.
        if (folder == m_awaited)
            m_ready.notify_one();
        if (more)
            m_work.notify_all();
    }
}

bool FolderScan::waitFor(ScannedFolder *folder, std::chrono::milliseconds timeout) {
    std::unique_lock lock(m_mutex);
    if (folder->state != ScannedFolder::State::Waiting)
        return true;
    m_awaited = folder;
    const bool read = m_ready.wait_for(
        lock, timeout, [folder] { return folder->state != ScannedFolder::State::Waiting; });
    m_awaited = nullptr;
    return read;
}

void FolderScan::readHere(ScannedFolder *folder,
                          const std::function<bool(const ScannedFolder &)> &fresh) {
    // Nothing else touches this folder any more: the pool has left it or never had it.
    folder->byCaller = true;
    std::vector<QString> subNames;
    const ScannedFolder::State state = read(*folder, fresh, subNames);
    std::lock_guard lock(m_mutex);
    publish(*folder, state, std::move(subNames));
}

ScannedFolder::State FolderScan::read(ScannedFolder &folder,
                                      const std::function<bool(const ScannedFolder &)> &fresh,
                                      std::vector<QString> &subNames) {
    folder.files.clear();
    folder.subFolders.clear();
    const Result<int> opened = m_ops.openFolder(folder.path);
    if (!opened)
        return ScannedFolder::State::Unreadable;
    const int fd = *opened;
    DIR *dir = ::fdopendir(fd);
    if (!dir) {
        ::close(fd);
        return ScannedFolder::State::Unreadable;
    }
    struct ::stat self {};
    if (::fstat(fd, &self) == 0) {
        folder.identified = true;
        folder.device = quint64(self.st_dev);
        folder.inode = quint64(self.st_ino);
    }
    if (!fresh(folder)) {
        ::closedir(dir);
        return ScannedFolder::State::Left;
    }
    // The sort by folder collates each folder once; the entries share its key.
    std::optional<QCollatorSortKey> folderKey;
    while (!m_stop.load(std::memory_order_relaxed)) {
        const dirent *d = ::readdir(dir);
        if (!d)
            break;
        const char *name = d->d_name;
        if (name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0)))
            continue;
        struct ::stat st {};
        const bool known = ::fstatat(fd, name, &st, 0) == 0;
        // The name's bytes stay the file's identity (see platform/filename.h).
        const qsizetype length = qsizetype(std::strlen(name));
        if (known && S_ISDIR(st.st_mode)) {
            // Folders whose names start with a dot are never entered.
            if (name[0] != '.' && m_recursive)
                subNames.push_back(decodeFileName(name, length));
            continue;
        }
        auto entry = std::make_shared<TFileInfo>(folder.path + decodeFileName(name, length));
        if (known) {
            entry->Size = qint64(st.st_size);
            entry->Time =
                dosDateTimeFromMs(qint64(st.st_mtim.tv_sec) * 1000 + st.st_mtim.tv_nsec / 1000000);
        } else {
            entry->ReadFromDisk(m_ops);
        }
        // The first sort of the list needs these keys; made here they cost no time after.
        if (m_sortType == 0) {
            entry->nameKey();
        } else if (m_sortType == 3) {
            if (folderKey)
                entry->setFolderKey(*folderKey);
            else
                folderKey = entry->folderKey();
        }
        folder.files.push_back(std::move(entry));
    }
    ::closedir(dir);
    return ScannedFolder::State::Read;
}

} // namespace velmora
