#pragma once
// The user's answers, scripted by a test: each question or dialog takes the next answer of its
// kind (none left: the box is closed, the dialog cancelled) and everything shown is recorded.

#include "core/userprompt.h"

#include <QList>
#include <QPair>
#include <QStringList>

namespace velmora::test {

class ScriptedPrompt : public UserPrompt {
public:
    // Everything shown, in order: "! notice", "E error", "? question".
    QStringList shown;
    QStringList informations;
    QStringList errors;
    QStringList questions; // the questions' texts
    QList<Question> asked;
    QList<Answer> answers; // none left: the question's escape answer

    QList<FileAnswer> saveAnswers; // none left: cancelled
    QList<FileRequest> saveRequests;
    QList<FileAnswer> openAnswers; // none left: cancelled
    QList<FileRequest> openRequests;
    QStringList folderAnswers;                     // none left: cancelled
    QList<QPair<QString, QString>> folderRequests; // title, start folder

    // Yes for true, No for false, in order.
    void answerYesNo(const QList<bool> &yes) {
        for (bool y : yes)
            answers.append(y ? Answer::Yes : Answer::No);
    }

    void showInformation(const QString &text) override {
        informations.append(text);
        shown.append(QStringLiteral("! ") + text);
    }
    void showError(const QString &text) override {
        errors.append(text);
        shown.append(QStringLiteral("E ") + text);
    }
    Answer ask(const Question &question) override {
        asked.append(question);
        questions.append(question.text);
        shown.append(QStringLiteral("? ") + question.text);
        return answers.isEmpty() ? question.escapeAnswer : answers.takeFirst();
    }
    FileAnswer chooseSaveFile(const FileRequest &request) override {
        saveRequests.append(request);
        return saveAnswers.isEmpty() ? FileAnswer{} : saveAnswers.takeFirst();
    }
    FileAnswer chooseOpenFile(const FileRequest &request) override {
        openRequests.append(request);
        return openAnswers.isEmpty() ? FileAnswer{} : openAnswers.takeFirst();
    }
    QString chooseFolder(const QString &title, const QString &startFolder) override {
        folderRequests.append({title, startFolder});
        return folderAnswers.isEmpty() ? QString() : folderAnswers.takeFirst();
    }
};

} // namespace velmora::test
