#include "tools/output/folderindex.h"

#include "platform/filename.h"
#include "platform/fileops.h"
#include "platform/textlines.h"

#include <QCollator>
#include <QCoreApplication>
#include <QSet>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <dirent.h>
#include <unistd.h>
#include <utility>

namespace velmora {

namespace {

using namespace Qt::StringLiterals;

struct Picture {
    QString name;
    qint64 size;
};

struct Listing {
    QStringList folders; // in the order the file system lists them
    QList<Picture> pictures;
};

using FolderId = std::pair<quint64, quint64>; // device, inode

bool isFile(FileOps &ops, const QString &path) {
    const FileStat st = ops.stat(path);
    return st.exists && !st.isDir;
}

Listing listFolder(const QString &folder) {
    Listing listing;
    // By the names' bytes: a picture named in CP932 is found (and then refused by the page's
    // code page with a message) instead of being linked under a name that does not exist.
    for (const FolderEntry &entry : readFolder(folder)) {
        if (entry.isDir) {
            if (!entry.name.startsWith(u'.'))
                listing.folders.append(entry.name);
        } else if (entry.isFile && isIndexPicture(entry.name)) {
            listing.pictures.append({entry.name, entry.size});
        }
    }
    return listing;
}

void sortByName(QList<Picture> &pictures) {
    QCollator collator; // the user's locale
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    // Folded first: in the C locale the collator compares code points and ignores the setting.
    std::vector<QCollatorSortKey> keys;
    keys.reserve(pictures.size());
    for (const Picture &picture : pictures)
        keys.push_back(collator.sortKey(picture.name.toCaseFolded()));
    std::vector<qsizetype> order(pictures.size());
    for (qsizetype i = 0; i < pictures.size(); ++i)
        order[i] = i;
    // Names equal but for case keep a fixed order, so a page does not change between runs.
    std::sort(order.begin(), order.end(), [&](qsizetype a, qsizetype b) {
        const int c = keys[a].compare(keys[b]);
        if (c != 0)
            return c < 0;
        return pictures.at(a).name < pictures.at(b).name;
    });
    QList<Picture> sorted;
    sorted.reserve(pictures.size());
    for (qsizetype i : order)
        sorted.append(std::move(pictures[i]));
    pictures = std::move(sorted);
}

// The folder's real path, links resolved (empty when it cannot be resolved).
QByteArray realPath(const QString &folder) {
    char *resolved = ::realpath(encodeFileName(folder).constData(), nullptr);
    if (!resolved)
        return QByteArray();
    QByteArray result(resolved);
    ::free(resolved);
    return result;
}

class Indexer {
public:
    Indexer(THTMLProperty &property, int codePage, FileOps &ops, ProgressSink *progress)
        : m_property(property), m_codePage(codePage), m_ops(ops), m_progress(progress) {}

    // subPage: a page in a folder below the chosen one, whose name the program makes up.
    Result<FolderPictures> run(const QString &page, QString folder, bool scanOnly,
                               bool subPage = false) {
        FolderPictures result;
        if (!folder.endsWith(u'/'))
            folder += u'/';
        Listing listing = listFolder(folder);
        sortByName(listing.pictures);
        if (!listing.pictures.isEmpty())
            result.firstPicture = folder + listing.pictures.first().name;
        result.count = listing.pictures.size();
        if (scanOnly)
            return result;

        if (m_root.isEmpty())
            m_root = realPath(folder);
        const FileStat self = m_ops.stat(folder);
        const FolderId id{self.device, self.inode};
        m_ancestors.insert(id);

        QStringList targets, previews, captions;
        for (const QString &name : std::as_const(listing.folders)) {
            const QString path = folder + name;
            const QString subIndex = path + u"/index.html"_s;
            QString target = path;
            FolderPictures sub;
            bool loop = false;
            if (m_property.LinkFile == 2) {
                const FileStat st = m_ops.stat(path);
                // A link back up is not entered again, and a link to a folder outside the
                // chosen tree is listed but never written into: its index.html is not ours.
                loop = m_ancestors.contains(FolderId{st.device, st.inode}) || !insideTree(path);
            }
            if (m_property.LinkFile == 2 && !loop) {
                Result<FolderPictures> written = run(subIndex, path, false, true);
                if (!written) {
                    m_ancestors.remove(id);
                    return written;
                }
                sub = std::move(written).value();
                target = subIndex;
            } else {
                // A link back to a folder above is shown but not entered again: its page is
                // (being) written further up.
                sub = run(QString(), path, true).valueOr({});
                if ((m_property.LinkFile == 1 || m_property.LinkFile == 2) &&
                    isFile(m_ops, subIndex))
                    target = subIndex;
            }
            targets.append(target);
            previews.append(sub.firstPicture);
            captions.append(name + u" ("_s + QString::number(sub.count) + u" files)"_s);
        }
        m_ancestors.remove(id);

        if (!listing.folders.isEmpty() && !listing.pictures.isEmpty()) {
            targets.append(QString());
            previews.append(QString());
            captions.append(QString());
        }
        for (const Picture &picture : std::as_const(listing.pictures)) {
            targets.append(folder + picture.name);
            previews.append(folder + picture.name);
            captions.append(picture.name + u" ("_s + QString::number(picture.size / 1024) +
                            u" KB)"_s);
        }
        m_property.Targets = std::move(targets);
        m_property.Previews = std::move(previews);
        m_property.Captions = std::move(captions);
        const Result<void> written =
            subPage ? writeSubPage(page)
                    : WriteImageListHTML(page, m_property, m_codePage, m_progress);
        if (!written)
            return written.failure();
        return result;
    }

private:
    // The user chose the top page in a save dialog that asked before replacing it; the pages
    // below are named by the program. Such a page replaces only a regular file of its own:
    // an "index.html" that is a link (to a file outside the tree, say) is reported and kept,
    // never written through.
    Result<void> writeSubPage(const QString &page) {
        const Result<QByteArray> bytes =
            buildImageListHTML(page, m_property, m_codePage, m_progress);
        if (!bytes)
            return bytes.failure();
        return writeRegularFileAtomically(page, *bytes);
    }

    bool insideTree(const QString &path) const {
        const QByteArray real = realPath(path);
        if (real.isEmpty() || m_root.isEmpty())
            return false;
        return real == m_root || m_root == "/" || real.startsWith(m_root + '/');
    }

    QByteArray m_root; // the chosen folder's real path
    THTMLProperty &m_property;
    int m_codePage;
    FileOps &m_ops;
    ProgressSink *m_progress;
    QSet<FolderId> m_ancestors;
};

} // namespace

bool isIndexPicture(const QString &fileName) {
    static const QString extensions[] = {u".jpg"_s, u".jpeg"_s, u".jpe"_s, u".gif"_s,
                                         u".png"_s, u".webp"_s, u".bmp"_s};
    for (const QString &extension : extensions) {
        if (fileName.endsWith(extension, Qt::CaseInsensitive))
            return true;
    }
    return false;
}

Result<FolderPictures> MakeFolderIndex(const QString &page, const QString &folder, bool scanOnly,
                                       THTMLProperty &property, int codePage, FileOps &ops,
                                       ProgressSink *progress) {
    // Opened once here only to learn why it cannot be, in the system's words.
    if (DIR *dir = ::opendir(encodeFileName(folder).constData())) {
        ::closedir(dir);
    } else {
        const int error = errno;
        return Failure(QCoreApplication::translate("FolderIndex", "フォルダを開けません: ") +
                       displayFileName(folder) + u": "_s + FileOps::errorText(error));
    }
    Indexer indexer(property, codePage, ops, progress);
    return indexer.run(page, folder, scanOnly);
}

} // namespace velmora
