/*
 * Performs the batch file operations on the real file system by path bytes, turning each errno
 * into a Failure through done() and failure(). Reads go through openFileForRead, which never waits
 * on a FIFO, and then an fstat check that refuses anything but a regular file (or, in openRead, a
 * folder). copyFile creates the destination exclusively, copies it in 1 MiB blocks, syncs it and
 * compares sizes, and removes it on any failure. renameNoReplace falls back to link and unlink
 * where RENAME_NOREPLACE is not supported.
 */
#include "platform/fileops.h"

#include "platform/filename.h"

#include <QCoreApplication>
#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

namespace velmora {

namespace {

// Gives EIO when errno is 0, so a failed call is never passed to done() as 0, which means success.
int lastError() {
    return errno != 0 ? errno : EIO;
}

// Copies the open descriptors' contents; returns 0 or errno.
int copyContents(int in, int out) {
    static constexpr size_t kBlock = 1 << 20;
    QByteArray buffer(kBlock, Qt::Uninitialized);
    for (;;) {
        ssize_t got = ::read(in, buffer.data(), kBlock);
        if (got == 0)
            return 0;
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return lastError();
        }
        const char *p = buffer.constData();
        // write may take fewer bytes than asked; the loop moves p on and sends the rest until the
        // whole block is written, retrying on EINTR.
        while (got > 0) {
            ssize_t put = ::write(out, p, size_t(got));
            if (put < 0) {
                if (errno == EINTR)
                    continue;
                return lastError();
            }
            p += put;
            got -= put;
        }
    }
}

// copyFile: 0 or an errno value (or FileOps::kNotRegularFile).
int copyRegularFile(const Path &from, const Path &to) {
    const QByteArray &t = to.bytes();
    // Opened without waiting and looked at before anything is read or created: a FIFO would
    // hold the copy (and the window that moves it) until a writer came.
    const int in = openFileForRead(from.text());
    if (in < 0)
        return errno == ENXIO ? FileOps::kNotRegularFile : lastError();
    struct ::stat st {};
    if (::fstat(in, &st) != 0) {
        const int error = lastError();
        ::close(in);
        return error;
    }
    if (!S_ISREG(st.st_mode)) {
        ::close(in);
        return S_ISDIR(st.st_mode) ? EISDIR : FileOps::kNotRegularFile;
    }
    // O_EXCL makes the call fail with EEXIST when the destination exists, so no file is
    // overwritten; the new file takes the source's permission bits.
    const int out =
        ::open(t.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, st.st_mode & 0777);
    if (out < 0) {
        const int error = lastError();
        ::close(in);
        return error;
    }
    int error = copyContents(in, out);
    if (error == 0 && ::fsync(out) != 0)
        error = lastError();
    struct ::stat written {};
    // A source whose size changed during the copy, or a short write, counts as EIO, even though
    // every read and write succeeded.
    if (error == 0 && (::fstat(out, &written) != 0 || written.st_size != st.st_size))
        error = EIO;
    if (error == 0) {
        // Copies the access and modification times; a failure here is ignored and does not fail
        // the copy.
        const struct timespec times[2] = {st.st_atim, st.st_mtim};
        ::futimens(out, times);
    }
    // close can report a deferred write error; it is kept only when nothing failed before it.
    if (::close(out) != 0 && error == 0)
        error = lastError();
    ::close(in);
    // Only reached after this call created the destination with O_EXCL, so a file that existed
    // before is never removed.
    if (error != 0)
        ::unlink(t.constData());
    return error;
}

Result<void> done(int error) {
    if (error == 0)
        return {};
    return FileOps::failure(error);
}

} // namespace

FileOps &FileOps::system() {
    static FileOps ops;
    return ops;
}

FileStat FileOps::stat(const Path &path) {
    FileStat result;
    struct ::stat st {};
    if (::stat(path.data(), &st) != 0)
        return result;
    result.exists = true;
    result.isDir = S_ISDIR(st.st_mode);
    result.isSpecial = !S_ISREG(st.st_mode) && !result.isDir;
    result.size = qint64(st.st_size);
    // Whole milliseconds, nanoseconds truncated: tv_sec 12 and tv_nsec 345678901 give 12345.
    result.mtimeMs = qint64(st.st_mtim.tv_sec) * 1000 + st.st_mtim.tv_nsec / 1000000;
    result.device = quint64(st.st_dev);
    result.inode = quint64(st.st_ino);
    return result;
}

bool FileOps::sameFile(const Path &a, const Path &b) {
    const FileStat sa = stat(a);
    if (!sa.exists)
        return false;
    const FileStat sb = stat(b);
    return sb.exists && sa.device == sb.device && sa.inode == sb.inode;
}

Result<void> FileOps::rename(const Path &from, const Path &to) {
    return done(::rename(from.data(), to.data()) == 0 ? 0 : lastError());
}

Result<void> FileOps::renameNoReplace(const Path &from, const Path &to) {
    const char *f = from.data(), *t = to.data();
    if (::renameat2(AT_FDCWD, f, AT_FDCWD, t, RENAME_NOREPLACE) == 0)
        return {};
    // EINVAL or ENOSYS means the flag is not supported there; any other error, such as EEXIST, is
    // the real answer.
    if (errno != EINVAL && errno != ENOSYS)
        return done(lastError());
    // File systems without RENAME_NOREPLACE: a hard link fails when the name is taken.
    if (::link(f, t) != 0)
        return done(lastError());
    // When the source name cannot be removed, the new link is taken away again, so the file keeps
    // only its old name.
    if (::unlink(f) != 0) {
        const int error = lastError();
        ::unlink(t);
        return done(error);
    }
    return {};
}

Result<void> FileOps::copyFile(const Path &from, const Path &to) {
    return done(copyRegularFile(from, to));
}

Result<void> FileOps::removeFile(const Path &path) {
    return done(::unlink(path.data()) == 0 ? 0 : lastError());
}

Result<void> FileOps::makeDir(const Path &path) {
    return done(::mkdir(path.data(), 0777) == 0 ? 0 : lastError());
}

Result<int> FileOps::openRead(const Path &path) {
    const int fd = openFileForRead(path.text());
    if (fd < 0) // ENXIO: a socket, a device
        return failure(errno == ENXIO ? kNotRegularFile : lastError());
    struct ::stat st {};
    if (::fstat(fd, &st) != 0) {
        const int error = lastError();
        ::close(fd);
        return failure(error);
    }
    // A folder passes: its descriptor is returned, and reads from it fail with EISDIR.
    if (!S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode)) {
        ::close(fd);
        return failure(kNotRegularFile);
    }
    return fd;
}

Result<int> FileOps::openFolder(const Path &path) {
    const int fd = ::open(path.data(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return failure(lastError());
    return fd;
}

Result<QByteArray> FileOps::readAll(const Path &path) {
    const Result<int> opened = openRead(path);
    if (!opened)
        return opened.failure();
    const int fd = *opened;
    QByteArray bytes;
    struct ::stat st {};
    // Only a hint for the buffer; the loop reads to end of file whatever the size says.
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0)
        bytes.reserve(qsizetype(st.st_size));
    char buffer[1 << 16];
    for (;;) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got == 0)
            break;
        if (got < 0) {
            if (errno == EINTR)
                continue;
            const int error = lastError();
            ::close(fd);
            return failure(error);
        }
        bytes.append(buffer, got);
    }
    ::close(fd);
    return bytes;
}

QString FileOps::errorText(int error) {
    if (error == kNotRegularFile)
        return QCoreApplication::translate("FileOps", "通常のファイルではありません");
    // strerror_r: the message in the language of LC_MESSAGES (which QCoreApplication sets up
    // from the environment), and safe on the preview and copy threads where strerror is not.
    char buffer[256];
    // This is the GNU strerror_r, which returns the message pointer; the message may be a fixed
    // string rather than the buffer.
    return QString::fromLocal8Bit(::strerror_r(error, buffer, sizeof buffer));
}

Failure FileOps::failure(int error) {
    return Failure(error, errorText(error));
}

} // namespace velmora
