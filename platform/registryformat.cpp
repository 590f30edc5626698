/*
 * Converts the store tree to regedit-style text and back. serialize walks the children of the top
 * key as hives and writes each key as a bracketed section followed by its value lines, with CRLF
 * line ends and UTF-8 output. Parser splits the bytes into lines (UTF-8, UTF-8 with a byte-order
 * mark, or UTF-16LE with a mark), decodes each line only when it is read, and applies sections,
 * values and "[-path]" / "name=-" removals to the Key it was given. The free helpers convert texts
 * and DWORDs to and from the little-endian bytes held in Value data, hash names with case folded,
 * and walk paths below kUserHive.
 */
#include "platform/registryformat.h"

#include <QCoreApplication>
#include <QStringDecoder>
#include <QtEndian>

namespace velmora::regformat {

namespace {

// The first line that is neither blank nor a ';' comment must equal one of these two; serialize
// always writes kHeader.
const QString kHeader = QStringLiteral("Windows Registry Editor Version 5.00");
const QString kOldHeader = QStringLiteral("REGEDIT4");

// A high surrogate must be followed by a low one, and the pair is skipped as a whole; any other
// surrogate fails. For example "a" followed by a lone high surrogate fails, and so does a low
// surrogate standing first.
bool isWellFormedUtf16(const QString &text) {
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            ++i;
            continue;
        }
        if (c.isSurrogate())
            return false;
    }
    return true;
}

// Only backslash and quote are escaped, the two escapes parseQuoted accepts, so a"b is written as
// a\"b and reads back unchanged.
QString escaped(const QString &text) {
    QString out;
    out.reserve(text.size() + 2);
    for (const QChar c : text) {
        if (c == u'\\' || c == u'"')
            out.append(u'\\');
        out.append(c);
    }
    return out;
}

void appendHex(QString &line, const QByteArray &data) {
    // Wrapped like regedit's own files: lines of at most 80 characters, continued with "\"
    // and indented by two blanks.
    qsizetype column = line.size();
    for (qsizetype i = 0; i < data.size(); ++i) {
        QString item = QString::asprintf("%02x", static_cast<unsigned char>(data.at(i)));
        if (i + 1 < data.size())
            item.append(u',');
        // No break comes before the first byte (i > 0), so even a long name keeps one byte on its
        // own line. After a break the column restarts at the two blanks of indent. For example, at
        // column 76 the item "ab," would reach 79, so a continuation comes first.
        if (column + item.size() > 78 && i > 0) {
            line.append(QStringLiteral("\\\r\n  "));
            column = 2;
        }
        line.append(item);
        column += item.size();
    }
}

// Picks the form that reads back to the same type and bytes: "dword:" for a four-byte DWORD,
// quoted text for REG_SZ data holding exactly one text and its final zero, else hex. A DWORD of
// another size falls through to the hex form.
QString valueLine(const Value &v) {
    QString line = v.name.isEmpty() ? QStringLiteral("@") : u'"' + escaped(v.name) + u'"';
    line.append(u'=');
    if (v.type == RegDword && v.data.size() == 4) {
        line.append(
            QStringLiteral("dword:%1")
                .arg(qFromLittleEndian<quint32>(v.data.constData()), 8, 16, QLatin1Char('0')));
        return line;
    }
    if (v.type == RegSz && v.data.size() >= 2 && v.data.size() % 2 == 0 &&
        v.data.endsWith(QByteArray(2, '\0'))) {
        // The size check rejects data with anything after the first zero, since textOfData stops
        // there: bytes 61 00 00 00 62 00 00 00 give "a", and (1 + 1) * 2 = 4 differs from 8, so
        // hex is written.
        const QString text = textOfData(v.data);
        // Text with line breaks, a zero inside or broken surrogates would not survive the
        // quoted form; it is kept byte for byte in the hex(1) form instead.
        if ((text.size() + 1) * 2 == v.data.size() && !hasLineBreakOrZero(text) &&
            isWellFormedUtf16(text)) {
            line.append(u'"' + escaped(text) + u'"');
            return line;
        }
    }
    // The type number is written in lowercase hex without padding; parseValue reads it back with
    // up to eight digits.
    line.append(v.type == RegBinary ? QStringLiteral("hex:")
                                    : QStringLiteral("hex(%1):").arg(v.type, 0, 16));
    appendHex(line, v.data);
    return line;
}

// A hive (top-level key) gets its own section line only when it holds values; every deeper key
// always gets one, so an empty key still survives a round trip. Children come after their parent,
// and their paths are joined with backslashes.
void appendKey(QString &out, const Key &key, const QString &path, bool isHive) {
    if (!isHive || key.hasValues()) {
        out.append(u'[' + path + QStringLiteral("]\r\n"));
        key.forEachValue([&](const Value &v) {
            out.append(valueLine(v));
            out.append(QStringLiteral("\r\n"));
        });
        out.append(QStringLiteral("\r\n"));
    }
    for (const Key &child : key.children)
        appendKey(out, child, path + u'\\' + child.name, false);
}

} // namespace

// The output is UTF-8 without a byte-order mark and uses CRLF line ends; Parser accepts both.
QByteArray serialize(const Key &top) {
    QString out = kHeader + QStringLiteral("\r\n\r\n");
    for (const Key &hive : top.children)
        appendKey(out, hive, hive.name, true);
    return out.toUtf8();
}

namespace {

// Fills m_top in place and adds to whatever it already holds: a section line creates or finds its
// key, "[-path]" removes one, and value lines apply to the latest section.
class Parser {
public:
    explicit Parser(Key &top) : m_top(top) {}

    // Stops at the first problem and gives its 1-based line, or 0 when the encoding is at fault.
    // Lines applied before the failure stay in m_top.
    bool parse(const QByteArray &bytes, ParseError *error) {
        const QString notText =
            QCoreApplication::translate("Registry", "UTF-8 のテキストではありません");
        if (!split(bytes))
            return fail(error, 0, notText);
        bool seenHeader = false;
        bool anyContent = false;
        Key *section = nullptr;
        // m_index is a member because parseHexBytes moves it forward over continuation lines.
        for (m_index = 0; m_index < m_lines.size(); ++m_index) {
            const QString text = lineAt(m_index);
            if (m_badText)
                return fail(error, 0, notText);
            const QStringView line = QStringView(text).trimmed();
            if (!line.isEmpty())
                anyContent = true;
            if (line.isEmpty() || line.startsWith(u';'))
                continue;
            if (!seenHeader) {
                if (line != kHeader && line != kOldHeader)
                    return fail(
                        error, m_index + 1,
                        QCoreApplication::translate("Registry", "見出し行 \"%1\" がありません")
                            .arg(kHeader));
                seenHeader = true;
                continue;
            }
            if (line.startsWith(u'[')) {
                if (!line.endsWith(u']'))
                    return fail(error, m_index + 1,
                                QCoreApplication::translate("Registry",
                                                            "キーの行が \"]\" で終わっていません"));
                // The brackets are dropped, and a leading '-' marks a removal.
                QString path = line.mid(1, line.size() - 2).toString();
                const bool remove = path.startsWith(u'-');
                if (remove)
                    path.remove(0, 1);
                const QStringList parts = path.split(u'\\');
                // An empty part comes from "[]", a doubled backslash or a trailing one; for
                // example "[a\]" splits into "a" and "".
                if (parts.contains(QString()))
                    return fail(error, m_index + 1,
                                QCoreApplication::translate("Registry", "キーの名前が空です"));
                // A missing ancestor makes the removal do nothing. The section is cleared, so
                // value lines after it fail until the next key line.
                if (remove) {
                    Key *parent = &m_top;
                    for (qsizetype i = 0; parent && i + 1 < parts.size(); ++i)
                        parent = parent->child(parts.at(i));
                    if (parent)
                        parent->removeChild(parts.last());
                    section = nullptr;
                } else {
                    section = &m_top;
                    for (const QString &part : parts)
                        section = &section->ensureChild(part);
                    section->reserveValues(valueLinesAfter(m_index));
                }
                continue;
            }
            if (line.startsWith(u'"') || line.startsWith(u'@')) {
                if (!section)
                    return fail(error, m_index + 1,
                                QCoreApplication::translate("Registry", "値がキーの外にあります"));
                // Kept before parseValue, because a hex list may move m_index to its last
                // continuation line; the error names the line where the value starts.
                const int at = m_index + 1;
                const bool parsed = parseValue(line, *section);
                if (m_badText)
                    return fail(error, 0, notText);
                if (!parsed)
                    return fail(error, at,
                                QCoreApplication::translate("Registry", "値の行を解釈できません"));
                continue;
            }
            return fail(error, m_index + 1,
                        QCoreApplication::translate("Registry", "解釈できない行です"));
        }
        if (!seenHeader && anyContent)
            return fail(error, 1, QCoreApplication::translate("Registry", "見出し行がありません"));
        return true;
    }

private:
    static bool fail(ParseError *error, int line, const QString &reason) {
        if (error)
            *error = ParseError{line, reason};
        return false;
    }

    // Splits the file into lines; each line is decoded only when it is read, so that a large
    // store is never held as a second, UTF-16 copy. A line ends at CR, LF or CR LF, which are
    // single bytes in UTF-8: a character never spans lines, so checking the text line by line
    // checks all of it.
    bool split(const QByteArray &bytes) {
        m_bytes = bytes;
        // Both the UTF-16 text and the line positions refer to m_text, and m_bytes is emptied.
        if (m_bytes.startsWith("\xFF\xFE")) {
            // regedit on Windows saves UTF-16LE with a byte-order mark; such a file copied over
            // is read as well, decoded as a whole. Our own files are UTF-8.
            QStringDecoder decoder(QStringConverter::Utf16LE, QStringConverter::Flag::Stateless);
            m_text = decoder.decode(QByteArrayView(m_bytes).sliced(2));
            m_bytes.clear();
            if (decoder.hasError())
                return false;
            m_utf16 = true;
            splitLines(QStringView(m_text));
            return true;
        }
        // A UTF-8 byte-order mark is skipped; the offset keeps each Line.start counted in m_bytes.
        const qsizetype skip = m_bytes.startsWith("\xEF\xBB\xBF") ? 3 : 0;
        splitLines(QByteArrayView(m_bytes).sliced(skip), skip);
        return true;
    }

    // "a\r\nb\rc\n" gives the lines "a", "b" and "c"; "a\n\nb" keeps the empty middle line. A
    // final break adds no empty line, and text after the last break still becomes a line.
    template <typename View> void splitLines(View text, qsizetype offset = 0) {
        qsizetype start = 0;
        const qsizetype size = text.size();
        for (qsizetype i = 0; i < size; ++i) {
            const auto c = text[i];
            if (c != u'\r' && c != u'\n')
                continue;
            m_lines.append(Line{offset + start, i - start});
            if (c == u'\r' && i + 1 < size && text[i + 1] == u'\n')
                ++i;
            start = i + 1;
        }
        if (start < size)
            m_lines.append(Line{offset + start, size - start});
    }

    // The text of one line; sets m_badText when its bytes are not UTF-8.
    QString lineAt(qsizetype index) {
        const Line &line = m_lines.at(index);
        if (m_utf16)
            return m_text.mid(line.start, line.length);
        const QByteArrayView bytes = QByteArrayView(m_bytes).sliced(line.start, line.length);
        // For bytes below 0x80 Latin-1 and UTF-8 agree, so such lines skip the decoder.
        bool ascii = true;
        for (const char c : bytes) {
            if (uchar(c) >= 0x80) {
                ascii = false;
                break;
            }
        }
        if (ascii)
            return QString::fromLatin1(bytes);
        // Clears the error left by an earlier line, so hasError reflects this line alone.
        m_decoder.resetState();
        QString text = m_decoder.decode(bytes);
        if (m_decoder.hasError())
            m_badText = true;
        return text;
    }

    // How many lines after the section line at `index` hold values, up to the next section:
    // room for them is made at once rather than grown value by value.
    qsizetype valueLinesAfter(qsizetype index) const {
        qsizetype count = 0;
        for (qsizetype i = index + 1; i < m_lines.size(); ++i) {
            const Line &line = m_lines.at(i);
            qsizetype p = line.start;
            const qsizetype end = line.start + line.length;
            const auto at = [&](qsizetype k) {
                // In UTF-8 every byte of a multibyte character is 0x80 or above, so it never
                // matches the ASCII characters tested here.
                return m_utf16 ? m_text.at(k).unicode() : char16_t(uchar(m_bytes.at(k)));
            };
            while (p < end && (at(p) == u' ' || at(p) == u'\t'))
                ++p;
            if (p == end)
                continue;
            if (at(p) == u'[')
                break;
            // Hex continuation lines start with digits and ';' comments with ';', so neither is
            // counted.
            if (at(p) == u'"' || at(p) == u'@')
                ++count;
        }
        return count;
    }

    // A quoted text starting at pos (at the opening quote); pos ends after the closing quote.
    static bool parseQuoted(QStringView line, qsizetype &pos, QString *out) {
        if (pos >= line.size() || line.at(pos) != u'"')
            return false;
        ++pos;
        // Most texts hold no escape: they are taken in one piece.
        qsizetype end = pos;
        while (end < line.size() && line.at(end) != u'"' && line.at(end) != u'\\')
            ++end;
        if (end < line.size() && line.at(end) == u'"') {
            *out = line.mid(pos, end - pos).toString();
            pos = end + 1;
            return true;
        }
        out->clear();
        while (pos < line.size()) {
            const QChar c = line.at(pos++);
            if (c == u'"')
                return true;
            if (c == u'\\') {
                if (pos >= line.size())
                    return false;
                const QChar next = line.at(pos++);
                if (next != u'\\' && next != u'"')
                    return false;
                out->append(next);
            } else {
                out->append(c);
            }
        }
        return false;
    }

    static int hexDigit(QChar c) {
        const char16_t u = c.unicode();
        if (u >= u'0' && u <= u'9')
            return u - u'0';
        if (u >= u'a' && u <= u'f')
            return u - u'a' + 10;
        if (u >= u'A' && u <= u'F')
            return u - u'A' + 10;
        return -1;
    }

    static bool parseHexNumber(QStringView text, quint32 *value, int maxDigits) {
        // maxDigits bounds the result: eight digits fit quint32 and two fit a byte. No sign,
        // prefix or blank is accepted.
        if (text.isEmpty() || text.size() > maxDigits)
            return false;
        quint32 result = 0;
        for (const QChar c : text) {
            const int d = hexDigit(c);
            if (d < 0)
                return false;
            result = result * 16 + quint32(d);
        }
        *value = result;
        return true;
    }

    bool parseHexBytes(QStringView first, QByteArray *data) {
        // A list continues on the next line when it ends with "\".
        QStringView part = first.trimmed();
        QString joined;
        QString next;
        if (part.endsWith(u'\\')) {
            while (part.endsWith(u'\\')) {
                joined.append(part.chopped(1));
                if (m_index + 1 >= m_lines.size())
                    return false;
                next = lineAt(++m_index);
                if (m_badText)
                    return false;
                part = QStringView(next).trimmed();
            }
            joined.append(part);
            part = joined;
        }
        data->clear();
        // "hex:" with nothing after it gives empty data.
        if (part.isEmpty())
            return true;
        // Each byte takes up to three characters ("xx,"), and the last one has no comma.
        data->reserve((part.size() + 1) / 3);
        qsizetype start = 0;
        for (;;) {
            qsizetype comma = part.indexOf(u',', start);
            const QStringView item = part.mid(start, (comma < 0 ? part.size() : comma) - start);
            quint32 byte = 0;
            // An empty item, as after the trailing comma of "01,", fails here.
            if (!parseHexNumber(item.trimmed(), &byte, 2))
                return false;
            data->append(char(byte));
            if (comma < 0)
                return true;
            start = comma + 1;
        }
    }

    bool parseValue(QStringView line, Key &section) {
        qsizetype pos = 0;
        QString name;
        // "@" stands for the value with an empty name.
        if (line.at(0) == u'@') {
            pos = 1;
        } else if (!parseQuoted(line, pos, &name)) {
            return false;
        }
        while (pos < line.size() && line.at(pos).isSpace())
            ++pos;
        if (pos >= line.size() || line.at(pos) != u'=')
            return false;
        ++pos;
        while (pos < line.size() && line.at(pos).isSpace())
            ++pos;
        const QStringView rest = line.mid(pos);
        // "name=-" removes the value, and does nothing when it is absent.
        if (rest == QLatin1String("-")) {
            section.removeValue(name);
            return true;
        }
        if (rest.startsWith(u'"')) {
            qsizetype p = 0;
            QString text;
            // Anything other than blanks after the closing quote fails.
            if (!parseQuoted(rest, p, &text) || !rest.mid(p).trimmed().isEmpty())
                return false;
            section.setValue(name, RegSz, utf16Data(text));
            return true;
        }
        if (rest.startsWith(QLatin1String("dword:"), Qt::CaseInsensitive)) {
            quint32 value = 0;
            if (!parseHexNumber(rest.mid(6).trimmed(), &value, 8))
                return false;
            section.setValue(name, RegDword, dwordData(value));
            return true;
        }
        if (rest.startsWith(QLatin1String("hex"), Qt::CaseInsensitive)) {
            int type = RegBinary;
            qsizetype p = 3;
            if (p < rest.size() && rest.at(p) == u'(') {
                const qsizetype close = rest.indexOf(u')', p);
                quint32 number = 0;
                // Types above 0x7FFFFFFF are refused so the number fits in int.
                if (close < 0 || !parseHexNumber(rest.mid(p + 1, close - p - 1), &number, 8) ||
                    number > 0x7FFFFFFF)
                    return false;
                type = int(number);
                p = close + 1;
            }
            if (p >= rest.size() || rest.at(p) != u':')
                return false;
            QByteArray data;
            if (!parseHexBytes(rest.mid(p + 1), &data))
                return false;
            section.setValue(name, type, data);
            return true;
        }
        return false;
    }

    struct Line {
        qsizetype start; // in m_bytes, or in m_text for a UTF-16 file
        qsizetype length;
    };

    Key &m_top;
    QByteArray m_bytes;
    QString m_text;
    bool m_utf16 = false;
    bool m_badText = false;
    QStringDecoder m_decoder{QStringConverter::Utf8, QStringConverter::Flag::Stateless};
    QList<Line> m_lines;
    qsizetype m_index = 0;
};

} // namespace

// Case-folds each character before mixing, taking a valid surrogate pair as one code point and an
// ASCII letter by adding 32, so names differing only in letter case hash alike. A lone surrogate
// is folded as itself.
size_t foldedHash(QStringView name) {
    quint64 h = 1469598103934665603ull; // FNV-1a
    const auto mix = [&h](char32_t c) {
        h ^= c;
        h *= 1099511628211ull;
    };
    const qsizetype size = name.size();
    for (qsizetype i = 0; i < size; ++i) {
        const char16_t u = name[i].unicode();
        if (u < 0x80) {
            mix(u >= u'A' && u <= u'Z' ? char32_t(u + 32) : char32_t(u));
        } else if (QChar::isHighSurrogate(u) && i + 1 < size && name[i + 1].isLowSurrogate()) {
            mix(QChar::toCaseFolded(QChar::surrogateToUcs4(u, name[i + 1].unicode())));
            ++i;
        } else {
            mix(QChar::toCaseFolded(char32_t(u)));
        }
    }
    // The table uses the low bits, which FNV mixes poorly: finish as MurmurHash3 does.
    h ^= h >> 33;
    h *= 0xff51afd7ed558ccdull;
    h ^= h >> 33;
    h *= 0xc4ceb9fe1a85ec53ull;
    h ^= h >> 33;
    return size_t(h);
}

// Paths are taken below kUserHive; nullptr when the hive or any part is missing. An empty path
// yields the hive itself.
const Key *findPath(const Key &top, const QStringList &path) {
    const Key *key = top.child(kUserHive);
    for (const QString &part : path) {
        if (!key)
            return nullptr;
        key = key->child(part);
    }
    return key;
}

// Creates the hive and every missing key along the path.
Key &ensurePath(Key &top, const QStringList &path) {
    Key *key = &top.ensureChild(kUserHive);
    for (const QString &part : path)
        key = &key->ensureChild(part);
    return *key;
}

Key *findPath(Key &top, const QStringList &path) {
    return const_cast<Key *>(findPath(std::as_const(top), path));
}

// Little-endian UTF-16 units followed by one zero unit: "ab" gives 61 00 62 00 00 00.
QByteArray utf16Data(const QString &text) {
    QByteArray data((text.size() + 1) * 2, '\0');
    char *out = data.data();
    for (qsizetype i = 0; i < text.size(); ++i)
        qToLittleEndian<quint16>(text.at(i).unicode(), out + 2 * i);
    return data;
}

// The text of REG_SZ / REG_EXPAND_SZ data, up to the first zero as the registry reads it.
QString textOfData(const QByteArray &data) {
    QString text;
    // An odd trailing byte is ignored.
    const qsizetype units = data.size() / 2;
    text.reserve(units);
    for (qsizetype i = 0; i < units; ++i) {
        const char16_t u = qFromLittleEndian<quint16>(data.constData() + 2 * i);
        if (u == 0)
            break;
        text.append(QChar(u));
    }
    return text;
}

// For example 0x12345678 is stored as 78 56 34 12.
QByteArray dwordData(quint32 value) {
    QByteArray data(4, '\0');
    qToLittleEndian<quint32>(value, data.data());
    return data;
}

bool hasLineBreakOrZero(const QString &text) {
    for (const QChar c : text)
        if (c == u'\r' || c == u'\n' || c == u'\0')
            return true;
    return false;
}

QString describe(const ParseError &error) {
    return error.line > 0 ? QCoreApplication::translate("Registry", "%1 行目: %2")
                                .arg(error.line)
                                .arg(error.reason)
                          : error.reason;
}

bool parse(const QByteArray &bytes, Key &top, ParseError *error) {
    // A fresh Parser for each call, so no line state carries over between files.
    return Parser(top).parse(bytes, error);
}

} // namespace velmora::regformat
