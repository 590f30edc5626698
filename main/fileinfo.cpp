#include "main/fileinfo.h"

#include "platform/filename.h"
#include "platform/fileops.h"

#include <QCollator>
#include <QCoreApplication>
#include <QLocale>
#include <QTimeZone>

#include <algorithm>
#include <ctime>
#include <thread>

namespace velmora {

namespace {

// The collator for the sort keys: the user's locale, case ignored. One per thread, so sort
// keys of a large list can be made in parallel.
const QCollator &listCollator() {
    thread_local const QCollator collator = [] {
        QCollator c{QLocale::system()};
        c.setCaseSensitivity(Qt::CaseInsensitive);
        c.setNumericMode(false);
        return c;
    }();
    return collator;
}

unsigned threadsFor(size_t n) {
    return n < 20000 ? 1u : qBound(1u, std::thread::hardware_concurrency(), 8u);
}

// A stable sort on several threads: each sorts one run, then neighbouring runs are merged in
// pairs (a merge takes the left run's element first when two are equal). The result is
// exactly std::stable_sort's.
template <typename T, typename Less>
void parallelStableSort(std::vector<T> &v, Less less, unsigned threads) {
    const size_t n = v.size();
    if (threads <= 1) {
        std::stable_sort(v.begin(), v.end(), less);
        return;
    }
    std::vector<size_t> bounds;
    for (unsigned i = 0; i <= threads; ++i)
        bounds.push_back(n * i / threads);
    std::vector<std::thread> pool;
    for (unsigned i = 0; i < threads; ++i)
        pool.emplace_back([&v, &bounds, &less, i] {
            std::stable_sort(v.begin() + qptrdiff(bounds[i]), v.begin() + qptrdiff(bounds[i + 1]),
                             less);
        });
    for (std::thread &t : pool)
        t.join();
    std::vector<T> merged(n);
    while (bounds.size() > 2) {
        std::vector<size_t> next{0};
        pool.clear();
        for (size_t i = 0; i + 1 < bounds.size(); i += 2) {
            const size_t a = bounds[i], b = bounds[i + 1];
            const size_t c = i + 2 < bounds.size() ? bounds[i + 2] : b; // a lone run is copied
            pool.emplace_back([&v, &merged, &less, a, b, c] {
                std::merge(v.begin() + qptrdiff(a), v.begin() + qptrdiff(b),
                           v.begin() + qptrdiff(b), v.begin() + qptrdiff(c),
                           merged.begin() + qptrdiff(a), less);
            });
            next.push_back(c);
        }
        for (std::thread &t : pool)
            t.join();
        v.swap(merged);
        bounds.swap(next);
    }
}

int compareKnown(qint64 a, qint64 b) {
    if (a == b)
        return 0;
    // Unknown (-1) before every known value; known values ascending.
    return a < b ? -1 : 1;
}

} // namespace

QString fileNameOfPath(const QString &path) {
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    return slash < 0 ? path : path.mid(slash + 1);
}

QString folderOfPath(const QString &path) {
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    return slash < 0 ? QString() : path.left(slash + 1);
}

QString TFileInfo::fileName() const {
    return fileNameOfPath(FullPath);
}
QString TFileInfo::folder() const {
    return folderOfPath(FullPath);
}

void TFileInfo::ReadFromDisk(FileOps &ops) {
    const FileStat st = ops.stat(FullPath);
    if (st.exists && !st.isDir) {
        Size = st.size;
        Time = dosDateTimeFromMs(st.mtimeMs);
    } else {
        Size = -1;
        Time = -1;
    }
}

// Sort keys turn each comparison of a sort into a byte comparison instead of a collation.
// The text is case-folded first: under the C locale the collator would compare code points.
// Names that are not UTF-8 sort by the text the list shows for them.
const QCollatorSortKey &TFileInfo::nameKey() const {
    if (!m_nameKey)
        m_nameKey.emplace(listCollator().sortKey(displayFileName(fileName()).toCaseFolded()));
    return *m_nameKey;
}

const QCollatorSortKey &TFileInfo::folderKey() const {
    if (!m_folderKey)
        m_folderKey.emplace(listCollator().sortKey(displayFileName(folder()).toCaseFolded()));
    return *m_folderKey;
}

void prepareSortKeys(const std::vector<TFileInfo *> &entries, int sortType) {
    if (sortType != 0 && sortType != 3)
        return;
    auto work = [&entries, sortType](size_t begin, size_t end) {
        for (size_t i = begin; i < end; ++i) {
            if (sortType == 0)
                entries[i]->nameKey();
            else
                entries[i]->folderKey();
        }
    };
    const size_t n = entries.size();
    const unsigned threads = threadsFor(n);
    if (threads == 1) {
        work(0, n);
        return;
    }
    std::vector<std::thread> pool;
    const size_t chunk = (n + threads - 1) / threads;
    for (size_t begin = 0; begin < n; begin += chunk)
        pool.emplace_back(work, begin, qMin(n, begin + chunk));
    for (std::thread &t : pool)
        t.join();
}

void sortEntries(std::vector<TFileInfo *> &entries, int sortType) {
    const size_t n = entries.size();
    const unsigned threads = threadsFor(n);
    // The sort runs over the keys laid out side by side rather than through each entry.
    if (sortType == 0 || sortType == 3) {
        prepareSortKeys(entries, sortType);
        struct Keyed {
            const QCollatorSortKey *key;
            TFileInfo *entry;
        };
        std::vector<Keyed> keyed;
        keyed.reserve(n);
        for (TFileInfo *e : entries)
            keyed.push_back({sortType == 0 ? &e->nameKey() : &e->folderKey(), e});
        parallelStableSort(
            keyed, [](const Keyed &a, const Keyed &b) { return a.key->compare(*b.key) < 0; },
            threads);
        for (size_t i = 0; i < n; ++i)
            entries[i] = keyed[i].entry;
    } else if (sortType == 1 || sortType == 2) {
        // Unknown (-1) before every known value; a packed time from 2044 on has its top bit
        // set, so times compare as unsigned.
        struct Valued {
            qint64 value;
            TFileInfo *entry;
        };
        std::vector<Valued> valued;
        valued.reserve(n);
        for (TFileInfo *e : entries)
            valued.push_back({sortType == 1   ? e->Size
                              : e->Time == -1 ? qint64(-1)
                                              : qint64(quint32(e->Time)),
                              e});
        parallelStableSort(
            valued, [](const Valued &a, const Valued &b) { return a.value < b.value; }, threads);
        for (size_t i = 0; i < n; ++i)
            entries[i] = valued[i].entry;
    }
}

int TFileInfo::Compare(const TFileInfo *a, const TFileInfo *b, int sortType) {
    switch (sortType) {
    case 0:
        return a->nameKey().compare(b->nameKey());
    case 1:
        return compareKnown(a->Size, b->Size);
    case 2: {
        // From 2044 on a packed time has its top bit set: as a signed number it would come
        // before every older time and before the unknown ones.
        auto packed = [](qint32 t) { return t == -1 ? qint64(-1) : qint64(quint32(t)); };
        return compareKnown(packed(a->Time), packed(b->Time));
    }
    case 3:
        return a->folderKey().compare(b->folderKey());
    default:
        return 0;
    }
}

qint32 toDosDateTime(const QDateTime &when) {
    if (!when.isValid())
        return -1;
    const QDateTime local = when.toLocalTime();
    const QDate d = local.date();
    const QTime t = local.time();
    if (d.year() < 1980 || d.year() > 2107)
        return -1;
    const quint32 packed = (quint32(d.year() - 1980) << 25) | (quint32(d.month()) << 21) |
                           (quint32(d.day()) << 16) | (quint32(t.hour()) << 11) |
                           (quint32(t.minute()) << 5) | quint32(t.second() / 2);
    // Years from 2044 set the top bit: still a valid time, but it would read as "unknown".
    return packed == 0xFFFFFFFFu ? -1 : qint32(packed);
}

qint32 dosDateTimeFromMs(qint64 msSinceEpoch) {
    // localtime_r instead of QDateTime: a scan converts one time per file, and QDateTime's
    // time-zone path costs several times the whole directory read.
    const std::time_t seconds =
        std::time_t(msSinceEpoch >= 0 ? msSinceEpoch / 1000 : (msSinceEpoch - 999) / 1000);
    std::tm local{};
    if (!localtime_r(&seconds, &local))
        return -1;
    const int year = local.tm_year + 1900;
    if (year < 1980 || year > 2107)
        return -1;
    const quint32 packed = (quint32(year - 1980) << 25) | (quint32(local.tm_mon + 1) << 21) |
                           (quint32(local.tm_mday) << 16) | (quint32(local.tm_hour) << 11) |
                           (quint32(local.tm_min) << 5) | quint32(qMin(local.tm_sec, 59) / 2);
    return packed == 0xFFFFFFFFu ? -1 : qint32(packed);
}

QDateTime fromDosDateTime(qint32 packed) {
    if (packed == -1)
        return {};
    const quint32 v = quint32(packed);
    const QDate date(int(v >> 25) + 1980, int((v >> 21) & 0xF), int((v >> 16) & 0x1F));
    const QTime time(int((v >> 11) & 0x1F), int((v >> 5) & 0x3F), int(v & 0x1F) * 2);
    return QDateTime(date, time);
}

QString formatDosDateTime(qint32 packed) {
    const QDateTime when = fromDosDateTime(packed);
    if (!when.isValid())
        return QCoreApplication::translate("FileInfo", "不明");
    // The program speaks Japanese, so the column uses the Japanese date and time order
    // whatever the user's locale: year/month/day, then the time with its seconds.
    QString text = when.date().toString(u"yyyy/MM/dd");
    if (when.time() != QTime(0, 0))
        text += QLatin1Char(' ') + when.time().toString(u"H:mm:ss");
    return text;
}

} // namespace velmora
