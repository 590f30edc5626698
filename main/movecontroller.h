#pragma once

#include "core/moveaskers.h"
#include "main/movebatch.h"

#include <QObject>
#include <QString>

#include <functional>
#include <memory>

class QAction;
class QPushButton;
class QTreeWidget;
class QWidget;

namespace velmora {

class CommandTable;
class DeleteAsker;
class FileListController;
class Environment;
class FileOps;
class OverwriteAsker;
class StatusPanelText;
class TClassPanel;
class TFileInfo;
class TStatusProgressBar;
class UndoJournal;
class UndoMoves;
struct MainSettings;

// Moving, deleting and renaming the listed files: the classes as destinations ("移動", Space,
// the arrow and number keys, the file list's "移動" menu), "ファイルを削除", "名前の変更",
// "元に戻す", and the prompt windows that ask on the way.
class MoveController final : public QObject, private BatchView {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(MoveController)

public:
    // The window's parts it works on; `window` is the prompts' parent and the window whose
    // activation makes the classes' folders checked again. All outlive the controller.
    struct Parts {
        QWidget *window;
        FileListController *files;
        TClassPanel *classes;
        QPushButton *moveButton;
        CommandTable *commands;
        MainSettings *settings;
        TStatusProgressBar *progressBar;
        StatusPanelText *panel1;
        Environment *env; // the file operations, the image component, the journal's folder
    };
    explicit MoveController(const Parts &parts, QObject *parent);
    ~MoveController() override;

    void addTargetRow(const QString &name, const QString &folder);

    // "移動": the selected files to the chosen class's folder.
    void moveToChosenClass();
    void MoveSelectedTo(const QString &folder);
    // "その他のフォルダ": to a folder chosen in the dialog (or by the picker).
    void moveToOtherFolder();
    // Space, Left and Right in the file list, and 1-9 with "NumberKeyMove" on; true when the
    // key is used up.
    bool keyDown(int key);
    // Rebuilds the file list menu's "移動" from the classes.
    void fillMoveMenu();
    // "ファイルを削除": the selected files to the trash (or gone, as the settings say).
    void deleteFiles();
    // "元に戻す": takes back the last move or delete batch, then the one before.
    void undoLastBatch();
    // "名前の変更": edits the name of the first selected row in place.
    void startRename();
    // The edited name of `entry` (the edit's commit).
    void FileListEdited(TFileInfo *entry, const QString &text);

    // The prompt windows behind the controller's askers.
    bool AskOverwrite(const QString &source, const QString &destination, SameNamePolicy &action);
    bool AskDelete(const QString &path, DeleteState &state);
    int PromptPreviewFlags = 0; // PromptPreviewFlag bits

    // Seams of the batches: the askers (null: the prompt windows) and the folder picker of
    // "その他のフォルダ" (empty answer: cancel); the file operations are the environment's.
    // The name tools move through PolicyMover(overwriteAsker(), fileOps()).
    void setMoveAskers(OverwriteAsker *overwrite, DeleteAsker *deleteAsker);
    void setOtherFolderPicker(std::function<QString()> picker);
    OverwriteAsker &overwriteAsker();
    DeleteAsker &deleteAsker();
    FileOps &fileOps();

signals:
    // Another class (or none) was chosen: the commands follow (`enable` false in a batch).
    void controlsChanged(bool enable);

private:
    void moveToClass(QAction *item);
    // What the batches see of the window.
    void batchStarted() override;
    void batchEnded() override;
    void rowsLeft() override;
    void keepPainting() override;
    void report(const QString &text) override;

    Parts m_parts;
    QTreeWidget *m_targetList; // the classes' list
    std::unique_ptr<MoveBatch> m_moveBatch;
    std::unique_ptr<UndoJournal> m_undoJournal; // the batches "元に戻す" takes back
    std::unique_ptr<UndoMoves> m_undoMoves;
    QObject *m_windowAskers = nullptr; // the prompt windows as askers
    OverwriteAsker *m_overwriteAsker = nullptr;
    DeleteAsker *m_deleteAsker = nullptr;
    std::function<QString()> m_pickOtherFolder;
};

} // namespace velmora
