/*
 * Records a picture file's current stat state, chooses which rows to decode around the one shown,
 * and keeps decoded previews in a small list, oldest first, bounded by count and bytes. A lookup
 * matches path, file state and decode variant; take() also discards entries of the same path left
 * from other file states.
 */
#include "main/previewcache.h"

#include "platform/filename.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <utility>

namespace velmora {

PictureFileKey pictureFileKey(const QString &path) {
    PictureFileKey key;
    key.path = path;
    struct stat st {};
    // By the path's bytes, so a name that is not UTF-8 is reached too.
    if (::stat(encodeFileName(path).constData(), &st) != 0 || !S_ISREG(st.st_mode))
        return key;
    key.size = qint64(st.st_size);
    // Seconds times 10^9 plus nanoseconds: 2 s and 500 ns give 2000000500.
    key.mtimeNs = qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    key.ctimeNs = qint64(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec;
    key.device = quint64(st.st_dev);
    key.inode = quint64(st.st_ino);
    return key;
}

QList<int> prefetchRows(int row, int direction, int ahead, int rowCount) {
    QList<int> rows;
    // A row out of range or no lookahead gives an empty list, so not even the row behind is
    // queued.
    if (row < 0 || row >= rowCount || ahead <= 0)
        return rows;
    const int step = direction < 0 ? -1 : 1;
    // Row 5, direction -1, ahead 2 and 10 rows give 4, 3, then 6 behind; at row 0 going up only 1,
    // the row behind, remains.
    for (int i = 1; i <= ahead; ++i)
        if (const int r = row + i * step; r >= 0 && r < rowCount)
            rows << r;
    if (const int behind = row - step; behind >= 0 && behind < rowCount)
        rows << behind;
    return rows;
}

qsizetype prefetchCacheEntries(int ahead) {
    // ahead 3 gives 5: three ahead, one behind and the one shown.
    return ahead <= 0 ? 1 : qsizetype(ahead) + 2;
}

PreviewCache::PreviewCache(qsizetype maxEntries, qint64 maxBytes)
    : m_maxEntries(maxEntries), m_maxBytes(maxBytes) {}

qint64 PreviewCache::defaultByteBudget() {
    constexpr qint64 kMiB = qint64(1) << 20;
    const long pages = ::sysconf(_SC_PHYS_PAGES);
    const long pageSize = ::sysconf(_SC_PAGESIZE);
    // When sysconf cannot tell, 1 GiB is assumed, which gives the 64 MiB floor; 16 GiB gives 1
    // GiB, clamped to 512 MiB.
    const qint64 memory = pages > 0 && pageSize > 0 ? qint64(pages) * pageSize : 1024 * kMiB;
    return std::clamp(memory / 16, 64 * kMiB, 512 * kMiB);
}

void PreviewCache::insert(PreviewPicture picture) {
    // The old copy goes first, so it is gone even when the new picture is then refused.
    std::erase_if(m_entries, [&](const PreviewPicture &p) {
        return p.key.path == picture.key.path && p.variant == picture.variant;
    });
    if (picture.image.sizeInBytes() > m_maxBytes || m_maxEntries <= 0)
        return;
    m_entries.push_back(std::move(picture));
    // The front is the oldest, so eviction erases from the start; bytes() sums the whole list on
    // each pass.
    while (count() > m_maxEntries || bytes() > m_maxBytes)
        m_entries.erase(m_entries.begin());
}

std::optional<PreviewPicture> PreviewCache::take(const PictureFileKey &key,
                                                 const PreviewVariant &variant) {
    std::optional<PreviewPicture> found;
    // Only entries of the key's path are touched: the first exact match is moved out, entries of
    // the same state in other variants stay, and every other entry of that path is erased.
    std::erase_if(m_entries, [&](PreviewPicture &p) {
        if (p.key.path != key.path)
            return false;
        if (key.isValid() && p.key == key && p.variant == variant && !found)
            found = std::move(p);
        else if (p.key == key)
            return false; // the same file state in another variant stays
        return true;
    });
    return found;
}

bool PreviewCache::contains(const PictureFileKey &key, const PreviewVariant &variant) const {
    // An invalid key never matches, not even an entry stored under an invalid key.
    return key.isValid() &&
           std::any_of(m_entries.begin(), m_entries.end(), [&](const PreviewPicture &p) {
               return p.key == key && p.variant == variant;
           });
}

void PreviewCache::retainPaths(const QStringList &paths) {
    std::erase_if(m_entries, [&](const PreviewPicture &p) { return !paths.contains(p.key.path); });
}

void PreviewCache::setMaxEntries(qsizetype maxEntries) {
    m_maxEntries = maxEntries;
    // A negative maximum empties the cache, as zero does.
    while (count() > std::max<qsizetype>(m_maxEntries, 0))
        m_entries.erase(m_entries.begin());
}

qint64 PreviewCache::bytes() const {
    qint64 total = 0;
    for (const PreviewPicture &p : m_entries)
        total += p.image.sizeInBytes();
    return total;
}

QStringList PreviewCache::paths() const {
    QStringList list;
    for (const PreviewPicture &p : m_entries)
        list << p.key.path;
    return list;
}

} // namespace velmora
