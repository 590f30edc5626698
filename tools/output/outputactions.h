#pragma once

// What the main window's commands of the output tools call. The main window collects the
// selection (CollectSelectedFiles: display order, rows deselected as taken) and disables its
// commands around the call (UpdateControls(false) / UpdateControls(true)).

#include <QStringList>

#include <functional>

class QWidget;

namespace velmora {

class OutputPrompts;
struct ToolContext;

// The entries take the context's parent, store, selection, progress, environment and prompt
// (message boxes and dialogs when it has none).

// AcExportHTMLExecute: the options dialog, the save dialog with the ".html" rule, then one page
// of the selection (full paths, in order), with the progress showing the entries counting
// down. `accepted` runs once both dialogs were accepted (the main window takes its selection
// then, so that a cancelled export leaves it as it was). Returns true when a page was written.
bool ExportImageListHTML(const ToolContext &context, int codePage,
                         const std::function<void()> &accepted = {});

// AcIndexHTMLExecute: the folder index variant of the dialog, the save dialog started in the
// chosen folder, then the index page(s). Returns true when the run completed.
bool MakeIndexHTML(const ToolContext &context, int codePage);

// AcGenerateThumbnailExecute: the catalog dialog for the selection, shown modally and
// destroyed. fonts: its font and colour choice (null: the real dialogs).
void GenerateThumbnail(const ToolContext &context, OutputPrompts *fonts = nullptr);

// AcCopyTreeExecute: the folder-structure copy dialog, shown modally and destroyed.
void CopyTree(const ToolContext &context);

} // namespace velmora
