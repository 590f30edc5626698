// The main window's classes, and moving, deleting and renaming the listed files.
#include "core/environment.h"
#include "main/classpanel.h"
#include "main/commandtable.h"
#include "main/filelistmodel.h"
#include "main/formdeleteprompt.h"
#include "main/formmain.h"
#include "main/formoverwriteprompt.h"
#include "main/movebatch.h"
#include "main/movefile.h"
#include "main/otherfolderdialog.h"
#include "main/statuspaneltext.h"
#include "main/statusprogress.h"
#include "main/undojournal.h"
#include "main/undomoves.h"
#include "platform/filename.h"
#include "platform/fileops.h"
#include "platform/registry.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QStyle>
#include <QTreeView>
#include <QTreeWidget>

#include <utility>

namespace velmora {

namespace {

// The prompt windows as the window's askers.
class WindowAskers final : public QObject, public OverwriteAsker, public DeleteAsker {
public:
    explicit WindowAskers(TFormMain *form) : QObject(form), m_form(form) {}
    bool AskOverwrite(const QString &source, const QString &destination, int &action) override {
        return m_form->AskOverwrite(source, destination, action);
    }
    bool AskDelete(const QString &path, int &state) override {
        return m_form->AskDelete(path, state);
    }

private:
    TFormMain *m_form;
};

// Space, Left, Right (and the digits) reach the window's handler before the file list sees them.
class FileListKeys final : public QObject {
public:
    FileListKeys(TFormMain *form, QTreeView *list) : QObject(form), m_form(form), m_list(list) {}

protected:
    bool eventFilter(QObject *watched, QEvent *event) override {
        // Keys only: the list also gets events while the window is being torn down, when it
        // must not be asked anything.
        if (event->type() != QEvent::KeyPress)
            return QObject::eventFilter(watched, event);
        // While a name is edited the editor (a child of the list) has the focus: its keys,
        // even those it lets pass up to the list, are the editor's.
        const QWidget *focus = QApplication::focusWidget();
        const bool editing = focus && focus != m_list && m_list->isAncestorOf(focus);
        if (event->type() == QEvent::KeyPress && watched == m_list && !editing) {
            const auto *key = static_cast<QKeyEvent *>(event);
            if (key->modifiers() == Qt::NoModifier || key->modifiers() == Qt::KeypadModifier)
                return m_form->FileListKeyDown(key->key());
        }
        return QObject::eventFilter(watched, event);
    }

private:
    TFormMain *m_form;
    QTreeView *m_list;
};

// While a batch runs, the file list and the class list take no keys or clicks: the batch
// pumps events so the window repaints, and a stray arrow key or click would change the
// selection under it. Painting, scrolling and the prompts' buttons go on as usual.
class BatchInputGuard final : public QObject {
public:
    explicit BatchInputGuard(TFormMain *form) : QObject(form), m_form(form) {}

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
            if (m_form->batchRunning())
                return true;
            break;
        default:
            break;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    TFormMain *m_form;
};

// A class folder on a disk or share mounted while the program runs becomes usable again the
// next time the user comes back to the window.
class ActivationWatcher final : public QObject {
public:
    ActivationWatcher(TFormMain *form, TClassPanel *classes)
        : QObject(form), m_form(form), m_classes(classes) {}

protected:
    bool eventFilter(QObject *watched, QEvent *event) override {
        if (watched == m_form && event->type() == QEvent::WindowActivate)
            m_classes->refreshTargetAvailability();
        return QObject::eventFilter(watched, event);
    }

private:
    TFormMain *m_form;
    TClassPanel *m_classes;
};

// An undo's progress in the status bar. Esc stops it between two files (the rest stays in
// the journal); the window repaints 25 times a second, not after every file.
class UndoProgress final : public QObject, public ProgressSink {
public:
    UndoProgress(QObject *parent, TStatusProgressBar *bar, StatusPanelText *panel)
        : QObject(parent), m_status(bar, panel) {
        qApp->installEventFilter(this);
        m_sinceEvents.start();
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
        if (m_sinceEvents.elapsed() >= kEventsIntervalMs) {
            m_status.step();
            m_sinceEvents.restart();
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
    static constexpr int kEventsIntervalMs = 40;
    StatusProgress m_status;
    QElapsedTimer m_sinceEvents;
    bool m_stop = false;
};

QString unavailableFolderText(const QString &folder) {
    return TFormMain::tr("移動先のフォルダ %1 が利用できません").arg(displayFileName(folder));
}

} // namespace

void TFormMain::connectMoveActions() {
    m_windowAskers = new WindowAskers(this);
    BatchView &view = *this; // a private base: converted here, where it is accessible
    m_moveBatch = std::make_unique<MoveBatch>(*m_model, *FileList->selectionModel(), view);
    // The journal's place is read once: a window records and undoes in one place.
    m_undoJournal = std::make_unique<UndoJournal>(m_env.undoJournalFolder(), m_env.fileOps());
    m_undoMoves = std::make_unique<UndoMoves>(*m_model, *FileList->selectionModel(), view);
    connect(m_commands->AcUndo, &QAction::triggered, this, &TFormMain::AcUndoExecute);
    connect(m_classes, &TClassPanel::classChosen, this, &TFormMain::TargetDirListChange);
    connect(BtnMove, &QPushButton::clicked, this, &TFormMain::BtnMoveClick);
    // Rows leave the list in many ways (a move, a rename that takes over another listed
    // path, a tool's results): the count follows each of them.
    connect(m_model, &QAbstractItemModel::rowsRemoved, this, &TFormMain::showFileCount);
    connect(m_model, &QAbstractItemModel::modelReset, this, &TFormMain::showFileCount);
    connect(m_commands->PmFileList, &QMenu::aboutToShow, this, &TFormMain::PmFileListPopup);
    connect(m_commands->AcDeleteFile, &QAction::triggered, this, &TFormMain::AcDeleteFileExecute);
    connect(m_commands->AcRename, &QAction::triggered, this, &TFormMain::AcRenameExecute);
    FileList->installEventFilter(new FileListKeys(this, FileList));
    // Installed last, so it sees the events first.
    auto *guard = new BatchInputGuard(this);
    for (QWidget *w : {static_cast<QWidget *>(FileList), FileList->viewport(),
                       static_cast<QWidget *>(TargetDirList), TargetDirList->viewport()})
        w->installEventFilter(guard);
    installEventFilter(new ActivationWatcher(this, m_classes));
    // The edit is committed from inside the item view; the rename (which may ask) runs after
    // it, and finds its entry again by path in case the entry went meanwhile.
    connect(m_model, &FileListModel::renameRequested, this,
            [this](TFileInfo *entry, const QString &text) {
                const QString path = entry->FullPath;
                QMetaObject::invokeMethod(
                    this,
                    [this, path, text] {
                        if (TFileInfo *current = m_model->find(path);
                            current && current->FullPath == path)
                            FileListEdited(current, text);
                    },
                    Qt::QueuedConnection);
            });
}

// ---- the batches' view of the window ----

void TFormMain::batchStarted() {
    beginBatch();
}

void TFormMain::batchEnded() {
    endBatch();
}

void TFormMain::rowsLeft() {
    showFileCount();
}

void TFormMain::keepPainting() {
    QCoreApplication::processEvents();
}

void TFormMain::report(const QString &text) {
    // The batch began by dismissing what the last one said: its notes stand together.
    m_panel1Text->appendMessage(text);
}

// ---- seams ----

void TFormMain::setMoveAskers(OverwriteAsker *overwrite, DeleteAsker *deleteAsker) {
    m_overwriteAsker = overwrite;
    m_deleteAsker = deleteAsker;
}

void TFormMain::setOtherFolderPicker(std::function<QString()> picker) {
    m_pickOtherFolder = std::move(picker);
}

OverwriteAsker &TFormMain::overwriteAsker() {
    return m_overwriteAsker ? *m_overwriteAsker : *static_cast<WindowAskers *>(m_windowAskers);
}

DeleteAsker &TFormMain::deleteAsker() {
    return m_deleteAsker ? *m_deleteAsker : *static_cast<WindowAskers *>(m_windowAskers);
}

FileOps &TFormMain::fileOps() {
    return m_env.fileOps();
}

// ---- the classes ----

void TFormMain::addTargetRow(const QString &name, const QString &folder) {
    m_classes->addTargetRow(name, folder);
}

void TFormMain::TargetDirListChange() {
    // A class chosen with the arrow keys while a batch runs must not re-enable its commands.
    UpdateControls(!batchRunning());
}

// ---- moving ----

void TFormMain::MoveSelectedTo(const QString &folder) {
    m_moveBatch->moveTo(folder, m_settings.SameNameAction, overwriteAsker(), deleteAsker(),
                        fileOps(), m_settings.SelectNextAfterMove, m_undoJournal.get());
}

void TFormMain::AcUndoExecute() {
    if (batchRunning())
        return;
    // Also when there is nothing to take back: that is what the panel says then.
    m_panel1Text->dismissMessage();
    UndoProgress progress(this, StatusProgressBar1, m_panel1Text);
    m_undoMoves->undoLast(*m_undoJournal, overwriteAsker(), fileOps(), progress);
    FileList->setFocus();
}

void TFormMain::BtnMoveClick() {
    if (batchRunning())
        return;
    const QList<QTreeWidgetItem *> selected = TargetDirList->selectedItems();
    if (selected.isEmpty())
        return;
    QTreeWidgetItem *item = selected.first();
    if (!m_classes->refreshTargetRow(item)) {
        // A disk or share not mounted (or a folder gone): nothing moves, and the user learns why.
        m_panel1Text->showMessage(unavailableFolderText(item->text(1)));
        return;
    }
    MoveSelectedTo(item->text(1));
}

bool TFormMain::FileListKeyDown(int key) {
    if (key == Qt::Key_Space) {
        if (!BtnMove->isEnabled())
            return false;
        BtnMoveClick();
        return true; // the list must not select the next row with it
    }
    if (m_settings.NumberKeyMove && key >= Qt::Key_1 && key <= Qt::Key_9) {
        // The Nth class, then Space. The key is used up either way: the list's search by the
        // first letter would jump to a file named with that digit.
        const int row = key - Qt::Key_1;
        if (row < TargetDirList->topLevelItemCount()) {
            TargetDirList->setCurrentItem(TargetDirList->topLevelItem(row));
            TargetDirList->scrollToItem(TargetDirList->topLevelItem(row));
            if (BtnMove->isEnabled())
                BtnMoveClick();
        }
        return true;
    }
    if (key != Qt::Key_Left && key != Qt::Key_Right)
        return false;
    const int count = TargetDirList->topLevelItemCount();
    if (count > 0) {
        const QList<QTreeWidgetItem *> selected = TargetDirList->selectedItems();
        const int current =
            selected.isEmpty() ? -1 : TargetDirList->indexOfTopLevelItem(selected.first());
        int next;
        if (current < 0)
            next = key == Qt::Key_Right ? 0 : count - 1; // nothing chosen: start at an end
        else
            next = key == Qt::Key_Left ? current - 1 : current + 1;
        if (next >= 0 && next < count) {
            QTreeWidgetItem *item = TargetDirList->topLevelItem(next);
            TargetDirList->setCurrentItem(item);
            TargetDirList->scrollToItem(item);
        }
    }
    return false; // the file list gets the key as well
}

void TFormMain::PmFileListPopup() {
    m_commands->PmMove->clear();
    const int count = TargetDirList->topLevelItemCount();
    for (int i = 0; i < count; ++i) {
        const QString name = TargetDirList->topLevelItem(i)->text(0);
        auto *item = new QAction(QString(name).replace(QLatin1Char('&'), QStringLiteral("&&")),
                                 m_commands->PmMove);
        item->setData(name);
        item->setToolTip(name);
        item->setStatusTip(name);
        connect(item, &QAction::triggered, this, [this, item] { PmMoveToClassClick(item); });
        m_commands->PmMove->addAction(item);
    }
    if (count > 0)
        m_commands->PmMove->addSeparator();
    auto *other = new QAction(tr("その他のフォルダ"), m_commands->PmMove);
    other->setObjectName(QStringLiteral("PmMoveToOther"));
    other->setStatusTip(tr("登録されていないほかのフォルダに移動します"));
    connect(other, &QAction::triggered, this, &TFormMain::PmMoveToOtherClick);
    m_commands->PmMove->addAction(other);
    m_commands->PmMove->setEnabled(!batchRunning());
}

void TFormMain::PmMoveToClassClick(QAction *item) {
    if (batchRunning())
        return;
    const QString name = item->data().toString();
    const int count = TargetDirList->topLevelItemCount();
    // From the second row on, the first one last.
    for (int i = 0; i < count; ++i) {
        QTreeWidgetItem *row = TargetDirList->topLevelItem((i + 1) % count);
        if (row->text(0).compare(name, Qt::CaseInsensitive) == 0) {
            TargetDirList->setCurrentItem(row);
            if (BtnMove->isEnabled())
                BtnMoveClick();
            return;
        }
    }
}

void TFormMain::PmMoveToOtherClick() {
    if (batchRunning())
        return;
    QString folder;
    if (m_pickOtherFolder) {
        folder = m_pickOtherFolder();
    } else {
        // The dialog lists folders, and makes a new one typed by name after asking.
        OtherFolderDialog dialog(this);
        if (dialog.exec() == QDialog::Accepted)
            folder = dialog.chosenFolder();
    }
    if (!folder.isEmpty())
        MoveSelectedTo(folder);
}

// ---- deleting ----

void TFormMain::AcDeleteFileExecute() {
    if (batchRunning())
        return;
    m_moveBatch->deleteFiles(overwriteAsker(), deleteAsker(), fileOps(), m_settings.DeleteToTrash);
}

// ---- renaming ----

void TFormMain::AcRenameExecute() {
    QItemSelectionModel *selection = FileList->selectionModel();
    int first = -1;
    for (const QItemSelectionRange &range : selection->selection())
        if (first < 0 || range.top() < first)
            first = range.top();
    if (first < 0)
        return;
    const QModelIndex index = m_model->index(first, FileListModel::ColName);
    FileList->setCurrentIndex(index);
    FileList->edit(index);
}

void TFormMain::FileListEdited(TFileInfo *entry, const QString &text) {
    if (!entry || batchRunning())
        return;
    const QString oldPath = entry->FullPath;
    // The edit starts from the shown name; committed unchanged it renames nothing, even when
    // the name on disk is not UTF-8 and so differs from what is shown.
    if (text == displayFileName(fileNameOfPath(oldPath)))
        return;
    m_panel1Text->dismissMessage(); // a rename is the user's next change to the list
    const QString failed = tr("ファイル名を変更できませんでした: ");
    // A name is one element of a path: a "/" would move the file somewhere else.
    if (text.contains(QLatin1Char('/'))) {
        m_panel1Text->showMessage(failed + tr("ファイル名に / は使えません"));
        return;
    }
    // The typed name joins the folder's own path, whose bytes are kept.
    const QString newPath = folderOfPath(oldPath) + text;
    int action = m_settings.SameNameAction;
    int error = 0;
    // On failure nothing changes: the row keeps showing its old name.
    if (MoveFileWithPolicy(oldPath, newPath, action, overwriteAsker(), fileOps(), &error))
        m_model->SetPath(entry, newPath);
    else if (error != 0)
        m_panel1Text->showMessage(failed + FileOps::errorText(error));
}

// ---- the prompts ----

bool TFormMain::AskOverwrite(const QString &source, const QString &destination, int &action) {
    int answer = 0;
    {
        TFormOverwritePrompt prompt(m_env, this);
        prompt.NewFile = source;
        prompt.OldFile = destination;
        const bool validOnly = (m_settings.Flags & FlagOverwriteWithValidImage) != 0;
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
        action = SameNameSkip;
        return false;
    case 2:
        return true;
    case 3:
        action = SameNameOverwrite;
        return true;
    case 4:
        action = SameNameCancel;
        return false;
    default:
        return false;
    }
}

bool TFormMain::AskDelete(const QString &path, int &state) {
    int answer = -1;
    {
        TFormDeletePrompt prompt(m_env, this);
        prompt.FileName = path;
        prompt.Answer = -1;
        // The question says where the file goes: the trash, or for good where its file system
        // has none.
        if (m_settings.DeleteToTrash)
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
        state = 1;
        return true;
    case 2:
        return false;
    default: // Cancel or the close box
        state = -1;
        return false;
    }
}

} // namespace velmora
