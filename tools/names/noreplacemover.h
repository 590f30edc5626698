#pragma once

#include "core/filemover.h"

namespace velmora {

class FileOps;

// A mover that never replaces anything and never asks: a taken destination skips the file.
// Used where no one can be asked (velmora-cli).
class NoReplaceMover final : public FileMover {
public:
    explicit NoReplaceMover(FileOps &ops) : m_ops(ops) {}
    MoveOutcome moveFile(const QString &from, const QString &to,
                         SameNamePolicy &batchAction) override;
    // Why the last move did not happen: EEXIST for a taken name (or the same file under both
    // names), the file system's refusal, ENOENT for a source that has gone; 0 after a move.
    int lastError() const override { return m_lastError; }

private:
    MoveOutcome refuse(MoveOutcome outcome, int error) {
        m_lastError = error;
        return outcome;
    }

    FileOps &m_ops;
    int m_lastError = 0;
};

} // namespace velmora
