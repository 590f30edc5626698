#pragma once

// Reads the files of a list on a few threads at once, ahead of whoever takes the results in
// list order: one core reads page-cached data far slower than the memory can deliver it, so a
// list of many files is checked several times faster when its files are read side by side.
// Whoever takes the results sees exactly what reading the files one after the other on its own
// thread would give, polls included, so rows, their order and a stop are unchanged.

#include "platform/fileops.h"
#include "tools/lists/crc.h"

#include <QStringList>
#include <QtGlobal>

#include <memory>
#include <thread>
#include <vector>

namespace velmora {

class ChecksumPool {
    Q_DISABLE_COPY_MOVE(ChecksumPool)

public:
    // Starts reading paths (CRC-32 and size, GetFileCRC32) on `threads` threads (0: as many as
    // defaultThreads()). An empty path is never opened (its result is Missing). The files are
    // opened through ops from those threads, so ops must allow calls from several threads.
    ChecksumPool(const QStringList &paths, FileOps &ops, int threads = 0);
    // Stops the reading of every file still being read and waits for the threads.
    ~ChecksumPool();

    // The checksum of paths[index], waiting for it if it is not read yet. Indices are taken in
    // increasing order. poll is called here, on the taking thread, as often and at the same
    // points as GetFileCRC32 would call it while reading this file; when it returns false every
    // reading stops and the result is Unreadable with an empty error, as GetFileCRC32's is.
    FileChecksum take(qsizetype index, const ReadPoll &poll = {});

    // Stops the reading of the files not taken yet.
    void stop();

    // One reader per core, at most 8: beyond that the memory, not the processor, is the limit.
    static int defaultThreads();

private:
    struct Shared;
    void readFiles();

    std::unique_ptr<Shared> m_shared;
    std::vector<std::thread> m_threads;
};

} // namespace velmora
