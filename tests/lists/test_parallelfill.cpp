// Filling the list editor reads its files side by side: every row, fault, matched path and stop
// must be what reading one file after the other gives. The expected results here come from a
// plain loop over GetFileCRC32, written out in the test.

#include "platform/filename.h"
#include "tests/support/testsupport.h"
#include "tests/support/unreadableops.h"
#include "tools/lists/checksumpool.h"
#include "tools/lists/listfill.h"

#include <QDir>

#include <gtest/gtest.h>

#include <cerrno>

using namespace velmora;

namespace {

const TextCodec kSjis(TextCodec::Cp932);

// Everything the filling hands out, in the order it came.
struct Collect final : ListFillSink {
    QStringList events; // rows, matched paths and faults in one sequence
    int stopAfter = -1; // keepGoing() answers false after this many calls
    int polls = 0;
    void addRow(const ListRow &row, const QString &matchedPath) override {
        events << QStringLiteral("row|%1|%2|%3|%4|%5|%6|%7")
                      .arg(row.name, row.size, row.pictureSize, row.crc, row.comment)
                      .arg(row.status)
                      .arg(matchedPath);
    }
    void lineFault(const QString &message) override {
        events << QStringLiteral("fault|") + message;
    }
    bool keepGoing() override {
        ++polls;
        return stopAfter < 0 || polls <= stopAfter;
    }
};

// The filling as it was before its files were read side by side: one file after the other,
// each read to its end on this thread.
FillResult referenceExport(const QStringList &files, Collect &sink, FileOps &ops) {
    FillResult result;
    const ReadPoll poll = [&sink] { return sink.keepGoing(); };
    for (const QString &path : files) {
        if (!sink.keepGoing()) {
            result.stopped = true;
            break;
        }
        const FileChecksum sum = GetFileCRC32(path, ops, poll);
        if (sum.status == FileChecksum::Missing) {
            result.missing << path;
            continue;
        }
        if (!sum.ok()) {
            if (sum.error.isEmpty())
                result.stopped = true;
            else
                result.error = sum.error;
            break;
        }
        ListRow row;
        row.name = path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
        row.size = QString::number(sum.size);
        row.pictureSize = kUnknownPictureSize;
        row.crc = crc32Text(sum.crc);
        sink.addRow(row, QString());
        ++result.rows;
    }
    return result;
}

FillResult referenceImport(const QString &listFile, bool crcList, Collect &sink, FileOps &ops) {
    FillResult result;
    const QByteArray data = test::readFile(listFile);
    const ParsedList parsed =
        crcList ? readCrcList(data, listFile, kSjis) : readCsvList(data, listFile, kSjis);
    result.description = parsed.description;
    const ReadPoll poll = [&sink] { return sink.keepGoing(); };
    for (const ListLine &line : parsed.lines) {
        if (!sink.keepGoing()) {
            result.stopped = true;
            break;
        }
        if (!line.fault.isEmpty()) {
            sink.lineFault(lineReport(line.number, line.fault));
            continue;
        }
        const FileChecksum sum = GetFileCRC32(line.record.path, ops, poll);
        if (sum.status == FileChecksum::Unreadable && sum.error.isEmpty()) {
            result.stopped = true;
            break;
        }
        const int status = verifyStatus(line.record, sum, crcList);
        if (status < 0) {
            sink.lineFault(lineReport(line.number, sum.error));
            continue;
        }
        ListRow row{line.record.name, line.record.size,    line.record.pictureSize,
                    line.record.crc,  line.record.comment, status};
        sink.addRow(row, status == 0 ? line.record.path : QString());
        ++result.rows;
    }
    return result;
}

void expectSameResult(const FillResult &got, const FillResult &expected) {
    EXPECT_EQ(got.error, expected.error);
    EXPECT_EQ(got.description, expected.description);
    EXPECT_EQ(got.stopped, expected.stopped);
    EXPECT_EQ(got.rows, expected.rows);
    EXPECT_EQ(got.missing, expected.missing);
}

// Contents of many sizes, so that the readers finish out of order: empty, one byte, several
// blocks, and two files long enough for the reading to poll during them.
QByteArray content(int i) {
    static const int sizes[] = {0, 1, 9, 4096, 262144, 262145, 700001, 9 << 20, 33, 65536};
    const int size = i < 10 ? sizes[i] : (i * 7919) % 50000;
    QByteArray bytes(size, Qt::Uninitialized);
    quint32 x = quint32(i) * 2654435761u + 1;
    for (char &c : bytes) {
        x = x * 1103515245u + 12345u;
        c = char(x >> 24);
    }
    return bytes;
}

class ParallelFill : public ::testing::TestWithParam<int> {
protected:
    static void SetUpTestSuite() {
        s_dir = new test::RawTempDir;
        for (int i = 0; i < kFiles; ++i)
            s_files << test::writeFile(
                s_dir->path() + QStringLiteral("/f%1.jpg").arg(i, 3, 10, QLatin1Char('0')),
                content(i));
    }
    static void TearDownTestSuite() {
        delete s_dir;
        s_dir = nullptr;
        s_files.clear();
    }
    static QString folder() { return s_dir->path(); }

    static constexpr int kFiles = 80;
    static inline test::RawTempDir *s_dir = nullptr;
    static inline QStringList s_files;
};

} // namespace

// Export: every file listed in order, a name that is not UTF-8 and an empty file among them; a
// missing file and a folder left out; an unreadable file stops the filling at the same row.
TEST_P(ParallelFill, ExportGivesTheRowsOfReadingOneByOne) {
    const int threads = GetParam();
    QStringList files = s_files;
    files.insert(3, test::writeRawFile(folder(), QByteArray("\x95\x5c\x8e\x86\xff.jpg"), "raw"));
    files.insert(10, folder() + QStringLiteral("/gone.jpg"));
    files.insert(20, folder());
    test::UnreadableOps none;
    Collect got, expected;
    expectSameResult(fillFromFiles(files, {}, got, noProgress(), none, threads),
                     referenceExport(files, expected, none));
    EXPECT_EQ(got.events, expected.events);
    EXPECT_EQ(got.events.size(), files.size() - 2);
    EXPECT_EQ(got.polls, expected.polls);

    for (const int error : {EACCES, EIO}) {
        SCOPED_TRACE(error);
        test::UnreadableOps ops;
        ops.refuse.insert(files.at(40), error);
        Collect stoppedGot, stoppedExpected;
        const FillResult r = fillFromFiles(files, {}, stoppedGot, noProgress(), ops, threads);
        expectSameResult(r, referenceExport(files, stoppedExpected, ops));
        EXPECT_EQ(r.error, FileOps::errorText(error));
        EXPECT_EQ(stoppedGot.events, stoppedExpected.events);
    }
}

// Import of a CSV and a CRC list: matches, a changed size, a changed content, missing files,
// unreadable files (a fault on their line, the rest goes on), lines with faults, a folder.
TEST_P(ParallelFill, ImportGivesTheRowsOfReadingOneByOne) {
    const int threads = GetParam();
    QList<ListRow> rows;
    for (const QString &path : s_files) {
        const FileChecksum sum = GetFileCRC32(path, FileOps::system());
        ASSERT_TRUE(sum.ok());
        rows << ListRow{path.mid(path.lastIndexOf(QLatin1Char('/')) + 1),
                        QString::number(sum.size),
                        kUnknownPictureSize,
                        crc32Text(sum.crc),
                        QString(),
                        -1};
    }
    rows[5].size = QStringLiteral("12");           // size differs
    rows[6].crc = QStringLiteral("0BADF00D");      // CRC differs
    rows[12].name = QStringLiteral("missing.jpg"); // no such file
    ASSERT_TRUE(QDir(folder()).mkpath(QStringLiteral("sub.jpg")));
    rows << ListRow{QStringLiteral("sub.jpg"),  QStringLiteral("1"), kUnknownPictureSize,
                    QStringLiteral("00000000"), QString(),           -1}; // a folder is no file
    rows << rows[0];                                                      // listed twice
    test::UnreadableOps ops;
    ops.refuse.insert(s_files.at(2), EACCES);
    ops.refuse.insert(s_files.at(70), EIO);
    for (const bool crcList : {false, true}) {
        SCOPED_TRACE(crcList ? "crc" : "csv");
        const QString list =
            folder() + (crcList ? QStringLiteral("/l.crc") : QStringLiteral("/l.csv"));
        ASSERT_EQ(saveList(list, crcList, rows, QStringLiteral("set"), kSjis, QStringLiteral("h"))
                      .error(),
                  QString());
        if (!crcList) // lines with faults between the records
            test::writeFile(list, test::readFile(list) + "no commas\r\nf000.jpg,x,1,\r\n");
        Collect got, expected;
        const FillResult r = fillFromList(list, crcList, kSjis, got, noProgress(), ops, threads);
        expectSameResult(r, referenceImport(list, crcList, expected, ops));
        EXPECT_EQ(got.events, expected.events);
        EXPECT_EQ(got.polls, expected.polls);
        EXPECT_EQ(got.events.filter(QStringLiteral("fault|")).size(), crcList ? 2 : 4);
    }
}

// Cancel part-way, before a file, or while a long file is read: the rows made are the first
// rows of the whole list, in order, exactly those reading one file after the other makes, and
// nothing is asked or added after the answer that stopped it.
TEST_P(ParallelFill, StopPartWayLeavesTheFirstRows) {
    const int threads = GetParam();
    for (const int stopAfter : {0, 1, 7, 8, 9, 10, 30, 79}) {
        SCOPED_TRACE(stopAfter);
        Collect got, expected;
        got.stopAfter = expected.stopAfter = stopAfter;
        test::UnreadableOps ops;
        const FillResult r = fillFromFiles(s_files, {}, got, noProgress(), ops, threads);
        expectSameResult(r, referenceExport(s_files, expected, ops));
        EXPECT_TRUE(r.stopped);
        EXPECT_EQ(got.events, expected.events);
        EXPECT_EQ(got.polls, stopAfter + 1);
    }
}

INSTANTIATE_TEST_SUITE_P(Threads, ParallelFill, ::testing::Values(1, 2, 7, 0),
                         [](const ::testing::TestParamInfo<int> &paramInfo) {
                             return paramInfo.param == 0 ? std::string("default")
                                                         : std::to_string(paramInfo.param);
                         });

// The pool on its own: results in any order of finishing come back by index, an empty path is
// never opened, and a pool dropped before its files are taken stops without hanging.
TEST(ChecksumPool, TakesResultsByIndexAndStopsWhenDropped) {
    test::RawTempDir dir;
    QStringList paths;
    for (int i = 0; i < 30; ++i)
        paths << test::writeFile(dir.path() + QStringLiteral("/p%1").arg(i), content(i % 7));
    paths[4] = QString();
    test::UnreadableOps ops;
    ops.refuse.insert(QString(), EACCES); // would count an open of the empty path
    {
        ChecksumPool pool(paths, ops, 3);
        for (qsizetype i = 0; i < paths.size(); ++i) {
            const FileChecksum sum = pool.take(i);
            if (paths[i].isEmpty()) {
                EXPECT_EQ(sum.status, FileChecksum::Missing);
                continue;
            }
            const FileChecksum one = GetFileCRC32(paths[i], FileOps::system());
            EXPECT_EQ(sum.status, one.status) << i;
            EXPECT_EQ(sum.crc, one.crc) << i;
            EXPECT_EQ(sum.size, one.size) << i;
        }
    }
    EXPECT_EQ(ops.refused, 0);
    {
        ChecksumPool dropped(paths, ops, 4);
        EXPECT_EQ(dropped.take(0).size, 0);
    }
    EXPECT_GE(ChecksumPool::defaultThreads(), 1);
    EXPECT_LE(ChecksumPool::defaultThreads(), 8);
}
