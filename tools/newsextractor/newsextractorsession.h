#pragma once

#include "platform/result.h"
#include "tools/newsextractor/extractlog.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace velmora {

class FileOps;
class UserPrompt;
class PartJoiner;
class ProgressSink;
class TextCodec;

// The state of one News Extractor support window without the window: the rows of the loaded
// extract log with their selection, the two settings that place the part files, the report of
// the current joining run, and the joins themselves.
class NewsExtractorSession {
public:
    explicit NewsExtractorSession(FileOps &ops);

    // Loads a log; fails with the system's reason (and nothing changed) when it does not exist
    // or cannot be read.
    Result<void> LoadExtractLog(const QString &path, const TextCodec &codec,
                                ProgressSink &progress);
    const QString &logPath() const { return m_logPath; }
    // "N 行目: ..." for each line of the loaded log that could not be read (and is not listed).
    const QStringList &loadFaults() const { return m_loadFaults; }

    QList<ExtractLogEntry> &rows() { return m_rows; }
    const QList<ExtractLogEntry> &rows() const { return m_rows; }

    bool fromDir = false;       // the parts lie in one sub-folder per sender
    bool subjectNaming = false; // News Extractor names files after subject and file name

    QStringList &report() { return m_report; }
    const QStringList &report() const { return m_report; }

    int selectedCount() const;
    void clearSelection();
    void selectOnly(qsizetype index);
    // Series selection, acting only when exactly one row is selected: every row whose subject
    // equals it (ignoring case) with the same total. Unless those rows, in list order, are
    // parts 1, 2, ..., total, only the first row stays selected.
    void ExtractLogClick();
    void deleteSelected(); // removes the rows from the list; no file is touched

    // Joins the selected rows' part files in list order. Problems with the parts go to the
    // report; a failed join is told through the prompt. The joined rows leave the list.
    bool CombineSelected(bool manual, UserPrompt &prompt);

    // The automatic run over the whole list: each complete series is joined, in list order.
    // A series whose only fault is a part listed twice is reported. progress.step() lets the
    // window handle pending input, where requestStop() may be called. Joined rows leave the
    // list when the run ends. The joins are made durable together, many series at a time (see
    // PartJoiner); a series whose commit fails is told then and its rows stay listed.
    void autoCombine(UserPrompt &prompt, ProgressSink &progress);
    void requestStop() { m_stop = true; }
    bool stopRequested() const { return m_stop; }

private:
    enum class Combined {
        Refused,     // reported, or told through the prompt
        Waiting,     // in the joiner, waiting for its commit
        AfterCommit, // uses a file of a series in the joiner: commit, then check it again
    };
    // Checks the parts of these rows (in this order) and adds them to the joiner; problems go
    // to the report, a failed join to the prompt. Rows and selection stay as they are.
    Combined combineRows(const QList<qsizetype> &rows, bool manual, UserPrompt &prompt,
                         PartJoiner &joiner);
    // Rows of one series holding every part from 1 to the total, some of them twice.
    bool isDuplicatedSeries(const QList<qsizetype> &rows) const;

    FileOps &m_ops;
    QString m_logPath;
    QString m_logFolder; // ExtractLogFolder(m_logFolderOf)
    QString m_logFolderOf;
    QList<ExtractLogEntry> m_rows;
    QStringList m_loadFaults;
    QStringList m_report;
    bool m_stop = false;
};

} // namespace velmora
