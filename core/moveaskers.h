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

// Asks whether a file may be deleted. May change the delete state: 1 yes to all, -1 cancel.
class DeleteAsker {
public:
    virtual ~DeleteAsker() = default;
    virtual bool AskDelete(const QString &path, int &state) = 0;
};

} // namespace velmora
