#pragma once

#include <QByteArray>
#include <QHashFunctions>
#include <QString>

namespace velmora {

// A path as the file system knows it: its bytes, which need not be valid UTF-8 (names unpacked
// from Windows archives are often CP932). FileOps takes paths of this type and nothing else
// reaches the file through it.
//
// The program's lists, settings and windows carry paths as QStrings in which bytes that are
// not valid UTF-8 are kept escaped (see platform/filename.h). A Path is made from that form
// implicitly, since the form is lossless and every caller already holds one; the way back is
// always a visible call:
//  - text(): the QString form again, for lists, settings and names compared as text. Qt's file
//    classes (QFile, QFileInfo, QDir) read the escapes as text and reach another file, or
//    none: a path for them is text() checked with hasEscapedBytes() first.
//  - displayText(): the path as a person reads it, for messages only.
//  - bytes() / data(): for the system calls.
class Path {
public:
    Path() = default;
    // The program's QString form, escaped bytes and all.
    Path(const QString &text); // NOLINT(google-explicit-constructor): see above
    // The file system's bytes as they are.
    static Path fromBytes(const QByteArray &bytes);

    const QByteArray &bytes() const { return m_bytes; }
    // NUL-terminated, for open(2) and its kin.
    const char *data() const { return m_bytes.constData(); }
    QString text() const;
    QString displayText() const;

    bool isEmpty() const { return m_bytes.isEmpty(); }
    // True when the bytes are not valid UTF-8, so that text() holds escapes.
    bool hasEscapedBytes() const;

    friend bool operator==(const Path &a, const Path &b) { return a.m_bytes == b.m_bytes; }
    friend bool operator!=(const Path &a, const Path &b) { return a.m_bytes != b.m_bytes; }
    friend size_t qHash(const Path &path, size_t seed = 0) noexcept {
        return qHash(path.m_bytes, seed);
    }

private:
    QByteArray m_bytes;
};

} // namespace velmora
