// The undo journal at its limits: recording a batch of 10,000 moves into an empty journal and
// into a full one (100 batches of 10,000 moves), moving one file with the full journal, and
// taking the last batch back ("元に戻す") from each, with real files.
//
//   build/bench/undojournal/bench_undojournal [moves] [batches]   (default 10000 moves, 100)
//
// The full journal is made through the journal itself, batch by batch, and how long that took
// is printed too. The journals and the files lie on the file system of the build tree, not a
// RAM disk, so that the syncs are real ones.
#include "core/moveaskers.h"
#include "core/progress.h"
#include "main/filelistmodel.h"
#include "main/movebatch.h"
#include "main/undojournal.h"
#include "main/undomoves.h"
#include "platform/fileops.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QItemSelectionModel>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>

using namespace velmora;

namespace {

double seconds(const QElapsedTimer &t) {
    return double(t.nsecsElapsed()) / 1e9;
}

[[noreturn]] void fail(const char *what) {
    std::fprintf(stderr, "%s\n", what);
    std::exit(1);
}

// Paths as long as a picture collection's usually are (the full journal is about 127 MB).
QString oldPathOf(int batch, int n) {
    return QStringLiteral("/home/someone/Pictures/unsorted/2023-05 holiday/batch%1/IMG_%2.jpg")
        .arg(batch, 3, 10, QLatin1Char('0'))
        .arg(n, 8, 10, QLatin1Char('0'));
}

QString newPathOf(int batch, int n) {
    return QStringLiteral("/home/someone/Pictures/sorted/landscapes/batch%1/IMG_%2.jpg")
        .arg(batch, 3, 10, QLatin1Char('0'))
        .arg(n, 8, 10, QLatin1Char('0'));
}

// One batch of moves, as a move batch records it: each move before it is made, and again
// once it is done.
void record(UndoJournal &journal, const QList<UndoMove> &moves) {
    if (journal.beginBatch() != 0)
        fail("cannot begin a batch");
    for (const UndoMove &move : moves)
        if (journal.intend(move) != 0 || journal.record(move) != 0)
            fail("cannot record a move");
    if (journal.endBatch() != 0)
        fail("cannot end a batch");
}

// 10,000 files lying in the class as a batch left them, and the moves that put them there.
QList<UndoMove> makeMovedFiles(const QString &work, int count) {
    const QString from = work + QStringLiteral("/in");
    const QString to = work + QStringLiteral("/class");
    QDir(from).removeRecursively();
    QDir(to).removeRecursively();
    QDir().mkpath(from);
    QDir().mkpath(to);
    const QByteArray content(4096, 'v');
    QList<UndoMove> moves;
    moves.reserve(count);
    for (int i = 0; i < count; ++i) {
        const QString name = QStringLiteral("/img%1.jpg").arg(i, 5, 10, QLatin1Char('0'));
        QFile file(to + name);
        if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size())
            fail("cannot write a file");
        file.close();
        const FileStat st = FileOps::system().stat(to + name);
        moves.append({from + name, to + name, st.size, st.mtimeMs, st.device, st.inode});
    }
    return moves;
}

struct NeverAsked final : OverwriteAsker {
    bool AskOverwrite(const QString &, const QString &, SameNamePolicy &) override {
        fail("unexpected conflict");
    }
};

struct QuietView final : BatchView {
    QString last;
    void batchStarted() override {}
    void batchEnded() override {}
    void rowsLeft() override {}
    void keepPainting() override {}
    void report(const QString &text) override { last = text; }
};

// Takes the last batch back, every file of it; the seconds it took.
double undo(UndoJournal &journal, const QString &work, int count) {
    FileListModel model{FileOps::system()};
    QItemSelectionModel selection(&model);
    QuietView view;
    UndoMoves undoMoves(model, selection, view);
    NeverAsked asker;
    QElapsedTimer t;
    t.start();
    if (!undoMoves.undoLast(journal, asker, FileOps::system(), noProgress()))
        fail("nothing to undo");
    const double taken = seconds(t);
    if (QDir(work + QStringLiteral("/in")).entryList(QDir::Files).size() != count) {
        std::fprintf(stderr, "%s\n", qPrintable(view.last));
        fail("the undo did not bring every file back");
    }
    return taken;
}

} // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    const int moves = argc > 1 ? std::atoi(argv[1]) : 10000;
    const int batches = argc > 2 ? std::atoi(argv[2]) : UndoJournal::kMaxBatches;

    QTemporaryDir work(QDir::currentPath() + QStringLiteral("/bench_undojournal-XXXXXX"));
    const QString files = work.path() + QStringLiteral("/files");

    // An empty journal.
    double appendEmpty = 0, undoEmpty = 0;
    {
        const QList<UndoMove> real = makeMovedFiles(files, moves);
        UndoJournal journal(work.path() + QStringLiteral("/empty"), FileOps::system());
        QElapsedTimer t;
        t.start();
        record(journal, real);
        appendEmpty = seconds(t);
        undoEmpty = undo(journal, files, moves);
    }

    // A full one.
    const QString fullFolder = work.path() + QStringLiteral("/full");
    QElapsedTimer fill;
    fill.start();
    {
        UndoJournal journal(fullFolder, FileOps::system());
        for (int b = 0; b < batches; ++b) {
            QList<UndoMove> list;
            list.reserve(moves);
            for (int n = 0; n < moves; ++n)
                list.append({oldPathOf(b, n), newPathOf(b, n), 1000000 + n, 1684000000000 + n, 2049,
                             quint64(5000000 + n)});
            record(journal, list);
        }
    }
    const double filled = seconds(fill);
    qint64 journalBytes = 0;
    for (const QFileInfo &info : QDir(fullFolder).entryInfoList(QDir::Files | QDir::NoDotAndDotDot))
        journalBytes += info.size();
    for (const QFileInfo &info : QDir(fullFolder).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot))
        for (const QFileInfo &inner : QDir(info.filePath()).entryInfoList(QDir::Files))
            journalBytes += inner.size();

    double oneFile = 0, appendFull = 0, undoFull = 0;
    {
        UndoJournal journal(fullFolder, FileOps::system()); // as in a window started afresh
        QElapsedTimer t;
        t.start();
        record(journal, {{oldPathOf(999, 1), newPathOf(999, 1), 1, 2, 3, 4}});
        oneFile = seconds(t);
        // That batch is taken back by hand, so that the next one is the last again.
        const QList<UndoMove> real = makeMovedFiles(files, moves);
        t.restart();
        record(journal, real);
        appendFull = seconds(t);
        undoFull = undo(journal, files, moves);
    }

    std::printf("undo journal: batches of %d moves, full = %d batches (%.1f MB on disk, made in "
                "%.1f s)\n",
                moves, batches, double(journalBytes) / 1e6, filled);
    std::printf("  recording a batch, empty journal     %8.3f s\n", appendEmpty);
    std::printf("  recording a batch, full journal      %8.3f s\n", appendFull);
    std::printf("  recording one move, full journal     %8.3f s\n", oneFile);
    std::printf("  undo of the last batch, empty        %8.3f s\n", undoEmpty);
    std::printf("  undo of the last batch, full         %8.3f s\n", undoFull);
    return 0;
}
