#pragma once

#include "main/fileinfo.h"
#include "main/pathlist.h"

#include <QAbstractTableModel>
#include <QIcon>
#include <QSet>

#include <functional>
#include <memory>
#include <vector>

namespace velmora {

class FileOps;

// Where AddFiles reports while it works: the two status panels, and a chance for the window
// to repaint after each folder of a scan.
class AddFilesObserver {
public:
    virtual ~AddFilesObserver() = default;
    virtual void setPanel0(const QString &text) { (void)text; }
    virtual void setPanel1(const QString &text) { (void)text; }
    virtual void folderDone() {}
    // Called now and then while the scan waits for a folder still being read.
    virtual void waiting() {}
    // Asked after each folder: true ends the batch there. What was listed so far stays, with
    // its rows, and is sorted as usual.
    virtual bool stopRequested() { return false; }
};

// The file list: one row per listed file, in display order, over the PathList that owns the
// entries. Kept free of widgets so every rule can be tested without a window, and built to
// stay fast with 100,000 rows (rows are added and removed in batches, sorting uses cached
// collation keys).
class FileListModel final : public QAbstractTableModel {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(FileListModel)

public:
    enum Column { ColName, ColSize, ColTime, ColFolder, ColumnCount };
    static constexpr int EntryRole = Qt::UserRole + 1;

    // Scans and file facts go through `ops`, which must stay valid while the model lives.
    explicit FileListModel(FileOps &ops, QObject *parent = nullptr);
    ~FileListModel() override;

    // QAbstractItemModel
    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role) override;

    // Lists files and scans folders (recursively with `recursive`), then sorts once. Folders
    // are read on a small pool of threads; the list gets their files in the same order as
    // one thread reading one folder after the other would give.
    void AddFiles(const QStringList &paths, bool recursive, AddFilesObserver &observer);
    // The entry of a path, created (with a row) when not yet listed. With a stat record the
    // size and time come from it; otherwise from the disk.
    TFileInfo *Obtain(const QString &path, const struct FileStat *record = nullptr);

    // Threads that read folders: -1 (the default) for the machine's share, 0 to read every
    // folder on the calling thread.
    void setScanThreads(int threads) { m_scanThreads = threads; }

    TFileInfo *entryAt(int row) const;
    int rowOf(const TFileInfo *entry) const; // -1 when not listed
    TFileInfo *find(const QString &path) const { return m_paths.find(path); }
    const PathList &pathList() const { return m_paths; }

    // Renames an entry's path (see SetPath); the row stays where it is until the next sort.
    void SetPath(TFileInfo *entry, const QString &newPath);
    // Removes entries with their rows and paths. Cheap for any number of rows.
    void destroyEntries(const QList<TFileInfo *> &entries);
    void destroyEntry(TFileInfo *entry) { destroyEntries({entry}); }
    // Re-reads an entry's row texts after its fields changed.
    void UpdateItem(TFileInfo *entry);

    int sortType() const { return m_sortType; }
    // Sorts the rows by the type (ascending; unknown values first) and keeps it for later batches.
    void sortBy(int type);
    // Sorts again by the current type (after paths changed).
    void resort() {
        const int type = m_sortType;
        m_sortType = -1;
        sortBy(type);
    }

    // The icon of a path when no theme icon is found for its type (the window sets one).
    static void setFallbackIconProvider(std::function<QIcon(const QString &path)> provider);
    int iconCount() const { return int(m_icons.size()); }

signals:
    // An in-place edit of a name asks the window to rename the file.
    void renameRequested(TFileInfo *entry, const QString &newName);

private:
    // Scans a folder (and its sub-folders when recursive); false when the observer stopped it.
    bool ScanFolder(const QString &folder, bool recursive, AddFilesObserver &observer);
    bool takeFolder(class FolderScan &scan, struct ScannedFolder *folder, bool recursive,
                    AddFilesObserver &observer);
    // Lists an entry made by a scan, unless its path is listed already (then that entry).
    TFileInfo *adopt(std::shared_ptr<TFileInfo> made);
    void appendRow(TFileInfo *entry);
    FileOps &ops() const;
    void SetIcon(TFileInfo *entry);
    void flushPending();
    // The number of listed files in status panel 0: with " file(s)" after it, or alone.
    void showCount(AddFilesObserver &observer, bool withUnit);
    void reindex(int from = 0);

    PathList m_paths;
    std::vector<TFileInfo *> m_rows;    // display order
    std::vector<TFileInfo *> m_pending; // created during a batch, shown when it ends
    bool m_inBatch = false;
    bool m_countWithUnit = true; // the form the count was last shown in
    int m_sortType = 0;
    QHash<QString, int> m_iconCache; // lower-case extension -> index in m_icons
    QList<QIcon> m_icons;
    QString m_lastRawExtension; // the extension (as written) of the last icon found
    int m_lastIconIndex = -1;
    bool m_lastIconValid = false;
    // Lower-case extensions whose type has no icon, asked once a batch (only where no file's
    // own icon can be asked for)
    QSet<QString> m_noIconInBatch;
    QSet<QPair<quint64, quint64>> m_visitedFolders; // device/inode of folders scanned in a batch
    FileOps &m_ops;
    int m_scanThreads = -1;
};

} // namespace velmora
