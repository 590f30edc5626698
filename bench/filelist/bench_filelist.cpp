// The file list at scale: 100,000 files in 1,000 folders (made here in a temporary folder).
// Times the recursive scan against `find DIR -type f -printf '%s %T@\n'` on the same tree in
// the same run, each sort key, select-all and the removal of 10,000 scattered rows, and
// reports the peak memory.
//
//   build/bench/filelist/bench_filelist [files] [folders]
#include "main/filelistmodel.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QItemSelectionModel>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>
#include <sys/resource.h>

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

} // namespace

int main(int argc, char **argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const int files = argc > 1 ? atoi(argv[1]) : 100000;
    const int folders = argc > 2 ? atoi(argv[2]) : 1000;
    QTemporaryDir root;
    // VELMORA_BENCH_KEEP=1 leaves the tree behind (for profiling the scan alone).
    root.setAutoRemove(qEnvironmentVariableIsEmpty("VELMORA_BENCH_KEEP"));
    std::printf("making %d files in %d folders under %s ...\n", files, folders,
                qPrintable(root.path()));
    for (int f = 0; f < folders; ++f) {
        const QString folder =
            root.path() + QStringLiteral("/set%1/part%2").arg(f / 10).arg(f % 10);
        QDir().mkpath(folder);
        for (int i = 0; i < files / folders; ++i) {
            QFile file(folder + QStringLiteral("/img_%1.jpg").arg(i, 5, 10, QLatin1Char('0')));
            file.open(QIODevice::WriteOnly);
            file.write(QByteArray(i % 7, 'x'));
        }
    }

    // Warm the cache for both, then measure each once more.
    QProcess::execute(
        QStringLiteral("sh"),
        {QStringLiteral("-c"), QStringLiteral("find '%1' -type f > /dev/null").arg(root.path())});
    QElapsedTimer t;
    t.start();
    QProcess find;
    find.setStandardOutputFile(QStringLiteral("/dev/null"));
    find.start(QStringLiteral("find"), {root.path(), QStringLiteral("-type"), QStringLiteral("f"),
                                        QStringLiteral("-printf"), QStringLiteral("%s %T@\\n")});
    find.waitForFinished(-1);
    const double findTime = seconds(t);

    AddFilesObserver quiet;
    double firstScan = 0;
    {
        // The first scan of a process also loads the MIME database and the collator.
        FileListModel first;
        t.restart();
        first.AddFiles({root.path()}, true, quiet);
        firstScan = seconds(t);
    }
    FileListModel model;
    t.restart();
    model.AddFiles({root.path()}, true, quiet);
    const double scanTime = seconds(t);
    std::printf("scan (incl. sort by name): %d rows in %.3f s (first in process %.3f s); find: "
                "%.3f s; ratio %.2fx "
                "(goal <= 3x)\n",
                model.rowCount(), scanTime, firstScan, findTime, scanTime / findTime);

    const char *names[] = {"name", "size", "date", "folder"};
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
    for (int r = 0; r < model.rowCount() && scattered.size() < 10000; r += model.rowCount() / 10000)
        scattered << model.entryAt(r);
    t.restart();
    model.destroyEntries(scattered);
    std::printf("remove %lld scattered rows: %.3f s, %d left\n",
                static_cast<long long>(scattered.size()), seconds(t), model.rowCount());
    std::printf("peak memory: %ld MB (goal < 200 MB)\n", peakRssMb());
    return 0;
}
