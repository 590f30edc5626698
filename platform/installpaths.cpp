#include "platform/installpaths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace velmora {

namespace {

// The installation's folders relative to the executable's, given by the build from the
// install layout ("../lib/velmora", "../share/velmora").
QString installedPath(const QString &programDir, const char *relative, const QString &name) {
    return QDir::cleanPath(programDir + u'/' + QString::fromUtf8(relative) + u'/' + name);
}

} // namespace

QString programDirectory() {
    if (QCoreApplication::instance())
        return QCoreApplication::applicationDirPath();
    return QFileInfo(QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath())
        .absolutePath();
}

QString componentModulePath(const QString &programDir) {
    const QString beside = programDir + QStringLiteral("/libhaldex.so");
    if (QFileInfo::exists(beside))
        return beside;
    return installedPath(programDir, VELMORA_PRIVATE_LIB_FROM_BIN, QStringLiteral("libhaldex.so"));
}

QString programFilePath(const QString &programDir, const QString &name) {
    const QString beside = programDir + u'/' + name;
    if (QFileInfo::exists(beside))
        return beside;
    const QString installed = installedPath(programDir, VELMORA_DATA_FROM_BIN, name);
    return QFileInfo::exists(installed) ? installed : beside;
}

} // namespace velmora
