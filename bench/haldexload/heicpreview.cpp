// Times the preview of one HEIC picture (the component's full-size load into a screen-ready
// image, as the preview thread does, and the hand-over to a pixmap) against heif-convert writing
// the same picture as PNG, in one run.
//
//   bench_heicpreview FILE [--runs N]
//
// Prints the median wall and CPU time of each and their ratio.

#include "platform/haldexbinding.h"

#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

using namespace velmora;

namespace {

// CPU time used so far by this process and by its finished children, in milliseconds.
double cpuMs() {
    rusage self{}, children{};
    getrusage(RUSAGE_SELF, &self);
    getrusage(RUSAGE_CHILDREN, &children);
    auto ms = [](const timeval &t) { return double(t.tv_sec) * 1e3 + double(t.tv_usec) / 1e3; };
    return ms(self.ru_utime) + ms(self.ru_stime) + ms(children.ru_utime) + ms(children.ru_stime);
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

struct Medians {
    double wall = -1;
    double cpu = -1;
};

// Each step once per round, in turn, so that a busy machine slows them alike.
std::vector<Medians> interleavedMedians(int rounds,
                                        const std::vector<std::function<bool()>> &steps) {
    std::vector<std::vector<double>> wall(steps.size()), cpu(steps.size());
    for (int round = 0; round < rounds; ++round)
        for (std::size_t k = 0; k < steps.size(); ++k) {
            const std::size_t i = (k + std::size_t(round)) % steps.size();
            QElapsedTimer t;
            const double cpu0 = cpuMs();
            t.start();
            if (!steps[i]())
                return std::vector<Medians>(steps.size());
            wall[i].push_back(double(t.nsecsElapsed()) / 1e6);
            cpu[i].push_back(cpuMs() - cpu0);
        }
    std::vector<Medians> out;
    for (std::size_t i = 0; i < steps.size(); ++i)
        out.push_back({median(wall[i]), median(cpu[i])});
    return out;
}

} // namespace

int main(int argc, char **argv) {
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 2) {
        std::fprintf(stderr, "usage: bench_heicpreview FILE [--runs N]\n");
        return 2;
    }
    const QString &file = args.at(1);
    int runs = 7;
    for (int i = 2; i + 1 < args.size(); ++i)
        if (args[i] == QStringLiteral("--runs"))
            runs = std::max(1, args[i + 1].toInt());
    const QString convert = QStandardPaths::findExecutable(QStringLiteral("heif-convert"));
    if (convert.isEmpty()) {
        std::fprintf(stderr, "heif-convert not found (Debian package libheif-examples)\n");
        return 2;
    }
    Result<HaldexServerPtr> created = createHaldexServer();
    if (!created) {
        std::fprintf(stderr, "component: %s\n", qPrintable(created.error()));
        return 2;
    }
    const HaldexServerPtr server = std::move(created).value();
    server->Setup();
    QTemporaryDir tmp;
    const QString png = tmp.filePath(QStringLiteral("out.png"));

    const LoadedImage first = loadImageViaComponent(server.get(), file, 0, 0, false);
    if (!first.ok) {
        std::fprintf(stderr, "the component cannot load %s\n", qPrintable(file));
        return 1;
    }
    std::printf("picture: %s, %dx%d, %lld bytes; median of %d interleaved rounds\n",
                qPrintable(file), first.width, first.height, QFile(file).size(), runs);
    const std::vector<Medians> m = interleavedMedians(
        runs, {[&] {
                   const LoadedImage li = loadImageViaComponent(server.get(), file, 0, 0, false);
                   const QPixmap shown = QPixmap::fromImage(li.image);
                   return li.ok && shown.width() == first.width;
               },
               [&] {
                   QProcess proc;
                   proc.setProcessChannelMode(QProcess::ForwardedErrorChannel);
                   proc.setStandardOutputFile(QProcess::nullDevice());
                   proc.start(convert, {file, png});
                   return proc.waitForFinished(-1) && proc.exitStatus() == QProcess::NormalExit &&
                          proc.exitCode() == 0;
               }});
    if (m[0].wall < 0 || m[1].wall < 0) {
        std::fprintf(stderr, "a run failed\n");
        return 1;
    }
    std::printf("%-34s %10s %10s\n", "", "wall ms", "CPU ms");
    std::printf("%-34s %10.1f %10.1f\n", "component preview (full size)", m[0].wall, m[0].cpu);
    std::printf("%-34s %10.1f %10.1f\n", "heif-convert to PNG", m[1].wall, m[1].cpu);
    std::printf("ratio preview / heif-convert:      %10.2f %10.2f  (goal <= 1.0)\n",
                m[0].wall / m[1].wall, m[0].cpu / m[1].cpu);
    return 0;
}
