// The file list at scale: 100,000 files in 1,000 folders (made here in a temporary folder).
// Times the recursive scan (with the rows in the list and the first sort) against
// `find DIR -type f -printf '%s %T@\n'` on the same tree in the same run, a few rounds each,
// alternating so both meet the same page-cache state; then each sort key, select-all and the
// removal of 10,000 scattered rows, and reports the peak memory.
//
//   build/bench/filelist/bench_filelist [files] [folders] [rounds]
//
// VELMORA_BENCH_TREE=DIR scans DIR instead (made there first when it does not exist yet), so
// a large tree is made once for several runs; VELMORA_BENCH_KEEP=1 leaves a temporary tree
// behind. VELMORA_BENCH_SCAN_ONLY=1 stops after the scan rounds (for profiling).
#include "main/filelistmodel.h"
#include "platform/fileops.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QItemSelectionModel>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <fcntl.h>
#include <sys/resource.h>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace velmora;

namespace {

double seconds(const QElapsedTimer &t) {
    return double(t.nsecsElapsed()) / 1e9;
}

long peakRssMb() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024;
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

double minimum(const std::vector<double> &v) {
    return *std::min_element(v.begin(), v.end());
}

// Plain system calls: a million files through QFile would take longer than the scans.
void makeTree(const QString &root, int files, int folders) {
    const int perFolder = files / folders;
    const QByteArray content(6, 'x');
    for (int f = 0; f < folders; ++f) {
        const QString folder = root + QStringLiteral("/set%1/part%2").arg(f / 10).arg(f % 10);
        QDir().mkpath(folder);
        const QByteArray native = QFile::encodeName(folder);
        for (int i = 0; i < perFolder; ++i) {
            char name[32];
            std::snprintf(name, sizeof name, "/img_%05d.jpg", i);
            const int fd = ::open((native + name).constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            if (fd >= 0) {
                if (::write(fd, content.constData(), size_t(i % 7)) < 0)
                    std::perror("write");
                ::close(fd);
            }
        }
    }
}

double timeFind(const QString &root) {
    QElapsedTimer t;
    t.start();
    QProcess find;
    find.setStandardOutputFile(QStringLiteral("/dev/null"));
    find.start(QStringLiteral("find"), {root, QStringLiteral("-type"), QStringLiteral("f"),
                                        QStringLiteral("-printf"), QStringLiteral("%s %T@\\n")});
    find.waitForFinished(-1);
    return seconds(t);
}

} // namespace

int main(int argc, char **argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const int files = argc > 1 ? atoi(argv[1]) : 100000;
    const int folders = argc > 2 ? atoi(argv[2]) : 1000;
    const int rounds = argc > 3 ? qMax(1, atoi(argv[3])) : 5;
    QTemporaryDir temporary;
    QString root = qEnvironmentVariable("VELMORA_BENCH_TREE");
    if (root.isEmpty()) {
        temporary.setAutoRemove(qEnvironmentVariableIsEmpty("VELMORA_BENCH_KEEP"));
        root = temporary.path();
    }
    if (!QDir(root).exists() || QDir(root).isEmpty()) {
        std::printf("making %d files in %d folders under %s ...\n", files, folders,
                    qPrintable(root));
        makeTree(root, files, folders);
    }
    std::printf("tree: %s; %d rounds; %u hardware threads\n", qPrintable(root), rounds,
                std::max(1u, std::thread::hardware_concurrency()));

    // The first scan of a process also loads the MIME database and the collator; and the
    // first find warms the folder cache for both.
    AddFilesObserver quiet;
    {
        timeFind(root);
        FileListModel first{FileOps::system()};
        QElapsedTimer t;
        t.start();
        first.AddFiles({root}, true, quiet);
        std::printf("first scan in process: %d rows in %.3f s\n", first.rowCount(), seconds(t));
    }
    std::vector<double> findTimes, scanTimes;
    int rows = 0;
    for (int r = 0; r < rounds; ++r) {
        findTimes.push_back(timeFind(root));
        FileListModel model{FileOps::system()};
        QElapsedTimer t;
        t.start();
        model.AddFiles({root}, true, quiet);
        scanTimes.push_back(seconds(t));
        rows = model.rowCount();
    }
    std::printf("scan (rows listed, sorted by name): %d rows; min %.3f s, median %.3f s\n", rows,
                minimum(scanTimes), median(scanTimes));
    std::printf("find -printf '%%s %%T@\\n': min %.3f s, median %.3f s\n", minimum(findTimes),
                median(findTimes));
    std::printf("ratio against find: %.2fx by min, %.2fx by median (goal <= 1.0x)\n",
                minimum(scanTimes) / minimum(findTimes), median(scanTimes) / median(findTimes));
    std::printf("peak memory after the scans: %ld MB\n", peakRssMb());
    if (!qEnvironmentVariableIsEmpty("VELMORA_BENCH_SCAN_ONLY"))
        return 0;

    FileListModel model{FileOps::system()};
    model.AddFiles({root}, true, quiet);
    const char *names[] = {"name", "size", "date", "folder"};
    QElapsedTimer t;
    for (int type : {1, 2, 3, 0}) {
        t.restart();
        model.sortBy(type);
        std::printf("sort by %-6s %.3f s\n", names[type], seconds(t));
    }

    QItemSelectionModel selection(&model);
    t.restart();
    selection.select(QItemSelection(model.index(0, 0), model.index(model.rowCount() - 1, 3)),
                     QItemSelectionModel::Select);
    std::printf("select all: %.3f s\n", seconds(t));

    QList<TFileInfo *> scattered;
    const int step = qMax(1, model.rowCount() / 10000);
    for (int r = 0; r < model.rowCount() && scattered.size() < 10000; r += step)
        scattered << model.entryAt(r);
    t.restart();
    model.destroyEntries(scattered);
    std::printf("remove %lld scattered rows: %.3f s, %d left\n",
                static_cast<long long>(scattered.size()), seconds(t), model.rowCount());
    std::printf("peak memory: %ld MB (goal < 600 MB at 1,000,000 files)\n", peakRssMb());
    return 0;
}
