#pragma once

#include "platform/fileops.h"

#include <QSet>
#include <QString>

#include <cerrno>

namespace velmora::test {

// The file system refuses to move or delete the named files with one error. With EXDEV it
// stands for another disk: the move then has to copy. Copies are counted.
struct RefusingOps final : FileOps {
    QSet<QString> refused;
    int error = EROFS;
    int copies = 0;
    int copyFile(const QString &from, const QString &to) override {
        ++copies;
        return FileOps::copyFile(from, to);
    }
    int rename(const QString &from, const QString &to) override {
        return refused.contains(from) ? error : FileOps::rename(from, to);
    }
    int renameNoReplace(const QString &from, const QString &to) override {
        return refused.contains(from) ? error : FileOps::renameNoReplace(from, to);
    }
    int removeFile(const QString &path) override {
        return refused.contains(path) ? error : FileOps::removeFile(path);
    }
};

} // namespace velmora::test
