#pragma once

// How tools and windows ask the user and tell them something: a message, a question answered
// from a fixed set of answers, a file or a folder to use. The windows answer with message boxes
// and file dialogs (components/windowprompt.h); tests answer from a script
// (tests/support/scriptedprompt.h) and velmora-cli with fixed answers.

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace velmora {

// The answers a question may offer, in the order their buttons stand.
enum class Answer { Yes, No, YesToAll, NoToAll, Cancel };

struct Question {
    QString title; // the box's caption
    QString text;
    QList<Answer> answers{Answer::Yes, Answer::No};
    // The button Enter presses; none: the platform's choice (the first accepting button).
    std::optional<Answer> defaultAnswer;
    // What closing the box without a button answers.
    Answer escapeAnswer = Answer::No;
};

// A save or open dialog's settings.
struct FileRequest {
    QString title;       // empty: the platform's default caption
    QStringList filters; // Qt filter texts, first = filter index 1
    int filterIndex = 1; // 1-based, the one chosen at start
    QString startFolder; // empty: the current one
};

struct FileAnswer {
    bool accepted = false;
    QString path;
    int filterIndex = 1; // 1-based, the one chosen
};

class UserPrompt {
public:
    virtual ~UserPrompt() = default;
    // A notice with OK only, captioned "Velmora".
    virtual void showInformation(const QString &text) = 0;
    // An error in the standard error box, captioned "Velmora".
    virtual void showError(const QString &text) = 0;
    virtual Answer ask(const Question &question) = 0;
    // A save dialog that asks before replacing a file and wants an existing folder.
    virtual FileAnswer chooseSaveFile(const FileRequest &request) = 0;
    // An open dialog that wants an existing file.
    virtual FileAnswer chooseOpenFile(const FileRequest &request) = 0;
    // An existing folder; empty when cancelled.
    virtual QString chooseFolder(const QString &title, const QString &startFolder) = 0;

    // A yes/no question; true for Yes.
    bool askYesNo(const QString &title, const QString &text) {
        return ask(Question{title, text, {Answer::Yes, Answer::No}, std::nullopt, Answer::No}) ==
               Answer::Yes;
    }
};

} // namespace velmora
