#pragma once

#include <cstdint>

namespace kw {

/// The bus a source plays through. The mixer mutes and scales each group as a whole, so a player's
/// switch reaches every source of its kind, including ones created long after it was set, without any
/// of them having to ask.
enum class AudioGroup : uint8_t {
    Effects,  ///< everything that is not music: shots, voices, clicks, stingers, impacts (the default)
    Music,    ///< background music and tunes
};

inline constexpr int kAudioGroupCount = 2;

/// How loud one group plays, on top of each source's own volume and mute.
struct AudioGroupLevel {
    float volume = 1.0f;  ///< 0..1
    bool mute = false;    ///< silent, but its sounds go on playing (and keep their place)
};

}  // namespace kw
