/*
 * Tests the list routines: fillFromFiles reads files into rows, fillFromList reads a CSV or CRC
 * list and checks each listed file beside it, and saveList writes rows back out. Each fill hands
 * rows, matched paths and per-line faults to a Collect sink, and polls its keepGoing so a test can
 * stop a run part way. File access goes through FileOps: the real system, or test::UnreadableOps,
 * which refuses chosen paths with a chosen errno so read failures can be tested whatever the
 * user's rights. Each test works in its own temporary directory.
 */
#include "tests/support/testsupport.h"
#include "tests/support/unreadableops.h"
#include "tools/lists/listfill.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>

using namespace velmora;

namespace {

// Lists are read and written in this code page; the Windows test encodes its list bytes with it
// too.
const TextCodec kSjis(TextCodec::Cp932);
// The address an empty store gives, which the lists carry when nothing else is stored.
const QString kHomePage = settings::HomePage.fallback;

// Collects what the filling hands out.
struct Collect final : ListFillSink {
    // Filled together with matched in addRow, so index i of rows and of matched belong to the same
    // list entry.
    QList<ListRow> rows;
    QStringList matched;
    // Kept apart from rows: a faulty line adds a message here and no row.
    QStringList faults;
    int stopAfter = -1; // keepGoing() answers false after this many calls
    int polls = 0;
    void addRow(const ListRow &row, const QString &matchedPath) override {
        rows << row;
        matched << matchedPath;
    }
    void lineFault(const QString &message) override { faults << message; }
    // Counts only when a limit is set, since || stops before ++polls; with stopAfter 2, calls one
    // and two answer true and the third answers false.
    bool keepGoing() override { return stopAfter < 0 || ++polls <= stopAfter; }
};

class ListFill : public ::testing::Test {
protected:
    // Stops the test at once if the temporary directory could not be made, so no test writes
    // elsewhere.
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }
    // Returns the written path; writing an existing name again replaces its content, which the
    // verify test uses to change files after saving.
    QString file(const QString &name, const QByteArray &content) {
        return test::writeFile(dir.filePath(name), content);
    }
    QString path(const QString &name) const { return dir.filePath(name); }
    QTemporaryDir dir;
    test::ScopedConfigHome config;
};

} // namespace

TEST_F(ListFill, ExportRowsSkipMissingFilesAndStopAtUnreadable) {
    const QString a = file(QStringLiteral("a.txt"), "123456789");
    const QString b = file(QStringLiteral("表紙.jpg"), "abc");
    Collect sink;
    // The missing middle path is skipped without an error, which is why three paths give two rows.
    // No sizer is given, so pictureSize stays unknown.
    const FillResult r = fillFromFiles({a, path(QStringLiteral("gone.jpg")), b}, {}, sink,
                                       noProgress(), FileOps::system());
    EXPECT_TRUE(r.error.isEmpty());
    ASSERT_EQ(sink.rows.size(), 2);
    EXPECT_EQ(sink.rows[0].name, QStringLiteral("a.txt"));
    EXPECT_EQ(sink.rows[0].size, QStringLiteral("9"));
    EXPECT_EQ(sink.rows[0].crc, QStringLiteral("CBF43926"));
    EXPECT_EQ(sink.rows[0].pictureSize, kUnknownPictureSize);
    // Exported rows are not compared against anything, so they carry status -1 rather than 0-3.
    EXPECT_EQ(sink.rows[0].status, -1);
    EXPECT_EQ(sink.rows[1].name, QStringLiteral("表紙.jpg"));
    EXPECT_EQ(sink.rows[1].crc, QStringLiteral("352441C2"));

    // With a picture sizer (a CRC list), each row carries its text.
    Collect sized;
    fillFromFiles(
        {a}, [](const QString &) { return pictureSizeText(64, 48); }, sized, noProgress(),
        FileOps::system());
    // Each number is right-aligned in four columns: 64 gives "  64", 48 gives "  48", joined by "
    // x ".
    EXPECT_EQ(sized.rows.value(0).pictureSize, QStringLiteral("  64 x   48"));

    // A file that cannot be read stops the export with the system's reason; the rows before it
    // stay. Injected, so it holds for root as well.
    const QString locked = file(QStringLiteral("locked"), "x");
    test::UnreadableOps ops;
    ops.refuse.insert(locked, EACCES);
    Collect stopped;
    // a is read, locked is refused and b is never reached. So one row, one refusal, and stopped
    // stays false because the stop came from the error, not from keepGoing.
    const FillResult s = fillFromFiles({a, locked, b}, {}, stopped, noProgress(), ops);
    EXPECT_EQ(s.error, FileOps::errorText(EACCES));
    EXPECT_FALSE(s.stopped);
    ASSERT_EQ(stopped.rows.size(), 1);
    EXPECT_EQ(stopped.rows[0].name, QStringLiteral("a.txt"));
    EXPECT_EQ(ops.refused, 1);
}

// A list file that cannot be read gives its reason and no rows; a listed file that cannot be
// read gives a fault on its line and the verifying goes on.
TEST_F(ListFill, UnreadableListOrListedFileIsReported) {
    const QString a = file(QStringLiteral("a.jpg"), "abc");
    const QString b = file(QStringLiteral("b.jpg"), "abc");
    const QString list =
        file(QStringLiteral("l.csv"), "a.jpg,3,352441C2,\r\nb.jpg,3,352441C2,\r\n");
    // Two different errno values show that the reported text follows the error given, not a fixed
    // message.
    for (const int error : {EACCES, EIO}) {
        test::UnreadableOps ops;
        ops.refuse.insert(list, error);
        Collect none;
        // Here the list itself is refused, so nothing is parsed.
        const FillResult r = fillFromList(list, false, kSjis, none, noProgress(), ops);
        EXPECT_EQ(r.error, FileOps::errorText(error)) << error;
        EXPECT_TRUE(none.rows.isEmpty()) << error;

        test::UnreadableOps fileOps;
        fileOps.refuse.insert(a, error);
        Collect sink;
        // Now only a.jpg is refused: its line becomes a fault, b.jpg still verifies, and the
        // overall error stays empty.
        const FillResult v = fillFromList(list, false, kSjis, sink, noProgress(), fileOps);
        EXPECT_TRUE(v.error.isEmpty()) << error;
        ASSERT_EQ(sink.rows.size(), 1) << error;
        EXPECT_EQ(sink.rows[0].name, QStringLiteral("b.jpg"));
        EXPECT_EQ(sink.rows[0].status, 0);
        // Line numbers in faults count from 1.
        EXPECT_EQ(sink.faults, QStringList{lineReport(1, FileOps::errorText(error))}) << error;
    }
}

// A file of 2 GiB and more is listed with its true size, and written so into both formats.
TEST_F(ListFill, ExportListsLargeFilesWithTheirTrueSize) {
    const QString big = path(QStringLiteral("big.bin"));
    // 2^31 + 7 = 2147483655, past the largest 32-bit signed value, so the size must not be kept in
    // an int.
    const qint64 size = Q_INT64_C(2147483648) + 7;
    {
        QFile f(big);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // Growing the file fills the new bytes with zeros, so no data has to be written.
        ASSERT_TRUE(f.resize(size));
    }
    Collect sink;
    fillFromFiles({big}, {}, sink, noProgress(), FileOps::system());
    ASSERT_EQ(sink.rows.size(), 1);
    EXPECT_EQ(sink.rows[0].size, QStringLiteral("2147483655"));
    const QString csv = path(QStringLiteral("big.csv"));
    ASSERT_EQ(saveList(csv, false, sink.rows, QString(), kSjis, kHomePage).error(), QString());
    // A CSV line is name,size,crc,comment with the comment empty here, ended by CR LF.
    EXPECT_EQ(test::readFile(csv), "big.bin,2147483655," + sink.rows[0].crc.toLatin1() + ",\r\n");
    const QString crc = path(QStringLiteral("big.crc"));
    ASSERT_EQ(saveList(crc, true, sink.rows, QString(), kSjis, kHomePage).error(), QString());
    // The CRC list shows the size with thousands commas and space padding, unlike the bare digits
    // in the CSV.
    EXPECT_TRUE(test::readFile(crc).contains("  2,147,483,655  "));
    // Both verify: the big file is status 0.
    for (const auto &[list, crcList] : {std::pair{csv, false}, std::pair{crc, true}}) {
        Collect check;
        const FillResult r =
            fillFromList(list, crcList, kSjis, check, noProgress(), FileOps::system());
        EXPECT_TRUE(r.error.isEmpty());
        ASSERT_EQ(check.rows.size(), 1);
        EXPECT_EQ(check.rows[0].status, 0);
        EXPECT_EQ(check.matched, QStringList{big});
    }
}

// Statuses 0-3 against one CSV list: unchanged, truncated, altered at the same size, deleted.
// A CRC list never reports 1: a changed size shows as a CRC difference.
TEST_F(ListFill, VerifiesEveryStatus) {
    const QStringList names{QStringLiteral("same.jpg"), QStringLiteral("short.jpg"),
                            QStringLiteral("alter.jpg"), QStringLiteral("gone.jpg")};
    QStringList paths;
    for (const QString &n : names)
        paths << file(n, "0123456789");
    Collect exported;
    fillFromFiles(paths, {}, exported, noProgress(), FileOps::system());
    // The comma inside the comment has to survive the CSV round trip; both formats are checked for
    // it after reading back.
    exported.rows[2].comment = QStringLiteral("a, comment");
    ASSERT_EQ(
        saveList(path(QStringLiteral("l.csv")), false, exported.rows, QString(), kSjis, kHomePage)
            .error(),
        QString());
    // The description "set" is written into the CRC list and comes back as
    // FillResult::description.
    ASSERT_EQ(saveList(path(QStringLiteral("l.crc")), true, exported.rows, QStringLiteral("set"),
                       kSjis, kHomePage)
                  .error(),
              QString());

    // After saving, short.jpg shrinks to 5 bytes, alter.jpg keeps 10 bytes but changes one, and
    // gone.jpg is deleted.
    file(QStringLiteral("short.jpg"), "01234");
    file(QStringLiteral("alter.jpg"), "01234X6789");
    QFile::remove(paths[3]);

    Collect csv;
    FillResult r = fillFromList(path(QStringLiteral("l.csv")), false, kSjis, csv, noProgress(),
                                FileOps::system());
    EXPECT_TRUE(r.error.isEmpty());
    ASSERT_EQ(csv.rows.size(), 4);
    EXPECT_EQ(csv.rows[0].status, 0);
    EXPECT_EQ(csv.rows[1].status, 1);
    EXPECT_EQ(csv.rows[2].status, 2);
    EXPECT_EQ(csv.rows[3].status, 3);
    EXPECT_EQ(csv.rows[2].comment, QStringLiteral("a, comment"));
    EXPECT_EQ(csv.rows[0].pictureSize, kUnknownPictureSize);
    // A path is matched only when the file verifies; changed and missing entries report an empty
    // string.
    EXPECT_EQ(csv.matched, (QStringList{paths[0], QString(), QString(), QString()}));

    Collect crc;
    r = fillFromList(path(QStringLiteral("l.crc")), true, kSjis, crc, noProgress(),
                     FileOps::system());
    EXPECT_EQ(r.description, QStringLiteral("set"));
    ASSERT_EQ(crc.rows.size(), 4);
    // The shortened file is 2 here, not 1, because a CRC list verifies by CRC only.
    EXPECT_EQ(crc.rows[1].status, 2);
    EXPECT_EQ(crc.rows[2].status, 2);
    EXPECT_EQ(crc.rows[3].status, 3);
    EXPECT_EQ(crc.rows[2].comment, QStringLiteral("a, comment"));
    EXPECT_EQ(crc.rows[0].size, QStringLiteral("10"));
    EXPECT_TRUE(crc.faults.isEmpty());

    // Every status from 0 to 3 must have display text.
    for (const Collect *c : {&csv, &crc})
        for (const ListRow &row : c->rows)
            EXPECT_FALSE(compareResultText(row.status).isEmpty());
}

// A list made on Windows: Shift-JIS bytes, CR LF, a name in double-byte characters.
TEST_F(ListFill, VerifiesShiftJisListsAgainstFilesOfThoseNames) {
    file(QStringLiteral("表紙.jpg"), "123456789");
    file(QStringLiteral("ソース.png"), "abc");
    // The dereference takes the encoded bytes, which this text is expected to have. The second CRC
    // is in lower case, and the third name has no file.
    const QByteArray list =
        *kSjis.encode(QStringLiteral("表紙.jpg,9,CBF43926,表紙\r\nソース.png,3,352441c2,\r\n"
                                     "なし.png,3,352441C2,\r\n"));
    file(QStringLiteral("win.csv"), list);
    Collect sink;
    fillFromList(path(QStringLiteral("win.csv")), false, kSjis, sink, noProgress(),
                 FileOps::system());
    ASSERT_EQ(sink.rows.size(), 3);
    EXPECT_EQ(sink.rows[0].status, 0);
    EXPECT_EQ(sink.rows[0].comment, QStringLiteral("表紙"));
    EXPECT_EQ(sink.rows[1].status, 0);
    // Lower-case hex still matches (status 0), and the row shows the CRC as the list wrote it.
    EXPECT_EQ(sink.rows[1].crc, QStringLiteral("352441c2")); // shown as listed
    EXPECT_EQ(sink.rows[2].status, 3);
    EXPECT_EQ(sink.matched[0], path(QStringLiteral("表紙.jpg")));
}

TEST_F(ListFill, FaultsAreReportedPerLineAndReadingGoesOn) {
    file(QStringLiteral("a.jpg"), "abc");
    file(QStringLiteral("bad.csv"),
         "a.jpg,3,352441C2,\r\nno commas\r\n\r\na.jpg,-1,352441C2,\r\na.jpg,3,0x1,\r\n"
         "a.jpg,3,352441C2,last\r\n");
    Collect sink;
    const FillResult r = fillFromList(path(QStringLiteral("bad.csv")), false, kSjis, sink,
                                      noProgress(), FileOps::system());
    EXPECT_TRUE(r.error.isEmpty());
    EXPECT_EQ(sink.rows.size(), 2);
    EXPECT_EQ(sink.faults, (QStringList{QStringLiteral("2 行目: 無効なCSVデータ"),
                                        QStringLiteral("3 行目: 無効なCSVデータ"),
                                        QStringLiteral("4 行目: 無効なファイルサイズ"),
                                        QStringLiteral("5 行目: 無効なCRC値")}));
    // A list file that is missing or a CRC list without a separator: one error, no rows.
    Collect none;
    // A list that does not exist gives an error rather than an empty result.
    EXPECT_FALSE(fillFromList(path(QStringLiteral("none.csv")), false, kSjis, none, noProgress(),
                              FileOps::system())
                     .error.isEmpty());
    // A header without the separator line gives one file-level error, with no per-line faults.
    file(QStringLiteral("nosep.crc"), "Generated for: x\r\nFilename\r\n");
    const FillResult nosep = fillFromList(path(QStringLiteral("nosep.crc")), true, kSjis, none,
                                          noProgress(), FileOps::system());
    EXPECT_EQ(nosep.error, kNoSeparatorLine);
    EXPECT_TRUE(none.rows.isEmpty());
    EXPECT_TRUE(none.faults.isEmpty());
}

TEST_F(ListFill, StopsWhenTheWindowCloses) {
    QStringList files;
    for (int i = 0; i < 5; ++i)
        files << file(QStringLiteral("f%1").arg(i), "x");
    Collect sink;
    sink.stopAfter = 2;
    // keepGoing answers false on its third poll, so two rows are made and the result is marked
    // stopped.
    const FillResult r = fillFromFiles(files, {}, sink, noProgress(), FileOps::system());
    EXPECT_TRUE(r.stopped);
    EXPECT_EQ(sink.rows.size(), 2);
}

TEST_F(ListFill, SavingRefusesUnencodableTextAndKeepsTheOldFile) {
    const QString out = file(QStringLiteral("keep.csv"), "old\r\n");
    ListRow row;
    row.name = QStringLiteral("波〜.jpg");
    row.size = QStringLiteral("1");
    row.crc = QStringLiteral("00000001");
    // The name holds a character that kSjis cannot encode, so saving fails. The existing file must
    // keep its old bytes, so nothing is written over it before encoding succeeds.
    const QString error = saveList(out, false, {row}, QString(), kSjis, kHomePage).error();
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(test::readFile(out), "old\r\n");
    // The written CRC list names the program and its version.
    const QString crc = path(QStringLiteral("v.crc"));
    // An empty row list still writes the header and footer. The last argument shows up after "Find
    // it at:".
    ASSERT_EQ(
        saveList(crc, true, {}, QString(), kSjis, QStringLiteral("https://example.org/")).error(),
        QString());
    const QByteArray data = test::readFile(crc);
    EXPECT_TRUE(
        data.startsWith("Generated by: Velmora Version 2.1.2 Build 341 \r\nGenerated at: "));
    EXPECT_TRUE(data.contains("\r\nFind it at: https://example.org/\r\n\r\nFilename"));
    // With no rows the footer reports a count of 0 and a size total of 0.
    EXPECT_TRUE(data.endsWith("\r\nCount of files: 0\r\nTotal of sizes: 0\r\n"));
}
