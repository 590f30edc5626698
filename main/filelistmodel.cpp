#include "main/filelistmodel.h"

#include "main/folderscan.h"
#include "platform/filename.h"
#include "platform/fileops.h"

#include <QMimeDatabase>

#include <algorithm>

namespace velmora {

namespace {

std::function<QIcon(const QString &)> &fallbackProvider() {
    static std::function<QIcon(const QString &)> provider;
    return provider;
}

QString unknownText() {
    return FileListModel::tr("不明");
}

bool drawsSomething(const QIcon &icon) {
    return !icon.isNull() && !icon.pixmap(QSize(16, 16)).isNull();
}

QString withSlash(const QString &path) {
    return path.isEmpty() || path.endsWith(QLatin1Char('/')) ? path : path + QLatin1Char('/');
}

} // namespace

FileListModel::FileListModel(FileOps &ops, QObject *parent)
    : QAbstractTableModel(parent), m_ops(ops) {}
FileListModel::~FileListModel() = default;

void FileListModel::setFallbackIconProvider(std::function<QIcon(const QString &)> provider) {
    fallbackProvider() = std::move(provider);
}

int FileListModel::rowCount(const QModelIndex &parent) const {
    return parent.isValid() ? 0 : int(m_rows.size());
}
int FileListModel::columnCount(const QModelIndex &parent) const {
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant FileListModel::data(const QModelIndex &index, int role) const {
    if (!index.isValid() || index.row() >= int(m_rows.size()))
        return {};
    const TFileInfo *e = m_rows[size_t(index.row())];
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        switch (index.column()) {
        case ColName:
            // Names that are not UTF-8 are shown readably; the in-place edit starts from
            // the same text, and committing it unchanged renames nothing.
            return displayFileName(e->fileName());
        case ColSize:
            return e->Size < 0 ? unknownText() : QString::number(e->Size);
        case ColTime:
            return formatDosDateTime(e->Time);
        case ColFolder:
            return displayFileName(e->folder());
        }
        break;
    case Qt::DecorationRole:
        if (index.column() == ColName && e->IconIndex >= 0)
            return m_icons.at(e->IconIndex);
        break;
    case Qt::TextAlignmentRole:
        if (index.column() == ColSize)
            return int(Qt::AlignRight | Qt::AlignVCenter);
        break;
    case EntryRole:
        return QVariant::fromValue(static_cast<void *>(const_cast<TFileInfo *>(e)));
    }
    return {};
}

QVariant FileListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal)
        return {};
    if (role == Qt::DisplayRole) {
        static const char *const kTitles[] = {QT_TR_NOOP("ファイル名"), QT_TR_NOOP("サイズ"),
                                              QT_TR_NOOP("日時"), QT_TR_NOOP("フォルダ")};
        if (section >= 0 && section < ColumnCount)
            return tr(kTitles[section]);
    }
    if (role == Qt::TextAlignmentRole && section == ColSize)
        return int(Qt::AlignRight | Qt::AlignVCenter);
    return {};
}

Qt::ItemFlags FileListModel::flags(const QModelIndex &index) const {
    Qt::ItemFlags f = QAbstractTableModel::flags(index);
    if (index.isValid() && index.column() == ColName)
        f |= Qt::ItemIsEditable;
    return f;
}

bool FileListModel::setData(const QModelIndex &index, const QVariant &value, int role) {
    if (role != Qt::EditRole || !index.isValid() || index.column() != ColName)
        return false;
    // The rename itself (and its refusal) is the window's business.
    emit renameRequested(entryAt(index.row()), value.toString());
    return false;
}

TFileInfo *FileListModel::entryAt(int row) const {
    return row >= 0 && row < int(m_rows.size()) ? m_rows[size_t(row)] : nullptr;
}

int FileListModel::rowOf(const TFileInfo *entry) const {
    if (!entry || entry->Row < 0 || entry->Row >= int(m_rows.size()) ||
        m_rows[size_t(entry->Row)] != entry)
        return -1;
    return entry->Row;
}

void FileListModel::reindex(int from) {
    for (size_t i = size_t(from); i < m_rows.size(); ++i)
        m_rows[i]->Row = int(i);
}

TFileInfo *FileListModel::Obtain(const QString &path, const FileStat *record) {
    bool created = false;
    TFileInfo *entry = m_paths.obtain(path, &created);
    if (!created)
        return entry; // listed already: not refreshed
    if (record && record->exists) {
        entry->Size = record->size;
        entry->Time = dosDateTimeFromMs(record->mtimeMs);
    } else {
        entry->ReadFromDisk(ops());
    }
    appendRow(entry);
    return entry;
}

TFileInfo *FileListModel::adopt(std::shared_ptr<TFileInfo> made) {
    bool created = false;
    TFileInfo *entry = m_paths.adopt(std::move(made), &created);
    if (created)
        appendRow(entry);
    return entry; // listed already: not refreshed
}

void FileListModel::appendRow(TFileInfo *entry) {
    if (m_inBatch) {
        m_pending.push_back(entry);
        return;
    }
    const int row = int(m_rows.size());
    beginInsertRows({}, row, row);
    m_rows.push_back(entry);
    entry->Row = row;
    endInsertRows();
}

FileOps &FileListModel::ops() const {
    return m_ops;
}

void FileListModel::SetIcon(TFileInfo *entry) {
    // Files of a folder mostly share one extension: try the last one before hashing.
    const QStringView path(entry->FullPath);
    const qsizetype slash = path.lastIndexOf(u'/');
    const qsizetype dot = path.lastIndexOf(u'.');
    const QStringView rawExt = dot > slash ? path.mid(dot) : QStringView();
    if (m_lastIconValid && rawExt == m_lastRawExtension) {
        entry->IconIndex = m_lastIconIndex;
        return;
    }
    const QString ext = rawExt.toString().toLower();
    auto it = m_iconCache.constFind(ext);
    if (it == m_iconCache.cend()) {
        // Only icons found are kept: a type without one is asked again with its next file,
        // since a miss may be that file's own (a name the platform cannot reach). Where the
        // type alone was asked, its miss holds for the batch, not once per file.
        if (m_noIconInBatch.contains(ext))
            return;
        static const QMimeDatabase mimes;
        // The type by the name as the user reads it: bytes that are not UTF-8 are escapes in
        // the path, and the extension decides anyway.
        const QMimeType type = mimes.mimeTypeForFile(displayFileName(entry->fileName()),
                                                     QMimeDatabase::MatchExtension);
        QIcon icon = QIcon::fromTheme(type.iconName(), QIcon::fromTheme(type.genericIconName()));
        if (!drawsSomething(icon)) {
            if (fallbackProvider())
                icon = fallbackProvider()(entry->FullPath); // this file's icon
            else if (m_inBatch)
                m_noIconInBatch.insert(ext);
        }
        // A platform's file icon can be a valid icon that draws nothing for a file the platform
        // cannot reach: that is a miss too.
        if (!drawsSomething(icon))
            return;
        m_icons.append(icon);
        it = m_iconCache.insert(ext, int(m_icons.size()) - 1);
    }
    entry->IconIndex = *it;
    m_lastRawExtension = rawExt.toString();
    m_lastIconIndex = *it;
    m_lastIconValid = true;
}

void FileListModel::AddFiles(const QStringList &paths, bool recursive, AddFilesObserver &observer) {
    if (paths.isEmpty())
        return;
    m_inBatch = true;
    m_visitedFolders.clear();
    m_noIconInBatch.clear();
    observer.setPanel1(tr("ファイルリストを更新中..."));
    for (qsizetype i = 0; i < paths.size(); ++i) {
        const QString &path = paths.at(i);
        const FileStat st = ops().stat(path);
        if (st.exists && st.isDir) {
            // Stopped (the window is closing): the paths not reached yet are left out.
            if (!ScanFolder(path, recursive, observer))
                break;
        } else {
            // The stat just taken serves as the entry's record: no second look at the disk.
            SetIcon(Obtain(path, st.exists ? &st : nullptr));
            if (i % 100 == 0)
                showCount(observer, true);
        }
    }
    observer.setPanel1(QString());
    m_inBatch = false;
    flushPending();
    // The count is written only now and then while files come in: the last one must hold
    // every file, in the form last used.
    showCount(observer, m_countWithUnit);
    // Sorted once per batch, not per insertion.
    resort();
}

void FileListModel::showCount(AddFilesObserver &observer, bool withUnit) {
    m_countWithUnit = withUnit;
    const QString count = QString::number(m_paths.count());
    observer.setPanel0(withUnit ? count + QStringLiteral(" file(s)") : count);
}

void FileListModel::flushPending() {
    if (m_pending.empty())
        return;
    const int first = int(m_rows.size());
    beginInsertRows({}, first, first + int(m_pending.size()) - 1);
    m_rows.insert(m_rows.end(), m_pending.begin(), m_pending.end());
    m_pending.clear();
    reindex(first);
    endInsertRows();
}

bool FileListModel::ScanFolder(const QString &folder, bool recursive, AddFilesObserver &observer) {
    FolderScan scan(ops(), recursive, m_sortType,
                    m_scanThreads < 0 ? FolderScan::defaultThreads() : m_scanThreads);
    return takeFolder(scan, scan.start(withSlash(folder)), recursive, observer);
    // The pool is stopped and joined here, also when the observer stopped the scan.
}

// Takes the folders in the order of a scan on one thread: a folder's own files, then each
// sub-folder's in the order found, while the pool reads ahead.
bool FileListModel::takeFolder(FolderScan &scan, ScannedFolder *folder, bool recursive,
                               AddFilesObserver &observer) {
    using State = ScannedFolder::State;
    observer.setPanel1(tr("フォルダを検索中 : ") + displayFileName(folder->path));
    // A folder reached twice (through a symbolic link loop) is scanned once: the first time
    // in this order.
    auto fresh = [this](const ScannedFolder &f) {
        if (!f.identified)
            return true;
        const QPair<quint64, quint64> key{f.device, f.inode};
        if (m_visitedFolders.contains(key))
            return false;
        m_visitedFolders.insert(key);
        return true;
    };
    bool take = false;
    if (!folder->byCaller) {
        while (!scan.waitFor(folder, std::chrono::milliseconds(20))) {
            observer.waiting();
            if (observer.stopRequested())
                return false;
        }
    }
    if (folder->byCaller || folder->state == State::Left) {
        scan.readHere(folder, fresh);
        take = folder->state == State::Read;
    } else if (folder->state == State::Read) {
        take = fresh(*folder);
    }
    if (take) {
        for (std::shared_ptr<TFileInfo> &file : folder->files)
            SetIcon(adopt(std::move(file)));
        std::vector<std::shared_ptr<TFileInfo>>().swap(folder->files);
        if (recursive) {
            for (ScannedFolder *sub : folder->subFolders)
                if (!takeFolder(scan, sub, recursive, observer))
                    return false;
        }
    }
    observer.setPanel1(QString());
    showCount(observer, false);
    observer.folderDone();
    return !observer.stopRequested();
}

void FileListModel::UpdateItem(TFileInfo *entry) {
    const int row = rowOf(entry);
    if (row >= 0)
        emit dataChanged(index(row, 0), index(row, ColumnCount - 1));
}

void FileListModel::SetPath(TFileInfo *entry, const QString &newPath) {
    if (!entry || newPath == entry->FullPath)
        return;
    if (TFileInfo *other = m_paths.find(newPath); other && other != entry)
        destroyEntry(other); // the renamed entry takes the path over
    m_paths.rekey(entry->FullPath, newPath);
    entry->FullPath = newPath;
    entry->clearKeys();
    UpdateItem(entry);
}

void FileListModel::destroyEntries(const QList<TFileInfo *> &entries) {
    if (entries.isEmpty())
        return;
    std::vector<int> rows;
    rows.reserve(size_t(entries.size()));
    QSet<TFileInfo *> seen;
    for (TFileInfo *e : entries) {
        if (seen.contains(e))
            continue;
        seen.insert(e);
        if (const int row = rowOf(e); row >= 0) {
            rows.push_back(row);
        } else if (auto it = std::find(m_pending.begin(), m_pending.end(), e);
                   it != m_pending.end()) {
            // Created in a running batch: no row yet.
            m_pending.erase(it);
            const QString path = e->FullPath; // the entry dies with its key
            m_paths.remove(path);
        }
    }
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());

    // Count the runs of neighbouring rows: a few runs are removed one by one (views keep
    // their state); many scattered rows are compacted in one pass and the view reset, since
    // row-by-row removal would be quadratic in the list's size.
    size_t runs = 0;
    for (size_t i = 0; i < rows.size(); ++i)
        if (i == 0 || rows[i] != rows[i - 1] + 1)
            ++runs;
    auto forget = [this](TFileInfo *e) {
        e->Row = -1;
        const QString path = e->FullPath;
        m_paths.remove(path); // frees the entry
    };
    if (runs <= 32) {
        for (size_t end = rows.size(); end > 0;) {
            size_t begin = end - 1;
            while (begin > 0 && rows[begin - 1] == rows[begin] - 1)
                --begin;
            const int first = rows[begin], last = rows[end - 1];
            beginRemoveRows({}, first, last);
            std::vector<TFileInfo *> gone(m_rows.begin() + first, m_rows.begin() + last + 1);
            m_rows.erase(m_rows.begin() + first, m_rows.begin() + last + 1);
            reindex(first);
            endRemoveRows();
            for (TFileInfo *e : gone)
                forget(e);
            end = begin;
        }
    } else {
        beginResetModel();
        std::vector<TFileInfo *> kept;
        kept.reserve(m_rows.size() - rows.size());
        size_t next = 0;
        std::vector<TFileInfo *> gone;
        for (size_t i = 0; i < m_rows.size(); ++i) {
            if (next < rows.size() && rows[next] == int(i)) {
                gone.push_back(m_rows[i]);
                ++next;
            } else {
                kept.push_back(m_rows[i]);
            }
        }
        m_rows.swap(kept);
        reindex();
        for (TFileInfo *e : gone)
            forget(e);
        endResetModel();
    }
}

void FileListModel::sortBy(int type) {
    if (type == m_sortType)
        return;
    m_sortType = type;
    if (m_rows.size() < 2 || type < 0 || type > 3)
        return;
    if (type == 3) {
        // Thousands of files share a folder: collate each folder once.
        // (The keys are made here, on this thread, before any parallel step.)
        QHash<QString, QCollatorSortKey> keys;
        for (const TFileInfo *e : m_rows) {
            if (e->hasFolderKey())
                continue;
            const QString folder = e->folder();
            auto it = keys.constFind(folder);
            if (it == keys.cend())
                it = keys.insert(folder, e->folderKey());
            else
                e->setFolderKey(*it);
        }
    }
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    const QModelIndexList before = persistentIndexList();
    std::vector<TFileInfo *> persistentEntries;
    persistentEntries.reserve(size_t(before.size()));
    for (const QModelIndex &i : before)
        persistentEntries.push_back(entryAt(i.row()));
    sortEntries(m_rows, type);
    reindex();
    QModelIndexList after;
    after.reserve(before.size());
    for (qsizetype i = 0; i < before.size(); ++i)
        after << index(persistentEntries[size_t(i)]->Row, before.at(i).column());
    changePersistentIndexList(before, after);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

} // namespace velmora
