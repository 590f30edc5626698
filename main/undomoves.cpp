#include "main/undomoves.h"

#include "core/progress.h"
#include "core/settingstable.h"
#include "main/fileinfo.h"
#include "main/filelistmodel.h"
#include "main/movebatch.h"
#include "main/movefile.h"
#include "main/undojournal.h"
#include "platform/filename.h"
#include "platform/fileops.h"
#include "platform/trash.h"

#include <QCoreApplication>
#include <QItemSelectionModel>

#include <algorithm>
#include <cerrno>

namespace velmora {

namespace {

// The old folder may have gone since (emptied and removed by hand): it is made again, as the
// file's place is where the user had it.
int makeFolders(const QString &folder, FileOps &ops) {
    QString path = folder;
    while (path.size() > 1 && path.endsWith(QLatin1Char('/')))
        path.chop(1);
    if (path.isEmpty())
        return 0;
    const FileStat st = ops.stat(path);
    if (st.exists)
        return st.isDir ? 0 : ENOTDIR;
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    if (slash > 0) {
        if (const int error = makeFolders(path.left(slash), ops); error != 0)
            return error;
    }
    const int error = ops.makeDir(path).errorCode();
    return error == EEXIST ? 0 : error;
}

QString count(int n) {
    return QString::number(n);
}

} // namespace

UndoMoves::UndoMoves(FileListModel &model, QItemSelectionModel &selection, BatchView &view)
    : m_model(model), m_selection(selection), m_view(view) {}

bool UndoMoves::undoLast(UndoJournal &journal, OverwriteAsker &asker, FileOps &ops,
                         ProgressSink &progress) {
    QStringList notes;
    const UndoJournal::Loaded loaded = journal.load(1);
    if (!loaded.keptAside.isEmpty())
        notes << QCoreApplication::translate(
                     "UndoMoves", "元に戻す履歴が壊れていたため、使わずに %1 として残しました")
                     .arg(displayFileName(loaded.keptAside));
    if (loaded.error != 0)
        notes << QCoreApplication::translate("UndoMoves", "元に戻す履歴を読めませんでした: ") +
                     FileOps::errorText(loaded.error);
    if (loaded.batches.isEmpty()) {
        notes << QCoreApplication::translate("UndoMoves", "元に戻せる移動はありません");
        m_view.report(notes.join(QStringLiteral("  ")));
        return false;
    }
    const UndoBatch batch = loaded.batches.last();
    const qsizetype finalCount =
        std::count_if(batch.moves.cbegin(), batch.moves.cend(),
                      [](const UndoMove &m) { return m.kind == UndoKind::Deleted; });
    const QString finalNote =
        QCoreApplication::translate("UndoMoves",
                                    "%1 件のファイルは完全に削除したため、元に戻せません")
            .arg(count(int(finalCount)));
    if (finalCount == batch.moves.size()) {
        // Nothing of it can come back, and nothing is touched: the list and its selection stay.
        // Said once; the next undo takes back the batch before.
        if (const int error = journal.withdraw(batch.id, 0); error != 0)
            notes << QCoreApplication::translate("UndoMoves",
                                                 "元に戻す履歴を更新できませんでした: ") +
                         FileOps::errorText(error);
        notes.prepend(finalNote);
        m_view.report(notes.join(QStringLiteral("  ")));
        return true;
    }

    m_view.batchStarted();
    m_selection.clearSelection();
    // A taken old name is asked about whatever the same-name policy says: overwriting it
    // without a word could lose a file the user made since.
    SameNamePolicy action = SameNamePolicy::Ask;
    int restoredCount = 0, movedOn = 0, kept = 0;
    BatchFailures failed;
    qsizetype keep = 0;   // the batch's first moves that stay in the journal
    QList<UndoMove> stay; // and those after them whose old name was taken
    QStringList restored;
    QList<TFileInfo *> gone;
    const qsizetype total = batch.moves.size();
    progress.begin(int(total));
    progress.setText(QCoreApplication::translate("UndoMoves", "元に戻しています..."));
    for (qsizetype i = total - 1; i >= 0; --i) {
        progress.setPosition(int(total - 1 - i));
        progress.step();
        if (progress.cancelled()) {
            keep = i + 1;
            break;
        }
        const UndoMove &move = batch.moves.at(i);
        if (move.kind == UndoKind::Deleted)
            continue; // gone for good: said below
        const FileStat now = ops.stat(move.newPath);
        if (!move.done) {
            // The program was killed while making this move. When the file still lies at its
            // old path the move never finished: that is where it belongs. A whole copy of it
            // at the new path is that move's own (between disks the source goes last), and
            // goes too.
            const FileStat source = ops.stat(move.oldPath);
            if (neverLeft(move, source)) {
                const bool copy = now.exists && !now.isDir &&
                                  !(now.device == source.device && now.inode == source.inode) &&
                                  now.size == source.size && now.mtimeMs == source.mtimeMs &&
                                  sameFileContents(move.newPath, move.oldPath);
                if (copy && ops.removeFile(move.newPath).ok()) {
                    ++restoredCount;
                    restored << move.oldPath;
                    if (TFileInfo *entry = m_model.find(move.newPath))
                        gone << entry;
                }
                continue;
            }
        }
        if (!stillAsMoved(move, now)) {
            ++movedOn;
            continue;
        }
        const QString oldFolder = folderOfPath(move.oldPath);
        int error = makeFolders(oldFolder, ops);
        if (error == 0)
            removeStaleMoveCopiesOnce(oldFolder, ops);
        MoveResult result = MoveResult::Failed;
        if (error == 0)
            result = moveFileDetailed(move.newPath, move.oldPath, action, asker, ops, &error);
        if (result == MoveResult::Moved) {
            ++restoredCount;
            restored << move.oldPath;
            // Out of the trash, its record goes too, or the desktop's trash would list a file
            // that is not there. A record left behind loses nothing.
            if (move.kind == UndoKind::Trashed)
                (void)ops.removeFile(trashInfoFile(move.newPath));
            if (TFileInfo *entry = m_model.find(move.newPath))
                gone << entry; // listed where it went: that path is empty now
        } else if (result == MoveResult::Skipped || error == 0) {
            if (action == SameNamePolicy::Cancel) {
                keep = i + 1; // this one too: it is still where the batch put it
                break;
            }
            ++kept;
            stay.prepend(move); // to be taken back once its old name is free
        } else {
            failed.add(error);
        }
    }
    progress.setPosition(int(total));
    progress.end();
    if (const int error = journal.withdraw(batch.id, int(keep), stay); error != 0)
        notes << QCoreApplication::translate("UndoMoves", "元に戻す履歴を更新できませんでした: ") +
                     FileOps::errorText(error);

    m_model.destroyEntries(gone);
    AddFilesObserver quiet;
    m_model.AddFiles(restored, false, quiet);
    QItemSelection rows;
    int first = -1;
    for (const QString &path : std::as_const(restored)) {
        const int row = m_model.rowOf(m_model.find(path));
        if (row < 0)
            continue;
        rows.append(QItemSelectionRange(m_model.index(row, 0),
                                        m_model.index(row, FileListModel::ColumnCount - 1)));
        if (first < 0 || row < first)
            first = row;
    }
    m_selection.clearSelection();
    if (first >= 0) {
        m_selection.setCurrentIndex(m_model.index(first, 0), QItemSelectionModel::NoUpdate);
        m_selection.select(rows, QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
    m_view.rowsLeft(); // the count follows the files that came back

    notes.prepend(QCoreApplication::translate("UndoMoves", "%1 件のファイルを元に戻しました")
                      .arg(count(restoredCount)));
    if (movedOn > 0)
        notes << QCoreApplication::translate(
                     "UndoMoves",
                     "%1 件のファイルは移動後に変更または削除されていたため、元に戻しませんでした")
                     .arg(count(movedOn));
    if (kept > 0)
        notes << QCoreApplication::translate(
                     "UndoMoves",
                     "%1 件のファイルは元の名前が使われていたため、元に戻しませんでした")
                     .arg(count(kept));
    if (finalCount > 0)
        notes << finalNote;
    if (failed.count() > 0)
        notes << QCoreApplication::translate("UndoMoves", "%1 件のファイルを元に戻せませんでした: ")
                         .arg(count(failed.count())) +
                     failed.reasons();
    if (keep + stay.size() > 0)
        notes << QCoreApplication::translate("UndoMoves",
                                             "残りの %1 件はもう一度「元に戻す」で戻せます")
                     .arg(count(int(keep + stay.size())));
    m_view.report(notes.join(QStringLiteral("  ")));
    m_view.batchEnded();
    return true;
}

} // namespace velmora
