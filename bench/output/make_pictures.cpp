// Writes COUNT JPEG pictures of WIDTH x HEIGHT into a folder: gradients with shapes and noise,
// so that decoding costs what it costs for photographs.
#include <QCoreApplication>
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QRandomGenerator>

#include <cstdio>

int main(int argc, char **argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    // The arguments include the program name, so four arguments give five entries; wrong usage
    // exits with 2 and a failed save with 1.
    if (args.size() != 5) {
        std::fprintf(stderr, "usage: bench_output_pictures OUTDIR COUNT WIDTH HEIGHT\n");
        return 2;
    }
    const QString &dir = args.at(1);
    const int count = args.at(2).toInt(), width = args.at(3).toInt(), height = args.at(4).toInt();
    QDir().mkpath(dir);
    // A fixed seed makes every run write the same pictures.
    QRandomGenerator random(1234);
    for (int i = 0; i < count; ++i) {
        QImage image(width, height, QImage::Format_RGB32);
        QLinearGradient gradient(0, 0, width, height);
        // Each picture's hue moves 37 degrees from the last, and the darker end sits 150 degrees
        // further on: picture 10 runs from hue 10 to hue 160.
        gradient.setColorAt(0, QColor::fromHsv((i * 37) % 360, 200, 230));
        gradient.setColorAt(1, QColor::fromHsv((i * 37 + 150) % 360, 180, 60));
        QPainter painter(&image);
        painter.fillRect(image.rect(), gradient);
        for (int s = 0; s < 40; ++s) {
            painter.setBrush(QColor::fromRgb(random.generate()));
            // Adding 10 keeps every ellipse at least 10 pixels across.
            painter.drawEllipse(random.bounded(width), random.bounded(height),
                                random.bounded(width / 3) + 10, random.bounded(height / 3) + 10);
        }
        painter.end();
        // On every second row, every third pixel has the low four bits of each channel flipped at
        // random, which gives grain.
        for (int y = 0; y < height; y += 2) {
            // Format_RGB32 holds each pixel as one QRgb, so the row can be indexed by x.
            QRgb *line = reinterpret_cast<QRgb *>(image.scanLine(y));
            for (int x = 0; x < width; x += 3)
                line[x] ^= random.generate() & 0x0F0F0F;
        }
        const QString path =
            QStringLiteral("%1/pic%2.jpg").arg(dir).arg(i, 4, 10, QLatin1Char('0'));
        if (!image.save(path, "JPEG", 90)) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
            return 1;
        }
    }
    return 0;
}
