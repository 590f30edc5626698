// Moving, deleting and renaming the listed files, and the prompts that ask on the way.
#include "main/movecontroller.h"

#include "core/environment.h"
#include "main/classpanel.h"
#include "main/commandtable.h"
#include "main/filelistcontroller.h"
#include "main/filelistmodel.h"
#include "main/formdeleteprompt.h"
#include "main/formoverwriteprompt.h"
#include "main/movefile.h"
#include "main/otherfolderdialog.h"
#include "main/statuspaneltext.h"
#include "main/statusprogress.h"
#include "main/undojournal.h"
#include "main/undomoves.h"
#include "platform/filename.h"
#include "platform/fileops.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QPushButton>
#include <QTreeView>
#include <QTreeWidget>

#include <utility>

namespace velmora {

namespace {

// The prompt windows as the window's askers.
class WindowAskers final : public QObject, public OverwriteAsker, public DeleteAsker {
public:
    explicit WindowAskers(MoveController *moves) : QObject(moves), m_form(moves) {}
    bool AskOverwrite(const QString &source, const QString &destination,
                      SameNamePolicy &action) override {
        return m_form->AskOverwrite(source, destination, action);
    }
    bool AskDelete(const QString &path, DeleteState &state) override {
        return m_form->AskDelete(path, state);
    }

private:
    MoveController *m_form;
};

// While a batch runs, the file list and the class list take no keys or clicks: the batch
// pumps events so the window repaints, and a stray arrow key or click would change the
// selection under it. Painting, scrolling and the prompts' buttons go on as usual.
class BatchInputGuard final : public QObject {
public:
    BatchInputGuard(QObject *parent, const FileListController *files)
        : QObject(parent), m_files(files) {}

protected:
    bool eventFilter(QObject *watched, QEvent *event) override {
        // The kind of event first: the lists also get events while the window is being torn
        // down, when it must not be asked anything.
        switch (event->type()) {
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove:
        case QEvent::ContextMenu:
            if (m_files->batchRunning())
                return true;
            break;
        default:
            break;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    const FileListController *m_files;
};

// A class folder on a disk or share mounted while the program runs becomes usable again the
// next time the user comes back to the window.
class ActivationWatcher final : public QObject {
public:
    ActivationWatcher(QObject *parent, QWidget *form, TClassPanel *classes)
        : QObject(parent), m_form(form), m_classes(classes) {}

protected:
    bool eventFilter(QObject *watched, QEvent *event) override {
        if (watched == m_form && event->type() == QEvent::WindowActivate)
            m_classes->refreshTargetAvailability();
        return QObject::eventFilter(watched, event);
    }

private:
    QWidget *m_form;
    TClassPanel *m_classes;
};

// An undo's progress in the status bar. Esc stops it between two files (the rest stays in
// the journal); the window repaints 25 times a second, not after every file.
class UndoProgress final : public QObject, public ProgressSink {
public:
    UndoProgress(QObject *parent, TStatusProgressBar *bar, StatusPanelText *panel)
        : QObject(parent), m_status(bar, panel) {
        qApp->installEventFilter(this);
        m_repaint.restart();
    }
    ~UndoProgress() override { qApp->removeEventFilter(this); }
    void begin(int maximum) override {
        // A few files are back before the bar would be seen.
        if (maximum >= kBarFrom)
            m_status.begin(maximum);
    }
    void setPosition(int position) override { m_status.setPosition(position); }
    void setText(const QString &text) override { m_status.setText(text); }
    void step() override {
        if (m_repaint.due()) {
            m_status.step();
            m_repaint.restart();
        }
    }
    void end() override { m_status.end(); }
    bool cancelled() const override { return m_stop; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override {
        if (event->type() == QEvent::KeyPress &&
            static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape &&
            !QApplication::activeModalWidget()) {
            m_stop = true;
            return true;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    static constexpr int kBarFrom = 20;
    StatusProgress m_status;
    RepaintThrottle m_repaint;
    bool m_stop = false;
};

QString unavailableFolderText(const QString &folder) {
    return QCoreApplication::translate("velmora::TFormMain", "移動先のフォルダ %1 が利用できません")
        .arg(displayFileName(folder));
}

} // namespace

MoveController::MoveController(const Parts &parts, QObject *parent)
    : QObject(parent), m_parts(parts), m_targetList(parts.classes->targetDirList()) {
    m_windowAskers = new WindowAskers(this);
    FileListModel &model = *m_parts.files->model();
    QTreeView *list = m_parts.files->view();
    BatchView &view = *this; // a private base: converted here, where it is accessible
    m_moveBatch = std::make_unique<MoveBatch>(model, *list->selectionModel(), view);
    // The journal's place is read once: a window records and undoes in one place.
    m_undoJournal =
        std::make_unique<UndoJournal>(m_parts.env->undoJournalFolder(), m_parts.env->fileOps());
    m_undoMoves = std::make_unique<UndoMoves>(model, *list->selectionModel(), view);
    // A class chosen with the arrow keys while a batch runs must not re-enable its commands.
    connect(m_parts.classes, &TClassPanel::classChosen, this,
            [this] { emit controlsChanged(!m_parts.files->batchRunning()); });
    connect(m_parts.moveButton, &QPushButton::clicked, this, &MoveController::moveToChosenClass);
    connect(m_parts.commands->PmFileList, &QMenu::aboutToShow, this, &MoveController::fillMoveMenu);
    // Installed last, so it sees the events first.
    auto *guard = new BatchInputGuard(this, m_parts.files);
    for (QWidget *w : {static_cast<QWidget *>(list), list->viewport(),
                       static_cast<QWidget *>(m_targetList), m_targetList->viewport()})
        w->installEventFilter(guard);
    m_parts.window->installEventFilter(
        new ActivationWatcher(this, m_parts.window, m_parts.classes));
    // The edit is committed from inside the item view; the rename (which may ask) runs after
    // it, and finds its entry again by path in case the entry went meanwhile.
    connect(&model, &FileListModel::renameRequested, this,
            [this](TFileInfo *entry, const QString &text) {
                const QString path = entry->FullPath;
                QMetaObject::invokeMethod(
                    this,
                    [this, path, text] {
                        if (TFileInfo *current = m_parts.files->model()->find(path);
                            current && current->FullPath == path)
                            FileListEdited(current, text);
                    },
                    Qt::QueuedConnection);
            });
}

MoveController::~MoveController() = default;

// ---- the batches' view of the window ----

void MoveController::batchStarted() {
    m_parts.files->beginBatch();
}

void MoveController::batchEnded() {
    m_parts.files->endBatch();
}

void MoveController::rowsLeft() {
    m_parts.files->showFileCount();
}

void MoveController::keepPainting() {
    QCoreApplication::processEvents();
}

void MoveController::report(const QString &text) {
    // The batch began by dismissing what the last one said: its notes stand together.
    m_parts.panel1->appendMessage(text);
}

// ---- seams ----

void MoveController::setMoveAskers(OverwriteAsker *overwrite, DeleteAsker *deleteAsker) {
    m_overwriteAsker = overwrite;
    m_deleteAsker = deleteAsker;
}

void MoveController::setOtherFolderPicker(std::function<QString()> picker) {
    m_pickOtherFolder = std::move(picker);
}

OverwriteAsker &MoveController::overwriteAsker() {
    return m_overwriteAsker ? *m_overwriteAsker : *static_cast<WindowAskers *>(m_windowAskers);
}

DeleteAsker &MoveController::deleteAsker() {
    return m_deleteAsker ? *m_deleteAsker : *static_cast<WindowAskers *>(m_windowAskers);
}

FileOps &MoveController::fileOps() {
    return m_parts.env->fileOps();
}

// ---- the classes ----

void MoveController::addTargetRow(const QString &name, const QString &folder) {
    m_parts.classes->addTargetRow(name, folder);
}

// ---- moving ----

void MoveController::MoveSelectedTo(const QString &folder) {
    m_moveBatch->moveTo(folder, m_parts.settings->SameNameAction, overwriteAsker(), deleteAsker(),
                        fileOps(), m_parts.settings->SelectNextAfterMove, m_undoJournal.get());
}

void MoveController::undoLastBatch() {
    if (m_parts.files->batchRunning())
        return;
    // Also when there is nothing to take back: that is what the panel says then.
    m_parts.panel1->dismissMessage();
    UndoProgress progress(this, m_parts.progressBar, m_parts.panel1);
    m_undoMoves->undoLast(*m_undoJournal, overwriteAsker(), fileOps(), progress);
    m_parts.files->view()->setFocus();
}

void MoveController::moveToChosenClass() {
    if (m_parts.files->batchRunning())
        return;
    const QList<QTreeWidgetItem *> selected = m_targetList->selectedItems();
    if (selected.isEmpty())
        return;
    QTreeWidgetItem *item = selected.first();
    if (!m_parts.classes->refreshTargetRow(item)) {
        // A disk or share not mounted (or a folder gone): nothing moves, and the user learns why.
        m_parts.panel1->showMessage(unavailableFolderText(item->text(1)));
        return;
    }
    MoveSelectedTo(item->text(1));
}

bool MoveController::keyDown(int key) {
    if (key == Qt::Key_Space) {
        if (!m_parts.moveButton->isEnabled())
            return false;
        moveToChosenClass();
        return true; // the list must not select the next row with it
    }
    if (m_parts.settings->NumberKeyMove && key >= Qt::Key_1 && key <= Qt::Key_9) {
        // The Nth class, then Space. The key is used up either way: the list's search by the
        // first letter would jump to a file named with that digit.
        const int row = key - Qt::Key_1;
        if (row < m_targetList->topLevelItemCount()) {
            m_targetList->setCurrentItem(m_targetList->topLevelItem(row));
            m_targetList->scrollToItem(m_targetList->topLevelItem(row));
            if (m_parts.moveButton->isEnabled())
                moveToChosenClass();
        }
        return true;
    }
    if (key != Qt::Key_Left && key != Qt::Key_Right)
        return false;
    const int count = m_targetList->topLevelItemCount();
    if (count > 0) {
        const QList<QTreeWidgetItem *> selected = m_targetList->selectedItems();
        const int current =
            selected.isEmpty() ? -1 : m_targetList->indexOfTopLevelItem(selected.first());
        int next;
        if (current < 0)
            next = key == Qt::Key_Right ? 0 : count - 1; // nothing chosen: start at an end
        else
            next = key == Qt::Key_Left ? current - 1 : current + 1;
        if (next >= 0 && next < count) {
            QTreeWidgetItem *item = m_targetList->topLevelItem(next);
            m_targetList->setCurrentItem(item);
            m_targetList->scrollToItem(item);
        }
    }
    return false; // the file list gets the key as well
}

void MoveController::fillMoveMenu() {
    m_parts.commands->PmMove->clear();
    const int count = m_targetList->topLevelItemCount();
    for (int i = 0; i < count; ++i) {
        const QString name = m_targetList->topLevelItem(i)->text(0);
        auto *item = new QAction(QString(name).replace(QLatin1Char('&'), QStringLiteral("&&")),
                                 m_parts.commands->PmMove);
        item->setData(name);
        item->setToolTip(name);
        item->setStatusTip(name);
        connect(item, &QAction::triggered, this, [this, item] { moveToClass(item); });
        m_parts.commands->PmMove->addAction(item);
    }
    if (count > 0)
        m_parts.commands->PmMove->addSeparator();
    auto *other = new QAction(QCoreApplication::translate("velmora::TFormMain", "その他のフォルダ"),
                              m_parts.commands->PmMove);
    other->setObjectName(QStringLiteral("PmMoveToOther"));
    other->setStatusTip(QCoreApplication::translate("velmora::TFormMain",
                                                    "登録されていないほかのフォルダに移動します"));
    connect(other, &QAction::triggered, this, &MoveController::moveToOtherFolder);
    m_parts.commands->PmMove->addAction(other);
    m_parts.commands->PmMove->setEnabled(!m_parts.files->batchRunning());
}

void MoveController::moveToClass(QAction *item) {
    if (m_parts.files->batchRunning())
        return;
    const QString name = item->data().toString();
    const int count = m_targetList->topLevelItemCount();
    // From the second row on, the first one last.
    for (int i = 0; i < count; ++i) {
        QTreeWidgetItem *row = m_targetList->topLevelItem((i + 1) % count);
        if (row->text(0).compare(name, Qt::CaseInsensitive) == 0) {
            m_targetList->setCurrentItem(row);
            if (m_parts.moveButton->isEnabled())
                moveToChosenClass();
            return;
        }
    }
}

void MoveController::moveToOtherFolder() {
    if (m_parts.files->batchRunning())
        return;
    QString folder;
    if (m_pickOtherFolder) {
        folder = m_pickOtherFolder();
    } else {
        // The dialog lists folders, and makes a new one typed by name after asking.
        OtherFolderDialog dialog(m_parts.window);
        if (dialog.exec() == QDialog::Accepted)
            folder = dialog.chosenFolder();
    }
    if (!folder.isEmpty())
        MoveSelectedTo(folder);
}

// ---- deleting ----

void MoveController::deleteFiles() {
    if (m_parts.files->batchRunning())
        return;
    m_moveBatch->deleteFiles(overwriteAsker(), deleteAsker(), fileOps(),
                             m_parts.settings->DeleteToTrash, m_parts.settings->SelectNextAfterMove,
                             m_undoJournal.get());
}

// ---- renaming ----

void MoveController::startRename() {
    QItemSelectionModel *selection = m_parts.files->view()->selectionModel();
    int first = -1;
    for (const QItemSelectionRange &range : selection->selection())
        if (first < 0 || range.top() < first)
            first = range.top();
    if (first < 0)
        return;
    const QModelIndex index = m_parts.files->model()->index(first, FileListModel::ColName);
    m_parts.files->view()->setCurrentIndex(index);
    m_parts.files->view()->edit(index);
}

void MoveController::FileListEdited(TFileInfo *entry, const QString &text) {
    if (!entry || m_parts.files->batchRunning())
        return;
    const QString oldPath = entry->FullPath;
    // The edit starts from the shown name; committed unchanged it renames nothing, even when
    // the name on disk is not UTF-8 and so differs from what is shown.
    if (text == displayFileName(fileNameOfPath(oldPath)))
        return;
    m_parts.panel1->dismissMessage(); // a rename is the user's next change to the list
    const QString failed =
        QCoreApplication::translate("velmora::TFormMain", "ファイル名を変更できませんでした: ");
    // A name is one element of a path: a "/" would move the file somewhere else.
    if (text.contains(QLatin1Char('/'))) {
        m_parts.panel1->showMessage(
            failed +
            QCoreApplication::translate("velmora::TFormMain", "ファイル名に / は使えません"));
        return;
    }
    // The typed name joins the folder's own path, whose bytes are kept.
    const QString newPath = folderOfPath(oldPath) + text;
    SameNamePolicy action = m_parts.settings->SameNameAction;
    int error = 0;
    // On failure nothing changes: the row keeps showing its old name.
    if (MoveFileWithPolicy(oldPath, newPath, action, overwriteAsker(), fileOps(), &error))
        m_parts.files->model()->SetPath(entry, newPath);
    else if (error != 0)
        m_parts.panel1->showMessage(failed + FileOps::errorText(error));
}

// ---- the prompts ----

bool MoveController::AskOverwrite(const QString &source, const QString &destination,
                                  SameNamePolicy &action) {
    int answer = 0;
    {
        TFormOverwritePrompt prompt(*m_parts.env, m_parts.window);
        prompt.NewFile = source;
        prompt.OldFile = destination;
        const bool validOnly = (m_parts.settings->Flags & FlagOverwriteWithValidImage) != 0;
        // Checking a box loads its picture; a picture that fails disables its box.
        if ((PromptPreviewFlags & PreviewNewFile) || validOnly)
            prompt.ChkNewPreview->setChecked(true);
        if ((PromptPreviewFlags & PreviewExistingFile) || validOnly)
            prompt.ChkOldPreview->setChecked(true);
        // A new file that did not decode is not offered: it is skipped without a question.
        if (prompt.ChkNewPreview->isEnabled()) {
            prompt.exec();
            answer = prompt.Answer;
        }
        PromptPreviewFlags = (PromptPreviewFlags & ~(PreviewNewFile | PreviewExistingFile)) |
                             (prompt.ChkNewPreview->isChecked() ? PreviewNewFile : 0) |
                             (prompt.ChkOldPreview->isChecked() ? PreviewExistingFile : 0);
    }
    switch (answer) {
    case 1:
        action = SameNamePolicy::Skip;
        return false;
    case 2:
        return true;
    case 3:
        action = SameNamePolicy::Overwrite;
        return true;
    case 4:
        action = SameNamePolicy::Cancel;
        return false;
    default:
        return false;
    }
}

bool MoveController::AskDelete(const QString &path, DeleteState &state) {
    int answer = -1;
    {
        TFormDeletePrompt prompt(*m_parts.env, m_parts.window);
        prompt.FileName = path;
        prompt.Answer = -1;
        // The question says where the file goes: the trash, or for good where its file system
        // has none.
        if (m_parts.settings->DeleteToTrash)
            prompt.FileWording = fileOps().trashFolder(path).isEmpty()
                                     ? TFormDeletePrompt::Wording::NoTrash
                                     : TFormDeletePrompt::Wording::Trash;
        if (PromptPreviewFlags & PreviewDeletedFile)
            prompt.ChkPreview->setChecked(true);
        prompt.exec();
        answer = prompt.Answer;
        PromptPreviewFlags = (PromptPreviewFlags & ~PreviewDeletedFile) |
                             (prompt.ChkPreview->isChecked() ? PreviewDeletedFile : 0);
    }
    switch (answer) {
    case 0:
        return true;
    case 1:
        state = DeleteState::YesToAll;
        return true;
    case 2:
        return false;
    default: // Cancel or the close box
        state = DeleteState::Cancel;
        return false;
    }
}

} // namespace velmora
