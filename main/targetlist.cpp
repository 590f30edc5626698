#include "main/targetlist.h"

#include "platform/codepage.h"
#include "platform/registry.h"
#include "platform/textlines.h"

#include <QFile>
#include <QFileInfo>

#include <unistd.h>

namespace velmora {

namespace {

QString subKey(const QString &name) { return kDirListKey + QLatin1Char('\\') + name; }

void writeClass(Registry &registry, const QString &name, const QString &folder) {
    if (!registry.openKey(subKey(name), true))
        return;  // a name the store cannot hold (a line break): nothing to write under
    registry.writeString(QString(), folder);
    registry.closeKey();
}

}  // namespace

bool isValidClassName(const QString &name) {
    return !name.isEmpty() && !name.contains(QLatin1Char('=')) && !name.contains(QLatin1Char('\\')) &&
           !name.contains(QLatin1Char('/'));
}

bool isAcceptableClass(const QString &name, const QString &folder) {
    return isValidClassName(name) && !folder.isEmpty() && QFileInfo(folder).isDir();
}

void saveTargetList(Registry &registry, const QList<TargetClass> &classes) {
    registry.deleteKey(kDirListKey);
    for (const TargetClass &c : classes)
        writeClass(registry, c.name, c.folder);
}

void migrateLegacyDirList(Registry &registry, const QString &legacyFile, int codePage, FileOps &ops) {
    QFile file(legacyFile);
    if (!file.exists())
        return;
    // A file that cannot be read stays where it is: deleting it would lose its classes.
    const int fd = ops.openRead(legacyFile);
    if (fd < 0)
        return;
    QFile data;
    if (!data.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return;
    }
    const TextCodec codec(codePage);
    const QByteArray content = data.readAll();
    if (data.error() != QFileDevice::NoError)
        return;
    data.close();
    const QList<QByteArray> lines = splitLines(content);
    for (const QByteArray &line : lines) {
        const std::optional<QString> text = codec.decode(line);
        if (!text)
            continue;  // not text of the code page: no name to trust
        const qsizetype eq = text->indexOf(QLatin1Char('='));
        if (eq <= 0)
            continue;  // no "=" counts as an empty name
        const QString name = text->left(eq);
        const QString folder = text->mid(eq + 1);
        if (!isValidClassName(name) || folder.isEmpty())
            continue;
        writeClass(registry, name, folder);
    }
    file.remove();
}

QList<TargetClass> loadTargetList(Registry &registry) {
    QList<TargetClass> classes;
    if (!registry.openKey(kDirListKey, false))
        return classes;
    const QStringList names = registry.getKeyNames();
    registry.closeKey();
    for (const QString &name : names) {
        if (!registry.openKey(subKey(name), false))
            continue;
        QString folder;
        try {
            folder = registry.readString(QString());
        } catch (const RegistryError &) {
            // No folder (a key nested by an old name with "\") or another type: not a class.
            registry.closeKey();
            continue;
        }
        registry.closeKey();
        classes.append({name, folder});
    }
    return classes;
}

bool isClassFolderAvailable(const QString &folder) { return !folder.isEmpty() && QFileInfo(folder).isDir(); }

}  // namespace velmora
