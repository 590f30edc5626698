/*
 * Tests the preview picture cache, the file key it matches on, and the helpers that choose rows to
 * prefetch. The cache tests insert pictures built by picture(), whose keys differ only in path and
 * modification time. They then check eviction by count and by bytes, take() matching on key and
 * variant, and retainPaths. Other tests check that pictureFileKey notices a rewrite through the
 * change time, and trace prefetchRows and prefetchCacheEntries over fixed cases.
 */
#include "main/previewcache.h"
#include "platform/filename.h"
#include "tests/support/testsupport.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <cctype>
#include <string>

using namespace velmora;

namespace {

// A picture of the given size standing for the file `path` in one state of it.
PreviewPicture picture(const QString &path, int width = 10, int height = 10, qint64 mtime = 1) {
    // Size is fixed at 100, so two pictures of one path differ only by mtime and variant; width
    // and height repeat the image's own.
    PreviewPicture p;
    p.key.path = path;
    p.key.size = 100;
    p.key.mtimeNs = mtime;
    p.variant = PreviewVariant::ownSize();
    p.image = QImage(width, height, QImage::Format_RGB32);
    p.width = width;
    p.height = height;
    return p;
}

const QString kA = QStringLiteral("/p/a.jpg");
const QString kB = QStringLiteral("/p/b.jpg");
const QString kC = QStringLiteral("/p/c.jpg");

} // namespace

// A default-constructed cache holds two pictures. Inserting a third drops the first inserted, and
// paths() lists oldest first.
TEST(PreviewCache, KeepsAtMostTwoPicturesOldestGoingFirst) {
    PreviewCache cache;
    cache.insert(picture(kA));
    cache.insert(picture(kB));
    cache.insert(picture(kC));
    EXPECT_EQ(cache.paths(), (QStringList{kB, kC}));
}

// The budget is one and a half 10x10 images, with room for two entries. A second 10x10 overflows
// it, so the first is evicted. A 20x20 image, four times one 10x10, is refused outright while B
// stays.
TEST(PreviewCache, KeepsWithinItsBytesAndNeverAPictureLargerThanThem) {
    const qint64 tenByTen = QImage(10, 10, QImage::Format_RGB32).sizeInBytes();
    PreviewCache cache(2, tenByTen + tenByTen / 2);
    cache.insert(picture(kA));
    cache.insert(picture(kB)); // both do not fit: the older one goes
    EXPECT_EQ(cache.paths(), QStringList{kB});
    cache.insert(picture(kC, 20, 20)); // larger than the whole budget
    EXPECT_EQ(cache.paths(), QStringList{kB});
    EXPECT_LE(cache.bytes(), tenByTen + tenByTen / 2);
}

struct TakeCase {
    const char *what;
    qint64 mtime;           // of the file when the picture is asked for
    PreviewVariant variant; // asked for
    bool found;
};

class PreviewCacheTake : public ::testing::TestWithParam<TakeCase> {};

// A picture is handed out only when both the file key and the variant match. A stale mtime drops
// the entry as well, while a request for another variant leaves it in place.
TEST_P(PreviewCacheTake, GivesOnlyTheSameFileStateAndVariant) {
    const TakeCase &c = GetParam();
    PreviewCache cache;
    cache.insert(picture(kA, 10, 10, 1));
    PictureFileKey key = picture(kA).key;
    key.mtimeNs = c.mtime;
    const std::optional<PreviewPicture> taken = cache.take(key, c.variant);
    EXPECT_EQ(taken.has_value(), c.found) << c.what;
    // Taken out, or dropped as a picture of an older state of the file.
    EXPECT_EQ(cache.count(), c.variant == PreviewVariant::ownSize() ? 0 : 1) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    States, PreviewCacheTake,
    ::testing::Values(TakeCase{"same state", 1, PreviewVariant::ownSize(), true},
                      TakeCase{"rewritten", 2, PreviewVariant::ownSize(), false},
                      TakeCase{"another pane size", 1, PreviewVariant::fitInto(QSize(60, 40)),
                               false}));

TEST(PreviewCache, RetainsOnlyTheGivenPaths) {
    PreviewCache cache;
    cache.insert(picture(kA));
    cache.insert(picture(kB));
    cache.retainPaths({kB, kC});
    EXPECT_EQ(cache.paths(), QStringList{kB});
}

TEST(PictureFileKey, ChangesWhenTheFileIsRewrittenWithTheSameSizeAndTime) {
    QTemporaryDir dir;
    const QString path = test::writeFile(dir.path() + QStringLiteral("/a.jpg"), "1234");
    const PictureFileKey before = pictureFileKey(path);
    ASSERT_TRUE(before.isValid());
    EXPECT_EQ(before.size, 4);
    EXPECT_EQ(pictureFileKey(path), before);
    // The same size, and the modification time put back as it was: the change time tells.
    // (It moves in clock ticks: rewritten until a tick has passed.)
    const QByteArray native = encodeFileName(path);
    // Rewrites four bytes of the same length and restores the modification time, leaving the
    // access time alone with UTIME_OMIT. This repeats until the key's change time differs, for up
    // to 100000 tries.
    for (int i = 0; i < 100000 && pictureFileKey(path).ctimeNs == before.ctimeNs; ++i) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        file.write("5678");
        file.close();
        struct timespec times[2] = {
            {0, UTIME_OMIT},
            {time_t(before.mtimeNs / 1000000000), long(before.mtimeNs % 1000000000)}};
        ASSERT_EQ(::utimensat(AT_FDCWD, native.constData(), times, 0), 0);
    }
    const PictureFileKey after = pictureFileKey(path);
    EXPECT_EQ(after.mtimeNs, before.mtimeNs);
    // Size and mtime are equal, so the keys can differ only through the change time.
    EXPECT_NE(after, before);
    EXPECT_FALSE(pictureFileKey(dir.path() + QStringLiteral("/missing.jpg")).isValid());
}

struct PrefetchRowsCase {
    const char *what;
    int row;
    int direction;
    int ahead;
    int rowCount;
    QList<int> rows; // nearest first
};

class PrefetchRows : public ::testing::TestWithParam<PrefetchRowsCase> {};

// Row 3 moving down with 2 ahead gives 4 and 5, then 2 behind. At row 8 of 10 with 3 ahead, only 9
// exists ahead, followed by 7. With none ahead, nothing is listed, not even the row behind.
TEST_P(PrefetchRows, LeadInTheDirectionOfTravelWithOneBehind) {
    const PrefetchRowsCase &c = GetParam();
    EXPECT_EQ(prefetchRows(c.row, c.direction, c.ahead, c.rowCount), c.rows) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Moves, PrefetchRows,
    ::testing::Values(PrefetchRowsCase{"down", 3, 1, 2, 10, {4, 5, 2}},
                      PrefetchRowsCase{"up", 3, -1, 2, 10, {2, 1, 4}},
                      PrefetchRowsCase{"none ahead: only the row reached", 3, 1, 0, 10, {}},
                      PrefetchRowsCase{"one ahead", 3, -1, 1, 10, {2, 4}},
                      PrefetchRowsCase{"eight ahead", 0, 1, 8, 20, {1, 2, 3, 4, 5, 6, 7, 8}},
                      PrefetchRowsCase{"near the end", 8, 1, 3, 10, {9, 7}},
                      PrefetchRowsCase{"at the top going up", 0, -1, 2, 10, {1}},
                      PrefetchRowsCase{"a single row", 0, 1, 2, 1, {}},
                      PrefetchRowsCase{"no row", -1, 1, 2, 10, {}}),
    [](const auto &paramInfo) {
        // Keeps only the letters and digits of the description, since test names allow no spaces
        // or colons.
        std::string name;
        for (const char *p = paramInfo.param.what; *p; ++p)
            if (std::isalnum(static_cast<unsigned char>(*p)))
                name += *p;
        return name;
    });

struct CacheEntriesCase {
    int ahead;
    qsizetype entries;
};

class PrefetchCacheEntries : public ::testing::TestWithParam<CacheEntriesCase> {};

// The rows ahead, the one behind and the one shown; only the one shown without rows ahead.
TEST_P(PrefetchCacheEntries, HoldTheRowsAroundTheOneShown) {
    EXPECT_EQ(prefetchCacheEntries(GetParam().ahead), GetParam().entries);
}

INSTANTIATE_TEST_SUITE_P(Ahead, PrefetchCacheEntries,
                         ::testing::Values(CacheEntriesCase{0, 1}, CacheEntriesCase{1, 3},
                                           CacheEntriesCase{2, 4}, CacheEntriesCase{8, 10}));

// Lowering the limit evicts the oldest entries at once, leaving only C. After raising it to 3, A
// and B are added after C without evicting anything.
TEST(PreviewCache, FewerEntriesDropTheOldestAtOnce) {
    PreviewCache cache(4);
    cache.insert(picture(kA));
    cache.insert(picture(kB));
    cache.insert(picture(kC));
    cache.setMaxEntries(1);
    EXPECT_EQ(cache.paths(), QStringList{kC});
    cache.setMaxEntries(3);
    cache.insert(picture(kA));
    cache.insert(picture(kB));
    EXPECT_EQ(cache.paths(), (QStringList{kC, kA, kB}));
    EXPECT_EQ(cache.maxEntries(), 3);
}
