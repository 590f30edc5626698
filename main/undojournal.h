#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QtGlobal>

namespace velmora {

struct FileStat;

// One file a move batch moved: where it was, where it went, and what it was like once there,
// so that a file that has been changed or replaced since is recognised and left alone.
struct UndoMove {
    QString oldPath;
    QString newPath;
    qint64 size = -1;
    qint64 mtimeMs = 0;
    quint64 device = 0;
    quint64 inode = 0;

    bool operator==(const UndoMove &) const = default;
};

// The moves of one batch, in the order they were made.
struct UndoBatch {
    QByteArray id; // unique across processes, so that two windows may record at once
    QList<UndoMove> moves;
};

// Whether the file now at a move's new path is still the one the move put there: the same
// file (device and inode), neither rewritten (size, modification time) nor gone.
bool stillAsMoved(const UndoMove &move, const FileStat &now);

// The history of move batches that "元に戻す" takes back, kept in a file so that it survives
// a restart or a crash. Each batch is appended while it runs and synced when it ends; every
// line carries a checksum, and a journal that does not read back exactly is set aside under
// another name (and reported), never trusted. Only the last kMaxBatches batches are kept.
// Writers in several processes take turns through a lock file beside the journal.
class UndoJournal {
public:
    static constexpr int kMaxBatches = 100;

    // The journal in `folder` (created when the first batch is recorded).
    explicit UndoJournal(QString folder);
    ~UndoJournal();
    UndoJournal(const UndoJournal &) = delete;
    UndoJournal &operator=(const UndoJournal &) = delete;

    // $XDG_STATE_HOME/velmora, else ~/.local/state/velmora.
    static QString defaultFolder();
    QString folder() const { return m_folder; }
    QString filePath() const;

    struct Loaded {
        QList<UndoBatch> batches; // oldest first, at most kMaxBatches
        QString keptAside;        // where a damaged journal was put; empty when none was
        int error = 0;            // errno of a journal that could not be read (nothing loaded)
    };
    // Reads the batches that can still be taken back. A damaged journal is renamed aside
    // and reads as empty.
    Loaded load();

    // Recording one batch: begin, one record per moved file, end. Each returns 0 or an errno
    // value; a journal that cannot be written never stops the moves themselves. begin also
    // checks the journal it appends to (a damaged one is set aside, its new name in
    // `keptAside`) and drops the oldest batches beyond the limit.
    int beginBatch(QString *keptAside = nullptr);
    int record(const UndoMove &move);
    int endBatch(); // marks the batch's end and syncs the journal to disk
    bool recording() const { return !m_batchId.isEmpty(); }

    // Everything of batch `id` but its first `keep` moves has been taken back (0: all of it).
    int withdraw(const QByteArray &id, int keep);

private:
    struct Parsed;
    int openLocked(); // opens the folder, the lock and the journal; takes the lock
    void unlock();
    int appendLine(const QByteArray &line);
    // Reads the whole journal under the lock; a damaged one is renamed aside.
    int readLocked(Parsed &parsed, QString *keptAside);
    int rewriteLocked(const QList<UndoBatch> &batches, const QList<bool> &ended);
    int reopenIfReplaced();

    QString m_folder;
    int m_lockFd = -1;
    int m_fd = -1;
    QByteArray m_batchId;
    bool m_failed = false; // the running batch's record could not be written
};

} // namespace velmora
