#pragma once

// Counts every heap allocation of the program: include this in exactly one file of a benchmark program.
// The replaced operators pair malloc with free, which GCC cannot see through once they are inlined.

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <new>

#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

namespace kw::bench {
inline std::atomic<uint64_t> g_allocations{0};
/// Heap allocations so far.
inline uint64_t allocations() {
    return g_allocations.load(std::memory_order_relaxed);
}
}  // namespace kw::bench

void* operator new(size_t bytes) {
    kw::bench::g_allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(bytes ? bytes : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, size_t) noexcept {
    std::free(p);
}
