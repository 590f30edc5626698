#include "main/targetlist.h"

#include "core/settingstore.h"
#include "platform/codepage.h"
#include "platform/registry.h"
#include "platform/textlines.h"

#include <QFile>

#include <algorithm>
#include <optional>
#include <vector>

#include <unistd.h>

namespace velmora {

namespace {

// A name the store cannot hold (a line break) leaves no key to write under: nothing written.
Result<void> writeClass(Registry &registry, const QString &name, const QString &folder,
                        std::optional<int> order = std::nullopt) {
    SettingsWriter key(registry);
    key.write(settings::ClassFolder, folder, name);
    key.write(settings::ClassOrder, order, name);
    return key.status();
}

} // namespace

bool isValidClassName(const QString &name) {
    return !name.isEmpty() && !name.contains(QLatin1Char('=')) &&
           !name.contains(QLatin1Char('\\')) && !name.contains(QLatin1Char('/'));
}

bool isAcceptableClass(const QString &name, const Path &folder, FileOps &ops) {
    return isValidClassName(name) && isClassFolderAvailable(folder, ops);
}

Result<void> saveTargetList(Registry &registry, const QList<TargetClass> &classes) {
    if (Result<void> removed = removeSettingsKey(registry, SettingsKey::DirList); !removed.ok())
        return removed;
    for (int i = 0; i < classes.size(); ++i)
        if (Result<void> written =
                writeClass(registry, classes.at(i).name, classes.at(i).folder, i);
            !written.ok())
            return written;
    return {};
}

Result<void> migrateLegacyDirList(Registry &registry, const QString &legacyFile, int codePage,
                                  FileOps &ops) {
    QFile file(legacyFile);
    if (!file.exists())
        return {};
    // A file that cannot be read stays where it is: deleting it would lose its classes.
    const Result<int> opened = ops.openRead(legacyFile);
    if (!opened)
        return {};
    const int fd = *opened;
    QFile data;
    if (!data.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return {};
    }
    const TextCodec codec(codePage);
    const QByteArray content = data.readAll();
    if (data.error() != QFileDevice::NoError)
        return {};
    data.close();
    const QList<QByteArray> lines = splitLines(content);
    for (const QByteArray &line : lines) {
        const std::optional<QString> text = codec.decode(line);
        if (!text)
            continue; // not text of the code page: no name to trust
        const qsizetype eq = text->indexOf(QLatin1Char('='));
        if (eq <= 0)
            continue; // no "=" counts as an empty name
        const QString name = text->left(eq);
        const QString folder = text->mid(eq + 1);
        if (!isValidClassName(name) || folder.isEmpty())
            continue;
        if (Result<void> written = writeClass(registry, name, folder); !written.ok())
            return written;
    }
    file.remove();
    return {};
}

QList<TargetClass> loadTargetList(Registry &registry) {
    struct Placed {
        std::optional<int> order;
        TargetClass target;
    };
    std::vector<Placed> placed;
    const QStringList names = settingsSubKeys(registry, SettingsKey::DirList);
    for (const QString &name : names) {
        QString folder;
        // No folder (a key nested by an old name with "\") or another type: not a class.
        if (!loadSettingIfValid(registry, settings::ClassFolder, folder, name))
            continue;
        // A place of another type counts as none: the class is kept all the same.
        std::optional<int> order;
        loadSettingIfValid(registry, settings::ClassOrder, order, name);
        placed.push_back({order, {name, folder}});
    }
    std::stable_sort(placed.begin(), placed.end(), [](const Placed &a, const Placed &b) {
        return a.order && (!b.order || *a.order < *b.order);
    });
    QList<TargetClass> classes;
    classes.reserve(qsizetype(placed.size()));
    for (const Placed &p : placed)
        classes.append(p.target);
    return classes;
}

// Asked by the path's bytes: QFileInfo cannot reach a folder whose name is not UTF-8 (CP932
// from a Windows archive) and would call it missing.
bool isClassFolderAvailable(const Path &folder, FileOps &ops) {
    return !folder.isEmpty() && ops.stat(folder).isDir;
}

} // namespace velmora
