#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

namespace velmora {

class FileOps;

// The naming parameters of the renumbering window.
struct RenumberParams {
    QString baseName;
    int start = 1;  // 0..100
    int digits = 2; // 1..10
    bool fixedExtension = false;
    QString extension; // used as typed when fixedExtension (no dot added)
};

// The format of a new name for the given digit count: "%s%0" + digits + "d%s".
QByteArray renumberFormat(int digits);

// The new name of row `row` (from 0) whose file is named `caption`.
QString renumberedName(const QString &caption, int row, const RenumberParams &params);

// The lowest digit count allowed for a number of rows: the decimal digits of the row count.
int lowestDigitCount(int rowCount);

// A name longer than this many bytes (in the file system's encoding) is refused.
constexpr int kMaxNameBytes = 255;
bool nameTooLong(const QString &name);

// The millisecond counter temporary names are made from (monotonic; tests inject their own).
using TickCounter = std::function<quint32()>;
quint32 monotonicTickCount();

// The temporary name of row `row` in `folder`: "vm" + the tick count as 8 upper-case
// hexadecimal digits + the row in decimal + ".tmp".
QString temporaryName(const QString &folder, quint32 ticks, int row);

// Why a file cannot be given a new name.
enum class NameFault {
    None,
    Empty,
    TooLong,   // over kMaxNameBytes bytes
    Separator, // holds a "/" (or a NUL, which would end the name early): not a name in its folder
};
NameFault newNameFault(const QString &name);

struct RenumberRow {
    QString path;    // the file's current full path
    QString newName; // the name it is to have in its own folder (the window's column)
};

// The rows of a renumbering of `files` (full paths, in numbering order): each file's new name
// by renumberedName from the name it has on disk.
QList<RenumberRow> renumberRows(const QStringList &files, const RenumberParams &params);

// A rename of the batch that failed, with its errno value.
struct FailedRename {
    int row = -1;
    QString from;
    QString to;
    int error = 0;
};

struct RenumberOutcome {
    QStringList paths;       // the path each file has afterwards, in row order
    QList<NameFault> faults; // each row's refused name (None for a name that can be given)
    // The second-phase rename that failed (row -1 when none did); every file was then given
    // back its old name.
    FailedRename failed;
    // The files that could not go back: `from` holds the file whose old path is `to`.
    QList<FailedRename> stranded;

    bool refused() const; // a name was refused: nothing was renamed
    bool rolledBack() const { return failed.row >= 0; }
    bool done() const { return !refused() && !rolledBack(); }
};

// Renames the rows in two phases, so that files of the batch may take each other's names:
// first every file to a free temporary name, then every file to its new name. Renames never
// replace a file. A row whose new name is refused (newNameFault) refuses the batch before
// anything is renamed. A file whose temporary rename fails goes straight to its new name. When
// a rename of the second phase fails (the name is taken by a file outside the batch, or the
// file system refuses it), the batch goes back: every file takes its old name again, and the
// ones that cannot are listed with the name that holds them.
RenumberOutcome renameInTwoPhases(const QList<RenumberRow> &rows, FileOps &ops,
                                  const TickCounter &ticks = monotonicTickCount);

} // namespace velmora
