#pragma once

#include <QString>
#include <QtGlobal>

namespace velmora {

struct FileStat {
    bool exists = false;
    bool isDir = false;
    bool isSpecial = false; // neither a regular file nor a folder: a FIFO, a device, a socket
    qint64 size = -1;
    qint64 mtimeMs = 0; // milliseconds since the epoch
    quint64 device = 0;
    quint64 inode = 0;
};

// The file operations that batches perform, behind one seam so that tests can inject a
// refused rename(), a copy that fails half-way or a delete that fails.
// Every call returns 0 on success or an errno value.
class FileOps {
public:
    virtual ~FileOps() = default;

    static FileOps &system(); // the real file system

    virtual FileStat stat(const QString &path); // follows symbolic links
    // Same device and inode: the two paths are one file (also on case-insensitive mounts).
    bool sameFile(const QString &a, const QString &b);

    // rename(2): replaces an existing destination atomically; EXDEV across file systems.
    virtual int rename(const QString &from, const QString &to);
    // Like rename but fails with EEXIST when the destination exists.
    virtual int renameNoReplace(const QString &from, const QString &to);
    // Copies to a destination that must not exist yet, flushes it to disk and checks its size;
    // on failure nothing is left at the destination. Keeps the modification time.
    virtual int copyFile(const QString &from, const QString &to);
    virtual int removeFile(const QString &path);
    // The desktop trash (freedesktop.org) that would take this file: the home trash
    // ($XDG_DATA_HOME/Trash) for a file on the same file system, else the trash at the top of
    // the file's own file system; empty when that file system has none this user can use
    // (the file would then be gone for good). Creates nothing.
    virtual QString trashFolder(const QString &path);
    // Moves the file into that trash (files/ and its info/*.trashinfo record), where the
    // desktop's trash can restore it; ENOTSUP when there is no usable trash for it.
    virtual int moveToTrash(const QString &path);
    virtual int makeDir(const QString &path);
    // Opens a file for reading: a descriptor (the caller closes it) or -errno. Readers of
    // listed files (checksums, lists) come through here so a test can make a file unreadable
    // whoever runs it.
    virtual int openRead(const QString &path);
    // Opens a folder for reading its entries (O_DIRECTORY): a descriptor (the caller closes it)
    // or -errno. Folder scans come through here, from several threads at once, so a test can
    // make a folder unreadable whoever runs it.
    virtual int openFolder(const QString &path);
    // Reads a whole file through openRead: 0 or an errno value (bytes empty on failure).
    int readAll(const QString &path, QByteArray *bytes);

    static QString errorText(int error); // strerror in the user's language
};

} // namespace velmora
