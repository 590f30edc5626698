/*
 * Supplies the path splitting, number parsing and extension lookups that the batch name rules are
 * built from, and decideName, which combines them. A path is cut into folder, trimmed base name
 * and extension. The enabled rules then rewrite those pieces in a fixed order, and the pieces are
 * joined back. A name that cp932NameText reads as CP932 is worked on as text and encoded back
 * afterwards.
 */
#include "tools/names/namerules.h"

#include "platform/codepage.h"
#include "platform/filename.h"

#include "tools/names/options.h"

namespace velmora {

QString trimBlanks(const QString &text) {
    qsizetype first = 0;
    qsizetype last = text.size();
    while (first < last && text.at(first).unicode() <= 32)
        ++first;
    while (last > first && text.at(last - 1).unicode() <= 32)
        --last;
    return text.mid(first, last - first);
}

QString fileNamePart(const QString &path) {
    // With no "/", lastIndexOf gives -1, so the whole path is the name and folderPart gives "".
    return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
}

QString folderPart(const QString &path) {
    return path.left(path.lastIndexOf(QLatin1Char('/')) + 1);
}

QString extensionPart(const QString &path) {
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    const qsizetype dot = path.lastIndexOf(QLatin1Char('.'));
    // A dot in a folder does not count: for "a.b/c" the slash is at 3 and the dot at 1, so there
    // is no extension. For ".bashrc" the whole name is the extension.
    return dot > slash ? path.mid(dot) : QString();
}

NameParts splitName(const QString &path) {
    NameParts parts;
    parts.folder = folderPart(path);
    parts.extension = extensionPart(path);
    const QString name = fileNamePart(path);
    // Trimmed after the extension is cut off, so " Sunset .jpg" gives base "Sunset" and extension
    // ".jpg".
    parts.baseName = trimBlanks(name.left(name.size() - parts.extension.size()));
    return parts;
}

std::optional<qint32> strToInt32(const QString &text) {
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n && text.at(i) == QLatin1Char(' '))
        ++i;
    bool negative = false;
    if (i < n && (text.at(i) == QLatin1Char('+') || text.at(i) == QLatin1Char('-'))) {
        negative = text.at(i) == QLatin1Char('-');
        ++i;
    }
    bool hex = false;
    // A prefix with no digits after it, such as "$" or "0x", fails at the length check below. So
    // do "", "+" and blanks alone.
    if (i < n && (text.at(i) == QLatin1Char('$') || text.at(i) == QLatin1Char('x') ||
                  text.at(i) == QLatin1Char('X'))) {
        hex = true;
        ++i;
    } else if (i + 1 < n && text.at(i) == QLatin1Char('0') &&
               (text.at(i + 1) == QLatin1Char('x') || text.at(i + 1) == QLatin1Char('X'))) {
        hex = true;
        i += 2;
    }
    if (i >= n)
        return std::nullopt;
    quint64 value = 0;
    for (; i < n; ++i) {
        const char16_t c = text.at(i).unicode();
        int digit;
        if (c >= u'0' && c <= u'9')
            digit = c - u'0';
        else if (hex && c >= u'a' && c <= u'f')
            digit = c - u'a' + 10;
        else if (hex && c >= u'A' && c <= u'F')
            digit = c - u'A' + 10;
        else
            return std::nullopt;
        value = value * (hex ? 16 : 10) + quint64(digit);
        // Checked after every digit, so the 64-bit accumulator stays below 0xFFFFFFFF * 16 + 15
        // and cannot overflow.
        if (value > 0xFFFFFFFFull)
            return std::nullopt;
    }
    if (hex) {
        const quint32 bits = quint32(value);
        // Hexadecimal keeps all 32 bits, and a sign negates them: "-$1" gives 0u - 1, which is
        // also -1.
        return negative ? qint32(0u - bits) : qint32(bits);
    }
    // The negative limit is one larger, so "-2147483648" converts.
    if (value > (negative ? 2147483648ull : 2147483647ull))
        return std::nullopt;
    // Negated in 64 bits, so the value 2147483648 does not overflow before it is narrowed.
    return negative ? qint32(-qint64(value)) : qint32(value);
}

bool RemoveParenthesizedNumber(QString &baseName) {
    if (baseName.isEmpty() || baseName.back() != QLatin1Char(')'))
        return false;
    // Scan leftwards from the character before ")"; the first character is never examined,
    // so a name that is only a bracketed number keeps it.
    for (qsizetype i = baseName.size() - 2; i >= 1; --i) {
        const QChar c = baseName.at(i);
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            continue;
        // Empty brackets count as well: "a()" reaches "(" at once and becomes "a".
        if (c == QLatin1Char('(')) {
            baseName = trimBlanks(baseName.left(i));
            return true;
        }
        // Any other character means the brackets do not hold only digits, and the name is left as
        // it is.
        return false;
    }
    return false;
}

bool RemoveHyphenNumber(QString &baseName) {
    const qsizetype hyphen = baseName.lastIndexOf(QLatin1Char('-'));
    // A hyphen at position 0, or no hyphen at all, leaves the name alone. Only the last hyphen is
    // tried.
    if (hyphen <= 0)
        return false;
    // strToInt32 also accepts blanks, a sign or a hex prefix, so "Sunset-x1F" loses "-x1F" too.
    const std::optional<qint32> value = strToInt32(baseName.mid(hyphen + 1));
    // -1 is the "did not convert" answer of the conversion this rule was made with.
    if (!value || *value == -1)
        return false;
    baseName = trimBlanks(baseName.left(hyphen));
    return true;
}

bool isListedExtension(const QStringList &list, const QString &extension) {
    if (extension.isEmpty())
        return false;
    for (const QString &item : list) {
        if (item.compare(extension, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

std::optional<QString> convertedExtension(const QStringList &map, const QString &extension) {
    for (const QString &item : map) {
        const qsizetype eq = item.indexOf(QLatin1Char('='));
        if (eq < 0)
            continue;
        if (item.left(eq).compare(extension, Qt::CaseInsensitive) == 0)
            return item.mid(eq + 1);
    }
    return std::nullopt;
}

namespace {

NameDecision decideNameText(const QString &path, const NameRuleSettings &settings) {
    NameDecision decision;
    NameParts parts = splitName(path);
    // Delete comes before every other rule and is tested on the original extension, before any
    // conversion.
    if ((settings.flags & FlagDeleteWithExtension) &&
        isListedExtension(settings.deleteExtension, parts.extension)) {
        decision.remove = true;
        return decision;
    }
    if (settings.flags & FlagConvertExtension) {
        if (const auto mapped = convertedExtension(settings.convertExtension, parts.extension))
            parts.extension = *mapped;
    }
    if (settings.flags & FlagRemoveParentheses) {
        // Repeated until it fails: "Sunset (1) (2)" loses "(2)", is trimmed, then loses "(1)".
        while (RemoveParenthesizedNumber(parts.baseName)) {
        }
    }
    // Applied once only, to the last hyphen.
    if (settings.flags & FlagRemoveHyphen)
        RemoveHyphenNumber(parts.baseName);
    QString name = parts.baseName + parts.extension;
    // Lowers the base name and the extension together, after all cuts and conversions.
    if (settings.flags & FlagForceLowerCase)
        name = name.toLower();
    decision.newPath = parts.folder + name;
    return decision;
}

} // namespace

NameDecision decideName(const QString &path, const NameRuleSettings &settings) {
    // A name kept in CP932 (from a Windows archive) is handled as the text it shows, and the
    // new name goes back to CP932, so the file keeps its encoding and no trail byte is taken
    // for a letter of its own.
    const QString name = fileNamePart(path);
    const std::optional<QString> text = cp932NameText(name);
    // A name that does not read as CP932 goes through the rules unchanged.
    if (!text)
        return decideNameText(path, settings);
    const QString folder = folderPart(path);
    NameDecision decision = decideNameText(folder + *text, settings);
    if (decision.remove)
        return decision;
    const QString newText = fileNamePart(decision.newPath);
    if (newText == *text) {
        decision.newPath = path; // unchanged: exactly the bytes it has
    } else if (const std::optional<QByteArray> bytes =
                   TextCodec(TextCodec::Cp932).encode(newText)) {
        decision.newPath = folder + decodeFileName(*bytes);
    } else {
        decision.newPath = folder + newText; // a mapped extension CP932 cannot hold
    }
    return decision;
}

} // namespace velmora
