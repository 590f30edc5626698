#pragma once

#include "platform/result.h"

#include <QByteArray>
#include <QList>
#include <QString>

namespace velmora {

// Lines of a text file: a line ends at CR, LF or CR LF. A last line without an end is still a
// line; an empty file has no lines. Works on bytes, before any decoding.
QList<QByteArray> splitLines(const QByteArray &data);

// Every line, the last one included, followed by CR LF.
QByteArray joinLinesCrlf(const QList<QByteArray> &lines);

// Writes a whole file atomically: the old file stays as it was when anything fails, and the
// failure says "path: the system's reason". A device or pipe given as the path (/dev/stdout)
// is written in place; a folder is EISDIR.
Result<void> writeFileAtomically(const QString &path, const QByteArray &data);

// Like writeFileAtomically, for a file the program names on its own (a page in a folder below
// the one the user chose): only a regular file, or no file, at the path is replaced, and never
// through a symbolic link. A link, a FIFO, a device or a folder there is left as it is, and the
// failure says "path: why".
Result<void> writeRegularFileAtomically(const QString &path, const QByteArray &data);

} // namespace velmora
