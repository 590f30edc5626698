#pragma once

// What the main window's commands of the output tools call. The main window collects the
// selection (CollectSelectedFiles: display order, rows deselected as taken) and disables its
// commands around the call (UpdateControls(false) / UpdateControls(true)).

#include "core/progress.h"

#include <QStringList>

#include <functional>

class QWidget;

namespace velmora {

class Environment;
class FileOps;

class OutputPrompts;
class Registry;

// AcExportHTMLExecute: the options dialog, the save dialog with the ".html" rule, then one page
// of `files` (full paths, in order), with `progress` showing the entries counting down.
// `accepted` runs once both dialogs were accepted (the main window takes its selection then, so
// that a cancelled export leaves it as it was). Returns true when a page was written.
bool ExportImageListHTML(QWidget *parent, Registry &store, const QStringList &files,
                         ProgressSink &progress, int codePage, OutputPrompts *prompts = nullptr,
                         const std::function<void()> &accepted = {});

// AcIndexHTMLExecute: the folder index variant of the dialog, the save dialog started in the
// chosen folder, then the index page(s). Returns true when the run completed.
bool MakeIndexHTML(QWidget *parent, Registry &store, ProgressSink &progress, int codePage,
                   OutputPrompts *prompts = nullptr);

// AcGenerateThumbnailExecute: the catalog dialog for `files`, shown modally and destroyed.
void GenerateThumbnail(QWidget *parent, Registry &store, Environment &env, const QStringList &files,
                       OutputPrompts *prompts = nullptr);

// AcCopyTreeExecute: the folder-structure copy dialog, shown modally and destroyed.
void CopyTree(QWidget *parent, FileOps &ops, OutputPrompts *prompts = nullptr);

} // namespace velmora
