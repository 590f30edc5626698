/*
 * Connects the name tools' mover to the policy-driven single-file move by mapping each result onto
 * its outcome.
 */
#include "main/policymover.h"

namespace velmora {

MoveOutcome PolicyMover::moveFile(const QString &from, const QString &to,
                                  SameNamePolicy &batchAction) {
    // No error slot is passed, so a failure's errno is dropped.
    switch (moveFileDetailed(from, to, batchAction, m_asker, m_ops)) {
    case MoveResult::Moved:
        return MoveOutcome::Moved;
    case MoveResult::Skipped:
        return MoveOutcome::Skipped;
    case MoveResult::Failed:
        break;
    }
    return MoveOutcome::Failed;
}

} // namespace velmora
