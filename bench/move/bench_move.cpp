// Moving many selected files into a class on one file system, against `mv` for the same files
// in the same run. Each round makes the files afresh (same names, same sizes) and times:
//   - mv -t CLASS FILE...            (one process for all files)
//   - the main window: select all, MoveSelectedTo(CLASS) with the window shown, counting the
//     list's repaints during the batch
//   - MoveFileWithPolicy alone over the same files (the logic without the list)
//   - the main window again with every other name already taken in the class and the policy
//     "skip": the rows that leave are scattered, so the list is compacted in one pass
// and prints the best of the rounds and the ratios to mv.
//
//   build/bench/move/bench_move [files] [rounds]   (default 10000 files, 6 rounds)
#include "core/environment.h"
#include "main/filelistcontroller.h"
#include "main/filelistmodel.h"
#include "main/formmain.h"
#include "main/movecontroller.h"
#include "main/movefile.h"
#include "platform/clock.h"
#include "platform/fileops.h"
#include "platform/haldexbinding.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTreeView>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>

using namespace velmora;

namespace {

double seconds(const QElapsedTimer &t) {
    return double(t.nsecsElapsed()) / 1e9;
}

QStringList makeFiles(const QString &folder, int count) {
    QDir(folder).removeRecursively();
    QDir().mkpath(folder);
    QStringList paths;
    paths.reserve(count);
    const QByteArray content(4096, 'v');
    for (int i = 0; i < count; ++i) {
        const QString path = folder + QStringLiteral("/img%1.jpg").arg(i, 5, 10, QLatin1Char('0'));
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size()) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
            std::exit(1);
        }
        paths << path;
    }
    return paths;
}

int countFiles(const QString &folder) {
    return int(QDir(folder).entryList(QDir::Files).size());
}

struct NeverAsked final : OverwriteAsker {
    bool AskOverwrite(const QString &, const QString &, SameNamePolicy &) override {
        std::fprintf(stderr, "unexpected conflict\n");
        std::exit(1);
    }
};

class PaintCounter final : public QObject {
public:
    int paints = 0;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override {
        if (event->type() == QEvent::Paint)
            ++paints;
        return QObject::eventFilter(watched, event);
    }
};

} // namespace

int main(int argc, char **argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir config;
    qputenv("XDG_CONFIG_HOME", config.path().toUtf8()); // never the user's settings
    QApplication app(argc, argv);
    const int files = argc > 1 ? std::atoi(argv[1]) : 10000;
    const int rounds = argc > 2 ? std::atoi(argv[2]) : 6;

    // On the file system of the build tree, not a RAM disk, so the renames are real ones.
    QTemporaryDir work(QDir::currentPath() + QStringLiteral("/bench_move-XXXXXX"));
    const QString source = work.path() + QStringLiteral("/in");
    const QString target = work.path() + QStringLiteral("/class");

    HaldexServerPtr server = createHaldexServer().valueOr(nullptr);
    SystemClock clock;
    Environment env(FileOps::system(), clock, server.get(), StateFolders::fromXdg());
    auto form = std::make_unique<TFormMain>(env);
    form->show();
    PaintCounter counter;
    form->findChild<QTreeView *>(QStringLiteral("FileList"))
        ->viewport()
        ->installEventFilter(&counter);
    NeverAsked asker;

    double bestMv = 1e9, bestWindow = 1e9, bestLogic = 1e9;
    int paints = 0;
    auto freshTarget = [&] {
        QDir(target).removeRecursively();
        QDir().mkpath(target);
    };
    auto runMv = [&] {
        const QStringList paths = makeFiles(source, files);
        freshTarget();
        QElapsedTimer t;
        t.start();
        // In parts of 10,000 files: a whole list of 100,000 paths exceeds the argument limit.
        int status = 0;
        for (qsizetype i = 0; i < paths.size() && status == 0; i += 10000)
            status =
                QProcess::execute(QStringLiteral("mv"),
                                  QStringList{QStringLiteral("-t"), target} + paths.mid(i, 10000));
        bestMv = std::min(bestMv, seconds(t));
        if (status != 0 || countFiles(target) != files) {
            std::fprintf(stderr, "mv failed\n");
            std::exit(1);
        }
    };
    auto runWindow = [&] {
        makeFiles(source, files);
        freshTarget();
        form->fileList().AddFiles({source});
        form->fileList().selectAll();
        QCoreApplication::processEvents();
        counter.paints = 0;
        QElapsedTimer t;
        t.start();
        form->moves().MoveSelectedTo(target);
        bestWindow = std::min(bestWindow, seconds(t));
        paints = counter.paints;
        if (form->fileList().model()->rowCount() != 0 || countFiles(target) != files) {
            std::fprintf(stderr, "the window did not move every file\n");
            std::exit(1);
        }
    };
    auto runLogic = [&] {
        const QStringList paths = makeFiles(source, files);
        freshTarget();
        QElapsedTimer t;
        t.start();
        for (const QString &path : paths) {
            SameNamePolicy action = SameNamePolicy::Ask;
            if (!MoveFileWithPolicy(path, target + QLatin1Char('/') + QFileInfo(path).fileName(),
                                    action, asker, FileOps::system())) {
                std::fprintf(stderr, "MoveFileWithPolicy failed on %s\n", qPrintable(path));
                std::exit(1);
            }
        }
        bestLogic = std::min(bestLogic, seconds(t));
    };
    // The file system's state after each step (journal, directory blocks) favours some
    // positions: every contender takes every position in turn.
    const std::function<void()> contenders[] = {runMv, runWindow, runLogic};
    for (int round = 0; round < rounds; ++round)
        for (int i = 0; i < 3; ++i)
            contenders[(round + i) % 3]();
    // Every other file stays (its name is taken, policy "skip"): scattered rows leave.
    double bestScattered = 1e9;
    form->settings().SameNameAction = SameNamePolicy::Skip;
    for (int round = 0; round < std::max(1, rounds / 2); ++round) {
        const QStringList paths = makeFiles(source, files);
        freshTarget();
        for (int i = 1; i < files; i += 2)
            QFile(target + QLatin1Char('/') + QFileInfo(paths.at(i)).fileName())
                .open(QIODevice::WriteOnly);
        form->fileList().AddFiles({source});
        form->fileList().selectAll();
        QCoreApplication::processEvents();
        QElapsedTimer t;
        t.start();
        form->moves().MoveSelectedTo(target);
        bestScattered = std::min(bestScattered, seconds(t));
        if (form->fileList().model()->rowCount() != files / 2 || countFiles(source) != files / 2) {
            std::fprintf(stderr, "the window left %d rows and %d files, not %d\n",
                         form->fileList().model()->rowCount(), countFiles(source), files / 2);
            std::exit(1);
        }
        form->fileList().selectAll();
        form->fileList().removeSelected();
    }
    form.reset();
    server.reset();

    std::printf("moving %d files into a class on one file system (best of %d rounds)\n", files,
                rounds);
    std::printf("  mv -t CLASS FILE...                 %8.3f s\n", bestMv);
    std::printf(
        "  main window, MoveSelectedTo         %8.3f s   %.2fx mv   (%d repaints of the list)\n",
        bestWindow, bestWindow / bestMv, paints);
    std::printf("  MoveFileWithPolicy alone            %8.3f s   %.2fx mv\n", bestLogic,
                bestLogic / bestMv);
    std::printf("  main window, every other name taken %8.3f s   (%d moved, %d skipped)\n",
                bestScattered, files - files / 2, files / 2);
    return 0;
}
