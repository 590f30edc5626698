#pragma once

#include "core/settingstable.h"

#include <QList>
#include <QString>

#include <functional>
#include <utility>

class QItemSelectionModel;

namespace velmora {

class DeleteAsker;
class FileListModel;
class FileOps;
class OverwriteAsker;
class TFileInfo;
class UndoJournal;

// What a batch over the selected files needs from the window that shows them.
class BatchView {
public:
    virtual ~BatchView() = default;
    virtual void batchStarted() = 0; // the commands are disabled until batchEnded
    virtual void batchEnded() = 0;
    virtual void rowsLeft() = 0;     // rows left the list: the file count follows
    virtual void keepPainting() = 0; // a moment for the window to repaint (the batch pumps events)
    virtual void report(const QString &text) = 0; // what went wrong, once the batch is over
};

// The files a batch could not handle, counted by reason, to be said in one line once it is
// over. Files kept on purpose (skipped by the policy or by the user) report no error and are
// not counted.
class BatchFailures {
public:
    void add(int error);
    int count() const { return m_count; }
    // The reason most of the files failed for (the first met among equals), and how many
    // failed for another: "No space left on device（ほか 3 件は別の理由）".
    QString reasons() const;

private:
    int m_count = 0;
    QList<std::pair<int, int>> m_reasons; // errno value, files; in the order first met
};

// Moves or deletes the selected files of the list one by one, first to last, asking through
// the askers. Each handled row is unselected before the next question and before the window
// repaints; the files that are done leave the list in groups, so a batch over thousands of
// files stays close to the speed of the file system. Afterwards the row that followed the last
// handled one is the current row (the last row when none followed; the row a Cancel stopped
// at), so the list is worked through from top to bottom. Files that failed end the batch
// selected, the first of them current, so the user sees which and can try them again.
class MoveBatch {
public:
    MoveBatch(FileListModel &model, QItemSelectionModel &selection, BatchView &view);
    MoveBatch(const MoveBatch &) = delete;
    MoveBatch &operator=(const MoveBatch &) = delete;

    // Moves the selected files into `folder` under the same-name action (as MoveFileWithPolicy).
    // selectNext: the row that becomes current is also selected, so it is previewed next.
    // With a journal, every file moved is recorded there so that the batch can be taken back.
    void moveTo(const QString &folder, SameNamePolicy sameNameAction, OverwriteAsker &overwrite,
                DeleteAsker &deleteAsker, FileOps &ops, bool selectNext = false,
                UndoJournal *journal = nullptr);
    // Deletes the selected files, asking first until the user answers for all of them; with
    // `toTrash` they go to the desktop trash where their file system has one. selectNext and
    // the journal as for moveTo: a file in the trash can be taken back from there, and one
    // deleted for good is recorded as such, so that an undo says so instead of taking back
    // the batch before.
    void deleteFiles(OverwriteAsker &overwrite, DeleteAsker &deleteAsker, FileOps &ops,
                     bool toTrash = false, bool selectNext = false, UndoJournal *journal = nullptr);

private:
    // Walks the selected rows first to last, clearing each row's selection before `handle`
    // runs on its entry; entries it reports as done leave the list. `handle` sets `stop` to
    // end the batch.
    void run(const std::function<bool(TFileInfo *entry, bool &stop)> &handle);
    void flushDoneEntries();
    void reselectRest(); // selects the rows the batch has still to handle
    void selectEntries(const QList<TFileInfo *> &entries); // in list order

    FileListModel &m_model;
    QItemSelectionModel &m_selection;
    BatchView &m_view;
    QList<TFileInfo *> m_queue;       // the entries the batch handles, in list order
    qsizetype m_next = 0;             // the first of them not yet handled
    QList<TFileInfo *> m_doneEntries; // handled, still to leave the list
    QList<TFileInfo *> m_failed;      // handled, failed: selected again at the end
    bool m_selectNext = false;        // the row current after the batch is also selected
    QList<std::pair<int, int>>
        m_pendingDeselect; // handled rows (first, last) still to be unselected
};

} // namespace velmora
