#pragma once

#include "components/windowprompt.h"
#include "platform/result.h"

#include <QDialog>

class QGroupBox;
class QLineEdit;
class QPushButton;
class QStackedLayout;

namespace velmora {

class TSHBrowseForFolderEx;
class UserPrompt;
class Registry;

// Options of an image-list page, or (with the index flag) of a folder index. The four radio
// groups are read from the settings on creation and written back however the dialog closes.
class TFormExportHTML final : public QDialog {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TFormExportHTML)

public:
    TFormExportHTML(QWidget *owner, Registry &store, bool folderIndex,
                    UserPrompt *prompt = nullptr);
    ~TFormExportHTML() override;

    QString title() const;
    QString folder() const;
    int outputType() const; // -1 when no choice
    int linkPathType() const;
    int previewSize() const;
    int linkFile() const;

    void done(int result) override;

    // The zero-based choice of a radio group made by this dialog (-1: none); setting an index
    // outside the group's range changes nothing.
    static int itemIndex(const QGroupBox *group);
    static void setItemIndex(QGroupBox *group, int index);

private:
    void EditFolderChange();
    void BtnBrowseClick();
    void readSettings();
    Result<void> writeSettings();

    bool m_folderIndex;
    Registry &m_store;
    WindowPrompt m_ownPrompt{this};
    UserPrompt *m_prompts;
    bool m_settingsWritten = false;
    QLineEdit *EditTitle;
    QWidget *PanelFolder;
    QLineEdit *EditFolder;
    QPushButton *BtnBrowse;
    QGroupBox *RdOutputType;
    QGroupBox *RdLinkFile;
    QStackedLayout *m_typeStack;
    QGroupBox *RdLinkPathType;
    QGroupBox *RdPreviewSize;
    QPushButton *BtnOK;
    QPushButton *BtnCancel;
    TSHBrowseForFolderEx *SelectFolder;
};

} // namespace velmora
