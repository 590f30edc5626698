#include "platform/registry.h"

#include "platform/fileops.h"
#include "platform/textlines.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QMutexLocker>
#include <QSet>
#include <QStandardPaths>
#include <QStringDecoder>
#include <QtEndian>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace velmora {

RegistryError::RegistryError(const QString &message) : std::runtime_error(message.toStdString()) {}

QString RegistryError::message() const {
    return QString::fromStdString(what());
}

namespace {

// Registry value types, with the numbers the registry (and the hex(n) notation) uses.
constexpr int RegSz = 1;
constexpr int RegExpandSz = 2;
constexpr int RegBinary = 3;
constexpr int RegDword = 4;

const QString kHeader = QStringLiteral("Windows Registry Editor Version 5.00");
const QString kOldHeader = QStringLiteral("REGEDIT4");
const QString kUserHive = QStringLiteral("HKEY_CURRENT_USER");

// A value keeps the bytes the registry would hold: REG_SZ as UTF-16LE with its terminating
// zero, REG_DWORD as four little-endian bytes. So a type the program never writes (hex(2),
// hex(7), ...) survives a rewrite unchanged, and the data size is what the registry reports.
struct Value {
    QString name;
    int type = RegSz;
    QByteArray data;
    size_t nameHash = 0;  // of the case-folded name
    bool removed = false; // a removed value keeps its slot until the key compacts
};

// A hash of the name as QString::compare(..., Qt::CaseInsensitive) sees it: each code point
// case-folded, so names that compare equal hash equal.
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

struct Key {
    QString name;
    std::vector<Key> children; // kept in case-insensitive name order

    static bool sameName(const QString &a, const QString &b) {
        return QString::compare(a, b, Qt::CaseInsensitive) == 0;
    }

    std::vector<Key>::iterator lowerBound(const QString &childName) {
        return std::lower_bound(children.begin(), children.end(), childName,
                                [](const Key &k, const QString &n) {
                                    return QString::compare(k.name, n, Qt::CaseInsensitive) < 0;
                                });
    }

    const Key *child(const QString &childName) const {
        return const_cast<Key *>(this)->child(childName);
    }
    Key *child(const QString &childName) {
        const auto it = lowerBound(childName);
        return it != children.end() && sameName(it->name, childName) ? &*it : nullptr;
    }
    Key &ensureChild(const QString &childName) {
        auto it = lowerBound(childName);
        if (it != children.end() && sameName(it->name, childName))
            return *it;
        Key created;
        created.name = childName;
        return *children.insert(it, std::move(created));
    }
    bool removeChild(const QString &childName) {
        const auto it = lowerBound(childName);
        if (it == children.end() || !sameName(it->name, childName))
            return false;
        children.erase(it);
        return true;
    }

    // Values in their stored order. A store may hold hundreds of thousands of them, so each is
    // found through an open-addressing index over the folded name, never by walking the list.
    bool hasValues() const { return m_live > 0; }
    void reserveValues(qsizetype more) {
        m_values.reserve(m_values.size() + size_t(more));
        if ((m_used + more) * 2 > qsizetype(m_slots.size()))
            rehash(m_live + more);
    }
    template <typename Visit> void forEachValue(Visit visit) const {
        for (const Value &v : m_values)
            if (!v.removed)
                visit(v);
    }

    const Value *value(const QString &valueName) const {
        const qsizetype at = find(valueName, foldedHash(valueName));
        return at < 0 ? nullptr : &m_values[size_t(at)];
    }
    // Sets a value; an existing one keeps its place and the spelling of its name.
    // Returns false when it already held exactly this.
    bool setValue(const QString &valueName, int type, const QByteArray &data) {
        const size_t hash = foldedHash(valueName);
        if (const qsizetype at = find(valueName, hash); at >= 0) {
            Value &v = m_values[size_t(at)];
            if (v.type == type && v.data == data)
                return false;
            v.type = type;
            v.data = data;
            return true;
        }
        if ((m_used + 1) * 2 > qsizetype(m_slots.size()))
            rehash((m_live + 1) * 2);
        m_values.push_back(Value{valueName, type, data, hash, false});
        place(hash, qint32(m_values.size()));
        ++m_used;
        ++m_live;
        return true;
    }
    bool removeValue(const QString &valueName) {
        const size_t hash = foldedHash(valueName);
        const qsizetype slot = findSlot(valueName, hash);
        if (slot < 0)
            return false;
        Value &v = m_values[size_t(m_slots[size_t(slot)].entry - 1)];
        v.removed = true;
        v.data.clear();
        m_slots[size_t(slot)].entry = kTombstone;
        --m_live;
        // Compacting once half the values are dead keeps any run of removals linear.
        if (m_values.size() > 16 && qsizetype(m_values.size()) > 2 * m_live)
            compact();
        return true;
    }

private:
    static constexpr qint32 kEmpty = 0;      // slots hold the value's position + 1
    static constexpr qint32 kTombstone = -1; // a removed value's slot, skipped by lookups

    qsizetype findSlot(QStringView valueName, size_t hash) const {
        if (m_slots.empty())
            return -1;
        const size_t mask = m_slots.size() - 1;
        // The slot's copy of the hash settles most probes without touching the value itself.
        for (size_t i = hash & mask;; i = (i + 1) & mask) {
            const Slot &s = m_slots[i];
            if (s.entry == kEmpty)
                return -1;
            if (s.entry > 0 && s.hash == quint32(hash) &&
                QtPrivate::compareStrings(m_values[size_t(s.entry - 1)].name, valueName,
                                          Qt::CaseInsensitive) == 0)
                return qsizetype(i);
        }
    }
    qsizetype find(QStringView valueName, size_t hash) const {
        const qsizetype slot = findSlot(valueName, hash);
        return slot < 0 ? -1 : qsizetype(m_slots[size_t(slot)].entry - 1);
    }
    void place(size_t hash, qint32 entry) {
        const size_t mask = m_slots.size() - 1;
        size_t i = hash & mask;
        while (m_slots[i].entry != kEmpty)
            i = (i + 1) & mask;
        m_slots[i] = Slot{entry, quint32(hash)};
    }
    // A fresh table without tombstones, with room for `capacity` values at most half full.
    void rehash(qsizetype capacity) {
        size_t size = 16;
        while (size < size_t(std::max(capacity, m_live) + 1) * 2)
            size *= 2;
        m_slots.assign(size, Slot{});
        m_used = 0;
        for (size_t i = 0; i < m_values.size(); ++i) {
            if (!m_values[i].removed) {
                place(m_values[i].nameHash, qint32(i + 1));
                ++m_used;
            }
        }
    }
    void compact() {
        std::erase_if(m_values, [](const Value &v) { return v.removed; });
        rehash(m_live);
    }

    struct Slot {
        qint32 entry = kEmpty;
        quint32 hash = 0; // low half of the value's name hash
    };
    std::vector<Value> m_values;
    std::vector<Slot> m_slots; // open addressing, linear probing; size a power of two
    qsizetype m_used = 0;      // slots not empty (live values and tombstones)
    qsizetype m_live = 0;
};

const Key *findPath(const Key &top, const QStringList &path) {
    const Key *key = top.child(kUserHive);
    for (const QString &part : path) {
        if (!key)
            return nullptr;
        key = key->child(part);
    }
    return key;
}

Key &ensurePath(Key &top, const QStringList &path) {
    Key *key = &top.ensureChild(kUserHive);
    for (const QString &part : path)
        key = &key->ensureChild(part);
    return *key;
}

// ---- value data --------------------------------------------------------------------------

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

// ---- the text form -----------------------------------------------------------------------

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
        if (column + item.size() > 78 && i > 0) {
            line.append(QStringLiteral("\\\r\n  "));
            column = 2;
        }
        line.append(item);
        column += item.size();
    }
}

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
        const QString text = textOfData(v.data);
        // Text with line breaks, a zero inside or broken surrogates would not survive the
        // quoted form; it is kept byte for byte in the hex(1) form instead.
        if ((text.size() + 1) * 2 == v.data.size() && !hasLineBreakOrZero(text) &&
            isWellFormedUtf16(text)) {
            line.append(u'"' + escaped(text) + u'"');
            return line;
        }
    }
    line.append(v.type == RegBinary ? QStringLiteral("hex:")
                                    : QStringLiteral("hex(%1):").arg(v.type, 0, 16));
    appendHex(line, v.data);
    return line;
}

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

QByteArray serialize(const Key &top) {
    QString out = kHeader + QStringLiteral("\r\n\r\n");
    for (const Key &hive : top.children)
        appendKey(out, hive, hive.name, true);
    return out.toUtf8();
}

struct ParseError {
    int line = 0; // from 1; 0 for the file as a whole
    QString reason;
};

class Parser {
public:
    explicit Parser(Key &top) : m_top(top) {}

    bool parse(const QByteArray &bytes, ParseError *error) {
        const QString notText =
            QCoreApplication::translate("Registry", "UTF-8 のテキストではありません");
        if (!split(bytes))
            return fail(error, 0, notText);
        bool seenHeader = false;
        bool anyContent = false;
        Key *section = nullptr;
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
                QString path = line.mid(1, line.size() - 2).toString();
                const bool remove = path.startsWith(u'-');
                if (remove)
                    path.remove(0, 1);
                const QStringList parts = path.split(u'\\');
                if (parts.contains(QString()))
                    return fail(error, m_index + 1,
                                QCoreApplication::translate("Registry", "キーの名前が空です"));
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
        const qsizetype skip = m_bytes.startsWith("\xEF\xBB\xBF") ? 3 : 0;
        splitLines(QByteArrayView(m_bytes).sliced(skip), skip);
        return true;
    }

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
        bool ascii = true;
        for (const char c : bytes) {
            if (uchar(c) >= 0x80) {
                ascii = false;
                break;
            }
        }
        if (ascii)
            return QString::fromLatin1(bytes);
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
                return m_utf16 ? m_text.at(k).unicode() : char16_t(uchar(m_bytes.at(k)));
            };
            while (p < end && (at(p) == u' ' || at(p) == u'\t'))
                ++p;
            if (p == end)
                continue;
            if (at(p) == u'[')
                break;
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
        if (part.isEmpty())
            return true;
        data->reserve((part.size() + 1) / 3);
        qsizetype start = 0;
        for (;;) {
            qsizetype comma = part.indexOf(u',', start);
            const QStringView item = part.mid(start, (comma < 0 ? part.size() : comma) - start);
            quint32 byte = 0;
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
        if (rest == QLatin1String("-")) {
            section.removeValue(name);
            return true;
        }
        if (rest.startsWith(u'"')) {
            qsizetype p = 0;
            QString text;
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

// ---- the file ----------------------------------------------------------------------------

// What identifies one version of the store file: an atomic replace gives a new inode, an
// edit in place a new change time.
struct FileStamp {
    bool exists = false;
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    timespec mtime{};
    timespec ctime{};

    bool operator==(const FileStamp &o) const {
        return exists == o.exists && device == o.device && inode == o.inode && size == o.size &&
               mtime.tv_sec == o.mtime.tv_sec && mtime.tv_nsec == o.mtime.tv_nsec &&
               ctime.tv_sec == o.ctime.tv_sec && ctime.tv_nsec == o.ctime.tv_nsec;
    }
};

FileStamp stampOf(const QString &file) {
    FileStamp stamp;
    struct stat st {};
    if (::stat(QFile::encodeName(file).constData(), &st) != 0)
        return stamp;
    stamp.exists = true;
    stamp.device = st.st_dev;
    stamp.inode = st.st_ino;
    stamp.size = st.st_size;
    stamp.mtime = st.st_mtim;
    stamp.ctime = st.st_ctim;
    return stamp;
}

// Parsed store files shared by every Registry object of the process, so that a start-up
// reading thirty values parses the file once.
struct CacheEntry {
    FileStamp stamp;
    std::shared_ptr<const Key> top;
};

QMutex &cacheMutex() {
    static QMutex mutex;
    return mutex;
}

QHash<QString, CacheEntry> &cache() {
    static QHash<QString, CacheEntry> entries;
    return entries;
}

QMutex &reportMutex() {
    static QMutex mutex;
    return mutex;
}

QString &pendingReport() {
    static QString report;
    return report;
}

void addReport(const QString &message) {
    QMutexLocker locker(&reportMutex());
    QString &report = pendingReport();
    if (!report.isEmpty())
        report.append(u'\n');
    report.append(message);
}

QString native(const QString &path) {
    return QDir::toNativeSeparators(path);
}

// An exclusive lock on "<store>.lock", held while one change is read, applied and written.
// flock() locks belong to the open file, so two Registry objects of one process exclude each
// other as well as two processes do.
class FileLock {
public:
    explicit FileLock(const QString &storeFile) {
        const QByteArray path = QFile::encodeName(storeFile + QStringLiteral(".lock"));
        m_fd = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (m_fd < 0) {
            const int error = errno;
            throw RegistryError(
                QCoreApplication::translate("Registry", "設定ファイルをロックできません: %1: %2")
                    .arg(native(QFile::decodeName(path)),
                         QString::fromLocal8Bit(std::strerror(error))));
        }
        int rc;
        do {
            rc = ::flock(m_fd, LOCK_EX);
        } while (rc != 0 && errno == EINTR);
        if (rc != 0) {
            const int error = errno;
            ::close(m_fd);
            throw RegistryError(
                QCoreApplication::translate("Registry", "設定ファイルをロックできません: %1: %2")
                    .arg(native(QFile::decodeName(path)),
                         QString::fromLocal8Bit(std::strerror(error))));
        }
    }
    ~FileLock() {
        ::flock(m_fd, LOCK_UN);
        ::close(m_fd);
    }
    FileLock(const FileLock &) = delete;
    FileLock &operator=(const FileLock &) = delete;

private:
    int m_fd = -1;
};

enum class ReadStatus { Ok, Missing, Failed };

// Reads the whole store file through the file operations (so a test can make it unreadable
// whoever runs it). A failure keeps the system's errno in *error.
ReadStatus readWholeFile(FileOps &ops, const QString &file, QByteArray *bytes, int *error) {
    Result<QByteArray> read = ops.readAll(file);
    const int reason = read.errorCode();
    *bytes = std::move(read).valueOr(QByteArray());
    if (reason == ENOENT || reason == ENOTDIR)
        return ReadStatus::Missing;
    if (reason != 0) {
        *error = reason;
        return ReadStatus::Failed;
    }
    return ReadStatus::Ok;
}

QSet<QString> &unreadableReported() {
    static QSet<QString> files;
    return files;
}

// A store file that exists but cannot be read is reported once, until it reads again.
void noteUnreadable(const QString &file, int error) {
    {
        QMutexLocker locker(&reportMutex());
        if (unreadableReported().contains(file))
            return;
        unreadableReported().insert(file);
    }
    addReport(QCoreApplication::translate(
                  "Registry", "設定ファイル「%1」を読み取れません（%2）。設定は初期値で続けますが、"
                              "このファイルには書き込みません。")
                  .arg(native(file), FileOps::errorText(error)));
}

void noteReadable(const QString &file) {
    QMutexLocker locker(&reportMutex());
    unreadableReported().remove(file);
}

// Moves a store file that does not parse out of the way, under a name no earlier copy has,
// and leaves the message for takeDamageReport(). Called with the lock held.
bool moveAside(const QString &file, const ParseError &error) {
    const QString base = file + QStringLiteral(".damaged-") +
                         QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString target = base;
    bool moved = false;
    for (int n = 2; n < 1000 && !moved; ++n) {
        // QFile::rename never replaces an existing file.
        if (!QFileInfo::exists(target) && QFile::rename(file, target)) {
            moved = true;
            break;
        }
        target = base + u'-' + QString::number(n);
    }
    if (!moved)
        return false;
    QString where = error.line > 0 ? QCoreApplication::translate("Registry", "%1 行目: %2")
                                         .arg(error.line)
                                         .arg(error.reason)
                                   : error.reason;
    addReport(QCoreApplication::translate(
                  "Registry",
                  "設定ファイル「%1」を読み取れませんでした（%2）。元のファイルは「%3」として残し、"
                  "設定は初期値で続けます。")
                  .arg(native(file), where, native(target)));
    return true;
}

void publish(const QString &file, const FileStamp &stamp, std::shared_ptr<const Key> top) {
    QMutexLocker locker(&cacheMutex());
    cache().insert(file, CacheEntry{stamp, std::move(top)});
}

// The current contents for reading. Never creates anything; a damaged file is moved aside.
std::shared_ptr<const Key> loadForReading(const QString &file, FileOps &ops) {
    const FileStamp stamp = stampOf(file);
    {
        QMutexLocker locker(&cacheMutex());
        const auto it = cache().constFind(file);
        if (it != cache().cend() && it->stamp == stamp)
            return it->top;
    }
    auto top = std::make_shared<Key>();
    if (!stamp.exists) {
        publish(file, stamp, top);
        return top;
    }
    QByteArray bytes;
    int readError = 0;
    const ReadStatus status = readWholeFile(ops, file, &bytes, &readError);
    if (status == ReadStatus::Failed)
        noteUnreadable(file, readError);
    else
        noteReadable(file);
    ParseError error;
    if (status == ReadStatus::Ok && !Parser(*top).parse(bytes, &error)) {
        *top = Key();
        try {
            // Look again under the lock: another instance may have replaced it meanwhile.
            FileLock lock(file);
            bytes.clear();
            if (readWholeFile(ops, file, &bytes, &readError) == ReadStatus::Ok &&
                !Parser(*top).parse(bytes, &error)) {
                *top = Key();
                if (!moveAside(file, error))
                    addReport(QCoreApplication::translate(
                                  "Registry", "設定ファイル「%1」を読み取れませんでした。")
                                  .arg(native(file)));
            }
        } catch (const RegistryError &lockFailure) {
            // Without the lock the file is only read around; writes will report the problem.
            *top = Key();
            addReport(lockFailure.message());
        }
        publish(file, stampOf(file), top);
        return top;
    }
    // An unreadable file reads as empty, reported above; writes refuse to touch it (see modify()).
    publish(file, stamp, top);
    return top;
}

QString defaultStorePath() {
    QString base = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (base.isEmpty() || !QDir::isAbsolutePath(base))
        base = QDir::homePath() + QStringLiteral("/.config");
    return base + QStringLiteral("/velmora/registry.reg");
}

bool isValidName(const QString &name) {
    return !hasLineBreakOrZero(name);
}

} // namespace

struct Registry::Impl {
    QString file;
    FileOps *ops = &FileOps::system();
    QStringList current; // path of the open key below HKEY_CURRENT_USER, as given
    QString currentText;

    std::shared_ptr<const Key> load() const { return loadForReading(file, *ops); }

    // The open key's path resolved with a key argument; false when malformed.
    bool resolve(const QString &key, QStringList *out) const {
        QString k = key;
        const bool absolute = k.startsWith(u'\\');
        if (absolute)
            k.remove(0, 1);
        if (k.endsWith(u'\\'))
            k.chop(1);
        *out = absolute ? QStringList() : current;
        if (k.isEmpty())
            return true;
        const QStringList parts = k.split(u'\\');
        if (parts.contains(QString()))
            return false;
        out->append(parts);
        return true;
    }

    const Value *findValue(const Key &top, const QString &name) const {
        const Key *key = findPath(top, current);
        return key ? key->value(name) : nullptr;
    }

    // Reads the file under the lock, applies one change and writes the result atomically.
    // change returns false when it changed nothing; then the file is left alone.
    template <typename Change> bool modify(Change change) {
        const QString dir = QFileInfo(file).absolutePath();
        if (!QDir().mkpath(dir))
            throw RegistryError(
                QCoreApplication::translate("Registry", "設定ファイルのフォルダを作れません: %1")
                    .arg(native(dir)));
        FileLock lock(file);
        auto top = std::make_shared<Key>();
        QByteArray bytes;
        int readError = 0;
        const ReadStatus status = readWholeFile(*ops, file, &bytes, &readError);
        // What is in a file that cannot be read must not be replaced by a store holding only
        // this change.
        if (status == ReadStatus::Failed)
            throw RegistryError(
                QCoreApplication::translate(
                    "Registry",
                    "設定ファイル「%1」を読み取れないため、書き込みませんでした（%2）。")
                    .arg(native(file), FileOps::errorText(readError)));
        ParseError error;
        if (status == ReadStatus::Ok && !Parser(*top).parse(bytes, &error)) {
            *top = Key();
            if (!moveAside(file, error))
                throw RegistryError(
                    QCoreApplication::translate(
                        "Registry", "設定ファイル「%1」を読み取れず、別名で残すこともできません。")
                        .arg(native(file)));
        }
        const bool changed = change(*top);
        if (changed) {
            if (const Result<void> written = writeFileAtomically(file, serialize(*top)); !written)
                throw RegistryError(
                    QCoreApplication::translate("Registry", "設定ファイルに書き込めません: %1")
                        .arg(written.error()));
        }
        publish(file, stampOf(file), std::move(top));
        return changed;
    }

    void writeValue(const QString &name, int type, const QByteArray &data) {
        if (!isValidName(name))
            throw RegistryError(
                QCoreApplication::translate("Registry", "'%1' のデータを設定できません").arg(name));
        // Nothing to do when the file already holds exactly this.
        const std::shared_ptr<const Key> top = load();
        if (const Value *v = findValue(*top, name); v && v->type == type && v->data == data)
            return;
        const QStringList path = current;
        modify([&](Key &root) { return ensurePath(root, path).setValue(name, type, data); });
    }

    const Value &readValue(const QString &name, std::shared_ptr<const Key> *hold) const {
        *hold = load();
        const Value *v = findValue(**hold, name);
        if (!v)
            throw RegistryError(
                QCoreApplication::translate("Registry", "'%1' のデータを取得できません").arg(name));
        return *v;
    }
};

Registry::Registry() : Registry(defaultStoreFile()) {}

Registry::Registry(const QString &storeFile) : d(std::make_unique<Impl>()) {
    d->file = QFileInfo(storeFile).absoluteFilePath();
}

Registry::Registry(const QString &storeFile, FileOps &ops) : Registry(storeFile) {
    d->ops = &ops;
}

Registry::~Registry() = default;

QString Registry::defaultStoreFile() {
    return defaultStorePath();
}

bool Registry::openKey(const QString &key, bool canCreate) {
    QStringList path;
    if (!d->resolve(key, &path))
        return false;
    const std::shared_ptr<const Key> top = d->load();
    if (!findPath(*top, path)) {
        if (!canCreate)
            return false;
        for (const QString &part : path)
            if (!isValidName(part))
                return false;
        d->modify([&](Key &root) {
            const bool existed = findPath(root, path) != nullptr;
            ensurePath(root, path);
            return !existed;
        });
    }
    d->current = path;
    d->currentText = path.isEmpty() ? QString() : u'\\' + path.join(u'\\');
    return true;
}

void Registry::closeKey() {
    d->current.clear();
    d->currentText.clear();
}

QString Registry::currentPath() const {
    return d->currentText;
}

bool Registry::keyExists(const QString &key) const {
    QStringList path;
    if (!d->resolve(key, &path))
        return false;
    return findPath(*d->load(), path) != nullptr;
}

bool Registry::valueExists(const QString &name) const {
    return d->findValue(*d->load(), name) != nullptr;
}

QStringList Registry::getKeyNames() const {
    const std::shared_ptr<const Key> top = d->load();
    QStringList names;
    if (const Key *key = findPath(*top, d->current))
        for (const Key &child : key->children)
            names.append(child.name);
    return names;
}

QStringList Registry::getValueNames() const {
    const std::shared_ptr<const Key> top = d->load();
    QStringList names;
    if (const Key *key = findPath(*top, d->current))
        key->forEachValue([&](const Value &v) { names.append(v.name); });
    return names;
}

bool Registry::deleteKey(const QString &key) {
    QStringList path;
    if (!d->resolve(key, &path) || path.isEmpty())
        return false;
    if (!findPath(*d->load(), path))
        return false;
    return d->modify([&](Key &root) {
        Key *parent = root.child(kUserHive);
        for (qsizetype i = 0; parent && i + 1 < path.size(); ++i)
            parent = parent->child(path.at(i));
        return parent && parent->removeChild(path.last());
    });
}

bool Registry::deleteValue(const QString &name) {
    if (!valueExists(name))
        return false;
    const QStringList path = d->current;
    return d->modify([&](Key &root) {
        Key *key = root.child(kUserHive);
        for (const QString &part : path)
            key = key ? key->child(part) : nullptr;
        return key && key->removeValue(name);
    });
}

int Registry::readInteger(const QString &name) const {
    std::shared_ptr<const Key> hold;
    const Value &v = d->readValue(name, &hold);
    if (v.type != RegDword || v.data.size() != 4)
        throw RegistryError(
            QCoreApplication::translate("Registry", "'%1' のデータ型が不正です").arg(name));
    return static_cast<qint32>(qFromLittleEndian<quint32>(v.data.constData()));
}

bool Registry::readBool(const QString &name) const {
    return readInteger(name) != 0;
}

QString Registry::readString(const QString &name) const {
    std::shared_ptr<const Key> hold;
    const Value &v = d->readValue(name, &hold);
    if (v.type != RegSz && v.type != RegExpandSz)
        throw RegistryError(
            QCoreApplication::translate("Registry", "'%1' のデータ型が不正です").arg(name));
    return textOfData(v.data);
}

QByteArray Registry::readBinary(const QString &name) const {
    std::shared_ptr<const Key> hold;
    const Value &v = d->readValue(name, &hold);
    // Types the program has no reader for count as binary data, as with the registry class.
    if (v.type == RegSz || v.type == RegExpandSz || v.type == RegDword)
        throw RegistryError(
            QCoreApplication::translate("Registry", "'%1' のデータ型が不正です").arg(name));
    return v.data;
}

int Registry::getDataSize(const QString &name) const {
    const std::shared_ptr<const Key> top = d->load();
    const Value *v = d->findValue(*top, name);
    return v ? int(v->data.size()) : -1;
}

void Registry::writeInteger(const QString &name, int value) {
    d->writeValue(name, RegDword, dwordData(static_cast<quint32>(value)));
}

void Registry::writeBool(const QString &name, bool value) {
    writeInteger(name, value ? 1 : 0);
}

void Registry::writeString(const QString &name, const QString &value) {
    d->writeValue(name, RegSz, utf16Data(value));
}

void Registry::writeBinary(const QString &name, const QByteArray &value) {
    d->writeValue(name, RegBinary, value);
}

QString Registry::takeDamageReport() {
    QMutexLocker locker(&reportMutex());
    QString report;
    report.swap(pendingReport());
    return report;
}

std::optional<QByteArray> Registry::normalizeStoreText(const QByteArray &data, QString *error) {
    Key top;
    ParseError parseError;
    if (!Parser(top).parse(data, &parseError)) {
        if (error)
            *error = parseError.line > 0 ? QCoreApplication::translate("Registry", "%1 行目: %2")
                                               .arg(parseError.line)
                                               .arg(parseError.reason)
                                         : parseError.reason;
        return std::nullopt;
    }
    return serialize(top);
}

} // namespace velmora
