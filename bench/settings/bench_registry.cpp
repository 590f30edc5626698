// The settings store with many values: how long a start-up takes to read it and one change to
// write it back, next to tools that go over the same file in the same run:
//   - load:  Registry opening the product key of a freshly changed file (so it parses it),
//            against `grep -c =` (reads every byte, parses nothing) and Python's configparser
//            (a real parser of sections and name=value lines, each process started per round)
//   - write: one changed value written through the store (read, parse, change, write, rename),
//            against `cp` of the file
//
//   build/bench/settings/bench_registry [--benchmark_filter=...]
#include "platform/registry.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <map>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <vector>

using namespace velmora;

namespace {

const QString kProduct = QStringLiteral("\\Software\\Drosk\\Velmora");

QTemporaryDir &workDir() {
    static QTemporaryDir dir;
    return dir;
}

// A store of `count` values of mixed kinds in the product key, written once per size.
QString storeWith(int count) {
    static std::map<int, QString> files;
    if (const auto it = files.find(count); it != files.end())
        return it->second;
    QByteArray text = "Windows Registry Editor Version 5.00\r\n\r\n"
                      "[HKEY_CURRENT_USER\\Software\\Drosk\\Velmora]\r\n";
    for (int i = 0; i < count; ++i) {
        switch (i % 3) {
        case 0:
            text += "\"Text" + QByteArray::number(i) + "\"=\"/home/user/pictures/folder " +
                    QByteArray::number(i) + "\"\r\n";
            break;
        case 1:
            text += "\"Number" + QByteArray::number(i) +
                    "\"=dword:" + QByteArray::number(i, 16).rightJustified(8, '0') + "\r\n";
            break;
        default:
            text += "\"Bytes" + QByteArray::number(i) + "\"=hex:01,00,01,01\r\n";
            break;
        }
    }
    text += "\r\n";
    const QString path = workDir().path() + QStringLiteral("/store%1.reg").arg(count);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size()) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        std::exit(1);
    }
    files.emplace(count, path);
    return path;
}

// The store keeps the parsed file while it is unchanged; a new change time makes it read the
// file again, as a fresh process would.
void touch(const QString &path) {
    const QByteArray native = QFile::encodeName(path);
    if (::utimensat(AT_FDCWD, native.constData(), nullptr, 0) != 0) {
        std::perror("utimensat");
        std::exit(1);
    }
}

void runTool(benchmark::State &state, const QString &program, const QStringList &arguments) {
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        QProcess process;
        process.start(program, arguments);
        if (!process.waitForFinished(-1) || process.exitStatus() != QProcess::NormalExit) {
            state.SkipWithError(qPrintable(program + QStringLiteral(" failed")));
            return;
        }
        state.SetIterationTime(double(timer.nsecsElapsed()) / 1e9);
    }
}

void BM_Load_Registry(benchmark::State &state) {
    const QString file = storeWith(int(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();
        touch(file);
        state.ResumeTiming();
        Registry registry(file);
        if (!registry.valueExists(kProduct, QStringLiteral("Text0"))) {
            state.SkipWithError("store not read");
            return;
        }
    }
}

void BM_Load_Grep(benchmark::State &state) {
    runTool(state, QStringLiteral("grep"),
            {QStringLiteral("-c"), QStringLiteral("="), storeWith(int(state.range(0)))});
}

void BM_Load_PythonConfigParser(benchmark::State &state) {
    // Names keep their quotes and are lower-cased by configparser, which is a parse all the same.
    static const QString script = QStringLiteral(
        "import configparser, sys\n"
        "p = configparser.ConfigParser(interpolation=None, strict=False, delimiters=('=',))\n"
        "f = open(sys.argv[1], encoding='utf-8')\n"
        "f.readline()\n"
        "p.read_file(f)\n"
        "print(len(p['HKEY_CURRENT_USER\\\\Software\\\\Drosk\\\\Velmora']))\n");
    runTool(state, QStringLiteral("python3"),
            {QStringLiteral("-c"), script, storeWith(int(state.range(0)))});
}

void BM_Write_Registry(benchmark::State &state) {
    const QString file = storeWith(int(state.range(0)));
    Registry registry(file);
    if (!registry.keyExists(kProduct)) {
        state.SkipWithError("store not read");
        return;
    }
    int round = 0;
    for (auto _ : state)
        registry.write(kProduct, QStringLiteral("Round"), ++round);
}

void BM_Write_Cp(benchmark::State &state) {
    const QString file = storeWith(int(state.range(0)));
    runTool(state, QStringLiteral("cp"), {file, file + QStringLiteral(".copy")});
}

#define SIZES Arg(10000)->Arg(40000)->Arg(250000)->Unit(benchmark::kMillisecond)
// Several rounds, so that the figure is not the first one alone, which also pays for the
// process's first touch of that much memory.
BENCHMARK(BM_Load_Registry)->SIZES->MinTime(2.0);
BENCHMARK(BM_Load_Grep)->SIZES->UseManualTime();
BENCHMARK(BM_Load_PythonConfigParser)->SIZES->UseManualTime();
BENCHMARK(BM_Write_Registry)->SIZES->MinTime(2.0);
BENCHMARK(BM_Write_Cp)->SIZES->UseManualTime();

// Prints each figure of the store as a ratio to the tools that did the same work on the same
// file in this run.
class RatioReporter final : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run> &runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run &run : runs)
            if (run.run_type == Run::RT_Iteration && !run.error_occurred)
                m_times[run.run_name.function_name][run.run_name.args] = run.GetAdjustedRealTime();
    }
    void Finalize() override {
        ConsoleReporter::Finalize();
        const auto ratios = [&](const char *ours, std::initializer_list<const char *> others) {
            for (const auto &[size, time] : m_times[ours])
                for (const char *other : others)
                    if (const auto it = m_times[other].find(size);
                        it != m_times[other].end() && it->second > 0)
                        std::printf("%s/%s: %s / %s = %.2f\n", ours, size.c_str(), ours, other,
                                    time / it->second);
        };
        ratios("BM_Load_Registry", {"BM_Load_Grep", "BM_Load_PythonConfigParser"});
        ratios("BM_Write_Registry", {"BM_Write_Cp"});
    }

private:
    std::map<std::string, std::map<std::string, double>> m_times;
};

} // namespace

int main(int argc, char **argv) {
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
