#pragma once

#include "core/settingstable.h"

#include <QString>

namespace velmora {

// Asks whether a file being moved may replace the file already at its destination. May change
// the batch action (a SameNamePolicy value) for the rest of the batch: SameNameSkip for skip
// all, SameNameOverwrite for overwrite all, SameNameCancel for cancel.
class OverwriteAsker {
public:
    virtual ~OverwriteAsker() = default;
    virtual bool AskOverwrite(const QString &source, const QString &destination, int &action) = 0;
};

// Asks whether a file may be deleted. May change the delete state: 1 yes to all, -1 cancel.
class DeleteAsker {
public:
    virtual ~DeleteAsker() = default;
    virtual bool AskDelete(const QString &path, int &state) = 0;
};

} // namespace velmora
