/*
 * Runs the name rules over a list of files and reports what happened to each one. Every file
 * starts as NotReached under its own path. The loop then checks the file, lets decideName choose a
 * delete or a new path, and either deletes it through FileOps or renames it through the mover.
 * batchAction goes to the mover by reference, so a same-name choice made for one file carries on
 * to the files after it.
 */
#include "tools/names/namebatch.h"

#include <QCoreApplication>

#include "core/filemover.h"
#include "core/progress.h"
#include "core/userprompt.h"
#include "platform/fileops.h"

#include <cerrno>

namespace velmora {

QString deleteFailedMessage(const QString &path) {
    return fileNamePart(path) + QCoreApplication::translate("NameBatch", "は削除できませんでした.");
}

FileResults runNameBatch(const QStringList &files, const NameBatchSettings &settings,
                         FileMover &mover, FileOps &ops, ProgressSink &progress,
                         UserPrompt &messages) {
    FileResults results;
    results.reserve(files.size());
    for (const QString &path : files)
        results.append(FileResult{path, path, FileOutcome::NotReached, false, false});

    SameNamePolicy batchAction = settings.sameNameAction;
    progress.begin(int(files.size()));
    for (qsizetype i = 0; i < files.size(); ++i) {
        FileResult &result = results[i];
        progress.setPosition(int(i));
        progress.step();
        const FileStat st = ops.stat(result.oldPath);
        // A path that is missing or is now a folder is dropped from the list and not touched.
        if (!st.exists || st.isDir) {
            result.outcome = FileOutcome::Vanished;
            result.dropFromList = result.deselect = true;
            continue;
        }
        const NameDecision decision = decideName(result.oldPath, settings.rules);
        if (decision.remove) {
            result.error = ops.removeFile(result.oldPath).errorCode();
            if (result.error == 0) {
                result.outcome = FileOutcome::Deleted;
            } else {
                result.outcome = FileOutcome::DeleteFailed;
                messages.showInformation(deleteFailedMessage(result.oldPath));
            }
            result.dropFromList = result.deselect = true;
            continue;
        }
        const MoveOutcome moved = mover.moveFile(result.oldPath, decision.newPath, batchAction);
        if (moved == MoveOutcome::Moved) {
            result.outcome = FileOutcome::Moved;
            result.path = decision.newPath;
        } else if (batchAction == SameNamePolicy::Cancel) {
            break; // cancelled: this file and the rest stay selected
        } else {
            result.outcome = FileOutcome::Kept;
            // A skip is reported as EEXIST; any other failure takes the mover's own error code.
            result.error = moved == MoveOutcome::Skipped ? EEXIST : mover.lastError();
        }
        result.deselect = true;
        // Moved and kept files alike leave the list only when deleteAfterPerform is set.
        result.dropFromList = settings.deleteAfterPerform;
    }
    progress.end();
    return results;
}

} // namespace velmora
