#pragma once

#include "tools/newsextractor/newsextractorsession.h"

#include <QDialog>

#include <memory>

class QAction;
class QCheckBox;
class QComboBox;
class QFileDialog;
class QMenu;
class QPushButton;
class QStatusBar;
class QTreeWidget;
class QTreeWidgetItem;

namespace velmora {

class FileOps;
class Registry;
class NewsExtractorReports;
class UserPrompt;
struct ToolContext;
class TStatusProgressBar;

// The News Extractor support window: lists the split parts of an extract log and joins the
// parts of each complete series into one file.
class TFormToolNewsExtractor final : public QDialog {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TFormToolNewsExtractor)

public:
    // Loads the log when a path is given, then reads the settings and checks News Extractor's
    // (FormCreate). Questions and notices go to the prompt, reports to `reports` (message boxes
    // and TFormReport when none is given); files are read, joined and deleted through ops.
    TFormToolNewsExtractor(QWidget *owner, Registry &store, const QString &logPath,
                           UserPrompt *prompt, NewsExtractorReports *reports, FileOps &ops);
    ~TFormToolNewsExtractor() override; // FormDestroy: writes the window settings

    NewsExtractorSession &session() { return m_session; }
    bool closeRequested() const { return m_closeRequested; }

    QTreeWidget *ExtractLog = nullptr;
    QMenu *PopupMenu1 = nullptr;
    QAction *PmCombine = nullptr;
    QAction *PmDelete = nullptr;
    QPushButton *BtnOpen = nullptr;
    QPushButton *BtnCombine = nullptr;
    QPushButton *BtnAutoCombine = nullptr;
    QPushButton *BtnStop = nullptr;
    QPushButton *BtnDelete = nullptr;
    QPushButton *BtnExit = nullptr;
    QComboBox *FileNameType = nullptr;
    QCheckBox *ChkFromDir = nullptr;
    QStatusBar *StatusBar1 = nullptr;
    TStatusProgressBar *ProgressBar1 = nullptr;
    QFileDialog *OpenDialog1 = nullptr;

public slots:
    void BtnOpenClick();
    void BtnCombineClick();
    void BtnAutoCombineClick();
    void BtnStopClick();
    void BtnDeleteClick();
    void BtnExitClick();
    void ExtractLogClick();
    void ExtractLogChange();
    void FileNameTypeChange();
    void ChkFromDirClick();
    void PopupMenu1Popup(const QPoint &position);

    void done(int result) override;

protected:
    void showEvent(QShowEvent *event) override;

private:
    class WindowProgress;

    void buildControls();
    void FormCreate();
    void loadExtractLog(const QString &path);
    void showLoadFaults(); // the unreadable lines of the loaded log, once, in the report window
    void fillList();
    void syncList();      // rows and selection from the session into the list view
    void takeSelection(); // the list view's selection into the session
    void setBatchRunning(bool running);

    Registry &m_store;
    NewsExtractorSession m_session;
    std::unique_ptr<UserPrompt> m_ownPrompt;
    UserPrompt *m_prompt;
    std::unique_ptr<NewsExtractorReports> m_ownReports;
    NewsExtractorReports *m_reports;
    std::unique_ptr<WindowProgress> m_progress;
    bool m_closeRequested = false; // a settings check was declined
    bool m_running = false;
    bool m_closeAfterRun = false;
    bool m_shown = false;
    bool m_faultsPending = false;
    int m_storedTop = 0;
    int m_storedLeft = 0;
};

// Opens the News Extractor support window on a log (or on none when the path is empty), shows
// it modally and destroys it when it has closed. Takes the context's parent, store, prompt and
// the file operations of its environment.
void ShowNewsExtractorSupport(const ToolContext &context, const QString &extractLogPath);

} // namespace velmora
