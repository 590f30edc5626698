#pragma once

// Copying a folder structure without its files.

#include "platform/fileops.h"

#include <QString>
#include <QStringList>

#include <functional>

namespace velmora {

// Appends to `folders` the paths, relative to `root` and without a trailing "/", of every
// folder below root + prefix: all direct sub-folders of a folder (in the order the file system
// lists them) before any deeper one. Folders whose name begins with "." are skipped. A folder
// reached again through a symbolic link below itself is listed but not entered again.
void CollectFolders(FileOps &ops, const QString &root, const QString &prefix, QStringList &folders);

// The progress line of one folder: r + " :作成" (error 0) or r + " :失敗 (" + the system's
// reason + ")".
QString copyTreeLine(const QString &relative, int error);
QString copyTreeLine(const QString &relative, bool created) = delete; // give the errno
// "終了しました.", followed by how many folders could not be made when some could not.
QString copyTreeFinishedMessage(int failed);

// Whether the start button is enabled for these two texts.
bool copyTreeCanStart(const QString &source, const QString &dest);

// Collects the folders below `source`, then creates each below `dest`, one at a time, parents
// first. `started` is called with r before the folder is created, `finished` with r and the
// errno of its creation (0: created). The destination root itself is not created. Returns how
// many folders could not be made.
int copyFolderTree(const QString &source, const QString &dest, FileOps &ops,
                   const std::function<void(const QString &)> &started,
                   const std::function<void(const QString &, int error)> &finished);

} // namespace velmora
