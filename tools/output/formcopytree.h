#pragma once

#include "components/windowprompt.h"

#include <QDialog>
#include <QStringList>

class QLineEdit;
class QListWidget;
class QPushButton;

namespace velmora {

class FileOps;
class UserPrompt;
class TSHBrowseForFolderEx;

// Recreates the folder tree below a source folder under a destination folder, listing every
// folder it tries with the outcome.
class TFormCopyTree final : public QDialog {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TFormCopyTree)

public:
    // The folders are read and made through ops, which outlives the window.
    TFormCopyTree(QWidget *owner, FileOps &ops, UserPrompt *prompt = nullptr);
    ~TFormCopyTree() override;

    const QStringList &folders() const { return Folders; }

private:
    void EditSourceChange();
    void BtnSelectSourceClick();
    void BtnSelectDestClick();
    void BtnStartClick();
    void selectInto(QLineEdit *edit, const QString &caption);

    WindowPrompt m_ownPrompt{this};
    UserPrompt *m_prompts;
    FileOps *m_ops;
    QStringList Folders;
    QLineEdit *EditSource;
    QLineEdit *EditDest;
    QPushButton *BtnSelectSource;
    QPushButton *BtnSelectDest;
    QPushButton *BtnStart;
    QPushButton *BtnCancel;
    QListWidget *ProgressList;
    TSHBrowseForFolderEx *SelectDir;
};

} // namespace velmora
