/*
 * Recycles memory for coroutine frames. Requests round up to a size class, released blocks go on
 * that class's list, and the next request of that class takes the newest one.
 */
#include "platform/engine/routine.h"

#include <array>
#include <new>

namespace kw {
namespace {

// Size classes of 128 bytes to 8 KiB; larger frames go to the heap directly.
constexpr size_t kMinShift = 7;
constexpr size_t kClasses = 7;

struct FreeBlock {
    // The link lives inside the free block itself, so the lists need no extra memory.
    FreeBlock* next;
};

struct Pool {
    std::array<FreeBlock*, kClasses> free{};
    uint64_t heapAllocations = 0;
    ~Pool() {
        for (FreeBlock*& head : free) {
            while (head) {
                FreeBlock* next = head->next;
                ::operator delete(head);
                head = next;
            }
        }
    }
};

Pool& pool() {
    static Pool p;
    return p;
}

// 200 bytes gives class 1 (256 bytes); anything above 8 KiB gives `kClasses`, meaning unpooled.
size_t classOf(size_t bytes) {
    size_t c = 0;
    while (c < kClasses && (size_t(1) << (c + kMinShift)) < bytes) ++c;
    return c;
}

}  // namespace

void* RoutinePool::allocate(size_t bytes) {
    Pool& p = pool();
    const size_t c = classOf(bytes);
    if (c < kClasses && p.free[c]) {
        FreeBlock* block = p.free[c];
        p.free[c] = block->next;
        return block;
    }
    ++p.heapAllocations;
    return ::operator new(c < kClasses ? (size_t(1) << (c + kMinShift)) : bytes);
}

void RoutinePool::release(void* block, size_t bytes) {
    Pool& p = pool();
    // `bytes` must be the size passed to `allocate`, or the block joins a list of the wrong size.
    const size_t c = classOf(bytes);
    if (c >= kClasses) {
        ::operator delete(block);
        return;
    }
    auto* b = static_cast<FreeBlock*>(block);
    b->next = p.free[c];
    p.free[c] = b;
}

uint64_t RoutinePool::heapAllocations() {
    return pool().heapAllocations;
}

}  // namespace kw
