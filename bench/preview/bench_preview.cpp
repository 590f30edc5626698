// The preview end to end in the real main window: a 6000 x 4000 JPEG is listed and focused,
// the debounce timer fires, and the clock stops when the picture is in the preview (the status
// panel shows its size). Prints the median of the rounds in milliseconds; run.sh compares it
// with djpeg on the same file.
//   bench_preview FILE.jpg [rounds]
#include "main/filelistmodel.h"
#include "main/formmain.h"
#include "platform/haldexbinding.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QTimer>
#include <QTreeView>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace velmora;

int main(int argc, char **argv) {
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: bench_preview FILE.jpg [rounds]\n");
        return 2;
    }
    const QString picture = QString::fromLocal8Bit(argv[1]);
    const int rounds = argc > 2 ? std::max(1, atoi(argv[2])) : 7;
    HaldexServerPtr server = createHaldexServer().valueOr(nullptr);
    if (!server) {
        std::fprintf(stderr, "no image component\n");
        return 2;
    }
    setHaldexServer(server.get());
    std::vector<double> times;
    {
        TFormMain form(server.get());
        form.show();
        form.AddFiles({picture});
        // The window's controls, by their names.
        auto *fileList = form.findChild<QTreeView *>(QStringLiteral("FileList"));
        auto *panel1 = form.findChild<QLabel *>(QStringLiteral("StatusPanel1"));
        auto *timer1 = form.findChild<QTimer *>(QStringLiteral("Timer1"));
        auto *image1 = form.findChild<QLabel *>(QStringLiteral("Image1"));
        for (int i = 0; i < rounds; ++i) {
            fileList->selectionModel()->clearSelection();
            panel1->clear();
            fileList->setCurrentIndex(form.fileListModel()->index(0, 0));
            timer1->stop();
            QElapsedTimer t;
            t.start();
            form.Timer1Timer(); // what the timer does when it fires
            while (!panel1->text().startsWith(QLatin1String("H:")))
                QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
            image1->repaint(); // on screen
            times.push_back(double(t.nsecsElapsed()) / 1e6);
        }
    }
    setHaldexServer(nullptr);
    server.reset();
    std::sort(times.begin(), times.end());
    std::printf("%.1f\n", times[times.size() / 2]);
    return 0;
}
