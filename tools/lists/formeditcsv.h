#pragma once

#include "core/progress.h"
#include "platform/codepage.h"
#include "tools/lists/crclist.h"
#include "tools/lists/listfill.h"

#include <QDialog>
#include <QIcon>
#include <QImage>
#include <QList>
#include <QStringList>

#include <memory>

class QAction;
class QFileDialog;
class QLabel;
class QLineEdit;
class QMenu;
class QProgressBar;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace velmora {

class Environment;

class EditCSVPrompts;
class UserPrompt;

// The list editor: imports and verifies (Mode 0 CSV, 2 CRC) or exports (Mode 1 CSV, 3 CRC) a
// list of files. Files is lent by the caller: the files to export, or, for an import, where
// the matched files are handed back (blank entries are removed when the dialog closes).
class TFormEditCSV final : public QDialog {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TFormEditCSV)

public:
    enum { ModeImportCSV = 0, ModeExportCSV = 1, ModeImportCRC = 2, ModeExportCRC = 3 };

    // prompts: the editor's own questions; prompt: its notices and errors (null: the window's
    // own dialogs and message boxes).
    // The code page and home page are read from `store` (setCodePage/setHomePage change them);
    // files and pictures are reached through `env`, which outlives the window.
    TFormEditCSV(int mode, QStringList &files, const QString &listFileName, Registry &store,
                 Environment &env, QWidget *parent = nullptr, EditCSVPrompts *prompts = nullptr,
                 UserPrompt *prompt = nullptr);
    ~TFormEditCSV() override;

    const int Mode;
    QStringList &Files;
    QString ListFileName;

    // Settings of the caller, given before the dialog is shown.
    void setCodePage(int codePage);
    void setProgressSink(ProgressSink *progress) { m_externalProgress = progress; }
    void setHomePage(const QString &address) { m_homePage = address; }
    void setPictureSizer(PictureSizer sizer) { m_pictureSizer = std::move(sizer); }

    // The rows as they are now, in list order.
    QList<ListRow> rows() const;
    bool isFilling() const { return m_filling; }
    bool isFilled() const { return m_filled; }

    // The status icons (ImageList1), 16 x 16, drawn here: 0 green circle, 1 a tall red bar
    // beside a shorter blue one, 2 a striped bar beside a plain green one, 3 a red cross.
    static QImage statusImage(int status);
    static QIcon statusIcon(int status);

    QTreeWidget *CSVFileList;
    QLabel *LbCompareResult;
    QPushButton *BtnEditDiscription;
    QWidget *PanelGeneratedFor;
    QLabel *Label1;
    QLineEdit *EditGeneratedFor;
    QPushButton *BtnOK;
    QPushButton *BtnCancel;
    QMenu *PopupMenu1;
    QAction *PmDelete;
    QFileDialog *OpenCSVDialog;
    QFileDialog *SaveCSVDialog;
    QProgressBar *FillProgress; // shown while the list is being filled

    void done(int result) override;

protected:
    void showEvent(QShowEvent *event) override;

private:
    class Filler;
    class DialogProgress;

    void fill();
    void fillImport();
    void fillExport();
    void addRow(const ListRow &row, const QString &matchedPath);
    void CSVFileListChange();
    void BtnEditDiscriptionClick();
    void PmDeleteClick();
    bool FormCloseQuery(int result);
    void FormClose();
    int initialFileType() const { return (Mode == ModeImportCRC || Mode == ModeExportCRC) ? 1 : 0; }

    Environment &m_env;
    std::unique_ptr<EditCSVPrompts> m_ownPrompts;
    EditCSVPrompts *m_prompts;
    std::unique_ptr<UserPrompt> m_ownPrompt;
    UserPrompt *m_prompt;
    TextCodec m_codec;
    ProgressSink *m_externalProgress = nullptr;
    QString m_homePage;
    PictureSizer m_pictureSizer;
    bool m_fillQueued = false;
    bool m_filling = false;
    bool m_filled = false;
    bool m_closing = false;
    QIcon m_icons[4];
};

} // namespace velmora
