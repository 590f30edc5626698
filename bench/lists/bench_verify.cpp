// Reading speed of the list verification alone (no process start, no list parsing): the CRC-32
// and size of every file given, read by the reading pool with each number of threads asked
// for, taken in order as the list editor takes them. Prints the aggregate throughput of each.
//   bench_verify THREADS[,THREADS...] FILE...     (0: the default number of threads)

#include "tools/lists/checksumpool.h"

#include <QCoreApplication>
#include <QStringList>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

using namespace velmora;

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments();
    if (args.size() < 3) {
        std::fprintf(stderr, "usage: bench_verify THREADS[,THREADS...] FILE...\n");
        return 2;
    }
    const QStringList counts = args.at(1).split(QLatin1Char(','));
    const QStringList files = args.mid(2);
    for (const QString &count : counts) {
        const int threads = count.toInt();
        double best = 1e9;
        qint64 bytes = 0;
        for (int run = 0; run < 5; ++run) {
            const auto start = std::chrono::steady_clock::now();
            ChecksumPool pool(files, FileOps::system(), threads);
            qint64 total = 0;
            for (qsizetype i = 0; i < files.size(); ++i)
                total += pool.take(i).size;
            const double seconds =
                std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            best = std::min(best, seconds);
            bytes = total;
        }
        std::printf("  %2d threads: %7.3f s, %6.2f GB/s\n",
                    threads > 0 ? threads : ChecksumPool::defaultThreads(), best,
                    double(bytes) / best / 1e9);
    }
    return 0;
}
