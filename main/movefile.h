#pragma once

#include "core/moveaskers.h"

#include <QString>

namespace velmora {

class FileOps;

// What one move came to.
enum class MoveResult {
    Moved,   // the file is at the destination now (or source and destination are one path)
    Skipped, // the destination name was taken and the policy or the user kept the file
    Failed,  // the source is missing or the file system refused; nothing was lost
};

// Moves or renames one file under the same-name policy of the batch (a number that is none of
// its values asks). Never called with SameNamePolicy::Cancel.
//  - One path: nothing is touched. The same file under a name that differs only in case
//    (a case-insensitive mount): renamed in place.
//  - A different file at the destination follows the action; replacing it is atomic
//    (rename over it, or across file systems a copy written beside it and renamed over it).
//  - Across file systems (rename refused with EXDEV) the file is copied under a temporary
//    name beside the destination, checked, renamed into place, and only then the source is
//    deleted. A failed copy leaves the source and the destination as they were. A FIFO, a
//    socket or a device is never copied: across file systems it fails with
//    FileOps::kNotRegularFile, untouched and unread.
// With `error`, a failure leaves its errno value there (ENOENT for a missing source); anything
// else leaves 0.
MoveResult moveFileDetailed(const QString &source, const QString &destination,
                            SameNamePolicy &action, OverwriteAsker &asker, FileOps &ops,
                            int *error = nullptr);
// True when the file is at the destination now. False with `*error` 0 when it was kept on
// purpose (the policy or the user skipped it, or the batch was cancelled); false with an
// errno value there when the move failed.
bool MoveFileWithPolicy(const QString &source, const QString &destination, SameNamePolicy &action,
                        OverwriteAsker &asker, FileOps &ops, int *error = nullptr);

// Where a deleted file goes.
enum class DeleteTarget {
    Permanent, // gone for good
    Trash,     // the desktop trash where the file's file system has one, else gone for good
};

// Deletes a file, asking first while the delete state is Ask. False when the file does not
// exist, the user declined, or the file system refused; with `error`, a file that could not be
// deleted leaves its errno value there (ENOENT when it is gone), a declined one 0.
// With DeleteTarget::Trash a file that has no trash is asked about again even after "すべてはい"
// (which was given for the trash), unless that answer was itself given for such a file.
// `trashedAs` gets the file's path in the trash when it went there (else it stays as it was).
bool DeleteFileWithPrompt(const QString &path, DeleteState &state, DeleteAsker &asker, FileOps &ops,
                          int *error = nullptr, DeleteTarget target = DeleteTarget::Permanent,
                          QString *trashedAs = nullptr);

// "1536 Bytes (1.5 KB)" for a file of 1536 bytes; empty when there is no such file.
QString FormatFileSize(const QString &path, FileOps &ops);

// Whether two files hold the same bytes (read in blocks, not whole into memory). False when
// either is not a regular file (a FIFO, a device), which is never read.
bool sameFileContents(const QString &a, const QString &b);

// Removes from `folder` the temporary copies (".velmora-move-<pid>-<n>.tmp") that a move
// between disks left behind when its process was killed: those of processes that are no
// longer running. A file of a running process (ours, another window's, or whichever process
// got a dead one's number since) stays. Their sources are intact: a move deletes its source
// only once the copy is complete and in place under the destination's name. Returns how many
// were removed.
int removeStaleMoveCopies(const QString &folder, FileOps &ops);
// The same, once per folder in the life of the program (the first move into it).
void removeStaleMoveCopiesOnce(const QString &folder, FileOps &ops);

} // namespace velmora
