#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/engine/component.h"

namespace kw {

class World;

/// The level analytics events; each is followed directly by the zero-based level number.
inline constexpr std::string_view kLevelStartedEvent = "user_has_started_level";
inline constexpr std::string_view kLevelCompletedEvent = "user_has_completed_level";
inline constexpr std::string_view kLevelFailedEvent = "user_has_failed_level";
/// "user_has_started_level2" for `event` "user_has_started_level" and level 2.
std::string levelEventName(std::string_view event, int32_t level);

/// Reward codes a rewarding button stores in the advertising service's `Option` before its video.
inline constexpr int32_t kRewardCoins = 1;        ///< 200 coins, in the menu
inline constexpr int32_t kRewardDoubleLevel = 2;  ///< the level's coins once more
inline constexpr int32_t kRewardSkipLevel = 3;    ///< unlock and play the next level

/// Where the rewards of completed videos go. The menu and the mission controller fill these in when
/// they are created, so the dispatch needs to know neither; each target finds its own registered
/// controller and does nothing when there is none.
struct RewardTargets {
    static inline void (*earnedCoins)() = nullptr;   ///< the menu's 200-coin reward
    static inline void (*doubleReward)() = nullptr;  ///< the level's coins once more
    static inline void (*skipLevel)() = nullptr;     ///< unlock and restart with the next level
};

/// The reward dispatch: grants the reward of the advertising service's `Option` (1 to 3; any other
/// value grants nothing). The service runs it once per rewarded video watched to the end.
void OnRewardedVideoComplete();
/// Makes the advertising service run `OnRewardedVideoComplete`. Safe to call any number of times.
void installRewardDispatch();

/// The ad calls of the main panels, bundled. One lives for the whole run: the first one created
/// registers itself and persists across scene loads; later ones destroy their own object at once.
/// Every call is skipped when there is no advertising service.
class ADCalling : public Component {
  public:
    static inline Ref<ADCalling> _instance;
    /// The registered placement component; when none is registered, the first one found in the loaded
    /// scenes (which then registers and persists). nullptr when there is none.
    static ADCalling* Instance(World& world);

    void awake() override;

    void SettingPanel();    ///< hide banner, interstitial, rectangle banner
    void GameWinPanel();    ///< the same, for the mission-complete panel
    void GameFailPanel();   ///< the same, for the mission-failed panel
    void GamePausePanel();  ///< video ad, rectangle banner
    void ExitPanel();       ///< rectangle banner
    void MenuBack();        ///< hide the rectangle banner
    void Resume();          ///< hide the rectangle banner
    void Home();            ///< hide the rectangle banner
    void MainPanel() {}     ///< no ad here
    void ModePanel() {}     ///< no ad here

  private:
    void keep();
};

}  // namespace kw
