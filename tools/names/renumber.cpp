#include "tools/names/renumber.h"

#include "platform/filename.h"
#include "platform/fileops.h"
#include "tools/names/namerules.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <ctime>

namespace velmora {

QByteArray renumberFormat(int digits) {
    return QByteArrayLiteral("%s%0") + QByteArray::number(digits) + QByteArrayLiteral("d%s");
}

QString renumberedName(const QString &caption, int row, const RenumberParams &params) {
    const QString extension = params.fixedExtension ? params.extension : extensionPart(caption);
    const QByteArray format = renumberFormat(params.digits);
    return QString::asprintf(format.constData(), params.baseName.toUtf8().constData(),
                             params.start + row, extension.toUtf8().constData());
}

int lowestDigitCount(int rowCount) {
    int digits = 1;
    for (int n = rowCount; n >= 10; n /= 10)
        ++digits;
    return digits;
}

bool nameTooLong(const QString &name) {
    return encodeFileName(name).size() > kMaxNameBytes;
}

quint32 monotonicTickCount() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return quint32(quint64(now.tv_sec) * 1000u + quint64(now.tv_nsec) / 1000000u);
}

QString temporaryName(const QString &folder, quint32 ticks, int row) {
    return folder + QStringLiteral("vm") +
           QStringLiteral("%1").arg(ticks, 8, 16, QLatin1Char('0')).toUpper() +
           QString::number(row) + QStringLiteral(".tmp");
}

NameFault newNameFault(const QString &name) {
    if (name.isEmpty())
        return NameFault::Empty;
    if (name.contains(QLatin1Char('/')) || name.contains(QChar(0)))
        return NameFault::Separator;
    if (nameTooLong(name))
        return NameFault::TooLong;
    return NameFault::None;
}

QList<RenumberRow> renumberRows(const QStringList &files, const RenumberParams &params) {
    QList<RenumberRow> rows;
    rows.reserve(files.size());
    for (const QString &file : files)
        rows.append(
            RenumberRow{file, renumberedName(fileNamePart(file), int(rows.size()), params)});
    return rows;
}

bool RenumberOutcome::refused() const {
    return std::any_of(faults.cbegin(), faults.cend(),
                       [](NameFault fault) { return fault != NameFault::None; });
}

namespace {

// Gives up on a temporary name when the counter does not move on (a frozen clock in a test,
// or a folder full of such names): the file then goes straight to its new name.
constexpr int kTemporaryAttempts = 64;

// Renames the file to a free temporary name in its folder: the name it now has, or empty when
// it could take none.
QString moveToTemporaryName(const QString &path, int row, FileOps &ops, const TickCounter &ticks) {
    const QString folder = folderPart(path);
    for (int attempt = 0; attempt < kTemporaryAttempts; ++attempt) {
        const QString temporary = temporaryName(folder, ticks(), row);
        if (ops.stat(temporary).exists)
            continue;
        const int error = ops.renameNoReplace(path, temporary).errorCode();
        if (error == 0)
            return temporary;
        if (error != EEXIST)
            break;
    }
    return QString();
}

// Gives every file of the batch its old name again. The files already on their new names
// first step aside to temporary names, so that no old name is held by another file of the
// batch (two files that swapped names) when they go back.
void goBack(const QList<RenumberRow> &rows, const QList<bool> &temporary, FileOps &ops,
            const TickCounter &ticks, RenumberOutcome &outcome) {
    QStringList &current = outcome.paths;
    for (qsizetype i = rows.size() - 1; i >= 0; --i) {
        if (current.at(i) == rows.at(i).path || temporary.at(i))
            continue;
        const QString aside = moveToTemporaryName(current.at(i), int(i), ops, ticks);
        if (!aside.isEmpty())
            current[i] = aside;
    }
    for (qsizetype i = 0; i < rows.size(); ++i) {
        if (current.at(i) == rows.at(i).path)
            continue;
        const int error = ops.renameNoReplace(current.at(i), rows.at(i).path).errorCode();
        if (error == 0)
            current[i] = rows.at(i).path;
        else
            outcome.stranded.append(FailedRename{int(i), current.at(i), rows.at(i).path, error});
    }
}

} // namespace

RenumberOutcome renameInTwoPhases(const QList<RenumberRow> &rows, FileOps &ops,
                                  const TickCounter &ticks) {
    RenumberOutcome outcome;
    QStringList &current = outcome.paths;
    for (const RenumberRow &row : rows) {
        current.append(row.path);
        outcome.faults.append(newNameFault(row.newName));
    }
    // A name that cannot be given is known before anything moves: "nosuch/x01.jpg" would
    // leave every file on its temporary name.
    if (outcome.refused())
        return outcome;
    QList<bool> temporary(rows.size(), false); // the file is on its temporary name
    for (qsizetype i = 0; i < rows.size(); ++i) {
        const QString aside = moveToTemporaryName(current.at(i), int(i), ops, ticks);
        if (!aside.isEmpty()) {
            current[i] = aside;
            temporary[i] = true;
        }
    }
    for (qsizetype i = 0; i < rows.size(); ++i) {
        const QString target = folderPart(rows.at(i).path) + rows.at(i).newName;
        if (target == current.at(i))
            continue;
        const int error = ops.renameNoReplace(current.at(i), target).errorCode();
        if (error != 0) {
            outcome.failed = FailedRename{int(i), current.at(i), target, error};
            goBack(rows, temporary, ops, ticks, outcome);
            break;
        }
        current[i] = target;
        temporary[i] = false;
    }
    return outcome;
}

} // namespace velmora
