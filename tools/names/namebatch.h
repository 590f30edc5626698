#pragma once

#include "core/settingstable.h"
#include "tools/names/batchresult.h"
#include "tools/names/namerules.h"

#include <QStringList>

namespace velmora {

class FileMover;
class FileOps;
class UserPrompt;
class ProgressSink;

struct NameBatchSettings {
    NameRuleSettings rules;
    SameNamePolicy sameNameAction = settings::SameNameAction.fallback;
    bool deleteAfterPerform = false;
};

// The batch file-name processing over the selected files (in list order). Every name change
// goes through the mover and its same-name policy; a cancel there ends the batch at once and
// leaves that file and the rest NotReached. Returns one result per file, in order.
FileResults runNameBatch(const QStringList &files, const NameBatchSettings &settings,
                         FileMover &mover, FileOps &ops, ProgressSink &progress,
                         UserPrompt &messages);

// The message for a file the delete rule could not delete.
QString deleteFailedMessage(const QString &path);

} // namespace velmora
