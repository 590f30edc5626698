#pragma once

// The part files named by extract-log rows, the check that a series can be joined, and the
// join itself.

#include "platform/result.h"

#include <QCoreApplication>
#include <QList>
#include <QPair>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <optional>

namespace velmora {

class FileOps;
struct ExtractLogEntry;

// Texts the user sees (report lines and notices).
inline QString messageFileNotFound() {
    return QCoreApplication::translate("PartJoin", "ファイルが見つからない");
}
inline QString messageNotSplit() {
    return QCoreApplication::translate("PartJoin", "分割じゃない");
}
inline QString messageNotRegularFile() {
    return QCoreApplication::translate("PartJoin", "通常のファイルではない");
}
inline QString messageDuplicatedPart() {
    return QCoreApplication::translate("PartJoin", "番号が重複している");
}
inline QString messageWorkingFileFailed() {
    return QCoreApplication::translate("PartJoin", "一時ファイルの作成に失敗しました");
}
inline QString messageJoinFailed() {
    return QCoreApplication::translate("PartJoin", "結合中にエラーが発生しました.");
}

// The folder of a log file with a trailing "/".
QString ExtractLogFolder(const QString &logPath);

// True for a name that stays one path element: not empty, not "." or "..", no "/" or NUL.
bool IsSinglePathElement(const QString &name);

// The log's folder, then (with per-sender folders) the sender and "/", then the file name, as
// text; used in reports even when the path is refused.
QString PartFilePathText(const ExtractLogEntry &entry, const QString &logFolder, bool fromDir);

// The part file of a row. nullopt when the sender (with per-sender folders) or the file name
// would lead anywhere but one file directly inside its folder under the log's folder: a log
// must never make the join read or delete files elsewhere.
std::optional<QString> PartFilePath(const ExtractLogEntry &entry, const QString &logFolder,
                                    bool fromDir);

struct PartFile {
    QString path;
    quint32 dataWord = 0; // the row's data word
};

enum CheckPartsCode {
    PartsOk = 0,
    PartMissing = 1,   // "ファイルが見つからない"
    PartsNotSplit = 2, // "分割じゃない" (subject naming only)
    TooFewParts = 3,
    PartNotRegular = 4, // "通常のファイルではない": a FIFO, a device, a socket
};

// Checks the parts of one series in order, ending at the first failure. With subject naming,
// from the second part on, the file name must hold "img" (ignoring case) at the 1-based
// position (lower 16 bits + 2) or (upper 16 bits) of the data word. A part that is there but
// is no regular file (reading a FIFO waits for a writer, a device never ends) is refused.
int CheckParts(const QList<PartFile> &parts, bool subjectNaming, FileOps &ops);

// What PartJoiner tells of one series.
struct JoinOutcome {
    bool ok = false;
    QString message; // for the user when the join failed; empty on success
    // The flush that every series of one commit shares failed: each of them failed alike, so
    // one notice tells it.
    bool sharedFailure = false;
    // PartJoiner::add only: a part is a file that a series added before uses (a part or its
    // working file). Nothing was done; commit, then add the series again.
    bool waitsForCommit = false;
};

// The working file's name for a first part: its extension replaced by ".new" (or ".new"
// added); when that name is taken, ".1.new", ".2.new", ... Only a name that does not exist
// is ever used, so no file, a part included, can be overwritten by it.
QString JoinWorkingFileCandidate(const QString &firstPath, int attempt);

// Joins series of parts and makes their results durable together. add() joins the parts of one
// series, byte after byte, in order into a new working file beside the first part; nothing
// else changes yet. commit() flushes every working file added since the last commit to disk
// (once per file system, not once per file: a flush costs as much as thousands of small
// joins), renames each over its first part, flushes those renames, and only then deletes the
// other parts. So a series either ends joined or with every part as it was, and no part is
// deleted before its joined file and its name are on disk. Renames and deletions go through
// ops.
class PartJoiner {
public:
    explicit PartJoiner(FileOps &ops);
    ~PartJoiner(); // the series not committed are dropped: their working files are removed
    PartJoiner(const PartJoiner &) = delete;
    PartJoiner &operator=(const PartJoiner &) = delete;

    // Checks every part first: a part that cannot be opened, is not a regular file (reading a
    // FIFO waits for a writer, a device never ends), or is the same file as another part
    // (joined into itself, then deleted as a "part") fails the series before its working file
    // exists. When anything fails, the working file is removed and the parts stay. A part that
    // a series waiting for the commit uses is not touched (see JoinOutcome::waitsForCommit):
    // that commit could delete it, or the file joined into it.
    JoinOutcome add(const QStringList &paths);
    qsizetype pendingCount() const { return m_pending.size(); }
    qint64 pendingBytes() const { return m_pendingBytes; }
    // One result per series added (and not failed) since the last commit, in that order. A
    // failed series keeps its parts and leaves no working file. When a rename cannot be made
    // sure to be on disk, the joined file stands but the other parts of its series stay.
    QList<JoinOutcome> commit();

private:
    struct Pending {
        QStringList paths;
        QString working;
        quint64 device = 0;
    };
    struct SyncHandle {
        quint64 device = 0;
        int fd = -1; // a working file of this commit on that file system, open before its writes
        bool wholeFileSystem =
            false; // flushed by one syncfs(); else each file and folder by itself
    };
    void drop();

    FileOps &m_ops;
    QList<Pending> m_pending;
    QSet<QPair<quint64, quint64>> m_pendingFiles; // device and inode of every file they use
    QList<SyncHandle> m_handles;
    qint64 m_pendingBytes = 0;
    QByteArray m_buffer;
};

// Joins the parts of one series and commits it at once (see PartJoiner). A failed join carries
// the message for the user.
Result<void> JoinFiles(const QStringList &paths, FileOps &ops);

} // namespace velmora
