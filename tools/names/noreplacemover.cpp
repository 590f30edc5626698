#include "tools/names/noreplacemover.h"

#include "platform/filename.h"
#include "platform/fileops.h"

#include <sys/stat.h>

#include <cerrno>

namespace velmora {

namespace {

// By the path's bytes, without following the last link.
bool isSymLink(const QString &path) {
    struct ::stat st {};
    return ::lstat(encodeFileName(path).constData(), &st) == 0 && S_ISLNK(st.st_mode);
}

} // namespace

MoveOutcome NoReplaceMover::moveFile(const QString &from, const QString &to,
                                     SameNamePolicy &batchAction) {
    Q_UNUSED(batchAction);
    m_lastError = 0;
    const FileStat source = m_ops.stat(from);
    if (!source.exists)
        return refuse(MoveOutcome::Failed, ENOENT);
    if (source.isDir)
        return refuse(MoveOutcome::Failed, EISDIR);
    if (from == to)
        return MoveOutcome::Moved;
    // One file under two names. Only a name that differs in case (a mount that ignores case)
    // is renamed in place; a symbolic link is never renamed over the file it points to (nor the
    // file over its link), and two hard links are left alone: rename(2) between them succeeds
    // without changing anything, so it would be reported as done.
    if (m_ops.sameFile(from, to)) {
        if (from.compare(to, Qt::CaseInsensitive) != 0 || isSymLink(from) || isSymLink(to))
            return refuse(MoveOutcome::Skipped, EEXIST);
        const int error = m_ops.rename(from, to).errorCode();
        return error == 0 ? MoveOutcome::Moved : refuse(MoveOutcome::Failed, error);
    }
    const int error = m_ops.renameNoReplace(from, to).errorCode();
    if (error == 0)
        return MoveOutcome::Moved;
    return refuse(error == EEXIST ? MoveOutcome::Skipped : MoveOutcome::Failed, error);
}

} // namespace velmora
