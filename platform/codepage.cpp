#include "platform/codepage.h"

#include "platform/filename.h"

#include <QCoreApplication>
#include <QStringDecoder>

#include <array>
#include <cerrno>
#include <iconv.h>
#include <memory>

namespace velmora {

namespace {

// Code page 932 as two flat tables, built once from the C library's "CP932" converter, which
// decodes exactly by Microsoft's table (0x5C is "\", 0x7E is "~", 0x815C is U+2015, the NEC and
// IBM extension rows and the user-defined area F040-F9FC included). Its encoder is not used:
// it also writes "best fit" bytes (U+301C as 81 60, U+00A5 as 5C) that read back as another
// character, and such text has to be refused instead.
struct Cp932Tables {
    std::array<bool, 256> isLead{};
    std::array<char16_t, 256> single{}; // 0 with singleValid false: not a character
    std::array<bool, 256> singleValid{};
    std::array<char16_t, 65536> pair{};  // (lead << 8) | trail -> UTF-16 unit, 0: invalid
    std::array<quint16, 65536> encode{}; // UTF-16 unit -> byte or (lead << 8) | trail, 0: none
};

// Which of several byte pairs that read as one character is written for it, as Windows does:
// the lowest code wins, except that the NEC-selected IBM rows ED and EE give way to the IBM
// rows FA-FC (so U+2235 is 81 E6, U+2160 is 87 54, U+2170 is FA 40, U+7E8A is FA 5C).
int preferenceRank(quint16 code) {
    const int lead = code >> 8;
    return (lead == 0xED || lead == 0xEE) ? 1 : 0;
}

bool prefer(quint16 candidate, quint16 current) {
    if (current == 0)
        return true;
    const int a = preferenceRank(candidate), b = preferenceRank(current);
    return a != b ? a < b : candidate < current;
}

// Converts one byte sequence; returns the single UTF-16 unit, or -1.
int convertOne(iconv_t cd, const char *bytes, size_t length) {
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    char16_t out[4] = {};
    char *in = const_cast<char *>(bytes);
    size_t inLeft = length;
    char *outPtr = reinterpret_cast<char *>(out);
    size_t outLeft = sizeof out;
    if (iconv(cd, &in, &inLeft, &outPtr, &outLeft) == static_cast<size_t>(-1) || inLeft != 0)
        return -1;
    if (sizeof out - outLeft != sizeof(char16_t))
        return -1;
    return out[0];
}

std::unique_ptr<Cp932Tables> buildTables() {
    auto t = std::make_unique<Cp932Tables>();
    for (int b = 0x81; b <= 0x9F; ++b)
        t->isLead[b] = true;
    for (int b = 0xE0; b <= 0xFC; ++b)
        t->isLead[b] = true;
    for (int b = 0; b < 0x80; ++b) {
        t->single[b] = char16_t(b);
        t->singleValid[b] = true;
        t->encode[b] = quint16(b);
    }
    iconv_t cd = iconv_open("UTF-16LE", "CP932");
    if (cd == reinterpret_cast<iconv_t>(-1))
        return t; // only ASCII then: everything else is refused, never guessed
    for (int b = 0x80; b < 0x100; ++b) {
        if (t->isLead[b])
            continue;
        const char byte = char(b);
        const int u = convertOne(cd, &byte, 1);
        if (u < 0)
            continue;
        t->single[b] = char16_t(u);
        t->singleValid[b] = true;
        if (u >= 0x80 && t->encode[u] == 0)
            t->encode[u] = quint16(b);
    }
    for (int lead = 0x81; lead < 0x100; ++lead) {
        if (!t->isLead[lead])
            continue;
        for (int trail = 0x40; trail <= 0xFC; ++trail) {
            const char bytes[2] = {char(lead), char(trail)};
            const int u = convertOne(cd, bytes, 2);
            if (u <= 0 || (u >= 0xD800 && u <= 0xDFFF))
                continue;
            const quint16 code = quint16((lead << 8) | trail);
            t->pair[code] = char16_t(u);
            if (u >= 0x80 && (t->encode[u] >= 0x100 || t->encode[u] == 0) &&
                prefer(code, t->encode[u]))
                t->encode[u] = code;
        }
    }
    iconv_close(cd);
    return t;
}

const Cp932Tables &cp932() {
    static const std::unique_ptr<Cp932Tables> tables = buildTables();
    return *tables;
}

// Appends the table's bytes for text without escapes; false at the first character the code
// page cannot hold.
bool appendCp932(QStringView text, QByteArray &out) {
    const Cp932Tables &t = cp932();
    for (const QChar ch : text) {
        const char16_t u = ch.unicode();
        if (u < 0x80) {
            out.append(char(u));
            continue;
        }
        const quint16 code = t.encode[u]; // surrogates never have an entry
        if (code == 0)
            return false;
        if (code >= 0x100)
            out.append(char(code >> 8));
        out.append(char(code & 0xFF));
    }
    return true;
}

// Where the piece of text that begins at `from` ends: at the next character below 0x40, or at
// the end. Such a character is never part of a double-byte character (trail bytes begin at
// 0x40, lead bytes at 0x81), so a name's bytes are never cut apart between two pieces.
qsizetype pieceEnd(const QString &text, qsizetype from) {
    qsizetype end = from;
    while (end < text.size() && text.at(end).unicode() >= 0x40)
        ++end;
    return end;
}

std::optional<QString> decodeCp932(const QByteArray &bytes);

// A file name from a Windows archive keeps its CP932 bytes, held as escapes
// (platform/filename.h). A piece holding escapes is written as its own bytes when they are CP932
// text and the piece is exactly their file-name form; they name the file as Windows does.
std::optional<QByteArray> escapedPieceBytes(const QString &piece) {
    const QByteArray bytes = encodeFileName(piece);
    if (!decodeCp932(bytes) || decodeFileName(bytes) != piece)
        return std::nullopt;
    return bytes;
}

std::optional<QByteArray> encodeCp932(const QString &text) {
    QByteArray out;
    out.reserve(text.size() * 2);
    if (!hasEscapedBytes(text)) {
        if (!appendCp932(text, out))
            return std::nullopt;
        return out;
    }
    for (qsizetype i = 0; i < text.size();) {
        if (text.at(i).unicode() < 0x40) {
            out.append(char(text.at(i).unicode()));
            ++i;
            continue;
        }
        const qsizetype end = pieceEnd(text, i);
        const QString piece = text.mid(i, end - i);
        if (hasEscapedBytes(piece)) {
            const std::optional<QByteArray> bytes = escapedPieceBytes(piece);
            if (!bytes)
                return std::nullopt;
            out += *bytes;
        } else if (!appendCp932(piece, out)) {
            return std::nullopt;
        }
        i = end;
    }
    return out;
}

std::optional<QString> decodeCp932(const QByteArray &bytes) {
    const Cp932Tables &t = cp932();
    const auto *src = reinterpret_cast<const unsigned char *>(bytes.constData());
    const qsizetype size = bytes.size();
    QString out(size, Qt::Uninitialized);
    QChar *dst = out.data();
    for (qsizetype i = 0; i < size; ++i) {
        const unsigned char b = src[i];
        if (b < 0x80) {
            *dst++ = QChar(char16_t(b));
        } else if (t.isLead[b]) {
            if (i + 1 >= size)
                return std::nullopt; // the file ends inside a character
            const char16_t u = t.pair[(b << 8) | src[i + 1]];
            if (u == 0)
                return std::nullopt;
            *dst++ = QChar(u);
            ++i;
        } else if (t.singleValid[b]) {
            *dst++ = QChar(t.single[b]);
        } else {
            return std::nullopt;
        }
    }
    out.truncate(dst - out.constData());
    return out;
}

// Index of the first unpaired surrogate, or -1.
qsizetype firstLoneSurrogate(const QString &text) {
    const qsizetype size = text.size();
    for (qsizetype i = 0; i < size; ++i) {
        const QChar c = text.at(i);
        if (c.isHighSurrogate() && i + 1 < size && text.at(i + 1).isLowSurrogate()) {
            ++i;
            continue;
        }
        if (c.isSurrogate())
            return i;
    }
    return -1;
}

} // namespace

TextCodec::TextCodec(int codePage) : m_codePage(codePage == Utf8 ? Utf8 : Cp932) {}

std::optional<QByteArray> TextCodec::encode(const QString &text) const {
    if (m_codePage == Cp932)
        return encodeCp932(text);
    if (firstLoneSurrogate(text) >= 0)
        return std::nullopt;
    return text.toUtf8();
}

std::optional<QString> TextCodec::decode(const QByteArray &bytes) const {
    if (m_codePage == Cp932)
        return decodeCp932(bytes);
    // Stateless: a sequence cut off at the end is an error instead of being held back.
    // A byte-order mark at the very start is dropped (editors on Windows write one).
    QStringDecoder decoder(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    QString text = decoder.decode(bytes);
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

QString TextCodec::firstUnencodable(const QString &text) const {
    if (m_codePage == Utf8) {
        const qsizetype at = firstLoneSurrogate(text);
        return at < 0 ? QString() : text.mid(at, 1);
    }
    const Cp932Tables &t = cp932();
    const qsizetype size = text.size();
    const bool escaped = hasEscapedBytes(text);
    for (qsizetype i = 0; i < size; ++i) {
        // A piece holding a name's own CP932 bytes is written as they are (see encodeCp932).
        if (escaped && text.at(i).unicode() >= 0x40 && (i == 0 || text.at(i - 1) < u'\x40')) {
            const qsizetype end = pieceEnd(text, i);
            const QString piece = text.mid(i, end - i);
            if (hasEscapedBytes(piece) && escapedPieceBytes(piece)) {
                i = end - 1;
                continue;
            }
        }
        const char16_t u = text.at(i).unicode();
        if (u < 0x80 || t.encode[u] != 0)
            continue;
        // A character outside the basic plane takes two units and is named whole.
        if (QChar::isHighSurrogate(u) && i + 1 < size && text.at(i + 1).isLowSurrogate())
            return text.mid(i, 2);
        return text.mid(i, 1);
    }
    return {};
}

QString TextCodec::unencodableMessage(const QString &text) {
    // A file name that is not UTF-8 is named as the list shows it, not as raw escapes.
    return QCoreApplication::translate("TextCodec",
                                       "文字コードに変換できない文字が含まれています: ") +
           displayFileName(text);
}

} // namespace velmora
