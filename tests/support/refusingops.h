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
    int copyFile(const QString &from, const QString &to) override {
        ++copies;
        return FileOps::copyFile(from, to);
    }
    int rename(const QString &from, const QString &to) override {
        return refused.contains(from) ? refusal(from) : FileOps::rename(from, to);
    }
    int renameNoReplace(const QString &from, const QString &to) override {
        return refused.contains(from) ? refusal(from) : FileOps::renameNoReplace(from, to);
    }
    int removeFile(const QString &path) override {
        return refused.contains(path) ? refusal(path) : FileOps::removeFile(path);
    }
    int refusal(const QString &path) const { return errorOf.value(path, error); }
};

} // namespace velmora::test
