#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace velmora {

// A Linux file name is bytes, not always valid UTF-8: names unpacked from Windows archives are
// often CP932. Inside the program a path is a QString in which every byte that is not part of
// valid UTF-8 is kept as the lone surrogate U+DC80 + byte (the scheme Python calls
// "surrogateescape"). Such a path converts back to exactly the bytes it came from, so a file
// read from a folder can be opened, moved, renamed and deleted under its own name. Qt's
// QFile::encodeName/decodeName would turn those bytes into U+FFFD and lose the file.

// The path's file-system bytes. Escaped bytes come back as they were; other text is UTF-8.
QByteArray encodeFileName(const QString &path);
// The path text for file-system bytes: UTF-8 where it is valid, escaped bytes elsewhere.
QString decodeFileName(const QByteArray &bytes);
QString decodeFileName(const char *bytes, qsizetype length);
// True when the path holds bytes that are not valid UTF-8 (kept as escapes).
bool hasEscapedBytes(const QString &path);

// The path as a person reads it: unchanged when it is valid UTF-8; otherwise each "/"-separated
// part holding escapes is decoded as CP932 when its bytes are valid CP932, else its odd bytes
// are shown as "\xNN". Only for display: never use the result to reach the file.
QString displayFileName(const QString &path);

// The text of a name (or one path element) that holds escapes and whose bytes are valid
// CP932, as the user reads it; nullopt otherwise. Rules that look at the characters of a name
// (case, numbering, series) work on this text: a CP932 trail byte can be an ASCII letter, "_"
// or "[", and taken alone it would be changed or cut apart from its lead byte.
std::optional<QString> cp932NameText(const QString &name);

// Qt's file classes (QFile, QFileInfo, QDir) speak UTF-8 only and cannot reach a path with
// escaped bytes; code that reads a listed file opens it here and hands QFile the descriptor.
// Opens the path for reading (O_RDONLY | O_CLOEXEC); returns the descriptor or -1 with errno.
// The open itself never waits: a FIFO without a writer is opened at once (O_NONBLOCK, taken off
// again once it is open). A reader that wants only files checks the descriptor with fstat.
int openFileForRead(const QString &path);

// The path made absolute (against the current folder), keeping its bytes (QFileInfo's
// absoluteFilePath would lose the escapes): "." parts and doubled "/" are dropped, and ".."
// is resolved as the system resolves it, through the file system and its symbolic links,
// never by taking away the part before it as text (after a link that names another folder).
// The parts after the last ".." stay as given, so the last part is the name acted on even
// when it is a link. Where the parts up to a ".." lead nowhere the ".." is kept.
QString absoluteFileName(const QString &path);

// One entry of a folder: its name byte for byte, and what it is (links followed).
struct FolderEntry {
    QString name;
    bool isDir = false;
    bool isFile = false; // a regular file
    qint64 size = 0;
};
// The entries of a folder in the order the file system lists them, "." and ".." left out;
// hidden entries included. Empty when the folder cannot be read. QDirIterator would give
// names that are not UTF-8 with U+FFFD in them, naming files that do not exist.
QList<FolderEntry> readFolder(const QString &folder);

// The process's arguments after the program name, each kept byte for byte (QCoreApplication's
// arguments() decodes them lossily). Pass argc and argv as left by the application object.
QStringList decodeArguments(int argc, char **argv);

} // namespace velmora
