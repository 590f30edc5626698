#pragma once

#include "main/fileinfo.h"
#include "main/pathlist.h"

#include <QAbstractTableModel>
#include <QIcon>
#include <QSet>

#include <functional>
#include <vector>

namespace velmora {

// Where AddFiles reports while it works: the two status panels, and a chance for the window
// to repaint after each folder of a scan.
class AddFilesObserver {
public:
    virtual ~AddFilesObserver() = default;
    virtual void setPanel0(const QString &text) { (void)text; }
    virtual void setPanel1(const QString &text) { (void)text; }
    virtual void folderDone() {}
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

    explicit FileListModel(QObject *parent = nullptr);
    ~FileListModel() override;

    // QAbstractItemModel
    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role) override;

    // Lists files and scans folders (recursively with `recursive`), then sorts once.
    void AddFiles(const QStringList &paths, bool recursive, AddFilesObserver &observer);
    // The entry of a path, created (with a row) when not yet listed. With a stat record the
    // size and time come from it; otherwise from the disk.
    TFileInfo *Obtain(const QString &path, const struct FileStat *record = nullptr);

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
    void ScanFolder(const QString &base, const QString &relative, bool recursive,
                    AddFilesObserver &observer);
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
    QString m_lastRawExtension; // the extension (as written) of the last icon looked up
    int m_lastIconIndex = -1;
    QSet<QPair<quint64, quint64>> m_visitedFolders; // device/inode of folders scanned in a batch
};

} // namespace velmora
