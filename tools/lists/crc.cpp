#include "tools/lists/crc.h"

#include "platform/fileops.h"

#include <QtEndian>

#include <array>
#include <cerrno>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define VELMORA_CRC_X86 1
#endif

namespace velmora {

namespace {

// Tables for slicing over 16 bytes: table k maps a byte to the CRC of that byte followed by
// k zero bytes. Table 0 is the ordinary byte table.
template <typename T, T Poly> struct SliceTables { T t[16][256]; };

template <typename T, T Poly> constexpr SliceTables<T, Poly> makeSliceTables() {
    SliceTables<T, Poly> r{};
    for (unsigned n = 0; n < 256; ++n) {
        T c = static_cast<T>(n);
        for (int k = 0; k < 8; ++k)
            c = (c & 1) ? static_cast<T>((c >> 1) ^ Poly) : static_cast<T>(c >> 1);
        r.t[0][n] = c;
    }
    for (unsigned n = 0; n < 256; ++n)
        for (int k = 1; k < 16; ++k)
            r.t[k][n] = static_cast<T>((r.t[k - 1][n] >> 8) ^ r.t[0][r.t[k - 1][n] & 0xFF]);
    return r;
}

constexpr auto kCrc16 = makeSliceTables<quint16, quint16(0x8408)>();
constexpr auto kCrc32 = makeSliceTables<quint32, quint32(0xEDB88320u)>();

static_assert(kCrc32.t[0][1] == 0x77073096u && kCrc32.t[0][128] == 0xEDB88320u &&
              kCrc32.t[0][255] == 0x2D02EF8Du);

// One step of 16 bytes. The register is at most 32 bits wide, so it only ever meets the
// first of the two 8-byte words.
template <typename T, T Poly>
inline T sliceStep(const SliceTables<T, Poly> &tab, T reg, const unsigned char *p) {
    const quint64 a = qFromLittleEndian<quint64>(p) ^ reg;
    const quint64 b = qFromLittleEndian<quint64>(p + 8);
    return static_cast<T>(
        tab.t[15][a & 0xFF] ^ tab.t[14][(a >> 8) & 0xFF] ^ tab.t[13][(a >> 16) & 0xFF] ^
        tab.t[12][(a >> 24) & 0xFF] ^ tab.t[11][(a >> 32) & 0xFF] ^ tab.t[10][(a >> 40) & 0xFF] ^
        tab.t[9][(a >> 48) & 0xFF] ^ tab.t[8][a >> 56] ^ tab.t[7][b & 0xFF] ^
        tab.t[6][(b >> 8) & 0xFF] ^ tab.t[5][(b >> 16) & 0xFF] ^ tab.t[4][(b >> 24) & 0xFF] ^
        tab.t[3][(b >> 32) & 0xFF] ^ tab.t[2][(b >> 40) & 0xFF] ^ tab.t[1][(b >> 48) & 0xFF] ^
        tab.t[0][b >> 56]);
}

// The register is linear over GF(2): running it over a block from a state s gives
// zeros(s, n) XOR (the same block run from 0), where zeros(s, n) is s run over n zero bytes.
// zeros(., n) is a matrix, kept as the images of the register's single bits.
template <typename T> struct ZeroMatrix {
    static constexpr int kBits = int(sizeof(T) * 8);
    T col[kBits];
    T apply(T v) const {
        T r = 0;
        for (int i = 0; v; ++i, v = static_cast<T>(v >> 1))
            if (v & 1)
                r = static_cast<T>(r ^ col[i]);
        return r;
    }
    ZeroMatrix after(const ZeroMatrix &first) const {
        ZeroMatrix r;
        for (int i = 0; i < kBits; ++i)
            r.col[i] = apply(first.col[i]);
        return r;
    }
};

template <typename T, T Poly>
ZeroMatrix<T> zerosMatrix(const SliceTables<T, Poly> &tab, std::size_t n) {
    ZeroMatrix<T> power, result;
    for (int i = 0; i < ZeroMatrix<T>::kBits; ++i) {
        const T bit = static_cast<T>(T(1) << i);
        power.col[i] = static_cast<T>(tab.t[0][bit & 0xFF] ^ (bit >> 8)); // one zero byte
        result.col[i] = bit;
    }
    for (; n; n >>= 1) {
        if (n & 1)
            result = power.after(result);
        power = power.after(power);
    }
    return result;
}

// The running register over a block. Long blocks run as four independent streams side by side
// (one dependency chain alone leaves the processor waiting on table loads), joined afterwards
// with the zero-run matrix of one stream's length.
template <typename T, T Poly>
T sliceUpdate(const SliceTables<T, Poly> &tab, T reg, const unsigned char *p, std::size_t len) {
    if (len >= 1024) {
        const std::size_t k = (len / 4) & ~std::size_t(15);
        T r1 = 0, r2 = 0, r3 = 0;
        for (std::size_t off = 0; off < k; off += 16) {
            reg = sliceStep(tab, reg, p + off);
            r1 = sliceStep(tab, r1, p + k + off);
            r2 = sliceStep(tab, r2, p + 2 * k + off);
            r3 = sliceStep(tab, r3, p + 3 * k + off);
        }
        thread_local std::size_t cachedLength = 0;
        thread_local ZeroMatrix<T> cached;
        if (cachedLength != k) {
            cached = zerosMatrix(tab, k);
            cachedLength = k;
        }
        reg = static_cast<T>(cached.apply(reg) ^ r1);
        reg = static_cast<T>(cached.apply(reg) ^ r2);
        reg = static_cast<T>(cached.apply(reg) ^ r3);
        p += 4 * k;
        len -= 4 * k;
    }
    for (; len >= 16; p += 16, len -= 16)
        reg = sliceStep(tab, reg, p);
    while (len--)
        reg = static_cast<T>(tab.t[0][(reg ^ *p++) & 0xFF] ^ (reg >> 8));
    return reg;
}

#ifdef VELMORA_CRC_X86

#define VELMORA_CLMUL __attribute__((target("pclmul,sse4.1")))

VELMORA_CLMUL inline __m128i load16(const unsigned char *q) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i *>(q));
}

// x * k folded onto the next 128 bits: the low halves and the high halves multiplied.
VELMORA_CLMUL inline __m128i fold(__m128i x, __m128i k, __m128i next) {
    const __m128i lo = _mm_clmulepi64_si128(x, k, 0x00);
    const __m128i hi = _mm_clmulepi64_si128(x, k, 0x11);
    return _mm_xor_si128(_mm_xor_si128(hi, lo), next);
}

// Folding with carry-less multiplication (Gopal et al., "Fast CRC Computation for Generic
// Polynomials Using PCLMULQDQ Instruction"), with the bit-reflected constants of the
// polynomial 0x104C11DB7. Works on the running register; len is a multiple of 16, at least 64.
VELMORA_CLMUL quint32 foldRegister(quint32 reg, const unsigned char *p, std::size_t len) {
    const __m128i k1k2 = _mm_set_epi64x(0x01c6e41596LL, 0x0154442bd4LL); // fold by 512 bits
    const __m128i k3k4 = _mm_set_epi64x(0x00ccaa009eLL, 0x01751997d0LL); // fold by 128 bits
    const __m128i k5 = _mm_set_epi64x(0, 0x0163cd6124LL);                // 64 to 32 bits
    const __m128i poly = _mm_set_epi64x(0x01f7011641LL, 0x01db710641LL); // Barrett: P', mu
    const __m128i low32 = _mm_setr_epi32(~0, 0, ~0, 0);

    __m128i x1 = _mm_xor_si128(load16(p), _mm_cvtsi32_si128(static_cast<int>(reg)));
    __m128i x2 = load16(p + 16);
    __m128i x3 = load16(p + 32);
    __m128i x4 = load16(p + 48);
    p += 64;
    len -= 64;

    while (len >= 64) {
        x1 = fold(x1, k1k2, load16(p));
        x2 = fold(x2, k1k2, load16(p + 16));
        x3 = fold(x3, k1k2, load16(p + 32));
        x4 = fold(x4, k1k2, load16(p + 48));
        p += 64;
        len -= 64;
    }

    x1 = fold(x1, k3k4, x2);
    x1 = fold(x1, k3k4, x3);
    x1 = fold(x1, k3k4, x4);
    while (len >= 16) {
        x1 = fold(x1, k3k4, load16(p));
        p += 16;
        len -= 16;
    }

    // 128 bits to 64.
    __m128i x = _mm_xor_si128(_mm_srli_si128(x1, 8), _mm_clmulepi64_si128(x1, k3k4, 0x10));
    // 64 bits to 32.
    x = _mm_xor_si128(_mm_clmulepi64_si128(_mm_and_si128(x, low32), k5, 0x00),
                      _mm_srli_si128(x, 4));
    // Barrett reduction to the 32-bit register.
    __m128i t = _mm_clmulepi64_si128(_mm_and_si128(x, low32), poly, 0x10);
    t = _mm_clmulepi64_si128(_mm_and_si128(t, low32), poly, 0x00);
    x = _mm_xor_si128(x, t);
    return static_cast<quint32>(_mm_extract_epi32(x, 1));
}

bool detectFolding() {
    __builtin_cpu_init();
    return __builtin_cpu_supports("pclmul") && __builtin_cpu_supports("sse4.1");
}

#endif

const unsigned char *bytes(const void *data) {
    return static_cast<const unsigned char *>(data);
}

} // namespace

// ---- CRC-16

quint16 crc16UpdateBytewise(quint16 crc, const void *data, std::size_t length) {
    const unsigned char *p = bytes(data);
    for (std::size_t i = 0; i < length; ++i)
        crc = static_cast<quint16>(kCrc16.t[0][(crc ^ p[i]) & 0xFF] ^ (crc >> 8));
    return crc;
}

quint16 crc16UpdateSliced(quint16 crc, const void *data, std::size_t length) {
    return sliceUpdate(kCrc16, crc, bytes(data), length);
}

quint16 crc16Update(quint16 crc, const void *data, std::size_t length) {
    return crc16UpdateSliced(crc, data, length);
}

quint16 CalcCRC16(const void *data, std::size_t length) {
    return crc16Update(kCrc16Initial, data, length);
}

// ---- CRC-32

quint32 crc32TableEntry(int index) {
    return kCrc32.t[0][index & 0xFF];
}

quint32 crc32Bytewise(quint32 crc, const void *data, std::size_t length) {
    const unsigned char *p = bytes(data);
    quint32 reg = ~crc;
    for (std::size_t i = 0; i < length; ++i)
        reg = kCrc32.t[0][(reg ^ p[i]) & 0xFF] ^ (reg >> 8);
    return ~reg;
}

quint32 crc32Sliced(quint32 crc, const void *data, std::size_t length) {
    return ~sliceUpdate(kCrc32, ~crc, bytes(data), length);
}

bool crc32FoldingAvailable() {
#ifdef VELMORA_CRC_X86
    static const bool available = detectFolding();
    return available;
#else
    return false;
#endif
}

quint32 crc32Folding(quint32 crc, const void *data, std::size_t length) {
#ifdef VELMORA_CRC_X86
    const unsigned char *p = bytes(data);
    quint32 reg = ~crc;
    if (length >= 64) {
        const std::size_t chunk = length & ~std::size_t(15);
        reg = foldRegister(reg, p, chunk);
        p += chunk;
        length -= chunk;
    }
    return ~sliceUpdate(kCrc32, reg, p, length);
#else
    return crc32Sliced(crc, data, length);
#endif
}

quint32 crc32(quint32 crc, const void *data, std::size_t length) {
    static const auto impl = crc32FoldingAvailable() ? &crc32Folding : &crc32Sliced;
    return impl(crc, data, length);
}

// ---- Files

namespace {

// Blocks of 256 KiB: large enough that the system calls cost nothing, small enough that the
// block read is still in the processor's cache when the CRC runs over it.
constexpr std::size_t kBlockSize = std::size_t{256} * 1024;
constexpr int kBlocksPerPoll = 32;

template <typename Update>
FileChecksum checksumFile(const QString &path, const ReadPoll &poll, FileOps &ops, Update update) {
    FileChecksum result;
    if (path.isEmpty())
        return result;
    // Opened first and examined through the descriptor: one look at the file, by its own bytes,
    // and through the seam that lets a test make it unreadable.
    const Result<int> opened = ops.openRead(path);
    if (!opened) {
        const int error = opened.errorCode();
        if (error == ENOENT || error == ENOTDIR)
            return result; // no file there
        if (error == FileOps::kNotRegularFile || error == ENXIO) {
            // A FIFO, a socket or a device: no file for a list either, and never read.
            result.error = FileOps::errorText(FileOps::kNotRegularFile);
            return result;
        }
        result.status = FileChecksum::Unreadable;
        result.error = opened.error();
        return result;
    }
    const int fd = *opened;
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        result.status = FileChecksum::Unreadable;
        result.error = FileOps::errorText(errno);
        ::close(fd);
        return result;
    }
    if (S_ISDIR(st.st_mode)) {
        // No file for a list, but a command given a folder says so rather than "not found".
        result.error = FileOps::errorText(EISDIR);
        ::close(fd);
        return result;
    }
    if (!S_ISREG(st.st_mode)) {
        // A FIFO would wait for a writer for ever, a device such as /dev/zero never ends: only
        // a regular file is read, and anything else is no file for a list, as a folder is.
        result.error = FileOps::errorText(FileOps::kNotRegularFile);
        ::close(fd);
        return result;
    }
#ifdef POSIX_FADV_SEQUENTIAL
    ::posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
#endif
    thread_local std::unique_ptr<unsigned char[]> buffer(new unsigned char[kBlockSize]);
    qint64 size = 0;
    int blocks = 0;
    for (;;) {
        const ssize_t got = ::read(fd, buffer.get(), kBlockSize);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            result.status = FileChecksum::Unreadable;
            result.error = FileOps::errorText(errno);
            ::close(fd);
            return result;
        }
        if (got == 0)
            break;
        update(buffer.get(), static_cast<std::size_t>(got));
        size += got;
        if (poll && ++blocks % kBlocksPerPoll == 0 && !poll()) {
            ::close(fd);
            result.status = FileChecksum::Unreadable;
            return result;
        }
    }
    ::close(fd);
    result.status = FileChecksum::Ok;
    result.size = size;
    return result;
}

} // namespace

FileChecksum GetFileCRC32(const QString &path, FileOps &ops, const ReadPoll &poll) {
    quint32 crc = 0;
    FileChecksum result = checksumFile(
        path, poll, ops, [&crc](const unsigned char *p, std::size_t n) { crc = crc32(crc, p, n); });
    if (result.ok())
        result.crc = crc;
    return result;
}

FileChecksum fileCRC16(const QString &path, FileOps &ops, const ReadPoll &poll) {
    quint16 crc = kCrc16Initial;
    FileChecksum result =
        checksumFile(path, poll, ops, [&crc](const unsigned char *p, std::size_t n) {
            crc = crc16Update(crc, p, n);
        });
    if (result.ok())
        result.crc = crc;
    return result;
}

QString crc16Text(quint16 crc) {
    return QStringLiteral("%1").arg(crc, 4, 16, QLatin1Char('0')).toUpper();
}

QString crc32Text(quint32 crc) {
    return QStringLiteral("%1").arg(crc, 8, 16, QLatin1Char('0')).toUpper();
}

} // namespace velmora
