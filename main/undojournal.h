#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QtGlobal>

namespace velmora {

class FileOps;

struct FileStat;

// What became of a file a batch handled.
enum class UndoKind {
    Moved,   // moved or renamed to newPath
    Trashed, // deleted into the desktop trash; newPath is its place in the trash's files/
    Deleted, // deleted for good (newPath empty): nothing can bring it back
};

// One file a move batch moved (or a delete batch deleted): where it was, where it went, and
// what it was like once there, so that a file that has been changed or replaced since is
// recognised and left alone. A move whose end was never recorded (the program was killed while
// making it) holds the file as it was before the move, and `done` is false: the file may lie
// at either path. A file deleted for good holds the file as it was before.
struct UndoMove {
    QString oldPath;
    QString newPath;
    qint64 size = -1;
    qint64 mtimeMs = 0;
    quint64 device = 0;
    quint64 inode = 0;
    bool done = true;
    UndoKind kind = UndoKind::Moved;

    bool operator==(const UndoMove &) const = default;
};

// The moves of one batch, in the order they were made.
struct UndoBatch {
    QByteArray id; // unique across processes, so that two windows may record at once
    QList<UndoMove> moves;
};

// Whether the file now at a move's new path is still the one the move put there: the same
// file (device and inode), neither rewritten (size, modification time) nor gone. For a move
// that was never recorded as done, a file of the same size and time (a copy between disks
// has another inode).
bool stillAsMoved(const UndoMove &move, const FileStat &now);
// Whether the file at a move's old path is the one the move was about to move (its end never
// recorded): then the move never finished, and the source is intact.
bool neverLeft(const UndoMove &move, const FileStat &now);

// The history of move batches that "元に戻す" takes back, kept in files so that it survives
// a restart or a crash. Each batch has a file of its own in segmentFolder(), written while the
// batch runs (each move is recorded before it is made and again once it is done) and synced
// when it ends; every line carries a checksum, and a file that does not read back exactly is
// set aside under another name (and reported), never trusted. Only the last kMaxBatches
// batches are kept: starting a batch deletes the oldest batch files beyond them, never one
// that another window is still recording (the writer holds a lock on its file as long as the
// batch runs, which the system drops if it dies). Starting a batch, recording a move and taking
// one back cost in proportion to that batch, not to the history. Writers in several processes
// take turns through a lock file beside the journal. The single journal file of earlier
// versions is read once and split into batch files.
class UndoJournal {
public:
    static constexpr int kMaxBatches = 100;

    // The journal in `folder` (created when the first batch is recorded; the environment's
    // undoJournalFolder() in the program), looked at through `ops`.
    UndoJournal(QString folder, FileOps &ops);
    ~UndoJournal();
    UndoJournal(const UndoJournal &) = delete;
    UndoJournal &operator=(const UndoJournal &) = delete;

    QString folder() const { return m_folder; }
    // The single journal of earlier versions, read once; damaged files are set aside under
    // its name with a suffix.
    QString filePath() const;
    QString segmentFolder() const; // one file a batch

    struct Loaded {
        QList<UndoBatch> batches; // oldest first, at most kMaxBatches
        QString keptAside;        // where a damaged journal was put; empty when none was
        int error = 0;            // errno of a journal that could not be read (nothing loaded)
    };
    // Reads the newest `newest` batches that can still be taken back, newest file first, and
    // reads no further. A damaged batch file is renamed aside and left out.
    Loaded load(int newest = kMaxBatches);

    // Recording one batch: begin, then for each file the move about to be made (intend) and
    // what came of it (record once it is done, notMoved when it was not), end. Each returns 0
    // or an errno value; a journal that cannot be written never stops the moves themselves.
    // begin also reads an earlier version's journal once (a damaged one is set aside, its new
    // name in `keptAside`) and drops the oldest batches beyond the limit.
    // A delete batch (`deletes`) records each file once it is gone (record with its kind
    // Trashed or Deleted), without an intent: where the trash puts it is known only then.
    int beginBatch(QString *keptAside = nullptr, bool deletes = false);
    int intend(const UndoMove &move); // the file as it is at its old path, before the move
    int record(const UndoMove &move); // the file as it is at its new path, after the move
    int notMoved();                   // the move last intended was not made
    int endBatch();                   // marks the batch's end and syncs its file to disk
    bool recording() const { return !m_batchId.isEmpty(); }

    // Everything of batch `id` but its first `keep` moves and the moves in `stay` (of that
    // batch, in its order; a taken old name kept them where they are) has been taken back.
    int withdraw(const QByteArray &id, int keep, const QList<UndoMove> &stay = {});

private:
    int openLocked(); // opens the folders and the lock; takes the lock
    void unlock();
    int migrateLocked(QString *keptAside); // splits an earlier version's journal
    int appendLine(const QByteArray &line);
    QString setAside(const QByteArray &path); // renames a damaged file; its new name

    QString m_folder;
    FileOps &m_ops;
    int m_lockFd = -1;
    int m_fd = -1; // the running batch's file, locked while the batch runs
    QByteArray m_segmentPath;
    QByteArray m_batchId;
    int m_moves = 0;         // moves of the running batch recorded and not withdrawn
    bool m_intended = false; // the last line was an intent
    UndoMove m_intent;       // and this was its move
    bool m_failed = false;   // the running batch's record could not be written
};

} // namespace velmora
