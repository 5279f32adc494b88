#pragma once

#include <cstdint>

namespace kw {

/// The coins a level earned: per kill and per head shot, and their total. Sums are held at the largest
/// 32-bit value instead of wrapping round into a negative reward.
struct LevelReward {
    int32_t killCoins = 0;
    int32_t headShotCoins = 0;
    int32_t total = 0;
};

/// `killPrice` × `kills` + `headShotPrice` × `headShots`.
LevelReward levelReward(int32_t killPrice, int32_t kills, int32_t headShotPrice, int32_t headShots);

/// The value the count-up shows at `timer` seconds of `duration`: from `target` - 100 to `target`,
/// truncated toward zero.
int32_t countUpValue(int32_t target, float timer, float duration);

}  // namespace kw
