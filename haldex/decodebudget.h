#pragma once

// How much one picture may be, and how much memory all decodes in flight may take together.
//
// A file of a few dozen bytes can declare a picture of gigabytes (a WebP header saying
// 16383 x 16383, a HEIF grid whose canvas is far larger than its stated size). Every decoder
// checks the sizes a file declares against kMaxPicturePixels before it allocates anything, and
// reserves what the decode will take from one process-wide budget: the preview, the rows
// decoded ahead of it and the catalog's workers all decode at once, and three large pictures
// together must not take the machine's memory. A decode that does not fit waits for the others
// to finish; one that could never fit is refused as too large.

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <utility>

namespace haldex {

// The most pixels a picture may have: 200 megapixels, above the largest camera pictures
// (150 megapixels) and most stitched panoramas; 800 MB as 32-bit pixels.
constexpr std::uint64_t kMaxPicturePixels = 200'000'000;

// Whether a picture of width x height is within kMaxPicturePixels (and neither side is 0).
constexpr bool withinPictureLimit(std::uint64_t width, std::uint64_t height) {
    return width > 0 && height > 0 && width <= kMaxPicturePixels &&
           height <= kMaxPicturePixels / width;
}

// What a decode of a picture of width x height takes at its peak, with the bytes per pixel of
// its decoder's buffers, its converted copy and the bitmap block it hands out together.
constexpr std::uint64_t decodeCost(std::uint64_t width, std::uint64_t height,
                                   std::uint64_t bytesPerPixel) {
    return withinPictureLimit(width, height) ? width * height * bytesPerPixel : UINT64_MAX / 2;
}

class DecodeBudget {
public:
    explicit DecodeBudget(std::uint64_t total) : m_total(total) {}
    DecodeBudget(const DecodeBudget &) = delete;
    DecodeBudget &operator=(const DecodeBudget &) = delete;

    // Bytes held from the budget until the ticket goes; an empty ticket holds nothing.
    class Ticket {
    public:
        Ticket() = default;
        Ticket(Ticket &&other) noexcept
            : m_budget(std::exchange(other.m_budget, nullptr)),
              m_bytes(std::exchange(other.m_bytes, 0)) {}
        Ticket &operator=(Ticket &&other) noexcept {
            if (this != &other) {
                reset();
                m_budget = std::exchange(other.m_budget, nullptr);
                m_bytes = std::exchange(other.m_bytes, 0);
            }
            return *this;
        }
        ~Ticket() { reset(); }
        void reset();
        std::uint64_t bytes() const { return m_bytes; }

    private:
        friend class DecodeBudget;
        Ticket(DecodeBudget *budget, std::uint64_t bytes) : m_budget(budget), m_bytes(bytes) {}
        DecodeBudget *m_budget = nullptr;
        std::uint64_t m_bytes = 0;
    };

    // Takes `bytes` from the budget, waiting while other decodes hold too much of it. False,
    // at once, when `bytes` is more than the whole budget: that picture can never be decoded
    // here. A zero-byte reservation always succeeds.
    bool reserve(std::uint64_t bytes, Ticket *ticket);

    std::uint64_t total() const { return m_total; }
    std::uint64_t inUse() const;
    // The most that was ever held at once.
    std::uint64_t peak() const;

    // The budget of this process's decodes: the bytes in $VELMORA_HALDEX_MEMORY when set, else
    // half of the memory the process may use (the machine's, or less under an address-space
    // limit). Fixed at its first use.
    static DecodeBudget &process();

private:
    void release(std::uint64_t bytes);

    const std::uint64_t m_total;
    mutable std::mutex m_mutex;
    std::condition_variable m_freed;
    std::uint64_t m_inUse = 0;
    std::uint64_t m_peak = 0;
};

} // namespace haldex
