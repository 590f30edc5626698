// Raw pictures through LibRaw: the embedded preview where it is large enough, else the
// sensor's picture developed (half size when that is enough).

#include "haldex/rawdecoder.h"

#include "haldex/jpegdecoder.h"

#include <libraw.h>

#include <QBuffer>
#include <QImageReader>

#include <algorithm>
#include <cstring>
#include <memory>

namespace haldex {

namespace {

std::uint16_t tiffU16(const std::uint8_t *p, bool little) {
    return little ? std::uint16_t(p[0] | (p[1] << 8)) : std::uint16_t((p[0] << 8) | p[1]);
}
std::uint32_t tiffU32(const std::uint8_t *p, bool little) {
    return little ? std::uint32_t(tiffU16(p, true)) | (std::uint32_t(tiffU16(p + 2, true)) << 16)
                  : (std::uint32_t(tiffU16(p, false)) << 16) | tiffU16(p + 2, false);
}

// Whether a TIFF's first directory, when it lies within the bytes given, has a DNGVersion tag.
bool tiffNamesDngVersion(const std::uint8_t *head, std::size_t size, bool little) {
    const std::uint64_t ifd = tiffU32(head + 4, little);
    if (ifd + 2 > size)
        return false;
    const unsigned entries = tiffU16(head + ifd, little);
    for (unsigned i = 0; i < entries; ++i) {
        const std::uint64_t at = ifd + 2 + 12ull * i;
        if (at + 12 > size)
            return false;
        if (tiffU16(head + at, little) == 0xC612)
            return true;
    }
    return false;
}

// LibRaw reports damaged data through a callback that prints by default; the result codes
// already tell.
void ignoreDataError(void *, const char *, const int) {}

std::unique_ptr<LibRaw> openRaw(const std::uint8_t *data, std::size_t size, RawFailure *failure) {
    auto fail = [failure](RawFailure why) {
        if (failure)
            *failure = why;
        return nullptr;
    };
    if (!data || size == 0)
        return fail(RawFailure::NotRaw);
    auto raw = std::make_unique<LibRaw>(LIBRAW_OPIONS_NO_DATAERR_CALLBACK);
    raw->set_dataerror_handler(ignoreDataError, nullptr);
    // LibRaw only reads the buffer; its interface takes it without const.
    if (raw->open_buffer(const_cast<std::uint8_t *>(data), size) != LIBRAW_SUCCESS)
        return fail(RawFailure::NotRaw);
    // A camera's raw picture has a colour filter (or is a DNG); a TIFF of developed colours
    // that LibRaw also opens is left to the TIFF reader.
    if (!raw->imgdata.idata.dng_version && !raw->imgdata.idata.filters &&
        raw->imgdata.idata.colors != 1)
        return fail(RawFailure::NotRaw);
    return raw;
}

// LibRaw's output size, turned: what the developed picture would measure.
std::optional<QSize> outputSize(LibRaw &raw) {
    if (raw.adjust_sizes_info_only() != LIBRAW_SUCCESS)
        return std::nullopt;
    const int w = raw.imgdata.sizes.iwidth, h = raw.imgdata.sizes.iheight;
    if (w <= 0 || h <= 0)
        return std::nullopt;
    return QSize(w, h);
}

// 8-bit samples, three (RGB) or one (grey) a pixel, row after row, as 32-bit pixels; a null
// image without the memory for it.
QImage samplesToImage(const std::uint8_t *from, int width, int height, int colours) {
    QImage image(width, height, QImage::Format_RGB32);
    if (image.isNull())
        return {};
    for (int y = 0; y < height; ++y) {
        auto *row = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < width; ++x, from += colours)
            row[x] =
                colours == 3 ? qRgb(from[0], from[1], from[2]) : qRgb(from[0], from[0], from[0]);
    }
    return image;
}

// The embedded preview decoded to at least `want` (its own size when want is empty), not yet
// turned; a null image when there is none good enough.
QImage decodePreview(LibRaw &raw, const QSize &want, int orientation, std::uint64_t maxPixels,
                     DecodeBudget *budget, DecodeBudget::Ticket *reserved) {
    const libraw_thumbnail_t &thumb = raw.imgdata.thumbnail;
    // Its declared size, turned as the picture is viewed, against the size asked for (a
    // percent short is enough: cameras crop the preview a few pixels differently).
    const bool turned = orientation >= 5;
    const QSize declared =
        turned ? QSize(thumb.theight, thumb.twidth) : QSize(thumb.twidth, thumb.theight);
    auto largeEnough = [&want](const QSize &s) {
        return qint64(s.width()) * 100 >= qint64(want.width()) * 98 &&
               qint64(s.height()) * 100 >= qint64(want.height()) * 98;
    };
    if (declared.isEmpty() || !largeEnough(declared))
        return {};
    if (raw.unpack_thumb() != LIBRAW_SUCCESS || !thumb.thumb || thumb.tlength == 0)
        return {};

    if (thumb.tformat == LIBRAW_THUMBNAIL_JPEG) {
        QByteArray bytes = QByteArray::fromRawData(thumb.thumb, qsizetype(thumb.tlength));
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::ReadOnly);
        QImageReader reader(&buffer, "jpeg");
        reader.setAutoTransform(false); // the raw file's orientation decides
        const QSize stored = reader.size();
        const QSize seen = turned ? stored.transposed() : stored;
        if (!stored.isValid() || !largeEnough(seen) ||
            !withinPictureLimit(std::uint64_t(stored.width()), std::uint64_t(stored.height())) ||
            std::uint64_t(stored.width()) * std::uint64_t(stored.height()) > maxPixels)
            return {};
        // The largest DCT reduction (1/2, 1/4, 1/8) that still gives at least the size asked.
        const int denominator = jpegScaleDenominator(stored, turned ? want.transposed() : want);
        const QSize decoded((stored.width() + denominator - 1) / denominator,
                            (stored.height() + denominator - 1) / denominator);
        if (budget &&
            !budget->reserve(decodeCost(std::uint64_t(decoded.width()),
                                        std::uint64_t(decoded.height()), kRawPictureBytesPerPixel),
                             reserved))
            return {};
        if (decoded != stored)
            reader.setScaledSize(decoded);
        QImage image;
        if (!reader.read(&image) || image.isNull())
            return {};
        return image.convertToFormat(QImage::Format_RGB32);
    }
    if (thumb.tformat == LIBRAW_THUMBNAIL_BITMAP) {
        const int colours = thumb.tcolors;
        const std::uint64_t pixels = std::uint64_t(thumb.twidth) * thumb.theight;
        if ((colours != 1 && colours != 3) || pixels * std::uint64_t(colours) > thumb.tlength)
            return {};
        if (budget &&
            !budget->reserve(decodeCost(thumb.twidth, thumb.theight, kRawPictureBytesPerPixel),
                             reserved))
            return {};
        return samplesToImage(reinterpret_cast<const std::uint8_t *>(thumb.thumb), thumb.twidth,
                              thumb.theight, colours);
    }
    return {}; // 16-bit bitmaps and the rare layered previews: developed instead
}

// The sensor's picture developed by LibRaw at half or full size, turned by LibRaw itself.
QImage develop(LibRaw &raw, bool half, DecodeBudget *budget, DecodeBudget::Ticket *reserved) {
    raw.imgdata.params.half_size = half ? 1 : 0;
    raw.imgdata.params.use_camera_wb = 1;
    raw.imgdata.params.output_bps = 8;
    raw.imgdata.params.output_color = 1;         // sRGB
    raw.imgdata.params.user_qual = half ? 0 : 3; // the demosaic: bilinear when halved, AHD whole
    const libraw_image_sizes_t &sizes = raw.imgdata.sizes;
    // LibRaw's buffers: the raw samples (16-bit, up to four per site), the developed picture
    // in four 16-bit channels, and the 8-bit copy it hands out.
    const std::uint64_t sites = std::uint64_t(sizes.raw_width) * sizes.raw_height;
    const std::uint64_t out = std::uint64_t(sizes.width) * sizes.height / (half ? 4 : 1);
    const std::uint64_t cost = sites * 8 + out * (8 + 3) + out * kRawPictureBytesPerPixel;
    if (budget && !budget->reserve(cost, reserved))
        return {};
    if (raw.unpack() != LIBRAW_SUCCESS || raw.dcraw_process() != LIBRAW_SUCCESS)
        return {};
    int error = 0;
    libraw_processed_image_t *made = raw.dcraw_make_mem_image(&error);
    if (!made)
        return {};
    const std::unique_ptr<libraw_processed_image_t, void (*)(libraw_processed_image_t *)> guard(
        made, [](libraw_processed_image_t *p) { LibRaw::dcraw_clear_mem(p); });
    if (made->type != LIBRAW_IMAGE_BITMAP || made->bits != 8 ||
        (made->colors != 3 && made->colors != 1) || made->width == 0 || made->height == 0 ||
        std::uint64_t(made->width) * made->height * made->colors > made->data_size)
        return {};
    return samplesToImage(made->data, made->width, made->height, made->colors);
}

} // namespace

RawKind sniffRaw(const std::uint8_t *head, std::size_t size) {
    if (!head || size < 8)
        return RawKind::None;
    auto starts = [head, size](std::size_t at, const char *text, std::size_t length) {
        return size >= at + length && std::memcmp(head + at, text, length) == 0;
    };
    static constexpr char kMinolta[] = {'\0', 'M', 'R', 'M'};
    if (starts(0, "FUJIFILM", 8) || starts(0, kMinolta, 4) || starts(0, "FOVb", 4))
        return RawKind::Raw; // RAF, MRW, X3F
    if (starts(4, "ftypcrx ", 8))
        return RawKind::Raw; // CR3: ISO base media with Canon's brand
    const bool little = head[0] == 'I' && head[1] == 'I';
    if (!little && !(head[0] == 'M' && head[1] == 'M'))
        return RawKind::None;
    if (tiffU16(head + 2, little) != 42)
        return RawKind::Raw; // ORF, RW2, CRW and the like: byte order, then their own mark
    if (starts(8, "CR", 2) || tiffNamesDngVersion(head, size, little))
        return RawKind::Raw; // CR2, DNG
    return RawKind::MaybeRaw;
}

int orientationOfFlip(int flip) {
    switch (flip & 7) {
    case 1:
        return 2;
    case 2:
        return 4;
    case 3:
        return 3;
    case 4:
        return 5;
    case 5:
        return 8;
    case 6:
        return 6;
    case 7:
        return 7;
    default:
        return 1;
    }
}

std::optional<DecodedPicture> decodeRaw(const std::uint8_t *data, std::size_t size,
                                        const DecodeRequest &request, RawNotes *notes) {
    RawNotes ignored;
    if (!notes)
        notes = &ignored;
    *notes = RawNotes();
    RawFailure *failure = &notes->failure;
    const std::unique_ptr<LibRaw> raw = openRaw(data, size, failure);
    if (!raw)
        return std::nullopt;
    auto damaged = [failure]() -> std::optional<DecodedPicture> {
        *failure = RawFailure::Damaged;
        return std::nullopt;
    };
    const int orientation = orientationOfFlip(raw->imgdata.sizes.flip);
    const std::optional<QSize> own = outputSize(*raw);
    if (!own)
        return damaged();
    // The declared sizes decide before anything is allocated: the sensor's and the output's.
    const libraw_image_sizes_t &sizes = raw->imgdata.sizes;
    const std::uint64_t sites = std::uint64_t(sizes.raw_width) * sizes.raw_height;
    if (!withinPictureLimit(sizes.raw_width, sizes.raw_height) || sites > request.maxPixels ||
        !withinPictureLimit(std::uint64_t(own->width()), std::uint64_t(own->height())) ||
        std::uint64_t(own->width()) * std::uint64_t(own->height()) > request.maxPixels) {
        if (request.refusedSize)
            *request.refusedSize = *own;
        return damaged();
    }

    // Where LibRaw knows the length of the sensor's data, whether the file holds all of it.
    const auto &unpacker = raw->get_internal_data_pointer()->unpacker_data;
    notes->cutShort = unpacker.data_size > 0 && unpacker.data_offset >= 0 &&
                      std::uint64_t(unpacker.data_offset) + unpacker.data_size > size;

    const QSize want = request.fit ? reducedSize(*own, request.box) : *own;
    DecodeBudget::Ticket reserved;
    QImage image =
        decodePreview(*raw, want, orientation, request.maxPixels, request.budget, &reserved);
    if (!image.isNull()) {
        image = applyExifOrientation(image, orientation);
    } else {
        reserved.reset();
        // Half size is enough when it still covers what is asked.
        const bool half =
            request.fit && want.width() * 2 <= own->width() && want.height() * 2 <= own->height();
        if (request.budget) {
            // A decode that could never fit the budget is refused as too large.
            const std::uint64_t out = std::uint64_t(sizes.width) * sizes.height / (half ? 4 : 1);
            if (sites * 8 + out * (11 + kRawPictureBytesPerPixel) > request.budget->total()) {
                if (request.refusedSize)
                    *request.refusedSize = *own;
                return damaged();
            }
        }
        // Measuring the output size took LibRaw through its sizes already: developing starts
        // from the file again.
        raw->recycle();
        if (raw->open_buffer(const_cast<std::uint8_t *>(data), size) != LIBRAW_SUCCESS)
            return damaged();
        image = develop(*raw, half, request.budget, &reserved);
        if (image.isNull())
            return damaged();
    }
    // The whole picture is handed out at its own size (a preview a few pixels short or long
    // included); a reduced one is brought to the box by the caller.
    if (!request.fit && image.size() != *own)
        image = image.scaled(*own, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    if (image.isNull())
        return damaged();
    return DecodedPicture{std::move(image), *own, std::move(reserved)};
}

std::optional<QSize> rawSize(const std::uint8_t *data, std::size_t size, RawFailure *failure) {
    if (failure)
        *failure = RawFailure::None;
    const std::unique_ptr<LibRaw> raw = openRaw(data, size, failure);
    if (!raw)
        return std::nullopt;
    const std::optional<QSize> own = outputSize(*raw);
    if (!own && failure)
        *failure = RawFailure::Damaged;
    return own;
}

const std::vector<std::string> &rawExtensions() {
    static const std::vector<std::string> extensions = {
        ".3fr", ".arw", ".cap", ".cr2", ".cr3", ".crw", ".dcr", ".dcs", ".dng", ".drf", ".eip",
        ".erf", ".fff", ".iiq", ".k25", ".kdc", ".mef", ".mos", ".mrw", ".nef", ".nrw", ".orf",
        ".pef", ".raf", ".raw", ".rw2", ".rwl", ".sr2", ".srf", ".srw", ".x3f"};
    return extensions;
}

} // namespace haldex
