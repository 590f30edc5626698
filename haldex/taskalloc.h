#pragma once

// The task allocator shared by the program and the component: every block remembers its
// length. Program and module use the same C heap, so either side may free a block.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace haldex {

namespace detail {
constexpr std::size_t kHeader = 16; // keeps the block 16-byte aligned
}

inline void *taskAlloc(std::size_t size) {
    if (size > SIZE_MAX - detail::kHeader)
        return nullptr; // the header would wrap the size round to a tiny block
    auto *raw = static_cast<unsigned char *>(std::malloc(size + detail::kHeader));
    if (!raw)
        return nullptr;
    std::memcpy(raw, &size, sizeof size);
    return raw + detail::kHeader;
}

inline std::size_t taskGetSize(const void *block) {
    if (!block)
        return 0;
    std::size_t size;
    std::memcpy(&size, static_cast<const unsigned char *>(block) - detail::kHeader, sizeof size);
    return size;
}

inline void taskFree(void *block) {
    if (block)
        std::free(static_cast<unsigned char *>(block) - detail::kHeader);
}

} // namespace haldex
