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

struct RenumberRow {
    QString path;    // the file's current full path
    QString newName; // the name it is to have in its own folder (the window's column)
};

// Renames the rows in two phases, so that files of the batch may take each other's names:
// first every file to a free temporary name, then every file to its new name. Renames never
// replace a file: a file whose new name is taken by a file outside the batch keeps its
// temporary name. A row whose new name is too long or empty is left alone. Returns the path
// each file has afterwards.
QStringList renameInTwoPhases(const QList<RenumberRow> &rows, FileOps &ops,
                              const TickCounter &ticks = monotonicTickCount);

} // namespace velmora
