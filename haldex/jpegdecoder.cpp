// JPEG pictures reduced by libjpeg's DCT scaling (see jpegdecoder.h).
//
// libjpeg reports a fatal error by longjmp. The functions that call into it with a jump
// target set hold nothing but plain data, so no C++ object is skipped over by a jump; the
// objects that own memory (the decompressor, the picture) live in the caller.

#include "haldex/jpegdecoder.h"

#include <QByteArray>
#include <QColorSpace>
#include <QImage>

#include <unistd.h>

#include <cerrno>
#include <csetjmp>
#include <cstdio> // jpeglib.h needs FILE
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>

#include <jpeglib.h>

namespace haldex {

namespace {

// Bytes a reduced decode takes per decoded pixel at its peak: the decoded picture, the
// scaled one and the bitmap block made of it (as the component counts Qt's decodes).
constexpr std::uint64_t kJpegBytesPerPixel = 8;

struct ErrorManager {
    jpeg_error_mgr base;
    std::jmp_buf jump;
};

extern "C" void jumpOnError(j_common_ptr info) {
    std::longjmp(reinterpret_cast<ErrorManager *>(info->err)->jump, 1);
}

// Warnings (corrupt data, a premature end) are not printed: a cut file shows through the
// source's ranOut, as it does for Qt's reader.
extern "C" void ignoreMessage(j_common_ptr) {}

// Reads the file by pread from its start, in large chunks. Where the file ends before the
// picture does, libjpeg gets an end-of-image marker (so it fills the rest of the picture in
// grey, as its own file source does) and the source notes that it ran out.
struct FileSource {
    jpeg_source_mgr base;
    int fd;
    off_t at;
    bool ranOut;
    JOCTET buffer[64 * 1024];
};

extern "C" void initSource(j_decompress_ptr) {}

extern "C" boolean fillInput(j_decompress_ptr info) {
    auto *src = reinterpret_cast<FileSource *>(info->src);
    ssize_t got;
    do {
        got = ::pread(src->fd, src->buffer, sizeof src->buffer, src->at);
    } while (got < 0 && errno == EINTR);
    if (got <= 0) {
        src->ranOut = true;
        src->buffer[0] = JOCTET(0xFF);
        src->buffer[1] = JOCTET(JPEG_EOI);
        src->base.next_input_byte = src->buffer;
        src->base.bytes_in_buffer = 2;
        return TRUE;
    }
    src->at += got;
    src->base.next_input_byte = src->buffer;
    src->base.bytes_in_buffer = std::size_t(got);
    return TRUE;
}

extern "C" void skipInput(j_decompress_ptr info, long count) {
    auto *src = reinterpret_cast<FileSource *>(info->src);
    if (count <= 0)
        return;
    if (std::size_t(count) <= src->base.bytes_in_buffer) {
        src->base.next_input_byte += count;
        src->base.bytes_in_buffer -= std::size_t(count);
        return;
    }
    // Past what is buffered: the next fill reads from there (or finds the file's end).
    src->at += off_t(std::size_t(count) - src->base.bytes_in_buffer);
    src->base.bytes_in_buffer = 0;
}

extern "C" void termSource(j_decompress_ptr) {}

// What the header tells, copied out of libjpeg's structures.
struct Header {
    int orientation = 1;
    JOCTET *icc = nullptr; // malloc'd by libjpeg; freed by the caller
    unsigned int iccLength = 0;
};

// Sets up the decompressor on the source and reads the header with the Exif and ICC markers.
bool readHeader(jpeg_decompress_struct *info, ErrorManager *err, FileSource *src, Header *header) {
    if (setjmp(err->jump))
        return false;
    jpeg_create_decompress(info);
    info->src = &src->base;
    jpeg_save_markers(info, JPEG_APP0 + 1, 0xFFFF);
    jpeg_save_markers(info, JPEG_APP0 + 2, 0xFFFF);
    if (jpeg_read_header(info, TRUE) != JPEG_HEADER_OK)
        return false;
    // The first Exif block tells how the camera stood.
    for (jpeg_saved_marker_ptr m = info->marker_list; m; m = m->next)
        if (m->marker == JPEG_APP0 + 1 && m->data_length >= 6 &&
            std::memcmp(m->data, "Exif\0\0", 6) == 0) {
            header->orientation = exifOrientation(m->data, m->data_length);
            break;
        }
    if (!jpeg_read_icc_profile(info, &header->icc, &header->iccLength))
        header->icc = nullptr;
    return true;
}

bool prepareOutput(jpeg_decompress_struct *info, ErrorManager *err, int denominator,
                   J_COLOR_SPACE out) {
    if (setjmp(err->jump))
        return false;
    info->out_color_space = out;
    info->scale_num = 1;
    info->scale_denom = unsigned(denominator);
    // The accurate transform and smooth chroma: the reduced picture is what is looked at.
    info->dct_method = JDCT_ISLOW;
    info->do_fancy_upsampling = TRUE;
    jpeg_calc_output_dimensions(info);
    return true;
}

// Decodes every row into pixels (rows of `stride` bytes).
bool readRows(jpeg_decompress_struct *info, ErrorManager *err, std::uint8_t *pixels,
              std::size_t stride) {
    if (setjmp(err->jump))
        return false;
    jpeg_start_decompress(info);
    JSAMPROW rows[16];
    while (info->output_scanline < info->output_height) {
        const JDIMENSION first = info->output_scanline;
        const JDIMENSION count = std::min<JDIMENSION>(16, info->output_height - first);
        for (JDIMENSION i = 0; i < count; ++i)
            rows[i] = pixels + stride * (first + i);
        if (jpeg_read_scanlines(info, rows, count) == 0)
            return false; // a suspending source only; ours never suspends
    }
    jpeg_finish_decompress(info);
    return true;
}

// Owns the decompressor and what the header handed out.
struct Decompressor {
    jpeg_decompress_struct info{};
    ErrorManager err{};
    std::unique_ptr<FileSource> src = std::make_unique<FileSource>();
    Header header;

    Decompressor() {
        info.err = jpeg_std_error(&err.base);
        err.base.error_exit = jumpOnError;
        err.base.output_message = ignoreMessage;
    }
    ~Decompressor() {
        std::free(header.icc);
        jpeg_destroy_decompress(&info); // nothing to do where it was never created
    }
    Decompressor(const Decompressor &) = delete;
    Decompressor &operator=(const Decompressor &) = delete;
};

} // namespace

int jpegScaleDenominator(const QSize &stored, const QSize &target) {
    if (target.width() <= 0 || target.height() <= 0)
        return 1;
    for (const int d : {8, 4, 2}) {
        const int w = (stored.width() + d - 1) / d;
        const int h = (stored.height() + d - 1) / d;
        if (w >= target.width() && h >= target.height())
            return d;
    }
    return 1;
}

bool looksLikeJpeg(const std::uint8_t *head, std::size_t size) {
    return head && size >= 3 && head[0] == 0xFF && head[1] == 0xD8 && head[2] == 0xFF;
}

JpegDecode decodeJpegReduced(int fd, const DecodeRequest &request) {
    JpegDecode result;
    if (fd < 0 || !request.fit)
        return result;
    Decompressor d;
    FileSource &src = *d.src;
    src.base.init_source = initSource;
    src.base.fill_input_buffer = fillInput;
    src.base.skip_input_data = skipInput;
    src.base.resync_to_restart = jpeg_resync_to_restart;
    src.base.term_source = termSource;
    src.base.next_input_byte = nullptr;
    src.base.bytes_in_buffer = 0;
    src.fd = fd;
    src.at = 0;
    src.ranOut = false;
    if (!readHeader(&d.info, &d.err, &src, &d.header))
        return result;

    J_COLOR_SPACE out;
    QImage::Format format;
    if (d.info.jpeg_color_space == JCS_GRAYSCALE && d.info.num_components == 1) {
        out = JCS_GRAYSCALE;
        format = QImage::Format_Grayscale8;
    } else if ((d.info.jpeg_color_space == JCS_YCbCr || d.info.jpeg_color_space == JCS_RGB) &&
               d.info.num_components == 3) {
        // BGRA bytes are Format_RGB32's words on a little-endian machine, alpha set to 0xFF.
        if constexpr (Q_BYTE_ORDER != Q_LITTLE_ENDIAN)
            return result;
        out = JCS_EXT_BGRA;
        format = QImage::Format_RGB32;
    } else {
        return result; // CMYK, YCCK and the unusual: Qt's reader knows their conventions
    }

    const QSize stored(int(std::min<JDIMENSION>(d.info.image_width, 1u << 30)),
                       int(std::min<JDIMENSION>(d.info.image_height, 1u << 30)));
    const int orientation = d.header.orientation;
    const bool turned = orientation >= 5;
    const QSize own = turned ? stored.transposed() : stored;
    result.declared = own;
    if (!withinPictureLimit(std::uint64_t(stored.width()), std::uint64_t(stored.height())) ||
        std::uint64_t(stored.width()) * std::uint64_t(stored.height()) > request.maxPixels) {
        result.outcome = JpegDecode::Outcome::TooLarge;
        return result;
    }
    const QSize target = reducedSize(own, request.box);
    if (target == own)
        return result; // the whole picture is wanted: Qt's reader decodes it in place
    const QSize storedTarget = turned ? target.transposed() : target;
    result.denominator = jpegScaleDenominator(stored, storedTarget);
    if (!prepareOutput(&d.info, &d.err, result.denominator, out))
        return result;
    const QSize decoded(int(d.info.output_width), int(d.info.output_height));

    DecodeBudget::Ticket reserved;
    if (request.budget &&
        !request.budget->reserve(decodeCost(std::uint64_t(decoded.width()),
                                            std::uint64_t(decoded.height()), kJpegBytesPerPixel),
                                 &reserved)) {
        result.outcome = JpegDecode::Outcome::TooLarge;
        return result;
    }
    QImage image(decoded, format);
    if (image.isNull())
        throw std::bad_alloc();
    if (!readRows(&d.info, &d.err, image.bits(), std::size_t(image.bytesPerLine())))
        return result; // Qt's reader has its own say on a file libjpeg gives up on

    if (image.size() != storedTarget) {
        image = image.scaled(storedTarget, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        if (image.isNull())
            throw std::bad_alloc();
    }
    image = applyExifOrientation(image, orientation);
    if (d.header.icc) {
        const QColorSpace space = QColorSpace::fromIccProfile(QByteArray::fromRawData(
            reinterpret_cast<const char *>(d.header.icc), qsizetype(d.header.iccLength)));
        if (space.isValid() && space != QColorSpace(QColorSpace::SRgb))
            convertToSrgb(image, space);
    }
    if (image.isNull())
        throw std::bad_alloc();
    result.ranOut = src.ranOut;
    result.picture.image = std::move(image);
    result.picture.own = own;
    result.picture.reserved = std::move(reserved);
    result.outcome = JpegDecode::Outcome::Decoded;
    return result;
}

} // namespace haldex
