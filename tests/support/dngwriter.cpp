// A little-endian TIFF writer for the DNG files of the tests: directories first, then their
// out-of-line values, the thumbnail, the preview and last the filter picture, so that cutting
// the file short takes the raw pixels first.

#include "tests/support/dngwriter.h"

#include <QBuffer>
#include <QImageWriter>

#include <cstring>
#include <vector>

namespace velmora::test {

namespace {

// These are TIFF field types. A Byte or Ascii item is 1 byte, a Short 2, a Long 4, and a Rational
// or SRational 8 (two Longs).
enum Type : quint16 { Byte = 1, Ascii = 2, Short = 3, Long = 4, Rational = 5, SRational = 10 };

// One directory entry before layout. `value` holds all of the entry's bytes; at write time a value
// of at most four bytes goes inline, padded, and a longer one is written out of line with its
// offset in its place.
struct Entry {
    quint16 tag;
    quint16 type;
    quint32 count;
    QByteArray value; // little-endian, already of count items
    // Set when the value is the file offset of a block of data (filled in at layout time).
    int pointsTo = -1;
};

// The low byte comes first: 0x1234 is written as 34 12.
QByteArray le16(quint16 v) {
    const char b[2] = {char(v & 0xFF), char(v >> 8)};
    return QByteArray(b, 2);
}
QByteArray le32(quint32 v) {
    const char b[4] = {char(v & 0xFF), char((v >> 8) & 0xFF), char((v >> 16) & 0xFF),
                       char(v >> 24)};
    return QByteArray(b, 4);
}

// `count` is the number of items, not of bytes, as in the other helpers.
Entry shorts(quint16 tag, std::initializer_list<quint16> values) {
    QByteArray v;
    for (quint16 x : values)
        v += le16(x);
    return {tag, Short, quint32(values.size()), v};
}
Entry longs(quint16 tag, std::initializer_list<quint32> values) {
    QByteArray v;
    for (quint32 x : values)
        v += le32(x);
    return {tag, Long, quint32(values.size()), v};
}
Entry bytes(quint16 tag, std::initializer_list<quint8> values) {
    QByteArray v;
    for (quint8 x : values)
        v += char(x);
    return {tag, Byte, quint32(values.size()), v};
}
// The count includes the terminating NUL, so a three-letter text takes 4 bytes and fits inline,
// while longer texts go out of line.
Entry ascii(quint16 tag, const char *text) {
    const QByteArray v(text, qsizetype(std::strlen(text) + 1));
    return {tag, Ascii, quint32(v.size()), v};
}
// Each value becomes x·10000, truncated by the cast, over 10000: 3.2406 gives 32406/10000.
// Negative values pass through qint32, so SRational receives their two's-complement bits. Every
// item is 8 bytes, so these values always go out of line.
Entry rationals(quint16 tag, quint16 type, std::initializer_list<double> values) {
    QByteArray v;
    for (double x : values) {
        v += le32(quint32(qint32(x * 10000)));
        v += le32(10000);
    }
    return {tag, type, quint32(values.size()), v};
}
// An offset entry whose value is where block `block` starts.
Entry offsetOf(quint16 tag, int block) {
    // The zero is a 4-byte placeholder, so the entry always stays inline; writing replaces it with
    // the block's offset.
    Entry e{tag, Long, 1, le32(0)};
    e.pointsTo = block;
    return e;
}

// Encodes in memory through QImageWriter, converting to RGB32 first; `quality` goes to the writer
// unchanged.
QByteArray jpegOf(const QImage &image, int quality) {
    QByteArray out;
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setQuality(quality);
    writer.write(image.convertToFormat(QImage::Format_RGB32));
    return out;
}

} // namespace

QByteArray makeDng(const DngSpec &spec) {
    // The data blocks, in file order after the directories.
    enum { Thumb, Preview, Raw, SubIfds, BlockCount };
    std::vector<QByteArray> blocks(BlockCount);

    const int tw = spec.thumbnail.width(), th = spec.thumbnail.height();
    // This is 8-bit RGB, three bytes per pixel, all 0x80: 64×24 gives 4608 bytes.
    blocks[Thumb] = QByteArray(qsizetype(tw) * th * 3, char(0x80));
    const bool withPreview = !spec.preview.isNull();
    if (withPreview)
        blocks[Preview] = jpegOf(spec.preview, spec.previewQuality);
    const int rw = spec.raw.width(), rh = spec.raw.height();
    // Each site is two bytes, low byte first. The loops below write every byte, so leaving the
    // buffer uninitialized leaves nothing unset.
    QByteArray raw(qsizetype(rw) * rh * 2, Qt::Uninitialized);
    // The fraction is truncated to whole rows: 0.5 × 120 makes rows 0 to 59 bright and rows 60 to
    // 119 dark.
    const int brightUntil = int(spec.brightRows * rh);
    for (int y = 0; y < rh; ++y) {
        const quint16 level = y < brightUntil ? spec.bright : spec.dark;
        for (int x = 0; x < rw; ++x) {
            raw[(qsizetype(y) * rw + x) * 2] = char(level & 0xFF);
            raw[(qsizetype(y) * rw + x) * 2 + 1] = char(level >> 8);
        }
    }
    blocks[Raw] = raw;

    // Directory 0 is the main one, 1 the filter picture and 2 the preview, present only when there
    // is one.
    std::vector<std::vector<Entry>> ifds(withPreview ? 3 : 2);
    const int subIfdCount = int(ifds.size()) - 1;
    // The value is filled in after layout. With one sub-directory it is 4 bytes and stays inline;
    // with two it is 8 bytes and goes out of line.
    Entry subIfds{0x14A, Long, quint32(subIfdCount), {}};
    subIfds.pointsTo = SubIfds; // filled with the directories' offsets below
    // Entries stay in ascending tag order, as TIFF directories require, so a new entry goes in its
    // place.
    ifds[0] = {
        longs(0xFE, {1}), longs(0x100, {quint32(tw)}), longs(0x101, {quint32(th)}),
        shorts(0x102, {8, 8, 8}), shorts(0x103, {1}), shorts(0x106, {2}), ascii(0x10F, "Velmora"),
        ascii(0x110, "Test DNG"), offsetOf(0x111, Thumb),
        shorts(0x112, {quint16(spec.orientation)}), shorts(0x115, {3}), longs(0x116, {quint32(th)}),
        longs(0x117, {quint32(blocks[Thumb].size())}), shorts(0x11C, {1}), subIfds,
        bytes(0xC612, {1, 4, 0, 0}), bytes(0xC613, {1, 1, 0, 0}), ascii(0xC614, "Velmora Test DNG"),
        // The camera's colours are linear sRGB: the matrix from XYZ (D65) to them.
        rationals(0xC621, SRational,
                  {3.2406, -1.5372, -0.4986, -0.9689, 1.8758, 0.0415, 0.0557, -0.2040, 1.0570}),
        rationals(0xC628, Rational, {1, 1, 1}), shorts(0xC65A, {21})};
    // A declared size changes only the width and height entries; the row count and byte count
    // still come from the real picture.
    const QSize declared = spec.declaredRaw.isEmpty() ? spec.raw : spec.declaredRaw;
    ifds[1] = {longs(0xFE, {0}),
               longs(0x100, {quint32(declared.width())}),
               longs(0x101, {quint32(declared.height())}),
               shorts(0x102, {16}),
               shorts(0x103, {1}),
               shorts(0x106, {32803}),
               offsetOf(0x111, Raw),
               shorts(0x115, {1}),
               longs(0x116, {quint32(rh)}),
               longs(0x117, {quint32(blocks[Raw].size())}),
               shorts(0x11C, {1}),
               shorts(0x828D, {2, 2}),
               bytes(0x828E, {0, 1, 1, 2}),
               longs(0xC61D, {65535})};
    if (withPreview)
        ifds[2] = {longs(0xFE, {1}),
                   longs(0x100, {quint32(spec.preview.width())}),
                   longs(0x101, {quint32(spec.preview.height())}),
                   shorts(0x102, {8, 8, 8}),
                   shorts(0x103, {7}),
                   shorts(0x106, {6}),
                   offsetOf(0x111, Preview),
                   shorts(0x115, {3}),
                   longs(0x116, {quint32(spec.preview.height())}),
                   longs(0x117, {quint32(blocks[Preview].size())}),
                   shorts(0x11C, {1})};

    // Layout: the header, the directories one after the other, then every value longer than
    // four bytes, then the data blocks.
    std::vector<quint32> ifdAt(ifds.size());
    // The header is 8 bytes and each directory is 2 + 12·n + 4. Directory 0's 21 entries take 258
    // bytes, so directory 1 starts at 266; its 14 entries take 174 bytes, putting the preview
    // directory at 440.
    quint32 at = 8;
    for (std::size_t i = 0; i < ifds.size(); ++i) {
        ifdAt[i] = at;
        at += 2 + 12 * quint32(ifds[i].size()) + 4;
    }
    // This must happen before the out-of-line layout below, because the size of these offsets
    // decides whether the entry is inline.
    QByteArray subIfdOffsets;
    for (int i = 1; i <= subIfdCount; ++i)
        subIfdOffsets += le32(ifdAt[std::size_t(i)]);
    blocks[SubIfds] = subIfdOffsets;
    for (auto &ifd : ifds)
        for (Entry &e : ifd)
            if (e.pointsTo == SubIfds)
                e.value = subIfdOffsets;
    // Out-of-line values.
    QByteArray outOfLine;
    std::vector<std::vector<quint32>> valueAt(ifds.size());
    for (std::size_t i = 0; i < ifds.size(); ++i)
        for (const Entry &e : ifds[i]) {
            // Out-of-line values follow the last directory, each padded to an even length so the
            // next one starts on a word boundary.
            if (e.value.size() > 4) {
                valueAt[i].push_back(at + quint32(outOfLine.size()));
                outOfLine += e.value;
                if (outOfLine.size() % 2)
                    outOfLine += '\0';
            } else {
                // The 0 keeps `valueAt[i][k]` matched to entry k for inline values too.
                valueAt[i].push_back(0);
            }
        }
    at += quint32(outOfLine.size());
    // Blocks come after the out-of-line values in the order thumbnail, preview, filter picture, so
    // each offset is the running total.
    std::vector<quint32> blockAt(BlockCount, 0);
    for (int b : {int(Thumb), int(Preview), int(Raw)}) {
        blockAt[std::size_t(b)] = at;
        at += quint32(blocks[std::size_t(b)].size());
    }

    // "II" marks little-endian, and '*' followed by 0 is the number 42 written low byte first.
    QByteArray file("II*\0", 4);
    file += le32(ifdAt[0]);
    for (std::size_t i = 0; i < ifds.size(); ++i) {
        file += le16(quint16(ifds[i].size()));
        for (std::size_t k = 0; k < ifds[i].size(); ++k) {
            // A copy, so `ifds` stays as built while block entries get their final offsets.
            Entry e = ifds[i][k];
            if (e.pointsTo >= 0 && e.pointsTo != SubIfds)
                e.value = le32(blockAt[std::size_t(e.pointsTo)]);
            file += le16(e.tag);
            file += le16(e.type);
            file += le32(e.count);
            if (e.value.size() > 4)
                file += le32(valueAt[i][k]);
            else
                file += e.value + QByteArray(4 - e.value.size(), '\0');
        }
        file += le32(0); // no next directory: the others are sub-directories
    }
    file += outOfLine;
    for (int b : {int(Thumb), int(Preview), int(Raw)})
        file += blocks[std::size_t(b)];
    return file;
}

// This is the first match anywhere in the file; indexOf returns -1 when there is none.
qsizetype dngPreviewOffset(const QByteArray &dng) {
    // The preview is the only JPEG in the file.
    return dng.indexOf(QByteArray("\xFF\xD8\xFF", 3));
}

} // namespace velmora::test
