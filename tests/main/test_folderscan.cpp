// The folder scan reads folders on several threads; what the list gets must be exactly what a
// scan on one thread, one folder after the other, gives: the same files in the same order with
// the same sizes and times, the same status texts, on a tree with every kind of awkward entry.
#include "main/filelistmodel.h"
#include "main/folderscan.h"
#include "platform/filename.h"
#include "platform/fileops.h"
#include "tests/support/testsupport.h"

#include <QAbstractItemModelTester>
#include <QDir>
#include <QSet>
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace velmora;

namespace {

// The real file system, except that the folders named in `refuse` cannot be opened (for
// whoever runs the test, root included). Called from the scan's threads at once.
class RefusingFolders final : public FileOps {
public:
    QSet<QString> refuse;
    std::atomic<int> refused{0};

    Result<int> openFolder(const Path &path) override {
        if (refuse.contains(path.text())) {
            ++refused;
            return failure(EACCES);
        }
        return FileOps::openFolder(path);
    }
};

struct Row {
    QByteArray path;
    qint64 size;
    qint32 time;
    bool operator==(const Row &o) const {
        return path == o.path && size == o.size && time == o.time;
    }
};

void PrintTo(const Row &row, std::ostream *os) {
    *os << row.path.toStdString() << " " << row.size << " " << row.time;
}

QString withSlash(const QString &path) {
    return path.endsWith(QLatin1Char('/')) ? path : path + QLatin1Char('/');
}

// The scan as one thread does it, folder after folder: the folder's own entries in the order
// the file system gives them (links followed; "." and ".." skipped; hidden files listed),
// then each sub-folder not starting with "." in the order found; a folder reached again
// (same device and inode) is not read twice; a path already listed is not listed again.
class ReferenceScan {
public:
    ReferenceScan(FileOps &ops, bool recursive) : m_ops(ops), m_recursive(recursive) {}

    std::vector<Row> add(const QStringList &paths) {
        for (const QString &path : paths) {
            const FileStat st = FileOps::system().stat(path);
            if (st.exists && st.isDir)
                scan(withSlash(path));
            else
                list(path, st);
        }
        return m_rows;
    }

private:
    void list(const QString &path, const FileStat &st) {
        if (m_listed.contains(path))
            return;
        m_listed.insert(path);
        const bool known = st.exists && !st.isDir;
        m_rows.push_back({encodeFileName(path), known ? st.size : -1,
                          known ? dosDateTimeFromMs(st.mtimeMs) : -1});
    }

    void scan(const QString &folder) {
        QStringList subFolders;
        const Result<int> opened = m_ops.openFolder(folder);
        if (opened) {
            const int fd = *opened;
            DIR *dir = ::fdopendir(fd);
            struct ::stat self {};
            bool fresh = true;
            if (::fstat(fd, &self) == 0) {
                const QPair<quint64, quint64> key{quint64(self.st_dev), quint64(self.st_ino)};
                fresh = !m_visited.contains(key);
                m_visited.insert(key);
            }
            while (fresh) {
                const dirent *d = ::readdir(dir);
                if (!d)
                    break;
                const char *name = d->d_name;
                if (!std::strcmp(name, ".") || !std::strcmp(name, ".."))
                    continue;
                struct ::stat st {};
                const bool known = ::fstatat(fd, name, &st, 0) == 0;
                const QString qname = decodeFileName(name, qsizetype(std::strlen(name)));
                if (known && S_ISDIR(st.st_mode)) {
                    if (name[0] != '.')
                        subFolders << qname;
                    continue;
                }
                list(folder + qname, FileOps::system().stat(folder + qname));
            }
            ::closedir(dir);
        }
        if (m_recursive)
            for (const QString &sub : std::as_const(subFolders))
                scan(folder + sub + QLatin1Char('/'));
    }

    FileOps &m_ops;
    bool m_recursive;
    QSet<QPair<quint64, quint64>> m_visited;
    QSet<QString> m_listed;
    std::vector<Row> m_rows;
};

// Every call the window would see, in order (the waits left out: how often the scan waits
// depends on the threads).
class Recorder : public AddFilesObserver {
public:
    QStringList calls;
    int folders = 0;
    void setPanel0(const QString &t) override { calls << QStringLiteral("0:") + t; }
    void setPanel1(const QString &t) override { calls << QStringLiteral("1:") + t; }
    void folderDone() override {
        calls << QStringLiteral("done");
        ++folders;
    }
};

// Asks to stop after a given number of folders.
class StopAfter final : public Recorder {
public:
    explicit StopAfter(int limit) : m_limit(limit) {}
    bool stopRequested() override { return folders >= m_limit; }

private:
    int m_limit;
};

std::vector<Row> rowsOf(const FileListModel &model) {
    std::vector<Row> rows;
    for (int r = 0; r < model.rowCount(); ++r) {
        const TFileInfo *e = model.entryAt(r);
        rows.push_back({encodeFileName(e->FullPath), e->Size, e->Time});
    }
    return rows;
}

void symlinkTo(const QByteArray &target, const QString &link) {
    ASSERT_EQ(::symlink(target.constData(), encodeFileName(link).constData()), 0) << target.data();
}

// A tree with what a real collection holds and a scan can trip over.
class TrickyTree {
public:
    test::RawTempDir dir;
    QString top;

    TrickyTree() {
        top = dir.path() + QStringLiteral("/top");
        file(QStringLiteral("a.jpg"), 3);
        file(QStringLiteral(".hidden.jpg"), 1);
        file(QStringLiteral("notes.txt"), 10);
        for (int i = 0; i < 40; ++i) // a wide folder among narrow ones
            file(QStringLiteral("wide/%1.png").arg(i, 3, 10, QLatin1Char('0')), i);
        for (int d = 0; d < 6; ++d)
            for (int i = 0; i < 3; ++i)
                file(QStringLiteral("deep/l1/l2/l3/l4/n%1/f%2.jpg").arg(d).arg(i), d + i);
        mkdir(QStringLiteral("empty"));
        mkdir(QStringLiteral("deep/empty/inner"));
        file(QStringLiteral(".git/skipped.jpg"), 1);
        file(QString::fromUtf8("表/inner.jpg"), 4);
        file(QString::fromUtf8("ソ/deep/leaf.jpg"), 5);
        file(QStringLiteral("locked/kept-out.jpg"), 6);
        file(QStringLiteral("locked/sub/also-out.jpg"), 6);
        // Names that are not UTF-8 (CP932 and neither).
        const QString raw = test::makeRawFolder(top, QByteArray("\x83\x5c\x83\x74\x83\x67"));
        test::writeRawFile(raw, QByteArray("\x95\x5c\x8e\x86.jpg"), "12");
        test::writeRawFile(raw, QByteArray("\x80\xff\x81.jpg"), "123");
        test::writeRawFile(top, QByteArray("\x82\x60.jpg"), "1234");
        // Links: a loop back up, a second way into a folder (met before the folder itself or
        // after it, by the order the file system lists them), a link to a file, a dangling one.
        symlinkTo("..", top + QStringLiteral("/deep/l1/up"));
        symlinkTo("../wide", top + QStringLiteral("/deep/wide-again"));
        symlinkTo("deep/l1/l2", top + QStringLiteral("/l2-again"));
        symlinkTo("a.jpg", top + QStringLiteral("/a-link.jpg"));
        symlinkTo("nowhere.jpg", top + QStringLiteral("/dangling.jpg"));
        ::mkfifo(encodeFileName(top + QStringLiteral("/pipe")).constData(), 0600);
    }

    QString path(const QString &relative) const { return top + QLatin1Char('/') + relative; }

private:
    void file(const QString &relative, int size) {
        test::writeFile(path(relative), QByteArray(size, 'x'));
    }
    void mkdir(const QString &relative) { QDir().mkpath(path(relative)); }
};

struct ScanCase {
    const char *what;
    int threads;
    bool recursive;
    bool lockFolder; // "locked/" cannot be opened
    bool twoPaths;   // a sub-folder and a file, then the top, in one batch
};

class ScanEqualsOneThread : public ::testing::TestWithParam<ScanCase> {};

} // namespace

TEST_P(ScanEqualsOneThread, SameFilesSameOrderSameTexts) {
    const ScanCase &c = GetParam();
    TrickyTree tree;
    RefusingFolders ops;
    if (c.lockFolder)
        ops.refuse << tree.path(QStringLiteral("locked/"));
    QStringList paths;
    if (c.twoPaths)
        paths << tree.path(QStringLiteral("deep")) << tree.path(QStringLiteral("a.jpg"));
    paths << tree.top;

    const std::vector<Row> expected = ReferenceScan(ops, c.recursive).add(paths);
    ASSERT_GT(expected.size(), 5u);

    auto scan = [&](int threads, Recorder &observer) {
        FileListModel model{ops};
        QAbstractItemModelTester tester(&model,
                                        QAbstractItemModelTester::FailureReportingMode::Fatal);
        model.setScanThreads(threads);
        model.sortBy(4); // an order that sorts nothing: the rows stay in the scan's order
        model.AddFiles(paths, c.recursive, observer);
        EXPECT_EQ(model.pathList().count(), model.rowCount());
        return rowsOf(model);
    };
    Recorder oneThread;
    EXPECT_EQ(scan(0, oneThread), expected);
    // A few rounds: which thread reaches a folder first (by a link or its own path) varies.
    for (int round = 0; round < 4; ++round) {
        Recorder pool;
        EXPECT_EQ(scan(c.threads, pool), expected);
        EXPECT_EQ(pool.calls, oneThread.calls); // the same status texts, the count going up
    }
    if (c.lockFolder && c.recursive) {
        EXPECT_GT(ops.refused.load(), 0);
    }

    // What the list shows of them: the links followed, the loop entered once, the dangling
    // link and the locked folder's files as they should be.
    QSet<QByteArray> listed;
    for (const Row &row : expected)
        listed.insert(row.path);
    auto has = [&](const QString &relative) {
        return listed.contains(encodeFileName(tree.path(relative)));
    };
    EXPECT_TRUE(has(QStringLiteral(".hidden.jpg")));
    EXPECT_TRUE(has(QStringLiteral("pipe")));
    EXPECT_TRUE(has(QStringLiteral("dangling.jpg")));
    EXPECT_FALSE(has(QStringLiteral(".git/skipped.jpg")));
    EXPECT_EQ(has(QString::fromUtf8("ソ/deep/leaf.jpg")), c.recursive);
    EXPECT_EQ(has(QStringLiteral("locked/kept-out.jpg")), c.recursive && !c.lockFolder);
    EXPECT_EQ(has(QStringLiteral("locked/sub/also-out.jpg")), c.recursive && !c.lockFolder);
}

INSTANTIATE_TEST_SUITE_P(Trees, ScanEqualsOneThread,
                         ::testing::Values(ScanCase{"oneWorker", 1, true, false, false},
                                           ScanCase{"twoWorkers", 2, true, false, false},
                                           ScanCase{"eightWorkers", 8, true, false, false},
                                           ScanCase{"lockedFolder", 4, true, true, false},
                                           ScanCase{"notRecursive", 4, false, true, false},
                                           ScanCase{"twoPathsInOneBatch", 4, true, false, true},
                                           ScanCase{"twoPathsNotRecursive", 4, false, false, true}),
                         [](const ::testing::TestParamInfo<ScanCase> &paramInfo) {
                             return std::string(paramInfo.param.what);
                         });

// Stopped after a few folders, the list holds the files of exactly the folders taken so far,
// each with its row, and nothing of the rest; the scan's threads are gone when AddFiles returns.
TEST(FolderScanStop, StoppedScanLeavesAConsistentList) {
    TrickyTree tree;
    RefusingFolders ops;
    const std::vector<Row> all = ReferenceScan(ops, true).add({tree.top});
    for (const int after : {1, 2, 5, 9}) {
        SCOPED_TRACE(after);
        FileListModel model{ops};
        QAbstractItemModelTester tester(&model,
                                        QAbstractItemModelTester::FailureReportingMode::Fatal);
        model.setScanThreads(4);
        model.sortBy(4);
        StopAfter observer(after);
        model.AddFiles({tree.top, tree.path(QStringLiteral("a.jpg"))}, true, observer);
        EXPECT_EQ(observer.folders, after); // nothing more after the stop
        const std::vector<Row> rows = rowsOf(model);
        ASSERT_LT(rows.size(), all.size());
        EXPECT_TRUE(std::equal(rows.begin(), rows.end(), all.begin())) << "not a prefix";
        EXPECT_EQ(model.pathList().count(), model.rowCount());
        for (int r = 0; r < model.rowCount(); ++r) {
            EXPECT_EQ(model.rowOf(model.entryAt(r)), r);
            EXPECT_EQ(model.find(model.entryAt(r)->FullPath), model.entryAt(r));
        }
        EXPECT_EQ(observer.calls.last(), QStringLiteral("0:%1").arg(model.rowCount()));
        // The list goes on working: a later batch adds the rest.
        Recorder again;
        model.AddFiles({tree.top}, true, again);
        EXPECT_EQ(size_t(model.rowCount()), all.size());
    }
}

// The sort on several threads gives what a stable sort on one thread gives, for every sort
// key, with many equal keys and unknown values among them.
TEST(SortEntries, ParallelSortEqualsStableSort) {
    std::vector<std::unique_ptr<TFileInfo>> owned;
    std::vector<TFileInfo *> entries;
    for (int i = 0; i < 50000; ++i) {
        auto e = std::make_unique<TFileInfo>(
            QStringLiteral("/f%1/%2.jpg").arg(i % 97).arg(QChar(u'a' + (i * 7) % 26)));
        e->Size = i % 13 == 0 ? -1 : (i * 31) % 1000;
        e->Time = i % 11 == 0 ? -1 : qint32(0x5000'0000u + quint32((i * 17) % 5000));
        if (i % 29 == 0)
            e->Time = qint32(0xB000'0000u); // from 2064: the top bit set
        entries.push_back(e.get());
        owned.push_back(std::move(e));
    }
    for (const int type : {0, 1, 2, 3}) {
        SCOPED_TRACE(type);
        std::vector<TFileInfo *> expected = entries;
        std::stable_sort(expected.begin(), expected.end(),
                         [type](auto *a, auto *b) { return TFileInfo::Compare(a, b, type) < 0; });
        std::vector<TFileInfo *> sorted = entries;
        sortEntries(sorted, type);
        EXPECT_TRUE(sorted == expected);
    }
}
