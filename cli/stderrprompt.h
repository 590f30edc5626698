#pragma once

#include "core/userprompt.h"

#include <QTextStream>

namespace velmora {

// velmora-cli's user: the notices and errors a window would show go to stderr, one a line;
// nothing is asked (a question takes its escape answer, a dialog is cancelled).
class StderrPrompt final : public UserPrompt {
public:
    explicit StderrPrompt(QTextStream &err) : m_err(err) {}
    void showInformation(const QString &text) override { m_err << text << '\n'; }
    void showError(const QString &text) override { m_err << text << '\n'; }
    Answer ask(const Question &question) override { return question.escapeAnswer; }
    FileAnswer chooseSaveFile(const FileRequest &) override { return {}; }
    FileAnswer chooseOpenFile(const FileRequest &) override { return {}; }
    QString chooseFolder(const QString &, const QString &) override { return {}; }

private:
    QTextStream &m_err;
};

} // namespace velmora
