#pragma once

#include "platform/path.h"
#include "platform/result.h"

#include <QByteArray>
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
// refused rename(), a copy that fails half-way or a delete that fails. Paths come as Path,
// by their bytes, so that a name that is not UTF-8 reaches its own file.
// A call that fails gives a Failure whose code() is the errno value (or kNotRegularFile) and
// whose text is errorText() of it.
class FileOps {
public:
    virtual ~FileOps() = default;

    // An error of our own beside the errno values (which stay below 4096): the path names a
    // FIFO, a socket or a device. Such a thing is never read and never copied: opening a FIFO
    // for reading waits for a writer, and a device such as /dev/zero never ends.
    static constexpr int kNotRegularFile = static_cast<int>(FailureCode::NotRegularFile);

    static FileOps &system(); // the real file system

    virtual FileStat stat(const Path &path); // follows symbolic links
    // Same device and inode: the two paths are one file (also on case-insensitive mounts).
    bool sameFile(const Path &a, const Path &b);

    // rename(2): replaces an existing destination atomically; EXDEV across file systems.
    virtual Result<void> rename(const Path &from, const Path &to);
    // Like rename but fails with EEXIST when the destination exists.
    virtual Result<void> renameNoReplace(const Path &from, const Path &to);
    // Copies to a destination that must not exist yet, flushes it to disk and checks its size;
    // on failure nothing is left at the destination. Keeps the modification time. Only a
    // regular file is copied: anything else fails with kNotRegularFile, and nothing is read.
    virtual Result<void> copyFile(const Path &from, const Path &to);
    virtual Result<void> removeFile(const Path &path);
    // The desktop trash (freedesktop.org) that would take this file: the home trash
    // ($XDG_DATA_HOME/Trash) for a file on the same file system, else the trash at the top of
    // the file's own file system; empty when that file system has none this user can use
    // (the file would then be gone for good). Creates nothing.
    virtual QString trashFolder(const Path &path);
    // Moves the file into that trash (files/ and its info/*.trashinfo record), where the
    // desktop's trash can restore it: the file's path in the trash (in its files/ folder; its
    // record is trashInfoFile() of it). ENOTSUP when there is no usable trash for it.
    virtual Result<QString> moveToTrash(const Path &path);
    virtual Result<void> makeDir(const Path &path);
    // Opens a file for reading: a descriptor (the caller closes it). Readers of
    // listed files (checksums, lists) come through here so a test can make a file unreadable
    // whoever runs it. The open never waits, and gives a descriptor only for a regular file or
    // a folder (whose reads fail with EISDIR): a FIFO, a socket or a device fails with
    // kNotRegularFile.
    virtual Result<int> openRead(const Path &path);
    // Opens a folder for reading its entries (O_DIRECTORY): a descriptor (the caller closes
    // it). Folder scans come through here, from several threads at once, so a test can make a
    // folder unreadable whoever runs it.
    virtual Result<int> openFolder(const Path &path);
    // Reads a whole file through openRead.
    Result<QByteArray> readAll(const Path &path);

    // strerror in the user's language; for kNotRegularFile, "通常のファイルではありません".
    static QString errorText(int error);
    // The failure FileOps gives for an errno value (or kNotRegularFile): that code and
    // errorText() of it. Also for a test's file system that refuses.
    static Failure failure(int error);
};

} // namespace velmora
