#pragma once

#include <QString>

namespace velmora {

// What one move of a batch came to.
enum class MoveOutcome {
    Moved,   // the file is now at the destination (or source and destination were the same)
    Skipped, // the destination was taken and the same-name policy (or the user) kept the file
    Failed,  // the file system refused, or the source had gone
};

// What moving does when the destination name is taken. The values from Skip to Ask are the
// numbers the setting "SameNameAction" stores (read as they are, like any stored enum; a
// number that is none of them asks). The overwrite prompt turns a batch's policy into Skip
// (skip all), Overwrite (overwrite all) or, for its Cancel, Cancel, which is never stored.
enum class SameNamePolicy : int {
    Cancel = -1,
    Skip = 0,
    CompareSize = 1,     // same size: overwrite, else ask
    CompareContents = 2, // same size and contents: overwrite, else ask
    Overwrite = 3,
    Ask = 4,
};

// Moves or renames one file under the same-name policy. batchAction starts as the stored
// policy and may be changed for the rest of the batch: Skip for skip all, Overwrite for
// overwrite all, Cancel (the caller then stops). Never called with Cancel.
class FileMover {
public:
    virtual ~FileMover() = default;
    virtual MoveOutcome moveFile(const QString &from, const QString &to,
                                 SameNamePolicy &batchAction) = 0;
    // The errno value that made the last move fail, for a mover that knows it; 0 otherwise.
    virtual int lastError() const { return 0; }
};

} // namespace velmora
