#include "platform/textlines.h"

#include "platform/filename.h"
#include "platform/fileops.h"

#include <QCoreApplication>
#include <QDir>
#include <QRandomGenerator>

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace velmora {

QList<QByteArray> splitLines(const QByteArray &data) {
    QList<QByteArray> lines;
    const char *const begin = data.constData();
    const qsizetype size = data.size();
    qsizetype start = 0;
    for (qsizetype i = 0; i < size; ++i) {
        const char c = begin[i];
        if (c != '\r' && c != '\n')
            continue;
        lines.append(QByteArray(begin + start, i - start));
        if (c == '\r' && i + 1 < size && begin[i + 1] == '\n')
            ++i;
        start = i + 1;
    }
    if (start < size)
        lines.append(QByteArray(begin + start, size - start));
    return lines;
}

QByteArray joinLinesCrlf(const QList<QByteArray> &lines) {
    qsizetype total = 0;
    for (const QByteArray &line : lines)
        total += line.size() + 2;
    QByteArray out;
    out.reserve(total);
    for (const QByteArray &line : lines) {
        out.append(line);
        out.append("\r\n", 2);
    }
    return out;
}

namespace {

// 0 or errno.
int writeAll(int fd, const QByteArray &data) {
    const char *p = data.constData();
    qsizetype left = data.size();
    while (left > 0) {
        const ssize_t put = ::write(fd, p, size_t(left));
        if (put < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        p += put;
        left -= put;
    }
    return 0;
}

// A device or a pipe given as the output (/dev/stdout, a FIFO) cannot be replaced by a
// rename: it is written in place.
int writeInPlace(const QByteArray &native, const QByteArray &data) {
    const int fd = ::open(native.constData(), O_WRONLY | O_CLOEXEC);
    if (fd < 0)
        return errno;
    int error = writeAll(fd, data);
    if (::close(fd) != 0 && error == 0)
        error = errno;
    return error;
}

// Writes a temporary file beside the target, syncs it and renames it over the target, so a
// failure at any step leaves the old file as it was. 0 or errno, the system's own reason:
// QSaveFile reports many of these (ENOSPC, EFBIG, EISDIR) as "Unknown error" or not at all.
int writeReplacing(const QByteArray &target, const QByteArray &data, const struct stat *old) {
    QByteArray temporary;
    int fd = -1;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        temporary = target + '.' +
                    QByteArray::number(QRandomGenerator::global()->generate() | 0x80000000u, 36);
        fd = ::open(temporary.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC,
                    old ? (old->st_mode & 07777) : 0666);
        if (fd < 0 && errno != EEXIST)
            return errno;
    }
    if (fd < 0)
        return EEXIST;
    if (old)
        ::fchmod(fd, old->st_mode & 07777); // what the umask took away from the old file's mode
    int error = writeAll(fd, data);
    if (error == 0 && ::fsync(fd) != 0)
        error = errno;
    if (::close(fd) != 0 && error == 0)
        error = errno;
    if (error == 0 && ::rename(temporary.constData(), target.constData()) != 0)
        error = errno;
    if (error != 0)
        ::unlink(temporary.constData());
    return error;
}

} // namespace

namespace {

Failure failureAt(const QString &path, const QString &reason) {
    return Failure(QDir::toNativeSeparators(path) + QStringLiteral(": ") + reason);
}

// The result of a write that gave `reason`: 0 or an errno value.
Result<void> outcomeAt(const QString &path, int reason) {
    if (reason == 0)
        return {};
    return failureAt(path, FileOps::errorText(reason));
}

} // namespace

Result<void> writeFileAtomically(const QString &path, const QByteArray &data) {
    const auto outcome = [&](int reason) { return outcomeAt(path, reason); };
    const QByteArray native = encodeFileName(path);
    if (native.isEmpty())
        return outcome(ENOENT);
    struct stat old {};
    if (::stat(native.constData(), &old) != 0) {
        if (errno != ENOENT)
            return outcome(errno);
        return outcome(writeReplacing(native, data, nullptr));
    }
    if (S_ISDIR(old.st_mode))
        return outcome(EISDIR);
    if (!S_ISREG(old.st_mode)) {
        return outcome(writeInPlace(native, data));
    }
    // A symbolic link keeps pointing where it did: the file it leads to is replaced.
    QByteArray target = native;
    if (char *real = ::realpath(native.constData(), nullptr)) {
        target = QByteArray(real);
        std::free(real);
    }
    return outcome(writeReplacing(target, data, &old));
}

Result<void> writeRegularFileAtomically(const QString &path, const QByteArray &data) {
    const auto outcome = [&](int reason) { return outcomeAt(path, reason); };
    const QByteArray native = encodeFileName(path);
    if (native.isEmpty())
        return outcome(ENOENT);
    // The path itself is looked at, not what a link there leads to. The new file is made beside
    // it (O_EXCL: never through a link) and renamed over the name, and a rename replaces a name
    // without following it: even a link put there meanwhile is not written through.
    struct stat old {};
    if (::lstat(native.constData(), &old) != 0) {
        if (errno != ENOENT)
            return outcome(errno);
        return outcome(writeReplacing(native, data, nullptr));
    }
    if (S_ISLNK(old.st_mode))
        return failureAt(path, QCoreApplication::translate(
                                   "TextLines", "シンボリックリンクなので置き換えません"));
    if (S_ISDIR(old.st_mode))
        return outcome(EISDIR);
    if (!S_ISREG(old.st_mode))
        return failureAt(path,
                         QCoreApplication::translate("TextLines", "通常のファイルではありません"));
    return outcome(writeReplacing(native, data, &old));
}

} // namespace velmora
