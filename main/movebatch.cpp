#include "main/movebatch.h"

#include "core/progress.h"
#include "main/fileinfo.h"
#include "main/filelistmodel.h"
#include "main/movefile.h"
#include "main/undojournal.h"
#include "platform/filename.h"
#include "platform/fileops.h"

#include <QCoreApplication>
#include <QItemSelectionModel>

#include <algorithm>
#include <utility>
#include <vector>

namespace velmora {

namespace {

// Lets the rows already handled leave the list before a question is shown.
class FlushingAskers final : public OverwriteAsker, public DeleteAsker {
public:
    FlushingAskers(OverwriteAsker &overwrite, DeleteAsker &deleteAsker, std::function<void()> flush)
        : m_overwrite(overwrite), m_delete(deleteAsker), m_flush(std::move(flush)) {}
    bool AskOverwrite(const QString &source, const QString &destination,
                      SameNamePolicy &action) override {
        m_flush();
        return m_overwrite.AskOverwrite(source, destination, action);
    }
    bool AskDelete(const QString &path, DeleteState &state) override {
        m_flush();
        return m_delete.AskDelete(path, state);
    }

private:
    OverwriteAsker &m_overwrite;
    DeleteAsker &m_delete;
    std::function<void()> m_flush;
};

// Said once the batch is over (no box in the middle of it): "3 件の…: <reason>".
void reportFailures(const BatchFailures &failures, BatchView &view, const char *what) {
    if (failures.count() > 0)
        view.report(QCoreApplication::translate("MoveBatch", what).arg(failures.count()) +
                    QStringLiteral(": ") + failures.reasons());
}

// What became of the undo history: a damaged one set aside, or a record that could not be
// written (`what` names the batch's kind of record).
void reportJournal(const QString &journalAside, int journalError, BatchView &view,
                   const QString &what) {
    if (!journalAside.isEmpty())
        view.report(QCoreApplication::translate(
                        "MoveBatch", "元に戻す履歴が壊れていたため、使わずに %1 として残しました")
                        .arg(displayFileName(journalAside)));
    if (journalError != 0)
        view.report(what + FileOps::errorText(journalError));
}

} // namespace

void BatchFailures::add(int error) {
    if (error == 0)
        return;
    ++m_count;
    for (auto &[reason, files] : m_reasons)
        if (reason == error) {
            ++files;
            return;
        }
    m_reasons.append({error, 1});
}

QString BatchFailures::reasons() const {
    if (m_reasons.isEmpty())
        return QString();
    auto most = m_reasons.cbegin();
    for (auto it = m_reasons.cbegin(); it != m_reasons.cend(); ++it)
        if (it->second > most->second)
            most = it;
    QString text = FileOps::errorText(most->first);
    if (const int others = m_count - most->second; others > 0)
        text += QCoreApplication::translate("MoveBatch", "（ほか %1 件は別の理由）").arg(others);
    return text;
}

MoveBatch::MoveBatch(FileListModel &model, QItemSelectionModel &selection, BatchView &view)
    : m_model(model), m_selection(selection), m_view(view) {}

void MoveBatch::moveTo(const QString &folder, SameNamePolicy sameNameAction,
                       OverwriteAsker &overwrite, DeleteAsker &deleteAsker, FileOps &ops,
                       bool selectNext, UndoJournal *journal) {
    QString target = folder;
    if (!target.endsWith(QLatin1Char('/')))
        target += QLatin1Char('/');
    SameNamePolicy action = sameNameAction;
    FlushingAskers askers(overwrite, deleteAsker, [this] { flushDoneEntries(); });
    BatchFailures failures;
    m_selectNext = selectNext;
    int journalError = 0;
    QString journalAside;
    // Copies left half made by a move that was killed go before anything else moves in.
    removeStaleMoveCopiesOnce(target, ops);
    run([&](TFileInfo *entry, bool &stop) {
        int error = 0;
        const QString source = entry->FullPath;
        const QString destination = target + entry->fileName();
        // The move is recorded before it is made and again once it is done, so that a file
        // the program was killed in the middle of moving can still be taken back.
        const bool journaled = journal && source != destination && journalError == 0;
        if (journaled) {
            if (!journal->recording())
                journalError = journal->beginBatch(&journalAside);
            const FileStat before = ops.stat(source);
            if (journalError == 0)
                journalError = journal->intend({source, destination, before.size, before.mtimeMs,
                                                before.device, before.inode});
        }
        const bool moved = MoveFileWithPolicy(source, destination, action, askers, ops, &error);
        failures.add(error);
        if (error != 0)
            m_failed.append(entry);
        stop = !moved && action == SameNamePolicy::Cancel;
        if (journaled && journalError == 0) {
            // Recorded as it lies now, so that a later change to it is seen before undoing.
            if (moved) {
                const FileStat now = ops.stat(destination);
                journalError = journal->record(
                    {source, destination, now.size, now.mtimeMs, now.device, now.inode});
            } else {
                journalError = journal->notMoved();
            }
        }
        return moved;
    });
    if (journal && journal->recording()) {
        if (const int error = journal->endBatch(); journalError == 0)
            journalError = error;
    }
    reportFailures(failures, m_view,
                   QT_TRANSLATE_NOOP("MoveBatch", "%1 件のファイルを移動できませんでした"));
    reportJournal(
        journalAside, journalError, m_view,
        QCoreApplication::translate("MoveBatch", "移動を元に戻すための記録を残せませんでした: "));
}

void MoveBatch::deleteFiles(OverwriteAsker &overwrite, DeleteAsker &deleteAsker, FileOps &ops,
                            bool toTrash, bool selectNext, UndoJournal *journal) {
    DeleteState state = DeleteState::Ask;
    FlushingAskers askers(overwrite, deleteAsker, [this] { flushDoneEntries(); });
    BatchFailures failures;
    m_selectNext = selectNext;
    int journalError = 0;
    QString journalAside;
    run([&](TFileInfo *entry, bool &stop) {
        int error = 0;
        const QString path = entry->FullPath;
        // A file deleted for good is recorded as it was: the journal can only say it is gone.
        const FileStat before = journal ? ops.stat(path) : FileStat();
        QString trashedAs;
        const bool deleted = DeleteFileWithPrompt(
            path, state, askers, ops, &error,
            toTrash ? DeleteTarget::Trash : DeleteTarget::Permanent, &trashedAs);
        failures.add(error);
        if (error != 0)
            m_failed.append(entry);
        stop = !deleted && state == DeleteState::Cancel;
        // Recorded once done: where the trash put the file is known only then.
        if (deleted && journal && journalError == 0) {
            if (!journal->recording())
                journalError = journal->beginBatch(&journalAside, true);
            UndoMove gone{path,          QString(),    before.size, before.mtimeMs,
                          before.device, before.inode, true,        UndoKind::Deleted};
            if (!trashedAs.isEmpty()) {
                const FileStat now = ops.stat(trashedAs);
                gone = {path,       trashedAs, now.size, now.mtimeMs,
                        now.device, now.inode, true,     UndoKind::Trashed};
            }
            if (journalError == 0)
                journalError = journal->record(gone);
        }
        return deleted;
    });
    if (journal && journal->recording()) {
        if (const int error = journal->endBatch(); journalError == 0)
            journalError = error;
    }
    reportFailures(failures, m_view,
                   QT_TRANSLATE_NOOP("MoveBatch", "%1 件のファイルを削除できませんでした"));
    reportJournal(
        journalAside, journalError, m_view,
        QCoreApplication::translate("MoveBatch", "削除を元に戻すための記録を残せませんでした: "));
}

void MoveBatch::flushDoneEntries() {
    // Rows handled since the last call lose their selection first, while their row numbers
    // still hold, then the entries that are done leave the list.
    if (!m_pendingDeselect.isEmpty()) {
        QItemSelection rows;
        for (const auto &[first, last] : std::as_const(m_pendingDeselect))
            rows.append(QItemSelectionRange(m_model.index(first, 0), m_model.index(last, 0)));
        m_pendingDeselect.clear();
        m_selection.select(rows, QItemSelectionModel::Deselect | QItemSelectionModel::Rows);
    }
    if (m_doneEntries.isEmpty())
        return;
    m_model.destroyEntries(m_doneEntries);
    m_doneEntries.clear();
    m_view.rowsLeft();
    // Many scattered rows leave the list by a reset of the model, which takes the selection
    // with it: the rows the batch has still to handle are selected again.
    if (!m_selection.hasSelection())
        reselectRest();
}

void MoveBatch::reselectRest() {
    selectEntries(m_queue.mid(m_next));
}

void MoveBatch::selectEntries(const QList<TFileInfo *> &entries) {
    QItemSelection rows;
    int first = -1, last = -1;
    for (TFileInfo *entry : entries) {
        const int row = m_model.rowOf(entry);
        if (row < 0)
            continue;
        if (first >= 0 && row == last + 1) {
            last = row;
            continue;
        }
        if (first >= 0)
            rows.append(QItemSelectionRange(m_model.index(first, 0), m_model.index(last, 0)));
        first = last = row;
    }
    if (first >= 0)
        rows.append(QItemSelectionRange(m_model.index(first, 0), m_model.index(last, 0)));
    if (!rows.isEmpty())
        m_selection.select(rows, QItemSelectionModel::Select | QItemSelectionModel::Rows);
}

void MoveBatch::run(const std::function<bool(TFileInfo *, bool &)> &handle) {
    m_view.batchStarted();
    // The selected entries in list order, taken once: the batch handles exactly these, however
    // their rows leave the list meanwhile, and costs no more per file however many there are.
    std::vector<int> rows;
    for (const QItemSelectionRange &range : m_selection.selection())
        for (int row = range.top(); row <= range.bottom(); ++row)
            rows.push_back(row);
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    QList<TFileInfo *> queue;
    queue.reserve(qsizetype(rows.size()));
    for (int row : rows)
        queue.append(m_model.entryAt(row));

    RepaintThrottle repaint;
    repaint.restart();
    m_queue = queue;
    // Where the list goes on afterwards: the row below the last handled one (no handled entry
    // is below it, as the batch goes down the list), noted while that row is still there.
    bool handledAny = false;
    TFileInfo *following = nullptr;
    TFileInfo *stoppedAt = nullptr;
    for (qsizetype i = 0; i < queue.size(); ++i) {
        TFileInfo *entry = queue.at(i);
        m_next = i + 1; // the entries from here on are still to be handled
        const int row = m_model.rowOf(entry);
        if (row < 0)
            continue;
        if (!m_pendingDeselect.isEmpty() && m_pendingDeselect.last().second == row - 1)
            m_pendingDeselect.last().second = row;
        else
            m_pendingDeselect.append({row, row});
        bool stop = false;
        if (handle(entry, stop))
            m_doneEntries.append(entry);
        if (stop) {
            stoppedAt = entry; // not moved: the user takes it up again
            break;
        }
        handledAny = true;
        following = row + 1 < m_model.rowCount() ? m_model.entryAt(row + 1) : nullptr;
        if (repaint.due()) {
            flushDoneEntries();    // what is painted is what has been done
            m_view.keepPainting(); // the commands stay disabled
            repaint.restart();
        }
    }
    flushDoneEntries();
    m_queue.clear();
    m_next = 0;
    // The files that failed are selected again: they are what is left to deal with, and the
    // status bar says why.
    const QList<TFileInfo *> failed = std::exchange(m_failed, {});
    selectEntries(failed);
    // With no row below, the last row left: the nearest one above (or the handled row itself
    // when it stayed).
    TFileInfo *current = stoppedAt ? stoppedAt : !failed.isEmpty() ? failed.first() : following;
    if (!current && handledAny && m_model.rowCount() > 0)
        current = m_model.entryAt(m_model.rowCount() - 1);
    // After a Cancel the rows not yet handled stay selected, to resume with, and the row
    // asked about stays unselected.
    const bool select = m_selectNext && !stoppedAt && failed.isEmpty();
    if (const int row = current ? m_model.rowOf(current) : -1; row >= 0)
        m_selection.setCurrentIndex(m_model.index(row, 0),
                                    select ? QItemSelectionModel::Select | QItemSelectionModel::Rows
                                           : QItemSelectionModel::NoUpdate);
    m_view.batchEnded();
}

} // namespace velmora
