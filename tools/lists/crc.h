#pragma once

// The two checksums of the program: the 16-bit CRC shown for one file (CRC-16/MCRF4XX) and
// the 32-bit CRC of the list files (CRC-32/ISO-HDLC, the CRC of zlib and PKZIP).
//
// Each has a plain byte-at-a-time form (the reference), a portable fast form (slicing over
// 16 bytes at a time) and, for the 32-bit CRC, a carry-less-multiply folding form used when
// the processor has PCLMULQDQ. All forms give identical results; the public entry points
// choose the fastest one at run time.

#include "platform/fileops.h"

#include <QString>
#include <QtGlobal>

#include <cstddef>
#include <cstdint>
#include <functional>

namespace velmora {

// ---- CRC-16/MCRF4XX: reflected 0x8408, initial 0xFFFF, no final XOR (check 0x6F91).

constexpr quint16 kCrc16Initial = 0xFFFF;

// Continues a running CRC-16 (start with kCrc16Initial; the running value is the result).
quint16 crc16Update(quint16 crc, const void *data, std::size_t length);
quint16 crc16UpdateBytewise(quint16 crc, const void *data, std::size_t length);
quint16 crc16UpdateSliced(quint16 crc, const void *data, std::size_t length);

// The CRC-16 of one block of memory.
quint16 CalcCRC16(const void *data, std::size_t length);

// ---- CRC-32/ISO-HDLC: reflected 0xEDB88320, initial and final XOR 0xFFFFFFFF (check
// 0xCBF43926). The functions follow zlib's convention: pass the CRC of the data so far (0 for
// none) and get the CRC of the data so far plus this block.

quint32 crc32(quint32 crc, const void *data, std::size_t length);
quint32 crc32Bytewise(quint32 crc, const void *data, std::size_t length);
quint32 crc32Sliced(quint32 crc, const void *data, std::size_t length);
// Only when crc32FoldingAvailable() is true.
quint32 crc32Folding(quint32 crc, const void *data, std::size_t length);
bool crc32FoldingAvailable();

// The standard table of the reflected polynomial (entry 1 = 0x77073096).
quint32 crc32TableEntry(int index);

// ---- Whole files, read in blocks so that a file of any size needs only one block of
// memory; sizes are 64-bit.

struct FileChecksum {
    enum Status { Ok, Missing, Unreadable };
    Status status = Missing;
    quint32 crc = 0;
    qint64 size = 0;
    // The system's text when Unreadable; when Missing, EISDIR's for a folder and "not a regular
    // file" for a FIFO, a device or a socket (none of them is read).
    QString error;
    bool ok() const { return status == Ok; }
};

// Called between blocks of a long file; returning false stops the reading (the result is then
// Unreadable with an empty error). Lets a window keep painting and its Cancel work.
using ReadPoll = std::function<bool()>;

// CRC-32 and size of a whole file. Missing when no regular file exists at the path (a folder,
// a FIFO or a device is no file, and is never read); Unreadable with the system's text when it
// exists but cannot be read.
// The file is opened through ops (the seam tests use to make a file unreadable).
FileChecksum GetFileCRC32(const QString &path, FileOps &ops, const ReadPoll &poll = {});

// CRC-16 (in crc) and size of a whole file, with the same statuses.
FileChecksum fileCRC16(const QString &path, FileOps &ops, const ReadPoll &poll = {});

// The text forms: "0A3F" and "0000BEEF".
QString crc16Text(quint16 crc);
QString crc32Text(quint32 crc);

} // namespace velmora
