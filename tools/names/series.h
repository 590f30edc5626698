#pragma once

#include "core/settingstable.h"
#include "platform/result.h"
#include "tools/names/batchresult.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace velmora {

class FileMover;
class FileOps;
class ProgressSink;

// The parameters of the name analysis.
struct SeriesRules {
    QString asNumericChar = settings::AsNumericChar.fallback; // characters that count as digits
    int deleteCharCount = settings::DeleteCharCount
                              .fallback; // trailing non-numeric runs shorter than this are dropped
};

bool IsNumericChar(QChar c, const QString &asNumericChar);

// The series a base name belongs to: the name without its trailing number (and without a
// short suffix after it). False when the name yields none. When every character counted as
// numeric, the name is looked at again with only the decimal digits as numeric.
bool DeriveSeriesName(const QString &baseName, QString &series, const SeriesRules &rules);

struct SeriesFile {
    QString baseName; // trimmed
    int index = -1;   // the file's position in the batch's input list
};

struct SeriesGroup {
    QString name;
    QList<SeriesFile> files;
};

using SeriesGroups = QList<SeriesGroup>;

// Index of the series named `name` (case ignored), or -1.
qsizetype findSeries(const SeriesGroups &groups, const QString &name);

// The grouping pass: files that no longer exist are Vanished (dropped); the others are
// deselected and, when their name yields a usable series name, appended to that series. Series keep
// the order in which they were first met; the first form of a name names its series.
SeriesGroups groupSeries(const QStringList &files, const SeriesRules &rules, FileOps &ops,
                         ProgressSink &progress, FileResults &results);

// Merges the series at `others` (in that order) into the series at `target`: their files are
// appended to the target's, and the merged series leave the groups.
void combineSeries(SeriesGroups &groups, qsizetype target, const QList<qsizetype> &others);

// Whether a series name can name a folder below the destination root: not empty, no "/" (a
// typed "\" is the folder separator) and no part between separators that is "." or "..",
// which would put files into the root itself or above it.
bool IsUsableSeriesName(const QString &name);

// Renames a series. Refused, with the message to show, when the new name is not usable or
// any series, this one included, already has it without regard to case.
Result<void> renameSeries(SeriesGroups &groups, const QString &oldName, const QString &newName);

// The folder a series' files go into: root + series name. A "\" typed in a series name is
// a folder separator.
QString seriesFolder(const QString &root, const QString &seriesName);

struct DistributionSettings {
    SameNamePolicy sameNameAction = settings::SameNameAction.fallback;
    bool deleteAfterPerform = false;
};

// The distribution pass: each series gets one folder level under the root (created when
// missing; its files are skipped when it cannot be made or the name is not usable), and each file
// is moved into it under its trimmed base name. A cancel in the mover ends the whole pass.
// `results` holds one entry per input file (as filled by groupSeries).
void distributeSeries(const SeriesGroups &groups, const QString &root,
                      const DistributionSettings &settings, FileMover &mover, FileOps &ops,
                      ProgressSink &progress, FileResults &results);

// The reviewer the run shows the detected series to (the series window); it may merge and
// rename series in place. False ends the run without moving anything.
class SeriesReviewer {
public:
    virtual ~SeriesReviewer() = default;
    virtual bool reviewSeries(SeriesGroups &groups) = 0;
};

// A whole classification run after the destination root was chosen: grouping, review,
// distribution. Returns one result per input file.
FileResults classifyBySeries(const QStringList &files, const QString &root,
                             const SeriesRules &rules, const DistributionSettings &settings,
                             SeriesReviewer &reviewer, FileMover &mover, FileOps &ops,
                             ProgressSink &progress);

// The message for a series name that is already in use.
QString seriesExistsMessage(const QString &name);
// The message for a series name that cannot name a folder (IsUsableSeriesName).
QString seriesNameRefusedMessage(const QString &name);

} // namespace velmora
