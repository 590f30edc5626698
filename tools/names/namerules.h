#pragma once

#include "core/settingstable.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace velmora {

// A path cut into its folder (with the trailing "/"), its base name and its extension (from the
// last "." of the file name on, with the dot; empty when the name has no dot).
struct NameParts {
    QString folder;
    QString baseName; // trimmed of leading and trailing blanks and control characters
    QString extension;
};

// Removes characters with a code of 32 or less from both ends.
QString trimBlanks(const QString &text);

NameParts splitName(const QString &path);
QString fileNamePart(const QString &path);  // the text after the last "/"
QString folderPart(const QString &path);    // up to and including the last "/"
QString extensionPart(const QString &path); // "" when the file name has no dot

// The string-to-integer conversion the name rules rely on: leading blanks, an optional sign,
// then decimal digits or a hexadecimal number introduced by "$", "x", "X", "0x" or "0X", and
// nothing after the digits. A hexadecimal number may use all 32 bits ("$FFFFFFFF" is -1);
// a decimal one must fit a signed 32-bit integer. nullopt when the text does not convert.
std::optional<qint32> strToInt32(const QString &text);

// Cuts a trailing bracketed number ("Sunset (2)" -> "Sunset"). Returns whether it changed.
bool RemoveParenthesizedNumber(QString &baseName);
// Cuts a trailing hyphen with a number ("Sunset-01" -> "Sunset"). Returns whether it changed.
bool RemoveHyphenNumber(QString &baseName);

// The switches and lists of the batch name rules.
struct NameRuleSettings {
    int flags = settings::Flags.fallback;
    QStringList deleteExtension;  // ".txt", ...
    QStringList convertExtension; // ".jpeg=.jpg", ...
};

// True when the extension is listed (case ignored). An empty extension never matches, so a
// stray empty item in the stored list cannot delete every file without an extension.
bool isListedExtension(const QStringList &list, const QString &extension);
// The mapped extension of the first entry "old=new" whose old part equals the extension
// (case ignored), or nullopt.
std::optional<QString> convertedExtension(const QStringList &map, const QString &extension);

struct NameDecision {
    bool remove = false; // the delete rule applies: the file is to be deleted
    QString newPath;     // otherwise the path the file is to have
};

// Applies the rules in their order: delete, convert, brackets, hyphen, lower case.
// The lower-case rule changes the file name only; the folder keeps its real name.
NameDecision decideName(const QString &path, const NameRuleSettings &settings);

} // namespace velmora
