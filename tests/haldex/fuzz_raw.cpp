// The component's raw decoder (LibRaw behind it) fed any bytes: the first byte chooses a whole
// or a reduced load into a box, the rest is the file. Starts from small DNG files the tests'
// writer made (fuzz_seeds/raw).

#include "haldex/rawdecoder.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    if (size < 1)
        return 0;
    haldex::DecodeRequest request;
    request.fit = (data[0] & 1) != 0;
    request.box = QSize(1 + (data[0] >> 1), 1 + (data[0] >> 2));
    request.maxPixels = std::uint64_t(16) << 20; // a fuzz run keeps to its memory limit
    const std::uint8_t *file = data + 1;
    const std::size_t length = size - 1;
    (void)haldex::sniffRaw(file, length);
    (void)haldex::rawSize(file, length);
    const auto decoded = haldex::decodeRaw(file, length, request);
    if (decoded && !decoded->image.isNull())
        (void)decoded->image.pixel(decoded->image.width() - 1, decoded->image.height() - 1);
    return 0;
}
