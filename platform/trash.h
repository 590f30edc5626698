#pragma once

#include <QString>

#include <unistd.h>

namespace velmora {

class FileOps;

// The trash at the top of a file system other than the home's: $top/.Trash/$uid when $top/.Trash
// is a real folder with the sticky bit, else $top/.Trash-$uid. Every folder of it must be a real
// folder (never a symbolic link) owned by this user; a folder that is missing counts when it
// could be made. Empty when neither trash is usable. Creates nothing. `user` is whose trash it
// is (the program's own user; a test names another).
QString topTrashFolder(const QString &top, uid_t user = ::getuid());

// Moves the file into the trash at `top` (as topTrashFolder chooses it), making its folders as
// needed and reaching them without following links, so that a link planted by another user
// never leads the file into a folder of theirs. 0, or ENOTSUP when there is no usable trash, or
// another errno value. The move itself goes through ops.renameNoReplace. `trashedAs` gets the
// file's path in the trash.
int moveToTopTrash(FileOps &ops, const QString &path, const QString &top, uid_t user = ::getuid(),
                   QString *trashedAs = nullptr);

// The record (.trashinfo) of a file that lies in a trash's files/ folder: the file of the same
// name in the trash's info/ folder, with ".trashinfo" added. Empty for a path that is not in a
// files/ folder.
QString trashInfoFile(const QString &trashedFile);

} // namespace velmora
