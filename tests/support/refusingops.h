#pragma once

#include "platform/fileops.h"

#include <QSet>
#include <QString>

#include <cerrno>

namespace velmora::test {

// The file system refuses to move or delete the named files with one error.
struct RefusingOps final : FileOps {
    QSet<QString> refused;
    int error = EROFS;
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
