#include "tools/newsextractor/newsextractorsession.h"

#include "core/progress.h"
#include "core/userprompt.h"
#include "platform/codepage.h"
#include "platform/fileops.h"
#include "tools/newsextractor/partjoin.h"

#include <QHash>
#include <QPair>

#include <optional>

namespace velmora {

namespace {

// The automatic run commits its joins after this many series or bytes: each commit flushes
// the disk twice, which costs as much as a great many small joins, while the working files
// waiting for it stay few.
constexpr qsizetype kCommitSeries = 1024;
constexpr qint64 kCommitBytes = qint64(64) << 20;

} // namespace

NewsExtractorSession::NewsExtractorSession(FileOps &ops) : m_ops(ops) {}

Result<void> NewsExtractorSession::LoadExtractLog(const QString &path, const TextCodec &codec,
                                                  ProgressSink &progress) {
    QStringList faults;
    Result<QList<ExtractLogEntry>> rows =
        velmora::LoadExtractLog(path, codec, progress, m_ops, &faults);
    if (!rows)
        return rows.failure();
    m_rows = std::move(rows).value();
    m_loadFaults = std::move(faults);
    m_logPath = path;
    return {};
}

int NewsExtractorSession::selectedCount() const {
    int count = 0;
    for (const ExtractLogEntry &row : m_rows)
        count += row.selected ? 1 : 0;
    return count;
}

void NewsExtractorSession::clearSelection() {
    for (ExtractLogEntry &row : m_rows)
        row.selected = false;
}

void NewsExtractorSession::selectOnly(qsizetype index) {
    for (qsizetype i = 0; i < m_rows.size(); ++i)
        m_rows[i].selected = i == index;
}

void NewsExtractorSession::ExtractLogClick() {
    if (selectedCount() != 1)
        return;
    qsizetype clicked = 0;
    while (!m_rows.at(clicked).selected)
        ++clicked;
    const QString subject = m_rows.at(clicked).subject;
    const int total = m_rows.at(clicked).total;

    // A series is every part from 1 to the total exactly once, in list order: anything else
    // (a part listed twice, a part that is not a number, parts of one series from two senders
    // that the list order puts out of sequence) would be joined into a wrong file while the
    // parts are deleted.
    int count = 0;
    bool inSequence = true;
    for (ExtractLogEntry &row : m_rows) {
        row.selected = row.total == total && row.subject.compare(subject, Qt::CaseInsensitive) == 0;
        if (row.selected) {
            ++count;
            inSequence = inSequence && row.part == count;
        }
    }
    if (count != total || !inSequence)
        selectOnly(clicked);
}

void NewsExtractorSession::deleteSelected() {
    m_rows.removeIf([](const ExtractLogEntry &row) { return row.selected; });
}

bool NewsExtractorSession::CombineSelected(bool manual, UserPrompt &prompt) {
    QList<qsizetype> selected;
    for (qsizetype i = 0; i < m_rows.size(); ++i)
        if (m_rows.at(i).selected)
            selected << i;
    PartJoiner joiner(m_ops);
    bool ok = combineRows(selected, manual, prompt, joiner) == Combined::Waiting;
    if (ok) {
        const JoinOutcome result = joiner.commit().constFirst();
        if (!result.ok)
            prompt.showInformation(result.message);
        ok = result.ok;
    }
    if (!ok) {
        clearSelection();
        return false;
    }
    deleteSelected();
    return true;
}

NewsExtractorSession::Combined NewsExtractorSession::combineRows(const QList<qsizetype> &rows,
                                                                 bool manual, UserPrompt &prompt,
                                                                 PartJoiner &joiner) {
    // The log's folder, found once for a run of many series.
    if (m_logFolderOf != m_logPath || m_logFolder.isEmpty()) {
        m_logFolder = ExtractLogFolder(m_logPath);
        m_logFolderOf = m_logPath;
    }
    const QString &folder = m_logFolder;
    QList<PartFile> parts;
    parts.reserve(rows.size());
    bool refused = false;
    for (const qsizetype i : rows) {
        const ExtractLogEntry &row = m_rows.at(i);
        const std::optional<QString> path = PartFilePath(row, folder, fromDir);
        refused = refused || !path;
        parts << PartFile{path.value_or(QString()), row.dataWord};
    }
    if (parts.size() < 2)
        return Combined::Refused;

    // A row whose path would leave the log's folder is treated as a part that is not there.
    const int code = refused ? int(PartMissing) : CheckParts(parts, subjectNaming, m_ops);
    QString message;
    if (code == PartMissing)
        message = messageFileNotFound();
    else if (code == PartNotRegular)
        message = messageNotRegularFile();
    else if (code == PartsNotSplit && !manual)
        message = messageNotSplit();
    if (!message.isEmpty()) {
        for (const qsizetype i : rows)
            m_report << message + QLatin1String(": ") +
                            PartFilePathText(m_rows.at(i), folder, fromDir);
        return Combined::Refused;
    }

    QStringList paths;
    paths.reserve(parts.size());
    for (const PartFile &part : std::as_const(parts))
        paths << part.path;
    const JoinOutcome result = joiner.add(paths);
    if (result.waitsForCommit)
        return Combined::AfterCommit;
    if (!result.ok) {
        prompt.showInformation(result.message);
        return Combined::Refused;
    }
    return Combined::Waiting;
}

namespace {

// The subject as ExtractLogClick compares it: case folded one character at a time, as
// QString::compare does without regard to case.
QString foldedSubject(const QString &subject) {
    QString folded;
    folded.reserve(subject.size());
    for (qsizetype k = 0; k < subject.size(); ++k) {
        char32_t c = subject.at(k).unicode();
        if (QChar::isHighSurrogate(c) && k + 1 < subject.size() &&
            subject.at(k + 1).isLowSurrogate())
            c = QChar::surrogateToUcs4(char16_t(c), subject.at(++k).unicode());
        const char32_t f = QChar::toCaseFolded(c);
        if (QChar::requiresSurrogates(f)) {
            folded += QChar(QChar::highSurrogate(f));
            folded += QChar(QChar::lowSurrogate(f));
        } else {
            folded += QChar(char16_t(f));
        }
    }
    return folded;
}

} // namespace

void NewsExtractorSession::autoCombine(UserPrompt &prompt, ProgressSink &progress) {
    m_stop = false;
    clearSelection();
    const qsizetype count = m_rows.size();
    progress.begin(int(count));
    progress.setPosition(0);

    // Every series (subject ignoring case, total) with its rows in list order, found once:
    // selecting a series row by row over the whole list made the run quadratic.
    struct Series {
        QList<qsizetype> rows;
        bool complete = false; // parts 1 to total, each once, in list order
        bool handled = false;  // joined, or its join failed or was reported
    };
    QList<Series> series;
    QList<qsizetype> seriesOf(count);
    {
        QHash<QPair<QString, int>, qsizetype> index;
        for (qsizetype i = 0; i < count; ++i) {
            const ExtractLogEntry &row = m_rows.at(i);
            const QPair<QString, int> key{foldedSubject(row.subject), row.total};
            auto it = index.constFind(key);
            if (it == index.cend()) {
                it = index.insert(key, series.size());
                series.append(Series{});
            }
            seriesOf[i] = it.value();
            series[it.value()].rows << i;
        }
        for (Series &s : series) {
            const int total = m_rows.at(s.rows.first()).total;
            s.complete = s.rows.size() == total;
            for (qsizetype k = 0; s.complete && k < s.rows.size(); ++k)
                s.complete = m_rows.at(s.rows.at(k)).part == k + 1;
        }
    }

    // Joined rows are only marked during the run and leave the list at its end. `i` counts
    // the rows still listed before the current one, as the list would number them.
    QList<bool> joined(count, false);
    qsizetype listed = count;
    qsizetype position = 0; // the current row in m_rows
    qsizetype before = 0;   // listed rows before `position`
    auto seek = [&](qsizetype i) {
        while (position < count && (joined.at(position) || before < i)) {
            if (!joined.at(position))
                ++before;
            ++position;
        }
    };
    qsizetype i = 0;

    // A joined series' rows are marked at once; a series whose commit fails is listed again.
    PartJoiner joiner(m_ops);
    QList<qsizetype> waiting; // the series in the joiner, in the order they were added
    auto commit = [&] {
        const QList<JoinOutcome> results = joiner.commit();
        bool sharedTold = false;
        for (qsizetype k = 0; k < results.size(); ++k) {
            const JoinOutcome &result = results.at(k);
            if (result.ok)
                continue;
            if (!result.sharedFailure || !sharedTold)
                prompt.showInformation(result.message);
            sharedTold = sharedTold || result.sharedFailure;
            for (const qsizetype r : std::as_const(series.at(waiting.at(k)).rows)) {
                joined[r] = false;
                ++listed;
                // The current row keeps its place.
                if (r < position) {
                    ++before;
                    ++i;
                }
            }
        }
        waiting.clear();
    };

    seek(i);
    while (i < listed && !m_stop) {
        const qsizetype current = seriesOf.at(position);
        Series &s = series[current];
        if (s.complete && !s.handled) {
            s.handled = true;
            for (const qsizetype r : std::as_const(s.rows))
                m_rows[r].selected = true;
            Combined outcome = combineRows(s.rows, false, prompt, joiner);
            if (outcome == Combined::AfterCommit) {
                commit();
                outcome = combineRows(s.rows, false, prompt, joiner);
            }
            const bool ok = outcome == Combined::Waiting;
            for (const qsizetype r : std::as_const(s.rows))
                m_rows[r].selected = false;
            if (ok) {
                waiting << current;
                for (const qsizetype r : std::as_const(s.rows)) {
                    joined[r] = true;
                    if (r < position)
                        --before;
                }
                listed -= s.rows.size();
            } else {
                i += s.rows.size();
            }
            if (joiner.pendingCount() >= kCommitSeries || joiner.pendingBytes() >= kCommitBytes)
                commit();
        } else {
            if (!s.handled && isDuplicatedSeries(s.rows)) {
                // The same part listed twice is never joined; say so once for the series.
                const QString folder = ExtractLogFolder(m_logPath);
                for (const qsizetype r : std::as_const(s.rows))
                    m_report << messageDuplicatedPart() + QLatin1String(": ") +
                                    PartFilePathText(m_rows.at(r), folder, fromDir);
            }
            s.handled = true;
            ++i;
        }
        seek(i);
        progress.setPosition(int(i));
        progress.step();
    }
    commit();
    qsizetype r = 0;
    m_rows.removeIf([&](const ExtractLogEntry &) { return joined.at(r++); });
    progress.setPosition(0);
    progress.end();
}

bool NewsExtractorSession::isDuplicatedSeries(const QList<qsizetype> &rows) const {
    // Every part from 1 to the total is there, and some part more than once.
    const int total = m_rows.at(rows.first()).total;
    if (rows.size() <= total)
        return false;
    QList<bool> seen(total, false);
    qsizetype distinct = 0;
    for (const qsizetype r : rows) {
        const int part = m_rows.at(r).part;
        if (part < 1 || part > total)
            return false;
        if (!seen.at(part - 1)) {
            seen[part - 1] = true;
            ++distinct;
        }
    }
    return distinct == total;
}

} // namespace velmora
