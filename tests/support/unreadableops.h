#pragma once

#include "platform/fileops.h"

#include <QHash>
#include <QString>

#include <atomic>

namespace velmora::test {

// The real file system, except that opening the files named in `refuse` for reading fails with
// the errno given there: a file made unreadable for whoever runs the test, root included.
class UnreadableOps final : public FileOps {
public:
    QHash<QString, int> refuse;   // path -> errno
    std::atomic<int> refused = 0; // how many opens were refused (readers may run side by side)

    Result<int> openRead(const Path &path) override {
        const auto it = refuse.constFind(path.text());
        if (it == refuse.constEnd())
            return FileOps::openRead(path);
        ++refused;
        return failure(it.value());
    }
};

} // namespace velmora::test
