#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/engine/world_system.h"

namespace kw {

class Camera;
class Light;
class LineRenderer;
class MeshRenderer;
class ParticleEmitter;
class TrailRenderer;
class World;

/// Everything that is drawn right now, kept up to date by the components themselves: a camera, renderer,
/// light or emitter joins its list when it becomes enabled on an active object and leaves it when it is
/// switched off or destroyed. The renderer walks these lists instead of searching the whole scene each
/// frame. Reached through `world.system<GraphicsScene>()`.
///
/// Subclasses of the graphics components that override `onEnable` or `onDisable` must call the base.
class GraphicsScene : public WorldSystem {
  public:
    explicit GraphicsScene(World& world) : world_(world) {}

    const std::vector<Camera*>& cameras() const { return cameras_; }
    const std::vector<MeshRenderer*>& meshRenderers() const { return meshes_; }
    const std::vector<Light*>& lights() const { return lights_; }
    const std::vector<ParticleEmitter*>& particleEmitters() const { return emitters_; }
    const std::vector<LineRenderer*>& lineRenderers() const { return lines_; }
    const std::vector<TrailRenderer*>& trailRenderers() const { return trails_; }

    /// The enabled cameras in drawing order: by `depth`, cameras of equal depth in the order they were
    /// switched on. Fills `out` (cleared first) so a caller can reuse its buffer every frame.
    void camerasInDrawOrder(std::vector<Camera*>& out) const;

    /// A fresh seed for an emitter's own random numbers: repeatable for a given world seed and scene, and
    /// independent of the game's random sequence, so effects never change the course of play.
    uint64_t nextEffectSeed();

    World& world() const { return world_; }

    // ---- called by the components ----
    void add(Camera& c);
    void remove(Camera& c);
    void add(MeshRenderer& r) { meshes_.push_back(&r); }
    void remove(MeshRenderer& r) { erase(meshes_, &r); }
    void add(Light& l) { lights_.push_back(&l); }
    void remove(Light& l) { erase(lights_, &l); }
    void add(ParticleEmitter& e) { emitters_.push_back(&e); }
    void remove(ParticleEmitter& e) { erase(emitters_, &e); }
    void add(LineRenderer& l) { lines_.push_back(&l); }
    void remove(LineRenderer& l) { erase(lines_, &l); }
    void add(TrailRenderer& t) { trails_.push_back(&t); }
    void remove(TrailRenderer& t) { erase(trails_, &t); }

  private:
    template <class T>
    static void erase(std::vector<T*>& list, T* item) {
        // Order matters only for cameras (kept separately); elsewhere a swap keeps removal cheap.
        for (size_t i = 0; i < list.size(); ++i)
            if (list[i] == item) {
                list[i] = list.back();
                list.pop_back();
                return;
            }
    }

    World& world_;
    std::vector<Camera*> cameras_;
    std::vector<MeshRenderer*> meshes_;
    std::vector<Light*> lights_;
    std::vector<ParticleEmitter*> emitters_;
    std::vector<LineRenderer*> lines_;
    std::vector<TrailRenderer*> trails_;
    uint64_t effectSeeds_ = 0;
};

}  // namespace kw
