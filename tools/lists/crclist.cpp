#include "tools/lists/crclist.h"

#include "platform/filename.h"
#include "platform/textlines.h"

#include <QCoreApplication>
#include <QtGlobal>

#include <algorithm>
#include <limits>
#include <optional>

namespace velmora {

namespace {

constexpr int kMinNameWidth = 8;
constexpr int kSizeWidth = 10;
constexpr int kPictureWidth = 11;
const QByteArray kSeparatorStart("--------");

QByteArray spaces(qsizetype n) {
    return n > 0 ? QByteArray(n, ' ') : QByteArray();
}
QByteArray dashes(qsizetype n) {
    return n > 0 ? QByteArray(n, '-') : QByteArray();
}

QByteArray padLeft(const QByteArray &text, qsizetype width) {
    return spaces(width - text.size()) + text;
}

// Encodes the texts of a list one by one, remembering the first that cannot be written.
class Encoder {
public:
    explicit Encoder(const TextCodec &codec) : m_codec(codec) {}
    QByteArray operator()(const QString &text) {
        if (const std::optional<QByteArray> bytes = m_codec.encode(text))
            return *bytes;
        if (m_error.isEmpty())
            m_error = TextCodec::unencodableMessage(text);
        return QByteArray();
    }
    const QString &error() const { return m_error; }

private:
    const TextCodec &m_codec;
    QString m_error;
};

Result<QByteArray> finish(const QList<QByteArray> &lines, const Encoder &encoder) {
    if (!encoder.error().isEmpty())
        return Failure(encoder.error());
    QByteArray data;
    for (const QByteArray &line : lines) {
        data += line;
        data += "\r\n";
    }
    return data;
}

// Spaces and control characters at both ends go, as when a field is read.
QByteArray trimmed(const QByteArray &bytes) {
    qsizetype begin = 0, end = bytes.size();
    while (begin < end && static_cast<unsigned char>(bytes.at(begin)) <= 0x20)
        ++begin;
    while (end > begin && static_cast<unsigned char>(bytes.at(end - 1)) <= 0x20)
        --end;
    return bytes.mid(begin, end - begin);
}

// A text holding a line break would split its line in two: a CSV line would be read as two
// faulty lines, and a comment or a description that held "--------" after a break would end
// a CRC list's records early. Such a text is refused like one the code page cannot hold. The
// message shows the breaks as "\r" and "\n" so that it stays on one line.
bool hasLineBreak(const QString &text) {
    return text.contains(QLatin1Char('\r')) || text.contains(QLatin1Char('\n'));
}

Failure lineBreakFailure(const QString &fault, const QString &text) {
    QString shown = displayFileName(text);
    shown.replace(QLatin1Char('\r'), QLatin1String("\\r"));
    shown.replace(QLatin1Char('\n'), QLatin1String("\\n"));
    return Failure(faultText(fault) + shown);
}

Result<void> checkNoLineBreaks(const QList<ListRow> &rows, const QStringList &otherTexts = {}) {
    for (const ListRow &row : rows) {
        if (hasLineBreak(row.name))
            return lineBreakFailure(kLineBreakInName, row.name);
        for (const QString *text : {&row.size, &row.pictureSize, &row.crc, &row.comment})
            if (hasLineBreak(*text))
                return lineBreakFailure(kLineBreakInText, *text);
    }
    for (const QString &text : otherTexts)
        if (hasLineBreak(text))
            return lineBreakFailure(kLineBreakInText, text);
    return {};
}

// The list's folder and a name's own bytes, for a CP932 list's name that is not ASCII.
QString bytePathOf(const QString &folder, const QByteArray &name, const TextCodec &codec) {
    if (codec.codePage() != TextCodec::Cp932)
        return {};
    for (const char c : name)
        if (static_cast<unsigned char>(c) >= 0x80)
            return folder + decodeFileName(name);
    return {};
}

qint64 sizeOf(const ListRow &row) {
    return row.size.toLongLong();
}

} // namespace

QString FormatThousands(qint64 value, int width) {
    // The magnitude as unsigned, so that the most negative value has its digits too.
    quint64 magnitude = value < 0 ? quint64(0) - quint64(value) : quint64(value);
    QString digits = QString::number(magnitude);
    for (qsizetype pos = digits.size() - 3; pos > 0; pos -= 3)
        digits.insert(pos, QLatin1Char(','));
    if (value < 0)
        digits.prepend(QLatin1Char('-'));
    if (width > 0 && digits.size() < width)
        digits.prepend(QString(width - digits.size(), QLatin1Char(' ')));
    return digits;
}

QString lineReport(int lineNumber, const QString &text) {
    // The fault texts are the list's own (kInvalidCsvData and the like), shown in the windows'
    // language; velmora-cli, which installs no translation, reports them as they are.
    return QCoreApplication::translate("CrcList", "%1 行目: %2")
        .arg(QString::number(lineNumber), faultText(text));
}

QString faultText(const QString &fault) {
    return QCoreApplication::translate("CrcList", fault.toUtf8().constData());
}

QString listFolder(const QString &listFile) {
    const qsizetype slash = listFile.lastIndexOf(QLatin1Char('/'));
    return slash < 0 ? QString() : listFile.left(slash + 1);
}

QString applyListExtension(const QString &path, int fileType) {
    QString wanted;
    if (fileType == 0)
        wanted = QStringLiteral(".csv");
    else if (fileType == 1)
        wanted = QStringLiteral(".crc");
    else
        return path;
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    const qsizetype dot = path.lastIndexOf(QLatin1Char('.'));
    const QString extension = dot > slash ? path.mid(dot) : QString();
    if (extension.compare(wanted, Qt::CaseInsensitive) == 0)
        return path;
    return path + wanted;
}

Result<QByteArray> writeCsvList(const QList<ListRow> &rows, const TextCodec &codec) {
    if (const Result<void> oneLine = checkNoLineBreaks(rows); !oneLine)
        return oneLine.failure();
    Encoder encode(codec);
    QList<QByteArray> lines;
    lines.reserve(rows.size());
    for (const ListRow &row : rows)
        lines << encode(row.name) + ',' + encode(row.size) + ',' + encode(row.crc) + ',' +
                     encode(row.comment);
    return finish(lines, encode);
}

Result<QByteArray> writeCrcList(const QList<ListRow> &rows, const CrcListInfo &info,
                                const TextCodec &codec) {
    if (const Result<void> oneLine = checkNoLineBreaks(
            rows, {info.description, info.generator, info.generatedAt, info.homePage});
        !oneLine)
        return oneLine.failure();
    Encoder encode(codec);
    QList<QByteArray> names, sizes, pictures;
    qsizetype nameWidth = kMinNameWidth;
    // A size of 1,000,000,000 or more, or a picture of 10000 pixels, does not fit its column.
    // Such a column is widened for the whole list (separator included), because a reader takes
    // the widths from the separator line: pushing one line's fields to the right instead would
    // make that line unreadable.
    qsizetype sizeWidth = kSizeWidth, pictureWidth = kPictureWidth;
    qint64 total = 0;
    for (const ListRow &row : rows) {
        names << encode(row.name);
        sizes << encode(FormatThousands(sizeOf(row), 0));
        pictures << encode(row.pictureSize);
        nameWidth = std::max(nameWidth, names.last().size());
        sizeWidth = std::max(sizeWidth, sizes.last().size());
        pictureWidth = std::max(pictureWidth, pictures.last().size());
        total += sizeOf(row);
    }

    QList<QByteArray> lines;
    if (!info.description.isEmpty())
        lines << "Generated for: " + encode(info.description);
    lines << "Generated by: " + encode(info.generator);
    lines << "Generated at: " + encode(info.generatedAt);
    lines << "Find it at: " + encode(info.homePage);
    lines << QByteArray();
    lines << "Filename" + spaces(nameWidth - kMinNameWidth) + spaces(sizeWidth - kSizeWidth) +
                 "   Filesize" + spaces(pictureWidth - kPictureWidth) +
                 "      W x H      CRC-32   Description";
    const QByteArray separator =
        dashes(nameWidth) + "  " + dashes(sizeWidth) + "  " + dashes(pictureWidth) + "  --------  ";
    lines << separator;
    for (qsizetype i = 0; i < rows.size(); ++i) {
        const ListRow &row = rows.at(i);
        lines << names.at(i) + spaces(nameWidth - names.at(i).size()) + "  " +
                     padLeft(sizes.at(i), sizeWidth) + "  " +
                     padLeft(pictures.at(i), pictureWidth) + "  " + encode(row.crc) + "  " +
                     encode(row.comment);
    }
    lines << separator;
    lines << QByteArray();
    lines << "Count of files: " + QByteArray::number(rows.size());
    lines << "Total of sizes: " + encode(FormatThousands(total, 0));
    return finish(lines, encode);
}

bool parseCrcField(const QString &text, quint32 *value) {
    if (text.isEmpty() || text.size() > 8)
        return false;
    quint32 v = 0;
    for (const QChar c : text) {
        const int digit =
            (c >= QLatin1Char('0') && c <= QLatin1Char('9'))   ? c.unicode() - '0'
            : (c >= QLatin1Char('a') && c <= QLatin1Char('f')) ? c.unicode() - 'a' + 10
            : (c >= QLatin1Char('A') && c <= QLatin1Char('F')) ? c.unicode() - 'A' + 10
                                                               : -1;
        if (digit < 0)
            return false;
        v = (v << 4) | quint32(digit);
    }
    *value = v;
    return true;
}

bool parseSizeField(const QString &text, qint64 *value) {
    qsizetype i = 0;
    while (i < text.size() && text.at(i) == QLatin1Char(' '))
        ++i;
    bool negative = false;
    if (i < text.size() && (text.at(i) == QLatin1Char('-') || text.at(i) == QLatin1Char('+'))) {
        negative = text.at(i) == QLatin1Char('-');
        ++i;
    }
    if (i == text.size())
        return false;
    // Accumulate as a negative number so that the most negative value fits too.
    qint64 v = 0;
    const qint64 lowest = std::numeric_limits<qint64>::min();
    for (; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
        const int digit = c.unicode() - '0';
        if (v < (lowest + digit) / 10)
            return false;
        v = v * 10 - digit;
    }
    if (!negative) {
        if (v == lowest)
            return false;
        v = -v;
    }
    if (v == -1)
        return false;
    *value = v;
    return true;
}

ParsedList readCsvList(const QByteArray &data, const QString &listFile, const TextCodec &codec) {
    ParsedList result;
    const QString folder = listFolder(listFile);
    const QList<QByteArray> lines = splitLines(data);
    for (qsizetype n = 0; n < lines.size(); ++n) {
        const QByteArray &line = lines.at(n);
        ListLine entry;
        entry.number = int(n + 1);
        // A comma is one byte in both code pages and never the second byte of a character.
        QList<qsizetype> commas;
        for (qsizetype pos = line.indexOf(','); pos >= 0; pos = line.indexOf(',', pos + 1))
            commas << pos;
        if (commas.size() < 3) {
            entry.fault = kInvalidCsvData;
            result.lines << entry;
            continue;
        }
        // Names are written as they are, commas included. When the first three commas do not
        // give a size and a CRC, the name is the shortest run of fields followed by a valid
        // size and a valid CRC, each ended by a comma; a line that fits nowhere is judged on
        // its first split, so that its fault reads as before.
        const auto sizeAndCrcAt = [&](qsizetype k) {
            const auto size = codec.decode(line.mid(commas[k] + 1, commas[k + 1] - commas[k] - 1));
            const auto crc =
                codec.decode(line.mid(commas[k + 1] + 1, commas[k + 2] - commas[k + 1] - 1));
            quint32 crcValue = 0;
            qint64 sizeValue = 0;
            return size && crc && parseSizeField(*size, &sizeValue) &&
                   parseCrcField(*crc, &crcValue);
        };
        qsizetype first = 0;
        if (!sizeAndCrcAt(0)) {
            for (qsizetype k = 1; k + 2 < commas.size(); ++k) {
                if (sizeAndCrcAt(k)) {
                    first = k;
                    break;
                }
            }
        }
        const qsizetype c1 = commas[first], c2 = commas[first + 1], c3 = commas[first + 2];
        const QByteArray nameBytes = line.left(c1);
        const auto name = codec.decode(nameBytes);
        const auto size = codec.decode(line.mid(c1 + 1, c2 - c1 - 1));
        const auto crc = codec.decode(line.mid(c2 + 1, c3 - c2 - 1));
        const auto comment = codec.decode(line.mid(c3 + 1));
        if (!name || !size || !crc || !comment) {
            entry.fault = kUndecodableLine;
            result.lines << entry;
            continue;
        }
        ListRecord &r = entry.record;
        r.path = folder + *name;
        r.bytePath = bytePathOf(folder, nameBytes, codec);
        r.name = *name;
        r.size = *size;
        r.pictureSize = kUnknownPictureSize;
        r.crc = *crc;
        r.comment = *comment;
        if (!parseCrcField(r.crc, &r.crcValue))
            entry.fault = kInvalidCrcValue;
        else if (!parseSizeField(r.size, &r.sizeValue))
            entry.fault = kInvalidFileSize;
        result.lines << entry;
    }
    return result;
}

ParsedList readCrcList(const QByteArray &data, const QString &listFile, const TextCodec &codec) {
    ParsedList result;
    const QString folder = listFolder(listFile);
    const QList<QByteArray> lines = splitLines(data);
    qsizetype n = 0;
    for (; n < lines.size() && !lines.at(n).startsWith(kSeparatorStart); ++n) {
        static const QByteArray forLabel("Generated for:");
        if (lines.at(n).startsWith(forLabel)) {
            const std::optional<QString> text =
                codec.decode(trimmed(lines.at(n).mid(forLabel.size())));
            result.description = text.value_or(QString());
        }
    }
    if (n == lines.size()) {
        result.error = faultText(kNoSeparatorLine);
        return result;
    }

    // Column widths: a run of dashes and the run of other bytes after it, never counting the
    // separator's last byte.
    const QByteArray &separator = lines.at(n);
    QList<qsizetype> widths;
    const qsizetype last = separator.size() - 1;
    for (qsizetype pos = 0; widths.size() < 5 && pos < last;) {
        qsizetype end = pos;
        while (end < last && separator.at(end) == '-')
            ++end;
        while (end < last && separator.at(end) != '-')
            ++end;
        widths << end - pos;
        pos = end;
    }
    while (widths.size() < 4)
        widths << 0;

    for (++n; n < lines.size() && !lines.at(n).startsWith(kSeparatorStart); ++n) {
        const QByteArray &line = lines.at(n);
        ListLine entry;
        entry.number = int(n + 1);
        std::optional<QString> fields[5];
        const QByteArray nameBytes = trimmed(line.left(widths.at(0)));
        qsizetype offset = 0;
        for (int k = 0; k < 4; ++k) {
            fields[k] = codec.decode(trimmed(line.mid(offset, widths.at(k))));
            offset += widths.at(k);
        }
        fields[4] = codec.decode(trimmed(line.mid(offset)));
        if (!fields[0] || !fields[1] || !fields[2] || !fields[3] || !fields[4]) {
            entry.fault = kUndecodableLine;
            result.lines << entry;
            continue;
        }
        ListRecord &r = entry.record;
        r.name = *fields[0];
        r.path = folder + r.name;
        r.bytePath = bytePathOf(folder, nameBytes, codec);
        r.size = *fields[1];
        r.pictureSize = *fields[2];
        r.crc = *fields[3];
        r.comment = *fields[4];
        if (!parseCrcField(r.crc, &r.crcValue))
            entry.fault = kInvalidCrcValue;
        result.lines << entry;
    }
    return result;
}

} // namespace velmora
