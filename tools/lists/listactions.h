#pragma once

// What the main window's commands call for the checksums and the list editor. Each takes what
// it needs from the main window as parameters; the main window adds the returned files to its
// list (AddFiles) and disables its commands around the call.

#include "core/mainsettings.h"
#include "core/progress.h"
#include "platform/codepage.h"

#include <QString>
#include <QStringList>

class QWidget;

namespace velmora {

class EditCSVPrompts;
class FileOps;
struct ToolContext;

// The entries take the context's parent, store, progress, prompt (the editor's own message
// boxes when it has none) and environment (the files and pictures the editor reaches) and the
// code page of the lists; `prompts` answers the editor's own questions (null: its file dialogs
// and comment box).

// AcImportCSV / the "/CSV" command line: opens the editor in mode 0 on listFile (empty: the
// user is asked for it). Returns the files that matched and were not deleted when the editor
// closed with OK, else an empty list.
QStringList ImportCSVList(const ToolContext &context, const QString &listFile, int codePage,
                          EditCSVPrompts *prompts = nullptr);

// AcImportCRC: the same in mode 2 for a CRC list.
QStringList ImportCRCList(const ToolContext &context, const QString &listFile, int codePage,
                          EditCSVPrompts *prompts = nullptr);

// AcExportCSV / AcExportCRC: the editor in mode 1 or 3 on the selection (full paths in
// display order, from CollectSelectedFiles). homePage: the "Find it at: " address (empty: the
// stored "HomePage" value or the program's default).
void ExportCSVList(const ToolContext &context, int codePage, EditCSVPrompts *prompts = nullptr);
void ExportCRCList(const ToolContext &context, int codePage, const QString &homePage = QString(),
                   EditCSVPrompts *prompts = nullptr);

// AcCRC: shows the 16-bit CRC of the first selected file as a plain notice whose whole text is
// four upper-case hex digits; a file that cannot be read shows the system's error text in the
// error box instead. Nothing is shown for an empty selection.
void ShowCRC16(const ToolContext &context);

// The "/CSV" command line: when the first argument is "/CSV" in any case, returns true and
// puts the second argument into *listFile when it names an existing file (else leaves it
// empty: nothing is opened, and nothing else of the command line is used).
bool isCsvCommandLine(const QStringList &arguments, QString *listFile, FileOps &ops);

} // namespace velmora
