#pragma once

// The list editor's own questions, behind one interface so that tests answer them with
// scripts: which list to open and where to save one (through the editor's own file dialogs,
// which keep their folder and file type from one use to the next, so they are not the
// UserPrompt's one-off dialogs) and a row's comment (an input box that counts the code page's
// bytes). Its notices and errors go through UserPrompt.

#include <QString>

#include <optional>

class QFileDialog;
class QWidget;

namespace velmora {

class EditCSVPrompts {
public:
    virtual ~EditCSVPrompts() = default;

    struct FileChoice {
        QString path;
        int fileType = 0; // 0 CSV, 1 CRC, 2 all files
    };
    // The list to import (nullopt: cancelled).
    virtual std::optional<QString> askOpenList(int initialType) = 0;
    // Where to save an export, with the file type chosen (nullopt: cancelled).
    virtual std::optional<FileChoice> askSaveList(int initialType) = 0;
    // A new comment for a row, starting from the current one (nullopt: cancelled).
    virtual std::optional<QString> askComment(const QString &current) = 0;
};

// The real dialogs: the given file dialogs (the editor's OpenCSVDialog and SaveCSVDialog) and
// an input box owned by parent.
class EditCSVDialogs final : public EditCSVPrompts {
public:
    EditCSVDialogs(QWidget *parent, QFileDialog *openDialog = nullptr,
                   QFileDialog *saveDialog = nullptr);
    // The code page whose bytes the comment box counts (at most 255).
    void setCodePage(int codePage) { m_codePage = codePage; }
    std::optional<QString> askOpenList(int initialType) override;
    std::optional<FileChoice> askSaveList(int initialType) override;
    std::optional<QString> askComment(const QString &current) override;

private:
    QWidget *m_parent;
    QFileDialog *m_open;
    QFileDialog *m_save;
    int m_codePage = 932;
};

} // namespace velmora
