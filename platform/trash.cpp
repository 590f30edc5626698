// FileOps: the desktop trash in the freedesktop.org layout (files/ and info/), done
// on the file's bytes (QFile::moveToTrash takes a name that must be UTF-8, and a file whose
// name is not would never reach the trash).
#include "platform/filename.h"
#include "platform/fileops.h"

#include <QDateTime>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace velmora {

namespace {

int lastError() {
    return errno != 0 ? errno : EIO;
}

QByteArray parentOf(const QByteArray &path) {
    const qsizetype slash = path.lastIndexOf('/');
    return slash <= 0 ? QByteArray("/") : path.left(slash);
}

// The device of the path, or of its nearest folder that exists (a trash not made yet lives
// where its parents are).
bool deviceOf(QByteArray path, dev_t &device) {
    for (;;) {
        struct ::stat st {};
        if (::stat(path.constData(), &st) == 0) {
            device = st.st_dev;
            return true;
        }
        if (path == "/" || path.isEmpty())
            return false;
        path = parentOf(path);
    }
}

QByteArray homeTrash() {
    const QByteArray data = qgetenv("XDG_DATA_HOME");
    if (data.startsWith('/'))
        return data + "/Trash";
    return qgetenv("HOME") + "/.local/share/Trash";
}

// The top folder of the file system that holds `folder`: the last parent on its device.
QByteArray topOf(QByteArray folder, dev_t device) {
    while (folder != "/") {
        const QByteArray parent = parentOf(folder);
        struct ::stat st {};
        if (::stat(parent.constData(), &st) != 0 || st.st_dev != device)
            break;
        folder = parent;
    }
    return folder;
}

bool isFolder(const QByteArray &path, bool followLinks = true) {
    struct ::stat st {};
    const int result = followLinks ? ::stat(path.constData(), &st) : ::lstat(path.constData(), &st);
    return result == 0 && S_ISDIR(st.st_mode);
}

int makeFolder(const QByteArray &path) {
    if (::mkdir(path.constData(), 0700) == 0 || (errno == EEXIST && isFolder(path)))
        return 0;
    return lastError();
}

int makeFolders(const QByteArray &path) {
    if (isFolder(path))
        return 0;
    const QByteArray parent = parentOf(path);
    if (parent != path && !isFolder(parent)) {
        if (const int error = makeFolders(parent); error != 0)
            return error;
    }
    return makeFolder(path);
}

struct TrashPlace {
    QByteArray folder; // empty: none
    QByteArray top;    // the file system's top folder for a trash there; empty: home trash
};

TrashPlace trashFor(const QByteArray &file) {
    struct ::stat st {};
    if (::lstat(file.constData(), &st) != 0)
        return {};
    const QByteArray home = homeTrash();
    dev_t homeDevice = 0;
    if (deviceOf(home, homeDevice) && homeDevice == st.st_dev)
        return {home, {}};
    const QByteArray top = topOf(parentOf(file), st.st_dev);
    const QByteArray uid = QByteArray::number(::getuid());
    // $top/.Trash made by the administrator: a real folder (no link) with the sticky bit.
    const QByteArray shared = (top == "/" ? QByteArray() : top) + "/.Trash";
    struct ::stat sh {};
    if (::lstat(shared.constData(), &sh) == 0 && S_ISDIR(sh.st_mode) && (sh.st_mode & S_ISVTX)) {
        const QByteArray mine = shared + '/' + uid;
        if (isFolder(mine, false) || ::access(shared.constData(), W_OK | X_OK) == 0)
            return {mine, top};
    }
    // Else $top/.Trash-$uid, made by us when needed.
    const QByteArray own = (top == "/" ? QByteArray() : top) + "/.Trash-" + uid;
    if (isFolder(own, false) || ::access(top.constData(), W_OK | X_OK) == 0)
        return {own, top};
    return {};
}

} // namespace

QString FileOps::trashFolder(const QString &path) {
    const TrashPlace place = trashFor(encodeFileName(absoluteFileName(path)));
    return place.folder.isEmpty() ? QString() : decodeFileName(place.folder);
}

int FileOps::moveToTrash(const QString &path) {
    const QByteArray file = encodeFileName(absoluteFileName(path));
    const TrashPlace place = trashFor(file);
    if (place.folder.isEmpty())
        return ENOTSUP;
    const QByteArray files = place.folder + "/files", info = place.folder + "/info";
    if (int error = makeFolders(files); error != 0)
        return error;
    if (int error = makeFolders(info); error != 0)
        return error;
    // Path= is the file's place, percent-encoded; relative to the top of its file system for a
    // trash there, so that the disk can move to another mount point.
    QByteArray original = file;
    if (!place.top.isEmpty())
        original = file.mid(place.top == "/" ? 1 : place.top.size() + 1);
    const QByteArray record =
        "[Trash Info]\nPath=" + original.toPercentEncoding("/") + "\nDeletionDate=" +
        QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")).toLatin1() +
        '\n';
    const QByteArray name = file.mid(file.lastIndexOf('/') + 1);
    const qsizetype dot = name.lastIndexOf('.');
    const QByteArray stem = dot > 0 ? name.left(dot) : name;
    const QByteArray extension = dot > 0 ? name.mid(dot) : QByteArray();
    for (int n = 1; n < 10000; ++n) {
        // The info file claims the name first (O_EXCL): every program that trashes does the
        // same, so two of them never put files under one name.
        const QByteArray trashName = n == 1 ? name : stem + '.' + QByteArray::number(n) + extension;
        const QByteArray infoFile = info + '/' + trashName + ".trashinfo";
        const int fd = ::open(infoFile.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd < 0) {
            if (errno == EEXIST)
                continue;
            return lastError();
        }
        int error = ::write(fd, record.constData(), size_t(record.size())) == record.size()
                        ? 0
                        : lastError();
        if (error == 0 && ::fsync(fd) != 0)
            error = lastError();
        ::close(fd);
        if (error == 0)
            error = renameNoReplace(path, decodeFileName(files + '/' + trashName));
        if (error == 0)
            return 0;
        ::unlink(infoFile.constData());
        if (error != EEXIST)
            return error;
    }
    return EEXIST;
}

} // namespace velmora
