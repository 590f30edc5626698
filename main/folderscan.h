#pragma once

#include "main/fileinfo.h"

#include <QString>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <unordered_set>
#include <vector>

namespace velmora {

class FileOps;

// One folder of a scan as read from the disk: its files (entries made, not yet listed) and its
// sub-folders, each in the order the file system returned them.
struct ScannedFolder {
    enum class State {
        Waiting,    // not read yet
        Read,       // files and subFolders hold what the folder lists
        Left,       // opened but not read: the caller decides whether to read it
        Unreadable, // could not be opened: contributes nothing
    };
    QString path; // ends with "/"
    State state = State::Waiting;
    bool identified = false; // device and inode are known
    quint64 device = 0;
    quint64 inode = 0;
    bool byCaller = false; // read by the caller when its turn comes, never by the pool
    bool taken = false;    // a thread has started reading it
    std::vector<std::shared_ptr<TFileInfo>> files;
    std::vector<ScannedFolder *> subFolders; // empty unless the scan is recursive
};

// Reads the folders of one scan on a small pool of threads, ahead of the caller, which takes
// them in its own order (a folder's files, then each sub-folder's in turn) and decides which
// to use. The pool reads each folder (device and inode) once: a folder reached by a second
// path (a symbolic link) is left to the caller, who reads it on its own thread when that path
// comes first in its order. So the pool can never run round a link loop, and the caller gets
// exactly what a scan on one thread gets.
//
// Per file the pool does what the list needs at once: the name's bytes kept (see
// platform/filename.h), one fstatat for size, time and kind, and the sort key of the list's
// current order; nothing a row needs only when it is shown.
class FolderScan {
public:
    // threads 0: every folder is read on the caller's thread, when the caller asks for it.
    FolderScan(FileOps &ops, bool recursive, int sortType, int threads);
    ~FolderScan(); // stops the pool and waits for it
    FolderScan(const FolderScan &) = delete;
    FolderScan &operator=(const FolderScan &) = delete;

    // The pool size for this machine: its cores, at most 8 (folder reads stop scaling there).
    static int defaultThreads();

    // The top folder of the scan (path ends with "/"); reading starts at once.
    ScannedFolder *start(const QString &path);
    // Waits up to `timeout` for a folder to be read; false when it is still waiting. A folder no
    // thread has started yet is read here rather than waited for.
    bool waitFor(ScannedFolder *folder, std::chrono::milliseconds timeout);
    // Reads a folder on the caller's thread: its entries only when `fresh` agrees, given the
    // folder's identity (known or not). Its sub-folders are then read by the caller too.
    void readHere(ScannedFolder *folder, const std::function<bool(const ScannedFolder &)> &fresh);
    // Stops the pool after the folders being read; what was read stays valid.
    void stop();

private:
    struct Identity {
        quint64 device, inode;
        bool operator==(const Identity &o) const { return device == o.device && inode == o.inode; }
    };
    struct IdentityHash {
        size_t operator()(const Identity &i) const {
            return std::hash<quint64>()(i.inode * 31 + i.device);
        }
    };

    void work();
    // Opens the folder, identifies it, and reads its entries when `fresh` agrees; the names of
    // its sub-folders (to be entered) go to subNames. Touches nothing but the folder.
    ScannedFolder::State read(ScannedFolder &folder,
                              const std::function<bool(const ScannedFolder &)> &fresh,
                              std::vector<QString> &subNames);
    // Under m_mutex: a node, and the end of a folder's reading (its sub-folders made and,
    // unless the caller reads them, queued).
    ScannedFolder *makeFolder(const QString &path, bool byCaller);
    void publish(ScannedFolder &folder, ScannedFolder::State state,
                 std::vector<QString> &&subNames);

    FileOps &m_ops;
    const bool m_recursive;
    const int m_sortType;
    std::mutex m_mutex;
    std::condition_variable m_work;       // a folder was queued, or the pool stops
    std::condition_variable m_ready;      // a folder was read
    std::deque<ScannedFolder> m_folders;  // every node of the scan (stable addresses)
    std::vector<ScannedFolder *> m_queue; // waiting for the pool; the last one is read first
    std::unordered_set<Identity, IdentityHash> m_claimed; // folders the pool has read
    ScannedFolder *m_awaited = nullptr;                   // the folder the caller waits for
    bool m_stopping = false;
    std::atomic<bool> m_stop{false};
    std::vector<std::thread> m_pool;
};

} // namespace velmora
