/*
 * Implements the shared decode budget. reserve blocks on a condition variable until the request
 * fits in what is free. A Ticket then holds those bytes and hands them back through release when
 * it is reset or destroyed. release wakes every waiter so each can check again.
 */
#include "haldex/decodebudget.h"

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>

namespace haldex {

// Clearing both fields makes a second reset, or the destructor after a reset, release nothing.
void DecodeBudget::Ticket::reset() {
    if (m_budget)
        m_budget->release(m_bytes);
    m_budget = nullptr;
    m_bytes = 0;
}

bool DecodeBudget::reserve(std::uint64_t bytes, Ticket *ticket) {
    *ticket = Ticket();
    if (bytes == 0)
        return true;
    // Refused before locking: a request larger than the whole total could never fit, so waiting
    // for it would block forever.
    if (bytes > m_total)
        return false;
    std::unique_lock lock(m_mutex);
    // The predicate is checked again after every wakeup, and m_inUse never exceeds m_total, so the
    // subtraction cannot wrap.
    m_freed.wait(lock, [&] { return bytes <= m_total - m_inUse; });
    m_inUse += bytes;
    m_peak = std::max(m_peak, m_inUse);
    *ticket = Ticket(this, bytes);
    return true;
}

void DecodeBudget::release(std::uint64_t bytes) {
    {
        std::lock_guard lock(m_mutex);
        m_inUse -= bytes;
    }
    // Notifies every waiter, because the freed bytes may fit several smaller requests at once.
    m_freed.notify_all();
}

std::uint64_t DecodeBudget::inUse() const {
    std::lock_guard lock(m_mutex);
    return m_inUse;
}

std::uint64_t DecodeBudget::peak() const {
    std::lock_guard lock(m_mutex);
    return m_peak;
}

namespace {

std::uint64_t defaultTotal() {
    if (const char *named = std::getenv("VELMORA_HALDEX_MEMORY"); named && *named) {
        char *end = nullptr;
        const unsigned long long bytes = std::strtoull(named, &end, 10);
        // Only an all-digit value is taken; text such as "2G" falls back to the memory-based
        // total.
        if (end && *end == '\0')
            return bytes;
    }
    constexpr std::uint64_t kGiB = std::uint64_t(1) << 30;
    const long pages = ::sysconf(_SC_PHYS_PAGES);
    const long pageSize = ::sysconf(_SC_PAGESIZE);
    std::uint64_t memory =
        pages > 0 && pageSize > 0 ? std::uint64_t(pages) * std::uint64_t(pageSize) : 4 * kGiB;
    // Under `ulimit -v` the address space ends first; the program's own code, heap and thread
    // stacks take part of it too.
    rlimit limit{};
    if (::getrlimit(RLIMIT_AS, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY)
        memory = std::min<std::uint64_t>(memory, limit.rlim_cur);
    // For example, 16 GiB of memory with no address-space limit gives 8 GiB, and a 6 GiB limit
    // gives 3 GiB.
    return memory / 2;
}

} // namespace

DecodeBudget &DecodeBudget::process() {
    static DecodeBudget budget(defaultTotal());
    return budget;
}

} // namespace haldex
