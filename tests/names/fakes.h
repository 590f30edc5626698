#pragma once

// Test doubles for the name tools: a mover that renames through the file-operation seam and
// answers conflicts from a script, file operations that fail on chosen paths, and sinks that
// record what a batch reported.

#include "core/filemover.h"
#include "core/progress.h"
#include "platform/fileops.h"
#include "tests/support/scriptedprompt.h"
#include "tools/names/series.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <cerrno>
#include <functional>

namespace velmora::test {

// Answers of the overwrite prompt, as its buttons carry them.
enum PromptAnswer {
    AnswerSkip = 0,
    AnswerSkipAll = 1,
    AnswerOverwrite = 2,
    AnswerOverwriteAll = 3,
    AnswerCancel = 4
};

class ScriptedMover final : public FileMover {
public:
    explicit ScriptedMover(FileOps &ops) : m_ops(ops) {}
    QList<int> answers;    // consumed one per question
    QStringList questions; // destinations asked about

    MoveOutcome moveFile(const QString &from, const QString &to,
                         SameNamePolicy &batchAction) override {
        EXPECT_NE(batchAction, SameNamePolicy::Cancel) << "moved after a cancel";
        const FileStat source = m_ops.stat(from);
        if (!source.exists)
            return MoveOutcome::Failed;
        if (from == to)
            return MoveOutcome::Moved;
        const bool taken = m_ops.stat(to).exists && !m_ops.sameFile(from, to);
        if (!taken)
            return m_ops.renameNoReplace(from, to) ? MoveOutcome::Moved : MoveOutcome::Failed;
        bool overwrite = batchAction == SameNamePolicy::Overwrite;
        if (batchAction != SameNamePolicy::Skip && batchAction != SameNamePolicy::Overwrite) {
            questions.append(to);
            const int answer = answers.isEmpty() ? AnswerSkip : answers.takeFirst();
            overwrite = answer == AnswerOverwrite || answer == AnswerOverwriteAll;
            if (answer == AnswerSkipAll)
                batchAction = SameNamePolicy::Skip;
            else if (answer == AnswerOverwriteAll)
                batchAction = SameNamePolicy::Overwrite;
            else if (answer == AnswerCancel)
                batchAction = SameNamePolicy::Cancel;
        }
        if (!overwrite)
            return MoveOutcome::Skipped;
        return m_ops.rename(from, to) ? MoveOutcome::Moved : MoveOutcome::Failed;
    }

private:
    FileOps &m_ops;
};

// Real file operations, except that renames from or to a path of `failRename` (matched by
// file name) and removal of a path in `failRemove` fail with EACCES.
class FailingOps final : public FileOps {
public:
    QSet<QString> failRenameFrom; // file names whose rename away fails
    QSet<QString> failRenameTo;   // file names that cannot be given
    QSet<QString> failRemove;     // file names that cannot be deleted
    QSet<QString> failMakeDir;    // folder names that cannot be made
    int renames = 0;

    static QString nameOf(const QString &path) {
        return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
    }
    bool refused(const Path &from, const Path &to) const {
        return failRenameFrom.contains(nameOf(from.text())) ||
               failRenameTo.contains(nameOf(to.text()));
    }
    Result<void> rename(const Path &from, const Path &to) override {
        ++renames;
        return refused(from, to) ? failure(EACCES) : FileOps::rename(from, to);
    }
    Result<void> renameNoReplace(const Path &from, const Path &to) override {
        ++renames;
        return refused(from, to) ? failure(EACCES) : FileOps::renameNoReplace(from, to);
    }
    Result<void> removeFile(const Path &path) override {
        return failRemove.contains(nameOf(path.text())) ? failure(EACCES)
                                                        : FileOps::removeFile(path);
    }
    Result<void> makeDir(const Path &path) override {
        return failMakeDir.contains(nameOf(path.text())) ? failure(EACCES) : FileOps::makeDir(path);
    }
};

// The notices a batch or a window showed.
struct RecordingMessages final : test::ScriptedPrompt {
    QStringList &messages = informations;
};

class RecordingProgress final : public ProgressSink {
public:
    QList<int> maxima;
    QList<int> positions;
    bool visible = false;
    void begin(int maximum) override {
        maxima.append(maximum);
        visible = true;
    }
    void setPosition(int position) override { positions.append(position); }
    void end() override { visible = false; }
};

// A series window stand-in: accepts or cancels, optionally editing the groups first.
class ScriptedReviewer final : public SeriesReviewer {
public:
    bool accept = true;
    std::function<void(SeriesGroups &)> edit;
    SeriesGroups seen;
    bool reviewSeries(SeriesGroups &groups) override {
        seen = groups;
        if (edit)
            edit(groups);
        return accept;
    }
};

} // namespace velmora::test
