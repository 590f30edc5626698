/*
 * Converts between a Path's bytes and the program's escaped QString form through the helpers of
 * platform/filename.h.
 */
#include "platform/path.h"

#include "platform/filename.h"

namespace velmora {

Path::Path(const QString &text) : m_bytes(encodeFileName(text)) {}

Path Path::fromBytes(const QByteArray &bytes) {
    Path path;
    // Stored as given, without encoding.
    path.m_bytes = bytes;
    return path;
}

QString Path::text() const {
    return decodeFileName(m_bytes);
}

QString Path::displayText() const {
    return displayFileName(text());
}

bool Path::hasEscapedBytes() const {
    return velmora::hasEscapedBytes(text());
}

} // namespace velmora
