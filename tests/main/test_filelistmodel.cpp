/*
 * Tests FileListModel directly against the real file system under QAbstractItemModelTester in
 * fatal mode, so every insertion, removal and reorder must keep Qt's model rules. A Recorder
 * collects the status texts and folder completions the model reports while adding. The tests cover
 * repeated and case-distinct paths, and folder scans with and without recursion, including a
 * symlink loop. They also cover sorting with unknown values, renames onto listed paths and removal
 * of scattered rows. The last tests check the packed DOS date helpers and the picture filter
 * strings.
 */
#include "main/filelistmodel.h"
#include "main/loadimage.h"
#include "platform/fileops.h"
#include "tests/support/testsupport.h"

#include <QAbstractItemModelTester>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <unistd.h>

using namespace velmora;

namespace {

// Keeps every reported text in order, so tests can check the first or last one shown.
class Recorder final : public AddFilesObserver {
public:
    QStringList panel0, panel1;
    int folders = 0;
    void setPanel0(const QString &t) override { panel0 << t; }
    void setPanel1(const QString &t) override { panel1 << t; }
    void folderDone() override { ++folders; }
};

struct Fixture : ::testing::Test {
    QTemporaryDir dir;
    FileListModel model{FileOps::system()};
    // Declared after the model so it watches it from construction on and is destroyed before it.
    QAbstractItemModelTester tester{&model, QAbstractItemModelTester::FailureReportingMode::Fatal};
    Recorder observer;

    // Writes size bytes of 'x' at a path relative to the temporary folder and returns the full
    // path.
    QString file(const QString &relative, int size = 1) {
        return test::writeFile(dir.path() + QLatin1Char('/') + relative, QByteArray(size, 'x'));
    }
    QStringList names() const {
        QStringList result;
        for (int r = 0; r < model.rowCount(); ++r)
            result << model.entryAt(r)->fileName();
        return result;
    }
};

} // namespace

// The file grows from 10 to 99 bytes before the second add, yet the size stays 10. A path already
// listed is neither added again nor re-read, and a path repeated within one call is listed once.
TEST_F(Fixture, SamePathTwiceIsListedOnceAndNotRefreshed) {
    const QString a = file(QStringLiteral("a.jpg"), 10);
    model.AddFiles({a}, false, observer);
    file(QStringLiteral("a.jpg"), 99);
    model.AddFiles({a, a}, false, observer);
    ASSERT_EQ(model.rowCount(), 1);
    EXPECT_EQ(model.entryAt(0)->Size, 10);
    EXPECT_EQ(observer.panel1.first(), QString::fromUtf8("ファイルリストを更新中..."));
    EXPECT_EQ(observer.panel0.first(), QStringLiteral("1 file(s)"));
}

// Paths are compared with case, so a.jpg and A.jpg are two rows.
TEST_F(Fixture, NamesDifferingInCaseAreTwoFiles) {
    model.AddFiles({file(QStringLiteral("a.jpg")), file(QStringLiteral("A.jpg"))}, false, observer);
    EXPECT_EQ(model.rowCount(), 2);
}

// Without recursion, only the top folder's files are listed, hidden and non-image names included.
// With it the count is 5: top.jpg, .hidden.jpg, notes.txt, inner.jpg and leaf.jpg. .git is skipped
// because its name starts with a dot.
TEST_F(Fixture, ScanListsHiddenFilesSkipsDotFoldersAndRecursesOnRequest) {
    file(QStringLiteral("top.jpg"));
    file(QStringLiteral(".hidden.jpg"));
    file(QStringLiteral("notes.txt"));
    file(QString::fromUtf8("表/inner.jpg"));
    file(QString::fromUtf8("ソ/deep/leaf.jpg"));
    file(QStringLiteral(".git/skipped.jpg"));
    model.AddFiles({dir.path()}, false, observer);
    EXPECT_EQ(names(), (QStringList{QStringLiteral(".hidden.jpg"), QStringLiteral("notes.txt"),
                                    QStringLiteral("top.jpg")}));

    FileListModel recursive{FileOps::system()};
    recursive.AddFiles({dir.path()}, true, observer);
    EXPECT_EQ(recursive.rowCount(), 5);
    EXPECT_TRUE(recursive.find(dir.path() + QString::fromUtf8("/表/inner.jpg")));
    EXPECT_TRUE(recursive.find(dir.path() + QString::fromUtf8("/ソ/deep/leaf.jpg")));
    EXPECT_FALSE(recursive.find(dir.path() + QStringLiteral("/.git/skipped.jpg")));
    EXPECT_TRUE(observer.panel1.contains(QString::fromUtf8("フォルダを検索中 : ") + dir.path() +
                                         QString::fromUtf8("/表/")));
    // After a folder finishes, panel 0 shows the count alone, without the "file(s)" text of a
    // finished add.
    EXPECT_EQ(observer.panel0.last(), QStringLiteral("5")); // digits alone after a folder
}

TEST_F(Fixture, SymbolicLinkLoopIsScannedOnce) {
    file(QStringLiteral("loop/a.jpg"));
    // loop/up points back to the top folder, so following links without a check would revisit the
    // same tree endlessly.
    ASSERT_EQ(
        ::symlink("..", QFile::encodeName(dir.path() + QStringLiteral("/loop/up")).constData()), 0);
    model.AddFiles({dir.path()}, true, observer);
    EXPECT_EQ(model.rowCount(), 1);
}

// missing.jpg is never created, yet it is listed with its size shown as 不明.
TEST_F(Fixture, SortingByEachKeyWithUnknownValuesFirst) {
    const QString big = file(QStringLiteral("b/big.jpg"), 300);
    const QString small = file(QStringLiteral("a/Small.jpg"), 5);
    const QString missing = dir.path() + QStringLiteral("/c/missing.jpg");
    model.AddFiles({big, missing, small}, false, observer);
    EXPECT_EQ(
        model.data(model.index(model.rowOf(model.find(missing)), 1), Qt::DisplayRole).toString(),
        QString::fromUtf8("不明"));
    // Size: the unknown size sorts first, then 5, then 300.
    model.sortBy(1);
    EXPECT_EQ(names(), (QStringList{QStringLiteral("missing.jpg"), QStringLiteral("Small.jpg"),
                                    QStringLiteral("big.jpg")}));
    // Name: big, missing, Small, which is case-insensitive order; by code point, 'S' would sort
    // before 'b'.
    model.sortBy(0);
    EXPECT_EQ(names(), (QStringList{QStringLiteral("big.jpg"), QStringLiteral("missing.jpg"),
                                    QStringLiteral("Small.jpg")}));
    // Folder: the a, b and c folders in order.
    model.sortBy(3);
    EXPECT_EQ(names(), (QStringList{QStringLiteral("Small.jpg"), QStringLiteral("big.jpg"),
                                    QStringLiteral("missing.jpg")}));
    model.sortBy(2);
    EXPECT_EQ(names().first(), QStringLiteral("missing.jpg"));
}

TEST(FileInfoCompare, DatesFrom2044SortAfterOlderOnesAndUnknownFirst) {
    TFileInfo unknown(QStringLiteral("/u")), old(QStringLiteral("/o")), late(QStringLiteral("/l"));
    old.Time = toDosDateTime(QDateTime(QDate(1999, 5, 1), QTime(10, 0)));
    late.Time = toDosDateTime(QDateTime(QDate(2050, 5, 1), QTime(10, 0)));
    // 2050 is 70 years past 1980, and 70 << 25 reaches bit 31, so the packed value is negative as
    // a signed number. Any year from 2044 (64 << 25 = 2^31) on does the same.
    ASSERT_LT(late.Time, 0); // the top bit is set
    // -1 marks an unknown date, so the late date must not collide with it.
    ASSERT_NE(late.Time, -1);
    EXPECT_LT(TFileInfo::Compare(&unknown, &old, 2), 0);
    EXPECT_LT(TFileInfo::Compare(&unknown, &late, 2), 0);
    EXPECT_LT(TFileInfo::Compare(&old, &late, 2), 0);
    EXPECT_GT(TFileInfo::Compare(&late, &old, 2), 0);
    EXPECT_EQ(TFileInfo::Compare(&late, &late, 2), 0);
}

// Renaming a onto b's path merges the two rows: 3 become 2, and the remaining entry holds exactly
// b's path.
TEST_F(Fixture, RenamingOntoAnotherListedPathLeavesOneRow) {
    const QString a = file(QStringLiteral("a.jpg")), b = file(QStringLiteral("b.jpg")),
                  c = file(QStringLiteral("c.jpg"));
    model.AddFiles({a, b, c}, false, observer);
    model.SetPath(model.find(a), b);
    EXPECT_EQ(model.rowCount(), 2);
    ASSERT_TRUE(model.find(b));
    EXPECT_FALSE(model.find(a));
    EXPECT_TRUE(model.find(c));
    EXPECT_EQ(model.find(b)->FullPath, b);
    // A case-only change keeps the entry under its new text.
    model.SetPath(model.find(c), dir.path() + QStringLiteral("/C.jpg"));
    EXPECT_TRUE(model.find(dir.path() + QStringLiteral("/C.jpg")));
    EXPECT_EQ(model.rowCount(), 2);
}

TEST_F(Fixture, RemovingFewAndManyScatteredRowsKeepsTheRest) {
    QStringList paths;
    for (int i = 0; i < 200; ++i)
        paths << dir.path() + QStringLiteral("/f%1.jpg").arg(i, 3, 10, QLatin1Char('0'));
    model.AddFiles(paths, false, observer);
    model.destroyEntries({model.entryAt(0), model.entryAt(1), model.entryAt(7)});
    EXPECT_EQ(model.rowCount(), 197);
    QList<TFileInfo *> everyOther;
    for (int r = 0; r < model.rowCount(); r += 2)
        everyOther << model.entryAt(r);
    // Of 197 rows, every other one from row 0 is 99 entries, leaving 98.
    model.destroyEntries(everyOther);
    EXPECT_EQ(model.rowCount(), 98);
    // After the removals, every row's index and path lookup must still point back to the same
    // entry.
    for (int r = 0; r < model.rowCount(); ++r) {
        EXPECT_EQ(model.rowOf(model.entryAt(r)), r);
        EXPECT_EQ(model.find(model.entryAt(r)->FullPath), model.entryAt(r));
    }
    EXPECT_EQ(model.pathList().count(), 98);
}

TEST(DosDateTime, PacksLocalTimeAndFormatsIt) {
    const QDateTime when(QDate(2024, 3, 5), QTime(14, 30, 18));
    const qint32 packed = toDosDateTime(when);
    // The year is stored in the top seven bits as an offset from 1980: 2024 - 1980 = 44.
    EXPECT_EQ(quint32(packed) >> 25, 44u);
    EXPECT_EQ(fromDosDateTime(packed), when);
    // Dates before the 1980 epoch cannot be packed and give the unknown marker -1.
    EXPECT_EQ(toDosDateTime(QDateTime(QDate(1979, 12, 31), QTime(0, 0))), -1);
    EXPECT_EQ(formatDosDateTime(-1), QString::fromUtf8("不明"));
}

// The date column in the Japanese order, whatever the user's locale: year/month/day, then
// the time with seconds; exactly midnight shows the date alone.
TEST(DosDateTime, TheDateColumnIsWrittenTheJapaneseWay) {
    const struct {
        QDateTime when;
        const char *text;
    } cases[] = {
        {{QDate(2026, 12, 14), QTime(20, 6, 36)}, "2026/12/14 20:06:36"},
        {{QDate(2024, 3, 5), QTime(9, 5, 2)}, "2024/03/05 9:05:02"},
        {{QDate(1980, 1, 1), QTime(0, 0, 2)}, "1980/01/01 0:00:02"},
        {{QDate(2024, 3, 5), QTime(0, 0)}, "2024/03/05"}, // midnight: the date alone
        {{QDate(2107, 12, 31), QTime(23, 59, 58)}, "2107/12/31 23:59:58"},
    };
    // Each date is packed and then formatted, so the text shows only what survives packing. The
    // hour has no leading zero, and 2107, the last year seven bits reach, still formats.
    for (const auto &c : cases)
        EXPECT_EQ(formatDosDateTime(toDosDateTime(c.when)).toStdString(), c.text);
}

// Every extension becomes "*ext;", including the last, and an empty list leaves an empty pattern
// between the bars.
TEST(PictureFilter, EachExtensionGivesAPatternFollowedByASemicolon) {
    const std::pair<QStringList, const char *> cases[] = {
        {{QStringLiteral(".bmp"), QStringLiteral(".jpg")},
         "すべての画像ファイル|*.bmp;*.jpg;|Internet Standard "
         "Images|*.jpg;*.gif|すべてのファイル|*.*"},
        {{}, "すべての画像ファイル||Internet Standard Images|*.jpg;*.gif|すべてのファイル|*.*"},
    };
    for (const auto &[extensions, expected] : cases)
        EXPECT_EQ(buildPictureFilter(extensions), QString::fromUtf8(expected));
    // toQtFilter turns each "description|patterns" pair into "description (patterns)" joined by
    // ";;". Semicolons become spaces, the trailing one is dropped, and *.* becomes *.
    EXPECT_EQ(toQtFilter(buildPictureFilter({QStringLiteral(".bmp"), QStringLiteral(".jpg")})),
              QString::fromUtf8(
                  "すべての画像ファイル (*.bmp *.jpg);;Internet Standard Images (*.jpg *.gif);;"
                  "すべてのファイル (*)"));
}
