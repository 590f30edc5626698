/*
 * Sorts a batch of files into one folder per series, in three steps that classifyBySeries runs in
 * order. groupSeries derives each file's series from its base name and fills one FileResult per
 * input file. A SeriesReviewer then sees the groups, and combineSeries and renameSeries are the
 * edits available on them. distributeSeries creates each series folder under the root and moves
 * the files through the FileMover. The results list is the shared state: groupSeries sizes it and
 * sets every outcome, and distributeSeries reaches it only through each SeriesFile's index,
 * updating the outcome and path of the files it moves.
 */
#include "tools/names/series.h"

#include <QCoreApplication>

#include "core/filemover.h"
#include "core/progress.h"
#include "platform/filename.h"
#include "platform/fileops.h"
#include "tools/names/namerules.h"

namespace velmora {

bool IsNumericChar(QChar c, const QString &asNumericChar) {
    return (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || asNumericChar.contains(c);
}

// Worked example with deleteCharCount 3: "photo12ab" ends in two non-numeric characters preceded
// by a digit, and 2 < 3, so they are dropped; the digits are then stripped and the series is
// "photo". With deleteCharCount 2 the suffix stays, no trailing digits are found and the series is
// "photo12ab" itself.
bool DeriveSeriesName(const QString &baseName, QString &series, const SeriesRules &rules) {
    series.clear();
    if (baseName.isEmpty())
        return false;
    auto numeric = [&](qsizetype i) { return IsNumericChar(baseName.at(i), rules.asNumericChar); };
    qsizetype n = baseName.size();
    if (!numeric(n - 1)) {
        qsizetype k = 0;
        while (k < n && !numeric(n - 1 - k))
            ++k;
        // k < n keeps a name made only of non-numeric characters whole, and the suffix is dropped
        // only when a numbering character stands right before it.
        if (k >= 1 && k < rules.deleteCharCount && k < n && numeric(n - 1 - k))
            n -= k;
    }
    while (n > 0 && numeric(n - 1))
        --n;
    // Example with "_" in asNumericChar: "_01" is numeric throughout, so it is read again with
    // digits only and gives "_". The retry clears asNumericChar, so the recursion goes at most one
    // level deep.
    if (n == 0) {
        if (rules.asNumericChar.isEmpty())
            return false;
        SeriesRules digitsOnly = rules;
        digitsOnly.asNumericChar.clear();
        return DeriveSeriesName(baseName, series, digitsOnly);
    }
    // The text can still be empty after trimming, which counts as no series.
    series = trimBlanks(baseName.left(n));
    return !series.isEmpty();
}

qsizetype findSeries(const SeriesGroups &groups, const QString &name) {
    for (qsizetype i = 0; i < groups.size(); ++i) {
        if (groups.at(i).name.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

SeriesGroups groupSeries(const QStringList &files, const SeriesRules &rules, FileOps &ops,
                         ProgressSink &progress, FileResults &results) {
    SeriesGroups groups;
    // Every input file gets its entry up front, as NotReached with both paths equal to the input
    // path, so results[i] matches files[i] and later passes can address it by index.
    results.clear();
    results.reserve(files.size());
    for (const QString &path : files)
        results.append(FileResult{path, path, FileOutcome::NotReached, false, false});
    for (qsizetype i = 0; i < files.size(); ++i) {
        progress.setPosition(int(i));
        progress.step();
        FileResult &result = results[i];
        const FileStat st = ops.stat(result.oldPath);
        // A path that is now a folder counts as vanished, just like a missing one.
        if (!st.exists || st.isDir) {
            result.outcome = FileOutcome::Vanished;
            result.dropFromList = result.deselect = true;
            continue;
        }
        result.deselect = true;
        const QString baseName = splitName(result.oldPath).baseName;
        QString series;
        // Names such as "..01" yield ".." as their series: the root's parent is no series folder.
        // A base name kept in CP932 is read as the text it shows: a trail byte such as "_" or
        // "[" must not count as a numbering character on its own.
        if (!DeriveSeriesName(cp932NameText(baseName).value_or(baseName), series, rules) ||
            !IsUsableSeriesName(series)) {
            result.outcome = FileOutcome::NoSeries;
            continue;
        }
        // Only Kept files enter a group. The group stores the raw base name, while the series name
        // comes from the decoded text.
        result.outcome = FileOutcome::Kept;
        qsizetype at = findSeries(groups, series);
        if (at < 0) {
            groups.append(SeriesGroup{series, {}});
            at = groups.size() - 1;
        }
        groups[at].files.append(SeriesFile{baseName, int(i)});
    }
    // groupSeries never calls begin or end; the range begun by the caller covers it.
    progress.setPosition(int(files.size()));
    return groups;
}

void combineSeries(SeriesGroups &groups, qsizetype target, const QList<qsizetype> &others) {
    // An invalid target makes the whole merge a no-op.
    if (target < 0 || target >= groups.size())
        return;
    const QString targetName = groups.at(target).name;
    // Take the merged series by name: indexes move as series leave the list.
    QStringList names;
    for (qsizetype other : others) {
        if (other >= 0 && other < groups.size() && other != target)
            names.append(groups.at(other).name);
    }
    for (const QString &name : names) {
        const qsizetype from = findSeries(groups, name);
        // The target is looked up again each round because removing a series before it shifts its
        // index: target 3 with others {1} sits at 2 after the first merge. An index listed twice
        // is found by name only once, so it merges once.
        const qsizetype to = findSeries(groups, targetName);
        if (from < 0 || to < 0 || from == to)
            continue;
        groups[to].files.append(groups.at(from).files);
        groups.removeAt(from);
    }
}

QString seriesExistsMessage(const QString &name) {
    return name + QCoreApplication::translate("Series", "はすでに存在します");
}

QString seriesNameRefusedMessage(const QString &name) {
    if (name.isEmpty())
        return QCoreApplication::translate("Series", "シリーズ名が空です");
    return name + QCoreApplication::translate("Series", "はシリーズ名に使えません");
}

bool IsUsableSeriesName(const QString &name) {
    if (name.isEmpty() || name.contains(QLatin1Char('/')) || name.contains(QChar(u'\0')))
        return false;
    for (const QStringView part : QStringView(name).split(QLatin1Char('\\'))) {
        if (part == QLatin1String(".") || part == QLatin1String(".."))
            return false;
    }
    return true;
}

Result<void> renameSeries(SeriesGroups &groups, const QString &oldName, const QString &newName) {
    // Both checks run before oldName is looked up, so a refused name changes nothing, and a new
    // name that differs from the old one only in case counts as taken. An oldName that matches no
    // series still returns success without any change.
    if (!IsUsableSeriesName(newName))
        return Failure(seriesNameRefusedMessage(newName));
    if (findSeries(groups, newName) >= 0)
        return Failure(seriesExistsMessage(newName));
    const qsizetype at = findSeries(groups, oldName);
    if (at >= 0)
        groups[at].name = newName;
    return {};
}

QString seriesFolder(const QString &root, const QString &seriesName) {
    QString folder = root;
    // Example: root "/d" and series "a\b" give "/d/a/b", so a typed backslash makes a nested
    // folder.
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    QString name = seriesName;
    name.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return folder + name;
}

void distributeSeries(const SeriesGroups &groups, const QString &root,
                      const DistributionSettings &settings, FileMover &mover, FileOps &ops,
                      ProgressSink &progress, FileResults &results) {
    // The policy is held in a local that is passed to every move of the run.
    SameNamePolicy batchAction = settings.sameNameAction;
    progress.begin(int(groups.size()));
    progress.setPosition(0);
    for (qsizetype g = 0; g < groups.size(); ++g) {
        const SeriesGroup &group = groups.at(g);
        // Its files stay where they are, deselected; the window refuses such a name already.
        if (!IsUsableSeriesName(group.name)) {
            progress.setPosition(int(g));
            continue;
        }
        const QString folder = seriesFolder(root, group.name);
        for (const SeriesFile &file : group.files) {
            // Indexes outside results are skipped without a progress step.
            if (file.index < 0 || file.index >= results.size())
                continue;
            progress.step();
            FileResult &result = results[file.index];
            const QString from = result.path;
            // The folder is checked again before each file and created through makeDir when
            // missing. If that fails, the file is not moved and keeps its grouping outcome.
            const FileStat st = ops.stat(folder);
            bool folderReady = st.exists && st.isDir;
            if (!folderReady)
                folderReady = ops.makeDir(folder).ok();
            if (folderReady) {
                const NameParts parts = splitName(from);
                const QString destination =
                    folder + QLatin1Char('/') + parts.baseName + parts.extension;
                const MoveOutcome moved = mover.moveFile(from, destination, batchAction);
                if (moved == MoveOutcome::Moved) {
                    result.outcome = FileOutcome::Moved;
                    result.path = destination;
                } else if (batchAction == SameNamePolicy::Cancel) {
                    progress.end();
                    return;
                }
            }
            // The drop flag is set whether or not the move succeeded.
            if (settings.deleteAfterPerform)
                result.dropFromList = true;
        }
        progress.setPosition(int(g));
    }
    progress.end();
}

FileResults classifyBySeries(const QStringList &files, const QString &root,
                             const SeriesRules &rules, const DistributionSettings &settings,
                             SeriesReviewer &reviewer, FileMover &mover, FileOps &ops,
                             ProgressSink &progress) {
    FileResults results;
    progress.begin(int(files.size()));
    // Grouping reports into the range begun here. distributeSeries begins its own range and ends
    // it, so end is called here only when the review is declined, which leaves results with the
    // grouping outcomes.
    SeriesGroups groups = groupSeries(files, rules, ops, progress, results);
    if (reviewer.reviewSeries(groups))
        distributeSeries(groups, root, settings, mover, ops, progress, results);
    else
        progress.end();
    return results;
}

} // namespace velmora
