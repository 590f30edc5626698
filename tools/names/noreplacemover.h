#pragma once

#include "core/filemover.h"

namespace velmora {

class FileOps;

// A mover that never replaces anything and never asks: a taken destination skips the file.
// Used where no one can be asked (velmora-cli).
class NoReplaceMover final : public FileMover {
public:
    explicit NoReplaceMover(FileOps &ops) : m_ops(ops) {}
    MoveOutcome moveFile(const QString &from, const QString &to, int &batchAction) override;

private:
    FileOps &m_ops;
};

} // namespace velmora
