#pragma once

#include <QByteArray>
#include <QCollatorSortKey>
#include <QDateTime>
#include <QString>

#include <optional>
#include <vector>

namespace velmora {

class FileOps;

// One listed file. Made only by FileListModel::Obtain; the model (through its PathList)
// owns it until it is destroyed.
class TFileInfo {
public:
    explicit TFileInfo(const QString &path) : FullPath(path) {}

    qint32 Time = -1; // last-write time as a packed DOS date/time (local), -1 when unknown
    qint64 Size = -1; // bytes, -1 when unknown (64-bit: files of 2 GiB and more are common)
    QString FullPath;
    int IconIndex = -1; // index into the model's icon cache, -1: no icon
    int Row = -1;       // its row in the list, kept by the model; -1 while not shown

    QString fileName() const; // after the last "/"
    QString folder() const;   // up to and including the last "/"

    // Re-reads size and time through ops (unknown when the path does not exist).
    void ReadFromDisk(FileOps &ops);

    // Negative, 0 or positive by the sort type: 0 name, 1 size, 2 date, 3 folder (names and
    // folders by the locale's collation without regard to case). Unknown values (-1) first.
    static int Compare(const TFileInfo *a, const TFileInfo *b, int sortType);

    // Sort keys, made when first needed and dropped when the path changes.
    const QCollatorSortKey &nameKey() const;
    const QCollatorSortKey &folderKey() const;
    void setFolderKey(const QCollatorSortKey &key) const { m_folderKey.emplace(key); }
    bool hasFolderKey() const { return m_folderKey.has_value(); }
    void clearKeys() {
        m_nameKey.reset();
        m_folderKey.reset();
    }

private:
    mutable std::optional<QCollatorSortKey> m_nameKey;
    mutable std::optional<QCollatorSortKey> m_folderKey;
};

// Makes the sort keys a sort by that type needs, on several threads for large lists (each
// entry is touched by one thread only).
void prepareSortKeys(const std::vector<TFileInfo *> &entries, int sortType);
// Sorts entries ascending by TFileInfo::Compare, stable (equal keys keep their order), on
// several threads for large lists. Other sort types leave the order as it is.
void sortEntries(std::vector<TFileInfo *> &entries, int sortType);

// Packed DOS date/time (bits 31-25 years since 1980, 24-21 month, 20-16 day, 15-11 hours,
// 10-5 minutes, 4-0 seconds / 2) from and to local time; -1 for what it cannot hold.
qint32 toDosDateTime(const QDateTime &local);
// The same from a file-system time in milliseconds since the epoch (fast path for scans).
qint32 dosDateTimeFromMs(qint64 msSinceEpoch);
QDateTime fromDosDateTime(qint32 packed);

// The "日時" column text: the locale's short date, then its long time unless exactly midnight.
QString formatDosDateTime(qint32 packed);

// The name part and the folder part (with its final "/") of a path.
QString fileNameOfPath(const QString &path);
QString folderOfPath(const QString &path);

} // namespace velmora
