// HEIF/HEIC and AVIF pictures through libheif. AVIF is HEIF with AV1 inside: the same boxes
// for rotation, mirroring, cropping, alpha, colour profiles and thumbnails, so one path reads
// both, and Debian's libheif decodes AV1 with dav1d.

#include "haldex/modernformats.h"

#include <libheif/heif.h>

#include <QColorSpace>
#include <QPointF>

#include <cmath>
#include <memory>
#include <mutex>
#include <vector>

namespace haldex {

namespace {

struct ContextFree {
    void operator()(heif_context *c) const { heif_context_free(c); }
};
struct HandleFree {
    void operator()(heif_image_handle *h) const { heif_image_handle_release(h); }
};
struct ImageFree {
    void operator()(heif_image *i) const { heif_image_release(i); }
};
struct OptionsFree {
    void operator()(heif_decoding_options *o) const { heif_decoding_options_free(o); }
};
using Context = std::unique_ptr<heif_context, ContextFree>;
using Handle = std::unique_ptr<heif_image_handle, HandleFree>;
using Image = std::unique_ptr<heif_image, ImageFree>;

// libheif's widest picture side: larger declared sizes are refused before anything is
// allocated (the pixel limit then bounds the area).
constexpr int kMaxSide = 1 << 16;

// The Exif orientation of a picture that has no rotation or mirroring property of its own.
// Where the file has such properties, libheif has turned the picture already and Exif only
// records how the camera stood: applying it too would turn a phone's picture twice.
int exifOrientationOf(heif_image_handle *handle) {
    heif_item_id id = 0;
    if (heif_image_handle_get_list_of_metadata_block_IDs(handle, "Exif", &id, 1) < 1)
        return 1;
    const std::size_t size = heif_image_handle_get_metadata_size(handle, id);
    if (size < 4 || size > (16u << 20))
        return 1;
    std::vector<std::uint8_t> exif(size);
    if (heif_image_handle_get_metadata(handle, id, exif.data()).code != heif_error_Ok)
        return 1;
    // A four-byte offset to the TIFF header comes first.
    const std::uint32_t skip = (std::uint32_t(exif[0]) << 24) | (std::uint32_t(exif[1]) << 16) |
                               (std::uint32_t(exif[2]) << 8) | std::uint32_t(exif[3]);
    if (std::uint64_t(skip) + 4 > size)
        return 1;
    return exifOrientation(exif.data() + 4 + skip, size - 4 - skip);
}

// The colour space the decoded RGB pixels are in, from an ICC profile or the coded colour
// description; sRGB (nothing to convert) where neither says otherwise.
QColorSpace colourSpaceOf(heif_image_handle *handle) {
    switch (heif_image_handle_get_color_profile_type(handle)) {
    case heif_color_profile_type_prof:
    case heif_color_profile_type_rICC: {
        const std::size_t size = heif_image_handle_get_raw_color_profile_size(handle);
        if (size == 0 || size > (4u << 20))
            return {};
        QByteArray icc(qsizetype(size), Qt::Uninitialized);
        if (heif_image_handle_get_raw_color_profile(handle, icc.data()).code != heif_error_Ok)
            return {};
        return QColorSpace::fromIccProfile(icc);
    }
    case heif_color_profile_type_nclx: {
        heif_color_profile_nclx *nclx = nullptr;
        if (heif_image_handle_get_nclx_color_profile(handle, &nclx).code != heif_error_Ok || !nclx)
            return {};
        const std::unique_ptr<heif_color_profile_nclx, void (*)(heif_color_profile_nclx *)> own(
            nclx, heif_nclx_color_profile_free);
        const int primaries = nclx->color_primaries;
        const int transfer = nclx->transfer_characteristics;
        // Only what Qt can convert: primaries other than sRGB's with an sRGB-like or linear
        // curve. Other curves (PQ, HLG) would need tone mapping and are shown as they are.
        const bool linear = transfer == heif_transfer_characteristic_linear;
        const bool srgbLike = transfer == heif_transfer_characteristic_IEC_61966_2_1 ||
                              transfer == heif_transfer_characteristic_ITU_R_BT_709_5 ||
                              transfer == heif_transfer_characteristic_ITU_R_BT_601_6 ||
                              transfer == heif_transfer_characteristic_ITU_R_BT_2020_2_10bit ||
                              transfer == heif_transfer_characteristic_ITU_R_BT_2020_2_12bit ||
                              transfer == heif_transfer_characteristic_unspecified;
        const bool ownPrimaries = primaries != heif_color_primaries_ITU_R_BT_709_5 &&
                                  primaries != heif_color_primaries_unspecified;
        if (!(srgbLike || linear) || (!ownPrimaries && !linear))
            return {};
        const auto curve =
            linear ? QColorSpace::TransferFunction::Linear : QColorSpace::TransferFunction::SRgb;
        if (!ownPrimaries)
            return QColorSpace(QColorSpace::Primaries::SRgb, curve);
        return QColorSpace(QPointF(nclx->color_primary_white_x, nclx->color_primary_white_y),
                           QPointF(nclx->color_primary_red_x, nclx->color_primary_red_y),
                           QPointF(nclx->color_primary_green_x, nclx->color_primary_green_y),
                           QPointF(nclx->color_primary_blue_x, nclx->color_primary_blue_y), curve);
    }
    default:
        return {};
    }
}

// The smallest thumbnail that still has at least `target` pixels each way and shows the same
// picture: the same proportions (to within a pixel) and, where the picture has transparency,
// its own alpha. Anything else is no thumbnail for this picture.
Handle thumbnailFor(heif_image_handle *primary, QSize target, bool swap) {
    const int count = heif_image_handle_get_number_of_thumbnails(primary);
    if (count <= 0)
        return nullptr;
    std::vector<heif_item_id> ids(std::size_t(std::min(count, 16)));
    const int listed =
        heif_image_handle_get_list_of_thumbnail_IDs(primary, ids.data(), int(ids.size()));
    const qint64 pw = heif_image_handle_get_width(primary);
    const qint64 ph = heif_image_handle_get_height(primary);
    const bool alpha = heif_image_handle_has_alpha_channel(primary);
    if (swap)
        target.transpose();
    Handle best;
    qint64 bestArea = 0;
    for (int i = 0; i < listed; ++i) {
        heif_image_handle *raw = nullptr;
        if (heif_image_handle_get_thumbnail(primary, ids[std::size_t(i)], &raw).code !=
                heif_error_Ok ||
            !raw)
            continue;
        Handle thumb(raw);
        const qint64 tw = heif_image_handle_get_width(raw);
        const qint64 th = heif_image_handle_get_height(raw);
        if (tw <= 0 || th <= 0 || tw < target.width() || th < target.height())
            continue;
        if (std::abs(tw * ph - th * pw) > std::max(pw, ph))
            continue;
        if (alpha && !heif_image_handle_has_alpha_channel(raw))
            continue;
        if (!best || tw * th < bestArea) {
            bestArea = tw * th;
            best = std::move(thumb);
        }
    }
    return best;
}

// Decodes one image of the file into 8-bit RGB(A), as viewed; null on any fault.
QImage decodeHandle(heif_image_handle *handle) {
    const std::unique_ptr<heif_decoding_options, OptionsFree> options(
        heif_decoding_options_alloc());
    if (!options)
        return {};
    options->convert_hdr_to_8bit = 1;
    // A damaged picture fails instead of coming back with holes.
    options->strict_decoding = 1;
    const bool alpha = heif_image_handle_has_alpha_channel(handle);
    heif_image *raw = nullptr;
    const heif_error error = heif_decode_image(
        handle, &raw, heif_colorspace_RGB,
        alpha ? heif_chroma_interleaved_RGBA : heif_chroma_interleaved_RGB, options.get());
    Image decoded(raw);
    if (error.code != heif_error_Ok || !raw)
        return {};
    const int w = heif_image_get_width(raw, heif_channel_interleaved);
    const int h = heif_image_get_height(raw, heif_channel_interleaved);
    int stride = 0;
    const std::uint8_t *plane =
        heif_image_get_plane_readonly(raw, heif_channel_interleaved, &stride);
    if (!plane || w <= 0 || h <= 0 ||
        heif_image_get_bits_per_pixel_range(raw, heif_channel_interleaved) != 8 ||
        stride < w * (alpha ? 4 : 3))
        return {};
    const bool premultiplied = alpha && heif_image_is_premultiplied_alpha(raw);
    const QImage::Format format = !alpha          ? QImage::Format_RGB888
                                  : premultiplied ? QImage::Format_RGBA8888_Premultiplied
                                                  : QImage::Format_RGBA8888;
    // Converted into an image of our own: libheif's buffer goes with `decoded`.
    return QImage(plane, w, h, stride, format)
        .convertToFormat(alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
}

// A context of the file read from memory (not copied: the bytes must outlive it), or null.
Context readContext(const std::uint8_t *data, std::size_t size) {
    static std::once_flag initialised;
    std::call_once(initialised, [] { heif_init(nullptr); });
    if (!data || size == 0 || size > std::size_t(INT32_MAX))
        return nullptr;
    Context context(heif_context_alloc());
    if (!context)
        return nullptr;
    heif_context_set_maximum_image_size_limit(context.get(), kMaxSide);
    if (heif_context_read_from_memory_without_copy(context.get(), data, size, nullptr).code !=
        heif_error_Ok)
        return nullptr;
    return context;
}

Handle primaryOf(heif_context *context) {
    heif_image_handle *raw = nullptr;
    if (heif_context_get_primary_image_handle(context, &raw).code != heif_error_Ok)
        return nullptr;
    return Handle(raw);
}

// The orientation the picture still needs once libheif has decoded it.
int orientationOf(const std::uint8_t *data, std::size_t size, heif_image_handle *primary) {
    return heifHasTransformProperties(data, size) ? 1 : exifOrientationOf(primary);
}

} // namespace

std::optional<QSize> heifSize(const std::uint8_t *data, std::size_t size) {
    const Context context = readContext(data, size);
    const Handle primary = context ? primaryOf(context.get()) : nullptr;
    if (!primary)
        return std::nullopt;
    const int width = heif_image_handle_get_width(primary.get());
    const int height = heif_image_handle_get_height(primary.get());
    if (width <= 0 || height <= 0)
        return std::nullopt;
    return orientationOf(data, size, primary.get()) >= 5 ? QSize(height, width)
                                                         : QSize(width, height);
}

std::optional<DecodedPicture> decodeHeif(const std::uint8_t *data, std::size_t size,
                                         const DecodeRequest &request) {
    auto refuse = [&request](const QSize &declared) {
        if (request.refusedSize)
            *request.refusedSize = declared;
        return std::nullopt;
    };
    // Every size the file declares decides before libheif reads it: a grid's canvas is
    // allocated whole, whatever the picture's own size property says.
    const std::optional<QSize> declared = heifLargestDeclaredSize(data, size);
    if (!declared)
        return std::nullopt;
    if (declared->isValid() &&
        (declared->width() > kMaxSide || declared->height() > kMaxSide ||
         std::uint64_t(declared->width()) * std::uint64_t(declared->height()) > request.maxPixels))
        return refuse(*declared);
    const Context context = readContext(data, size);
    const Handle primary = context ? primaryOf(context.get()) : nullptr;
    if (!primary)
        return std::nullopt;
    heif_image_handle *rawPrimary = primary.get();
    const int width = heif_image_handle_get_width(rawPrimary);
    const int height = heif_image_handle_get_height(rawPrimary);
    if (width <= 0 || height <= 0)
        return std::nullopt;
    if (width > kMaxSide || height > kMaxSide ||
        std::uint64_t(width) * std::uint64_t(height) > request.maxPixels)
        return refuse(QSize(width, height));
    // The largest declared picture is what the decode may come to allocate.
    const QSize largest =
        declared->isValid() ? declared->expandedTo(QSize(width, height)) : QSize(width, height);
    DecodeBudget::Ticket reserved;
    if (request.budget &&
        !request.budget->reserve(decodeCost(std::uint64_t(largest.width()),
                                            std::uint64_t(largest.height()), kHeifBytesPerPixel),
                                 &reserved))
        return refuse(largest);

    const int orientation = orientationOf(data, size, rawPrimary);
    const bool swap = orientation >= 5;
    const QSize own = swap ? QSize(height, width) : QSize(width, height);

    Handle thumbnail;
    if (request.fit) {
        const QSize target = reducedSize(own, request.box);
        if (target != own)
            thumbnail = thumbnailFor(rawPrimary, target, swap);
    }
    heif_image_handle *source = thumbnail ? thumbnail.get() : rawPrimary;
    QImage image = decodeHandle(source);
    if (image.isNull() && thumbnail) {
        source = rawPrimary; // a damaged thumbnail: the picture itself may still be whole
        image = decodeHandle(source);
    }
    if (image.isNull())
        return std::nullopt;
    if (source == rawPrimary && image.size() != QSize(width, height))
        return std::nullopt;

    // A thumbnail without a colour description of its own is in the picture's colours.
    QColorSpace space = colourSpaceOf(source);
    if (source != rawPrimary &&
        heif_image_handle_get_color_profile_type(source) == heif_color_profile_type_not_present)
        space = colourSpaceOf(rawPrimary);
    convertToSrgb(image, space);
    image = applyExifOrientation(image, orientation);
    if (image.isNull())
        return std::nullopt; // no memory for the turned copy
    return DecodedPicture{std::move(image), own, std::move(reserved)};
}

} // namespace haldex
