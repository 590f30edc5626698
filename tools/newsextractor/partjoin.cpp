#include "tools/newsextractor/partjoin.h"

#include "platform/filename.h"
#include "platform/fileops.h"
#include "tools/newsextractor/extractlog.h"

#include <QFile>
#include <QFileInfo>
#include <QPair>
#include <QSet>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace velmora {

namespace {

constexpr int kMaxWorkingNameAttempts = 10000;

QByteArray native(const QString &path) { return encodeFileName(path); }

bool holdsImgAt(const QString &fileName, qsizetype position) {
    if (position < 1 || position - 1 + 3 > fileName.size())
        return false;
    return QStringView(fileName).mid(position - 1, 3).compare(QLatin1String("img"), Qt::CaseInsensitive) == 0;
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

// Appends the whole file to out; returns the number of bytes copied, or -1 when the file could
// not be opened or read completely.
qint64 appendFile(const QString &path, int out) {
    // Opened without waiting (a FIFO put in a part's place meanwhile would block the open) and
    // read only when it is a regular file.
    const int in = ::open(native(path).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (in < 0)
        return -1;
    struct ::stat st {};
    if (::fstat(in, &st) != 0 || !S_ISREG(st.st_mode) || ::fcntl(in, F_SETFL, 0) != 0) {
        ::close(in);
        return -1;
    }
    static constexpr qint64 kBlock = 1 << 20;
    QByteArray buffer(kBlock, Qt::Uninitialized);
    qint64 copied = 0;
    for (;;) {
        const ssize_t got = ::read(in, buffer.data(), size_t(kBlock));
        if (got == 0)
            break;
        if (got < 0) {
            if (errno == EINTR)
                continue;
            ::close(in);
            return -1;
        }
        if (!writeAll(out, buffer.constData(), got)) {
            ::close(in);
            return -1;
        }
        copied += got;
    }
    ::close(in);
    return copied;
}

// A path that stat() finds (following links) as neither a regular file nor a folder: a FIFO, a
// device, a socket. (Folders are told apart through FileOps, as parts that are not there.)
bool isSpecialFile(const QString &path) {
    struct ::stat st {};
    return ::stat(native(path).constData(), &st) == 0 && !S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode);
}

// Makes a finished rename durable before the parts it replaces are deleted.
void syncFolder(const QString &filePath) {
    const int dir = ::open(native(QFileInfo(filePath).absolutePath()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
}

}  // namespace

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

std::optional<QString> PartFilePath(const ExtractLogEntry &entry, const QString &logFolder, bool fromDir) {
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
        if (isSpecialFile(part.path))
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

Result<void> JoinFiles(const QStringList &paths, FileOps &ops) {
    if (paths.isEmpty())
        return Failure(messageJoinFailed());
    // A file listed twice would be joined into itself and then deleted as a "part" after the
    // result has taken the first part's name.
    // Found through sets, so a series of many parts costs no more than its parts.
    QSet<QString> seenPaths;
    QSet<QPair<quint64, quint64>> seenFiles;
    for (const QString &path : paths) {
        if (seenPaths.contains(path))
            return Failure(messageJoinFailed());
        seenPaths.insert(path);
        const FileStat st = ops.stat(path);
        if (st.exists) {
            const QPair<quint64, quint64> identity{st.device, st.inode};
            if (seenFiles.contains(identity))
                return Failure(messageJoinFailed());
            seenFiles.insert(identity);
        }
        // Reading a FIFO waits for a writer and a device may never end: refused before the
        // working file exists.
        if (isSpecialFile(path))
            return Failure(messageJoinFailed());
    }

    QString working;
    int out = -1;
    for (int attempt = 0; attempt < kMaxWorkingNameAttempts && out < 0; ++attempt) {
        working = JoinWorkingFileCandidate(paths.first(), attempt);
        out = ::open(native(working).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (out < 0 && errno != EEXIST)
            break;
    }
    if (out < 0)
        return Failure(messageWorkingFileFailed());

    bool complete = true;
    qint64 expected = 0;
    for (const QString &path : paths) {
        const qint64 copied = appendFile(path, out);
        if (copied < 0) {
            complete = false;
            break;
        }
        expected += copied;
    }
    struct ::stat written {};
    if (complete && (::fsync(out) != 0 || ::fstat(out, &written) != 0 || written.st_size != expected))
        complete = false;
    if (::close(out) != 0)
        complete = false;
    if (complete && ops.rename(working, paths.first()) != 0)
        complete = false;
    if (!complete) {
        ops.removeFile(working);
        return Failure(messageJoinFailed());
    }
    syncFolder(paths.first());

    // The joined file now stands under the first part's name; the other parts are no longer
    // needed. One that cannot be deleted is left behind, which loses nothing.
    for (qsizetype i = 1; i < paths.size(); ++i)
        ops.removeFile(paths.at(i));
    return {};
}

}  // namespace velmora
