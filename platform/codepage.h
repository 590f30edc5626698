#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace velmora {

// The code page of the text files the program reads and writes (CSV/CRC lists, HTML pages,
// extract logs, the legacy class file): 932 (Microsoft's Shift-JIS table) or 65001 (UTF-8).
class TextCodec {
public:
    static constexpr int Cp932 = 932;
    static constexpr int Utf8 = 65001;

    explicit TextCodec(int codePage = Cp932); // anything but 65001 means 932
    int codePage() const { return m_codePage; }

    // nullopt when the text holds a character the code page cannot represent; never a "?".
    std::optional<QByteArray> encode(const QString &text) const;
    // nullopt when the bytes are not valid in the code page (also a character cut off at the
    // end). In UTF-8 a byte-order mark at the very start is dropped.
    std::optional<QString> decode(const QByteArray &bytes) const;
    // The first character that cannot be encoded (for messages), or an empty string.
    QString firstUnencodable(const QString &text) const;

    // The message for text that the code page cannot hold.
    static QString unencodableMessage(const QString &text);

private:
    int m_codePage;
};

} // namespace velmora
