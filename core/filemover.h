#pragma once

#include <QString>

namespace velmora {

// What one move of a batch came to.
enum class MoveOutcome {
    Moved,   // the file is now at the destination (or source and destination were the same)
    Skipped, // the destination was taken and the same-name policy (or the user) kept the file
    Failed,  // the file system refused, or the source had gone
};

// Moves or renames one file under the same-name policy. batchAction starts as the stored
// policy (0 skip, 1 compare sizes, 2 compare contents, 3 overwrite, 4 ask) and may be changed
// for the rest of the batch: 0 skip all, 3 overwrite all, -1 cancel (the caller then stops).
// Never called with -1.
class FileMover {
public:
    virtual ~FileMover() = default;
    virtual MoveOutcome moveFile(const QString &from, const QString &to, int &batchAction) = 0;
    // The errno value that made the last move fail, for a mover that knows it; 0 otherwise.
    virtual int lastError() const { return 0; }
};

} // namespace velmora
