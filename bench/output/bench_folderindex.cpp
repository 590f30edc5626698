// The folder index over trees of 10,000 to 100,000 pictures (files of a few bytes, spread
// over 100 sub-folders): the time per entry should stay flat, since no picture is opened.
#include "platform/fileops.h"
#include "tools/output/folderindex.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <map>
#include <memory>

namespace {

using namespace Qt::StringLiterals;

// Builds each size's tree once and reuses it for every later call in the run. The QTemporaryDir is
// kept in trees so the folder outlives the call. The root is returned by reference from roots,
// whose entries stay at fixed addresses. Each of the 100 folders gets pictures / 100 files, so
// 10000 gives 100 files per folder and any remainder below 100 is dropped.
const QString &treeOf(int pictures) {
    static std::map<int, std::unique_ptr<QTemporaryDir>> trees;
    static std::map<int, QString> roots;
    auto it = roots.find(pictures);
    if (it != roots.end())
        return it->second;
    auto dir = std::make_unique<QTemporaryDir>();
    const int folders = 100;
    for (int f = 0; f < folders; ++f) {
        // Zero-padded names such as folder007 and img00042 keep name order equal to number order.
        const QString folder = dir->filePath(u"folder%1"_s.arg(f, 3, 10, QLatin1Char('0')));
        QDir().mkpath(folder);
        for (int p = 0; p < pictures / folders; ++p) {
            QFile file(folder + u"/img%1.jpg"_s.arg(p, 5, 10, QLatin1Char('0')));
            if (file.open(QIODevice::WriteOnly))
                file.write("jpg");
        }
    }
    const QString root = dir->path();
    trees[pictures] = std::move(dir);
    return roots[pictures] = root;
}

void BM_FolderIndexWholeTree(benchmark::State &state) {
    const int pictures = int(state.range(0));
    const QString &root = treeOf(pictures);
    velmora::THTMLProperty property;
    property.OutputType = 2;
    property.LinkFile = 2;
    for (auto _ : state) {
        const auto result = velmora::MakeFolderIndex(root + u"/index.html"_s, root, false, property,
                                                     65001, velmora::FileOps::system());
        if (!result.ok())
            state.SkipWithError("index failed");
    }
    state.SetItemsProcessed(state.iterations() * pictures);
    // kIsRate divides the count by the elapsed time and kInvert flips it to seconds per picture: 2
    // s over 10 iterations of 10000 pictures gives 2 / 100000 = 20e-6 s.
    state.counters["us_per_picture"] =
        benchmark::Counter(double(state.iterations()) * pictures,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
// Wall-clock time rather than CPU time is measured, so time spent waiting on the file system is
// counted.
BENCHMARK(BM_FolderIndexWholeTree)
    ->Arg(10000)
    ->Arg(50000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace

int main(int argc, char **argv) {
    // The offscreen platform lets QGuiApplication start without a display; a value the caller
    // already set is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
