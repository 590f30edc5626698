#include "tools/names/renumber.h"

#include "platform/filename.h"
#include "platform/fileops.h"
#include "tools/names/namerules.h"

#include <QFile>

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

namespace {

// Gives up on a temporary name when the counter does not move on (a frozen clock in a test,
// or a folder full of such names): the file then goes straight to its new name.
constexpr int kTemporaryAttempts = 64;

} // namespace

QStringList renameInTwoPhases(const QList<RenumberRow> &rows, FileOps &ops,
                              const TickCounter &ticks) {
    QStringList current;
    QList<bool> usable;
    current.reserve(rows.size());
    for (const RenumberRow &row : rows) {
        current.append(row.path);
        usable.append(!row.newName.isEmpty() && !nameTooLong(row.newName));
    }
    for (qsizetype i = 0; i < rows.size(); ++i) {
        if (!usable.at(i))
            continue;
        const QString folder = folderPart(current.at(i));
        for (int attempt = 0; attempt < kTemporaryAttempts; ++attempt) {
            const QString temporary = temporaryName(folder, ticks(), int(i));
            if (ops.stat(temporary).exists)
                continue;
            const int error = ops.renameNoReplace(current.at(i), temporary);
            if (error == 0)
                current[i] = temporary;
            if (error != EEXIST)
                break;
        }
    }
    for (qsizetype i = 0; i < rows.size(); ++i) {
        if (!usable.at(i))
            continue;
        const QString target = folderPart(rows.at(i).path) + rows.at(i).newName;
        if (target == current.at(i))
            continue;
        if (ops.renameNoReplace(current.at(i), target) == 0)
            current[i] = target;
    }
    return current;
}

} // namespace velmora
