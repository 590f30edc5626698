#include "tools/newsextractor/partjoin.h"

#include "platform/filename.h"
#include "platform/fileops.h"
#include "tools/newsextractor/extractlog.h"

#include <QFile>
#include <QFileInfo>
#include <QVarLengthArray>
#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>
#include <utility>

namespace velmora {

namespace {

constexpr int kMaxWorkingNameAttempts = 10000;

QByteArray native(const QString &path) {
    return encodeFileName(path);
}

bool holdsImgAt(const QString &fileName, qsizetype position) {
    if (position < 1 || position - 1 + 3 > fileName.size())
        return false;
    return QStringView(fileName)
               .mid(position - 1, 3)
               .compare(QLatin1String("img"), Qt::CaseInsensitive) == 0;
}

bool writeAll(int fd, const char *data, qint64 size) {
    while (size > 0) {
        const ssize_t put = ::write(fd, data, size_t(size));
        if (put < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += put;
        size -= put;
    }
    return true;
}

// A part opened for the join and what fstat() said of it.
struct OpenedPart {
    int fd = -1;
    qint64 size = 0;
    quint64 device = 0;
    quint64 inode = 0;
};

enum class PartOpen { Opened, NotThere, NotRegular };

// Opens a part without waiting (a FIFO put in a part's place would block the open) and keeps
// it open only when it is a regular file.
PartOpen openPart(const QString &path, OpenedPart &part) {
    part.fd = ::open(native(path).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (part.fd < 0)
        return PartOpen::NotThere;
    struct ::stat st {};
    if (::fstat(part.fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(part.fd);
        part.fd = -1;
        return PartOpen::NotRegular;
    }
    part.size = qint64(st.st_size);
    part.device = quint64(st.st_dev);
    part.inode = quint64(st.st_ino);
    return PartOpen::Opened;
}

// File systems whose syncfs() writes out and flushes every file of theirs, as fsync() would
// each: local disk file systems and memory. Over a network or FUSE the server need not keep
// what a syncfs() has written, so there each file is flushed by itself.
bool flushesAsAWhole(int fd) {
    struct ::statfs fs {};
    if (::fstatfs(fd, &fs) != 0)
        return false;
    switch (quint64(fs.f_type)) {
    case 0xEF53:     // ext2, ext3, ext4
    case 0x58465342: // xfs
    case 0x9123683E: // btrfs
    case 0xF2F52010: // f2fs
    case 0x01021994: // tmpfs
    case 0x858458F6: // ramfs
        return true;
    default:
        return false;
    }
}

// Makes the renames in a folder durable before the parts they replace are deleted.
bool syncFolder(const QString &folder) {
    const int dir = ::open(native(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0)
        return false;
    const bool synced = ::fsync(dir) == 0;
    return ::close(dir) == 0 && synced;
}

// Parts kept open from the check to the copy; a series of more parts opens the rest again.
constexpr qsizetype kMaxOpenParts = 64;
constexpr qint64 kBufferSize = 1 << 20;
// Up to this many folders of one commit are flushed one by one, more by a syncfs().
constexpr qsizetype kMaxFolderSyncs = 8;

} // namespace

QString ExtractLogFolder(const QString &logPath) {
    QString folder = QFileInfo(logPath).absolutePath();
    if (!folder.endsWith(u'/'))
        folder += u'/';
    return folder;
}

bool IsSinglePathElement(const QString &name) {
    return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..") &&
           !name.contains(u'/') && !name.contains(QChar(u'\0'));
}

QString PartFilePathText(const ExtractLogEntry &entry, const QString &logFolder, bool fromDir) {
    QString path = logFolder;
    if (fromDir)
        path += entry.sender + u'/';
    return path + entry.fileName;
}

std::optional<QString> PartFilePath(const ExtractLogEntry &entry, const QString &logFolder,
                                    bool fromDir) {
    if (fromDir && !IsSinglePathElement(entry.sender))
        return std::nullopt;
    if (!IsSinglePathElement(entry.fileName))
        return std::nullopt;
    return PartFilePathText(entry, logFolder, fromDir);
}

int CheckParts(const QList<PartFile> &parts, bool subjectNaming, FileOps &ops) {
    if (parts.size() < 2)
        return TooFewParts;
    for (qsizetype i = 0; i < parts.size(); ++i) {
        const PartFile &part = parts.at(i);
        if (i > 0 && subjectNaming) {
            const QString name = QFileInfo(part.path).fileName();
            const qsizetype low = part.dataWord & 0xFFFF;
            const qsizetype high = part.dataWord >> 16;
            if (!holdsImgAt(name, low + 2) && !holdsImgAt(name, high))
                return PartsNotSplit;
        }
        const FileStat st = ops.stat(part.path);
        if (!st.exists || st.isDir)
            return PartMissing;
        if (st.isSpecial)
            return PartNotRegular;
    }
    return PartsOk;
}

QString JoinWorkingFileCandidate(const QString &firstPath, int attempt) {
    const qsizetype slash = firstPath.lastIndexOf(u'/');
    const qsizetype dot = firstPath.lastIndexOf(u'.');
    // A dot that starts the name (".profile") is no extension.
    const QString base = dot > slash + 1 ? firstPath.left(dot) : firstPath;
    if (attempt == 0)
        return base + QLatin1String(".new");
    return base + u'.' + QString::number(attempt) + QLatin1String(".new");
}

PartJoiner::PartJoiner(FileOps &ops) : m_ops(ops) {}

PartJoiner::~PartJoiner() {
    drop();
}

void PartJoiner::drop() {
    for (const Pending &p : std::as_const(m_pending))
        (void)m_ops.removeFile(p.working);
    for (const SyncHandle &h : std::as_const(m_handles))
        ::close(h.fd);
    m_pending.clear();
    m_pendingFiles.clear();
    m_handles.clear();
    m_pendingBytes = 0;
}

JoinOutcome PartJoiner::add(const QStringList &paths) {
    if (paths.isEmpty())
        return {false, messageJoinFailed()};
    QVarLengthArray<OpenedPart, 8> parts(paths.size());
    const auto closeParts = [&] {
        for (OpenedPart &part : parts)
            if (part.fd >= 0)
                ::close(std::exchange(part.fd, -1));
    };
    // Every part is opened and looked at before the working file exists.
    QVarLengthArray<std::pair<quint64, quint64>, 8> identities;
    identities.reserve(paths.size());
    // A part that cannot be opened fails the copy below (a folder or a FIFO fails here).
    for (qsizetype i = 0; i < paths.size(); ++i) {
        const PartOpen opened = openPart(paths.at(i), parts[i]);
        if (opened == PartOpen::NotThere)
            continue;
        if (opened == PartOpen::NotRegular) {
            closeParts();
            return {false, messageJoinFailed()};
        }
        identities.emplace_back(parts.at(i).device, parts.at(i).inode);
        if (i >= kMaxOpenParts)
            ::close(std::exchange(parts[i].fd, -1));
    }
    // A file listed twice, by one name or two, would be joined into itself.
    std::sort(identities.begin(), identities.end());
    if (std::adjacent_find(identities.begin(), identities.end()) != identities.end()) {
        closeParts();
        return {false, messageJoinFailed()};
    }
    for (const auto &[device, inode] : identities) {
        if (m_pendingFiles.contains({device, inode})) {
            closeParts();
            JoinOutcome wait;
            wait.waitsForCommit = true;
            return wait;
        }
    }

    QString working;
    int out = -1;
    for (int attempt = 0; attempt < kMaxWorkingNameAttempts && out < 0; ++attempt) {
        working = JoinWorkingFileCandidate(paths.first(), attempt);
        out = ::open(native(working).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (out < 0 && errno != EEXIST)
            break;
    }
    if (out < 0) {
        closeParts();
        return {false, messageWorkingFileFailed()};
    }

    // Small parts are gathered and written together.
    if (m_buffer.isEmpty())
        m_buffer.resize(kBufferSize);
    char *const buffer = m_buffer.data();
    qint64 used = 0;
    qint64 total = 0;
    bool complete = true;
    for (qsizetype i = 0; complete && i < paths.size(); ++i) {
        OpenedPart &part = parts[i];
        if (part.fd < 0) {
            // Opened again: it must still be the file that was checked.
            OpenedPart again;
            if (openPart(paths.at(i), again) != PartOpen::Opened || again.device != part.device ||
                again.inode != part.inode) {
                if (again.fd >= 0)
                    ::close(again.fd);
                complete = false;
                break;
            }
            part = again;
        }
        qint64 copied = 0;
        for (;;) {
            if (used == kBufferSize) {
                if (!writeAll(out, buffer, used)) {
                    complete = false;
                    break;
                }
                used = 0;
            }
            const qint64 room = kBufferSize - used;
            const ssize_t got = ::read(part.fd, buffer + used, size_t(room));
            if (got < 0) {
                if (errno == EINTR)
                    continue;
                // Opened without waiting; reads of regular files normally ignore that.
                if (errno == EAGAIN && ::fcntl(part.fd, F_SETFL, 0) == 0)
                    continue;
                complete = false;
                break;
            }
            if (got == 0)
                break;
            used += got;
            copied += got;
            // A short read of a regular file that has given its whole size is its end: that
            // spares the read that would return nothing.
            if (got < room && copied >= part.size)
                break;
        }
        total += copied;
        ::close(std::exchange(part.fd, -1));
    }
    closeParts();
    if (complete && used > 0 && !writeAll(out, buffer, used))
        complete = false;
    struct ::stat written {};
    if (complete && (::fstat(out, &written) != 0 || written.st_size != total))
        complete = false;

    // The first working file of a file system in this commit stays open: the commit flushes
    // that file system through it, and it was open before any of the commit's writes to it.
    const quint64 device = quint64(written.st_dev);
    auto handle = std::find_if(m_handles.begin(), m_handles.end(),
                               [&](const SyncHandle &h) { return h.device == device; });
    bool keep = false;
    if (complete && handle == m_handles.end()) {
        m_handles.append(SyncHandle{device, out, flushesAsAWhole(out)});
        handle = m_handles.end() - 1;
        keep = true;
    }
    // Elsewhere each file is flushed on its own, as soon as it is written.
    if (complete && !handle->wholeFileSystem && ::fsync(out) != 0)
        complete = false;
    if (!keep && ::close(out) != 0)
        complete = false;
    if (!complete) {
        (void)m_ops.removeFile(working);
        return {false, messageJoinFailed()};
    }
    for (const auto &[partDevice, inode] : identities)
        m_pendingFiles.insert({partDevice, inode});
    m_pendingFiles.insert({device, quint64(written.st_ino)});
    m_pending.append(Pending{paths, working, device});
    m_pendingBytes += total;
    return {true, {}};
}

QList<JoinOutcome> PartJoiner::commit() {
    QList<JoinOutcome> results(m_pending.size(), JoinOutcome{true, {}});
    // The joined data on disk before any name changes: a rename that reached the disk ahead
    // of its file's data would leave an empty file where the first part was.
    bool flushed = true;
    for (const SyncHandle &h : std::as_const(m_handles))
        if (h.wholeFileSystem)
            flushed = ::syncfs(h.fd) == 0 && flushed;
    if (!flushed) {
        for (JoinOutcome &result : results)
            result = {false, messageJoinFailed(), true};
        drop();
        return results;
    }

    for (qsizetype i = 0; i < m_pending.size(); ++i) {
        const Pending &p = m_pending.at(i);
        if (!m_ops.rename(p.working, p.paths.first())) {
            (void)m_ops.removeFile(p.working);
            results[i] = {false, messageJoinFailed()};
        }
    }
    // The renames on disk before the other parts go: a part is deleted only when its joined
    // file stands under the first part's name for good. Flushing their folders writes only
    // what changed there; a syncfs() would also wait for whatever other programs have written
    // meanwhile, so it serves only for renames spread over many folders.
    QList<quint64> unsure;
    for (const SyncHandle &h : std::as_const(m_handles)) {
        QSet<QString> folders;
        for (qsizetype i = 0; i < m_pending.size(); ++i) {
            const Pending &p = m_pending.at(i);
            if (p.device == h.device && results.at(i).ok)
                folders.insert(QFileInfo(p.paths.first()).absolutePath());
        }
        bool synced = true;
        if (h.wholeFileSystem && folders.size() > kMaxFolderSyncs) {
            synced = ::syncfs(h.fd) == 0;
        } else {
            for (const QString &folder : std::as_const(folders))
                synced = syncFolder(folder) && synced;
        }
        if (::close(h.fd) != 0 || !synced)
            unsure << h.device;
    }
    m_handles.clear();

    // The other parts are no longer needed. One that cannot be deleted is left behind, which
    // loses nothing.
    for (qsizetype i = 0; i < m_pending.size(); ++i) {
        const Pending &p = m_pending.at(i);
        if (!results.at(i).ok || unsure.contains(p.device))
            continue;
        for (qsizetype k = 1; k < p.paths.size(); ++k)
            (void)m_ops.removeFile(p.paths.at(k));
    }
    m_pending.clear();
    m_pendingFiles.clear();
    m_pendingBytes = 0;
    return results;
}

Result<void> JoinFiles(const QStringList &paths, FileOps &ops) {
    PartJoiner joiner(ops);
    JoinOutcome joined = joiner.add(paths);
    if (joined.ok)
        joined = joiner.commit().constFirst();
    if (!joined.ok)
        return Failure(joined.message);
    return {};
}

} // namespace velmora
