/*
 * Turns the bytes of an extract log into list rows. ParseExtractLog decodes and sorts the lines,
 * splits each at TABs, computes the subject's data word, and then strips the part group with
 * ParsePartGroup, keeping only rows whose total is at least 2. Row ids are handed out in the
 * case-ignoring line order, before the final stable sort by ExtractLogCompare, so that order also
 * settles ties. LoadExtractLog only adds the file read through FileOps. Both collators are built
 * once per thread from the system locale.
 */
#include "tools/newsextractor/extractlog.h"

#include "core/progress.h"
#include "platform/codepage.h"
#include "platform/filename.h"
#include "platform/fileops.h"
#include "platform/textlines.h"
#include "tools/lists/crclist.h"

#include <QCollator>
#include <QFile>
#include <QLocale>

#include <algorithm>
#include <cerrno>
#include <limits>
#include <unistd.h>

namespace velmora {

namespace {

bool isBlank(QChar c) {
    return c.unicode() <= 0x20;
}

// The text between two positions with characters up to and including the blank trimmed from
// both ends, read as a decimal integer; -1 when it is not one.
int groupNumber(const QString &subject, qsizetype from, qsizetype to) {
    // Example: " -12 " trims to "-12" and gives -12, while "1a", "+" and an all-blank span give
    // -1.
    while (from < to && isBlank(subject.at(from)))
        ++from;
    while (to > from && isBlank(subject.at(to - 1)))
        --to;
    if (from == to)
        return -1;
    bool negative = false;
    if (subject.at(from) == u'+' || subject.at(from) == u'-') {
        negative = subject.at(from) == u'-';
        ++from;
        if (from == to)
            return -1;
    }
    qint64 value = 0;
    for (qsizetype i = from; i < to; ++i) {
        const char16_t c = subject.at(i).unicode();
        if (c < u'0' || c > u'9')
            return -1;
        value = value * 10 + (c - u'0');
        // The bound allows one more for a negative value, so "-2147483648" fits while "2147483648"
        // is refused. Checking inside the loop keeps the qint64 from growing on long digit runs.
        if (value > qint64(std::numeric_limits<int>::max()) + (negative ? 1 : 0))
            return -1;
    }
    return int(negative ? -value : value);
}

// Locale collators are costly to set up; one per thread serves every comparison.
const QCollator &caseCountingCollator() {
    thread_local const QCollator collator = [] {
        QCollator c{QLocale::system()};
        c.setCaseSensitivity(Qt::CaseSensitive);
        return c;
    }();
    return collator;
}

const QCollator &caseIgnoringCollator() {
    thread_local const QCollator collator = [] {
        QCollator c{QLocale::system()};
        c.setCaseSensitivity(Qt::CaseInsensitive);
        return c;
    }();
    return collator;
}

} // namespace

int ParsePartGroup(QString &subject, int &part, int &total) {
    part = -1;
    total = -1;
    // Example: "Pics [03/12]" finds ']' at 11, '/' at 8 and '[' at 5, sets part 3 and total 12,
    // and leaves "Pics ".
    qsizetype searchFrom = subject.size() - 1;
    for (;;) {
        qsizetype close = searchFrom;
        while (close >= 0 && subject.at(close) != u']' && subject.at(close) != u')')
            --close;
        if (close < 0)
            return -1;
        const QChar opener = subject.at(close) == u']' ? u'[' : u'(';
        qsizetype slash = close - 1;
        while (slash >= 0 && subject.at(slash) != u'/' && subject.at(slash) != opener)
            --slash;
        if (slash < 0)
            return -1; // no "/" anywhere before this bracket: no group further left either
        // A bracket with no "/" inside, such as the "(x)" of "a [1/2] (x)", is passed over, and
        // the search resumes left of its closer.
        if (subject.at(slash) == opener) {
            searchFrom = close - 1;
            continue;
        }
        qsizetype open = slash - 1;
        while (open >= 0 && subject.at(open) != opener)
            --open;
        if (open <= 0)
            return -1; // not found, or the subject's first character
        // The group is removed even when a number fails to parse, in which case the returned total
        // can be -1.
        total = groupNumber(subject, slash + 1, close);
        part = groupNumber(subject, open + 1, slash);
        subject.remove(open, close - open + 1);
        return total;
    }
}

quint32 SubjectDataWord(const QString &subject) {
    const qsizetype full = subject.size();
    qsizetype adjusted = full;
    // Only these two exact prefixes count. Example: "Re:  cat" has length 8 and its blanks end at
    // index 5, so the word is (8 << 16) | 3.
    if (subject.startsWith(QLatin1String("re:")) || subject.startsWith(QLatin1String("Re:"))) {
        qsizetype i = 3;
        while (i < full && isBlank(subject.at(i)))
            ++i;
        adjusted = full - i;
    }
    // Each half saturates at 0xFFFF instead of spilling into the other half.
    const auto clamp16 = [](qsizetype n) { return quint32(std::min<qsizetype>(n, 0xFFFF)); };
    return (clamp16(full) << 16) | clamp16(adjusted);
}

QList<ExtractLogEntry> ParseExtractLog(const QByteArray &data, const TextCodec &codec,
                                       ProgressSink &progress, QStringList *faults) {
    QStringList lines;
    const QList<QByteArray> raw = splitLines(data);
    lines.reserve(raw.size());
    for (qsizetype n = 0; n < raw.size(); ++n) {
        if (std::optional<QString> text = codec.decode(raw.at(n)))
            lines << *text;
        else if (faults)
            *faults << lineReport(int(n + 1), kUndecodableLine);
    }
    const QCollator &ignoringCase = caseIgnoringCollator();
    // The sort ignores case and is stable, so equal lines keep their file order. This order
    // decides the ids below and, through the later stable sort, the order of rows that
    // ExtractLogCompare ranks equal.
    std::stable_sort(lines.begin(), lines.end(), [&](const QString &a, const QString &b) {
        return ignoringCase.compare(a, b) < 0;
    });
    progress.setPosition(0);

    QList<ExtractLogEntry> rows;
    quint64 nextId = 1;
    const qsizetype count = lines.size();
    rows.reserve(count);
    for (qsizetype i = 0; i < count; ++i) {
        const QString &line = lines.at(i);
        const qsizetype tab1 = line.indexOf(u'\t');
        // A line without a TAB has an empty subject, which holds no part group.
        if (tab1 >= 0) {
            ExtractLogEntry entry;
            entry.subject = line.left(tab1);
            const qsizetype tab2 = line.indexOf(u'\t', tab1 + 1);
            if (tab2 < 0) {
                entry.fileName = line.mid(tab1 + 1);
            } else {
                entry.sender = line.mid(tab1 + 1, tab2 - tab1 - 1);
                entry.fileName = line.mid(tab2 + 1);
            }
            // Taken before ParsePartGroup removes the group, so both lengths include it.
            entry.dataWord = SubjectDataWord(entry.subject);
            // Only kept rows take an id, so the ids run 1, 2, 3 without gaps.
            if (ParsePartGroup(entry.subject, entry.part, entry.total) >= 2) {
                entry.id = nextId++;
                rows << std::move(entry);
            }
        }
        // count is at least 1 inside the loop, so the percentage never divides by zero.
        progress.setPosition(int(qint64(i) * 100 / count));
    }
    progress.setPosition(0);
    SortExtractLog(rows);
    return rows;
}

Result<QList<ExtractLogEntry>> LoadExtractLog(const QString &path, const TextCodec &codec,
                                              ProgressSink &progress, FileOps &ops,
                                              QStringList *faults) {
    // Opened by the path's bytes: the log's name or folder need not be UTF-8. Read by
    // descriptor so that a failure keeps the system's reason (a folder: EISDIR).
    const Result<QByteArray> data = ops.readAll(path);
    // A failed read is passed on unchanged, and nothing is parsed.
    if (!data)
        return data.failure();
    return ParseExtractLog(*data, codec, progress, faults);
}

int ExtractLogCompare(const ExtractLogEntry &a, const ExtractLogEntry &b) {
    const QCollator &collator = caseCountingCollator();
    if (const int c = collator.compare(a.subject, b.subject))
        return c;
    if (const int c = collator.compare(a.sender, b.sender))
        return c;
    // Totals are compared as text. With QCollator's numeric mode off by default, "10" can sort
    // before "9", and a total of -1 compares as "-1".
    if (const int c = collator.compare(QString::number(a.total), QString::number(b.total)))
        return c;
    // A part of -1 sorts before every part of 0 or more.
    return a.part < b.part ? -1 : (a.part > b.part ? 1 : 0);
}

void SortExtractLog(QList<ExtractLogEntry> &rows) {
    std::stable_sort(rows.begin(), rows.end(),
                     [](const ExtractLogEntry &a, const ExtractLogEntry &b) {
                         return ExtractLogCompare(a, b) < 0;
                     });
}

} // namespace velmora
