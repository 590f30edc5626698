// The image component: reads pictures with Qt's image plug-ins (a JPEG fitted into a box with
// libjpeg's DCT scaling, see jpegdecoder.h) and hands them out as bitmap files in task-allocator
// blocks, writes BMP and JPEG files, and names what it reads.
//
// Every call works on its own objects (one QImageReader per load), so the server may be used
// from several threads at once. No C++ exception leaves a method: each maps to an HRESULT.

#include "haldex/bmpfile.h"
#include "haldex/decodebudget.h"
#include "haldex/ihaldexserver.h"
#include "haldex/jpegdecoder.h"
#include "haldex/modernformats.h"
#include "haldex/rawdecoder.h"
#include "haldex/taskalloc.h"

#include <QApplication>
#include <QColorSpace>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <QLabel>
#include <QMimeDatabase>
#include <QSaveFile>
#include <QThread>
#include <QVBoxLayout>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <mutex>
#include <new>
#include <optional>
#include <set>
#include <string>
#include <utility>

namespace {

using haldex::HRESULT;

constexpr unsigned kMajor = 1, kMinor = 2, kRelease = 0, kBuild = 15;
constexpr std::uint32_t kVersion = haldex::makeVersion(kMajor, kMinor, kRelease, kBuild);
constexpr HRESULT CLASS_E_CLASSNOTAVAILABLE = HRESULT(0x80040111u);

// The interface id every COM object answers to.
constexpr haldex::Guid IID_IUnknown = {
    0x00000000, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};

// Pictures of modern cameras pass Qt's default decoding limit (128 MB); a 100-megapixel
// picture needs 400 MB as 32-bit pixels. Qt's readers refuse what passes the component's own
// pixel limit as 32-bit pixels.
constexpr int kAllocationLimitMb = int((haldex::kMaxPicturePixels * 4 + (1 << 20) - 1) >> 20);

// Bytes per pixel a decode by Qt's readers takes at its peak: the reader's picture and the
// bitmap block (or the scaled and converted copies) side by side.
constexpr std::uint64_t kQtBytesPerPixel = 8;

// What a load reports besides its result code.
struct LoadOutcome {
    std::uint32_t state = 0;
    QSize refused; // the declared size of a picture refused as too large
};

QString decodePath(const char *path) {
    return QFile::decodeName(path);
}

// Opens a path for reading only when it names a regular file: a descriptor, or -1. The open
// never waits (O_NONBLOCK): a FIFO named like a picture would hold a loading thread, and the
// window that waits for it, until some writer came. Whatever is not a regular file (a FIFO,
// a socket, a device such as /dev/zero that never ends) is closed again unread.
int openRegularFile(const char *path) {
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0)
        return -1;
    struct ::stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return -1;
    }
    // A regular file's reads never wait anyway; the flag goes so the reads are the usual ones.
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0)
        ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    return fd;
}

// A picture file opened by its path's bytes. A Linux file name need not be UTF-8 (CP932 names
// from Windows archives are common), and QImageReader given a QString would open another
// name or none. The reader still asks the device for its name to choose a plug-in by the
// extension before it looks at the contents, so the name is answered from the bytes given.
//
// Unbuffered, so that each read is the decoder's own: the file also notes when a decoder asked
// for bytes past its end, which is how a picture cut short shows (Qt's JPEG reader then fills
// the rest with grey and reports success).
// Only a regular file is opened (see openRegularFile); anything else stays closed, and every
// decoder reads from this one checked descriptor, never from the path again.
class PictureFile final : public QFile {
public:
    explicit PictureFile(const char *path) : m_name(QString::fromUtf8(path)) {
        const int fd = openRegularFile(path);
        if (fd >= 0 &&
            !open(fd, QIODevice::ReadOnly | QIODevice::Unbuffered, QFileDevice::AutoCloseHandle))
            ::close(fd);
    }
    QString fileName() const override { return m_name; }

    // Forgets the reads so far: the probes for the format and the size peek at more bytes than
    // a small picture has.
    void clearReadNotes() { m_ranOut = m_cameShort = false; }
    // A read found nothing left.
    bool ranOut() const { return m_ranOut; }
    // A read found fewer bytes than it asked for.
    bool cameShort() const { return m_cameShort; }

protected:
    qint64 readData(char *data, qint64 maxSize) override {
        const qint64 got = QFile::readData(data, maxSize);
        if (maxSize > 0 && got == 0)
            m_ranOut = true;
        if (got >= 0 && got < maxSize)
            m_cameShort = true;
        return got;
    }

private:
    QString m_name; // for its extension only; the file is already open
    bool m_ranOut = false;
    bool m_cameShort = false;
};

// Whether a picture Qt's reader decoded lacks part of its file. JPEG and PNG readers take the
// file in chunks up to the end of the picture, so a read that finds nothing means the file was
// cut short. The BMP reader asks for each row exactly, so any short read means missing rows.
// Other readers may read to the file's end (GIF, WebP) or fail on a cut file (TIFF).
bool readPastEnd(const PictureFile &file, const QByteArray &format) {
    if (format == "jpeg" || format == "png")
        return file.ranOut();
    if (format == "bmp")
        return file.cameShort();
    return false;
}

// The lower-case extensions, with their dot, of everything the installed plug-ins read and of
// the formats read by the component's own decoders.
std::string extensionList() {
    std::set<std::string> exts = {".avif", ".heic", ".heif", ".hif", ".jxl"};
    exts.insert(haldex::rawExtensions().begin(), haldex::rawExtensions().end());
    auto add = [&exts](const QString &suffix) {
        const QString s = suffix.toLower();
        if (s.isEmpty())
            return;
        // Plain ASCII separated by commas; a compound suffix ("svg.gz") is left out, as a
        // file's extension is what follows its last dot.
        for (const QChar c : s)
            if (c.unicode() > 0x7E || c == u',' || c == u'.' || c.isSpace())
                return;
        exts.insert("." + s.toStdString());
    };
    for (const QByteArray &format : QImageReader::supportedImageFormats())
        add(QString::fromLatin1(format));
    const QMimeDatabase mimes;
    for (const QByteArray &name : QImageReader::supportedMimeTypes()) {
        const QMimeType type = mimes.mimeTypeForName(QString::fromLatin1(name));
        if (type.isValid())
            for (const QString &suffix : type.suffixes())
                add(suffix);
    }
    std::string text;
    for (const std::string &e : exts) {
        if (!text.empty())
            text += ',';
        text += e;
    }
    return text;
}

QString versionText() {
    return QStringLiteral("%1.%2.%3 build %4").arg(kMajor).arg(kMinor).arg(kRelease).arg(kBuild);
}

using haldex::reducedSize;

// Whether a PNG file names an ICC profile (an iCCP chunk before its pixels). Read by the file's
// handle, so the reader's position stays where it is.
bool pngHasIccProfile(int fd) {
    qint64 at = 8; // after the signature
    for (int chunks = 0; chunks < 4096; ++chunks) {
        std::uint8_t header[8];
        if (::pread(fd, header, sizeof header, off_t(at)) != ssize_t(sizeof header))
            return false;
        const std::uint32_t length = (std::uint32_t(header[0]) << 24) |
                                     (std::uint32_t(header[1]) << 16) |
                                     (std::uint32_t(header[2]) << 8) | std::uint32_t(header[3]);
        if (std::memcmp(header + 4, "iCCP", 4) == 0)
            return true;
        if (std::memcmp(header + 4, "IDAT", 4) == 0 || std::memcmp(header + 4, "IEND", 4) == 0)
            return false;
        at += qint64(length) + 12;
    }
    return false;
}

// The colour space a picture's pixels are in, as its file embeds it: the ICC profile Qt's
// readers (JPEG, PNG, WebP, TIFF) turn into the image's colour space. Qt also makes a colour
// space of a PNG's gamma and chromaticity chunks; without a profile those are mostly a writer's
// rounded sRGB (ImageMagick writes them into every file), and such pictures show as stored.
QColorSpace embeddedSpace(const QImage &image, const QByteArray &format, int fd) {
    const QColorSpace space = image.colorSpace();
    if (!space.isValid() || space == QColorSpace(QColorSpace::SRgb))
        return {};
    if (format == "png" && !pngHasIccProfile(fd))
        return {};
    return space;
}

// Asks for huge pages under a large block. A 24-megapixel picture fills 96 MB, and taking
// that in 4 KiB page faults costs the decoder about a fifth of its time (far more inside a
// virtual machine); in 2 MiB pages it is a few dozen faults. Only advice: where the kernel
// has no huge pages to give, nothing changes.
void adviseHugePages(void *block, std::size_t size) {
    constexpr std::uintptr_t kHuge = std::uintptr_t(2) << 20;
    if (size < 4 * kHuge)
        return;
    const auto start = (reinterpret_cast<std::uintptr_t>(block) + kHuge - 1) & ~(kHuge - 1);
    const auto end = (reinterpret_cast<std::uintptr_t>(block) + size) & ~(kHuge - 1);
    if (end > start)
        madvise(reinterpret_cast<void *>(start), end - start, MADV_HUGEPAGE);
}

// A task block holding one bitmap file, freed unless released.
class BlockGuard {
public:
    explicit BlockGuard(std::uint32_t size)
        : m_block(static_cast<std::uint8_t *>(haldex::taskAlloc(size))) {
        if (m_block)
            adviseHugePages(m_block, size);
    }
    ~BlockGuard() { haldex::taskFree(m_block); }
    BlockGuard(const BlockGuard &) = delete;
    BlockGuard &operator=(const BlockGuard &) = delete;
    std::uint8_t *get() const { return m_block; }
    std::uint8_t *release() { return std::exchange(m_block, nullptr); }

private:
    std::uint8_t *m_block;
};

// Writes an already decoded picture as a new bitmap file block; nullptr when it cannot be one.
std::uint8_t *packImage(const QImage &decoded) {
    const QImage image = haldex::bmp::normalize(decoded);
    const auto layout = haldex::bmp::planFor(image);
    if (image.isNull() || !layout)
        return nullptr;
    BlockGuard block(layout->fileSize);
    if (!block.get())
        throw std::bad_alloc();
    haldex::bmp::write(block.get(), *layout, image);
    return block.release();
}

// Scales a decoded picture down to the box in full colour: a palette picture scaled as it is
// stays in its palette.
QImage scaledInto(const QImage &image, const QSize &box) {
    const QSize target = reducedSize(image.size(), box);
    if (target == image.size())
        return image;
    const bool alpha = image.hasAlphaChannel();
    return image.convertToFormat(alpha ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32)
        .scaled(target, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

// Hands a picture of the component's own decoders out: brought to the box exactly when
// fitted (a reduced source, a thumbnail or a 1:8 pass, is at least the size asked for and has
// the picture's proportions to within a pixel), packed, with the picture's own size.
HRESULT handOut(haldex::DecodedPicture &decoded, const QSize &box, bool fit, std::int32_t *height,
                std::int32_t *width, std::uint8_t **out) {
    QImage image = std::move(decoded.image);
    const QSize target = fit ? reducedSize(decoded.own, box) : image.size();
    if (image.size() != target)
        image = image
                    .convertToFormat(image.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied
                                                             : QImage::Format_RGB32)
                    .scaled(target, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    std::uint8_t *packed = packImage(image);
    if (!packed)
        return haldex::E_FAIL;
    *height = decoded.own.height();
    *width = decoded.own.width();
    *out = packed;
    return haldex::S_OK;
}

// HEIF/HEIC, AVIF and JPEG XL: the whole file in memory, read by the component's own decoders.
HRESULT loadModern(QFile &file, haldex::ModernKind kind, std::int32_t *height, std::int32_t *width,
                   bool fit, std::uint8_t **out, LoadOutcome &outcome) {
    // A compressed file larger than the decoding limit cannot hold a picture within it.
    if (file.size() > (qint64(kAllocationLimitMb) << 20))
        return haldex::E_FAIL;
    const QByteArray bytes = file.readAll();
    if (bytes.isEmpty())
        return haldex::E_FAIL;
    haldex::DecodeRequest request;
    request.box = QSize(*width, *height);
    request.fit = fit;
    request.budget = &haldex::DecodeBudget::process();
    request.refusedSize = &outcome.refused;
    const auto *data = reinterpret_cast<const std::uint8_t *>(bytes.constData());
    std::optional<haldex::DecodedPicture> decoded =
        kind == haldex::ModernKind::Heif
            ? haldex::decodeHeif(data, std::size_t(bytes.size()), request)
            : haldex::decodeJxl(data, std::size_t(bytes.size()), request);
    if (outcome.refused.isValid())
        return haldex::E_OUTOFMEMORY;
    if (!decoded || decoded->image.isNull())
        return haldex::E_FAIL;
    return handOut(*decoded, request.box, fit, height, width, out);
}

// Not a result the component hands out: the JPEG is left to Qt's reader.
constexpr HRESULT S_LEFT_TO_QT = 1;

// A JPEG reduced into the box by libjpeg's DCT scaling: a fraction of a full decode. What the
// reduced decoder leaves (a picture wanted whole, CMYK, a file libjpeg gives up on) goes on
// to Qt's reader, so such files load, fail or show as damaged as they always did.
HRESULT loadJpegReduced(PictureFile &file, std::int32_t *height, std::int32_t *width,
                        std::uint8_t **out, LoadOutcome &outcome) {
    haldex::DecodeRequest request;
    request.box = QSize(*width, *height);
    request.fit = true;
    request.budget = &haldex::DecodeBudget::process();
    haldex::JpegDecode jpeg = haldex::decodeJpegReduced(file.handle(), request);
    switch (jpeg.outcome) {
    case haldex::JpegDecode::Outcome::LeftToQt:
        return S_LEFT_TO_QT;
    case haldex::JpegDecode::Outcome::TooLarge:
        outcome.refused = jpeg.declared.isValid() ? jpeg.declared : QSize(0, 0);
        return haldex::E_OUTOFMEMORY;
    case haldex::JpegDecode::Outcome::Decoded:
        break;
    }
    const HRESULT hr = handOut(jpeg.picture, request.box, true, height, width, out);
    if (hr == haldex::S_OK)
        outcome.state = jpeg.ranOut ? haldex::kLoadDamaged : 0;
    return hr;
}

// A raw file's bytes, read whole. Not mapped: a file cut short by another program while it
// is decoded would end the process (SIGBUS) instead of failing the load.
class RawBytes {
public:
    explicit RawBytes(QFile &file) {
        const qint64 size = file.size();
        // A file larger than the decoding limit cannot hold a picture within it.
        if (size <= 0 || size > (qint64(kAllocationLimitMb) << 20))
            return;
        m_read = file.readAll();
    }
    const std::uint8_t *data() const {
        return reinterpret_cast<const std::uint8_t *>(m_read.constData());
    }
    std::size_t size() const { return std::size_t(m_read.size()); }

private:
    QByteArray m_read;
};

// A camera's raw picture through LibRaw; nullopt when the file is a TIFF LibRaw does not take
// for one, which Qt's TIFF reader reads then.
std::optional<HRESULT> loadRaw(QFile &file, haldex::RawKind kind, std::int32_t *height,
                               std::int32_t *width, bool fit, std::uint8_t **out,
                               LoadOutcome &outcome) {
    std::optional<haldex::DecodedPicture> decoded;
    haldex::RawNotes notes;
    haldex::DecodeRequest request;
    request.box = QSize(*width, *height);
    request.fit = fit;
    request.budget = &haldex::DecodeBudget::process();
    request.refusedSize = &outcome.refused;
    {
        const RawBytes bytes(file);
        if (bytes.size() == 0) // a TIFF too large to take whole is still Qt's reader's
            return kind == haldex::RawKind::MaybeRaw ? std::nullopt
                                                     : std::optional<HRESULT>(haldex::E_FAIL);
        decoded = haldex::decodeRaw(bytes.data(), bytes.size(), request, &notes);
    }
    if (notes.failure == haldex::RawFailure::NotRaw && kind == haldex::RawKind::MaybeRaw) {
        outcome.refused = QSize();
        return std::nullopt;
    }
    if (outcome.refused.isValid())
        return haldex::E_OUTOFMEMORY;
    if (!decoded || decoded->image.isNull())
        return haldex::E_FAIL;
    const HRESULT hr = handOut(*decoded, request.box, fit, height, width, out);
    if (hr == haldex::S_OK)
        outcome.state = notes.cutShort ? haldex::kLoadDamaged : 0;
    return hr;
}

// The size a picture of Qt's readers is decoded at, and what its decode reserves: a reader
// that cannot tell the size before decoding takes as much as the largest picture would.
std::uint64_t qtDecodeCost(const QSize &decodedSize) {
    if (!decodedSize.isValid())
        return std::min(haldex::decodeCost(haldex::kMaxPicturePixels, 1, kQtBytesPerPixel),
                        haldex::DecodeBudget::process().total());
    return haldex::decodeCost(std::uint64_t(decodedSize.width()),
                              std::uint64_t(decodedSize.height()), kQtBytesPerPixel);
}

HRESULT loadImage(const char *path, std::int32_t *height, std::int32_t *width, bool fit,
                  std::uint8_t **out, LoadOutcome &outcome) {
    std::uint32_t *state = &outcome.state;
    PictureFile file(path);
    if (!file.isOpen())
        return haldex::E_FAIL;
    // The contents decide, as for every format: a JPEG named .heic is a JPEG.
    const QByteArray head = file.peek(4096);
    const auto *headBytes = reinterpret_cast<const std::uint8_t *>(head.constData());
    // A raw file first: most are TIFFs, and a DNG is not its first directory's thumbnail.
    if (const haldex::RawKind raw = haldex::sniffRaw(headBytes, std::size_t(head.size()));
        raw != haldex::RawKind::None) {
        if (const std::optional<HRESULT> hr = loadRaw(file, raw, height, width, fit, out, outcome))
            return *hr;
        file.seek(0);
    }
    const haldex::ModernKind kind = haldex::sniffModern(headBytes, std::size_t(head.size()));
    if (kind != haldex::ModernKind::None)
        return loadModern(file, kind, height, width, fit, out, outcome);
    if (fit && haldex::looksLikeJpeg(reinterpret_cast<const std::uint8_t *>(head.constData()),
                                     std::size_t(head.size()))) {
        const HRESULT hr = loadJpegReduced(file, height, width, out, outcome);
        if (hr != S_LEFT_TO_QT)
            return hr;
    }
    QImageReader reader(&file);
    reader.setAutoTransform(true); // camera pictures stand the way they were taken
    const QSize box(*width, *height);
    // Asked before decoding: once the picture is read, the reader no longer tells.
    const QByteArray format = reader.format();

    // The stored size, and the size after the orientation recorded in the file.
    const QSize stored = reader.size();
    const bool turned = reader.transformation() & QImageIOHandler::TransformationRotate90;
    QSize own = turned ? stored.transposed() : stored;
    // A header may claim any size (a 38-byte WebP declares 16383 x 16383): it decides before
    // anything is allocated.
    if (stored.isValid() && !haldex::withinPictureLimit(std::uint64_t(stored.width()),
                                                        std::uint64_t(stored.height()))) {
        outcome.refused = own;
        return haldex::E_OUTOFMEMORY;
    }

    // Reduced decoding only where the plug-in reduces correctly: JPEG decodes straight at a
    // smaller scale. Others are decoded whole and scaled here, as Qt's PNG reader reduces a
    // palette picture within its palette (a 1-bit picture comes out as dots).
    bool scaleAfter = false;
    if (stored.isValid() && fit) {
        const QSize target = reducedSize(own, box);
        if (target != own) {
            if (format == "jpeg")
                reader.setScaledSize(turned ? target.transposed() : target); // before turning
            else
                scaleAfter = true;
        }
    }

    // The memory of the decode, held until the picture is packed.
    haldex::DecodeBudget::Ticket reserved;
    if (!haldex::DecodeBudget::process().reserve(
            qtDecodeCost(reader.scaledSize().isValid() ? reader.scaledSize() : stored),
            &reserved)) {
        outcome.refused = own.isValid() ? own : QSize(0, 0);
        return haldex::E_OUTOFMEMORY;
    }

    // The common case, a colour picture decoded at its own orientation into 32-bit pixels:
    // decode straight into the block's pixel array and turn the rows over in place, so the
    // picture is written once.
    if (stored.isValid() && !turned && !scaleAfter &&
        reader.imageFormat() == QImage::Format_RGB32) {
        const QSize size = reader.scaledSize().isValid() ? reader.scaledSize() : stored;
        const auto layout = haldex::bmp::plan(size.width(), size.height(), 32);
        if (layout && layout->fileSize <= std::uint64_t(kAllocationLimitMb) << 20) {
            BlockGuard block(layout->fileSize);
            if (!block.get())
                return haldex::E_OUTOFMEMORY;
            haldex::bmp::writeHeaders(block.get(), *layout);
            std::uint8_t *pixels = block.get() + layout->offBits;
            QImage target(pixels, size.width(), size.height(), qsizetype(layout->stride),
                          QImage::Format_RGB32);
            file.clearReadNotes();
            if (!reader.read(&target))
                return haldex::E_FAIL;
            // Converted where the pixels lie: an RGB32 image on the block's own memory.
            haldex::convertToSrgb(target, embeddedSpace(target, format, file.handle()));
            if (target.constBits() == pixels && target.size() == size &&
                target.format() == QImage::Format_RGB32) {
                haldex::bmp::flipRows(pixels, layout->stride, size.height());
                *height = own.height();
                *width = own.width();
                *out = block.release();
                *state = readPastEnd(file, format) ? haldex::kLoadDamaged : 0;
                return haldex::S_OK;
            }
            // The reader made its own image after all: pack that one.
            std::uint8_t *packed = packImage(target);
            if (!packed)
                return haldex::E_FAIL;
            *height = own.height();
            *width = own.width();
            *out = packed;
            *state = readPastEnd(file, format) ? haldex::kLoadDamaged : 0;
            return haldex::S_OK;
        }
    }

    QImage image;
    file.clearReadNotes();
    if (!reader.read(&image) || image.isNull())
        return haldex::E_FAIL;
    const QColorSpace space = embeddedSpace(image, format, file.handle());
    if (!own.isValid()) {
        own = image.size(); // the plug-in could not tell the size before decoding
        scaleAfter = fit;
    }
    if (scaleAfter)
        image = scaledInto(image, box);
    // After the reduction, where there are fewer pixels to convert.
    haldex::convertToSrgb(image, space);
    if (image.isNull())
        return haldex::E_OUTOFMEMORY; // the scaled or converted copy could not be made
    std::uint8_t *packed = packImage(image);
    if (!packed)
        return haldex::E_FAIL;
    *height = own.height();
    *width = own.width();
    *out = packed;
    *state = readPastEnd(file, format) ? haldex::kLoadDamaged : 0;
    return haldex::S_OK;
}

// The picture's own size from its header, as a load would report it; decoded only where the
// format's reader cannot tell the size before decoding.
HRESULT measureImage(const char *path, std::int32_t *height, std::int32_t *width) {
    auto report = [&](const QSize &own) {
        *height = own.height();
        *width = own.width();
        return haldex::S_OK;
    };
    {
        PictureFile file(path);
        if (!file.isOpen())
            return haldex::E_FAIL;
        const QByteArray head = file.peek(4096);
        const auto *headBytes = reinterpret_cast<const std::uint8_t *>(head.constData());
        if (const haldex::RawKind raw = haldex::sniffRaw(headBytes, std::size_t(head.size()));
            raw != haldex::RawKind::None) {
            haldex::RawFailure failure = haldex::RawFailure::None;
            std::optional<QSize> own;
            {
                const RawBytes bytes(file);
                if (bytes.size() != 0)
                    own = haldex::rawSize(bytes.data(), bytes.size(), &failure);
                else
                    failure = haldex::RawFailure::NotRaw; // too large to take whole
            }
            if (own)
                return report(*own);
            if (failure != haldex::RawFailure::NotRaw || raw != haldex::RawKind::MaybeRaw)
                return haldex::E_FAIL;
            file.seek(0); // a plain TIFF
        }
        const haldex::ModernKind kind = haldex::sniffModern(headBytes, std::size_t(head.size()));
        if (kind != haldex::ModernKind::None) {
            if (file.size() > (qint64(kAllocationLimitMb) << 20))
                return haldex::E_FAIL;
            const QByteArray bytes = file.readAll();
            const auto *data = reinterpret_cast<const std::uint8_t *>(bytes.constData());
            const std::optional<QSize> own = kind == haldex::ModernKind::Heif
                                                 ? haldex::heifSize(data, std::size_t(bytes.size()))
                                                 : haldex::jxlSize(data, std::size_t(bytes.size()));
            return own ? report(*own) : haldex::E_FAIL;
        }
        QImageReader reader(&file);
        reader.setAutoTransform(true);
        const QSize stored = reader.size();
        if (stored.isValid() && !stored.isEmpty())
            return report(reader.transformation() & QImageIOHandler::TransformationRotate90
                              ? stored.transposed()
                              : stored);
    }
    std::uint8_t *block = nullptr;
    LoadOutcome outcome;
    *height = *width = 0;
    const HRESULT hr = loadImage(path, height, width, false, &block, outcome);
    haldex::taskFree(block);
    return hr;
}

HRESULT saveImage(const char *path, const std::uint8_t *file, std::int32_t length,
                  std::int32_t format, std::int32_t quality) {
    const char *kind = format == 0 ? "BMP" : format == 1 ? "JPEG" : nullptr;
    if (!kind)
        return haldex::E_INVALIDARG;
    const QImage image = QImage::fromData(
        QByteArray::fromRawData(reinterpret_cast<const char *>(file), qsizetype(length)), "BMP");
    if (image.isNull())
        return haldex::E_INVALIDARG;
    // The old file stays as it was unless the new one is complete.
    QSaveFile out(decodePath(path));
    if (!out.open(QIODevice::WriteOnly))
        return haldex::E_FAIL;
    QImageWriter writer(&out, kind);
    if (format == 1)
        writer.setQuality(std::clamp(int(quality & 0xFFFF), 1, 100));
    if (!writer.write(image)) {
        out.cancelWriting();
        return haldex::E_FAIL;
    }
    return out.commit() ? haldex::S_OK : haldex::E_FAIL;
}

void showSettings(void *ownerWindow) {
    // A dialog needs a widget application and its thread; a program without one gets nothing.
    auto *app = qobject_cast<QApplication *>(QCoreApplication::instance());
    if (!app || QThread::currentThread() != app->thread())
        return;
    QDialog dialog(static_cast<QWidget *>(ownerWindow));
    dialog.setObjectName(QStringLiteral("HaldexSettings"));
    dialog.setWindowTitle(QStringLiteral("Haldex"));
    auto *layout = new QVBoxLayout(&dialog);
    auto *version = new QLabel(QStringLiteral("Haldex %1").arg(versionText()), &dialog);
    version->setObjectName(QStringLiteral("LblVersion"));
    layout->addWidget(version);
    auto *caption =
        new QLabel(QCoreApplication::translate("HaldexServer", "読み込める形式:"), &dialog);
    layout->addWidget(caption);
    auto *formats =
        new QLabel(QString::fromStdString(extensionList()).replace(u',', u' '), &dialog);
    formats->setObjectName(QStringLiteral("LblFormats"));
    formats->setWordWrap(true);
    formats->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(formats);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok, &dialog);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    layout->addWidget(buttons);
    dialog.exec();
}

// Runs one method body, turning any escaping exception into a result code.
template <typename F> HRESULT guarded(F &&body) noexcept {
    try {
        return body();
    } catch (const std::bad_alloc &) {
        return haldex::E_OUTOFMEMORY;
    } catch (...) {
        return haldex::E_FAIL;
    }
}

class HaldexServer final : public haldex::IHaldexServer3 {
public:
    HaldexServer() = default;
    HaldexServer(const HaldexServer &) = delete;
    HaldexServer &operator=(const HaldexServer &) = delete;

    HRESULT QueryInterface(const haldex::Guid &iid, void **object) override {
        if (!object)
            return haldex::E_POINTER;
        if (iid == haldex::IID_IHaldexServer || iid == IID_IUnknown) {
            AddRef();
            *object = static_cast<haldex::IHaldexServer *>(this);
            return haldex::S_OK;
        }
        if (iid == haldex::IID_IHaldexServer2) {
            AddRef();
            *object = static_cast<haldex::IHaldexServer2 *>(this);
            return haldex::S_OK;
        }
        if (iid == haldex::IID_IHaldexServer3) {
            AddRef();
            *object = static_cast<haldex::IHaldexServer3 *>(this);
            return haldex::S_OK;
        }
        *object = nullptr;
        return haldex::E_NOINTERFACE;
    }

    std::uint32_t AddRef() override { return m_refs.fetch_add(1, std::memory_order_relaxed) + 1; }

    std::uint32_t Release() override {
        const std::uint32_t left = m_refs.fetch_sub(1, std::memory_order_acq_rel) - 1;
        if (left == 0)
            delete this;
        return left;
    }

    HRESULT GetVersion(std::uint32_t *version) override {
        if (!version)
            return haldex::E_POINTER;
        *version = kVersion;
        return haldex::S_OK;
    }

    HRESULT ShowSettings(void *ownerWindow) override {
        return guarded([&] {
            showSettings(ownerWindow);
            return haldex::S_OK;
        });
    }

    HRESULT GetExtensions(char **text) override {
        if (!text)
            return haldex::E_POINTER;
        *text = nullptr;
        return guarded([&] {
            const std::string list = extensionList();
            auto *block = static_cast<char *>(haldex::taskAlloc(list.size() + 1));
            if (!block)
                return haldex::E_OUTOFMEMORY;
            std::memcpy(block, list.c_str(), list.size() + 1);
            *text = block;
            return haldex::S_OK;
        });
    }

    HRESULT LoadImage(char *path, std::int32_t *height, std::int32_t *width, std::int32_t fit,
                      std::uint8_t **image) override {
        std::uint32_t state = 0;
        return LoadImageWithState(path, height, width, fit, image, &state);
    }

    HRESULT LoadImageWithState(char *path, std::int32_t *height, std::int32_t *width,
                               std::int32_t fit, std::uint8_t **image,
                               std::uint32_t *state) override {
        if (state)
            *state = 0;
        if (!image)
            return haldex::E_POINTER;
        *image = nullptr;
        if (!path || !height || !width || !state)
            return haldex::E_POINTER;
        LoadOutcome outcome;
        const HRESULT hr = guarded(
            [&] { return loadImage(path, height, width, (fit & 0xFF) != 0, image, outcome); });
        if (hr == haldex::S_OK) {
            *state = outcome.state;
        } else if (outcome.refused.isValid()) {
            *state = haldex::kLoadTooLarge;
            *height = outcome.refused.height();
            *width = outcome.refused.width();
        }
        return hr;
    }

    HRESULT GetImageSize(char *path, std::int32_t *height, std::int32_t *width) override {
        if (!path || !height || !width)
            return haldex::E_POINTER;
        return guarded([&] { return measureImage(path, height, width); });
    }

    HRESULT Setup() override { return haldex::S_OK; }

    HRESULT SaveImage(char *path, const std::uint8_t *bitmapFile, std::int32_t length,
                      std::int32_t format, std::int32_t quality) override {
        if (!path || !bitmapFile)
            return haldex::E_POINTER;
        if (length <= 0)
            return haldex::E_INVALIDARG;
        return guarded([&] { return saveImage(path, bitmapFile, length, format, quality); });
    }

private:
    ~HaldexServer() = default;
    std::atomic<std::uint32_t> m_refs{1};
};

} // namespace

extern "C" __attribute__((visibility("default"))) haldex::HRESULT
HaldexCreateInstance(const haldex::Guid *clsid, const haldex::Guid *iid, void **object) {
    if (!object)
        return haldex::E_POINTER;
    *object = nullptr;
    if (!clsid || !iid)
        return haldex::E_POINTER;
    if (!(*clsid == haldex::CLSID_HaldexServer))
        return CLASS_E_CLASSNOTAVAILABLE;
    return guarded([&] {
        static std::once_flag limitRaised;
        std::call_once(limitRaised, [] {
            if (QImageReader::allocationLimit() > 0 &&
                QImageReader::allocationLimit() < kAllocationLimitMb)
                QImageReader::setAllocationLimit(kAllocationLimitMb);
        });
        auto *server = new HaldexServer;
        const HRESULT hr = server->QueryInterface(*iid, object);
        server->Release(); // the query holds the caller's reference, or the server goes
        return hr;
    });
}
