#pragma once

#include "core/settingstable.h"
#include "platform/fileops.h"
#include "platform/path.h"
#include "platform/result.h"

#include <QList>
#include <QString>

namespace velmora {

class Registry;

// The store key of the classes: one sub-key per class, named by the class, whose default
// value holds the folder.
inline const QString kDirListKey = settingsKeyPath(SettingsKey::DirList);

// One class of the target list: a name and the folder files of that class go to.
struct TargetClass {
    QString name;
    QString folder;
    bool operator==(const TargetClass &) const = default;
};

// Whether a class name can be stored and found again: not empty, and free of "=" (the legacy
// file's separator) and of "\" and "/" (a store key name cannot hold a separator: such a class
// would nest keys and vanish at the next start). Blanks count as part of the name.
bool isValidClassName(const QString &name);
// Whether the registration dialog may be confirmed: a valid name and a folder text naming an
// existing directory (a relative text is taken from the current directory), asked through ops
// by the path's bytes. Nothing trimmed.
bool isAcceptableClass(const QString &name, const Path &folder, FileOps &ops);

// Rewrites the stored classes from the list: the key goes with all its sub-keys, then one
// sub-key per row in list order, holding the folder and the row's place ("Order", 0 first);
// equal names share a sub-key: the later row's folder and place stay. The first change that
// cannot be written ends the rewriting.
Result<void> saveTargetList(Registry &registry, const QList<TargetClass> &classes);

// Moves the classes of a legacy class file (lines "name=folder" in the text code page) into
// the store, skipping lines with an empty or unstorable name or an empty folder, then deletes
// the file. A folder that does not exist now (a disk not mounted) is kept like any other.
// Does nothing when the file does not exist. A file that cannot be read (opened through ops)
// stays, untouched; so does one whose classes cannot all be written.
Result<void> migrateLegacyDirList(Registry &registry, const QString &legacyFile, int codePage,
                                  FileOps &ops);

// The stored classes in the order the list had when it was saved, whether or not their
// folders exist now: a folder on a disk or share that is not mounted yet comes back when it
// is, and a class left out here would vanish from the store at the next change of the list.
// Classes without a stored place (a list saved before places were kept, a migrated file)
// follow, in the store's enumeration order. Keys without a readable folder value are no
// classes and are left out.
QList<TargetClass> loadTargetList(Registry &registry);

// Whether files can be moved into the class's folder now: it names an existing directory
// (links followed), asked through ops by the path's bytes.
bool isClassFolderAvailable(const Path &folder, FileOps &ops);

} // namespace velmora
