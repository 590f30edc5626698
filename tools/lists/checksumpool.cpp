#include "tools/lists/checksumpool.h"

#include <algorithm>
#include <condition_variable>
#include <mutex>

namespace velmora {

namespace {

// How far the readers may run ahead of the taker, in files: enough to keep every reader busy
// behind one long file, few enough that a list stopped early has not read much more.
qsizetype lookahead(int threads) {
    return std::max<qsizetype>(64, qsizetype(threads) * 8);
}

} // namespace

struct ChecksumPool::Shared {
    struct Slot {
        FileChecksum result;
        int polls = 0; // how often the reading of this file has polled so far
        bool done = false;
    };

    Shared(const QStringList &p, FileOps &o) : paths(p), ops(o), entries(size_t(p.size())) {}

    const QStringList paths;
    FileOps &ops;
    std::mutex mutex;
    std::condition_variable workReady;   // readers wait here for a file they may start
    std::condition_variable resultReady; // the taker waits here for its file
    std::vector<Slot> entries;
    qsizetype next = 0;  // the first file no reader has started
    qsizetype limit = 0; // readers start files below this index only
    bool stopped = false;
};

int ChecksumPool::defaultThreads() {
    const unsigned cores = std::thread::hardware_concurrency();
    return int(std::clamp(cores, 1u, 8u));
}

ChecksumPool::ChecksumPool(const QStringList &paths, FileOps &ops, int threads)
    : m_shared(std::make_unique<Shared>(paths, ops)) {
    if (threads <= 0)
        threads = defaultThreads();
    threads = int(std::min<qsizetype>(threads, std::max<qsizetype>(1, paths.size())));
    m_shared->limit = lookahead(threads);
    m_threads.reserve(size_t(threads));
    for (int i = 0; i < threads; ++i)
        m_threads.emplace_back([this] { readFiles(); });
}

ChecksumPool::~ChecksumPool() {
    stop();
    for (std::thread &thread : m_threads)
        thread.join();
}

void ChecksumPool::stop() {
    {
        const std::lock_guard lock(m_shared->mutex);
        m_shared->stopped = true;
    }
    m_shared->workReady.notify_all();
    m_shared->resultReady.notify_all();
}

void ChecksumPool::readFiles() {
    Shared &s = *m_shared;
    for (;;) {
        qsizetype index;
        {
            std::unique_lock lock(s.mutex);
            s.workReady.wait(
                lock, [&s] { return s.stopped || s.next >= s.paths.size() || s.next < s.limit; });
            if (s.stopped || s.next >= s.paths.size())
                return;
            index = s.next++;
        }
        Shared::Slot &slot = s.entries[size_t(index)];
        // Each poll of the reading is counted, so that the taker makes the same calls; the
        // reading itself goes on until the pool stops.
        const ReadPoll poll = [&s, &slot] {
            bool go;
            {
                const std::lock_guard lock(s.mutex);
                ++slot.polls;
                go = !s.stopped;
            }
            s.resultReady.notify_all();
            return go;
        };
        const QString &path = s.paths.at(index);
        FileChecksum result = path.isEmpty() ? FileChecksum() : GetFileCRC32(path, s.ops, poll);
        {
            const std::lock_guard lock(s.mutex);
            slot.result = std::move(result);
            slot.done = true;
        }
        s.resultReady.notify_all();
    }
}

FileChecksum ChecksumPool::take(qsizetype index, const ReadPoll &poll) {
    Shared &s = *m_shared;
    Q_ASSERT(index >= 0 && index < s.paths.size());
    std::unique_lock lock(s.mutex);
    const qsizetype limit = index + 1 + lookahead(int(m_threads.size()));
    if (limit > s.limit) {
        s.limit = limit;
        s.workReady.notify_all();
    }
    Shared::Slot &slot = s.entries[size_t(index)];
    int polled = 0;
    for (;;) {
        // The polls of the reading first, in the order they happened, then its result.
        while (polled < slot.polls) {
            ++polled;
            if (!poll)
                continue;
            lock.unlock();
            const bool go = poll();
            lock.lock();
            if (!go) {
                lock.unlock();
                stop();
                FileChecksum stoppedResult;
                stoppedResult.status = FileChecksum::Unreadable;
                return stoppedResult;
            }
        }
        if (slot.done)
            return std::move(slot.result);
        if (s.stopped) {
            FileChecksum stoppedResult;
            stoppedResult.status = FileChecksum::Unreadable;
            return stoppedResult;
        }
        s.resultReady.wait(lock);
    }
}

} // namespace velmora
