// The preview end to end in the real main window, on 24-megapixel JPEGs fitted to the pane.
//
// 1. Cold: a picture nobody decoded ahead (decoding ahead off) is selected and the preview's
//    timer fires; the clock runs from the timer to the picture on screen. The timer itself is
//    the wait that keeps held keys from starting a decode per row, so it is not counted.
// 2. Sorting: the pictures are listed with one class chosen and "SelectNextAfterMove" on, the
//    neighbouring rows decoded ahead; each picture is looked at until the next one is decoded
//    ahead (at most 1.5 s), then Space moves it into the class. The clock runs from the key
//    press to the next row's picture on screen.
//
// "On screen" is what the window shows: the preview holds a new picture and the status panel
// shows that row's size. The pictures differ in width, so the size names the row.
//
// Prints "figure-cold MEDIAN WORST" and "figure-sorting MEDIAN WORST" (milliseconds), then the same
// in words.
//   bench_preview FOLDER [cold rounds]     (FOLDER: the JPEGs, sorted by name; left as it is)
#include "core/environment.h"
#include "main/filelistcontroller.h"
#include "main/filelistmodel.h"
#include "main/formmain.h"
#include "main/movecontroller.h"
#include "main/previewpane.h"
#include "platform/clock.h"
#include "platform/fileops.h"
#include "platform/haldexbinding.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QImageReader>
#include <QKeyEvent>
#include <QLabel>
#include <QTemporaryDir>
#include <QTreeView>
#include <QTreeWidget>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <vector>

using namespace velmora;

namespace {

struct Figures {
    std::vector<double> ms;
    double median() const {
        std::vector<double> v = ms;
        std::sort(v.begin(), v.end());
        return v.empty() ? 0 : v[v.size() / 2];
    }
    double worst() const { return ms.empty() ? 0 : *std::max_element(ms.begin(), ms.end()); }
};

void waitUntil(const std::function<bool()> &done) {
    QElapsedTimer limit;
    limit.start();
    while (!done()) {
        if (limit.elapsed() > 60000) {
            std::fprintf(stderr, "timed out\n");
            std::exit(1);
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
    }
}

struct Controls {
    QTreeView *fileList;
    QLabel *panel1;
    QLabel *image1;
    TPreviewPane *pane;
};

// What the status panel shows for each picture: its own size.
QHash<QString, QString> sizeTexts;

QString sizeText(const QString &path) {
    auto it = sizeTexts.find(path);
    if (it == sizeTexts.end()) {
        const QSize size = QImageReader(path).size();
        it = sizeTexts.insert(path,
                              QStringLiteral("H:%1 W:%2").arg(size.height()).arg(size.width()));
    }
    return *it;
}

// Waits until the pane shows the picture of `path` (a picture other than `previousKey`, and the
// panel showing its size), then paints it.
void waitForPicture(const Controls &c, const QString &path, qint64 previousKey) {
    const QString text = sizeText(path);
    waitUntil([&] {
        return !c.image1->pixmap().isNull() && c.image1->pixmap().cacheKey() != previousKey &&
               c.panel1->text() == text;
    });
    c.image1->repaint();
}

QString pathAt(TFormMain &form, int row) {
    return form.fileList().model()->entryAt(row)->FullPath;
}

// Timer fired to screen for rows nobody decoded ahead.
Figures cold(TFormMain &form, const Controls &c, const QString &queue, int rounds) {
    Figures out;
    c.pane->setPrefetch(false);
    form.fileList().AddFiles({queue});
    const int rows = form.fileList().model()->rowCount();
    for (int i = 0; i < rounds; ++i) {
        const int row = i % rows;
        const qint64 before = c.image1->pixmap().cacheKey();
        c.fileList->setCurrentIndex(form.fileList().model()->index(row, 0));
        c.pane->stopTimer();
        QElapsedTimer t;
        t.start();
        form.Timer1Timer(); // what the timer does when it fires
        waitForPicture(c, pathAt(form, row), before);
        out.ms.push_back(double(t.nsecsElapsed()) / 1e6);
    }
    form.fileList().selectAll();
    form.fileList().removeSelected(); // off the list again
    c.pane->setPrefetch(true);
    return out;
}

// Space on each picture in turn, the next one decoded ahead while the user looks.
Figures sorting(TFormMain &form, const Controls &c, const QString &queue, const QString &sorted,
                int *selectedHere) {
    Figures out;
    form.settings().SelectNextAfterMove = true;
    form.moves().addTargetRow(QStringLiteral("sorted"), sorted);
    auto *classes = form.findChild<QTreeWidget *>(QStringLiteral("TargetDirList"));
    classes->setCurrentItem(classes->topLevelItem(0));
    form.fileList().AddFiles({queue});
    c.fileList->setFocus();
    {
        const qint64 before = c.image1->pixmap().cacheKey();
        c.fileList->setCurrentIndex(form.fileList().model()->index(0, 0));
        c.pane->stopTimer();
        form.Timer1Timer();
        waitForPicture(c, pathAt(form, 0), before);
    }
    while (form.fileList().model()->rowCount() > 1) {
        const int row = c.fileList->currentIndex().row();
        const QString next = pathAt(form, row + 1);
        QElapsedTimer look;
        look.start();
        waitUntil([&] { return c.pane->isPrefetched(next) || look.elapsed() > 1500; });
        const qint64 before = c.image1->pixmap().cacheKey();
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
        QElapsedTimer clock;
        clock.start();
        QCoreApplication::sendEvent(c.fileList, &press);
        QCoreApplication::sendEvent(c.fileList, &release);
        // A window that does not select the next file itself gets the selection here, as the
        // user's next key would give it.
        if (!c.fileList->selectionModel()->hasSelection()) {
            c.fileList->setCurrentIndex(form.fileList().model()->index(row, 0));
            ++*selectedHere;
        }
        waitForPicture(c, next, before);
        out.ms.push_back(double(clock.nsecsElapsed()) / 1e6);
    }
    return out;
}

} // namespace

int main(int argc, char **argv) {
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: bench_preview FOLDER [cold rounds]\n");
        return 2;
    }
    const QDir source(QString::fromLocal8Bit(argv[1]));
    const int coldRounds = argc > 2 ? std::max(1, atoi(argv[2])) : 15;
    const QStringList pictures =
        source.entryList({QStringLiteral("*.jpg")}, QDir::Files, QDir::Name);
    if (pictures.size() < 2) {
        std::fprintf(stderr, "no pictures in %s\n", argv[1]);
        return 2;
    }
    HaldexServerPtr server = createHaldexServer().valueOr(nullptr);
    if (!server) {
        std::fprintf(stderr, "no image component\n");
        return 2;
    }
    SystemClock clock;
    Environment env(FileOps::system(), clock, server.get(), StateFolders::fromXdg());
    QTemporaryDir work(source.absoluteFilePath(QStringLiteral(".bench-XXXXXX")));
    const QString queue = work.path() + QStringLiteral("/queue");
    const QString sorted = work.path() + QStringLiteral("/sorted");
    QDir().mkpath(queue);
    QDir().mkpath(sorted);
    // Linked, not copied: a hundred pictures of 8 MB each; moving one moves only its link.
    for (const QString &name : pictures) {
        const QByteArray from = QFile::encodeName(source.absoluteFilePath(name));
        const QByteArray to = QFile::encodeName(queue + QLatin1Char('/') + name);
        if (::link(from.constData(), to.constData()) != 0 &&
            !QFile::copy(source.absoluteFilePath(name), queue + QLatin1Char('/') + name)) {
            std::fprintf(stderr, "cannot link or copy %s\n", qPrintable(name));
            return 2;
        }
    }

    Figures coldFigures, sortingFigures;
    int selectedHere = 0;
    {
        TFormMain form(env);
        form.resize(1280, 900);
        form.show();
        const Controls c{form.findChild<QTreeView *>(QStringLiteral("FileList")),
                         form.findChild<QLabel *>(QStringLiteral("StatusPanel1")),
                         form.findChild<QLabel *>(QStringLiteral("Image1")),
                         form.findChild<TPreviewPane *>(QStringLiteral("ScrollBox1"))};
        c.pane->setFit(true);
        coldFigures = cold(form, c, queue, coldRounds);
        sortingFigures = sorting(form, c, queue, sorted, &selectedHere);
        std::printf("pane %dx%d\n", c.pane->viewport()->width(), c.pane->viewport()->height());
    }
    server.reset();
    std::printf("figure-cold %.1f %.1f\n", coldFigures.median(), coldFigures.worst());
    std::printf("figure-sorting %.1f %.1f\n", sortingFigures.median(), sortingFigures.worst());
    std::printf("cold, fitted, not decoded ahead (%zu rounds): timer fired to screen median "
                "%.1f ms, worst %.1f ms (goal: median <= 150 ms)\n",
                coldFigures.ms.size(), coldFigures.median(), coldFigures.worst());
    std::printf("sorting %zu pictures, fitted, decoded ahead: Space to the next picture on "
                "screen median %.1f ms, worst %.1f ms (goal: median <= 50 ms)\n",
                sortingFigures.ms.size(), sortingFigures.median(), sortingFigures.worst());
    std::printf("next file selected by the window (SelectNextAfterMove): %s\n",
                selectedHere == 0 ? "yes" : "no, by the benchmark");
    return 0;
}
