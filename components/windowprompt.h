#pragma once

#include "core/userprompt.h"

class QWidget;

namespace velmora {

// The user prompt of a window: message boxes and file dialogs owned by `parent`. Notices and
// errors are captioned "Velmora"; file dialogs show their texts whole (textroom.h).
class WindowPrompt : public UserPrompt {
public:
    explicit WindowPrompt(QWidget *parent) : m_parent(parent) {}

    void showInformation(const QString &text) override;
    void showError(const QString &text) override;
    Answer ask(const Question &question) override;
    FileAnswer chooseSaveFile(const FileRequest &request) override;
    FileAnswer chooseOpenFile(const FileRequest &request) override;
    // Qt's folder dialog (as QFileDialog::getExistingDirectory shows it).
    QString chooseFolder(const QString &title, const QString &startFolder) override;

protected:
    QWidget *parent() const { return m_parent; }

private:
    QWidget *m_parent;
};

} // namespace velmora
