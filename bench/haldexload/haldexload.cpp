// Times a 24-megapixel JPEG decoded in full through the image component (module load, BMP
// block, QImage) against libjpeg-turbo's djpeg writing the same file as BMP, in one run.
//
//   bench_haldexload [--runs N] [--keep DIR]
//
// Prints the median of each and their ratio; also the bare QImageReader decode, so the
// cost of the hand-over through the component can be read off.

#include "haldex/ihaldexserver.h"
#include "haldex/taskalloc.h"
#include "platform/haldexbinding.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QImageReader>
#include <QLinearGradient>
#include <QPainter>
#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

using namespace velmora;

namespace {

// A photograph-like picture: smooth gradients, shapes and fine grain, so the JPEG has the
// entropy of a real picture rather than flat colour.
QImage makePicture(int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    QPainter p(&image);
    QLinearGradient sky(0, 0, width, height);
    sky.setColorAt(0, QColor(40, 90, 170));
    sky.setColorAt(0.5, QColor(230, 200, 150));
    sky.setColorAt(1, QColor(30, 80, 40));
    p.fillRect(image.rect(), sky);
    QRandomGenerator rng(1234);
    p.setPen(Qt::NoPen);
    for (int i = 0; i < 3000; ++i) {
        p.setBrush(QColor(int(rng.bounded(256)), int(rng.bounded(256)), int(rng.bounded(256)), 90));
        const int r = 20 + int(rng.bounded(300));
        p.drawEllipse(QPoint(int(rng.bounded(width)), int(rng.bounded(height))), r, r / 2 + 5);
    }
    p.end();
    for (int y = 0; y < height; ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            const int n = int(rng.bounded(24)) - 12;
            const QRgb c = line[x];
            line[x] = qRgb(std::clamp(qRed(c) + n, 0, 255), std::clamp(qGreen(c) + n, 0, 255),
                           std::clamp(qBlue(c) + n, 0, 255));
        }
    }
    return image;
}

// CPU time used so far by this process and by its finished children, in milliseconds: on a
// machine busy with other work it says more about the work itself than the wall clock.
double cpuMs() {
    rusage self{}, children{};
    getrusage(RUSAGE_SELF, &self);
    getrusage(RUSAGE_CHILDREN, &children);
    auto ms = [](const timeval &t) { return double(t.tv_sec) * 1e3 + double(t.tv_usec) / 1e3; };
    return ms(self.ru_utime) + ms(self.ru_stime) + ms(children.ru_utime) + ms(children.ru_stime);
}

struct Medians {
    double wall = -1;
    double cpu = -1;
};

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// Runs every measured step once per round, in turn, so that a busy machine slows them alike;
// returns each step's median wall and CPU time in milliseconds (negative when a run failed).
std::vector<Medians> interleavedMedians(int rounds,
                                        const std::vector<std::function<bool()>> &steps) {
    std::vector<std::vector<double>> wall(steps.size()), cpu(steps.size());
    for (int round = 0; round < rounds; ++round) {
        // Each round starts one step later, so no step always follows the same other one
        // (the memory a step leaves behind changes what the next one's first touches cost).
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
    }
    std::vector<Medians> out;
    for (std::size_t i = 0; i < steps.size(); ++i)
        out.push_back({median(wall[i]), median(cpu[i])});
    return out;
}

} // namespace

int main(int argc, char **argv) {
    QGuiApplication app(argc, argv);
    int runs = 9;
    QString keep;
    const QStringList args = app.arguments();
    for (int i = 1; i + 1 < args.size(); ++i) {
        if (args[i] == QStringLiteral("--runs"))
            runs = std::max(1, args[i + 1].toInt());
        else if (args[i] == QStringLiteral("--keep"))
            keep = args[i + 1];
    }
    const QString djpeg = QStandardPaths::findExecutable(QStringLiteral("djpeg"));
    if (djpeg.isEmpty()) {
        std::fprintf(stderr, "djpeg not found (Debian package libjpeg-turbo-progs)\n");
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
    const QString dir = keep.isEmpty() ? tmp.path() : keep;
    const QString jpeg = dir + QStringLiteral("/picture24mp.jpg");
    const QString bmpOut = dir + QStringLiteral("/djpeg-out.bmp");
    if (!makePicture(6000, 4000).save(jpeg, "JPEG", 90)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(jpeg));
        return 2;
    }
    std::printf("picture: 6000x4000 JPEG quality 90, %lld bytes; median of %d interleaved rounds\n",
                QFileInfo(jpeg).size(), runs);

    auto runDjpeg = [&](const QString &out) {
        return [&djpeg, &jpeg, out] {
            QProcess proc;
            proc.start(djpeg, {QStringLiteral("-bmp"), QStringLiteral("-outfile"), out, jpeg});
            return proc.waitForFinished(-1) && proc.exitStatus() == QProcess::NormalExit &&
                   proc.exitCode() == 0;
        };
    };
    // One load first: the module's plug-ins and the file's pages are warm for every step alike.
    if (!loadImageViaComponent(server.get(), jpeg, 0, 0, false).ok) {
        std::fprintf(stderr, "the component cannot load %s\n", qPrintable(jpeg));
        return 1;
    }
    const std::vector<Medians> m = interleavedMedians(
        runs, {[&] {
                   const LoadedImage li = loadImageViaComponent(server.get(), jpeg, 0, 0, false);
                   return li.ok && li.image.width() == 6000 && li.image.height() == 4000;
               },
               [&] {
                   QByteArray name = QFile::encodeName(jpeg);
                   std::int32_t h = 0, w = 0;
                   std::uint8_t *block = nullptr;
                   const bool ok =
                       server->LoadImage(name.data(), &h, &w, 0, &block) == haldex::S_OK;
                   haldex::taskFree(block);
                   return ok;
               },
               [&] {
                   QImageReader reader(jpeg);
                   return !reader.read().isNull();
               },
               runDjpeg(bmpOut), runDjpeg(QStringLiteral("/dev/null"))});
    for (const Medians &step : m) {
        if (step.wall < 0) {
            std::fprintf(stderr, "a run failed\n");
            return 1;
        }
    }
    const char *names[] = {"loadImageViaComponent (full size)", "  component's LoadImage alone",
                           "  bare QImageReader decode", "djpeg -bmp to a file",
                           "djpeg -bmp to /dev/null"};
    std::printf("%-36s %10s %10s\n", "", "wall ms", "CPU ms");
    for (std::size_t i = 0; i < m.size(); ++i)
        std::printf("%-36s %10.1f %10.1f\n", names[i], m[i].wall, m[i].cpu);
    const Medians &component = m[0], &bare = m[2], &djpegFile = m[3], &djpegNull = m[4];
    std::printf("hand-over beyond the bare decode:    %+10.1f %+10.1f\n",
                component.wall - bare.wall, component.cpu - bare.cpu);
    std::printf("ratio component / djpeg (file):      %10.2f %10.2f\n",
                component.wall / djpegFile.wall, component.cpu / djpegFile.cpu);
    std::printf("ratio component / djpeg (/dev/null): %10.2f %10.2f  (goal <= 1.50)\n",
                component.wall / djpegNull.wall, component.cpu / djpegNull.cpu);
    return 0;
}
