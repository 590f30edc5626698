#pragma once

#include <QImage>
#include <QList>
#include <QSize>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace velmora {

// What tells one state of a picture file from another. A picture decoded ahead of time must
// not be shown once its file has been rewritten: the size, the modification and change times
// (to the nanosecond) and the inode all take part, so a rewrite with the same size and a
// restored modification time is still noticed.
struct PictureFileKey {
    QString path;
    qint64 size = -1;
    qint64 mtimeNs = 0;
    qint64 ctimeNs = 0;
    quint64 device = 0;
    quint64 inode = 0;

    bool isValid() const { return size >= 0; }
    bool operator==(const PictureFileKey &) const = default;
};

// The file's key as it is now; an invalid key when the file cannot be reached.
PictureFileKey pictureFileKey(const QString &path);

// How a picture was decoded for the preview: at its own size, or reduced into a box.
struct PreviewVariant {
    bool fit = false;
    QSize box; // empty unless fit

    static PreviewVariant ownSize() { return {}; }
    static PreviewVariant fitInto(const QSize &box) { return {true, box}; }
    bool operator==(const PreviewVariant &) const = default;
};

// One decoded preview picture and what it was decoded from.
struct PreviewPicture {
    PictureFileKey key;
    PreviewVariant variant;
    QImage image;
    int height = 0; // the picture's own size, also when the image is reduced
    int width = 0;
    bool damaged = false;  // decoded from a damaged file: only part of it is the picture
    bool tooLarge = false; // not loaded: larger than the component decodes
};

// The rows to decode ahead of the preview of `row`, nearest first: `ahead` rows in the direction
// of travel (`direction` +1 down, -1 up), then one row behind, none when `ahead` is 0. Rows
// outside 0..rowCount-1 are left out.
QList<int> prefetchRows(int row, int direction, int ahead, int rowCount);
// How many pictures the cache keeps for `ahead` rows decoded ahead: those, the one behind, and
// the one shown, which is kept when the user goes on.
qsizetype prefetchCacheEntries(int ahead);

// The pictures decoded ahead of the preview (the rows next to the one shown). Small and
// bounded: at most `maxEntries` pictures and `maxBytes` of pixels, the oldest going first.
// Used on one thread only.
class PreviewCache {
public:
    explicit PreviewCache(qsizetype maxEntries = 2, qint64 maxBytes = defaultByteBudget());

    // A share of the machine's memory: a sixteenth, within 64 MiB and 512 MiB (two
    // 24-megapixel pictures at 32 bits take 192 MiB).
    static qint64 defaultByteBudget();

    // Keeps the picture in place of any other of the same path and variant, then pushes out
    // the oldest until the bounds hold. A picture larger than the whole budget is not kept.
    void insert(PreviewPicture picture);
    // The picture of exactly this file state and variant, taken out of the cache; pictures of
    // the same path from an older state of the file are dropped on the way.
    std::optional<PreviewPicture> take(const PictureFileKey &key, const PreviewVariant &variant);
    bool contains(const PictureFileKey &key, const PreviewVariant &variant) const;
    // Drops every picture whose path is not among `paths`.
    void retainPaths(const QStringList &paths);
    void clear() { m_entries.clear(); }
    // Keeps at most `maxEntries` pictures from now on, the oldest going first.
    void setMaxEntries(qsizetype maxEntries);
    qsizetype maxEntries() const { return m_maxEntries; }

    qsizetype count() const { return qsizetype(m_entries.size()); }
    qint64 bytes() const;
    QStringList paths() const; // oldest first

private:
    qsizetype m_maxEntries;
    qint64 m_maxBytes;
    std::vector<PreviewPicture> m_entries; // oldest first
};

} // namespace velmora
