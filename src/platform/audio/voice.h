#pragma once

#include <cstdint>

namespace kw {

/// A playing sound in the mixer, as its owner knows it: a slot and the generation of that slot, so a
/// voice that has ended (and whose slot went to another sound) is never touched by a stale id.
struct VoiceId {
    uint32_t slot = UINT32_MAX;
    uint32_t generation = 0;
    bool valid() const { return slot != UINT32_MAX; }
    void reset() { *this = VoiceId{}; }
};

}  // namespace kw
