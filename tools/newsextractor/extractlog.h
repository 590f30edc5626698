#pragma once

// News Extractor's extract log: one line per saved file, "subject TAB sender TAB file name".
// Split postings that News Extractor could not decode appear as one line per part, the
// subject carrying a part group such as [2/5] or (2/5).

#include "platform/result.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <optional>

namespace velmora {

class FileOps;
class ProgressSink;
class TextCodec;

// One row of the extract-log list.
struct ExtractLogEntry {
    QString subject; // the subject with its part group removed
    QString sender;
    QString fileName; // everything after the second TAB
    int part = -1;    // -1 when the part text is not a number
    int total = -1;
    // Upper 16 bits: length of the full subject (part group included). Lower 16 bits: the
    // same, minus a leading "re:"/"Re:" and the blanks after it.
    quint32 dataWord = 0;
    quint64 id = 0; // unique within one loaded log; lets a view follow its rows
    bool selected = false;
};

// Finds the last bracketed group of the subject that holds a "/" ([a/b] or (a/b)), sets part
// and total from it, removes it from the subject (the blank before it stays) and returns the
// total. Without a group, part and total are -1, the subject is unchanged and -1 is returned.
int ParsePartGroup(QString &subject, int &part, int &total);

// The data word of a full subject, see ExtractLogEntry::dataWord.
quint32 SubjectDataWord(const QString &subject);

// The rows of an extract log's bytes: lines decoded in the code page and sorted ignoring case,
// split at TABs, kept when their total is 2 or more; then sorted by ExtractLogCompare. Lines
// that do not decode in the code page cannot name their file: each is left out and, with
// `faults`, reported there as "N 行目: 文字コードが正しくありません" (N counts the file's lines
// from 1), as the list files report theirs.
QList<ExtractLogEntry> ParseExtractLog(const QByteArray &data, const TextCodec &codec,
                                       ProgressSink &progress, QStringList *faults = nullptr);

// Reads (through ops) and parses a log file. Fails with the system's reason when the file does
// not exist or cannot be read.
Result<QList<ExtractLogEntry>> LoadExtractLog(const QString &path, const TextCodec &codec,
                                              ProgressSink &progress, FileOps &ops,
                                              QStringList *faults = nullptr);

// List order: subject (locale order, case counts), sender (same), total compared as text
// (same), then the part number as an integer. Returns <0, 0 or >0.
int ExtractLogCompare(const ExtractLogEntry &a, const ExtractLogEntry &b);

// Sorts stably by ExtractLogCompare, so the parts of one series stand together in part order.
void SortExtractLog(QList<ExtractLogEntry> &rows);

} // namespace velmora
