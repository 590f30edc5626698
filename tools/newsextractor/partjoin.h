#pragma once

// The part files named by extract-log rows, the check that a series can be joined, and the
// join itself.

#include "platform/result.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <optional>

namespace velmora {

class FileOps;
struct ExtractLogEntry;

// Texts the user sees (report lines and notices).
inline QString messageFileNotFound() { return QString::fromUtf8("ファイルが見つからない"); }
inline QString messageNotSplit() { return QString::fromUtf8("分割じゃない"); }
inline QString messageNotRegularFile() { return QString::fromUtf8("通常のファイルではない"); }
inline QString messageDuplicatedPart() { return QString::fromUtf8("番号が重複している"); }
inline QString messageWorkingFileFailed() { return QString::fromUtf8("一時ファイルの作成に失敗しました"); }
inline QString messageJoinFailed() { return QString::fromUtf8("結合中にエラーが発生しました."); }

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
std::optional<QString> PartFilePath(const ExtractLogEntry &entry, const QString &logFolder, bool fromDir);

struct PartFile {
    QString path;
    quint32 dataWord = 0;  // the row's data word
};

enum CheckPartsCode {
    PartsOk = 0,
    PartMissing = 1,    // "ファイルが見つからない"
    PartsNotSplit = 2,  // "分割じゃない" (subject naming only)
    TooFewParts = 3,
    PartNotRegular = 4,  // "通常のファイルではない": a FIFO, a device, a socket
};

// Checks the parts of one series in order, ending at the first failure. With subject naming,
// from the second part on, the file name must hold "img" (ignoring case) at the 1-based
// position (lower 16 bits + 2) or (upper 16 bits) of the data word. A part that is there but
// is no regular file (reading a FIFO waits for a writer, a device never ends) is refused.
int CheckParts(const QList<PartFile> &parts, bool subjectNaming, FileOps &ops);

// The working file's name for a first part: its extension replaced by ".new" (or ".new"
// added); when that name is taken, ".1.new", ".2.new", ... Only a name that does not exist
// is ever used, so no file, a part included, can be overwritten by it.
QString JoinWorkingFileCandidate(const QString &firstPath, int attempt);

// Joins the parts, byte after byte, in order into a new working file beside the first part,
// flushes it to disk, renames it over the first part, and only then deletes the other parts.
// When anything fails before the rename, every part is left as it was and the working file
// is removed. A part that is not a regular file fails the join before anything is written. Renames
// and deletions go through ops. A failed join carries the message for the user.
Result<void> JoinFiles(const QStringList &paths, FileOps &ops);

}  // namespace velmora
