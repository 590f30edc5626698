#pragma once
// Answers to the move and delete questions, scripted by a test: each question takes the next
// answer and notes which file it was about.

#include "core/moveaskers.h"

#include <QFileInfo>
#include <QStringList>
#include <gtest/gtest.h>

#include <climits>
#include <deque>
#include <functional>

namespace velmora::test {

struct ScriptedAskers final : OverwriteAsker, DeleteAsker {
    struct Answer {
        bool result;
        int newValue; // INT_MIN: the batch's policy / delete state stays
        Answer(bool answer, int value) : result(answer), newValue(value) {}
        Answer(bool answer, SameNamePolicy policy)
            : result(answer), newValue(static_cast<int>(policy)) {}
        Answer(bool answer, DeleteState state)
            : result(answer), newValue(static_cast<int>(state)) {}
    };
    std::deque<Answer> answers;
    QStringList asked;
    std::function<void()> onAsk; // runs at each question, before it is answered
    bool AskOverwrite(const QString &source, const QString &, SameNamePolicy &action) override {
        int value = static_cast<int>(action);
        const bool result = take(source, value);
        action = static_cast<SameNamePolicy>(value);
        return result;
    }
    bool AskDelete(const QString &path, DeleteState &state) override {
        int value = static_cast<int>(state);
        const bool result = take(path, value);
        state = static_cast<DeleteState>(value);
        return result;
    }
    bool take(const QString &path, int &value) {
        asked << QFileInfo(path).fileName();
        if (onAsk)
            onAsk();
        if (answers.empty()) {
            ADD_FAILURE() << "unexpected question about " << path.toStdString();
            return false;
        }
        const Answer a = answers.front();
        answers.pop_front();
        if (a.newValue != INT_MIN)
            value = a.newValue;
        return a.result;
    }
};

} // namespace velmora::test
