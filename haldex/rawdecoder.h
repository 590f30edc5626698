#pragma once

// Camera raw pictures (CR2, CR3, NEF, ARW, RAF, ORF, RW2, PEF, SRW, DNG and the rest LibRaw
// reads). A raw file is shown from the largest preview the camera embedded in it, turned as the
// raw file says the camera stood; only where no preview is large enough for the size asked is
// the sensor's picture developed, at half size when that is enough (at full size only when the
// whole picture is asked for).
//
// Each decode works on the file's bytes in memory and on a LibRaw object of its own (Debian's
// thread-safe libraw_r), so several threads may decode at once.

#include "haldex/modernformats.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace haldex {

enum class RawKind {
    None,     // not a raw file: left to the other readers
    MaybeRaw, // a TIFF: a camera's raw picture when LibRaw takes it, else a plain TIFF
    Raw,      // a raw file (a DNG, a CR2, a header no other reader knows): only LibRaw reads it
};

// What these first bytes of a file say; a TIFF's first directory is looked at when it lies
// within them.
RawKind sniffRaw(const std::uint8_t *head, std::size_t size);

// Why a raw decode gave no picture.
enum class RawFailure {
    None,
    NotRaw,  // LibRaw does not take the file for a camera's raw picture (a plain TIFF)
    Damaged, // a raw file that cannot be read (cut short, lying headers, no picture in it)
};

// What a raw decode tells besides its picture.
struct RawNotes {
    RawFailure failure = RawFailure::None;
    // The file ends before the sensor's data does: a picture shown from the preview is still
    // the camera's, but the file is damaged.
    bool cutShort = false;
};

// The picture of a raw file as requested (see DecodeRequest): at least the reduced size when
// fit is asked, else the whole picture; `own` is LibRaw's output size, turned. nullopt with
// notes->failure saying why (and request.refusedSize set when the picture is too large).
std::optional<DecodedPicture> decodeRaw(const std::uint8_t *data, std::size_t size,
                                        const DecodeRequest &request, RawNotes *notes = nullptr);

// The picture's size as a decode reports it, from the headers alone; nullopt (with *failure
// saying why) when LibRaw cannot tell it.
std::optional<QSize> rawSize(const std::uint8_t *data, std::size_t size,
                             RawFailure *failure = nullptr);

// The extensions of the raw formats, lower case with their dot.
const std::vector<std::string> &rawExtensions();

// The Exif orientation (1-8) of one of LibRaw's flip values (bit 0 mirrors the columns, bit 1
// the rows, bit 2 swaps them, as dcraw numbers them).
int orientationOfFlip(int flip);

// Bytes per pixel of the picture a raw decode hands out (the preview or the developed picture
// in 32 bits, its turned and scaled copies and the bitmap block), for its reservation; the
// developing adds LibRaw's own buffers (see decodeRaw).
constexpr std::uint64_t kRawPictureBytesPerPixel = 16;

} // namespace haldex
