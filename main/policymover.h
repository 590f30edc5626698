#pragma once

#include "core/filemover.h"
#include "main/movefile.h"

namespace velmora {

class FileOps;

// The name tools' mover backed by the same-name policy and the overwrite prompt: every move
// of a tool goes through MoveFileWithPolicy like the main window's own moves.
class PolicyMover final : public FileMover {
public:
    PolicyMover(OverwriteAsker &asker, FileOps &ops) : m_asker(asker), m_ops(ops) {}
    MoveOutcome moveFile(const QString &from, const QString &to,
                         SameNamePolicy &batchAction) override;

private:
    OverwriteAsker &m_asker;
    FileOps &m_ops;
};

} // namespace velmora
