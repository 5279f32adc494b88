#pragma once

#include <cstdint>
#include <initializer_list>

namespace kw {

/// Every game object sits on one of 32 layers (0..31). Layers decide what a query sees (through a
/// LayerMask) and which colliders touch each other (through the physics world's layer collision
/// matrix). The meaning of each layer is the scene's; these are the ones the platform itself knows.
namespace layers {
inline constexpr int kCount = 32;
inline constexpr int kDefault = 0;
inline constexpr int kIgnoreRaycast = 2;  ///< left out of the default query mask
}  // namespace layers

/// A set of layers: bit n stands for layer n. A default-constructed mask holds every layer, so a mask
/// field nobody configured still sees the world instead of silently seeing nothing.
struct LayerMask {
    uint32_t bits = 0xFFFFFFFFu;

    constexpr LayerMask() = default;
    constexpr explicit LayerMask(uint32_t value) : bits(value) {}

    static constexpr LayerMask everything() { return LayerMask(0xFFFFFFFFu); }
    static constexpr LayerMask nothing() { return LayerMask(0u); }
    /// What queries use unless told otherwise: every layer but "ignore raycast".
    static constexpr LayerMask defaultRaycast() { return everything().without(layers::kIgnoreRaycast); }
    /// The mask of the given layers; numbers outside 0..31 are left out.
    static constexpr LayerMask of(std::initializer_list<int> list) {
        LayerMask m = nothing();
        for (int layer : list) m = m.with(layer);
        return m;
    }

    constexpr bool contains(int layer) const {
        return layer >= 0 && layer < layers::kCount && (bits >> uint32_t(layer)) & 1u;
    }
    constexpr LayerMask with(int layer) const {
        return layer >= 0 && layer < layers::kCount ? LayerMask(bits | (1u << uint32_t(layer))) : *this;
    }
    constexpr LayerMask without(int layer) const {
        return layer >= 0 && layer < layers::kCount ? LayerMask(bits & ~(1u << uint32_t(layer))) : *this;
    }
    constexpr bool empty() const { return bits == 0; }

    friend constexpr LayerMask operator|(LayerMask a, LayerMask b) { return LayerMask(a.bits | b.bits); }
    friend constexpr LayerMask operator&(LayerMask a, LayerMask b) { return LayerMask(a.bits & b.bits); }
    friend constexpr LayerMask operator~(LayerMask a) { return LayerMask(~a.bits); }
    friend constexpr bool operator==(LayerMask a, LayerMask b) { return a.bits == b.bits; }
};

/// Whether a query reports trigger colliders. `UseGlobal` follows PhysicsWorld::queriesHitTriggers.
enum class QueryTriggers : uint8_t { UseGlobal, Ignore, Collide };

}  // namespace kw
