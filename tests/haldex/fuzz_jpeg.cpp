// The component's reduced JPEG decoder fed any bytes: the first byte chooses the box (and
// whether the load is fitted), the rest is the file, read through a memory file descriptor.

#include "haldex/jpegdecoder.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    if (size < 1)
        return 0;
    haldex::DecodeRequest request;
    request.fit = (data[0] & 1) != 0;
    request.box = QSize(1 + (data[0] >> 1), 1 + (data[0] >> 2));
    request.maxPixels = std::uint64_t(64) << 20; // a fuzz run keeps to its memory limit
    const int fd = memfd_create("jpeg", MFD_CLOEXEC);
    if (fd < 0)
        return 0;
    const std::uint8_t *file = data + 1;
    std::size_t left = size - 1;
    while (left > 0) {
        const ssize_t wrote = ::write(fd, file, left);
        if (wrote <= 0)
            break;
        file += wrote;
        left -= std::size_t(wrote);
    }
    (void)haldex::looksLikeJpeg(data + 1, size - 1);
    const haldex::JpegDecode decoded = haldex::decodeJpegReduced(fd, request);
    ::close(fd);
    const QImage &image = decoded.picture.image;
    if (!image.isNull())
        (void)image.pixel(image.width() - 1, image.height() - 1);
    return 0;
}
