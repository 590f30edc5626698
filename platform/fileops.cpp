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

QByteArray native(const QString &path) {
    return encodeFileName(path);
}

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

} // namespace

FileOps &FileOps::system() {
    static FileOps ops;
    return ops;
}

FileStat FileOps::stat(const QString &path) {
    FileStat result;
    struct ::stat st {};
    if (::stat(native(path).constData(), &st) != 0)
        return result;
    result.exists = true;
    result.isDir = S_ISDIR(st.st_mode);
    result.isSpecial = !S_ISREG(st.st_mode) && !result.isDir;
    result.size = qint64(st.st_size);
    result.mtimeMs = qint64(st.st_mtim.tv_sec) * 1000 + st.st_mtim.tv_nsec / 1000000;
    result.device = quint64(st.st_dev);
    result.inode = quint64(st.st_ino);
    return result;
}

bool FileOps::sameFile(const QString &a, const QString &b) {
    const FileStat sa = stat(a);
    if (!sa.exists)
        return false;
    const FileStat sb = stat(b);
    return sb.exists && sa.device == sb.device && sa.inode == sb.inode;
}

int FileOps::rename(const QString &from, const QString &to) {
    return ::rename(native(from).constData(), native(to).constData()) == 0 ? 0 : lastError();
}

int FileOps::renameNoReplace(const QString &from, const QString &to) {
    const QByteArray f = native(from), t = native(to);
    if (::renameat2(AT_FDCWD, f.constData(), AT_FDCWD, t.constData(), RENAME_NOREPLACE) == 0)
        return 0;
    if (errno != EINVAL && errno != ENOSYS)
        return lastError();
    // File systems without RENAME_NOREPLACE: a hard link fails when the name is taken.
    if (::link(f.constData(), t.constData()) != 0)
        return lastError();
    if (::unlink(f.constData()) != 0) {
        const int error = lastError();
        ::unlink(t.constData());
        return error;
    }
    return 0;
}

int FileOps::copyFile(const QString &from, const QString &to) {
    const QByteArray t = native(to);
    // Opened without waiting and looked at before anything is read or created: a FIFO would
    // hold the copy (and the window that moves it) until a writer came.
    const int in = openFileForRead(from);
    if (in < 0)
        return errno == ENXIO ? kNotRegularFile : lastError();
    struct ::stat st {};
    if (::fstat(in, &st) != 0) {
        const int error = lastError();
        ::close(in);
        return error;
    }
    if (!S_ISREG(st.st_mode)) {
        ::close(in);
        return S_ISDIR(st.st_mode) ? EISDIR : kNotRegularFile;
    }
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
    if (error == 0 && (::fstat(out, &written) != 0 || written.st_size != st.st_size))
        error = EIO;
    if (error == 0) {
        const struct timespec times[2] = {st.st_atim, st.st_mtim};
        ::futimens(out, times);
    }
    if (::close(out) != 0 && error == 0)
        error = lastError();
    ::close(in);
    if (error != 0)
        ::unlink(t.constData());
    return error;
}

int FileOps::removeFile(const QString &path) {
    return ::unlink(native(path).constData()) == 0 ? 0 : lastError();
}

int FileOps::makeDir(const QString &path) {
    return ::mkdir(native(path).constData(), 0777) == 0 ? 0 : lastError();
}

int FileOps::openRead(const QString &path) {
    const int fd = openFileForRead(path);
    if (fd < 0)
        return errno == ENXIO ? -kNotRegularFile : -lastError(); // ENXIO: a socket, a device
    struct ::stat st {};
    if (::fstat(fd, &st) != 0) {
        const int error = lastError();
        ::close(fd);
        return -error;
    }
    if (!S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode)) {
        ::close(fd);
        return -kNotRegularFile;
    }
    return fd;
}

int FileOps::openFolder(const QString &path) {
    const int fd = ::open(native(path).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    return fd >= 0 ? fd : -lastError();
}

int FileOps::readAll(const QString &path, QByteArray *bytes) {
    bytes->clear();
    const int fd = openRead(path);
    if (fd < 0)
        return -fd;
    struct ::stat st {};
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0)
        bytes->reserve(qsizetype(st.st_size));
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
            bytes->clear();
            return error;
        }
        bytes->append(buffer, got);
    }
    ::close(fd);
    return 0;
}

QString FileOps::errorText(int error) {
    if (error == kNotRegularFile)
        return QCoreApplication::translate("FileOps", "通常のファイルではありません");
    // strerror_r: the message in the language of LC_MESSAGES (which QCoreApplication sets up
    // from the environment), and safe on the preview and copy threads where strerror is not.
    char buffer[256];
    return QString::fromLocal8Bit(::strerror_r(error, buffer, sizeof buffer));
}

} // namespace velmora
