#pragma once

#include <QString>

class QItemSelectionModel;

namespace velmora {

class BatchView;
class FileListModel;
class FileOps;
class OverwriteAsker;
class ProgressSink;
class UndoJournal;

// "元に戻す": takes back the last move batch of the journal, one file at a time, last moved
// first. Each file goes back to its old folder under its old name and into the list,
// selected; a file a delete batch put in the trash comes back from there, and its trash record
// goes. Nothing is lost on the way: a taken old name asks through the overwrite question
// (its answers for all hold for the rest of this batch, キャンセル stops), and a file that has
// moved on since (gone, replaced or changed) stays where it is. The files not yet handled when
// the batch stops, and those whose old name was taken and kept, stay in the journal, to be
// taken back next time. A file deleted for good cannot come back: the undo says so, and a
// batch of nothing else is then dropped from the journal, so that the next undo reaches the
// one before.
class UndoMoves {
public:
    UndoMoves(FileListModel &model, QItemSelectionModel &selection, BatchView &view);
    UndoMoves(const UndoMoves &) = delete;
    UndoMoves &operator=(const UndoMoves &) = delete;

    // False when there was nothing to take back (the view has been told).
    bool undoLast(UndoJournal &journal, OverwriteAsker &asker, FileOps &ops,
                  ProgressSink &progress);

private:
    FileListModel &m_model;
    QItemSelectionModel &m_selection;
    BatchView &m_view;
};

} // namespace velmora
