// Joining the split parts of an extract log through the window and through the session alone,
// against `cat` of the same parts in the same run. Each size makes its parts afresh (series of
// two 64-byte parts, the log's lines in series order) and times:
//   - cat: the parts, in series order, into one file through xargs (the floor of reading and
//     writing those bytes, without per-series files, renames and deletions)
//   - the window: opened on the log (loading it and filling the list) and shown, until its
//     automatic run has joined every series and the list is empty
//   - the session: loading the log and its automatic run, without a window (and the loading
//     alone)
// and prints the best of the rounds and the ratios to cat. The parts lie in TMPDIR: put it on
// /dev/shm to leave out the disk's flushes, on a disk to count them.
//
//   build/bench/newsextractor/bench_newsextractor [--rounds N] [--only cat|window|session]
//   [lines...] (default 32000 200000, 3 rounds; --only runs one of them, for a profiler)
#include "core/progress.h"
#include "core/userprompt.h"
#include "platform/codepage.h"
#include "platform/fileops.h"
#include "platform/registry.h"
#include "tools/newsextractor/formtoolnewsextractor.h"
#include "tools/newsextractor/newsextractorsession.h"
#include "tools/newsextractor/newsextractorwindowasker.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTreeWidget>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <utility>

#include <fcntl.h>
#include <unistd.h>

using namespace velmora;

namespace {

double seconds(const QElapsedTimer &t) {
    return double(t.nsecsElapsed()) / 1e9;
}

[[noreturn]] void fail(const char *what) {
    std::fprintf(stderr, "bench_newsextractor: %s\n", what);
    std::exit(1);
}

// Parts p<series>_1 and p<series>_2 of 64 bytes each, and the log naming them.
void makeParts(const QString &folder, int lines) {
    QDir(folder).removeRecursively();
    if (!QDir().mkpath(folder))
        fail("cannot make the folder");
    const QByteArray pad(64, '0');
    QByteArray log;
    for (int s = 0; s < lines / 2; ++s) {
        for (int p = 1; p <= 2; ++p) {
            const QByteArray name = "p" + QByteArray::number(s) + '_' + QByteArray::number(p);
            const int fd =
                ::open(QFile::encodeName(folder + u'/' + QString::fromLatin1(name)).constData(),
                       O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
            if (fd < 0 || ::write(fd, pad.constData(), size_t(pad.size())) != pad.size() ||
                ::close(fd) != 0)
                fail("cannot write a part");
            log += "series " + QByteArray::number(s) + " [" + QByteArray::number(p) +
                   "/2]\tposter\t" + name + "\r\n";
        }
    }
    QFile file(folder + QStringLiteral("/extract.lst"));
    if (!file.open(QIODevice::WriteOnly) || file.write(log) != log.size())
        fail("cannot write the log");
    file.close();
    ::sync();
}

int countParts(const QString &folder) {
    return int(QDir(folder).entryList({QStringLiteral("p*_2")}, QDir::Files).size());
}

double timeCat(const QString &folder, int lines) {
    QByteArray names;
    for (int s = 0; s < lines / 2; ++s)
        names += "p" + QByteArray::number(s) + "_1 p" + QByteArray::number(s) + "_2\n";
    QProcess cat;
    cat.setWorkingDirectory(folder);
    QElapsedTimer timer;
    timer.start();
    cat.start(QStringLiteral("sh"),
              {QStringLiteral("-c"), QStringLiteral("xargs cat > joined.bin")});
    cat.write(names);
    cat.closeWriteChannel();
    if (!cat.waitForFinished(-1) || cat.exitCode() != 0)
        fail("cat failed");
    return seconds(timer);
}

struct QuietAsker final : UserPrompt, NewsExtractorReports {
    void showError(const QString &message) override { showInformation(message); }
    Answer ask(const Question &question) override { return question.escapeAnswer; }
    FileAnswer chooseSaveFile(const FileRequest &) override { return {}; }
    FileAnswer chooseOpenFile(const FileRequest &) override { return {}; }
    QString chooseFolder(const QString &, const QString &) override { return {}; }
    void showInformation(const QString &message) override {
        std::fprintf(stderr, "notice: %s\n", qPrintable(message));
    }
    void showReport(QWidget *, const QStringList &lines) override {
        std::fprintf(stderr, "report of %lld lines\n", qlonglong(lines.size()));
    }
};

double timeWindow(const QString &folder) {
    QuietAsker asker;
    QElapsedTimer timer;
    timer.start();
    Registry store;
    TFormToolNewsExtractor form(nullptr, store, folder + QStringLiteral("/extract.lst"), &asker,
                                &asker, FileOps::system());
    form.show();
    // Shown with a log, the window starts its automatic run once the event loop turns.
    while (form.ExtractLog->topLevelItemCount() > 0)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    return seconds(timer);
}

// The whole time, and the part of it spent loading the log.
std::pair<double, double> timeSession(const QString &folder) {
    QuietAsker asker;
    QElapsedTimer timer;
    timer.start();
    NewsExtractorSession session(FileOps::system());
    if (!session.LoadExtractLog(folder + QStringLiteral("/extract.lst"), TextCodec(TextCodec::Utf8),
                                noProgress()))
        fail("cannot load the log");
    const double load = seconds(timer);
    session.autoCombine(asker, noProgress());
    if (!session.rows().isEmpty())
        fail("the session left rows unjoined");
    return {seconds(timer), load};
}

} // namespace

int main(int argc, char **argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir config;
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(config.path()));
    QApplication app(argc, argv);
    int rounds = 3;
    QString only;
    QList<int> sizes;
    const QStringList args = app.arguments().mid(1);
    for (qsizetype i = 0; i < args.size(); ++i) {
        if (args.at(i) == QLatin1String("--rounds") && i + 1 < args.size())
            rounds = std::max(1, args.at(++i).toInt());
        else if (args.at(i) == QLatin1String("--only") && i + 1 < args.size())
            only = args.at(++i);
        else
            sizes << args.at(i).toInt();
    }
    if (sizes.isEmpty())
        sizes = {32000, 200000};

    QTemporaryDir work;
    const QString folder = work.path() + QStringLiteral("/join");
    std::printf("%-8s %10s %10s %10s %10s %8s %8s\n", "lines", "cat", "window", "session",
                "(loading)", "window×", "session×");
    for (const int lines : sizes) {
        const double none = std::numeric_limits<double>::quiet_NaN();
        double cat = std::numeric_limits<double>::max();
        double window = cat;
        double session = cat;
        double load = cat;
        const auto runs = [&](const char *name) {
            return only.isEmpty() || only == QLatin1String(name);
        };
        for (int round = 0; round < rounds; ++round) {
            if (runs("cat")) {
                makeParts(folder, lines);
                cat = std::min(cat, timeCat(folder, lines));
            }
            if (runs("window")) {
                makeParts(folder, lines);
                window = std::min(window, timeWindow(folder));
                if (countParts(folder) != 0)
                    fail("the window left parts unjoined");
            }
            if (runs("session")) {
                makeParts(folder, lines);
                const auto [whole, loading] = timeSession(folder);
                session = std::min(session, whole);
                load = std::min(load, loading);
                if (countParts(folder) != 0)
                    fail("the session left parts unjoined");
            }
        }
        for (double *figure : {&cat, &window, &session, &load})
            if (*figure == std::numeric_limits<double>::max())
                *figure = none;
        std::printf("%-8d %9.2fs %9.2fs %9.2fs %9.2fs %8.2f %8.2f\n", lines, cat, window, session,
                    load, window / cat, session / cat);
        std::fflush(stdout);
    }
    return 0;
}
