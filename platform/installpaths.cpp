/*
 * Finds the program's own files relative to the running executable's folder: first beside it, then
 * in folders the build names relative to it. programFilePath and programDocumentPath fall back in
 * steps and still return a path when nothing exists, so a caller can name the place it looked. The
 * documents language is one function-local static string that setDocumentsLanguage writes and
 * documentsLanguage reads.
 */
#include "platform/installpaths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace velmora {

namespace {

// Made on first use and kept for the rest of the process.
QString &documentsLanguageState() {
    static QString language;
    return language;
}

// The installation's folders relative to the executable's, given by the build from the
// install layout ("../lib/velmora", "../share/velmora").
QString installedPath(const QString &programDir, const char *relative, const QString &name) {
    // cleanPath folds the "..": "/opt/v/bin" with "../lib/velmora" and "libhaldex.so" gives
    // "/opt/v/lib/velmora/libhaldex.so".
    return QDir::cleanPath(programDir + u'/' + QString::fromUtf8(relative) + u'/' + name);
}

} // namespace

QString programDirectory() {
    // Without an application object applicationDirPath cannot be asked; /proc/self/exe is the
    // Linux link to the executable, resolved to its real file and then cut to its folder.
    if (QCoreApplication::instance())
        return QCoreApplication::applicationDirPath();
    return QFileInfo(QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath())
        .absolutePath();
}

QString componentModulePath(const QString &programDir) {
    const QString beside = programDir + QStringLiteral("/libhaldex.so");
    if (QFileInfo::exists(beside))
        return beside;
    // Returned without checking that it exists.
    return installedPath(programDir, VELMORA_PRIVATE_LIB_FROM_BIN, QStringLiteral("libhaldex.so"));
}

QString programFilePath(const QString &programDir, const QString &name) {
    const QString beside = programDir + u'/' + name;
    if (QFileInfo::exists(beside))
        return beside;
    const QString installed = installedPath(programDir, VELMORA_DATA_FROM_BIN, name);
    return QFileInfo::exists(installed) ? installed : beside;
}

QString programDocumentPath(const QString &programDir, const QString &name,
                            const QString &language) {
    if (language.isEmpty())
        return programFilePath(programDir, name);
    // With language "en" and name "help" this looks for "en/help" beside the program, then in the
    // data folder.
    const QString translated = programFilePath(programDir, language + u'/' + name);
    if (QFileInfo::exists(translated))
        return translated;
    // A tree without the translation still has the manual, in Japanese.
    const QString original = programFilePath(programDir, name);
    return QFileInfo::exists(original) ? original : translated;
}

void setDocumentsLanguage(const QString &language) {
    documentsLanguageState() = language;
}

QString documentsLanguage() {
    return documentsLanguageState();
}

} // namespace velmora
