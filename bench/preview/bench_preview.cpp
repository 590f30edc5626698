// The preview end to end in the real main window, on a 6000 x 4000 JPEG.
//
// 1. Timer to screen: the picture is listed and focused, the debounce timer fires, and the
//    clock stops when the picture is in the preview (the status panel shows its size). run.sh
//    compares this median with djpeg on the same file.
// 2. Sorting a queue: copies of the picture are listed with one class chosen, the window
//    moving on to the next file after each move. From the Space key to the next picture on
//    screen, and from the debounce timer firing to it, with the neighbouring rows decoded
//    ahead and without, at the picture's own size and fitted to the pane.
//
// Prints "timer-to-screen MS" and one line per case, then the ratios (medians, milliseconds).
//   bench_preview FILE.jpg [rounds]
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
#include <QKeyEvent>
#include <QLabel>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeView>
#include <QTreeWidget>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

using namespace velmora;

namespace {

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

// Notes when the debounce timer fires: before the timer's own handler runs.
// The real clock, noting when the preview's timer (the only one the window runs on it) first
// fires after `clock` was started.
class TimerWatch final : public Clock {
public:
    QElapsedTimer *clock = nullptr;
    qint64 firedNs = -1;

    qint64 elapsedMs() const override { return m_system.elapsedMs(); }
    std::unique_ptr<ClockTimer> createTimer(int intervalMs, Repeat repeat,
                                            std::function<void()> fire) override {
        return m_system.createTimer(intervalMs, repeat, [this, fire = std::move(fire)] {
            if (clock && firedNs < 0)
                firedNs = clock->nsecsElapsed();
            fire();
        });
    }

private:
    SystemClock m_system;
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

// Time until the picture is on screen: the preview holds a new picture, and it is painted.
void waitForNewPicture(const Controls &c, qint64 previousKey) {
    waitUntil([&] {
        return !c.image1->pixmap().isNull() && c.image1->pixmap().cacheKey() != previousKey &&
               c.panel1->text().startsWith(QLatin1String("H:"));
    });
    c.image1->repaint();
}

double timerToScreen(TFormMain &form, const Controls &c, const QString &picture, int rounds) {
    std::vector<double> times;
    form.fileList().AddFiles({picture});
    for (int i = 0; i < rounds; ++i) {
        c.fileList->selectionModel()->clearSelection();
        c.panel1->clear();
        c.fileList->setCurrentIndex(form.fileList().model()->index(0, 0));
        c.pane->stopTimer();
        QElapsedTimer t;
        t.start();
        form.Timer1Timer(); // what the timer does when it fires
        waitUntil([&] { return c.panel1->text().startsWith(QLatin1String("H:")); });
        c.image1->repaint(); // on screen
        times.push_back(double(t.nsecsElapsed()) / 1e6);
    }
    form.fileList().selectAll();
    form.fileList().removeSelected(); // off the list again
    return median(times);
}

struct Advance {
    std::vector<double> spaceToScreen, timerToScreen;
    int selectedHere = 0; // times the window did not select the next file itself
};

// One Space on the shown file: it moves into the class, the next one comes up.
void advanceOnce(TFormMain &form, const Controls &c, TimerWatch &watch, Advance &out) {
    const qint64 before = c.image1->pixmap().cacheKey();
    QElapsedTimer clock;
    watch.clock = &clock;
    watch.firedNs = -1;
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
    clock.start();
    QCoreApplication::sendEvent(c.fileList, &press);
    QCoreApplication::sendEvent(c.fileList, &release);
    // The window selects the next file itself with "SelectNextAfterMove"; a window without
    // it gets the selection here, as the user's next key would give it.
    if (!c.fileList->selectionModel()->hasSelection()) {
        c.fileList->setCurrentIndex(form.fileList().model()->index(0, 0));
        ++out.selectedHere;
    }
    waitForNewPicture(c, before);
    const double end = double(clock.nsecsElapsed()) / 1e6;
    out.spaceToScreen.push_back(end);
    out.timerToScreen.push_back(end - double(watch.firedNs) / 1e6);
}

} // namespace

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
    TimerWatch watch;
    Environment env(FileOps::system(), watch, server.get(), StateFolders::fromXdg());
    QTemporaryDir work;
    const QString queue = work.path() + QStringLiteral("/queue");
    const QString sorted = work.path() + QStringLiteral("/sorted");
    QDir().mkpath(queue);
    QDir().mkpath(sorted);
    // Cases: own size / fitted, each with and without decoding ahead.
    struct Case {
        const char *name;
        bool fit, prefetch;
        Advance result;
    } cases[] = {{"own size, decoded ahead", false, true, {}},
                 {"own size, not decoded ahead", false, false, {}},
                 {"fitted, decoded ahead", true, true, {}},
                 {"fitted, not decoded ahead", true, false, {}}};
    const int files = rounds * int(std::size(cases)) + 2;
    for (int i = 0; i < files; ++i)
        QFile::copy(picture, queue + QStringLiteral("/p%1.jpg").arg(i, 4, 10, QLatin1Char('0')));

    double first = 0;
    {
        TFormMain form(env);
        form.resize(1280, 900);
        form.show();
        const Controls c{form.findChild<QTreeView *>(QStringLiteral("FileList")),
                         form.findChild<QLabel *>(QStringLiteral("StatusPanel1")),
                         form.findChild<QLabel *>(QStringLiteral("Image1")),
                         form.findChild<TPreviewPane *>(QStringLiteral("ScrollBox1"))};
        first = timerToScreen(form, c, picture, rounds);

        form.settings().SelectNextAfterMove = true;
        form.moves().addTargetRow(QStringLiteral("sorted"), sorted);
        auto *classes = form.findChild<QTreeWidget *>(QStringLiteral("TargetDirList"));
        classes->setCurrentItem(classes->topLevelItem(0));
        form.fileList().AddFiles({queue});
        c.fileList->setFocus();
        // Rounds of the cases in turn, so that a slower moment of the machine hits all alike.
        for (int round = 0; round < rounds; ++round) {
            for (Case &k : cases) {
                c.pane->setFit(k.fit);
                c.pane->setPrefetch(k.prefetch);
                // The picture in front of the user, looked at until the next one is decoded
                // ahead (or as long as that takes, without).
                const qint64 before = c.image1->pixmap().cacheKey();
                c.fileList->setCurrentIndex(form.fileList().model()->index(0, 0));
                form.Timer1Timer();
                waitForNewPicture(c, before);
                const QString next = form.fileList().model()->entryAt(1)->FullPath;
                QElapsedTimer look;
                look.start();
                waitUntil([&] { return c.pane->isPrefetched(next) || look.elapsed() > 1500; });
                advanceOnce(form, c, watch, k.result);
            }
        }
    }
    server.reset();
    std::printf("timer-to-screen %.1f\n", first);
    for (const Case &k : cases)
        std::printf("%-28s Space to screen %6.1f ms, timer fired to screen %6.1f ms\n", k.name,
                    median(k.result.spaceToScreen), median(k.result.timerToScreen));
    int selectedHere = 0;
    for (const Case &k : cases)
        selectedHere += k.result.selectedHere;
    std::printf("next file selected by the window (SelectNextAfterMove): %s\n",
                selectedHere == 0 ? "yes" : "no, by the benchmark");
    for (int i = 0; i < 4; i += 2)
        std::printf("%s: timer fired to screen without / with decoding ahead: %.1fx "
                    "(goal: with it within 30 ms)\n",
                    cases[i].fit ? "fitted" : "own size",
                    median(cases[i + 1].result.timerToScreen) /
                        std::max(0.1, median(cases[i].result.timerToScreen)));
    return 0;
}
