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

class FileMover;
struct ToolContext;

// The tools below take the context's parent, selection, progress, environment (its file
// operations and image component) and prompt (message boxes and dialogs on the parent when it
// has none).

// AcOptionExecute: shows TFormOption filled from `fields`; on OK copies the dialog's values
// into `fields`, then stores them in the context's store (saveOptions). Returns whether OK was
// chosen. A store that cannot be written is reported as an error; the fields keep the new
// values.
bool executeOptionDialog(const ToolContext &context, Options &fields);

// AcToolFileNameExecute on the selection; each message of the batch is a notice.
FileResults executeFileNameTool(const ToolContext &context, const NameOptions &fields,
                                bool deleteAfterPerform, FileMover &mover);

QString autoClassFolderTitle(); // "自動保存先を選んでください."

// AcToolAutoClassExecute: asks for the destination root (the prompt's folder choice, titled
// autoClassFolderTitle() and started at defaultDir; cancel: returns no results and nothing has
// changed), groups the selection into series, shows TFormSeriesList, and moves the files on
// OK. reviewer: null shows TFormSeriesList on the parent.
FileResults executeAutoClassTool(const ToolContext &context, const NameOptions &fields,
                                 const QString &defaultDir, bool deleteAfterPerform,
                                 FileMover &mover, SeriesReviewer *reviewer = nullptr);

// AcRenumberExecute: shows TFormRenumber with the selection. Returns, after OK, each
// renamed file's old and new path (also files left on a temporary name); empty after Cancel.
// The main window then sets the new paths and re-sorts its list. The window shows its
// messages over itself.
struct RenamedFile {
    QString oldPath;
    QString newPath;
};
QList<RenamedFile> executeRenumberTool(const ToolContext &context);

// The series window as the reviewer of a classification run.
class SeriesListReviewer final : public SeriesReviewer {
public:
    explicit SeriesListReviewer(QWidget *parent) : m_parent(parent) {}
    bool reviewSeries(SeriesGroups &groups) override;

private:
    QWidget *m_parent;
};

} // namespace velmora
