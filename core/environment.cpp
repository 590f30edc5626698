#include "core/environment.h"

#include "platform/filename.h"

#include <QDir>

namespace velmora {

namespace {

// An XDG base folder: the variable's value when it is an absolute path (the rules ignore a
// relative one), else $HOME/<fallback>. Kept by its bytes: a home that is not UTF-8 must
// still name its folder.
QString baseFolder(const char *variable, const char *fallback) {
    const QByteArray value = qgetenv(variable);
    if (value.startsWith('/'))
        return decodeFileName(value);
    return decodeFileName(qgetenv("HOME")) + QLatin1Char('/') + QLatin1String(fallback);
}

} // namespace

StateFolders StateFolders::fromXdg() {
    return StateFolders{baseFolder("XDG_CONFIG_HOME", ".config") + QStringLiteral("/velmora"),
                        baseFolder("XDG_STATE_HOME", ".local/state") + QStringLiteral("/velmora"),
                        baseFolder("XDG_DATA_HOME", ".local/share")};
}

} // namespace velmora
