#include "main/movefile.h"

#include "main/fileinfo.h"
#include "platform/filename.h"
#include "platform/fileops.h"

#include <QCoreApplication>
#include <QFile>
#include <QMutex>
#include <QSet>

#include <cerrno>
#include <climits>
#include <csignal>
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

namespace velmora {

namespace {

constexpr char kTemporaryPrefix[] = ".velmora-move-";
constexpr char kTemporarySuffix[] = ".tmp";

// Copies the source under a fresh temporary name beside the destination, then moves that
// copy into place (over the destination when `replace`), then deletes the source. At every
// failure the source and the destination stay as they were and the temporary file goes.
// The source is deleted last, after the copy has been flushed, checked and renamed into
// place: a process killed at any step before leaves its source untouched, so a temporary
// file it left behind is never the only copy of anything (removeStaleMoveCopies relies on it).
// Only a regular file is copied: a FIFO, a socket or a device moves by rename or not at all
// (its contents are no file's, and a FIFO's read would wait for a writer).
MoveResult copyThenDelete(const QString &source, const QString &destination, const FileStat &from,
                          bool replace, FileOps &ops, int &error) {
    if (from.isSpecial) {
        error = FileOps::kNotRegularFile;
        return MoveResult::Failed;
    }
    const qint64 size = from.size;
    static int counter = 0;
    const QString folder = folderOfPath(destination);
    QString temporary;
    error = EEXIST;
    for (int attempt = 0; attempt < 100 && error == EEXIST; ++attempt) {
        temporary = folder + QLatin1String(kTemporaryPrefix) +
                    QString::number(QCoreApplication::applicationPid()) + QLatin1Char('-') +
                    QString::number(++counter) + QLatin1String(kTemporarySuffix);
        error = ops.copyFile(source, temporary).errorCode();
    }
    if (error != 0) {
        if (error != EEXIST)
            (void)ops.removeFile(temporary); // our own name: whatever is there is a partial copy
        return MoveResult::Failed;
    }
    const FileStat copied = ops.stat(temporary);
    if (!copied.exists || copied.size != size) {
        (void)ops.removeFile(temporary);
        error = EIO;
        return MoveResult::Failed;
    }
    error =
        (replace ? ops.rename(temporary, destination) : ops.renameNoReplace(temporary, destination))
            .errorCode();
    if (error != 0) {
        (void)ops.removeFile(temporary);
        return MoveResult::Failed;
    }
    // The copy is in place; a source that cannot be deleted leaves two copies, never none.
    error = ops.removeFile(source).errorCode();
    return error == 0 ? MoveResult::Moved : MoveResult::Failed;
}

// By the path's bytes (QFileInfo cannot reach a name that is not UTF-8).
bool isSymLink(const QString &path) {
    struct ::stat st {};
    return ::lstat(encodeFileName(path).constData(), &st) == 0 && S_ISLNK(st.st_mode);
}

MoveResult replaceDestination(const QString &source, const QString &destination,
                              const FileStat &from, FileOps &ops, int &error) {
    // rename(2) swaps the new file in atomically: the old one is never gone before.
    error = ops.rename(source, destination).errorCode();
    if (error == 0)
        return MoveResult::Moved;
    if (error == EXDEV)
        return copyThenDelete(source, destination, from, true, ops, error);
    return MoveResult::Failed;
}

} // namespace

bool sameFileContents(const QString &a, const QString &b) {
    // Opened by their bytes: either name may be one that is not UTF-8.
    QFile fa, fb;
    const int da = openFileForRead(a);
    const int db = da >= 0 ? openFileForRead(b) : -1;
    const bool opened = da >= 0 && db >= 0 &&
                        fa.open(da, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle) &&
                        fb.open(db, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle);
    if (!opened) {
        if (da >= 0 && !fa.isOpen())
            ::close(da);
        if (db >= 0 && !fb.isOpen())
            ::close(db);
        return false;
    }
    // Only regular files hold contents to compare: a FIFO's read would wait for a writer.
    struct ::stat sa {
    }, sb{};
    if (::fstat(da, &sa) != 0 || ::fstat(db, &sb) != 0 || !S_ISREG(sa.st_mode) ||
        !S_ISREG(sb.st_mode))
        return false;
    if (fa.size() != fb.size())
        return false;
    static constexpr qint64 kBlock = 1 << 20;
    for (;;) {
        const QByteArray ba = fa.read(kBlock);
        const QByteArray bb = fb.read(kBlock);
        if (ba != bb)
            return false;
        if (ba.isEmpty())
            return fa.atEnd() && fb.atEnd();
    }
}

namespace {

MoveResult moveFile(const QString &source, const QString &destination, SameNamePolicy &action,
                    OverwriteAsker &asker, FileOps &ops, int &failure) {
    const FileStat from = ops.stat(source);
    if (!from.exists || from.isDir) {
        failure = from.isDir ? EISDIR : ENOENT;
        return MoveResult::Failed;
    }
    if (source == destination)
        return MoveResult::Moved;
    // The common case first: a free name, one rename that refuses to replace anything.
    const int error = ops.renameNoReplace(source, destination).errorCode();
    if (error == 0)
        return MoveResult::Moved;
    const FileStat to = ops.stat(destination);
    if (!to.exists) {
        if (error == EXDEV)
            return copyThenDelete(source, destination, from, false, ops, failure);
        failure = error;
        return MoveResult::Failed;
    }
    if (to.device == from.device && to.inode == from.inode) {
        // One file under two names. Only a name that differs in case (a case-insensitive
        // mount) is renamed; hard or symbolic links to one file are not "moved" onto each
        // other, since dropping either name could take the file with it.
        if (source.compare(destination, Qt::CaseInsensitive) != 0 || isSymLink(source) ||
            isSymLink(destination)) {
            failure = EEXIST;
            return MoveResult::Failed;
        }
        failure = ops.rename(source, destination).errorCode();
        return failure == 0 ? MoveResult::Moved : MoveResult::Failed;
    }
    if (to.isDir) {
        failure = EISDIR;
        return MoveResult::Failed;
    }
    bool overwrite = false;
    switch (action) {
    case SameNamePolicy::Skip:
        return MoveResult::Skipped;
    case SameNamePolicy::CompareSize:
        overwrite = from.size == to.size || asker.AskOverwrite(source, destination, action);
        break;
    case SameNamePolicy::CompareContents:
        overwrite = sameFileContents(source, destination) ||
                    asker.AskOverwrite(source, destination, action);
        break;
    case SameNamePolicy::Overwrite:
        overwrite = true;
        break;
    default:
        overwrite = asker.AskOverwrite(source, destination, action);
        break;
    }
    if (!overwrite)
        return MoveResult::Skipped;
    return replaceDestination(source, destination, from, ops, failure);
}

} // namespace

MoveResult moveFileDetailed(const QString &source, const QString &destination,
                            SameNamePolicy &action, OverwriteAsker &asker, FileOps &ops,
                            int *error) {
    int failure = 0;
    const MoveResult result = moveFile(source, destination, action, asker, ops, failure);
    if (error)
        *error = result == MoveResult::Failed ? (failure != 0 ? failure : EIO) : 0;
    return result;
}

bool MoveFileWithPolicy(const QString &source, const QString &destination, SameNamePolicy &action,
                        OverwriteAsker &asker, FileOps &ops, int *error) {
    return moveFileDetailed(source, destination, action, asker, ops, error) == MoveResult::Moved;
}

bool DeleteFileWithPrompt(const QString &path, DeleteState &state, DeleteAsker &asker, FileOps &ops,
                          int *error, DeleteTarget target, QString *trashedAs) {
    int failure = 0; // stays 0 when the user keeps the file
    bool deleted = false;
    const FileStat file = ops.stat(path);
    const bool toTrash = target == DeleteTarget::Trash && file.exists && !file.isDir &&
                         !ops.trashFolder(path).isEmpty();
    const bool gone = target == DeleteTarget::Trash && !toTrash;
    // "すべてはい" given while the prompt spoke of the trash does not cover a file that would be
    // gone for good.
    const bool covered =
        state != DeleteState::Ask && !(gone && state != DeleteState::YesToAllWithoutTrash);
    bool yes = covered;
    if (!file.exists || file.isDir) {
        failure = file.isDir ? EISDIR : ENOENT;
        yes = false;
    } else if (!covered) {
        // What this question says about the rest of the batch.
        DeleteState answer = DeleteState::Ask;
        yes = asker.AskDelete(path, answer);
        if (answer == DeleteState::YesToAll)
            state = gone ? DeleteState::YesToAllWithoutTrash : DeleteState::YesToAll;
        else if (answer != DeleteState::Ask)
            state = answer;
    }
    if (yes && toTrash) {
        const Result<QString> placed = ops.moveToTrash(path);
        failure = placed.errorCode();
        if (placed && trashedAs)
            *trashedAs = *placed;
    } else if (yes) {
        failure = ops.removeFile(path).errorCode();
    }
    deleted = yes && failure == 0;
    if (error)
        *error = failure;
    return deleted;
}

int removeStaleMoveCopies(const QString &folder, FileOps &ops) {
    QString prefix = folder;
    if (!prefix.endsWith(QLatin1Char('/')))
        prefix += QLatin1Char('/');
    DIR *dir = ::opendir(encodeFileName(folder).constData());
    if (!dir)
        return 0;
    QList<QByteArray> stale;
    while (const struct dirent *entry = ::readdir(dir)) {
        const QByteArray name(entry->d_name);
        if (!name.startsWith(kTemporaryPrefix) || !name.endsWith(kTemporarySuffix))
            continue;
        const QByteArray middle = name.mid(
            qsizetype(sizeof kTemporaryPrefix - 1),
            name.size() - qsizetype(sizeof kTemporaryPrefix + sizeof kTemporarySuffix - 2));
        const QList<QByteArray> parts = middle.split('-');
        bool pidOk = false, numberOk = false;
        const qint64 pid = parts.value(0).toLongLong(&pidOk);
        parts.value(1).toLongLong(&numberOk);
        if (parts.size() != 2 || !pidOk || !numberOk || pid <= 0 || pid > INT_MAX)
            continue;
        // No such process: its copy is of no use to anyone. A process by that number (EPERM
        // included: another user's) may be the writer or may have taken a dead one's number;
        // either way the file is left.
        if (::kill(pid_t(pid), 0) == 0 || errno != ESRCH)
            continue;
        stale.append(name);
    }
    ::closedir(dir);
    int removed = 0;
    for (const QByteArray &name : std::as_const(stale)) {
        const QString path = prefix + decodeFileName(name);
        struct ::stat st {};
        if (::lstat(encodeFileName(path).constData(), &st) == 0 && S_ISREG(st.st_mode) &&
            ops.removeFile(path).ok())
            ++removed;
    }
    return removed;
}

void removeStaleMoveCopiesOnce(const QString &folder, FileOps &ops) {
    static QMutex mutex;
    static QSet<QString> done;
    QString key = folder;
    while (key.size() > 1 && key.endsWith(QLatin1Char('/')))
        key.chop(1);
    {
        const QMutexLocker locker(&mutex);
        if (done.contains(key))
            return;
        done.insert(key);
    }
    removeStaleMoveCopies(key, ops);
}

QString FormatFileSize(const QString &path, FileOps &ops) {
    const FileStat info = ops.stat(path);
    if (!info.exists || info.isDir)
        return QString();
    const qint64 size = info.size;
    return QString::asprintf("%lld Bytes (%.1f KB)", static_cast<long long>(size),
                             double(size) / 1024.0);
}

} // namespace velmora
