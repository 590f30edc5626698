/*
 * Builds byte-level WebP and HEIF headers whose declared sizes the caller chooses freely, with
 * little or no picture data behind them. Small helpers append little- or big-endian integers, and
 * `box` and `fullBox` nest ISO boxes, each with its length in front. `webpLosslessHeader` wraps
 * one lossless chunk in RIFF; `webpExtendedHeader` declares the canvas in VP8X and carries only a
 * 1×1 image chunk. `heifGrid` joins an ftyp box, a meta box that makes item 1 a grid derived from
 * the hidden tile item 2, and an mdat holding the tile's 16 bytes.
 */
#include "tests/support/picturebombs.h"

namespace velmora::test {

namespace {

void le32(QByteArray &out, quint32 v) {
    for (int i = 0; i < 4; ++i)
        out.append(char((v >> (8 * i)) & 0xFF));
}
void le24(QByteArray &out, quint32 v) {
    for (int i = 0; i < 3; ++i)
        out.append(char((v >> (8 * i)) & 0xFF));
}
void be16(QByteArray &out, quint32 v) {
    out.append(char((v >> 8) & 0xFF));
    out.append(char(v & 0xFF));
}
void be32(QByteArray &out, quint32 v) {
    be16(out, v >> 16);
    be16(out, v & 0xFFFF);
}

// A lossless bitstream header: signature, 14-bit width - 1 and height - 1, alpha, version.
QByteArray vp8lChunk(int width, int height) {
    QByteArray chunk("VP8L");
    QByteArray data;
    data.append(char(0x2F));
    // Width − 1 fills the low 14 bits and height − 1 starts at bit 14; for 100×50 this gives 99 |
    // (49 << 14) = 802915, and the top bits stay 0.
    const quint32 bits = quint32(width - 1) | (quint32(height - 1) << 14);
    le32(data, bits); // alpha hint 0, version 0
    // The 13 zero bytes make the payload 1 + 4 + 13 = 18 bytes, an even size, so RIFF needs no pad
    // byte after it.
    data.append(QByteArray(13, '\0'));
    le32(chunk, quint32(data.size()));
    return chunk + data;
}

QByteArray riff(const QByteArray &chunks) {
    QByteArray out("RIFF");
    // The RIFF size counts "WEBP" and the chunks but not the 8 bytes of "RIFF" and the size field
    // itself.
    le32(out, quint32(chunks.size() + 4));
    return out + "WEBP" + chunks;
}

QByteArray box(const char *type, const QByteArray &payload) {
    QByteArray out;
    // The length includes the 8-byte header of size and type.
    be32(out, quint32(8 + payload.size()));
    out.append(type, 4);
    return out + payload;
}

QByteArray fullBox(const char *type, int version, quint32 flags, const QByteArray &payload) {
    QByteArray head;
    // The version takes the top byte and the flags the low 24 bits.
    be32(head, (quint32(version) << 24) | (flags & 0xFFFFFF));
    return box(type, head + payload);
}

QByteArray infe(quint16 id, const char *type, bool hidden) {
    QByteArray p;
    be16(p, id);
    be16(p, 0); // protection index
    p.append(type, 4);
    p.append('\0'); // empty name
    // Flag 1 on a version-2 item-info entry marks the item hidden, so only the grid is meant to be
    // shown.
    return fullBox("infe", 2, hidden ? 1 : 0, p);
}

QByteArray ispe(quint32 w, quint32 h) {
    QByteArray p;
    be32(p, w);
    be32(p, h);
    return fullBox("ispe", 0, 0, p);
}

QByteArray heifMeta(quint32 canvasWidth, quint32 canvasHeight, quint32 ispeWidth,
                    quint32 ispeHeight, quint32 tileOffset, quint32 tileLength) {
    QByteArray hdlr;
    be32(hdlr, 0);
    hdlr.append("pict");
    hdlr.append(QByteArray(12, '\0'));
    hdlr.append('\0');

    QByteArray pitm;
    // Item 1, the grid, is the primary item.
    be16(pitm, 1);

    QByteArray iinf;
    be16(iinf, 2);
    iinf += infe(1, "grid", false) + infe(2, "hvc1", true);

    QByteArray dimg;
    be16(dimg, 1); // from the grid
    be16(dimg, 1);
    be16(dimg, 2); // to its tile
    const QByteArray iref = fullBox("iref", 0, 0, box("dimg", dimg));

    // An HEVC configuration without parameter sets: 23 bytes, no arrays.
    QByteArray hvcc(23, '\0');
    hvcc[0] = 1;
    hvcc[21] = 3; // four-byte lengths
    // Properties are numbered from 1 in this order: 1 is the grid's freely chosen size, 2 the HEVC
    // configuration and 3 the tile's fixed 64×64 size; the ipma entries below refer to these
    // numbers, and bit 0x80 marks an association as essential.
    QByteArray ipco = ispe(ispeWidth, ispeHeight) + box("hvcC", hvcc) + ispe(64, 64);
    QByteArray ipma;
    be32(ipma, 2);
    be16(ipma, 1);
    ipma.append(char(1));
    ipma.append(char(0x80 | 1)); // the grid's size
    be16(ipma, 2);
    ipma.append(char(2));
    ipma.append(char(0x80 | 2)); // the tile's configuration
    ipma.append(char(3));        // and size
    const QByteArray iprp = box("iprp", box("ipco", ipco) + fullBox("ipma", 0, 0, ipma));

    // Grid fields widen to 32 bits when either side exceeds 16 bits. For example, 70000×10 sets
    // flag 1 and writes 8 bytes of size, where 16 bits each would write 4.
    const bool wide = canvasWidth > 0xFFFF || canvasHeight > 0xFFFF;
    QByteArray grid;
    grid.append('\0');               // version
    grid.append(char(wide ? 1 : 0)); // flags: 32-bit fields
    grid.append('\0');               // rows - 1
    grid.append('\0');               // columns - 1
    if (wide) {
        be32(grid, canvasWidth);
        be32(grid, canvasHeight);
    } else {
        be16(grid, canvasWidth);
        be16(grid, canvasHeight);
    }

    QByteArray iloc;
    iloc.append(char(0x44)); // 4-byte offsets and lengths
    iloc.append('\0');       // no base offset, no index
    // There are two items. Item 1 is one extent inside 'idat' (construction method 1) covering the
    // grid record from offset 0. Item 2 is one extent at file offset tileOffset, of length
    // tileLength.
    be16(iloc, 2);
    be16(iloc, 1);
    be16(iloc, 1); // in 'idat'
    be16(iloc, 0);
    be16(iloc, 1);
    be32(iloc, 0);
    be32(iloc, quint32(grid.size()));
    be16(iloc, 2);
    be16(iloc, 0); // at a file offset
    be16(iloc, 0);
    be16(iloc, 1);
    be32(iloc, tileOffset);
    be32(iloc, tileLength);

    return fullBox("meta", 0, 0,
                   fullBox("hdlr", 0, 0, hdlr) + fullBox("pitm", 0, 0, pitm) +
                       fullBox("iinf", 0, 0, iinf) + iref + iprp + box("idat", grid) +
                       fullBox("iloc", 1, 0, iloc));
}

} // namespace

QByteArray webpLosslessHeader(int width, int height) {
    return riff(vp8lChunk(width, height));
}

QByteArray webpExtendedHeader(int width, int height) {
    QByteArray vp8x("VP8X");
    // The VP8X payload is 10 bytes: 4 bytes of flags, then width − 1 and height − 1 in 24 bits
    // each, so a canvas up to 2^24 per side can be declared.
    le32(vp8x, 10);
    vp8x.append(QByteArray(4, '\0')); // no flags
    le24(vp8x, quint32(width - 1));
    le24(vp8x, quint32(height - 1));
    // The canvas comes only from VP8X; the image chunk inside declares just 1×1.
    return riff(vp8x + vp8lChunk(1, 1));
}

QByteArray heifGrid(quint32 canvasWidth, quint32 canvasHeight, quint32 ispeWidth,
                    quint32 ispeHeight) {
    // The ftyp payload is the major brand "heic", minor version 0, then the compatible brands
    // "mif1" and "heic"; with its header the box is 24 bytes.
    QByteArray ftyp("heic");
    be32(ftyp, 0);
    ftyp.append("mif1heic");
    const QByteArray ftypBox = box("ftyp", ftyp);
    const QByteArray tile(16, char(0x42));
    // The meta box's length does not depend on the tile's offset: measured once, then built.
    const qsizetype metaSize =
        heifMeta(canvasWidth, canvasHeight, ispeWidth, ispeHeight, 0, 0).size();
    // The tile starts after ftyp, meta and the 8-byte header of mdat: 24 + metaSize + 8.
    const auto offset = quint32(ftypBox.size() + metaSize + 8);
    return ftypBox +
           heifMeta(canvasWidth, canvasHeight, ispeWidth, ispeHeight, offset,
                    quint32(tile.size())) +
           box("mdat", tile);
}

} // namespace velmora::test
