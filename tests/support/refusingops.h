#pragma once

#include "platform/fileops.h"

#include <QHash>
#include <QSet>
#include <QString>

#include <cerrno>

namespace velmora::test {

// The file system refuses to move or delete the named files with one error, or with a file's
// own error where `errorOf` names one. With EXDEV it stands for another disk: the move then has
// to copy. Copies are counted.
struct RefusingOps final : FileOps {
    QSet<QString> refused;
    int error = EROFS;
    QHash<QString, int> errorOf;
    int copies = 0;
    Result<void> copyFile(const Path &from, const Path &to) override {
        ++copies;
        return FileOps::copyFile(from, to);
    }
    Result<void> rename(const Path &from, const Path &to) override {
        return refused.contains(from.text()) ? refusal(from) : FileOps::rename(from, to);
    }
    Result<void> renameNoReplace(const Path &from, const Path &to) override {
        return refused.contains(from.text()) ? refusal(from) : FileOps::renameNoReplace(from, to);
    }
    Result<void> removeFile(const Path &path) override {
        return refused.contains(path.text()) ? refusal(path) : FileOps::removeFile(path);
    }
    Failure refusal(const Path &path) const { return failure(errorOf.value(path.text(), error)); }
};

} // namespace velmora::test
