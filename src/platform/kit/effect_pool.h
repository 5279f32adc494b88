#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/component.h"
#include "platform/engine/game_object.h"
#include "platform/engine/math.h"

namespace kw {

/// The store of pooled objects the weapons spawn: arrows, grenades, shell casings, bullet marks. Each
/// entry (its index is what a weapon's configuration names) builds its objects from a template once,
/// when the pool wakes, and hands them out in turn; when all are out the oldest is taken back. A
/// spawned object is switched off, placed and switched on again, so its components start fresh in
/// `onEnable`. Nothing is built while the game plays.
class EffectPool : public Component {
  public:
    struct Entry {
        std::string name;  ///< for messages ("arrow", "rifle casing")
        Prefab prefab;     ///< builds one object
        int size = 8;      ///< objects kept ready
    };

    /// The pool of the loaded scene (the newest one woken).
    static inline Ref<EffectPool> instance;

    std::vector<Entry> entries;  ///< by pool index

    void awake() override;
    void onDestroy() override;

    /// Whether `index` is an entry of this pool.
    bool knows(int index) const { return index >= 0 && size_t(index) < pools_.size(); }
    /// An index the pool does not know is a configuration error naming `caller`'s object, component and
    /// `field` (checked by the weapons at set-up).
    void requireIndex(int index, const Component& caller, std::string_view field) const;
    /// The next object of entry `index`, placed and switched on. An unknown index is a configuration
    /// error naming `caller` and `field`.
    GameObject& spawn(int index, const Vec3& position, const Quat& rotation, const Component& caller,
                      std::string_view field);
    /// The same without a caller: an unknown index is logged once and nullptr returned.
    GameObject* spawn(int index, const Vec3& position, const Quat& rotation);
    /// Switches a spawned object off: it waits in the pool for its next turn.
    static void release(GameObject& object);

    /// The objects of entry `index` (empty for an unknown index).
    const std::vector<Ref<GameObject>>& objects(int index) const;
    int size(int index) const { return knows(index) ? int(pools_[size_t(index)].objects.size()) : 0; }

  private:
    struct Pool {
        std::vector<Ref<GameObject>> objects;
        size_t next = 0;
    };
    void build();
    GameObject* take(int index, const Vec3& position, const Quat& rotation);

    std::vector<Pool> pools_;
};

}  // namespace kw
