/*
 * Recreates a folder tree's structure under another root, without its files. collect walks the
 * source depth-first but appends all of a folder's visible sub-folders before descending into any
 * of them, so every parent precedes its children. copyFolderTree then creates each folder in that
 * order through FileOps, reports through two optional callbacks, and counts the failures. Loops
 * are cut with a set holding the device and inode of each folder on the current path.
 */
#include "tools/output/copytree.h"

#include "platform/filename.h"

#include <QCoreApplication>
#include <QSet>

#include <utility>

namespace velmora {

using namespace Qt::StringLiterals;

namespace {

using FolderId = std::pair<quint64, quint64>;

// ancestors holds only the chain from the root to here: an id is inserted on entry and removed on
// exit. A folder reached through two separate links is therefore entered both times; only a loop
// back up is cut.
void collect(FileOps &ops, const QString &root, QString prefix, QStringList &folders,
             QSet<FolderId> &ancestors) {
    if (!prefix.isEmpty() && !prefix.endsWith(u'/'))
        prefix += u'/';
    const QString here = root + prefix;
    const FileStat self = ops.stat(here);
    const FolderId id{self.device, self.inode};
    ancestors.insert(id);
    QStringList names;
    // By the names' bytes: a folder named in CP932 is copied under its own name.
    for (const FolderEntry &entry : readFolder(here)) {
        const QString &name = entry.name;
        if (name.startsWith(u'.') || !entry.isDir)
            continue;
        // Listed even when it later proves to be a loop and is not entered.
        folders.append(prefix + name);
        names.append(name);
    }
    // Names are gathered before recursing, so this whole level is appended ahead of any deeper
    // one.
    for (const QString &name : std::as_const(names)) {
        const FileStat sub = ops.stat(here + name);
        if (ancestors.contains(FolderId{sub.device, sub.inode}))
            continue; // a link back up: entering it would never end
        collect(ops, root, prefix + name, folders, ancestors);
    }
    ancestors.remove(id);
}

QString withSlash(QString path) {
    if (!path.endsWith(u'/'))
        path += u'/';
    return path;
}

} // namespace

void CollectFolders(FileOps &ops, const QString &root, const QString &prefix,
                    QStringList &folders) {
    QSet<FolderId> ancestors;
    // The trailing slash lets root and prefix be joined directly.
    collect(ops, withSlash(root), prefix, folders, ancestors);
}

QString copyTreeLine(const QString &relative, int error) {
    if (error == 0)
        return displayFileName(relative) + QCoreApplication::translate("CopyTree", " :作成");
    return displayFileName(relative) + QCoreApplication::translate("CopyTree", " :失敗 (") +
           FileOps::errorText(error) + u')';
}

QString copyTreeFinishedMessage(int failed) {
    if (failed == 0)
        return QCoreApplication::translate("CopyTree", "終了しました.");
    return QCoreApplication::translate("CopyTree",
                                       "終了しました. %1 個のフォルダを作成できませんでした.")
        .arg(failed);
}

bool copyTreeCanStart(const QString &source, const QString &dest) {
    // A plain text comparison: "a" and "a/" count as different.
    return !source.isEmpty() && !dest.isEmpty() && source != dest;
}

int copyFolderTree(const QString &source, const QString &dest, FileOps &ops,
                   const std::function<void(const QString &)> &started,
                   const std::function<void(const QString &, int error)> &finished) {
    const QString sourceRoot = withSlash(source);
    const QString destRoot = withSlash(dest);
    QStringList folders;
    // An empty prefix makes each relative path start at the source's direct sub-folders.
    CollectFolders(ops, sourceRoot, QString(), folders);
    int failed = 0;
    for (const QString &relative : std::as_const(folders)) {
        // Either callback may be empty and is then skipped.
        if (started)
            started(relative);
        // Each folder is attempted whatever happened to those before it.
        const int error = ops.makeDir(destRoot + relative).errorCode();
        if (error != 0)
            ++failed;
        if (finished)
            finished(relative, error);
    }
    return failed;
}

} // namespace velmora
