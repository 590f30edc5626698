#include "platform/filename.h"

#include "platform/codepage.h"

#include <QStringList>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace velmora {

namespace {

constexpr char16_t kEscapeBase = 0xDC00; // U+DC80..U+DCFF hold the bytes 0x80..0xFF

bool isEscape(char16_t c) {
    return c >= 0xDC80 && c <= 0xDCFF;
}

// An escape is a lone low surrogate; the second half of a surrogate pair is a character.
bool isEscapeAt(const QString &text, qsizetype i) {
    return isEscape(text.at(i).unicode()) && (i == 0 || !text.at(i - 1).isHighSurrogate());
}

// Length of the valid UTF-8 sequence at p (1..4), or 0 when the bytes there are not one.
int validSequenceLength(const unsigned char *p, qsizetype left) {
    const unsigned char c = p[0];
    if (c < 0x80)
        return 1;
    int length;
    char32_t min;
    char32_t code;
    if ((c & 0xE0) == 0xC0) {
        length = 2, min = 0x80, code = c & 0x1F;
    } else if ((c & 0xF0) == 0xE0) {
        length = 3, min = 0x800, code = c & 0x0F;
    } else if ((c & 0xF8) == 0xF0) {
        length = 4, min = 0x10000, code = c & 0x07;
    } else {
        return 0;
    }
    if (left < length)
        return 0;
    for (int i = 1; i < length; ++i) {
        if ((p[i] & 0xC0) != 0x80)
            return 0;
        code = (code << 6) | (p[i] & 0x3F);
    }
    // Overlong forms, surrogates (they would collide with the escapes) and values past
    // U+10FFFF are not valid UTF-8.
    if (code < min || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
        return 0;
    return length;
}

void appendUtf8(QByteArray &out, char32_t code) {
    if (code < 0x80) {
        out.append(char(code));
    } else if (code < 0x800) {
        out.append(char(0xC0 | (code >> 6)));
        out.append(char(0x80 | (code & 0x3F)));
    } else if (code < 0x10000) {
        out.append(char(0xE0 | (code >> 12)));
        out.append(char(0x80 | ((code >> 6) & 0x3F)));
        out.append(char(0x80 | (code & 0x3F)));
    } else {
        out.append(char(0xF0 | (code >> 18)));
        out.append(char(0x80 | ((code >> 12) & 0x3F)));
        out.append(char(0x80 | ((code >> 6) & 0x3F)));
        out.append(char(0x80 | (code & 0x3F)));
    }
}

// Shows one "/"-separated part that holds escapes.
QString displayPart(const QString &part) {
    const QByteArray bytes = encodeFileName(part);
    if (const std::optional<QString> cp932 = TextCodec(TextCodec::Cp932).decode(bytes))
        return *cp932;
    QString shown;
    for (qsizetype i = 0; i < part.size(); ++i) {
        if (isEscapeAt(part, i))
            shown += QString::asprintf("\\x%02X", unsigned(part.at(i).unicode() - kEscapeBase));
        else
            shown += part.at(i);
    }
    return shown;
}

} // namespace

QByteArray encodeFileName(const QString &path) {
    // Pure ASCII and ordinary text take Qt's fast path; only escapes need the loop below.
    if (!hasEscapedBytes(path))
        return path.toUtf8();
    QByteArray out;
    out.reserve(path.size() * 3);
    const qsizetype n = path.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = path.at(i).unicode();
        if (isEscape(c)) {
            out.append(char(c - kEscapeBase));
        } else if (QChar::isHighSurrogate(c) && i + 1 < n &&
                   QChar::isLowSurrogate(path.at(i + 1).unicode())) {
            appendUtf8(out, QChar::surrogateToUcs4(c, path.at(i + 1).unicode()));
            ++i;
        } else {
            appendUtf8(out, c);
        }
    }
    return out;
}

QString decodeFileName(const char *bytes, qsizetype length) {
    const auto *p = reinterpret_cast<const unsigned char *>(bytes);
    qsizetype i = 0;
    // Most names are valid UTF-8: find the first fault before doing any work of our own.
    while (i < length) {
        const int len = validSequenceLength(p + i, length - i);
        if (len == 0)
            break;
        i += len;
    }
    if (i == length)
        return QString::fromUtf8(bytes, length);
    QString out = QString::fromUtf8(bytes, i);
    while (i < length) {
        const int len = validSequenceLength(p + i, length - i);
        if (len == 0) {
            out.append(QChar(char16_t(kEscapeBase + p[i])));
            ++i;
        } else {
            out.append(QString::fromUtf8(bytes + i, len));
            i += len;
        }
    }
    return out;
}

QString decodeFileName(const QByteArray &bytes) {
    return decodeFileName(bytes.constData(), bytes.size());
}

bool hasEscapedBytes(const QString &path) {
    for (qsizetype i = 0; i < path.size(); ++i)
        if (isEscapeAt(path, i))
            return true;
    return false;
}

std::optional<QString> cp932NameText(const QString &name) {
    if (!hasEscapedBytes(name))
        return std::nullopt;
    return TextCodec(TextCodec::Cp932).decode(encodeFileName(name));
}

QString displayFileName(const QString &path) {
    if (!hasEscapedBytes(path))
        return path;
    QStringList parts = path.split(QLatin1Char('/'));
    for (QString &part : parts)
        if (hasEscapedBytes(part))
            part = displayPart(part);
    return parts.join(QLatin1Char('/'));
}

int openFileForRead(const QString &path) {
    // Without O_NONBLOCK, opening a FIFO waits for a writer that may never come. The flag is
    // taken off again, so that reading behaves as usual; whoever reads looks at what was
    // opened (fstat) before reading from it.
    const int fd = ::open(encodeFileName(path).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd >= 0) {
        const int flags = ::fcntl(fd, F_GETFL);
        if (flags >= 0)
            ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    }
    return fd;
}

QString absoluteFileName(const QString &path) {
    if (path.isEmpty())
        return path;
    QString full = path;
    if (!path.startsWith(QLatin1Char('/'))) {
        QByteArray cwd(PATH_MAX, Qt::Uninitialized);
        bool known = true;
        while (!::getcwd(cwd.data(), size_t(cwd.size()))) {
            if (errno != ERANGE) {
                known = false; // the parts are still cleaned below, relative as given
                break;
            }
            cwd.resize(cwd.size() * 2);
        }
        if (known) {
            cwd.truncate(qsizetype(std::strlen(cwd.constData())));
            full = decodeFileName(cwd) + QLatin1Char('/') + path;
        }
    }
    const bool rooted = full.startsWith(QLatin1Char('/'));
    // "/" and "." are never part of an escape, so splitting the text keeps the bytes.
    QStringList parts = full.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    parts.removeAll(QStringLiteral("."));
    auto joined = [rooted](const QStringList &list) {
        const QString text = list.join(QLatin1Char('/'));
        return rooted ? QLatin1Char('/') + text : (text.isEmpty() ? QStringLiteral(".") : text);
    };
    // ".." goes up from where the parts before it lead, which after a symbolic link is not
    // the folder its text names: the file system resolves everything up to the last "..",
    // and the parts after it are kept as given (the last one may itself be a link, and is
    // the name acted on).
    const qsizetype lastUp = parts.lastIndexOf(QStringLiteral(".."));
    if (lastUp < 0)
        return joined(parts);
    const QByteArray upTo = encodeFileName(joined(parts.mid(0, lastUp + 1)));
    char *real = ::realpath(upTo.constData(), nullptr);
    if (!real) {
        // Nothing there to go up from: the ".." stays, for the system to refuse as it would.
        return joined(parts);
    }
    QString resolved = decodeFileName(real, qsizetype(std::strlen(real)));
    ::free(real);
    const QStringList rest = parts.mid(lastUp + 1);
    if (rest.isEmpty())
        return resolved;
    if (!resolved.endsWith(QLatin1Char('/')))
        resolved += QLatin1Char('/');
    return resolved + rest.join(QLatin1Char('/'));
}

QStringList decodeArguments(int argc, char **argv) {
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments << decodeFileName(argv[i], qsizetype(std::strlen(argv[i])));
    return arguments;
}

QList<FolderEntry> readFolder(const QString &folder) {
    QList<FolderEntry> entries;
    DIR *dir = ::opendir(encodeFileName(folder).constData());
    if (!dir)
        return entries;
    while (const dirent *d = ::readdir(dir)) {
        const char *name = d->d_name;
        if (name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0)))
            continue;
        FolderEntry entry;
        entry.name = decodeFileName(name, qsizetype(std::strlen(name)));
        struct ::stat st {};
        if (::fstatat(::dirfd(dir), name, &st, 0) == 0) {
            entry.isDir = S_ISDIR(st.st_mode);
            entry.isFile = S_ISREG(st.st_mode);
            entry.size = qint64(st.st_size);
        }
        entries.append(std::move(entry));
    }
    ::closedir(dir);
    return entries;
}

} // namespace velmora
