#pragma once

#include "core/filemover.h"

#include <QString>

namespace velmora {

// Asks whether a file being moved may replace the file already at its destination. May change
// the batch's policy for the rest of the batch: Skip for skip all, Overwrite for overwrite all,
// Cancel for cancel.
class OverwriteAsker {
public:
    virtual ~OverwriteAsker() = default;
    virtual bool AskOverwrite(const QString &source, const QString &destination,
                              SameNamePolicy &action) = 0;
};

// Where a batch of deletes stands: what the questions so far said about the rest of it.
enum class DeleteState : int {
    Cancel = -1,  // stop: this file and the rest stay
    Ask = 0,      // ask about each file
    YesToAll = 1, // "すべてはい": delete the rest without asking
    // "すべてはい" given for a file that the trash could not take: covers those files too, which
    // a yes to all given while the prompt spoke of the trash does not.
    YesToAllWithoutTrash = 2,
};

// Asks whether a file may be deleted. May change the delete state to YesToAll or Cancel.
class DeleteAsker {
public:
    virtual ~DeleteAsker() = default;
    virtual bool AskDelete(const QString &path, DeleteState &state) = 0;
};

} // namespace velmora
