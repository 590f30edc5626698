// FileOps: the desktop trash in the freedesktop.org layout (files/ and info/), done on the
// file's bytes (QFile::moveToTrash takes a name that must be UTF-8, and a file whose name is not
// would never reach the trash).
//
// A trash at the top of a shared disk lives in folders that other users can name: anyone may
// plant `$top/.Trash-$uid` as a link to a folder of theirs before we make it. So every trash
// folder is opened from the top down with O_NOFOLLOW, checked to be ours, and the file is
// renamed into the opened folder (through /proc/self/fd), never into a path looked up again.
#include "platform/trash.h"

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

// A descriptor closed when it goes out of scope.
class Fd {
public:
    Fd() = default;
    explicit Fd(int fd) : m_fd(fd) {}
    Fd(const Fd &) = delete;
    Fd &operator=(const Fd &) = delete;
    ~Fd() { reset(); }
    void reset(int fd = -1) {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = fd;
    }
    int get() const { return m_fd; }

private:
    int m_fd = -1;
};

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

bool isFolder(const QByteArray &path) {
    struct ::stat st {};
    return ::stat(path.constData(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The home trash is the user's own: its parents are made as they are named.
int makeFolders(const QByteArray &path) {
    if (isFolder(path))
        return 0;
    const QByteArray parent = parentOf(path);
    if (parent != path && !isFolder(parent)) {
        if (const int error = makeFolders(parent); error != 0)
            return error;
    }
    if (::mkdir(path.constData(), 0700) == 0 || (errno == EEXIST && isFolder(path)))
        return 0;
    return lastError();
}

int openFolderNoFollow(int parent, const char *name) {
    return ::openat(parent, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
}

// One trash folder inside `parent`: a real folder (a link fails to open) owned by this user.
// With `create` a missing one is made (0700); without, a missing one counts as usable when
// `parent` would let us make it, and `out` stays closed. A closed `parent` is a folder that is
// still to be made, so everything below it could be made too. 0 or an errno value.
int trashStep(int parent, const char *name, bool create, Fd &out, uid_t user) {
    out.reset();
    if (parent < 0)
        return 0;
    out.reset(openFolderNoFollow(parent, name));
    if (out.get() < 0 && errno == ENOENT) {
        if (!create)
            return ::faccessat(parent, ".", W_OK | X_OK, 0) == 0 ? 0 : lastError();
        if (::mkdirat(parent, name, 0700) != 0 && errno != EEXIST)
            return lastError();
        out.reset(openFolderNoFollow(parent, name));
    }
    if (out.get() < 0)
        return lastError();
    struct ::stat st {};
    if (::fstat(out.get(), &st) != 0)
        return lastError();
    if (st.st_uid != user) {
        out.reset();
        return EPERM;
    }
    return 0;
}

// A trash reached from its top, with its files/ and info/ folders.
struct OpenTrash {
    QByteArray folder; // the trash's path, as the user would name it
    Fd files, info;
};

// Opens files/ and info/ of the trash folder `trash` (closed: still to be made).
int openTrashParts(int trash, bool create, OpenTrash &out, uid_t user) {
    if (const int error = trashStep(trash, "files", create, out.files, user); error != 0)
        return error;
    return trashStep(trash, "info", create, out.info, user);
}

// The trash at the top of a file system, as the freedesktop.org trash specification orders it:
// $top/.Trash/$uid when $top/.Trash is a real folder with the sticky bit (made by the
// administrator, so not ours), else $top/.Trash-$uid. 0 or an errno value (ENOTSUP: none).
int openTopTrash(const QByteArray &top, bool create, OpenTrash &out, uid_t user) {
    const Fd topFd(::open(top.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (topFd.get() < 0)
        return ENOTSUP;
    const QByteArray base = top == "/" ? QByteArray() : top;
    const QByteArray uid = QByteArray::number(user);
    const Fd shared(openFolderNoFollow(topFd.get(), ".Trash"));
    struct ::stat st {};
    if (shared.get() >= 0 && ::fstat(shared.get(), &st) == 0 && (st.st_mode & S_ISVTX)) {
        Fd mine;
        if (trashStep(shared.get(), uid.constData(), create, mine, user) == 0 &&
            openTrashParts(mine.get(), create, out, user) == 0 && (mine.get() >= 0 || !create)) {
            out.folder = base + "/.Trash/" + uid;
            return 0;
        }
    }
    Fd own;
    const QByteArray ownName = ".Trash-" + uid;
    if (trashStep(topFd.get(), ownName.constData(), create, own, user) == 0 &&
        openTrashParts(own.get(), create, out, user) == 0 && (own.get() >= 0 || !create)) {
        out.folder = base + '/' + ownName;
        return 0;
    }
    return ENOTSUP;
}

int openHomeTrash(const QByteArray &home, bool create, OpenTrash &out) {
    if (create) {
        if (const int error = makeFolders(home); error != 0)
            return error;
    }
    const Fd trash(::open(home.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (trash.get() < 0 && !create) {
        out.folder = home; // made on first use, where the home's data folder is
        return 0;
    }
    if (trash.get() < 0)
        return lastError();
    if (const int error = openTrashParts(trash.get(), create, out, ::getuid()); error != 0)
        return error;
    out.folder = home;
    return 0;
}

// Where the file goes: the home trash on the home's file system, else the trash at the top of
// its own. `top` is left empty for the home trash.
int openTrashFor(const QByteArray &file, bool create, OpenTrash &out, QByteArray &top) {
    struct ::stat st {};
    if (::lstat(file.constData(), &st) != 0)
        return lastError();
    const QByteArray home = homeTrash();
    dev_t homeDevice = 0;
    if (deviceOf(home, homeDevice) && homeDevice == st.st_dev) {
        top.clear();
        return openHomeTrash(home, create, out);
    }
    top = topOf(parentOf(file), st.st_dev);
    return openTopTrash(top, create, out, ::getuid());
}

// The path of an entry inside an opened folder that the kernel resolves through the descriptor
// itself, whatever the folder's path now leads to.
QString pathInFolder(int folder, const QByteArray &name) {
    return decodeFileName("/proc/self/fd/" + QByteArray::number(folder) + '/' + name);
}

// Moves `file` into the opened trash; `top` is the file system's top for a trash there, empty
// for the home trash. `placed` gets the file's path in the trash (in its files/ folder).
int moveInto(FileOps &ops, const QString &path, const QByteArray &file, const QByteArray &top,
             const OpenTrash &trash, QByteArray &placed) {
    // Path= is the file's place, percent-encoded; relative to the top of its file system for a
    // trash there, so that the disk can move to another mount point.
    QByteArray original = file;
    if (!top.isEmpty())
        original = file.mid(top == "/" ? 1 : top.size() + 1);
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
        const QByteArray infoName = trashName + ".trashinfo";
        const int fd = ::openat(trash.info.get(), infoName.constData(),
                                O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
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
            error =
                ops.renameNoReplace(path, pathInFolder(trash.files.get(), trashName)).errorCode();
        if (error == 0) {
            placed = trash.folder + "/files/" + trashName;
            return 0;
        }
        ::unlinkat(trash.info.get(), infoName.constData(), 0);
        if (error != EEXIST)
            return error;
    }
    return EEXIST;
}

} // namespace

QString topTrashFolder(const QString &top, uid_t user) {
    OpenTrash trash;
    return openTopTrash(encodeFileName(top), false, trash, user) == 0 ? decodeFileName(trash.folder)
                                                                      : QString();
}

int moveToTopTrash(FileOps &ops, const QString &path, const QString &top, uid_t user,
                   QString *trashedAs) {
    const QByteArray file = encodeFileName(absoluteFileName(path));
    OpenTrash trash;
    if (const int error = openTopTrash(encodeFileName(top), true, trash, user); error != 0)
        return error;
    QByteArray placed;
    const int error = moveInto(ops, path, file, encodeFileName(top), trash, placed);
    if (error == 0 && trashedAs)
        *trashedAs = decodeFileName(placed);
    return error;
}

QString trashInfoFile(const QString &trashedFile) {
    // <trash>/files/<name> has its record in <trash>/info/<name>.trashinfo.
    const qsizetype slash = trashedFile.lastIndexOf(QLatin1Char('/'));
    if (slash <= 0 || slash + 1 == trashedFile.size())
        return {};
    const QString folder = trashedFile.left(slash);
    if (!folder.endsWith(QLatin1String("/files")))
        return {};
    return folder.left(folder.size() - 5) + QStringLiteral("info/") + trashedFile.mid(slash + 1) +
           QStringLiteral(".trashinfo");
}

QString FileOps::trashFolder(const Path &path) {
    OpenTrash trash;
    QByteArray top;
    if (openTrashFor(encodeFileName(absoluteFileName(path.text())), false, trash, top) != 0)
        return {};
    return decodeFileName(trash.folder);
}

Result<QString> FileOps::moveToTrash(const Path &path) {
    const QByteArray file = encodeFileName(absoluteFileName(path.text()));
    OpenTrash trash;
    QByteArray top;
    QByteArray placed;
    int error = openTrashFor(file, true, trash, top);
    if (error == 0)
        error = moveInto(*this, path.text(), file, top, trash, placed);
    if (error != 0)
        return failure(error);
    return decodeFileName(placed);
}

} // namespace velmora
