#pragma once

// What the main window's commands of the file-name tools call. The main window passes its
// selection (full paths in list order) and its settings fields, and applies the results to
// its file list: drop the entry, give it its new path, clear or keep the row's selection.
// It calls UpdateControls(false) before and UpdateControls(true) after each batch.

#include "core/filemover.h"
#include "tools/names/batchresult.h"
#include "tools/names/namebatch.h"
#include "tools/names/options.h"
#include "tools/names/series.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

class QWidget;

namespace velmora {

class Environment;

class FileMover;
class FileOps;
class MessageSink;
class ProgressSink;
class Registry;

// AcOptionExecute: shows TFormOption filled from `fields`; on OK copies the dialog's values
// into `fields`, then stores them (saveOptions). Returns whether OK was chosen. A store that
// cannot be written is reported in an error box on `parent`; the fields keep the new values.
bool executeOptionDialog(QWidget *parent, Options &fields, Registry &registry);

// AcToolFileNameExecute. messages: null shows each message in a message box on `parent`.
FileResults executeFileNameTool(QWidget *parent, const QStringList &selected,
                                const NameOptions &fields, bool deleteAfterPerform,
                                FileMover &mover, ProgressSink &progress, FileOps &ops,
                                MessageSink *messages = nullptr);

// The folder question of the classification: title and start folder in, the picked folder
// out, empty when cancelled. The main window passes its SelectDir here.
using FolderPicker = std::function<QString(const QString &title, const QString &startFolder)>;
QString autoClassFolderTitle(); // "自動保存先を選んでください."
// The folder the automatic classification saves into, asked as QFileDialog::getExistingDirectory
// does, with Qt's own dialog (where no native one is used) showing its texts whole. Empty when
// cancelled.
QString pickAutoClassFolder(QWidget *parent, const QString &defaultDir);

// AcToolAutoClassExecute: asks for the destination root (cancel: returns no results and
// nothing has changed), groups the files into series, shows TFormSeriesList, and moves the
// files on OK. reviewer: null shows TFormSeriesList on `parent`.
FileResults executeAutoClassTool(QWidget *parent, const QStringList &selected,
                                 const NameOptions &fields, const QString &defaultDir,
                                 bool deleteAfterPerform, FileMover &mover, ProgressSink &progress,
                                 const FolderPicker &pickFolder, FileOps &ops,
                                 SeriesReviewer *reviewer = nullptr);

// AcRenumberExecute: shows TFormRenumber with the selected files. Returns, after OK, each
// renamed file's old and new path (also files left on a temporary name); empty after Cancel.
// The main window then sets the new paths and re-sorts its list.
struct RenamedFile {
    QString oldPath;
    QString newPath;
};
QList<RenamedFile> executeRenumberTool(QWidget *parent, Environment &env,
                                       const QStringList &selected);

// The series window as the reviewer of a classification run.
class SeriesListReviewer final : public SeriesReviewer {
public:
    explicit SeriesListReviewer(QWidget *parent) : m_parent(parent) {}
    bool reviewSeries(SeriesGroups &groups) override;

private:
    QWidget *m_parent;
};

// Messages as message boxes with the application's title.
class MessageBoxSink final : public MessageSink {
public:
    explicit MessageBoxSink(QWidget *parent) : m_parent(parent) {}
    void showMessage(const QString &text) override;

private:
    QWidget *m_parent;
};

} // namespace velmora
