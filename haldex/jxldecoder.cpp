// JPEG XL pictures through libjxl's decoder: the first displayed frame, turned as the
// codestream says, 8-bit sRGB whatever the file's depth (16-bit and float pictures included).

#include "haldex/modernformats.h"

#include <jxl/decode.h>
#include <jxl/resizable_parallel_runner.h>

#include <QColorSpace>

#include <algorithm>
#include <memory>

namespace haldex {

namespace {

// Deleter that lets unique_ptr destroy the decoder on every return from decodeJxl and jxlSize, the
// early ones inside the event loop included.
struct DecoderFree {
    void operator()(JxlDecoder *d) const { JxlDecoderDestroy(d); }
};
// The runner comes back from libjxl as an untyped pointer, so its deleter takes void*.
struct RunnerFree {
    void operator()(void *r) const { JxlResizableParallelRunnerDestroy(r); }
};

// The output encoding asked for a lossy picture: sRGB primaries, D65 white and the sRGB curve,
// with the grey colour space for one-channel pictures so the channel count still matches.
JxlColorEncoding srgbEncoding(bool grey) {
    JxlColorEncoding e{};
    e.color_space = grey ? JXL_COLOR_SPACE_GRAY : JXL_COLOR_SPACE_RGB;
    e.white_point = JXL_WHITE_POINT_D65;
    e.primaries = JXL_PRIMARIES_SRGB;
    e.transfer_function = JXL_TRANSFER_FUNCTION_SRGB;
    e.rendering_intent = JXL_RENDERING_INTENT_PERCEPTUAL;
    return e;
}

// Whether the decoder's output needs no conversion. A grey encoding has no primaries, so primaries
// are compared only for colour.
bool isSrgb(const JxlColorEncoding &e) {
    return e.white_point == JXL_WHITE_POINT_D65 &&
           (e.color_space == JXL_COLOR_SPACE_GRAY || e.primaries == JXL_PRIMARIES_SRGB) &&
           e.transfer_function == JXL_TRANSFER_FUNCTION_SRGB;
}

} // namespace

// Gives nullopt on any setup failure, on a refused size (after storing the viewed size in
// request.refusedSize), on a file that ends early and on a decode error.
std::optional<DecodedPicture> decodeJxl(const std::uint8_t *data, std::size_t size,
                                        const DecodeRequest &request) {
    if (!data || size == 0)
        return std::nullopt;
    const std::unique_ptr<JxlDecoder, DecoderFree> decoder(JxlDecoderCreate(nullptr));
    const std::unique_ptr<void, RunnerFree> runner(JxlResizableParallelRunnerCreate(nullptr));
    if (!decoder || !runner)
        return std::nullopt;
    JxlDecoder *dec = decoder.get();
    // Any failing setup call ends the decode. The FRAME_PROGRESSION subscription, with kDC as the
    // progressive detail, is what lets the loop stop at the coarse pass.
    if (JxlDecoderSetParallelRunner(dec, JxlResizableParallelRunner, runner.get()) !=
            JXL_DEC_SUCCESS ||
        JxlDecoderSubscribeEvents(dec, JXL_DEC_BASIC_INFO | JXL_DEC_COLOR_ENCODING | JXL_DEC_FRAME |
                                           JXL_DEC_FRAME_PROGRESSION | JXL_DEC_FULL_IMAGE) !=
            JXL_DEC_SUCCESS ||
        JxlDecoderSetUnpremultiplyAlpha(dec, JXL_TRUE) != JXL_DEC_SUCCESS ||
        JxlDecoderSetProgressiveDetail(dec, kDC) != JXL_DEC_SUCCESS ||
        JxlDecoderSetInput(dec, data, size) != JXL_DEC_SUCCESS)
        return std::nullopt;
    // All the bytes are handed over at once, so a later NEED_MORE_INPUT can only mean the file
    // itself is cut short.
    JxlDecoderCloseInput(dec);

    JxlBasicInfo info{};
    DecodeBudget::Ticket reserved;
    // Four 8-bit channels in R, G, B, A order, as Qt's RGBA8888 and RGBX8888 lay them out. An
    // alignment of 0 packs the rows, which the stride check below relies on.
    const JxlPixelFormat format{4, JXL_TYPE_UINT8, JXL_NATIVE_ENDIAN, 0};
    QSize own;
    QImage image;
    QColorSpace space;
    bool alpha = false;
    bool smallEnough = false; // the 1:8 picture already has the pixels asked for
    int frames = 0;
    // Set only when the first frame's header also says it is the last, so layered or animated
    // files never take the early 1:8 stop.
    bool onlyFrame = false;
    for (;;) {
        switch (JxlDecoderProcessInput(dec)) {
        case JXL_DEC_BASIC_INFO: {
            if (JxlDecoderGetBasicInfo(dec, &info) != JXL_DEC_SUCCESS)
                return std::nullopt;
            // The declared size decides before any pixel is allocated.
            if (info.xsize == 0 || info.ysize == 0)
                return std::nullopt;
            own = QSize(int(std::min<std::uint32_t>(info.xsize, INT32_MAX)),
                        int(std::min<std::uint32_t>(info.ysize, INT32_MAX)));
            // Orientations from transpose on swap the sides, so own is the size as viewed: a
            // stored 4000x3000 picture turned this way becomes 3000x4000.
            if (info.orientation >= JXL_ORIENT_TRANSPOSE)
                own.transpose();
            // Refused when a stored side exceeds 1048576, when the area passes request.maxPixels,
            // or when the budget cannot reserve the decode's cost. A successful reservation stays
            // in reserved and leaves with the picture.
            if (info.xsize > (1u << 20) || info.ysize > (1u << 20) ||
                std::uint64_t(info.xsize) * info.ysize > request.maxPixels ||
                (request.budget &&
                 !request.budget->reserve(decodeCost(info.xsize, info.ysize, kJxlBytesPerPixel),
                                          &reserved))) {
                if (request.refusedSize)
                    *request.refusedSize = own;
                return std::nullopt;
            }
            alpha = info.alpha_bits > 0;
            // For a still picture, smallEnough holds when the target is at most an eighth of each
            // viewed side. For own 4000x3000 and a target of 400x300: 3200 <= 4000 and 2400 <=
            // 3000. A target equal to own never qualifies.
            if (request.fit && !info.have_animation) {
                const QSize target = reducedSize(own, request.box);
                smallEnough = target != own && qint64(target.width()) * 8 <= own.width() &&
                              qint64(target.height()) * 8 <= own.height();
            }
            JxlResizableParallelRunnerSetThreads(
                runner.get(), JxlResizableParallelRunnerSuggestThreads(info.xsize, info.ysize));
            break;
        }
        case JXL_DEC_COLOR_ENCODING: {
            const bool grey = info.num_color_channels == 1;
            // A lossy picture is stored in the codec's own colours and can come out in any
            // space: ask for sRGB. A lossless one comes out in its own space.
            if (!info.uses_original_profile) {
                // The preferred profile has to be set during this event, before any pixels are
                // produced.
                const JxlColorEncoding srgb = srgbEncoding(grey);
                JxlDecoderSetPreferredColorProfile(dec, &srgb);
            }
            JxlColorEncoding encoding{};
            // When the output is already sRGB, space stays unset.
            if (JxlDecoderGetColorAsEncodedProfile(dec, &format, JXL_COLOR_PROFILE_TARGET_DATA,
                                                   &encoding) == JXL_DEC_SUCCESS &&
                isSrgb(encoding))
                break;
            std::size_t iccSize = 0;
            // An ICC profile is fetched only for colour output. Sizes of 4 MiB or more are
            // skipped, which leaves space unset.
            if (!grey &&
                JxlDecoderGetICCProfileSize(dec, &format, JXL_COLOR_PROFILE_TARGET_DATA,
                                            &iccSize) == JXL_DEC_SUCCESS &&
                iccSize > 0 && iccSize < (4u << 20)) {
                QByteArray icc(qsizetype(iccSize), Qt::Uninitialized);
                if (JxlDecoderGetColorAsICCProfile(dec, &format, JXL_COLOR_PROFILE_TARGET_DATA,
                                                   reinterpret_cast<std::uint8_t *>(icc.data()),
                                                   iccSize) == JXL_DEC_SUCCESS)
                    space = QColorSpace::fromIccProfile(icc);
            }
            break;
        }
        case JXL_DEC_FRAME: {
            JxlFrameHeader header{};
            if (JxlDecoderGetFrameHeader(dec, &header) != JXL_DEC_SUCCESS)
                return std::nullopt;
            onlyFrame = ++frames == 1 && header.is_last;
            break;
        }
        case JXL_DEC_NEED_IMAGE_OUT_BUFFER: {
            std::size_t needed = 0;
            // The buffer is sized from own, so basic info must have arrived first.
            if (!own.isValid() ||
                JxlDecoderImageOutBufferSize(dec, &format, &needed) != JXL_DEC_SUCCESS)
                return std::nullopt;
            // The buffer is allocated at the viewed size. The checks then demand that QImage's
            // layout equals libjxl's packed buffer exactly, since libjxl writes `needed`
            // contiguous bytes.
            image = QImage(own, alpha ? QImage::Format_RGBA8888 : QImage::Format_RGBX8888);
            if (image.isNull() || std::size_t(image.sizeInBytes()) != needed ||
                image.bytesPerLine() != qsizetype(own.width()) * 4)
                return std::nullopt;
            if (JxlDecoderSetImageOutBuffer(dec, &format, image.bits(), needed) != JXL_DEC_SUCCESS)
                return std::nullopt;
            break;
        }
        case JXL_DEC_FRAME_PROGRESSION:
            // The picture's 1:8 pass, upsampled into the buffer. Taken only when it is the
            // whole picture (one frame, no layers still to come) and enough for the size
            // asked for; else the decoding goes on to the full picture.
            if (smallEnough && onlyFrame && !image.isNull() &&
                JxlDecoderFlushImage(dec) == JXL_DEC_SUCCESS)
                goto decoded;
            break;
        case JXL_DEC_FULL_IMAGE:
            goto decoded; // the first displayed frame of an animation is its picture
        case JXL_DEC_SUCCESS:
        case JXL_DEC_NEED_MORE_INPUT: // the file ends early
        case JXL_DEC_ERROR:
        default:
            return std::nullopt;
        }
    }
// The early 1:8 stop and the full image both land here, with the pixels already in image.
decoded:
    if (image.isNull())
        return std::nullopt;
    // Moves the pixels into Qt's 32-bit formats. Alpha was requested unpremultiplied, which
    // matches ARGB32.
    image = image.convertToFormat(alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    convertToSrgb(image, space);
    if (image.isNull())
        return std::nullopt; // no memory for the converted copy
    return DecodedPicture{std::move(image), own, std::move(reserved)};
}

// Reads only the basic info: no pixels, no budget. The size is reported as viewed.
std::optional<QSize> jxlSize(const std::uint8_t *data, std::size_t size) {
    if (!data || size == 0)
        return std::nullopt;
    const std::unique_ptr<JxlDecoder, DecoderFree> decoder(JxlDecoderCreate(nullptr));
    if (!decoder ||
        JxlDecoderSubscribeEvents(decoder.get(), JXL_DEC_BASIC_INFO) != JXL_DEC_SUCCESS ||
        JxlDecoderSetInput(decoder.get(), data, size) != JXL_DEC_SUCCESS)
        return std::nullopt;
    JxlDecoderCloseInput(decoder.get());
    JxlBasicInfo info{};
    // Only the first event is examined, so anything but BASIC_INFO fails, a header cut short
    // included. Sides past INT32_MAX are refused here rather than clamped as in decodeJxl.
    if (JxlDecoderProcessInput(decoder.get()) != JXL_DEC_BASIC_INFO ||
        JxlDecoderGetBasicInfo(decoder.get(), &info) != JXL_DEC_SUCCESS || info.xsize == 0 ||
        info.ysize == 0 || info.xsize > INT32_MAX || info.ysize > INT32_MAX)
        return std::nullopt;
    const QSize stored(int(info.xsize), int(info.ysize));
    return info.orientation >= JXL_ORIENT_TRANSPOSE ? stored.transposed() : stored;
}

} // namespace haldex
