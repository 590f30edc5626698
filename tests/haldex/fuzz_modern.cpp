// The component's HEIF/AVIF (FUZZ_HEIF) or JPEG XL (FUZZ_JXL) decoder fed any bytes: the
// first byte chooses a full or a reduced load into a box, the rest is the file.

#include "haldex/modernformats.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    if (size < 1)
        return 0;
    haldex::DecodeRequest request;
    request.fit = (data[0] & 1) != 0;
    request.box = QSize(1 + (data[0] >> 1), 1 + (data[0] >> 2));
    request.maxPixels = std::uint64_t(64) << 20; // a fuzz run keeps to its memory limit
    const std::uint8_t *file = data + 1;
    const std::size_t length = size - 1;
    (void)haldex::sniffModern(file, length);
#ifdef FUZZ_HEIF
    (void)haldex::heifHasTransformProperties(file, length);
    (void)haldex::heifLargestDeclaredSize(file, length);
    (void)haldex::heifSize(file, length);
    (void)haldex::exifOrientation(file, length);
    const auto decoded = haldex::decodeHeif(file, length, request);
#else
    (void)haldex::jxlSize(file, length);
    const auto decoded = haldex::decodeJxl(file, length, request);
#endif
    if (decoded && !decoded->image.isNull())
        (void)decoded->image.pixel(decoded->image.width() - 1, decoded->image.height() - 1);
    return 0;
}
