/*
 * Loads pictures through the image component, keeps the program's shared list of picture
 * extensions, and builds file-dialog filters from such a list. LoadImageFile does all loading;
 * loadFromFile calls it at the picture's own size and keeps only the image. The extension list
 * lives in function-local statics, and every access to it takes one mutex. buildPictureFilter
 * writes the pipe-separated filter that toQtFilter turns into Qt's form.
 */
#include "main/loadimage.h"

#include "platform/haldexbinding.h"

#include <QCoreApplication>
#include <QMutex>
#include <QStringList>

namespace velmora {

bool LoadImageFile(haldex::IHaldexServer *server, const QString &path, QImage *picture, int &height,
                   int &width, bool fit, bool *damaged, bool *tooLarge) {
    // The out-flags are cleared first, so each early return leaves them false.
    if (damaged)
        *damaged = false;
    if (tooLarge)
        *tooLarge = false;
    if (!picture)
        return false;
    *picture = QImage();
    // The whole path goes to the component: a deep folder's path can pass 255 bytes on Linux.
    LoadedImage loaded = loadImageViaComponent(server, path, height, width, fit);
    // Copied before the success test, so a refused load still reports the size the component gave.
    height = loaded.height;
    width = loaded.width;
    if (tooLarge)
        *tooLarge = loaded.tooLarge;
    // A picture whose memory could not be had is no picture, whatever size was reported.
    if (!loaded.ok || loaded.image.isNull())
        return false;
    *picture = std::move(loaded.image);
    // Set only on success: a failed load leaves it false.
    if (damaged)
        *damaged = loaded.damaged;
    return true;
}

namespace {

QMutex &extensionsLock() {
    static QMutex lock;
    return lock;
}

QStringList &extensions() {
    static QStringList list;
    return list;
}

} // namespace

void TGraphicLoader::RegisterExtension(const QString &extension) {
    QMutexLocker locker(&extensionsLock());
    // Case-insensitive: "JPG" after "jpg" is not added again, and the first spelling is kept.
    if (!extensions().contains(extension, Qt::CaseInsensitive))
        extensions() << extension;
}

QStringList TGraphicLoader::registeredExtensions() {
    QMutexLocker locker(&extensionsLock());
    // Returns a copy taken under the lock, so callers can walk it without holding the mutex.
    return extensions();
}

QImage TGraphicLoader::loadFromFile(haldex::IHaldexServer *server, const QString &path) {
    QImage picture;
    int height = 0, width = 0;
    // Not fitted, with height and width starting at 0; the success flag and sizes are dropped, so
    // a failure gives a null image.
    LoadImageFile(server, path, &picture, height, width, false);
    return picture;
}

QString buildPictureFilter(const QStringList &extensionList) {
    QString patterns;
    for (const QString &ext : extensionList)
        patterns += QLatin1Char('*') + ext + QLatin1Char(';');
    return QCoreApplication::translate("LoadImage", "すべての画像ファイル|") + patterns +
           QStringLiteral("|Internet Standard Images|*.jpg;*.gif|") +
           QCoreApplication::translate("LoadImage", "すべてのファイル|*.*");
}

QString toQtFilter(const QString &windowsFilter) {
    const QStringList parts = windowsFilter.split(QLatin1Char('|'));
    QStringList filters;
    // Parts are taken in description/pattern pairs, and an odd trailing part is ignored:
    // "Images|*.jpg;*.gif|All|*.*" gives "Images (*.jpg *.gif);;All (*)".
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        // SkipEmptyParts drops the empty piece left by a trailing ';'.
        QStringList patterns = parts.at(i + 1).split(QLatin1Char(';'), Qt::SkipEmptyParts);
        for (QString &p : patterns)
            if (p == QLatin1String("*.*"))
                p = QStringLiteral("*");
        filters << parts.at(i) + QStringLiteral(" (") + patterns.join(QLatin1Char(' ')) +
                       QLatin1Char(')');
    }
    return filters.join(QStringLiteral(";;"));
}

} // namespace velmora
