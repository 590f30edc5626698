#include "tools/newsextractor/newsextractorsession.h"

#include "platform/codepage.h"
#include "platform/fileops.h"
#include "platform/progress.h"
#include "tools/newsextractor/newsextractorasker.h"
#include "tools/newsextractor/partjoin.h"

#include <optional>

namespace velmora {

NewsExtractorSession::NewsExtractorSession(FileOps &ops) : m_ops(ops) {}

bool NewsExtractorSession::LoadExtractLog(const QString &path, const TextCodec &codec, ProgressSink &progress) {
    QStringList faults;
    std::optional<QList<ExtractLogEntry>> rows =
        velmora::LoadExtractLog(path, codec, progress, &faults, &m_loadError);
    if (!rows)
        return false;
    m_loadError.clear();
    m_rows = std::move(*rows);
    m_loadFaults = std::move(faults);
    m_logPath = path;
    return true;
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

bool NewsExtractorSession::CombineSelected(bool manual, NewsExtractorAsker &asker) {
    const QString folder = ExtractLogFolder(m_logPath);
    QList<PartFile> parts;
    QStringList texts;
    bool refused = false;
    for (const ExtractLogEntry &row : m_rows) {
        if (!row.selected)
            continue;
        const std::optional<QString> path = PartFilePath(row, folder, fromDir);
        refused = refused || !path;
        texts << PartFilePathText(row, folder, fromDir);
        parts << PartFile{path.value_or(QString()), row.dataWord};
    }
    if (parts.size() < 2)
        return false;

    // A row whose path would leave the log's folder is treated as a part that is not there.
    const int code = refused ? int(PartMissing) : CheckParts(parts, subjectNaming, m_ops);
    QString message;
    if (code == PartMissing)
        message = messageFileNotFound();
    else if (code == PartsNotSplit && !manual)
        message = messageNotSplit();
    if (!message.isEmpty()) {
        for (const QString &text : std::as_const(texts))
            m_report << message + QLatin1String(": ") + text;
        clearSelection();
        return false;
    }

    QStringList paths;
    for (const PartFile &part : std::as_const(parts))
        paths << part.path;
    const JoinResult result = JoinFiles(paths, m_ops);
    if (!result.ok) {
        asker.notify(result.message);
        clearSelection();
        return false;
    }
    deleteSelected();
    return true;
}

void NewsExtractorSession::autoCombine(NewsExtractorAsker &asker, ProgressSink &progress) {
    m_stop = false;
    clearSelection();
    progress.begin(int(m_rows.size()));
    progress.setPosition(0);
    qsizetype i = 0;
    while (i < m_rows.size() && !m_stop) {
        selectOnly(i);
        ExtractLogClick();
        const int selected = selectedCount();
        if (selected >= 2) {
            if (!CombineSelected(false, asker))
                i += selected;
        } else {
            clearSelection();
            ++i;
        }
        progress.setPosition(int(i));
        progress.step();
    }
    progress.setPosition(0);
    progress.end();
}

}  // namespace velmora
