#pragma once

#include <QList>
#include <QString>

namespace velmora {

// What a batch did with one of the files it was given, so that the file list can follow:
// drop the row, give the entry its new path, clear or keep the row's selection.
enum class FileOutcome {
    NotReached,   // the batch ended (cancel) before this file: the row stays selected
    Vanished,     // no file at the path: the row leaves the list
    Deleted,      // deleted by the delete rule: the row leaves the list
    DeleteFailed, // the delete rule's delete failed (a message was shown): the row leaves the list
    NoSeries,     // classification: the name yields no series; only deselected
    Moved,        // now at `path` (which may equal the old path)
    Kept,         // the move was refused or failed: still at the old path
};

struct FileResult {
    QString oldPath;
    QString path; // the file's path after the batch
    FileOutcome outcome = FileOutcome::NotReached;
    bool dropFromList = false; // destroy the entry (its row leaves the list)
    bool deselect = false;     // clear the row's selection
    // Why a file is Kept or DeleteFailed: the errno value of the refused rename or delete
    // (EEXIST: the new name is taken), where the mover or the file system told; else 0.
    int error = 0;
};

using FileResults = QList<FileResult>;

} // namespace velmora
